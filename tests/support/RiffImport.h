#pragma once

#include "engine/QNRiff.h"
#include "engine/QNRiffEditContext.h"
#include "engine/QNRiffMidiImport.h"

/** Imports the MIDI file at path into a fresh one-measure riff in 2/4, 16 steps
    of 120 ticks a measure, as the riff page sets its context up. */
inline QNRiffMidiImport::Outcome importIntoOneMeasure (const juce::String& path, int startMeasure, int fretLimit,
                                                        const juce::String& name = {})
{
    QNRiff riff;
    riff.name = name;
    riff.measures = 1;
    QNRiffEditContext context;
    context.riff = &riff;
    context.timeSignature = 2;
    context.measureSteps = 16;
    context.stepTicks = 120;
    return QNRiffMidiImport::convertMidiToRiff (context, path, startMeasure, false, fretLimit, false);
}
