#pragma once

#include "QNParam.h"

class juceParameterBool;

/** An on/off parameter (min and max are -1); the host sees it as juceParameterBool, and
    a change from the host arrives at the change function as +1.0 (on) or -1.0 (off).

    Threading: as QNParam.
*/
class QNParamBool : public QNParam
{
public:
    /** Creates a toggle that is off. */
    QNParamBool();

    /** 1.0 when v > 0.5, else 0.0, or the host parameter's conversion when there is one. */
    float convertFromNormValue (float v) const override;
    /** 1.0 when on, 0.0 when off. */
    float getValueAsFloat() const override      { return value.load() ? 1.0f : 0.0f; }
    /** On when the value is above 0.5 (1.0 and +1.0 switch on, 0.0 and -1.0 off). */
    void storeValue (float newValue) override   { value = newValue > 0.5f; }

    /** Current value. */
    std::atomic<bool> value { false };
    /** The host parameter as its own class (same object as hostParameter). */
    juceParameterBool* hostBool = nullptr;
};
