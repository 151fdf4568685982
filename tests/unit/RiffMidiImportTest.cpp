#include <gtest/gtest.h>

#include "QNRiff.h"
#include "QNRiffEditContext.h"
#include "LocalAppInfo.h"
#include "QNRiffMidiImport.h"
#include "QNSEQPattern.h"
#include "QNSequencer.h"
#include "TempRoot.h"
#include "support/TestClock.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <tuple>
#include <vector>

namespace
{
    /** One note of a test file, timed in quarter notes. */
    struct ImportTestNote
    {
        double beat;
        double length; // < 0: no note-off
        int key;
        int velocity = 100;
        int channel = 1;
    };

    juce::MidiMessageSequence importTestTrack (const std::vector<ImportTestNote>& notes, int ticksPerQuarter)
    {
        juce::MidiMessageSequence track;

        for (const auto& n : notes)
        {
            const double on = n.beat * ticksPerQuarter;
            track.addEvent (juce::MidiMessage::noteOn (n.channel, n.key, (juce::uint8) n.velocity), on);

            if (n.length >= 0.0)
                track.addEvent (juce::MidiMessage::noteOff (n.channel, n.key), on + n.length * ticksPerQuarter);
        }

        track.sort();
        return track;
    }

    juce::String writeImportTestFile (const juce::String& name, const std::vector<juce::MidiMessageSequence>& tracks,
                                      int ticksPerQuarter)
    {
        juce::MidiFile midi;

        if (ticksPerQuarter > 0)
            midi.setTicksPerQuarterNote (ticksPerQuarter);
        else
            midi.setSmpteTimeFormat (25, 40);

        for (const auto& t : tracks)
            midi.addTrack (t);

        const auto file = TempRoot::get().getChildFile ("midi").getChildFile (name + ".mid");
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream out (file);
        EXPECT_TRUE (out.openedOk());
        EXPECT_TRUE (midi.writeTo (out, 1));
        return file.getFullPathName();
    }

    struct ImportFixture
    {
        QNRiff riff;
        QNRiffEditContext context;

        ImportFixture()
        {
            riff.name = "Import";
            riff.measures = 1;
            context.riff = &riff;
            context.timeSignature = 2;
            context.measureSteps = 16;
            context.stepTicks = 120;
        }

        /** (begin, end, fret) of every note of a lane, in list order. */
        std::vector<std::tuple<int, int, int>> lane (int list) const
        {
            std::vector<std::tuple<int, int, int>> result;

            for (auto* n : riff.noteLists[(size_t) list])
                result.emplace_back (n->begin, n->end, n->fret);

            return result;
        }
    };

    using ImportSpan = std::tuple<int, int, int>;
}

TEST (RiffMidiImport, LongestTrackOnTheStringsOfTheLowestNote)
{
    // Track 0 is short; track 1 has the most events and is the one imported.
    const auto shortTrack = importTestTrack ({ { 0.0, 1.0, 70 } }, 480);
    const auto longTrack = importTestTrack ({ { 0.0, 0.5, 45 }, { 1.0, 0.25, 52 }, { 2.0, 0.25, 64 }, { 3.0, 0.25, 90 } }, 480);
    const auto path = writeImportTestFile ("longest", { shortTrack, longTrack }, 480);

    ImportFixture f;
    const auto outcome = QNRiffMidiImport::convertMidiToRiff (f.context, path, 0, false, 5, false);
    ASSERT_TRUE (outcome.result.wasOk()) << outcome.result.getErrorMessage();

    // Lowest note 45 with a fret limit of 5: every note goes to the highest string
    // whose open note + 5 lies at or below it.
    EXPECT_EQ (f.lane (0), (std::vector<ImportSpan> { { 0, 1, 5 } }));
    EXPECT_EQ (f.lane (1), (std::vector<ImportSpan> { { 4, 4, 7 } }));
    EXPECT_EQ (f.lane (4), (std::vector<ImportSpan> { { 8, 8, 5 } }));
    EXPECT_TRUE (f.lane (5).empty());

    // Note 90 is the "Slap" noise.
    ASSERT_EQ (f.riff.noteLists[(size_t) QNRiff::fxList].size(), 1);
    EXPECT_EQ (f.riff.noteLists[(size_t) QNRiff::fxList][0]->articulation, 1);
    EXPECT_EQ (f.riff.noteLists[(size_t) QNRiff::fxList][0]->begin, 12);

    EXPECT_EQ (f.riff.measures, 1);
    EXPECT_FALSE (outcome.measuresChanged);
    EXPECT_TRUE (f.riff.validate().wasOk());
}

