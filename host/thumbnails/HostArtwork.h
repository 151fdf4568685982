#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace quadrel::artwork
{
/** One picture of the host's user interface: its resource identifier and the drawn image. */
struct Picture
{
    const char* id;
    juce::Image image;
};

/** Every user-interface picture of the host, drawn at its size and frame
    layout (two-frame strips: normal above, pressed or on below). */
std::vector<Picture> drawHostPictures();
} // namespace quadrel::artwork
