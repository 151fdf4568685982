#pragma once

#include <juce_core/juce_core.h>

/** The folder of the plate-current table cache (the user's cache folder, then
    "Norvik" and "Table"). The one place the circuit code asks for it.
    Not for the audio thread (allocates). */
juce::File triodeTableCacheFolder();
