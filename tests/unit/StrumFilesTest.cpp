/*
 * Checks that strum patterns and chord banks survive their files, that a pattern exports to MIDI
 * at the right ticks, and that parameter rows drive the strum generators. Tests that need live
 * settings build a StrumFilesRig, which joins a parameter list, an instrument and the generators
 * to a fake plugin API, then compare slots, banks and sequencer state. Row handlers act at once
 * after prepare and inside a ScopedAudioCallback; outside that scope the audio thread's chord bank
 * follows at processPendingChanges. Rigs are separate, but the random state and the LocalAppInfo
 * folders are shared between tests.
 */
#include <gtest/gtest.h>

#include "support/FakePluginApi.h"
#include "LocalAppInfo.h"
#include "LocalParameters.h"
#include "QNGStrumFiles.h"
#include "QNGStrumGenerators.h"
#include "QNInstrument.h"
#include "QNPluginExtAPI.h"
#include "QNUtility.h"
#include "support/StrumContent.h"
#include "TempRoot.h"

namespace
{

/** A parameter table at its defaults with the strum generators and their handlers. */
struct StrumFilesRig
{
    // The declaration order matters: list takes the addresses of api and inst, and gen takes list,
    // inst and api, so each member is built after those it refers to and destroyed before them.
    FakePluginApi api;
    QNInstrument inst { 1, 1024, false };
    QNGParameterList list { &api, &inst, nullptr };
    QNGStrumGenerators gen { list, inst, api };

    StrumFilesRig()
    {
        // The list takes the api's address in its constructor and the api points back at the list,
        // so this half of the link can only be set once both exist.
        api.table = &list;
        gen.registerHandlers();
        for (auto k : QNGRows::all())
            if (auto* p = list.getParam (k))
                list.setParameter (k, p->defaultValue);
        // The preset tables are filled before setChord builds the slots, and the rows already hold
        // their defaults by then. The start state comes last, when the bank is complete.
        QNChordV1::initialisePresetTables();
        for (int s = 0; s < QNGStrumGenerators::numChords; ++s)
            list.live().setChord (s);
        gen.applyStartState();
    }

    /** Processing prepared: handlers run at once inside this scope. */
    void prepare() { list.prepared = 1; }
};

// Deletes the folder before making it, so files left by an earlier run cannot make a test pass or
// upset a count of its files. Each caller passes a name of its own.
juce::File strumFilesFolder (const juce::String& name)
{
    auto f = TempRoot::get().getChildFile ("strum-files").getChildFile (name);
    f.deleteRecursively();
    f.createDirectory();
    return f;
}

/** A pattern of three notes named name in folder. */
QNSEQPattern strumFilesPattern (const juce::File& folder, const juce::String& name)
{
    // A note is key, velocity, first step and last step. Steps count from 0 and the last one is
    // included, so 72, 100, 0, 3 covers four steps. Path and name together decide the file:
    // name.strumseq in folder.
    QNSEQPattern p;
    p.author = "Someone";
    p.category = 3;
    p.timeSignature = 4;
    p.quantize = 3;
    p.bpm = 96;
    p.notes = { { 72, 100, 0, 3 }, { 76, 64, 4, 4 }, { 83, 127, 8, 15 } };
    p.path = folder.getFullPathName();
    p.name = name;
    return p;
}

// The saved mark is left out on purpose: it tells how a slot relates to its file, not what the
// pattern holds, and the tests check it separately.
bool strumFilesSamePattern (const QNSEQPattern& a, const QNSEQPattern& b)
{
    return a.path == b.path && a.name == b.name && a.author == b.author && a.category == b.category
           && a.timeSignature == b.timeSignature && a.quantize == b.quantize && a.bpm == b.bpm && a.notes == b.notes;
}

// A fixed random state. The export test sets it once before the export and once more before
// repeating the draws, so both see the same numbers.
constexpr QNUtility::RandomState strumFilesSeed { 3141592653ull, 2718281828ull, 1414213562ull };
} // namespace

//==============================================================================
TEST (StrumPatternFile, SavedPatternReadsBackWithOneBasedSteps)
{
    const auto folder = strumFilesFolder ("roundtrip");
    StrumFilesRig a;
    auto pattern = strumFilesPattern (folder, "Funk 1");
    a.list.live().patterns[2] = pattern;
    ASSERT_EQ (a.list.live().savePattern (2), "");
    EXPECT_TRUE (a.list.live().patterns[2].saved);

    const auto text = folder.getChildFile ("Funk 1.strumseq").loadFileAsString();
    EXPECT_TRUE (text.contains ("\r\n"));
    // Time signature index 4 is stored by its name. Steps count from 1 in the file, so the note on
    // steps 0 to 3 is written as Begin 1 and End 4.
    EXPECT_TRUE (text.contains ("Time-Signature=\"4/4Tri\""));
    EXPECT_TRUE (text.contains ("Begin=\"1\" End=\"4\""));
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "no temporary file stays";

    // A second rig reads the file, so nothing can come from the memory of the first. The pattern
    // lands in the slot chosen by sPatternIndex, here 2, and the record needs to carry only path
    // and name.
    StrumFilesRig b;
    b.list.setParameter (QNGRow::sPatternIndex, 2.0f);
    QNSEQPattern record;
    record.path = pattern.path;
    record.name = pattern.name;
    ASSERT_EQ (b.list.live().loadPattern (record), "");
    EXPECT_TRUE (strumFilesSamePattern (b.list.live().patterns[2], pattern));
    EXPECT_TRUE (b.list.live().patterns[2].saved);
}

