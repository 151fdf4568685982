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
    void setParameter (QNParamRow row, float value) override
    {
        if (! row.isNone() && row.index() < (int) values.size())
            values[(size_t) row.index()] = value;
    }
    float getParameter (QNParamRow row) override
    {
        return ! row.isNone() && row.index() < (int) values.size() ? values[(size_t) row.index()].load() : 0.0f;
    }
    void initParams (juce::AudioProcessor&) override {}
    void initParamsThatNeedSR() override {}
    void beginParameterChangeGesture (QNParamRow) override {}
    void endParameterChangeGesture (QNParamRow) override {}

    std::array<std::atomic<float>, 256> values {};
};
