#pragma once

#include "QNSlider.h"

/** A vertical fader moved by grabbing its small image thumb. The thumb's top is
    at travel (height - thumb height) for the minimum and 0 for the maximum; a
    press beside the thumb does nothing, and a drag end is reported only after a
    drag that started.
    Threading: message thread. */
class FXSlider : public QNSlider
{
public:
    FXSlider (juce::Slider::Listener* listener, double step, const char* data, int size, QNParameterList* list, QNParamRow index);
    ~FXSlider() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The thumb's top for the current value; 0 without travel. */
    float thumbTop() const;

    int travel = 0;
    bool dragging = false;
    double valueAtPress = 0.0;
    /** The last drag step's distance from the press: a step to the same place does nothing. */
    int lastDragDy = 0;
    juce::Slider::Listener* listener = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXSlider)
};
