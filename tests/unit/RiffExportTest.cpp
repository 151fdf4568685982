/*
 * Exports riffs with generateFile(), reads the MIDI file back through JUCE and compares its events
 * with expected ticks. Each event becomes a tick and a short text such as "on1 45/100", so a whole
 * file or a single event can be checked by plain comparison. RiffExportRig switches off humanising
 * and string force and puts everything on channel 1, which keeps the output predictable; tests
 * that need one of these turn it back on. In these riffs a step is 120 ticks long, a quarter of
 * the 480 ticks per beat.
 */
#include <gtest/gtest.h>

#include "RiffTestRig.h"
#include "TempRoot.h"

namespace
{
    /** One event of an exported file: tick, kind and data. */
    struct RiffExportEvent
    {
        int tick;
        std::string text;
        bool operator== (const RiffExportEvent& o) const { return tick == o.tick && text == o.text; }
    };

    // Lets GoogleTest print a failed comparison as "tick:text" instead of raw bytes. It has to
    // share the namespace of the type to be found.
    std::ostream& operator<< (std::ostream& os, const RiffExportEvent& e) { return os << e.tick << ":" << e.text; }

    // Channels are written from 1 as JUCE counts them, so a note-on of key 45 at velocity 100 on
    // channel 1 reads "on1 45/100". JUCE treats a note-on with velocity 0 as a note-off, and such
    // an event is described as "off".
    std::string riffExportDescribe (const juce::MidiMessage& m)
    {
        const auto ch = std::to_string (m.getChannel());
        if (m.isNoteOn())
            return "on" + ch + " " + std::to_string (m.getNoteNumber()) + "/" + std::to_string (m.getVelocity());
        if (m.isNoteOff())
            return "off" + ch + " " + std::to_string (m.getNoteNumber()) + "/" + std::to_string (m.getVelocity());
        if (m.isPitchWheel())
            return "pw" + ch + " " + std::to_string (m.getPitchWheelValue());
        if (m.isController())
            return "cc" + ch + " " + std::to_string (m.getControllerNumber()) + "=" + std::to_string (m.getControllerValue());
        return "other";
    }

    /** Reads an exported file back: checks the header and returns the events of its one track. */
    std::vector<RiffExportEvent> readRiffExport (const juce::String& path)
    {
        std::vector<RiffExportEvent> events;
        juce::FileInputStream in { juce::File (path) };
        juce::MidiFile file;
        // Starts at a value no MIDI file has, so a failed read also fails the type check.
        int type = -1;
        EXPECT_TRUE (in.openedOk());
        EXPECT_TRUE (file.readFrom (in, true, &type));
        EXPECT_EQ (type, 1);
        EXPECT_EQ (file.getTimeFormat(), 480);
        EXPECT_EQ (file.getNumTracks(), 1);

        // EXPECT does not leave the function, and getTrack (0) has nothing to return for a file
        // without tracks, so the loop must not be reached then.
        if (file.getNumTracks() != 1)
            return events;

        for (const auto* holder : *file.getTrack (0))
        {
            const auto& m = holder->message;
            // Tempo and time signature must not appear in the file at all. Other meta events, such
            // as the end of the track, are allowed but left out of the result.
            EXPECT_FALSE (m.isTempoMetaEvent() || m.isTimeSignatureMetaEvent());
            if (m.isMetaEvent())
                continue;
            // JUCE keeps time stamps as doubles; here they are still ticks, since nothing converts
            // them to seconds.
            events.push_back ({ juce::roundToInt (m.getTimeStamp()), riffExportDescribe (m) });
        }
        return events;
    }

    struct RiffExportRig : RiffRig
    {
        RiffExportRig()
        {
            // Clears files left by an earlier test, which could otherwise be mistaken for this
            // export.
            TempRoot::clear();
            riffer.exportHumanise = false;
            riffer.exportStringForce = false;
            riffer.exportChannelMode = 1;
        }

        std::vector<RiffExportEvent> exportEvents()
        {
            // An empty path means that the export was refused. This is recorded as a failure
            // together with the exporter's reason, and the caller goes on with an empty event
            // list.
            const auto path = riffer.generateFile();
            EXPECT_TRUE (path.isNotEmpty()) << riffer.lastExportError;
            return path.isEmpty() ? std::vector<RiffExportEvent> {} : readRiffExport (path);
        }
    };

