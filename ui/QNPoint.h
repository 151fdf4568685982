#pragma once

#include <juce_graphics/juce_graphics.h>

/** The two frames and radius of a curve point that a page draws itself, the
    frame's top-left corner at the point minus the radius.
    Threading: message thread. */
class QNPoint
{
public:
    QNPoint (const char* data, int size);

    juce::Image normalFrame, highlightedFrame;
    int radius = 0;
    bool highlighted = false;
};
