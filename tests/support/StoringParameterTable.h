#pragma once

#include "QNParam.h"
#include "QNParameterList.h"

/** A parameter table of a test whose rows keep their values in their own
    parameter objects: no host, no handlers, no gestures. A subclass assigns
    the parameters. */
class StoringParameterTable : public QNParameterList
{
public:
    StoringParameterTable() : QNParameterList (nullptr, nullptr) {}

    void setParameter (QNParamRow index, float value) override
    {
        if (auto* p = getParam (index))
            p->storeValue (value);
    }
    float getParameter (QNParamRow index) override
    {
        auto* p = getParam (index);
        return p != nullptr ? p->getValueAsFloat() : 0.0f;
    }
    void initParams (juce::AudioProcessor&) override {}
    void initParamsThatNeedSR() override {}
    void beginParameterChangeGesture (QNParamRow) override {}
    void endParameterChangeGesture (QNParamRow) override {}
};
