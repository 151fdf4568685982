#pragma once

#include <juce_graphics/juce_graphics.h>

/** The whole X screen (the root window with every window on it, the
    plug-in editor's own X window included), read with XGetImage on a
    display connection of its own. A null image when there is no display. */
juce::Image grabXScreen();