    // Returns the first event with exactly this text, or null. The pointer refers into the given
    // vector and is valid only as long as that vector, so callers keep the events in a local
    // variable.
    const RiffExportEvent* findRiffExportEvent (const std::vector<RiffExportEvent>& events, const std::string& text)
    {
        for (const auto& e : events)
            if (e.text == text)
                return &e;
        return nullptr;
    }
}

TEST (RiffExport, OneSustainNoteTickByTick)
{
    RiffExportRig rig;
    rig.note (0, 0, 0, 5, 100);
    const auto events = rig.exportEvents();

    // Key 45 is the open string 0, key 40, plus fret 5. Key 24 is the articulation's key switch;
    // it goes out at tick 0 and the note waits until tick 1, so the switch is in force first. The
    // note ends at 118, just inside its step of 120 ticks. The sustain pedal is released on the
    // last tick of the measure: 16 * 120 - 1 = 1919.
    const std::vector<RiffExportEvent> expected {
        { 0, "on1 24/30" },
        { 1, "pw1 8192" },
        { 1, "on1 45/100" },
        { 60, "off1 24/30" },
        { 118, "off1 45/65" },
        { 1919, "cc1 64=0" },
    };
    EXPECT_EQ (events, expected);
}

TEST (RiffExport, EmptyRiffWritesNothing)
{
    RiffExportRig rig;
    const auto state = QNUtility::getRandomState();
    // A riff without notes must neither produce a path nor create the export folder as a side
    // effect.
    EXPECT_TRUE (rig.riffer.generateFile().isEmpty());
    EXPECT_FALSE (rig.riffer.getExportFolder().exists());
    EXPECT_NE (QNUtility::getRandomState().z, state.z);   // the swing draw happens anyway
}

TEST (RiffExport, HammerOnNoteEndsAfterTheNextNoteStarts)
{
    RiffExportRig rig;
    // Legato 2 ties this note to the next. Open string 3 is key 55, so the frets 5 and 7 give keys
    // 60 and 62. The second note starts at 2 * 120 = 240 and the first is released only at 250;
    // this overlap of 10 ticks is what makes the pair legato.
    rig.note (3, 0, 1, 5)->legato = 2;
    rig.note (3, 2, 3, 7);
    const auto events = rig.exportEvents();

    const auto* secondOn = findRiffExportEvent (events, "on1 62/100");
    const auto* firstOff = findRiffExportEvent (events, "off1 60/65");
    ASSERT_NE (secondOn, nullptr);
    ASSERT_NE (firstOff, nullptr);
    EXPECT_EQ (secondOn->tick, 240);
    EXPECT_EQ (firstOff->tick, secondOn->tick + 10);

    // The hammer-on key follows the articulation key switch of the step.
    EXPECT_NE (findRiffExportEvent (events, "on1 29/30"), nullptr);
}

TEST (RiffExport, ChannelModesAndStringForce)
{
    {
        RiffExportRig rig;
        // In mode 0 every string has its own channel. The map counts from 0, so the 6 for string 2
        // appears in the file as channel 7. The channel already tells the string, so no string
        // force key 33 may be sent even though the option is on.
        const int channels[6] = { 0, 1, 6, 3, 4, 5 };
        rig.riffer.channelMap = channels;
        rig.riffer.exportChannelMode = 0;
        rig.riffer.exportStringForce = true;
        rig.note (2, 0, 0, 2);
        const auto events = rig.exportEvents();
        EXPECT_NE (findRiffExportEvent (events, "on7 52/100"), nullptr);
        for (const auto& e : events)
            EXPECT_EQ (e.text.find ("on1 33/"), std::string::npos) << e;
    }
    {
        RiffExportRig rig;
        rig.riffer.exportStringForce = true;
        rig.note (2, 0, 0, 2);
        const auto events = rig.exportEvents();
        // On a shared channel the string has to be named by a key of its own, which is sent beside
        // the note 50 + 2 = 52.
        EXPECT_NE (findRiffExportEvent (events, "on1 33/30"), nullptr);   // string force of string 2
        EXPECT_NE (findRiffExportEvent (events, "on1 52/100"), nullptr);
    }
}

