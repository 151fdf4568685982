#pragma once

#include "QNParam.h"

class juceParameterFloat;

/** A continuous parameter; the host sees it in steps of 0.01 (juceParameterFloat).

    Threading: as QNParam; value is an atomic written by the dispatch on any thread.
*/
class QNParamFloat : public QNParam
{
public:
    /** Creates a float parameter with value 0. */
    QNParamFloat();

    /** min + (max - min) * v, or the host parameter's conversion (0.01 steps) when there is one. */
    float convertFromNormValue (float v) const override;
    /** The current value. */
    float getValueAsFloat() const override      { return value.load(); }
    /** Stores the value as it is. */
    void storeValue (float newValue) override   { value = newValue; }

    /** Current value. */
    std::atomic<float> value { 0.0f };
    /** The host parameter as its own class (same object as hostParameter); null for the
        logarithmic kind, which keeps its adapter in hostFloatLog. */
    juceParameterFloat* hostFloat = nullptr;

protected:
    /** For the logarithmic kind. */
    explicit QNParamFloat (int kindCode);
};