TEST (RiffMidiImport, LaneRuleKeepsTheFirstAndCutsTheOverlapped)
{
    const auto track = importTestTrack ({
        { 0.0, 2.0, 40 },   // string 0, 0..: cut when the next one starts at step 4
        { 1.0, 0.5, 41 },   // string 0, steps 4..5
        { 1.0, 0.5, 42, 50 }, // same step, same string: dropped
        { 2.0, 0.25, 43 },  // string 0, step 8
    }, 480);
    const auto path = writeImportTestFile ("lanes", { track }, 480);

    ImportFixture f;
    ASSERT_TRUE (QNRiffMidiImport::convertMidiToRiff (f.context, path, 0, false, 12, false).result.wasOk());
    EXPECT_EQ (f.lane (0), (std::vector<ImportSpan> { { 0, 3, 0 }, { 4, 5, 1 }, { 8, 8, 3 } }));
}

TEST (RiffMidiImport, FileResolutionDecidesTheSteps)
{
    const std::vector<ImportTestNote> notes { { 0.0, 0.25, 40 }, { 1.0, 0.5, 47 }, { 2.75, 0.125, 52 }, { 3.5, 0.5, 59 } };
    std::vector<std::vector<ImportSpan>> results;

    for (int tpq : { 96, 480, 960, 1000 })
    {
        const auto path = writeImportTestFile ("resolution" + juce::String (tpq), { importTestTrack (notes, tpq) }, tpq);

        ImportFixture f;
        ASSERT_TRUE (QNRiffMidiImport::convertMidiToRiff (f.context, path, 0, false, 12, false).result.wasOk()) << tpq;

        std::vector<ImportSpan> all;
        for (int s = 0; s < 6; ++s)
            for (auto& n : f.lane (s))
                all.push_back (n);

        results.push_back (all);
    }

    // 1/16 steps in 4/4: a quarter note is 4 steps.
    const std::vector<ImportSpan> expected { { 0, 0, 0 }, { 4, 5, 2 }, { 11, 11, 2 }, { 14, 15, 0 } };
    for (const auto& r : results)
        EXPECT_EQ (r, expected);
}

TEST (RiffMidiImport, MeasuresGrowToTheCapAndLaterNotesStayOut)
{
    // 4/4 at 1/16: a measure is 4 quarter notes.
    const auto track = importTestTrack ({ { 0.0, 0.25, 40 }, { 4.0 * 9, 0.25, 41 }, { 4.0 * 63 + 3.0, 0.25, 42 },
                                          { 4.0 * 70, 0.25, 43 } }, 480);
    const auto path = writeImportTestFile ("long", { track }, 480);

    ImportFixture f;
    const auto outcome = QNRiffMidiImport::convertMidiToRiff (f.context, path, 0, false, 12, false);
    ASSERT_TRUE (outcome.result.wasOk());
    EXPECT_TRUE (outcome.measuresChanged);
    EXPECT_EQ (f.riff.measures, QNRiff::maxMeasures);

    // The note in measure 10 sits inside the riff; the one past measure 64 was left out.
    EXPECT_EQ (f.lane (0), (std::vector<ImportSpan> { { 0, 0, 0 }, { 144, 144, 1 }, { 63 * 16 + 12, 63 * 16 + 12, 2 } }));
    EXPECT_TRUE (f.riff.validate().wasOk());

    // A file placed at a later measure starts there, and the riff grows to hold it.
    ImportFixture g;
    const auto shortPath = writeImportTestFile ("short", { importTestTrack ({ { 0.0, 4.0, 40 } }, 480) }, 480);
    ASSERT_TRUE (QNRiffMidiImport::convertMidiToRiff (g.context, shortPath, 2, false, 12, false).result.wasOk());
    EXPECT_EQ (g.lane (0), (std::vector<ImportSpan> { { 32, 47, 0 } }));
    EXPECT_EQ (g.riff.measures, 3);
}

