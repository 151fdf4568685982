#pragma once

#include "QNSliderAndKnob.h"

/** A knob drawn from a film strip (one frame per position, frame 0 at the
    minimum). Knobs in linkedKnobs follow this one by the same amount; a move
    that would push a linked knob past its range is cut to the largest that
    keeps all of them inside. Only moves of this knob carry linked knobs along:
    a refresh from the parameter (update()) moves no other knob.
    Threading: message thread. */
class QNKnob : public QNSliderAndKnob
{
public:
    QNKnob (juce::Slider::Listener* listener, double step, const char* data, int size,
            QNParameterList* list, QNParamRow index, juce::String text1 = {}, juce::String text2 = {});
    ~QNKnob() override;

    void paint (juce::Graphics&) override;
    void valueChanged() override;
    /** Takes the parameter's value; a refresh is no move, so linked knobs stay. */
    void update() override;

    /** Not owned; the owner keeps them valid. */
    juce::Array<QNKnob*> linkedKnobs;
    double lastValue = 0.0;

    /** The frame shown for the current value. */
    int currentFrame() const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNKnob)
};
