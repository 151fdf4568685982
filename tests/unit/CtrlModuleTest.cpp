/*
 * Drives the control module with MIDI keys and generator messages and checks what reaches the
 * engine, together with the live settings and held-note lists it keeps. A test usually presses
 * keys that prepare a state, clears the recorded messages, and then plays the note in question,
 * because the record would otherwise include the preparation. Waiting hammer-ons, fret noises and
 * slides are played by clocks, so they appear only after advance has run the instrument. Parameter
 * changes made through rig.set have already run their handlers when it returns.
 */
#include <gtest/gtest.h>

#include "CtrlModuleRig.h"
#include "QNSharedTables.h"
#include "QNStrummer.h"

#include <algorithm>

using Ctrl = QNGLocalCtrlModule;

namespace
{
struct Step
{
    int key, velocity; // velocity 0 = note-off
};
} // namespace

TEST (CtrlModule, ConstructionStateAndDefaults)
{
    CtrlModuleRig rig;
    // 86 is plain sustain, the value key 24 selects in the tests below, and -1 in ctrlModuleKey
    // means that no string has been chosen for the next note.
    EXPECT_EQ (rig.params.live().articulation.load(), 86);
    EXPECT_EQ (rig.params.live().position.load(), 0);
    EXPECT_EQ (rig.params.live().ctrlModuleKey.load(), -1);
    EXPECT_FALSE (rig.params.live().ctrlModuleFlag.load());
    // The window starts at the open note of string 0, key 40, and moves with the position: at
    // position 7 it starts at 47.
    EXPECT_EQ (rig.ctrl.windowLow, 40);
    EXPECT_EQ (rig.ctrl.windowHigh, 68);
    EXPECT_EQ ((int) rig.params.getParameter (QNGRow::mStartTime), 35);
}

