#pragma once

#include <cstddef>
#include <memory>
#include <vector>

/** The read-only float values of one table region: either held by the region
    itself, or a view into bytes loaded from a table file, which the view keeps
    alive. Loading a file thus costs one read and no copy of its values. */
class QNTableValues
{
public:
    QNTableValues() = default;

    explicit QNTableValues (std::vector<float> own)
    {
        auto held = std::make_shared<std::vector<float>> (std::move (own));
        first = held->data();
        count = held->size();
        owner = std::move (held);
    }

    /** count floats at first, valid as long as keepAlive lives. */
    QNTableValues (const float* firstValue, size_t valueCount, std::shared_ptr<const void> keepAlive)
        : owner (std::move (keepAlive)), first (firstValue), count (valueCount)
    {
    }

    size_t size() const noexcept { return count; }
    float operator[] (size_t i) const noexcept { return first[i]; }
    const float* begin() const noexcept { return first; }
    const float* end() const noexcept { return first + count; }

private:
    std::shared_ptr<const void> owner;
    const float* first = nullptr;
    size_t count = 0;
};
