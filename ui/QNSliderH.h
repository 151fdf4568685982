#pragma once

#include "QNKnob.h"

/** A horizontal bar dragged sideways, drawn from a strip of 96 thin frames
    centred in the bar.
    Threading: message thread. */
class QNSliderH : public QNKnob
{
public:
    QNSliderH (juce::Slider::Listener* listener, float step, const char* data, int size, int frames, QNParameterList* list, QNParamRow index);
    ~QNSliderH() override;

    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    /** Repaints: a disabled slider is drawn greyed out. */
    void enablementChanged() override;

    /** The frame for the current value: round(t x (frames - 1)); 0 for an empty range. */
    int currentBarFrame() const;

    int frameCount = 96;
    juce::Image strip;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNSliderH)
};
