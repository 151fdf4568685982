#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A mouse event of the main mouse source at a point of a component. */
inline juce::MouseEvent mouseEventAt (juce::Component& c, juce::Point<int> p,
                                      juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, bool dragged = false)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, p.toFloat(), mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                             now, p.toFloat(), now, 1, dragged);
}