// Articulation keys decide the group of the next note: key sequence, then the
// note (key, velocity), its expected group, string and fret.
TEST (CtrlModule, ArticulationKeysChooseTheGroupOfTheNextNote)
{
    struct Case
    {
        const char* what;
        // These are pressed in order and left held, so 26 followed by 24 reaches the module as
        // both keys down at once.
        std::vector<Step> switches;
        int accMode;
        int key, velocity, group, string, fret;
    };
    const Case cases[] = {
        { "Sus", { { 24, 100 } }, 1, 45, 100, 81, 1, 0 },
        { "PM", { { 26, 100 } }, 1, 47, 100, 23, 1, 2 },
        { "Sus&PM soft is muted", { { 26, 100 }, { 24, 100 } }, 1, 45, 63, 23, 1, 0 },
        { "Sus&PM hard sustains", { { 26, 100 }, { 24, 100 } }, 1, 45, 64, 81, 1, 0 },
        { "Sus accent, accent mode 1", { { 24, 100 } }, 1, 45, 127, 17, 1, 0 },
        { "Sus accent, accent mode 0", { { 24, 100 } }, 0, 45, 127, 35, 1, 0 },
        { "SIO at fret 2 slides in", { { 27, 100 } }, 1, 42, 100, 58, 0, 2 },
        { "SIO at fret 1 sustains", { { 27, 100 } }, 1, 41, 100, 82, 0, 1 },
        { "NH key plays the harmonic table", { { 25, 100 } }, 1, 52, 100, 11, 1, 7 },
        { "NH at velocity 127 is the harmonic accent", { { 25, 100 } }, 1, 45, 127, 17, 1, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        CtrlModuleRig rig;
        rig.set (QNGRow::mAccMode, (float) c.accMode);
        for (const auto& s : c.switches)
            rig.on (s.key, s.velocity);
        rig.sent.clear();
        const auto m = rig.on (c.key, c.velocity);
        ASSERT_EQ (m.type, QNCtrlMsg::noteOn);
        // Sustain, palm-mute and slide-in groups count down by string: sustain is 82 on string 0
        // and 81 on string 1. An expected group therefore changes with the string as well as with
        // the articulation.
        EXPECT_EQ (m.ext.group, c.group);
        EXPECT_EQ (m.ext.string, c.string);
        EXPECT_EQ (m.ext.fret, c.fret);
        // The note names the sample and capoOffset the pitch shift applied to it, so their sum has
        // to be the key that was played.
        EXPECT_EQ (m.ext.note + m.ext.capoOffset, c.key);
    }
}

TEST (CtrlModule, SusAndPmKeysFollowWhichIsHeld)
{
    CtrlModuleRig rig;
    rig.on (26);
    rig.on (24);
    // With 26 still held, key 24 selects the combined articulation 89. After 26 is released the
    // same key selects plain sustain, so the module must track which keys are down and not just
    // the last one pressed.
    EXPECT_EQ (rig.params.live().articulation.load(), 89);
    rig.off (26);
    rig.on (24);
    EXPECT_EQ (rig.params.live().articulation.load(), 86);
}

TEST (CtrlModule, NoiseKeys)
{
    struct Case
    {
        int key;
        std::vector<int> groups; // groups of the note-ons sent, in order
        int fastReleases;
    };
    const Case cases[] = {
        { 90, { 59 }, 0 }, { 91, { 37 }, 1 }, { 92, { 68 }, 1 }, { 93, { 66 }, 0 }, { 94, { 69 }, 0 },
        { 95, { 67 }, 0 }, { 96, { 70 }, 0 }, { 101, { 45 }, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        CtrlModuleRig rig;
        rig.on (c.key, 90);
        std::vector<int> groups;
        int fastReleases = 0;
        for (const auto& m : rig.sent)
        {
            if (m.type == QNCtrlMsg::noteOn)
            {
                groups.push_back (m.ext.group);
                // A noise has no pitch to choose: note is 0, the group alone selects the sound,
                // and the key's velocity is passed on.
                EXPECT_EQ (m.ext.note, 0);
                EXPECT_EQ (m.ext.velocity, 90);
                EXPECT_FALSE (m.ext.chokable);
            }
            fastReleases += m.type == QNCtrlMsg::fastReleaseAll;
        }
        EXPECT_EQ (groups, c.groups);
        EXPECT_EQ (fastReleases, c.fastReleases);
    }

    CtrlModuleRig rig;
    std::vector<int> shifts;
    // Key 89 alternates between two noises and starts with 46, so the three presses must share one
    // rig to show the sequence.
    for (int i = 0; i < 3; ++i)
        shifts.push_back (rig.on (89).ext.group);
    EXPECT_EQ (shifts, (std::vector<int> { 46, 44, 46 }));
    rig.sent.clear();
    // Unlike a one-shot trigger, key 101 also acts on release, with a note-off for the group its
    // press started.
    EXPECT_EQ (rig.off (101).ext.group, 45);
    EXPECT_EQ (rig.sent.back().type, QNCtrlMsg::noteOff);
}

TEST (CtrlModule, ToggleKeysSetTheirParameters)
{
    struct Case
    {
        int key, velocity;
        QNGRow index;
        float expected;
    };
    const Case cases[] = {
        { 99, 64, QNGRow::autoLegato, 2.0f }, { 99, 63, QNGRow::autoLegato, 1.0f }, { 97, 100, QNGRow::sStrumToggle, 1.0f },
        { 104, 100, QNGRow::openStrFirst, 1.0f }, { 107, 10, QNGRow::mCapoLogicSwitch, 0.0f },
    };
    for (const auto& c : cases)
    {
        // Key 99 appears twice because its velocity picks the value: 64 gives 2 and 63 gives 1.
        CtrlModuleRig rig;
        rig.on (c.key, c.velocity);
        EXPECT_FLOAT_EQ (rig.params.getParameter (c.index), c.expected) << c.key << " " << c.velocity;
    }
}

TEST (CtrlModule, StringChoiceIsUsedByTheNextNoteOnly)
{
    CtrlModuleRig rig;
    // The string keys count up from 31, so this chooses string 0. Key 45 then lies at fret 45 - 40
    // = 5 there, where it would otherwise be the open string 1.
    rig.on (31, 40);
    EXPECT_EQ (rig.params.live().ctrlModuleKey.load(), 0);
    auto m = rig.on (45);
    EXPECT_EQ (m.ext.string, 0);
    EXPECT_EQ (m.ext.fret, 5);
    // The note uses up the choice, which is why later tests press a string key again before every
    // note they want on that string.
    EXPECT_EQ (rig.params.live().ctrlModuleKey.load(), -1);
    rig.off (45);
    m = rig.on (45);
    EXPECT_EQ (m.ext.string, 1);
    EXPECT_EQ (m.ext.fret, 0);
}

TEST (CtrlModule, PositionKeySetsThePositionFromTheNextKeyInRange)
{
    CtrlModuleRig rig;
    rig.on (37);
    EXPECT_TRUE (rig.params.live().ctrlModuleFlag.load());
    // Key 70 is outside the accepted range: it is swallowed without a sound, and the module goes
    // on waiting for a position.
    auto m = rig.on (70);
    EXPECT_EQ (m.type, QNCtrlMsg::nothing);
    EXPECT_TRUE (rig.params.live().ctrlModuleFlag.load());
    m = rig.on (47);
    EXPECT_EQ (m.type, QNCtrlMsg::noteOn);
    // The key that sets the position does not play its own note. The message becomes the
    // position-shift noise, group 46, and the position is 47 - 40 = 7.
    EXPECT_EQ (m.ext.group, 46);
    EXPECT_EQ (rig.params.live().position.load(), 7);
    EXPECT_FALSE (rig.params.live().ctrlModuleFlag.load());
    EXPECT_EQ (rig.ctrl.windowLow, 47);
    // At position 7 key 50 lies on string 0 at fret 10, key 52 on string 1 at fret 7.
    m = rig.on (50);
    EXPECT_EQ (m.ext.string, 0);
    EXPECT_EQ (m.ext.fret, 10);
    m = rig.on (52);
    EXPECT_EQ (m.ext.string, 1);
    EXPECT_EQ (m.ext.fret, 7);
}

TEST (CtrlModule, CapoShiftsKeysAndTheirNoteOffs)
{
    CtrlModuleRig rig;
    rig.set (QNGRow::mCapo, 2.0f);
    EXPECT_EQ (rig.params.live().position.load(), 2);
    const auto m = rig.on (62);
    ASSERT_EQ (m.type, QNCtrlMsg::noteOn);
    EXPECT_EQ (m.ext.note + m.ext.capoOffset, 64);
    // The held note is filed under the shifted key, 62 + 2 = 64. The release of key 62 must be
    // shifted in the same way, or it would find nothing to end and the note would stay held.
    EXPECT_EQ (m.ext.key, 64);
    rig.sent.clear();
    rig.off (62);
    ASSERT_FALSE (rig.sent.empty());
    EXPECT_EQ (rig.sent.front().type, QNCtrlMsg::noteOff);
    EXPECT_EQ (rig.sent.front().ext.group, m.ext.group);
    EXPECT_EQ (rig.sent.front().ext.note, m.ext.note);
    EXPECT_TRUE (rig.ctrl.heldNotes.empty());
}

TEST (CtrlModule, CapoLogicZeroPrefersLowerStrings)
{
    CtrlModuleRig rig;
    rig.set (QNGRow::mCapoLogicSwitch, 0.0f);
    EXPECT_EQ (rig.ctrl.windowHigh, 76);
    // Key 50 is the open note of string 2; with the switch at 0 it goes to the lower string 1
    // instead, at fret 50 - 45 = 5.
    const auto m = rig.on (50);
    EXPECT_EQ (m.ext.string, 1);
    EXPECT_EQ (m.ext.fret, 5);
}

TEST (CtrlModule, DetunedStringUsesTheSampleOfALowerFret)
{
    struct Case
    {
        int tuner, capo, fret, sampleFret, shift;
    };
    // Tuned down by 2, fret 5 takes the sample of fret 3 unshifted. At the nut the sample cannot
    // go lower, so fret 1 takes fret 0 and shifts by the remaining -1. With a capo at 3, fret 3
    // stops at sample fret 2 and shifts by -1, while fret 1, below the capo, keeps its own sample
    // and takes the full -2.
    const Case cases[] = {
        { -2, 0, 5, 3, 0 }, { -1, 0, 5, 4, 0 }, { -2, 3, 3, 2, -1 }, { -1, 3, 3, 2, 0 }, { -2, 3, 1, 1, -2 },
        { -2, 0, 0, 0, -2 }, { -2, 0, 1, 0, -1 }, { 0, 4, 7, 7, 0 },
    };
    for (const auto& c : cases)
    {
        const auto p = Ctrl::samplePlace (0, c.fret, c.capo, c.tuner);
        EXPECT_EQ (p.fret, c.sampleFret) << c.tuner << " " << c.capo << " " << c.fret;
        EXPECT_EQ (p.shift, c.shift);
        // The sample plus its shift sounds the detuned string's note.
        EXPECT_EQ (p.note + p.shift, 40 + c.tuner + c.fret);
    }

    CtrlModuleRig rig;
    rig.set (QNGRow::str6Tuner, -2.0f);
    EXPECT_EQ (rig.ctrl.openStringNotes[0], 38);
    rig.on (31);
    const auto m = rig.on (43);
    EXPECT_EQ (m.ext.string, 0);
    // fret is the place of the sample and absoluteFret the place on the detuned string: key 43 is
    // 43 - 38 = 5 frets up, and the sample comes from two frets lower.
    EXPECT_EQ (m.ext.fret, 3);
    EXPECT_EQ (m.ext.absoluteFret, 5);
    EXPECT_EQ (m.ext.note, 43);
}

TEST (CtrlModule, CyclePlusWalksTheNeighbouringFrets)
{
    CtrlModuleRig rig;
    rig.set (QNGRow::cyclePlusTog, 1.0f);
    std::vector<int> frets, pitches;
    for (int i = 0; i < 4; ++i)
    {
        rig.on (31);
        const auto m = rig.on (45);
        frets.push_back (m.ext.fret);
        pitches.push_back (m.ext.note + m.ext.capoOffset);
        rig.off (45);
    }
    // Repeated notes take neighbouring samples in turn, and the shift makes up for it: fret 4 on
    // string 0 is note 44, so capoOffset has to be +1 for key 45 to sound.
    EXPECT_EQ (frets, (std::vector<int> { 5, 4, 6, 5 }));
    EXPECT_EQ (pitches, (std::vector<int> { 45, 45, 45, 45 }));
}

TEST (CtrlModule, HammerOnsWaitForTheStartTime)
{
    for (int startTime : { 50, 35 })
    {
        SCOPED_TRACE (startTime);
        CtrlModuleRig rig;
        // At 50 the hammer-on starts at once. At 35 it is still silent after 10 ms and has come by
        // 20 ms, which fits a wait of 50 - 35 = 15 ms.
        rig.set (QNGRow::mStartTime, (float) startTime);
        rig.on (45);
        rig.sent.clear();
        // Keys 45 and 47 are frets 0 and 2 of string 1, so the second note can be played as a
        // hammer-on from the first.
        const auto m = rig.on (47);
        auto endsOpenString = [&rig]
        {
            return std::any_of (rig.sent.begin(), rig.sent.end(), [] (const QNCtrlMsg& x)
                                { return x.type == QNCtrlMsg::fastNoteOff && x.ext.fret == 0; });
        };
        if (startTime == 50)
        {
            // The open string ends at once; the hammer-on on the same string follows.
            ASSERT_FALSE (rig.sent.empty());
            EXPECT_EQ (rig.sent.front().type, QNCtrlMsg::fastNoteOff);
            EXPECT_EQ (rig.sent.front().ext.fret, 0);
            EXPECT_EQ (m.type, QNCtrlMsg::noteOn);
            EXPECT_EQ (m.ext.group, 5);
        }
        else
        {
            // The hammer-on waits, and the open string rings until it comes: no gap between them.
            EXPECT_EQ (m.type, QNCtrlMsg::nothing);
            EXPECT_TRUE (rig.noteOns().empty());
            EXPECT_FALSE (endsOpenString());
            rig.advance (10.0);
            EXPECT_TRUE (rig.noteOns().empty());
            EXPECT_FALSE (endsOpenString());
            rig.advance (10.0);
            ASSERT_EQ (rig.noteOns().size(), 1u);
            EXPECT_EQ (rig.noteOns()[0].group, 5);
            EXPECT_EQ (rig.noteOns()[0].fret, 2);
            EXPECT_TRUE (endsOpenString());
        }
    }
}

TEST (CtrlModule, AutoLegatoSlidesAndPullOffs)
{
    struct Case
    {
        int autoLegato, firstFret, secondFret, group, velocity;
    };
    const Case cases[] = {
        { 2, 5, 7, 76, 90 },  // slide up, with the first note's velocity
        { 2, 7, 5, 52, 90 },  // slide down
        { 2, 5, 0, 82, 120 }, // down to the open string keeps its group
        { 1, 7, 5, 30, 120 }, // pull-off
        { 0, 5, 7, 82, 120 }, // off: a new note
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.autoLegato * 100 + c.firstFret * 10 + c.secondFret);
        CtrlModuleRig rig;
        rig.set (QNGRow::autoLegato, (float) c.autoLegato);
        // With a start time of 50 the legato note comes back from the key press itself; a shorter
        // one could leave it waiting for a clock.
        rig.set (QNGRow::mStartTime, 50.0f);
        rig.on (31, 40);
        rig.on (40 + c.firstFret, 90);
        rig.on (31, 40);
        const auto m = rig.on (40 + c.secondFret, 120);
        ASSERT_EQ (m.type, QNCtrlMsg::noteOn);
        EXPECT_EQ (m.ext.group, c.group);
        // The two slides continue the sounding note and keep its velocity of 90, while the
        // pull-off and the notes played anew take the 120 of the second key.
        EXPECT_EQ (m.ext.velocity, c.velocity);
        EXPECT_EQ (m.ext.absoluteFret, c.secondFret);
    }
}

TEST (CtrlModule, NoteOffReleasesAndTheStringRingsOutWithAFretNoise)
{
    CtrlModuleRig rig;
    rig.on (31);
    rig.on (45, 100);
    rig.sent.clear();
    rig.off (45, 30);
    // The release itself sends just the note-off. The fret noise is left to a clock and turns up
    // in the 15 ms run below.
    ASSERT_EQ (rig.sent.size(), 1u);
    EXPECT_EQ (rig.sent[0].type, QNCtrlMsg::noteOff);
    EXPECT_EQ (rig.sent[0].ext.velocity, 100); // automatic note-off velocity is on
    rig.sent.clear();
    rig.advance (15.0);
    ASSERT_EQ (rig.noteOns().size(), 1u);
    EXPECT_EQ (rig.noteOns()[0].group, 43);
    EXPECT_EQ (rig.noteOns()[0].note, 45);

    // An open string makes no fret noise; a new note on the string cancels it.
    rig.sent.clear();
    rig.on (45);
    rig.off (45);
    rig.on (31);
    rig.on (47);
    rig.off (47);
    // No time passes between the release of key 47 and this new note on string 0, since the clocks
    // run only in advance; the noise is still pending when it has to be cancelled.
    rig.on (31);
    rig.on (48);
    rig.sent.clear();
    rig.advance (15.0);
    EXPECT_TRUE (rig.noteOns().empty());
}

TEST (CtrlModule, RepeatKeysReplayHeldNotes)
{
    CtrlModuleRig rig;
    // With nothing held there is nothing to repeat, so the first press sends no message.
    rig.on (98);
    EXPECT_TRUE (rig.sent.empty());
    rig.on (45);
    rig.on (52);
    rig.sent.clear();
    rig.on (98, 77);
    ASSERT_EQ (rig.noteOns().size(), 2u);
    EXPECT_EQ (rig.noteOns()[0].velocity, 77);
    EXPECT_EQ (rig.ctrl.repeatNotes().size(), 2);
    rig.sent.clear();
    // Releasing the key ends the two replayed notes but keeps the list, so the same chord can be
    // repeated again. The next ordinary note, key 55, empties it.
    rig.off (98);
    EXPECT_EQ (rig.sent.size(), 2u);
    EXPECT_EQ (rig.ctrl.repeatNotes().size(), 2);
    rig.on (55);
    EXPECT_TRUE (rig.ctrl.repeatNotes().empty());
}

TEST (CtrlModule, SlideOutKeyEndsHighNotesWithSlideOuts)
{
    CtrlModuleRig rig;
    rig.on (31);
    rig.on (47); // string 0, fret 7
    rig.on (33);
    rig.on (51); // string 2, fret 1
    rig.sent.clear();
    // With notes held, key 27 acts on them at once instead of selecting an articulation, so
    // sustain is still active at the end. The note at fret 7 gets a slide-out; the one at fret 1
    // ends without one.
    rig.on (27, 90);
    const auto ons = rig.noteOns();
    ASSERT_EQ (ons.size(), 1u);
    EXPECT_EQ (ons[0].group, 65);
    EXPECT_EQ (ons[0].note + ons[0].capoOffset, 47);
    EXPECT_EQ (ons[0].velocity, 90);
    EXPECT_TRUE (rig.ctrl.heldNotes.empty());
    EXPECT_EQ (rig.params.live().articulation.load(), 86);
}

TEST (CtrlModule, NaturalHarmonicKeysAtTheTopOfATunedDownRangeAreIgnored)
{
    CtrlModuleRig rig;
    rig.set (QNGRow::str1Tuner, -2.0f);
    rig.on (25);
    // Keys 82 and 83 would read past the end of the harmonic tables; 84 lies
    // above the harmonic range and plays as a normal note.
    for (int key = 40; key <= 84; ++key)
    {
        rig.sent.clear();
        const auto m = rig.on (key, 100);
        if (key == 82 || key == 83)
            EXPECT_EQ (m.type, QNCtrlMsg::nothing) << key;
        else if (m.type == QNCtrlMsg::noteOn && key < 84)
        {
            // Groups 7 to 12 belong to the natural harmonics; group 11 on string 1 and group 8 on
            // string 4 fit 12 minus the string.
            EXPECT_GE (m.ext.group, 7);
            EXPECT_LE (m.ext.group, 12);
        }
        rig.off (key);
    }
}

TEST (CtrlModule, HarmonicPartnerOfHighNotesIsSkipped)
{
    struct Case
    {
        int string, fret;
        size_t expectedMessages;
        int partnerGroup;
    };
    const Case cases[] = { { 0, 5, 2, 11 }, { 5, 20, 1, -1 }, { 5, 22, 1, -1 } };
    for (const auto& c : cases)
    {
        CtrlModuleRig rig;
        QNCtrlMsg m;
        m.type = QNCtrlMsg::noteOn;
        m.ext.string = c.string;
        m.ext.fret = c.fret;
        m.ext.velocity = 100;
        m.ext.generated = true;
        // The flag is set on the note-on but shows its effect at the release, where a second
        // message for the harmonic partner follows the note-off. The message is built by hand
        // because fromGenerator has no argument for the flag.
        m.ext.harmonicAdd = true;
        rig.inst.deliver (m);
        rig.sent.clear();
        rig.fromGenerator (QNCtrlMsg::noteOff, c.string, c.fret, 100, true);
        ASSERT_EQ (rig.sent.size(), c.expectedMessages) << c.string << " " << c.fret;
        if (c.partnerGroup >= 0)
        {
            EXPECT_EQ (rig.sent[1].ext.group, c.partnerGroup);
            EXPECT_EQ (rig.sent[1].ext.velocity, 126);
        }
    }
}

TEST (CtrlModule, GeneratorNotesAndTheirArticulations)
{
    {
        // NH at fret 4 from a generator is dropped; at fret 3 on string 0 it is string 4's fret-12 harmonic.
        CtrlModuleRig rig;
        rig.on (25);
        EXPECT_EQ (rig.fromGenerator (QNCtrlMsg::noteOn, 0, 4, 100, true).type, QNCtrlMsg::nothing);
        const auto m = rig.fromGenerator (QNCtrlMsg::noteOn, 0, 3, 100, true);
        ASSERT_EQ (m.type, QNCtrlMsg::noteOn);
        // The sample is taken from string 4, hence group 12 - 4 = 8, while displayString keeps
        // string 0, where the note was played.
        EXPECT_EQ (m.ext.string, 4);
        EXPECT_EQ (m.ext.fret, 12);
        EXPECT_EQ (m.ext.group, 8);
        EXPECT_EQ (m.ext.note, 59);
        EXPECT_EQ (m.ext.displayString, 0);
    }
    {
        // Releasing the last note while in SIO goes back to Sus; a second release does nothing.
        CtrlModuleRig rig;
        rig.on (27);
        const auto m = rig.fromGenerator (QNCtrlMsg::noteOn, 1, 5);
        EXPECT_EQ (m.ext.group, 57);
        EXPECT_EQ (rig.fromGenerator (QNCtrlMsg::noteOff, 1, 5).type, QNCtrlMsg::nothing);
        EXPECT_EQ (rig.params.live().articulation.load(), 86);
        rig.sent.clear();
        EXPECT_EQ (rig.fromGenerator (QNCtrlMsg::fastNoteOff, 1, 5).type, QNCtrlMsg::nothing);
        EXPECT_TRUE (rig.sent.empty());
    }
    {
        // A palm-muted generator note ends the other held notes.
        CtrlModuleRig rig;
        rig.fromGenerator (QNCtrlMsg::noteOn, 0, 3, 100, true);
        rig.on (26);
        rig.sent.clear();
        const auto m = rig.fromGenerator (QNCtrlMsg::noteOn, 2, 3, 100, true);
        EXPECT_EQ (m.ext.group, 22);
        ASSERT_FALSE (rig.sent.empty());
        // The sustained note on string 0 must be ended before the muted one starts, so its fast
        // note-off comes first in the record; afterwards only the muted note is held.
        EXPECT_EQ (rig.sent[0].type, QNCtrlMsg::fastNoteOff);
        EXPECT_EQ (rig.ctrl.heldNotes.size(), 1);
    }
}

TEST (CtrlModule, LegatoSlideOnAStringPlaysEveryFret)
{
    CtrlModuleRig rig;
    rig.set (QNGRow::mStartTime, 50.0f);
    rig.fromGenerator (QNCtrlMsg::noteOn, 0, 3);
    rig.on (28);
    rig.sent.clear();
    // The note itself is consumed: a clock plays the slide one fret at a time, so the notes are
    // collected after the clocks have run.
    EXPECT_EQ (rig.fromGenerator (QNCtrlMsg::noteOn, 0, 7, 100).type, QNCtrlMsg::nothing);
    rig.advance (500.0);
    std::vector<int> frets, groups;
    for (const auto& e : rig.noteOns())
    {
        frets.push_back (e.absoluteFret);
        groups.push_back (e.group);
    }
    // Fret 3 is already sounding, so the slide begins at 4. Each step replaces the one before it,
    // which leaves a single held note at fret 7.
    EXPECT_EQ (frets, (std::vector<int> { 4, 5, 6, 7 }));
    EXPECT_EQ (groups, (std::vector<int> { 76, 76, 76, 76 }));
    ASSERT_EQ (rig.ctrl.heldNotes.size(), 1);
    EXPECT_EQ (rig.ctrl.heldNotes[0].absoluteFret, 7);

    // A short move is one hammer-on in HP.
    rig.on (29);
    rig.sent.clear();
    const auto m = rig.fromGenerator (QNCtrlMsg::noteOn, 0, 9);
    // Groups 6 and 30 are the hammer-on and pull-off of string 0, and higher strings count down
    // from there.
    EXPECT_EQ (m.ext.group, 6);
}

TEST (CtrlModule, LegatoKeysMoveTheShape)
{
    CtrlModuleRig rig;
    rig.set (QNGRow::mStartTime, 50.0f);
    rig.on (28);
    rig.on (31, 40);
    rig.on (45); // string 0, fret 5
    rig.advance (60.0); // the phrase has started
    rig.sent.clear();
    rig.on (47); // two keys up: the shape slides up by 2
    auto ons = rig.noteOns();
    ASSERT_EQ (ons.size(), 1u);
    EXPECT_EQ (ons[0].string, 0);
    EXPECT_EQ (ons[0].absoluteFret, 7);
    EXPECT_EQ (ons[0].group, 76);

    // Releasing the newest note on the string slides back to the previous one.
    rig.sent.clear();
    rig.off (47);
    ons = rig.noteOns();
    ASSERT_EQ (ons.size(), 1u);
    // The older key 45 is still held, so releasing 47 returns to fret 5 with the downward slide
    // group 52 instead of silencing the string.
    EXPECT_EQ (ons[0].absoluteFret, 5);
    EXPECT_EQ (ons[0].group, 52);

    // A long move slides key by key from the edge of the phrase.
    rig.sent.clear();
    rig.on (50);
    // The steps of a long move are played by a clock; without this run the list would be read
    // before the slide had finished.
    rig.advance (600.0);
    std::vector<int> pitches;
    for (const auto& e : rig.noteOns())
        pitches.push_back (e.note + e.capoOffset);
    EXPECT_EQ (pitches, (std::vector<int> { 48, 49, 50 }));
}

TEST (CtrlModule, ReleaseAllEmptiesTheListsButKeepsTheRepeatNotes)
{
    CtrlModuleRig rig;
    rig.on (45);
    rig.on (52);
    // Pressing and releasing key 98 stores the two held notes for repeating, which gives the
    // release below something it must leave untouched.
    rig.on (98);
    rig.off (98);
    rig.on (28);
    QNCtrlMsg m;
    m.type = QNCtrlMsg::fastReleaseAll;
    // The message goes through the module on its way to the engine, and that is where the lists
    // are emptied.
    rig.inst.deliver (m);
    EXPECT_TRUE (rig.ctrl.heldNotes.empty());
    for (auto& l : rig.ctrl.stringNotes)
        EXPECT_TRUE (l.empty());
    EXPECT_EQ (rig.ctrl.repeatNotes().size(), 2);
    // LS keeps its phrase start, so the articulation stays until the phrase has begun.
    EXPECT_EQ (rig.params.live().articulation.load(), 91);
}

TEST (CtrlModule, StrumModeKeys)
{
    CtrlModuleRig rig;
    rig.set (QNGRow::sStrumToggle, 1.0f);
    // Key 40 is a chord key now, not a note.
    EXPECT_EQ (rig.on (40).type, QNCtrlMsg::nothing);
    EXPECT_TRUE (rig.ctrl.heldNotes.empty());
    rig.on (66);
    EXPECT_EQ ((int) rig.params.getParameter (QNGRow::sPatternIndex), 3);
    rig.on (86, 100);
    EXPECT_EQ ((int) rig.params.getParameter (QNGRow::sChordMode), 1);
    rig.on (85, 127);
    EXPECT_EQ ((int) rig.params.getParameter (QNGRow::sStrumTime), 1);
    rig.sent.clear();
    // Key 78 now plays group 68, the noise that key 92 plays outside strum mode.
    rig.on (78, 90);
    ASSERT_EQ (rig.noteOns().size(), 1u);
    EXPECT_EQ (rig.noteOns()[0].group, 68);
}

namespace
{
/** Strums a chord as the strummer would: one generator note per played string. */
void strumChord (CtrlModuleRig& rig, const QNChordV1& chord)
{
    // A negative fret marks a string the chord does not play, so no note is sent for it.
    for (int s = 0; s < 6; ++s)
        if (chord.frets[s] >= 0)
            rig.fromGenerator (QNCtrlMsg::noteOn, s, chord.frets[s], 100, true);
}

int typeIndexOf (const char* name)
{
    return CHORD_TYPE_NAMES().indexOf (name);
}
} // namespace

TEST (CtrlModule, ChordKeysInSelectMode)
{
    CtrlModuleRig rig;
    rig.params.prepared = 1;
    rig.set (QNGRow::sStrumToggle, 1.0f);
    rig.set (QNGRow::sChordRoot2, 7.0f); // slot 1: G major
    // Both chords are copied, so the frets compared below stay fixed whatever later happens to the
    // bank.
    const auto c = rig.params.live().chordBank[0];
    const auto g = rig.params.live().chordBank[1];
    ASSERT_EQ (g.root, "G");

    // A soft chord key ends only the strings whose fret changes.
    strumChord (rig, c);
    rig.sent.clear();
    rig.on (37, 40);
    EXPECT_EQ ((int) rig.params.getParameter (QNGRow::sChordIndex), 1);
    int changed = 0;
    // Counts the strings that sound in C and have another fret, or none, in G. Strings muted in C
    // have nothing to end.
    for (int s = 0; s < 6; ++s)
        changed += c.frets[s] != -1 && c.frets[s] != g.frets[s];
    int fastOffs = 0;
    // Groups from 77 up are the sustain groups of the strummed strings, 82 down to 77; the filter
    // keeps other fast note-offs out of the count.
    for (const auto& m : rig.sent)
        if (m.type == QNCtrlMsg::fastNoteOff && m.ext.group >= 77)
        {
            ++fastOffs;
            EXPECT_NE (c.frets[m.ext.string], g.frets[m.ext.string]);
        }
    EXPECT_EQ (fastOffs, changed);

    // A hard one ends everything and sounds the position-shift noise.
    rig.sent.clear();
    rig.on (36, 100);
    ASSERT_GE (rig.sent.size(), 2u);
    EXPECT_TRUE (std::any_of (rig.sent.begin(), rig.sent.end(),
                              [] (const QNCtrlMsg& m) { return m.type == QNCtrlMsg::fastReleaseAll; }));
    EXPECT_EQ (rig.noteOns().back().group, 46);
    EXPECT_TRUE (rig.ctrl.heldNotes.empty());
}

TEST (CtrlModule, ChordKeysInDetectionMode)
{
    CtrlModuleRig rig;
    rig.params.prepared = 1;
    rig.set (QNGRow::sStrumToggle, 1.0f);
    rig.set (QNGRow::sChordMode, 1.0f);
    for (int key : { 45, 40, 36 }) // A, E, C: A minor over C... held as C E A
        rig.on (key, 100);
    // This is a reference, not a copy, so the checks after key 50 see the slot as it is at that
    // moment.
    const auto& detected = rig.params.live().chordBank[QNGLiveSettings::detectedChordSlot];
    EXPECT_EQ (detected.type, "min");
    EXPECT_EQ (detected.root, "A");
    // Roots are counted in semitones from C: A is 9, and key 50, a D, gives 2 as the treble note
    // below.
    EXPECT_EQ ((int) rig.params.getParameter (QNGRow::sDtChordR), 9);
    EXPECT_EQ ((int) rig.params.getParameter (QNGRow::sDtChordT), typeIndexOf ("min"));
    ASSERT_EQ (rig.ctrl.heldChordKeys().size(), 3u);
    // The keys were pressed from high to low, so 36 in front shows that the list is ordered by
    // pitch and not by time.
    EXPECT_EQ (rig.ctrl.heldChordKeys()[0], 36);

    // One key above the bass range names the treble note and keeps the chord.
    for (int key : { 45, 40, 36 })
        rig.off (key);
    EXPECT_TRUE (rig.ctrl.heldChordKeys().empty());
    rig.on (50);
    EXPECT_EQ ((int) rig.params.getParameter (QNGRow::sDtChordTreble), 2);
    EXPECT_EQ (detected.root, "A");
}

TEST (CtrlModule, ArpeggioKeysPickOneStringOfTheChord)
{
    CtrlModuleRig rig;
    rig.set (QNGRow::sStrumToggle, 1.0f);
    const auto& c = rig.params.live().chordBank[0]; // C major, low E muted
    rig.sent.clear();
    rig.on (64, 90);
    auto ons = rig.noteOns();
    ASSERT_EQ (ons.size(), 1u);
    EXPECT_EQ (ons[0].string, 1);
    EXPECT_EQ (ons[0].absoluteFret, c.frets[1]);
    rig.sent.clear();
    rig.on (62, 90); // the muted string takes the arpeggio voicing
    ons = rig.noteOns();
    ASSERT_EQ (ons.size(), 1u);
    // The chord's own entry for string 0 marks it as muted. The arpeggio preset with the same
    // index supplies a fret instead, so the key still sounds.
    EXPECT_EQ (ons[0].absoluteFret, QNChordV1::arpChordPresets()[(size_t) c.presetIndex][0]);
    rig.sent.clear();
    // Key 64 is released after key 62 has played, so the module has to remember the string for
    // each key and not just for the latest.
    rig.off (64);
    ASSERT_FALSE (rig.sent.empty());
    EXPECT_EQ (rig.sent[0].type, QNCtrlMsg::noteOff);
    EXPECT_EQ (rig.sent[0].ext.string, 1);
}

TEST (CtrlModule, LegatoChordChangeMovesHeldNotes)
{
    CtrlModuleRig rig;
    rig.params.prepared = 1;
    rig.set (QNGRow::mStartTime, 50.0f);
    rig.set (QNGRow::sStrumToggle, 1.0f);
    rig.set (QNGRow::sChordRoot2, 2.0f); // slot 1: D major
    const auto c = rig.params.live().chordBank[0];
    const auto d = rig.params.live().chordBank[1];
    strumChord (rig, c);
    rig.on (29); // HP
    rig.sent.clear();
    rig.on (37, 40);
    for (const auto& m : rig.noteOns())
    {
        // displayString is the string the note is played on and so the right index into both
        // chords; the sample may come from elsewhere.
        EXPECT_EQ (m.absoluteFret, d.frets[m.displayString]);
        const bool up = d.frets[m.displayString] > c.frets[m.displayString];
        // Rising frets are hammer-ons from 6 and falling ones pull-offs from 30, less the string:
        // on string 2 that is 4 or 28.
        EXPECT_EQ (m.group, (up ? 6 : 30) - m.displayString);
    }
    // The loop above would pass without checking anything if the chord change had sent no notes.
    EXPECT_FALSE (rig.noteOns().empty());
}

TEST (CtrlModule, ControllerMapTakesPlayingKeysAndControllersButNotDataEntry)
{
    using List = QNGParameterList;
    struct Case
    {
        juce::MidiMessage message;
        bool mapped;
    };
    // The cases stand on both sides of each limit, such as key 84 against 85. Controllers 6 and 99
    // are MIDI's data entry and non-registered parameter select, which carry parts of a longer
    // sequence, so they get no row.
    const Case cases[] = {
        { juce::MidiMessage::noteOn (1, 38, (juce::uint8) 100), true },
        { juce::MidiMessage::noteOn (1, 84, (juce::uint8) 100), true },
        { juce::MidiMessage::noteOn (1, 85, (juce::uint8) 100), false },
        { juce::MidiMessage::noteOn (1, 24, (juce::uint8) 100), false },
        { juce::MidiMessage::noteOn (1, 96, (juce::uint8) 100), true },
        { juce::MidiMessage::noteOff (1, 101, (juce::uint8) 10), true },
        { juce::MidiMessage::noteOff (1, 104, (juce::uint8) 10), false },
        { juce::MidiMessage::controllerEvent (1, 1, 64), true },
        { juce::MidiMessage::controllerEvent (1, 6, 64), false },
        { juce::MidiMessage::controllerEvent (1, 99, 64), false },
        { juce::MidiMessage::pitchWheel (1, 9000), true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (List::controllerRowOf (c.message) >= 0, c.mapped) << c.message.getDescription();

    // Learning from a note binds the velocity row, unless strum mode is on.
    CtrlModuleRig rig;
    rig.set (QNGRow::sStrumToggle, 1.0f);
    // The refused note leaves learning armed, so the same note is accepted once strum mode is off,
    // without setting the index again.
    rig.params.learnIndex = 5;
    EXPECT_FALSE (rig.params.handleControllerMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)));
    rig.set (QNGRow::sStrumToggle, 0.0f);
    EXPECT_TRUE (rig.params.handleControllerMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)));
}

