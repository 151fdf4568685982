#pragma once

#include "QNADSRCurve.h"

/** The modulation-wheel envelope: start, attack, hold, decay and sustain in
    percent, with no release; otherwise as QNADSRCurve.
    Threading: message thread. */
class QNAHDSCurve : public QNADSRCurve
{
public:
    QNAHDSCurve (QNParameterList* list, QNPluginExtAPI* api, QNParamRow firstIndex, QNParamRow lastIndex);
    ~QNAHDSCurve() override;

protected:
    juce::Path curvePath() const override;

private:
    static Layout ahdsLayout();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNAHDSCurve)
};
