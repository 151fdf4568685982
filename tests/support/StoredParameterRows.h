#pragma once

#include "QNParameterList.h"

#include <array>
#include <atomic>

/** The parameter rows a module reads, as plain stored values: no parameter
    objects, no handlers, no host. Rows outside the first 256 read 0 and ignore
    writes. Any thread. */
class StoredParameterRows : public QNParameterList
{
public:
    StoredParameterRows() : QNParameterList (nullptr, nullptr) {}
    void setParameter (int index, float value) override
    {
        if (index >= 0 && index < (int) values.size())
            values[(size_t) index] = value;
    }
    float getParameter (int index) override
    {
        return index >= 0 && index < (int) values.size() ? values[(size_t) index].load() : 0.0f;
    }
    void initParams (juce::AudioProcessor&) override {}
    void initParamsThatNeedSR() override {}
    void beginParameterChangeGesture (int) override {}
    void endParameterChangeGesture (int) override {}

    std::array<std::atomic<float>, 256> values {};
};