TEST (CtrlModule, SlideClockPlaysEveryFretWithShrinkingSteps)
{
    CtrlModuleRig rig;
    rig.set (QNGRow::mStartTime, 50.0f);
    rig.fromGenerator (QNCtrlMsg::noteOn, 2, 3);
    rig.sent.clear();

    QNSlideSmoother slide (&rig.inst);
    slide.string = 2;
    slide.current = 3;
    slide.target = 7;
    slide.upward = true;
    slide.velocity = slide.finalVelocity = 90;
    slide.stepTicks = 112;
    slide.turnOn (QNSlideSmoother::ticksPerHit * rig.params.beatsPerMillisecond, 1.0, &rig.params.beatsPerFrame, 0.0,
                  true, false, false);
    rig.inst.addClock (&slide);
    std::vector<int> frets;
    std::vector<double> times;
    // The slide marks its end with a negative target. The limit of 200 blocks, one second, stops
    // the loop if that does not happen.
    for (int block = 0; block < 200 && slide.target >= 0; ++block)
    {
        rig.advance (5.0);
        for (const auto& m : rig.sent)
            if (m.type == QNCtrlMsg::noteOn)
            {
                frets.push_back (m.ext.absoluteFret);
                // Times are block starts in steps of 5 ms, so the test compares an early gap with
                // the last one and expects no exact values.
                times.push_back (block * 5.0);
            }
        rig.sent.clear();
    }
    // Here the clock also plays its starting fret, so 3 comes first although that note was already
    // held.
    EXPECT_EQ (frets, (std::vector<int> { 3, 4, 5, 6, 7 }));
    ASSERT_EQ (times.size(), 5u);
    EXPECT_GT (times[2] - times[1], times[4] - times[3]);
    // Each step ended the one before: only the last fret is held.
    ASSERT_EQ (rig.ctrl.heldNotes.size(), 1);
    EXPECT_EQ (rig.ctrl.heldNotes[0].absoluteFret, 7);
}