// Names must match in case: Rock reads as category 0, while rock or no category at all gives 12. A
// missing tempo reads as 120. Steps are lowered by one on reading, so Begin 1 becomes 0 and a
// missing Begin or End becomes -1.
TEST (StrumPatternFile, NamesAndMissingValuesReadAsTheFormatSays)
{
    struct Case
    {
        const char* xml;
        int category, timeSignature, quantize, bpm, begin, end;
    };
    const Case cases[] = {
        { "<Pattern Category=\"Rock\" Time-Signature=\"6/8\" Quantize=\"1/8\" BPM=\"90\"><Note Note=\"72\" Velocity=\"9\" Begin=\"1\" End=\"4\"/></Pattern>", 0, 3, 3, 90, 0, 3 },
        { "<Pattern Category=\"rock\" Time-Signature=\"7/4\" Quantize=\"1/3\"><Note Note=\"72\" Velocity=\"9\"/></Pattern>", 12, 5, 6, 120, -1, -1 },
        { "<Pattern Time-Signature=\"8/4Tri\" Quantize=\"1/64\" BPM=\"999\"/>", 12, 5, 0, 999, 0, 0 },
    };
    for (const auto& c : cases)
    {
        auto xml = juce::parseXML (c.xml);
        ASSERT_NE (xml, nullptr);
        QNSEQPattern p;
        ASSERT_EQ (QNGStrumFiles::readPattern (*xml, p), "") << c.xml;
        EXPECT_EQ (p.category, c.category) << c.xml;
        EXPECT_EQ (p.timeSignature, c.timeSignature) << c.xml;
        EXPECT_EQ (p.quantize, c.quantize) << c.xml;
        EXPECT_EQ (p.bpm, c.bpm) << c.xml;
        // The last case has no notes, so its begin and end columns are not compared.
        if (! p.notes.empty())
        {
            EXPECT_EQ (p.notes[0].begin, c.begin) << c.xml;
            EXPECT_EQ (p.notes[0].end, c.end) << c.xml;
        }
    }
}

TEST (StrumPatternFile, HostileFilesLeaveTheSlotAloneAndSayWhy)
{
    const auto folder = strumFilesFolder ("hostile");
    juce::String many = "<Pattern>";
    // Each of these 1100 notes is valid by itself, so the file can be refused only for their
    // number.
    for (int i = 0; i < 1100; ++i)
        many << "<Note Note=\"72\" Velocity=\"9\" Begin=\"1\" End=\"1\"/>";
    many << "</Pattern>";

    // The first two are not patterns at all. The next group holds a tempo, key, velocity or step
    // that is out of range or not a number, and the last ones fail on their size or their entity
    // declaration. The shift by 20 makes an attribute of 1048576 characters.
    const std::pair<const char*, juce::String> cases[] = {
        { "not xml", "this is not a pattern" },
        { "other kind", "<Chords Author=\"x\"/>" },
        { "tempo 0", "<Pattern BPM=\"0\"/>" },
        { "tempo text", "<Pattern BPM=\"fast\"/>" },
        { "negative tempo", "<Pattern BPM=\"-120\"/>" },
        { "key 300", "<Pattern><Note Note=\"300\" Velocity=\"90\" Begin=\"1\" End=\"1\"/></Pattern>" },
        { "velocity 999", "<Pattern><Note Note=\"72\" Velocity=\"999\" Begin=\"1\" End=\"1\"/></Pattern>" },
        { "step far away", "<Pattern><Note Note=\"72\" Velocity=\"9\" Begin=\"1\" End=\"2000000000\"/></Pattern>" },
        { "too many notes", many },
        { "entities", "<!DOCTYPE Pattern [<!ENTITY a \"aaaa\">]><Pattern Author=\"&a;\"/>" },
        { "huge", "<Pattern Author=\"" + juce::String::repeatedString ("x", 1 << 20) + "\"/>" },
    };

    StrumFilesRig rig;
    // Loading writes to the selected slot, so slot 1 is selected and filled with a known pattern
    // that every refused file must leave as it was.
    rig.list.setParameter (QNGRow::sPatternIndex, 1.0f);
    auto before = strumFilesPattern (folder, "Kept");
    rig.list.live().patterns[1] = before;

    for (const auto& [what, content] : cases)
    {
        const auto file = folder.getChildFile (juce::String (what) + ".strumseq");
        ASSERT_TRUE (file.replaceWithText (content));
        QNSEQPattern record;
        record.path = folder.getFullPathName();
        record.name = what;
        // loadPattern returns an empty text on success and the reason on failure, so a text that
        // is not empty means the file was refused.
        const auto problem = rig.list.live().loadPattern (record);
        EXPECT_TRUE (problem.isNotEmpty()) << what;
        EXPECT_TRUE (strumFilesSamePattern (rig.list.live().patterns[1], before)) << what << ": " << problem;
    }

    QNSEQPattern missing;
    missing.path = folder.getFullPathName();
    missing.name = "nowhere";
    EXPECT_TRUE (rig.list.live().loadPattern (missing).startsWith ("file not found"));
    EXPECT_TRUE (strumFilesSamePattern (rig.list.live().patterns[1], before));
}

