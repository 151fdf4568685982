#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class QNRiffer;
struct QNRiffNote;

/** Renders the riffer's edited riff as a MIDI track for the drag-to-host
    export: key switches, string-force keys, strums, bends and humanised
    timing as the riffer's export settings ask.

    Threading: message thread. */
class QNRiffExport
{
public:
    explicit QNRiffExport (QNRiffer& owner) noexcept : riffer (owner) {}

    /** See QNRiffer::renderRiffTrack. */
    bool renderRiffTrack (juce::MidiMessageSequence& track);
    /** See QNRiffer::exportNoteMidi. */
    void exportNoteMidi (juce::MidiMessageSequence& track, QNRiffNote& note, int string, double keyTime,
                         double noteTime, double strumOffset, double offOffset, bool chordStart);

private:
    QNRiffer& riffer;
};
