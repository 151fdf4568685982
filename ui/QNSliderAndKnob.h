#pragma once

#include "QNAutomationControl.h"
#include "QNImageControl.h"

class QNSliderAndKnobLabel;

/** A slider bound to one parameter: range, value and tooltip come from the
    parameter; update() refreshes it silently and then sends the change message;
    Alt or the right button opens the MIDI controller window when the parameter
    is automatable, else Ctrl sets the default when resets are allowed (the press
    then drags on from the default). The control never writes the parameter: its
    listener (the page) does.
    Threading: message thread. */
class QNSliderAndKnob : public juce::Slider,
                        public QNImageControl,
                        public QNAutomationControl
{
public:
    QNSliderAndKnob (juce::Slider::Listener* listener, double step, const char* data, int size,
                     QNParameterList* list, QNParamRow index, juce::String text1 = {}, juce::String text2 = {});
    ~QNSliderAndKnob() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void valueChanged() override;
    void update() override;

    /** Moves the control to another parameter: leaves the old one's controls,
        joins the new one's and takes its range, value and tooltip. */
    void rebind (QNParameterList* list, QNParamRow index, juce::ChangeListener* listener);

    /** The read-out that shows this control, or null (set by the label). */
    QNSliderAndKnobLabel* valueLabel = nullptr;
    juce::String text1, text2;
    /** The parameter has a single value (maximum <= minimum): the control stays at
        it and ignores drags and the wheel. */
    bool emptyRange = false;

protected:
    /** The frame of a strip of n frames for the current value: 0 at the minimum,
        n - 1 at the maximum, truncated; 0 for an empty range. */
    int frameForValue (int n) const;
    void takeRangeFromParameter (double step);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNSliderAndKnob)
};
