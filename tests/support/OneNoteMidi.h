#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Writes, in place of what is at file, a MIDI file of one track holding one
    note (channel 1, velocity 100) from tick 0 to lengthTicks at the given
    resolution; true when written. */
inline bool writeOneNoteMidi (const juce::File& file, int key, int lengthTicks, int ticksPerQuarter)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0.0);
    track.addEvent (juce::MidiMessage::noteOff (1, key), (double) lengthTicks);
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticksPerQuarter);
    midi.addTrack (track);
    file.getParentDirectory().createDirectory();
    juce::FileOutputStream out (file);
    if (! out.openedOk())
        return false;
    out.setPosition (0);
    out.truncate();
    return midi.writeTo (out);
}