TEST (StrumPatternFile, FailedSaveKeepsTheOldFileAndTheUnsavedMark)
{
    const auto folder = strumFilesFolder ("failed-save");
    StrumFilesRig rig;
    auto pattern = strumFilesPattern (folder, "Target");
    // The slot starts as unsaved, so a failing save that set the mark anyway would show.
    pattern.saved = false;
    rig.list.live().patterns[0] = pattern;

    // The target name is taken by a folder: nothing can replace it.
    folder.getChildFile ("Target.strumseq").createDirectory();
    EXPECT_TRUE (rig.list.live().savePattern (0).isNotEmpty());
    EXPECT_FALSE (rig.list.live().patterns[0].saved);
    EXPECT_TRUE (folder.getChildFile ("Target.strumseq").isDirectory());

    // A folder that cannot be made (a file is in the way).
    folder.getChildFile ("blocked").replaceWithText ("x");
    rig.list.live().patterns[0].path = folder.getChildFile ("blocked").getChildFile ("deeper").getFullPathName();
    EXPECT_TRUE (rig.list.live().savePattern (0).isNotEmpty());
    EXPECT_FALSE (rig.list.live().patterns[0].saved);

    // An existing file is replaced only by a complete new one.
    rig.list.live().patterns[0].path = folder.getFullPathName();
    // The path leads back to a usable folder and the name is new, so the folder called
    // Target.strumseq is no longer in the way.
    rig.list.live().patterns[0].name = "Good";
    // The old content has no Pattern tag, so finding one after the save proves that the file was
    // replaced.
    ASSERT_TRUE (folder.getChildFile ("Good.strumseq").replaceWithText ("old"));
    ASSERT_EQ (rig.list.live().savePattern (0), "");
    EXPECT_TRUE (rig.list.live().patterns[0].saved);
    EXPECT_TRUE (folder.getChildFile ("Good.strumseq").loadFileAsString().contains ("<Pattern"));
}

//==============================================================================
TEST (StrumChordBankFile, BankRoundTripsWithKeyCategoryAndUserVoicings)
{
    const auto folder = strumFilesFolder ("chords");
    StrumFilesRig a;
    a.prepare();
    const QNGParameterList::ScopedAudioCallback audio (a.list);
    // sChordRoot1 is the row of slot 0, so adding 3 reaches slot 3; the type and position rows are
    // laid out the same way. Roots count semitones up from C, which makes 7 a G.
    a.list.setParameter (QNGRow::sChordRoot1 + 3, 7.0f);  // G
    a.list.setParameter (QNGRow::sChordType1 + 3, 0.0f);
    a.list.setParameter (QNGRow::sChordPos1 + 3, 1.0f);
    a.list.live().setChord (3);
    // The message thread edits its own bank; the files are written from it.
    auto& user = a.list.live().editedChordBank[5];
    // Index 0 is the lowest string, and -1 marks a string that does not sound.
    const int userFrets[6] = { -1, 5, 7, 7, 6, -1 };
    std::copy (std::begin (userFrets), std::end (userFrets), user.frets);
    a.list.setParameter (QNGRow::sChordType1 + 5, (float) QNChordV1::userType);
    a.list.live().setChord (5);
    // chordFile names the target, Mine.chords in this folder, and also carries the author,
    // category and key that are stored with the bank.
    a.list.live().chordFile.path = folder.getFullPathName();
    a.list.live().chordFile.name = "Mine";
    a.list.live().chordFile.author = "Me";
    a.list.live().chordFile.category = 4;
    a.list.live().chordFile.key = 2;
    ASSERT_EQ (a.gen.saveChords(), "");
    EXPECT_TRUE (a.list.live().chordFile.saved);

    const auto text = folder.getChildFile ("Mine.chords").loadFileAsString();
    // Keys count semitones from C like the roots, so index 2 is written as D.
    EXPECT_TRUE (text.contains ("Key=\"D\""));
    // String 6 carries the lowest string's fret.
    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    // Children count from 0, so child 3 belongs to slot 3, the fourth chord in the file.
    auto* chord4 = xml->getChildElement (3);
    ASSERT_NE (chord4, nullptr);
    EXPECT_EQ (chord4->getChildElement (0)->getIntAttribute ("ID"), 6);
    EXPECT_EQ (chord4->getChildElement (0)->getIntAttribute ("Fret"), a.list.live().editedChordBank[3].frets[0]);

    StrumFilesRig b;
    QNChordFile record;
    record.path = folder.getFullPathName();
    record.name = "Mine";
    ASSERT_EQ (b.gen.loadChords (record), "");
    // Compares the 24 stored slots string by string with the edited bank the file was written
    // from, including the user voicing in slot 5.
    for (int s = 0; s < 24; ++s)
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ (b.gen.chordBank[s].frets[k], a.list.live().editedChordBank[(size_t) s].frets[k]) << s << "/" << k;
    EXPECT_EQ (b.gen.chordBank[3].root, "G");
    EXPECT_EQ (b.list.live().chordFile.author, "Me");
    EXPECT_EQ (b.list.live().chordFile.category, 4);
    EXPECT_EQ (b.list.live().chordFile.key, 2);
    // Loading a bank also moves the transposition row to the key in the file: D gives 2.
    EXPECT_EQ ((int) b.list.getParameter (QNGRow::sTranspose), 2);
    EXPECT_TRUE (b.list.live().chordFile.saved);
}

