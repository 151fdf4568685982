#pragma once

#include <juce_core/juce_core.h>

class QNRiffEditContext;

/** Turns a standard MIDI file into the riff being edited: every note of the
    file's longest track becomes a fretted string note, an FX note or, when the
    file is read as strum keys, a chord strum with its string notes.

    Timing follows the file's own resolution (ticks per quarter note), so files
    written at 96, 480 or 960 ticks land on the same steps; files timed in SMPTE
    frames are refused. A riff grows to hold the file's notes, up to
    QNRiff::maxMeasures; notes that start later than that are left out.

    A file that cannot be used (missing, larger than maxFileBytes, not a standard
    MIDI file, SMPTE timing, no track) is refused before the riff is touched, and
    the result says why.

    The caller follows a successful import with the riffer's riffInital, which
    restarts the undo history and hands the riff to the audio thread, and
    tells the riff page that the riff changed.

    Threading: message thread only.
*/
class QNRiffMidiImport
{
public:
    /** Largest file the import reads; a larger one is refused. */
    static constexpr juce::int64 maxFileBytes = 4 * 1024 * 1024;

    /** What an import did. */
    struct Outcome
    {
        /** Failed when the file was refused; the riff is then untouched. */
        juce::Result result = juce::Result::ok();
        /** The riff's measure count changed. */
        bool measuresChanged = false;
    };

    /** Imports the MIDI file at path into context's riff. Only a regular file
        within maxFileBytes is read (without blocking); anything else is refused
        with the reason.
        @param startMeasure    the measure where the file's first event lands
        @param strumKeys       read the notes as the strum mode's keys (chord strums
                               and single strings of the strummer's chord) instead
                               of as pitches; only when the context has a strummer
        @param fretLimit       the highest fret the lowest note of the file may be
                               placed at on the lowest string
        @param halfResolution  kept for callers that import the strum-pattern export
                               (960 ticks per quarter note): the file's own resolution
                               already maps its steps onto the riff's grid, so it
                               changes nothing */
    static Outcome convertMidiToRiff (QNRiffEditContext& context, const juce::String& path, int startMeasure,
                                      bool strumKeys, int fretLimit, bool halfResolution);

    /** The FX type whose note is midiNote, or -1. */
    static int fxTypeOfNote (const QNRiffEditContext& context, int midiNote);
};