TEST (RiffMidiImport, UnusableFilesAreRefusedAndTheRiffStays)
{
    const auto smpte = writeImportTestFile ("smpte", { importTestTrack ({ { 0.0, 1.0, 40 } }, 40) }, 0);
    const auto notMidi = TempRoot::get().getChildFile ("midi/text.mid");
    notMidi.replaceWithText ("just text, not a MIDI file");

    ImportFixture f;
    auto* kept = f.riff.noteLists[2].add (new QNRiffNote());
    kept->begin = 3;
    kept->end = 4;
    f.riff.measures = 2;
    const auto before = f.riff;

    const auto smpteOutcome = QNRiffMidiImport::convertMidiToRiff (f.context, smpte, 0, false, 12, false);
    EXPECT_TRUE (smpteOutcome.result.failed());
    EXPECT_TRUE (smpteOutcome.result.getErrorMessage().contains ("SMPTE"));
    EXPECT_EQ (f.riff, before);

    for (const auto& path : { notMidi.getFullPathName(), TempRoot::get().getChildFile ("midi/none.mid").getFullPathName() })
    {
        const auto outcome = QNRiffMidiImport::convertMidiToRiff (f.context, path, 0, false, 12, false);
        EXPECT_TRUE (outcome.result.failed()) << path;
        EXPECT_TRUE (outcome.result.getErrorMessage().isNotEmpty());
        EXPECT_EQ (f.riff, before);
    }
}

TEST (RiffMidiImport, StrumKeysMakeChordStrumsWithTheirStrings)
{
    const auto track = importTestTrack ({
        { 0.0, 1.0, 72, 90 },  // down strum, steps 0..3
        { 1.0, 0.5, 76, 80 },  // up strum, steps 4..5
        { 2.0, 0.5, 79, 70 },  // palm-muted down strum
        { 2.0, 0.5, 72, 70 },  // a second strum on the same step is dropped
        { 3.0, 0.25, 77, 60 }, // strum without string notes
        { 3.5, 0.25, 62, 60 }, // single note on string 0: not played in the chord, ignored
        { 3.5, 0.25, 64, 60 }, // single note on string 1
        { 3.75, 0.25, 60, 60 }, // not a strum key
    }, 960);
    const auto path = writeImportTestFile ("strumkeys", { track }, 960);

    ImportFixture f;
    f.context.getStrummerChord = [] (QNRiffEditContext::Chord& chord)
    {
        chord.frets = { -1, 3, 2, 0, 1, 0 }; // C major
        chord.root = 0;
        chord.type = 0;
        chord.position = 0;
        return true;
    };

    ASSERT_TRUE (QNRiffMidiImport::convertMidiToRiff (f.context, path, 0, true, 12, true).result.wasOk());

    const auto& strums = f.riff.noteLists[(size_t) QNRiff::chordList];
    ASSERT_EQ (strums.size(), 4);
    EXPECT_EQ (std::make_tuple (strums[0]->begin, strums[0]->end, strums[0]->direction, strums[0]->articulation),
               std::make_tuple (0, 3, true, 0));
    EXPECT_EQ (std::make_tuple (strums[1]->begin, strums[1]->end, strums[1]->direction), std::make_tuple (4, 5, false));
    EXPECT_EQ (std::make_tuple (strums[2]->begin, strums[2]->articulation, strums[2]->direction), std::make_tuple (8, 2, true));
    EXPECT_EQ (strums[3]->begin, 12);
    EXPECT_EQ (strums[0]->strumTime, 12);
    EXPECT_EQ (strums[0]->chordRoot, 0);

    // String 0 is not in the chord. The strummer's velocity window lets medium strums
    // sound four of the five strings: the lower four going down, the upper four going up.
    EXPECT_TRUE (f.lane (0).empty());
    EXPECT_EQ (f.lane (1), (std::vector<ImportSpan> { { 0, 3, 3 }, { 8, 9, 3 }, { 14, 14, 3 } }));
    EXPECT_EQ (f.lane (3), (std::vector<ImportSpan> { { 0, 3, 0 }, { 4, 5, 0 }, { 8, 9, 0 } }));
    EXPECT_EQ (f.lane (5), (std::vector<ImportSpan> { { 4, 5, 0 } }));
    EXPECT_TRUE (f.riff.validate().wasOk());

    // Without a strummer the keys are pitches.
    ImportFixture g;
    ASSERT_TRUE (QNRiffMidiImport::convertMidiToRiff (g.context, path, 0, true, 12, true).result.wasOk());
    EXPECT_TRUE (g.riff.noteLists[(size_t) QNRiff::chordList].isEmpty());
}

