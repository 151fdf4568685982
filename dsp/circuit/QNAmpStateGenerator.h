#pragma once

#include <juce_core/juce_core.h>

/** Produces the state snapshot documents of the triode stages: each stage
    variant is built without a snapshot, brought to rest with zero input (first
    at a low rate, where its slowest capacitor settles in a few thousand
    samples, then at the document's rate from that state, since the DC point
    does not depend on the rate) and written out.

    Threading: any thread; takes a fraction of a second per document. */
struct QNAmpStateGenerator
{
    /** The stage variants that have documents: "Ch1V1a_cln", "Ch1V1a_psh",
        "Ch1V2a_cln", "Ch1V2a_psh", "Ch3V1a", "Ch3V2a". */
    static const juce::StringArray& variants();
    /** The rate classes: 44100, 48000, 88200, 96000, and the model's own rates 176400,
        192000, 352800 and 384000 (its tubes run at four times the host's rate). */
    static const std::array<int, 8>& rates();
    /** The document's file name, such as "Ch1V2a_psh_48000.xml". */
    static juce::String fileName (const juce::String& variant, int rate);
    /** A fresh document of one variant at one rate (empty for an unknown variant). */
    static juce::String generate (const juce::String& variant, int rate);
};
