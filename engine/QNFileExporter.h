#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Something that can be dragged from the editor into the host as a MIDI
    clip: it writes a standard MIDI file into a temporary folder and returns its
    path. The static helpers build a safe file name inside the export folder
    and write through a temporary file, so that a failed write never destroys
    an earlier export of the same name.
    Threading: message thread. */
class QNFileExporter
{
public:
    virtual ~QNFileExporter() = default;

    /** Writes the MIDI file; returns its full path, or an empty string when there
        is nothing to write or the file could not be written. */
    virtual juce::String generateFile() = 0;

    /** A name reduced to one harmless file-name component: no separators, no
        control characters, no leading dots, not empty (fallback), at most 100
        characters. */
    static juce::String safeFileName (const juce::String& name, const juce::String& fallback);

    /** The file folder/<safe name><extension>; always a direct child of folder. */
    static juce::File exportTarget (const juce::File& folder, const juce::String& name,
                                    const juce::String& extension, const juce::String& fallback);

    /** Writes bytes to target through a hidden temporary file in the same folder
        that is then renamed over the target (QNSafeFileWriter::replace). The
        folder is created when missing. False, with the reason in error, when
        anything fails; the old target is then left as it was. */
    static bool writeReplacing (const juce::File& target, const juce::MemoryBlock& bytes, juce::String& error);

    /** Writes a MIDI file (type 1) through writeReplacing. */
    static bool writeMidiFile (const juce::MidiFile& file, const juce::File& target, juce::String& error);
};
