/*
 * Brackets each slider drag with a begin and an end call on the parameter list, looking the
 * control's row up afresh at both ends.
 */
#include "QNBoundSliderListener.h"

#include "QNAutomationControl.h"
#include "QNParameterList.h"

namespace
{
QNParamRow boundRowOf (juce::Slider* slider)
{
    // A slider of another class fails the cast and gets a default row.
    auto* bound = dynamic_cast<QNAutomationControl*> (slider);
    return bound != nullptr ? bound->paramIndex : QNParamRow();
}
} // namespace

void QNBoundSliderListener::sliderDragStarted (juce::Slider* slider)
{
    if (const auto row = boundRowOf (slider); ! row.isNone())
        gestures.beginParameterChangeGesture (row);
}

void QNBoundSliderListener::sliderDragEnded (juce::Slider* slider)
{
    if (const auto row = boundRowOf (slider); ! row.isNone())
        gestures.endParameterChangeGesture (row);
}