TEST (RiffExport, BendCurveStartsAtTheNoteAndCentresBeforeItsEnd)
{
    RiffExportRig rig;
    rig.note (1, 4, 7, 3)->setBendType (1);
    const auto events = rig.exportEvents();

    std::vector<RiffExportEvent> wheel;
    // rfind() with position 0 looks only at the start of the text, so this picks the pitch wheel
    // events.
    for (const auto& e : events)
        if (e.text.rfind ("pw1", 0) == 0)
            wheel.push_back (e);

    // Has to stop the test here, because the checks below index from the end of the vector.
    ASSERT_GT (wheel.size(), 3u);
    EXPECT_EQ (wheel.front(), (RiffExportEvent { 480, "pw1 8192" }));
    // The note covers steps 4..7, ticks 480 to 960. The wheel must be back at its centre, 8192,
    // one tick before 960, or the bend would carry over into the next note.
    EXPECT_EQ (wheel.back(), (RiffExportEvent { 480 + 4 * 120 - 1, "pw1 8192" }));
    EXPECT_EQ (wheel[wheel.size() - 2].text, "pw1 16380");     // a whole tone up at the top
    // Wheel events keep a distance of at least 10 ticks, which limits how many a long bend adds to
    // the file.
    for (size_t i = 1; i < wheel.size(); ++i)
        EXPECT_GE (wheel[i].tick - wheel[i - 1].tick, 10);
}

TEST (RiffExport, HarmonicsExportOntoTheKeysThatReplayThem)
{
    RiffExportRig rig;
    // Articulation 1 makes these notes harmonics. At fret 12 the harmonic of open string 0 sounds
    // at 40 + 12 = 52 and is written an octave lower, as 40.
    auto* n = rig.note (0, 0, 0, 12, 100);
    n->articulation = 1;
    rig.note (2, 1, 1, 7, 100)->articulation = 1;
    rig.note (4, 2, 2, 4, 100)->articulation = 1;    // no harmonic at fret 4
    const auto events = rig.exportEvents();

    EXPECT_NE (findRiffExportEvent (events, "on1 40/100"), nullptr);   // not 28, a key switch
    EXPECT_NE (findRiffExportEvent (events, "on1 57/100"), nullptr);   // 50 + 19 - 12
    // Fails only for key 47 at velocity 100 up to tick 242, which takes in step 2 at tick 240.
    // That key is the standard open string 4, 59, less an octave.
    for (const auto& e : events)
        EXPECT_TRUE (e.text.rfind ("on1 ", 0) != 0 || e.tick > 242 || e.text != "on1 47/100") << e;

    QNERiffer& riffer = rig.riffer;
    // The last argument decides the octave: 127 gives the sounding pitch 52, 100 gives the key 40
    // below it. String 5 at fret 3 gives 64 + 31 - 12 = 83, and -1 reports a fret without a
    // harmonic.
    EXPECT_EQ (riffer.getHarmonicNote (0, 12, 127), 52);
    EXPECT_EQ (riffer.getHarmonicNote (0, 12, 100), 40);
    EXPECT_EQ (riffer.getHarmonicNote (5, 3, 100), 83);
    EXPECT_EQ (riffer.getHarmonicNote (0, 4, 100), -1);
}

TEST (RiffExport, FileNamesStayInsideTheExportFolder)
{
    // The unsaved mark "*" goes, separators and colons turn into "_", and leading dots are
    // dropped: "../../etc/passwd" becomes ".._.._etc_passwd" and then "_.._etc_passwd". If nothing
    // is left, the name is "Riff".
    const std::pair<const char*, const char*> cases[] = {
        { "Groove*", "Groove.mid" },
        { "../../etc/passwd", "_.._etc_passwd.mid" },
        { "..", "Riff.mid" },
        { "a/b\\c:d", "a_b_c_d.mid" },
        { "", "Riff.mid" },
    };

    for (const auto& c : cases)
    {
        RiffExportRig rig;
        rig.riff.name = c.first;
        rig.note (0, 0, 0, 1);
        const juce::File written (rig.riffer.generateFile());
        EXPECT_EQ (written.getFileName(), juce::String (c.second)) << c.first;
        EXPECT_EQ (written.getParentDirectory(), rig.riffer.getExportFolder()) << c.first;
        EXPECT_TRUE (written.existsAsFile());
    }
}

