#pragma once

#include "QNKnob.h"

/** The string-tuning knob (three positions, 20 pixels of drag); shows its
    companion components from press to release.
    Threading: message thread. */
class QNTuner : public QNKnob
{
public:
    QNTuner (juce::Slider::Listener* listener, double step, const char* data, int size, QNParameterList* list, QNParamRow index);
    ~QNTuner() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** Not owned. */
    juce::Array<juce::Component*> companions;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNTuner)
};
