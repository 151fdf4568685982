#pragma once

#include "QNSystemFolders.h"

#include <juce_core/juce_core.h>

// The chord bank and strum pattern files the strum tests play.

namespace strumcontent
{
/** A chord bank whose slot 1 plays the low E string open and the high E
    string at fret 2, the other strings muted. */
inline const char* const chordBank = "<Chords Author=\"Test\" Category=\"Rock\" Key=\"C\">\r\n"
                                     "  <Chord ID=\"1\" Root=\"E\" Type=\"User\" Pos=\"4\">\r\n"
                                     "    <String ID=\"6\" Fret=\"0\"/><String ID=\"5\" Fret=\"-1\"/><String ID=\"4\" Fret=\"-1\"/>\r\n"
                                     "    <String ID=\"3\" Fret=\"-1\"/><String ID=\"2\" Fret=\"-1\"/><String ID=\"1\" Fret=\"2\"/>\r\n"
                                     "  </Chord>\r\n"
                                     "</Chords>\r\n";

/** A 4/4 pattern (sixteenths) that strikes a down stroke on every beat, each
    held for three steps and then released, which chokes the chord before the
    next beat. */
inline const char* const beatPattern = "<Pattern Author=\"Test\" Category=\"Rock\" Time-Signature=\"4/4\" Quantize=\"1/16\" BPM=\"120\">\r\n"
                                       "  <Note Note=\"72\" Velocity=\"100\" Begin=\"1\" End=\"3\"/>\r\n"
                                       "  <Note Note=\"72\" Velocity=\"100\" Begin=\"5\" End=\"7\"/>\r\n"
                                       "  <Note Note=\"72\" Velocity=\"100\" Begin=\"9\" End=\"11\"/>\r\n"
                                       "  <Note Note=\"72\" Velocity=\"100\" Begin=\"13\" End=\"15\"/>\r\n"
                                       "</Pattern>\r\n";

/** Writes the two as the files a new instance loads: chord bank "Default"
    and pattern slot 1. */
inline void installDefaults()
{
    const auto maker = QNSystemFolders::getApplicationsFolder().getChildFile ("Norvik");
    const auto chords = maker.getChildFile ("Chord Banks");
    const auto patterns = maker.getChildFile ("Strum Patterns");
    chords.createDirectory();
    patterns.createDirectory();
    chords.getChildFile ("Default.chords").replaceWithText (chordBank);
    patterns.getChildFile ("Default1.strumseq").replaceWithText (beatPattern);
}
} // namespace strumcontent
