#pragma once

#include "HostProgram.h"

#include <juce_core/juce_core.h>

/** Figures of the generated guitar as a player meets it through the bundle,
    rendered by the command-line host: a held note, a held chord, the velocity
    sweep, palm mutes and noises ("held"); hammer-ons and pull-offs at several
    spacings ("legato"); slides, layer edges, noises and a voice's end
    ("noises"); the partials' decay per key, the attack's periodicity, the
    takes, the looped families and the amplifiers' aliasing ("partials").
    Slow (it generates the whole default set): run it after changing the
    generator.

    ORVO_FIGURES_DB names a folder that already holds the generated default
    set; ORVO_FIGURES_PARTS (a comma-separated list of keys, palm, held, takes,
    loops, end, amps) picks parts of "partials". */
struct BundleFigures
{
    static constexpr const char* usage = "orvo-measure figures [--host PATH] [--bundle PATH] [held] [legato] [noises] [partials]";

    /** Prints the parts named in `wanted` (all four when it is empty), each
        render run by `host` in a temporary root of this process. Returns 0,
        1 when a render failed or a model's checks failed, 2 (with the usage)
        for a name that is no part. */
    static int run (const HostProgram& host, const juce::StringArray& wanted);
};