TEST (StrumChordBankFile, UnknownNamesFallBackAndBadFretsAreRefused)
{
    const auto folder = strumFilesFolder ("chords-bad");
    StrumFilesRig rig;
    rig.list.live().chordFile.path = "/kept";
    rig.list.live().chordFile.name = "Kept";
    // A copy of the whole bank, taken before any load, so that a refused file which changed even
    // one slot would be noticed.
    const auto before = rig.list.live().chordBank;

    // Writes the text as a chord file, loads it at once and returns the loader's answer, which is
    // empty on success.
    const auto write = [&] (const char* name, const juce::String& xml)
    {
        folder.getChildFile (juce::String (name) + ".chords").replaceWithText (xml);
        QNChordFile record;
        record.path = folder.getFullPathName();
        record.name = name;
        return rig.gen.loadChords (record);
    };

    // One fault per file: a fret of 99, a position of 12, an ID that is not a number, and a root
    // element of another kind.
    for (const auto& [name, xml] : { std::pair<const char*, const char*> { "fret", "<Chords><Chord ID=\"1\"><String ID=\"6\" Fret=\"99\"/></Chord></Chords>" },
                                     { "pos", "<Chords><Chord ID=\"1\" Pos=\"12\"/></Chords>" },
                                     { "id", "<Chords><Chord ID=\"one\"/></Chords>" },
                                     { "kind", "<Pattern/>" } })
    {
        EXPECT_TRUE (write (name, xml).isNotEmpty()) << name;
        EXPECT_EQ (rig.list.live().chordFile.name, "Kept") << name;
        // 25 slots are compared: the 24 that a file can hold and slot 24, which holds the detected
        // chord.
        for (int s = 0; s < 25; ++s)
            EXPECT_TRUE (rig.list.live().chordBank[(size_t) s] == before[(size_t) s]) << name;
    }

    // IDs outside the bank and the strings are skipped; unknown names fall back.
    ASSERT_EQ (write ("odd", "<Chords Category=\"rock\" Key=\"Db\"><Chord ID=\"30\" Root=\"D\"/>"
                             "<Chord ID=\"2\" Root=\"E\" Type=\"Maj\" Pos=\"1\"><String ID=\"9\" Fret=\"3\"/></Chord></Chords>"), "");
    // Category names match in case, so rock falls back to 12. The key Db is not recognised as 1
    // either and ends up as 11, which the transposition row then follows.
    EXPECT_EQ (rig.list.live().chordFile.category, 12);
    EXPECT_EQ (rig.list.live().chordFile.key, 11);
    EXPECT_EQ ((int) rig.list.getParameter (QNGRow::sTranspose), 11);
    // IDs count from 1, so the chord with ID 2 goes to slot 1. Its String with ID 9 is skipped
    // without spoiling the rest of the chord.
    EXPECT_EQ (rig.gen.chordBank[1].root, "E");
    EXPECT_EQ (rig.list.live().chordFile.name, "odd");
}