TEST (RiffExport, ExistingFileIsReplacedOnlyByAFinishedWrite)
{
    RiffExportRig rig;
    rig.note (0, 0, 0, 1);
    const auto folder = rig.riffer.getExportFolder();
    const auto target = folder.getChildFile ("Test.mid");
    folder.createDirectory();
    target.replaceWithText ("old");

    const juce::File written (rig.riffer.generateFile());
    EXPECT_EQ (written, target);
    EXPECT_NE (target.loadFileAsString(), "old");
    // Exactly one visible entry and no hidden one: no temporary file may remain beside the result.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories + juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, ".*"), 0);

    // A target that cannot be replaced is reported and left alone.
    target.deleteFile();
    // A folder under the target's name cannot be replaced by a file, which forces the last stage
    // of the export to fail.
    target.createDirectory();
    EXPECT_TRUE (rig.riffer.generateFile().isEmpty());
    EXPECT_TRUE (rig.riffer.lastExportError.isNotEmpty());
    EXPECT_TRUE (target.isDirectory());
}

TEST (RiffExport, UnusableRiffIsRefusedWithAReason)
{
    // The unary plus turns each lambda into a plain function pointer; without it the lambdas would
    // have different types and could not share one list.
    for (auto spoil : { +[] (QNRiff& r) { r.tempo = 0; }, +[] (QNRiff& r) { r.measures = 0; },
                        +[] (QNRiff& r) { r.timeSignature = 11; }, +[] (QNRiff& r) { r.quantize = -1; } })
    {
        RiffExportRig rig;
        // The riff gets a strum and a note, so the refusal must come from the spoiled value and
        // not from the riff being empty.
        rig.note (7, 0, 1);
        rig.note (0, 0, 1, 3);
        spoil (rig.riff);
        EXPECT_TRUE (rig.riffer.generateFile().isEmpty());
        EXPECT_TRUE (rig.riffer.lastExportError.isNotEmpty());
    }
}

TEST (RiffExport, ChordStrumSpreadsTheStringsAndRepeatsWithAFixedGenerator)
{
    RiffExportRig rig;
    auto* chord = rig.note (7, 0, 3, 0, 90);
    chord->strumTime = 30;
    chord->direction = false;     // up: strings 5 -> 0
    rig.note (1, 0, 3, 3);
    rig.note (2, 0, 3, 2);
    rig.note (3, 0, 3, 0);
    const auto events = rig.exportEvents();

    // delay = 30 ms / 3 notes at 120 BPM = 9.6 ticks: the highest string first.
    const auto* g = findRiffExportEvent (events, "on1 55/100");
    const auto* d = findRiffExportEvent (events, "on1 52/100");
    const auto* a = findRiffExportEvent (events, "on1 48/100");
    ASSERT_TRUE (g != nullptr && d != nullptr && a != nullptr);
    // Strings 3, 2 and 1 sound in this order. Two delays of 9.6 ticks put them at 1, 10.6 and
    // 20.2, which the file rounds to 1, 11 and 20.
    EXPECT_EQ (g->tick, 1);
    EXPECT_EQ (d->tick, 11);       // 1 + 9.6, rounded in the file
    EXPECT_EQ (a->tick, 20);
    EXPECT_NE (findRiffExportEvent (events, "cc1 64=127"), nullptr);
    EXPECT_NE (findRiffExportEvent (events, "on1 93/90"), nullptr);   // stroke noise
    EXPECT_NE (findRiffExportEvent (events, "on1 91/1"), nullptr);

    // With humanisation the same generator state gives the same file.
    rig.riffer.exportHumanise = true;
    rig.riffer.velocityHumanise = 20;
    rig.riffer.swing = 60;
    QNUtility::setRandomState ({ 7, 8, 9 });
    const auto first = rig.exportEvents();
    // The first export advanced the generator, so the state has to be set again for the second to
    // draw the same numbers.
    QNUtility::setRandomState ({ 7, 8, 9 });
    const auto second = rig.exportEvents();
    EXPECT_EQ (first, second);
    // Shows that humanising changed something; otherwise the equality above would prove little.
    EXPECT_NE (first, events);
}
