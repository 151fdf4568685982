/*
 * Turns a cabinet and microphone pair into one index of a flat list, numMicrophones entries to a
 * cabinet, and has the base class load that entry.
 */
#include "AmpCabinet.h"

const juce::StringArray AmpCabinet::cabTypeStrings_ { "1x12-57D", "2x12-65T", "2x12-120", "4x12-60A",
                                                      "4x12-60B", "4x12-Ro",  "4x12-Ri" };
const juce::StringArray AmpCabinet::micTypeStrings_ { "Dyn57", "Dyn421", "Con87",  "Con414",
                                                      "Con414s", "Dyn609", "Rib121", "Rib160" };

AmpCabinet::AmpCabinet (ConvolutionQueue& queue, bool prepareNow) : CabinetBody (queue)
{
    // The default pair gives 0 * numMicrophones + 1 = entry 1.
    prepareWithEntry (cabType * numMicrophones + micType, prepareNow);
}

void AmpCabinet::setCabType (int cab)
{
    cabType = juce::jlimit (0, numCabinets - 1, cab);
    select();
}

void AmpCabinet::setMicType (int mic)
{
    micType = juce::jlimit (0, numMicrophones - 1, mic);
    select();
}

void AmpCabinet::setCabMicType (int cab, int mic)
{
    cabType = juce::jlimit (0, numCabinets - 1, cab);
    micType = juce::jlimit (0, numMicrophones - 1, mic);
    // One request after both values are set, so the half-changed pair is never asked for.
    select();
}
