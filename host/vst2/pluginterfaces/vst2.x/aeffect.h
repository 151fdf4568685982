// The VST2 interface as Debian's fst-dev provides it, with two layouts fixed.
//
// JUCE (host side in juce_lib and the VST2 client wrapper) sizes buffers
// from the SDK layouts, and fst declares two structures smaller than that:
// - the speaker arrangement has a flexible array of speakers where the SDK
//   holds eight inline, so every arrangement JUCE allocates for up to eight
//   channels overruns its heap block;
// - the pin properties end at the short label, where the SDK has 48 reserved
//   bytes after it, so JUCE's 9-byte short-label copy overruns the struct.
// This header keeps everything of fst and declares both with the SDK layout.
// It is found before /usr/include by juce_lib and by the VST2 client wrapper.
#pragma once

#define VstSpeakerArrangement VstSpeakerArrangement_fstLayout
#define VstPinProperties VstPinProperties_fstLayout
#include_next <pluginterfaces/vst2.x/aeffect.h>
#undef VstSpeakerArrangement
#undef VstPinProperties

typedef struct VstSpeakerArrangement
{
    int type;
    int numChannels;
    VstSpeakerProperties speakers[8];
} VstSpeakerArrangement;

typedef struct VstPinProperties
{
    char label[64];
    int flags;
    int arrangementType;
    char shortLabel[8];
    char future[48];
} VstPinProperties;
