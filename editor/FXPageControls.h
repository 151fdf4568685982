#pragma once

#include "FXMeter.h"
#include "QNAutomationControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** What the effect pages do alike with their controls: find a control's
    bound part and row, tell whether a change message came from a control,
    lay controls out from a table, and move a meter only when its levels
    change.
    Threading: message thread. */
namespace FXPageControls
{
/** The bound part of a control, or null for a control bound to nothing. */
inline QNAutomationControl* boundPartOf (juce::Component* control)
{
    return dynamic_cast<QNAutomationControl*> (control);
}

/** The row a control is bound to; none for an unbound control. */
inline QNParamRow rowOf (juce::Component* control)
{
    auto* bound = boundPartOf (control);
    return bound != nullptr ? bound->paramIndex : QNParamRow();
}

/** True when source is the bound part of control (its refresh message). */
inline bool isFrom (juce::ChangeBroadcaster* source, juce::Component* control)
{
    auto* bound = boundPartOf (control);
    return bound != nullptr && source == static_cast<juce::ChangeBroadcaster*> (bound);
}

/** A control and its bounds in the page. */
struct Place
{
    juce::Component* control;
    juce::Rectangle<int> bounds;
};

template <size_t n>
void place (const Place (&places)[n])
{
    for (const auto& p : places)
        p.control->setBounds (p.bounds);
}

/** Shows the levels on a meter; a meter whose levels stay is not painted
    again (nor a frame drawn for it). */
inline void showLevels (FXMeter& meter, float left, float right)
{
    if (meter.leftLevel == left && meter.rightLevel == right)
        return;
    meter.leftLevel = left;
    meter.rightLevel = right;
    meter.repaint();
}
} // namespace FXPageControls
