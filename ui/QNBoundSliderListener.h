#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QNParameterList;

/** A slider listener that puts each drag of a bound control (a
    QNAutomationControl) inside the host's gesture on the control's row; a
    slider bound to no row starts none. The owner writes the values it hears
    (sliderValueChanged) and may do more at a drag's end, calling this one's.
    Threading: message thread. */
class QNBoundSliderListener : public juce::Slider::Listener
{
public:
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

protected:
    explicit QNBoundSliderListener (QNParameterList& gestureList) : gestures (gestureList) {}

private:
    QNParameterList& gestures;
};
