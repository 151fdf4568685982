#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace windowplacement
{
/** Centres a window on the user area of the main display (the first display
    when none is marked main; a 1600 x 1200 area when there is none). */
void centreOnMainDisplay (juce::Component& window);
} // namespace windowplacement
