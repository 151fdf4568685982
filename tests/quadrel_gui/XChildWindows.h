#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** Bounds of the native child windows of a window (a plug-in editor's own
    window under the main window), relative to it; read on a display
    connection of its own. */
std::vector<juce::Rectangle<int>> xChildWindowBounds (void* window);
/** Moves every native child window of a window to x, y, as a plug-in that
    places its window itself does. */
void xMoveChildWindows (void* window, int x, int y);
