#pragma once

#include <cstddef>
#include <memory>
#include <vector>

/** One fade table (a fade-in or a fade-out of a kind and length), shared by
    every fade that uses the same one: a processor holds dozens of switches and
    channels whose tables are alike, and each would otherwise keep its own copy.

    Threading: make() allocates and takes a lock (preparation time, any
    thread); a table never changes once made, so any thread reads it. */
class FadeTable
{
public:
    FadeTable() = default;

    /** The table for a direction, length and kind (FadeType), made once while any fade holds it. */
    static FadeTable make (bool fadeIn, int length, int kind);

    const float* data() const noexcept { return values != nullptr ? values->data() : nullptr; }
    size_t size() const noexcept { return values != nullptr ? values->size() : 0; }
    bool empty() const noexcept { return size() == 0; }
    float operator[] (size_t i) const noexcept { return (*values)[i]; }
    float front() const noexcept { return values->front(); }
    float back() const noexcept { return values->back(); }

private:
    std::shared_ptr<const std::vector<float>> values;
};
