// The VST2 interface as Debian's fst-dev provides it, with one layout fixed.
//
// fst declares the speaker arrangement with a flexible array of speakers,
// while JUCE (host and plug-in side) sizes its arrangement buffers from the
// SDK layout, which holds eight speakers inline: with fst's declaration every
// arrangement JUCE builds for up to eight channels overruns its heap block.
// This header keeps everything of fst and declares the arrangement with the
// SDK layout. It is found before /usr/include by juce_lib and by the VST2
// client wrapper.
#pragma once

#define VstSpeakerArrangement VstSpeakerArrangement_fstFlexibleLayout
#include_next <pluginterfaces/vst2.x/aeffect.h>
#undef VstSpeakerArrangement

typedef struct VstSpeakerArrangement
{
    int type;
    int numChannels;
    VstSpeakerProperties speakers[8];
} VstSpeakerArrangement;