//==============================================================================
TEST (StrumPatternExport, OneCycleAtNineHundredSixtyTicksPerBeat)
{
    StrumFilesRig rig;
    auto& seq = rig.gen.sequencer;
    // Sets the grid on which the expected ticks rest: 16 steps of 240 ticks, which is four beats
    // of 960.
    seq.applyGrid (2, 2);
    auto& slot = rig.list.live().patterns[0];
    slot.name = "Export Me";
    // The notes include two edge cases: velocity 200 is written as 127, and the note ending on
    // step 20 is cut off at the end of the 16-step cycle. Two notes share step 0 and two share
    // step 6.
    slot.notes = { { 72, 100, 0, 3 }, { 77, 200, 0, 0 }, { 76, 90, 6, 7 }, { 74, 80, 6, 20 } };
    const int lead = 39;
    seq.setLeadInKeys (&lead, 1);

    for (const int swing : { 0, 30 })
    {
        seq.swing = swing;
        // The state is set anew for each swing value, because the export advances it with every
        // draw.
        QNUtility::setRandomState (strumFilesSeed);
        const auto path = seq.generateFile();
        ASSERT_TRUE (path.isNotEmpty()) << seq.lastExportError;
        const juce::File file (path);
        EXPECT_EQ (file.getFileName(), "Export Me.mid");
        EXPECT_EQ (file.getParentDirectory().getFileName(), "Temp Mid Strum");

        // The draws the export makes: one before the first step, one after each occupied step.
        QNUtility::setRandomState (strumFilesSeed);
        // Steps 0 and 6 are occupied, so there are three draws. f0 shifts the note ends of step 0
        // and the starts of step 6, and f1 shifts the ends of step 6.
        const int f0 = QNUtility::randomOffset (swing);
        const int f1 = QNUtility::randomOffset (swing);
        // f2 follows the last occupied step and moves no event; it is drawn here only to mirror
        // the export.
        const int f2 = QNUtility::randomOffset (swing);
        juce::ignoreUnused (f2);

        juce::FileInputStream in (file);
        juce::MidiFile midi;
        ASSERT_TRUE (midi.readFrom (in));
        EXPECT_EQ (midi.getTimeFormat(), 960);
        ASSERT_EQ (midi.getNumTracks(), 1);
        struct Event
        {
            int tick;
            bool on;
            int key, velocity;
            bool operator== (const Event& o) const { return tick == o.tick && on == o.on && key == o.key && velocity == o.velocity; }
        };
        std::vector<Event> got;
        // A MIDI track can also hold meta events such as the end of the track, so only note
        // messages are collected.
        for (auto* e : *midi.getTrack (0))
            if (e->message.isNoteOnOrOff())
            {
                EXPECT_EQ (e->message.getChannel(), 1);
                got.push_back ({ (int) e->message.getTimeStamp(), e->message.isNoteOn(), e->message.getNoteNumber(),
                                 e->message.getVelocity() });
            }
        // The lead-in key is pressed at tick 0 and released at 60, and the first chord starts at
        // tick 1, right after it. A note ends one tick before the step after its last one: before
        // any offset, steps 0 to 3 end at 4 * 240 - 1 = 959.
        std::vector<Event> want {
            { 0, true, 39, 80 }, { 1, true, 72, 100 }, { 1, true, 77, 127 }, { 60, false, 39, 80 },
            { 240 + f0 - 1, false, 77, 127 }, { 960 + f0 - 1, false, 72, 100 },
            { 6 * 240 + f0, true, 76, 90 }, { 6 * 240 + f0, true, 74, 80 },
            { 8 * 240 + f1 - 1, false, 76, 90 }, { 16 * 240 + f1 - 1, false, 74, 80 },
        };
        // Sorting by tick alone, and stably, keeps events on the same tick in the order listed
        // above, so keys 76 and 74 must leave the export in that order.
        std::stable_sort (want.begin(), want.end(), [] (const Event& x, const Event& y) { return x.tick < y.tick; });
        EXPECT_EQ (got.size(), want.size());
        // The loop stops at the shorter list, so a wrong number of events is reported above
        // without reading past an end.
        for (size_t i = 0; i < std::min (got.size(), want.size()); ++i)
        {
            EXPECT_EQ (got[i].tick, want[i].tick) << "swing " << swing << " event " << i;
            EXPECT_EQ (got[i].key, want[i].key) << "swing " << swing << " event " << i;
            EXPECT_EQ (got[i].on, want[i].on) << "swing " << swing << " event " << i;
            EXPECT_EQ (got[i].velocity, want[i].velocity) << "swing " << swing << " event " << i;
        }
    }
}

TEST (StrumPatternExport, EmptyPatternsAndHostileNames)
{
    StrumFilesRig rig;
    auto& seq = rig.gen.sequencer;
    auto& slot = rig.list.live().patterns[0];
    slot.notes.clear();
    const juce::File folder (LocalAppInfo::getInstance()->getQNPath() + "/Temp Mid Strum");

    // Chord slot 3 in chord mode 0: the file only presses key 39.
    const int lead = 39;
    // Chord keys start at 36, so slot 3 is key 39.
    seq.setLeadInKeys (&lead, 1);
    slot.name = "Lead In";
    const auto path = seq.generateFile();
    ASSERT_TRUE (path.isNotEmpty());
    // The extra parentheses are needed: without them the line would declare a function named in
    // that takes a File, instead of a stream.
    juce::FileInputStream in ((juce::File (path)));
    juce::MidiFile midi;
    ASSERT_TRUE (midi.readFrom (in));
    int notes = 0;
    for (auto* e : *midi.getTrack (0))
        notes += e->message.isNoteOnOrOff() ? 1 : 0;
    // One press and one release: the lead-in key is enough to make a file even when the pattern
    // has no notes.
    EXPECT_EQ (notes, 2);

    // Nothing at all: no file.
    seq.setLeadInKeys (nullptr, 0);
    slot.name = "Nothing";
    // With neither notes nor lead-in keys there is nothing to write, which shows as an empty path
    // rather than as an empty MIDI file.
    EXPECT_EQ (seq.generateFile(), "");
    EXPECT_FALSE (folder.getChildFile ("Nothing.mid").exists());

    // Names from files never leave the export folder.
    slot.notes = { { 72, 100, 0, 0 } };
    // Covers parent folders, an absolute path, dots alone, an empty name, separators and a drive
    // colon, a leading dot, and control characters. Each must still give a file, directly in the
    // export folder and under a name that does not start with a dot.
    for (const char* name : { "../../../escape", "/etc/passwd", "..", "", "a/b\\c:d", ".hidden", "\x01\x02" })
    {
        slot.name = name;
        const auto exported = seq.generateFile();
        ASSERT_TRUE (exported.isNotEmpty()) << name;
        const juce::File f (exported);
        EXPECT_EQ (f.getParentDirectory(), folder) << name;
        EXPECT_FALSE (f.getFileName().startsWith (".")) << name;
        EXPECT_TRUE (f.existsAsFile()) << name;
    }
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        EXPECT_FALSE (entry.getFile().getFileName().startsWith (".")) << "temporary file left: " << entry.getFile().getFileName();
}

