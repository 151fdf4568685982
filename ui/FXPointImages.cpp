/*
 * Loads the point pictures once, in the private constructor, and shares them through a single
 * static instance.
 */
#include "FXPointImages.h"

#include "QNImageControl.h"

#include <BinaryDataCommon.h>

const std::vector<juce::Colour> FXPointImages::pointColors_ {
    juce::Colour (0xff00b0ec), juce::Colour (0xffecb400), juce::Colour (0xff00ecb4), juce::Colour (0xffb0ec00), juce::Colour (0xffec0038),
    juce::Colour (0xff7800ec), juce::Colour (0xff003aec), juce::Colour (0xffec00b0), juce::Colour (0xffec3c00)
};

FXPointImages& FXPointImages::getDefault()
{
    // A function-local static: the first call loads the pictures, and C++ guarantees that
    // simultaneous first calls build only one set.
    static FXPointImages instance;
    return instance;
}

FXPointImages::FXPointImages()
{
// Pastes one number into both the data name and its Size name, so the two cannot get out of step.
#define ORVO_POINT(n) QNImageControl::loadImage (BinaryDataCommon::temp_binary_data_##n, BinaryDataCommon::temp_binary_data_##n##Size)
    images = { ORVO_POINT (940), ORVO_POINT (941), ORVO_POINT (942), ORVO_POINT (943), ORVO_POINT (944),
               ORVO_POINT (945), ORVO_POINT (946), ORVO_POINT (947), ORVO_POINT (948) };
#undef ORVO_POINT
}