TEST (RiffMidiImport, CrowdedTrackStaysInsideTheLargestRiffAndImportsInSeconds)
{
    // Sixty thousand notes without note-offs, one every sixteenth over far more than
    // the largest riff: the riff stops at its largest size and stays valid.
    juce::MidiMessageSequence track;
    for (int i = 0; i < 60000; ++i)
        track.addEvent (juce::MidiMessage::noteOn (1, 40 + i % 5, (juce::uint8) 90), i * 120.0);

    const auto path = writeImportTestFile ("crowded", { track }, 480);

    ImportFixture f;
    const testclock::Stopwatch import;
    ASSERT_TRUE (QNRiffMidiImport::convertMidiToRiff (f.context, path, 0, false, 12, false).result.wasOk());
    EXPECT_LT (import.elapsedMs(), 5000.0);

    EXPECT_EQ (f.riff.measures, QNRiff::maxMeasures);
    EXPECT_EQ (f.riff.noteLists[0].size(), QNRiff::maxMeasures * 16);
    EXPECT_TRUE (f.riff.validate().wasOk());
}

TEST (RiffMidiImport, StrumPatternExportLandsOnThePatternSteps)
{
    // The strum page turns a pattern into a riff: it exports the pattern (960 ticks per
    // quarter note, chord keys first) and imports the file as strum keys.
    std::array<QNSEQPattern, QNSequencer::numSlots> slots;
    slots[0].name = "To Riff";
    slots[0].notes = { { 72, 100, 0, 1 }, { 76, 90, 4, 5 }, { 74, 80, 10, 11 }, { 77, 70, 14, 14 } };

    QNSequencer sequencer;
    sequencer.appInfo = LocalAppInfo::getInstance();
    sequencer.setPatternSlots (slots.data());
    sequencer.applyGrid (2, 2);
    const int chordKeys[] = { 48, 52, 55 };
    sequencer.setLeadInKeys (chordKeys, 3);

    const auto path = sequencer.generateFile();
    ASSERT_TRUE (path.isNotEmpty()) << sequencer.lastExportError;

    ImportFixture f;
    f.context.getStrummerChord = [] (QNRiffEditContext::Chord& chord)
    {
        chord.frets = { 3, 2, 0, 0, 0, 3 };
        chord.root = 7;
        chord.type = 0;
        return true;
    };

    ASSERT_TRUE (QNRiffMidiImport::convertMidiToRiff (f.context, path, 0, true, 12, true).result.wasOk());

    std::vector<std::tuple<int, int, bool>> strums;
    for (auto* n : f.riff.noteLists[(size_t) QNRiff::chordList])
        strums.emplace_back (n->begin, n->end, n->direction);

    EXPECT_EQ (strums, (std::vector<std::tuple<int, int, bool>> { { 0, 1, true }, { 4, 5, false }, { 10, 11, true },
                                                                  { 14, 14, true } }));
    EXPECT_EQ (f.riff.measures, 1);
}

TEST (RiffMidiImport, MutatedFilesNeverLeaveAnInvalidRiff)
{
    const auto path = writeImportTestFile ("mutant-source", { importTestTrack ({ { 0.0, 1.0, 40 }, { 1.0, 0.5, 52 },
                                                                                 { 2.0, 4.0, 90 }, { 9.0, 1.0, 64 } }, 480) }, 480);
    juce::MemoryBlock original;
    ASSERT_TRUE (juce::File (path).loadFileAsData (original));
    const auto target = TempRoot::get().getChildFile ("midi/mutant.mid");

    juce::Random random (1213);

    for (int round = 0; round < 300; ++round)
    {
        auto bytes = original;
        auto* data = static_cast<juce::uint8*> (bytes.getData());

        for (int edits = 1 + random.nextInt (4); --edits >= 0;)
            data[random.nextInt ((int) bytes.getSize())] = (juce::uint8) random.nextInt (256);

        ASSERT_TRUE (target.replaceWithData (bytes.getData(), bytes.getSize()));

        ImportFixture f;
        f.riff.measures = 3;
        const auto before = f.riff;
        const auto outcome = QNRiffMidiImport::convertMidiToRiff (f.context, target.getFullPathName(), 0, false, 12, false);

        if (outcome.result.wasOk())
            EXPECT_TRUE (f.riff.validate().wasOk()) << f.riff.validate().getErrorMessage();
        else
            EXPECT_EQ (f.riff, before);
    }
}
