#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** The nine coloured two-frame point pictures of the effect pages, and their
    colours; one set for the whole process.
    Threading: getDefault from any thread (made once); the images are read-only. */
class FXPointImages
{
public:
    static FXPointImages& getDefault();

    static const std::vector<juce::Colour> pointColors_;

    std::vector<juce::Image> images;

private:
    FXPointImages();
};
