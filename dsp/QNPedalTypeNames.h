#pragma once

#include <juce_core/juce_core.h>

/** The names of the pre-overdrive pedal models, in the order of their type
    values: what state and amplifier preset documents store for the pedal type
    rows of the amplifier models that name their pedal.

    Threading: constant after static initialisation; any thread. */
struct QNPedalTypeNames
{
    static inline const juce::StringArray names { "delux", "champ", "ts808", "bossHm2" };
};
