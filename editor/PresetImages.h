/*
 * Gives the embedded PNG resources names to call them by, so that views don't handle resource ids.
 * A call returns just a pointer and a byte count, which picture-taking constructors accept as they
 * are; decoding happens in image().
 */
#pragma once

#include "QNImageControl.h"

#include <BinaryDataCommon.h>

/** The embedded pictures of the preset views (resources/images/manifest.txt),
    by what they show.
    Threading: message thread (the images are decoded on use). */
namespace presetimages
{
/** One embedded PNG. */
struct Data
{
    const char* data;
    int size;

    // Goes through QNImageControl::loadImage on each call, so a caller that paints repeatedly
    // should hold on to the result.
    juce::Image image() const { return QNImageControl::loadImage (data, size); }
};

// Pastes the id into two symbol names: hoverOverlay with 462 returns temp_binary_data_462 and
// temp_binary_data_462Size, so an id without a resource fails to compile.
#define ORVO_PRESET_IMAGE(function, id) \
    inline Data function() { return { BinaryDataCommon::temp_binary_data_##id, BinaryDataCommon::temp_binary_data_##id##Size }; }

ORVO_PRESET_IMAGE (hoverOverlay, 462)
ORVO_PRESET_IMAGE (closeCross, 502)
ORVO_PRESET_IMAGE (dialogButton, 924)
ORVO_PRESET_IMAGE (searchField, 919)
ORVO_PRESET_IMAGE (magnifier, 1001)
ORVO_PRESET_IMAGE (refresh, 1002)
ORVO_PRESET_IMAGE (pathField, 1003)
ORVO_PRESET_IMAGE (pathFieldNarrow, 1004)
ORVO_PRESET_IMAGE (treeFolder, 1005)
ORVO_PRESET_IMAGE (treeClosed, 1006)
ORVO_PRESET_IMAGE (treeOpen, 1007)
ORVO_PRESET_IMAGE (kindGlobal, 1008)
ORVO_PRESET_IMAGE (kindAmp, 1009)
ORVO_PRESET_IMAGE (kindEffect, 1010)
ORVO_PRESET_IMAGE (kindStrum, 477)
ORVO_PRESET_IMAGE (combo, 1011)
ORVO_PRESET_IMAGE (comboWide, 1012)
ORVO_PRESET_IMAGE (fieldWide, 1013)
ORVO_PRESET_IMAGE (prevWhite, 1014)
ORVO_PRESET_IMAGE (nextWhite, 1015)
ORVO_PRESET_IMAGE (saveWhite, 1016)
ORVO_PRESET_IMAGE (prevDark, 1017)
ORVO_PRESET_IMAGE (nextDark, 1018)
ORVO_PRESET_IMAGE (saveDark, 1019)
ORVO_PRESET_IMAGE (loadWhite, 1020)
ORVO_PRESET_IMAGE (loadDark, 1021)

#undef ORVO_PRESET_IMAGE
} // namespace presetimages
