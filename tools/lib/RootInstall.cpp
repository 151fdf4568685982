/*
 * Runs a generator program that writes into a given folder, and turns lists of integer events into
 * one-track MIDI files under TempRoot.
 */
#include "RootInstall.h"

#include "ChildRunner.h"
#include "TempRoot.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <string>

bool RootInstall::generate (const juce::File& dbgen, const juce::File& folder, const juce::StringArray& args)
{
    std::vector<std::string> argv { dbgen.getFullPathName().toStdString() };
    for (const auto& a : args)
        argv.push_back (a.toStdString());
    argv.push_back ("--out");
    argv.push_back (folder.getFullPathName().toStdString());
    return ChildRunner::run (argv, 300000).exitCode == 0;
}

juce::File RootInstall::midiFile (const juce::String& name, std::initializer_list<std::array<int, 4>> events)
{
    // The explicit vector selects the other overload; passing the list on would call this one
    // again.
    return midiFile (name, std::vector<std::array<int, 4>> (events));
}

juce::File RootInstall::midiFile (const juce::String& name, const std::vector<std::array<int, 4>>& events)
{
    juce::MidiMessageSequence track;
    // Each event is { tick, status, data 1, data 2 }; at 960 ticks per quarter note, tick 480
    // falls an eighth note in.
    for (const auto& e : events)
        track.addEvent (juce::MidiMessage ((uint8_t) e[1], (uint8_t) e[2], (uint8_t) e[3], (double) e[0]));
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (960);
    midi.addTrack (track);
    auto file = TempRoot::get().getChildFile (name);
    // FileOutputStream appends to an existing file, so a reused name must start from nothing.
    file.deleteFile();
    juce::FileOutputStream out (file);
    midi.writeTo (out);
    return file;
}