//==============================================================================
TEST (StrumRows, ChordSelectionPagesAndLeadInKeys)
{
    StrumFilesRig rig;
    rig.prepare();
    const QNGParameterList::ScopedAudioCallback audio (rig.list);

    rig.list.setParameter (QNGRow::sChordIndex, 13.0f);
    // Compares addresses, not contents: the strummer points into the bank, so it sees later
    // changes to that slot without being told.
    EXPECT_EQ (rig.gen.strummer.currentChord, &rig.gen.chordBank[13]);
    EXPECT_EQ ((int) rig.list.getParameter (QNGRow::sChordPage), 1);
    // The lead-in key follows the selected slot: 36 + 13 = 49.
    EXPECT_EQ (rig.gen.sequencer.getLeadInKeys(), std::vector<int> { 49 });
    rig.list.setParameter (QNGRow::sChordIndex, 5.0f);
    EXPECT_EQ ((int) rig.list.getParameter (QNGRow::sChordPage), 0);

    // Detect mode plays the detected chord; its keys lead the export in.
    rig.gen.chordBank[24].root = "A";
    // Slot 24 is filled by hand here, in place of real chord detection. It lies past the 24 slots
    // that the index row can select.
    rig.gen.chordBank[24].type = "min";
    rig.list.setParameter (QNGRow::sChordMode, 1.0f);
    EXPECT_EQ (rig.gen.strummer.currentChord, &rig.gen.chordBank[24]);
    const auto detected = rig.gen.chordBank[24].getChordNotes();
    // Detect mode leads in with the notes of the chord itself, not with a single chord key.
    EXPECT_EQ (rig.gen.sequencer.getLeadInKeys(), std::vector<int> (detected.begin(), detected.end()));
    rig.list.setParameter (QNGRow::sChordIndex, 7.0f); // chord keys in detect mode change nothing here
    EXPECT_EQ (rig.gen.strummer.currentChord, &rig.gen.chordBank[24]);
    rig.list.setParameter (QNGRow::sChordMode, 0.0f);
    // The index chosen during detect mode was stored although it had no effect then, so going back
    // to mode 0 selects slot 7 and not slot 5.
    EXPECT_EQ (rig.gen.strummer.currentChord, &rig.gen.chordBank[7]);

    rig.list.setParameter (QNGRow::sHumStEach, 40.0f);
    rig.list.setParameter (QNGRow::sHumStrumVel, 20.0f);
    // The fraction is cut off, not rounded: 55.9 arrives as 55.
    rig.list.setParameter (QNGRow::sSeqSwing, 55.9f);
    EXPECT_EQ (rig.gen.strummer.gapHumanise.load(), 40);
    EXPECT_EQ (rig.gen.strummer.velocityHumanise.load(), 20);
    EXPECT_EQ (rig.gen.sequencer.swing.load(), 55);
}

