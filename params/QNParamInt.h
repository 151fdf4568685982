#pragma once

#include "QNParam.h"

class juceParameterInt;

/** A whole-number parameter (choices, counts, indices); the host sees it as
    juceParameterInt.

    Threading: as QNParam.
*/
class QNParamInt : public QNParam
{
public:
    /** Creates an integer parameter with value 0. */
    QNParamInt();

    /** min + (max - min) * v rounded to the nearest integer, halves away from zero, or
        the host parameter's conversion when there is one. */
    float convertFromNormValue (float v) const override;
    /** The current value as a float. */
    float getValueAsFloat() const override      { return (float) value.load(); }
    /** Stores the value rounded to the nearest integer, halves away from zero; values
        outside the int range (and NaN) store the nearest end (0 for NaN). */
    void storeValue (float newValue) override;

    /** Rounds to the nearest integer, halves away from zero, saturating at the ends of
        the int range; NaN gives 0. */
    static int roundHalfAway (float v) noexcept;

    /** Current value. */
    std::atomic<int> value { 0 };
    /** The host parameter as its own class (same object as hostParameter). */
    juceParameterInt* hostInt = nullptr;
};
