/*
 * Finds a stage's starting snapshot in the embedded binary data, by variant and rate class.
 */
#include "TriodeStage.h"

#include <BinaryDataAmpStates.h>

#include <cmath>

int MesaDouble3CH::snapshotRateClass (double sampleRate) noexcept
{
    // Negated so that NaN takes this branch too; the upper bound keeps the int cast below defined.
    if (! (sampleRate >= 1.0 && sampleRate < 1e9))
        return 96000;
    const int r = (int) sampleRate;
    for (int own : { 44100, 48000, 88200, 176400, 192000, 352800, 384000 })
        if (r == own)
            return r;
    return 96000;
}

juce::String MesaDouble3CH::embeddedSnapshot (const juce::String& variant, int rateClass)
{
    // For example, Ch3V2a at 48000 looks up Ch3V2a_48000_xml.
    const auto resource = variant + "_" + juce::String (rateClass) + "_xml";
    int size = 0;
    if (const char* data = BinaryDataAmpStates::getNamedResource (resource.toRawUTF8(), size))
        return juce::String::fromUTF8 (data, size);
    return {};
}