TEST (CtrlModule, MidiGuitarChannelChoosesTheString)
{
    CtrlModuleRig rig;
    rig.params.userSettings().midiZuvazaEnabled = true;
    for (int s = 0; s < 6; ++s)
        rig.params.userSettings().midiZuvazaChannels[(size_t) s] = s;
    // The channel fixes the string: key 52 goes to string 0 at fret 52 - 40 = 12, although it
    // could be played much lower on string 2.
    const auto m = rig.midi (0x90, 52, 100, 0); // channel of string 0
    EXPECT_EQ (m.ext.string, 0);
    EXPECT_EQ (m.ext.fret, 12);
    rig.sent.clear();
    rig.midi (0x80, 52, 0, 0);
    ASSERT_FALSE (rig.sent.empty());
    EXPECT_EQ (rig.sent[0].type, QNCtrlMsg::noteOff);
}

TEST (CtrlModule, ReleasingAStrumKeyStopsTheStrumAndReleasesTheChord)
{
    CtrlModuleRig rig;
    QNStrummer strummer (&rig.inst);
    strummer.currentChord = &rig.params.live().chordBank[0];
    rig.ctrl.strummer = &strummer;
    rig.set (QNGRow::sStrumToggle, 1.0f);
    // The chord sounds on five strings. At 200 ms a release after 30 ms falls in the middle of the
    // strum, with some notes played and some still to come.
    rig.set (QNGRow::sStrumTime, 200.0f); // a slow strum
    rig.on (72, 100);
    EXPECT_TRUE (strummer.active);
    rig.advance (30.0);
    const auto started = rig.noteOns().size();
    EXPECT_GT (started, 0u);
    EXPECT_LT (started, 5u);
    rig.sent.clear();
    rig.off (72);
    EXPECT_FALSE (strummer.active);
    EXPECT_TRUE (std::any_of (rig.sent.begin(), rig.sent.end(),
                              [] (const QNCtrlMsg& m) { return m.type == QNCtrlMsg::releaseAll; }));
    // This runs longer than the whole strum would have taken, so a note still scheduled after the
    // release would show up.
    rig.advance (300.0);
    EXPECT_TRUE (rig.noteOns().empty());
    // The strummer is declared after the rig and destroyed before it, so the module must let go of
    // the pointer first.
    rig.ctrl.strummer = nullptr;
}

TEST (CtrlModule, ResetForgetsKeysAndStopsThePlayToggles)
{
    CtrlModuleRig rig;
    rig.on (26);
    rig.on (45);
    rig.set (QNGRow::sSeqPlayTog, 1.0f);
    rig.set (QNGRow::tPlayToggle, 1.0f);
    rig.ctrl.reset();
    // Forgetting key 26 is what lets key 24 give plain sustain below; were 26 still counted as
    // held, the result would be 89.
    EXPECT_EQ (rig.ctrl.heldSusPmKey(), -1);
    EXPECT_TRUE (rig.ctrl.heldNotes.empty());
    EXPECT_LE (rig.params.getParameter (QNGRow::sSeqPlayTog), 0.0f);
    EXPECT_LE (rig.params.getParameter (QNGRow::tPlayToggle), 0.0f);
    // Key 24 after the reset is plain sustain again.
    rig.on (24);
    EXPECT_EQ (rig.params.live().articulation.load(), 86);
}