TEST (StrumRows, SyncTempoModeAndPatternSelectionSetTheGrid)
{
    StrumFilesRig rig;
    auto& seq = rig.gen.sequencer;
    // Slot 3 gets a grid of its own that differs from the sync grid, so the checks below can tell
    // which of the two is in use.
    rig.list.live().patterns[3].timeSignature = 1;
    rig.list.live().patterns[3].quantize = 3;
    rig.list.live().patterns[3].bpm = 60;
    // The slots were written directly, past the parameter rows, so the sequencer has to be told
    // about each one before it can use the new grid and tempo.
    for (int i = 0; i < 8; ++i)
        seq.notifyPatternChanged (i);
    rig.prepare();
    const QNGParameterList::ScopedAudioCallback audio (rig.list);

    // Defaults: sync on, 4/4, 1/16.
    rig.list.setParameter (QNGRow::sSeqSyncTog, 1.0f);
    // 16 steps of 240 ticks are 3840 ticks, four beats of 960. The next change halves only the
    // number of steps, and the one after it sets the step length to a full beat.
    EXPECT_EQ (seq.stepsPerCycle.load(), 16);
    EXPECT_EQ (seq.stepTicks.load(), 240);
    rig.list.setParameter (QNGRow::sSeqTimeSig, 0.0f);
    EXPECT_EQ (seq.stepsPerCycle.load(), 8);
    rig.list.setParameter (QNGRow::sSeqQuantize, 4.0f);
    EXPECT_EQ (seq.stepTicks.load(), 960);

    rig.list.setParameter (QNGRow::sPatternIndex, 3.0f);
    EXPECT_EQ (seq.editedSlot.load(), 3);
    EXPECT_EQ (seq.stepsPerCycle.load(), 8) << "the sync grid stays while syncing";

    rig.list.setParameter (QNGRow::sSeqSyncTog, 0.0f); // the pattern's own grid and tempo
    // With sync off the grid comes from slot 3, selected above: 12 steps of 480 ticks, half a beat
    // each.
    EXPECT_EQ (seq.stepsPerCycle.load(), 12);
    EXPECT_EQ (seq.stepTicks.load(), 480);
    EXPECT_DOUBLE_EQ (seq.unit, 2.0);
    rig.list.setParameter (QNGRow::sTempoMode, 1.0f);
    // The modes scale the pattern's own unit and not the result of the previous mode: 2.0 is
    // halved to 1.0 in mode 1 and doubled to 4.0 in mode 2.
    EXPECT_DOUBLE_EQ (seq.unit, 1.0);
    rig.list.setParameter (QNGRow::sTempoMode, 2.0f);
    EXPECT_DOUBLE_EQ (seq.unit, 4.0);
}

TEST (StrumRows, PlayToggleFollowsTheClock)
{
    StrumFilesRig rig;
    auto& seq = rig.gen.sequencer;
    seq.notifyPatternChanged (0);

    // Not prepared: nothing starts.
    rig.list.setParameter (QNGRow::sSeqPlayTog, 1.0f);
    EXPECT_FALSE (seq.active);

    rig.prepare();
    const QNGParameterList::ScopedAudioCallback audio (rig.list);
    // The row still holds the 1 written before prepare, so it goes back to 0 first and the next
    // write is a real change.
    rig.list.setParameter (QNGRow::sSeqPlayTog, 0.0f);
    rig.list.setParameter (QNGRow::sSeqPlayTog, 1.0f);
    EXPECT_TRUE (seq.active);
    // A playing sequencer stands in the instrument's clock list exactly once, and stopping it must
    // take it out again.
    EXPECT_EQ (rig.inst.clockList.size(), 1u);
    EXPECT_GT (rig.list.getParameter (QNGRow::sStrumToggle), 0.5f) << "playing a pattern switches strum mode on";
    EXPECT_GT (rig.list.getParameter (QNGRow::sSeqPlayTog), 0.5f);

    // Selecting another pattern restarts it; the clock list holds it once.
    rig.list.setParameter (QNGRow::sPatternIndex, 2.0f);
    EXPECT_TRUE (seq.active);
    EXPECT_EQ (rig.inst.clockList.size(), 1u);

    rig.list.setParameter (QNGRow::sSeqPlayTog, 0.0f);
    EXPECT_FALSE (seq.active);
    EXPECT_TRUE (rig.inst.clockList.empty());
    EXPECT_LT (rig.list.getParameter (QNGRow::sSeqPlayTog), 0.5f);
}

TEST (StrumRows, TranspositionStepsRootsAndUserFrets)
{
    StrumFilesRig rig;
    rig.prepare();
    // Sets the starting point: transposition moves chords by the difference from the previous
    // value, so going from 2 to 5 below means three steps up.
    rig.list.setParameter (QNGRow::sTranspose, 2.0f);
    rig.list.setParameter (QNGRow::sChordRoot1, 11.0f); // B
    // Slot 1 becomes a user voicing. It has no root to move, so its frets must be shifted one by
    // one.
    rig.list.setParameter (QNGRow::sChordType1 + 1, (float) QNChordV1::userType);
    const int frets[6] = { 23, -1, 0, 5, 5, 3 };
    std::copy (std::begin (frets), std::end (frets), rig.list.live().editedChordBank[1].frets);

    // The audio thread's bank moves at its next block start.
    rig.list.setParameter (QNGRow::sTranspose, 5.0f);
    // No audio scope is open in this test, so the audio thread's bank stays as it was until this
    // call, which does the work of a block start.
    rig.list.processPendingChanges();
    EXPECT_EQ ((int) rig.list.getParameter (QNGRow::sChordRoot1), 2) << "B + 3 wraps to D";
    EXPECT_EQ (rig.gen.chordBank[0].root, "D");
    // A fret that would pass 24 drops an octave, as the first string shows; the unplayed string
    // keeps its -1, and the others simply gain 3.
    const int expected[6] = { 14, -1, 3, 8, 8, 6 }; // 23 -> 24 -> 13 -> 14
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ (rig.gen.chordBank[1].frets[k], expected[k]) << k;
    EXPECT_EQ (rig.list.live().chordFile.key, 5);

    rig.list.setParameter (QNGRow::sTranspose, 4.0f);
    // From 5 to 4 is one step down. The audio thread's bank still shows 3 here and turns to 2 only
    // after the pending changes are processed.
    EXPECT_EQ (rig.gen.chordBank[1].frets[2], 3);
    rig.list.processPendingChanges();
    EXPECT_EQ (rig.gen.chordBank[1].frets[2], 2);
}

//==============================================================================
TEST (StrumDefaults, NewInstanceLoadsTheDefaultBankAndPatterns)
{
    auto* info = LocalAppInfo::getInstance();
    const juce::File chordFolder (info->getChordPath()), patternFolder (info->getPatternPath());
    // These folders come from LocalAppInfo and are not private to this test, so they are emptied
    // first; otherwise files already there would be kept instead of the defaults.
    chordFolder.deleteRecursively();
    patternFolder.deleteRecursively();
    juce::String error;
    ASSERT_TRUE (QNGStrumFiles::writeDefaultContent (chordFolder, patternFolder, error)) << error;

    // Existing files are left alone.
    const auto first = patternFolder.getChildFile ("Default1.strumseq");
    // Default1 gets the content of the fifth default pattern. If the next call overwrote it, slot
    // 0 would load defaults[0] instead of defaults[4].
    ASSERT_TRUE (first.replaceWithText (QNGStrumFiles::createPatternXml (QNGStrumFiles::defaultPatterns()[4])->toString()));
    ASSERT_TRUE (QNGStrumFiles::writeDefaultContent (chordFolder, patternFolder, error));

    StrumFilesRig rig;
    rig.gen.loadDefaults();
    EXPECT_EQ ((int) rig.list.getParameter (QNGRow::sPatternIndex), 0);
    const auto defaults = QNGStrumFiles::defaultPatterns();
    EXPECT_EQ (rig.list.live().patterns[0].notes, defaults[4].notes) << "the user's file is kept";
    for (int i = 1; i < 8; ++i)
    {
        // Slots count from 0 and file names from 1, so slot 1 holds Default2. Slot 0 is checked
        // separately because its file was changed.
        EXPECT_EQ (rig.list.live().patterns[(size_t) i].name, "Default" + juce::String (i + 1));
        EXPECT_EQ (rig.list.live().patterns[(size_t) i].notes, defaults[(size_t) i].notes) << i;
        EXPECT_EQ (rig.list.live().patterns[(size_t) i].timeSignature, defaults[(size_t) i].timeSignature) << i;
        EXPECT_TRUE (rig.list.live().patterns[(size_t) i].saved);
    }
    // The open C major chord from the lowest string up, with the lowest string silent.
    const int cMajor[6] = { -1, 3, 2, 0, 1, 0 };
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ (rig.list.live().chordBank[0].frets[k], cMajor[k]);
    EXPECT_EQ (rig.list.live().chordBank[1].root, "G");
    EXPECT_EQ (rig.list.live().chordBank[2].type, "min");
    EXPECT_EQ ((int) rig.list.getParameter (QNGRow::sChordRoot1 + 20), 6) << "F# minor";
    EXPECT_TRUE (rig.list.live().chordFile.saved);

    // Every slot reaches the audio thread; slot 0 plays first.
    rig.gen.sequencer.checkAndUpdatePattern();
    // The update above has to come first: it is what makes a handed-over pattern the playing one.
    ASSERT_NE (rig.gen.sequencer.getPlayingPattern(), nullptr);
    EXPECT_EQ (rig.gen.sequencer.getPlayingPattern()->notes, defaults[4].notes);
    for (int i = 0; i < 8; ++i)
        EXPECT_NE (rig.gen.sequencer.getSlotCopy (i), nullptr);
}

TEST (StrumChordBankFile, UserVoicingKeepsItsFrets)
{
    const auto folder = strumFilesFolder ("chords-user");
    folder.getChildFile ("U.chords").replaceWithText (strumcontent::chordBank);
    StrumFilesRig rig;
    QNChordFile record;
    record.path = folder.getFullPathName();
    record.name = "U";
    ASSERT_EQ (rig.gen.loadChords (record), "");
    // Only the two outer strings sound. The expected frets must come from the file itself, as the
    // later steps select the slot again and must not disturb them.
    const int expected[6] = { 0, -1, -1, -1, -1, 2 };
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ (rig.list.live().chordBank[0].frets[k], expected[k]) << k;

    // Processing prepared: the slot's rows change without rebuilding the voicing.
    rig.prepare();
    const QNGParameterList::ScopedAudioCallback audio (rig.list);
    rig.list.setParameter (QNGRow::sChordIndex, 0.0f);
    // The strummer must point at the live bank's own slot, so the frets compared next are the
    // loaded ones and not a rebuilt copy.
    EXPECT_EQ (rig.gen.strummer.currentChord, &rig.list.live().chordBank[0]);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ (rig.gen.strummer.currentChord->frets[k], expected[k]) << k;
}
