// The tab player on an instrument without samples: what it sends to the
// engine (key switches, note messages, parameter changes), when, and in which
// order of measures; the song hand-off between threads.

#include "LocalParameters.h"
#include "ORVOWelcomeTab.h"
#include "PluginProcessor.h"
#include "QNGTabGenerators.h"
#include "QNInstrument.h"
#include "QNChordV1.h"
#include "QNSharedTables.h"
#include "QNStrummer.h"
#include "QNTabLoader.h"
#include "QNTabPlayer.h"
#include "TabTestWriters.h"
#include "support/TabSongParts.h"
#include "support/FakePluginApi.h"
#include "support/RecordingControlModule.h"
#include "TempRoot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using namespace tabparts;

/** A six-string guitar track at 120 BPM with the given measures (4/4). */
std::unique_ptr<QNTabSong> makeSong (std::vector<std::vector<QNTabBeat>> measures, int tempo = 120)
{
    auto song = std::make_unique<QNTabSong>();
    song->tempo = tempo;
    song->title = "tSong";
    QNTabTrack t;
    // String 1 takes the last entry of openStringNotes and string 6 the first, because tab strings
    // count in the opposite direction to that table.
    for (int s = 1; s <= 6; ++s)
        t.strings.push_back ({ s, QNTabPlayer::openStringNotes[6 - s] });
    for (auto& beats : measures)
    {
        QNTabMeasure m;
        m.header.timeSignature.denominator.value = 4;
        m.beats = std::move (beats);
        // The header is copied into the song before the measure is moved into the track, so both
        // places hold one. Later edits to one copy do not reach the other.
        song->measureHeaders.push_back (m.header);
        t.measures.push_back (std::move (m));
    }
    song->tracks.push_back (std::move (t));
    return song;
}

/** One measure per fret: a whole note on string 1 (so the fret names the measure). */
std::unique_ptr<QNTabSong> measureSong (int measures)
{
    std::vector<std::vector<QNTabBeat>> ms;
    for (int i = 0; i < measures; ++i)
        ms.push_back ({ tabBeat ({ tabNote (1, i + 1) }, 1) });
    return makeSong (std::move (ms));
}

/** The plug-in services of the rig: records the audio thread's changes unless told not to
    (a test that changes rows from two threads at once). */
struct RigApi : FakePluginApi
{
    bool record = true;
    void setParameterFromAudio (QNParamRow row, float value) override
    {
        if (record)
            audioChanges.emplace_back (row, value);
        // The value reaches the table even when recording is off, so the player's changes still
        // take effect.
        table->setParameter (row, value);
    }
};

// Wires instrument, parameter table, recorder, strummer and player together. Declaration order
// matters: members are built from top to bottom, and the later ones take references or pointers to
// the earlier ones. No audio thread runs by itself; time moves on only while a test calls run.
struct TabRig
{
    RigApi api;
    QNInstrument inst { 1, 4096, false };
    QNGParameterList params { nullptr, nullptr, nullptr };
    RecordingControlModule module;
    QNStrummer strummer { &inst };
    QNGTabGenerators tab { params, inst, api };
    QNTabPlayer& player = tab.player;

    TabRig()
    {
        // Must be set before a row is written through the api, because setParameterFromAudio goes
        // through this pointer.
        api.table = &params;
        inst.polyphony = 8;
        inst.audioModule.initVoices (false);
        inst.controlModule = &module;
        inst.setSamplerate (44100.0f);
        params.setEngineSampleRate (44100.0);
        tab.registerHandlers();
        player.strummer = &strummer;
        for (auto i : QNGRows::all())
            if (auto* p = params.getParam (i))
                params.setParameter (i, p->defaultValue);
        params.prepared = 1;
        callback ([] {});
        // Drops what the set-up itself sent, so changesOf reports only what happens during the
        // test.
        api.audioChanges.clear();
    }

    ~TabRig()
    {
        // The destructor body runs before the members are destroyed, so the player stops while the
        // instrument, table and recorder it works with still exist.
        callback ([this] { player.stopPlaying(); });
    }

    /** Work on the audio thread: inside a callback. */
    template <typename Fn>
    void callback (Fn&& fn)
    {
        QNGParameterList::ScopedAudioCallback cb (params);
        fn();
    }

    void load (std::unique_ptr<QNTabSong> song)
    {
        // A failed assertion leaves only this helper, not the calling test. The empty callback
        // that follows gives the audio side its turn to take over the song, so it is in place when
        // load returns.
        ASSERT_TRUE (tab.loadSong (std::move (song)));
        callback ([] {});
    }

    void set (QNGRow row, float value)
    {
        // Writes straight to the table rather than through the api, so the write itself does not
        // show up in audioChanges.
        callback ([&] { params.setParameter (row, value); });
    }

    void play() { set (QNGRow::tPlayToggle, 1.0f); }
    bool playing() { return params.getParameter (QNGRow::tPlayToggle) > 0.5f; }

    /** Renders whole blocks for the given seconds (or until the player stops when untilStop). */
    void run (double seconds, bool untilStop = false)
    {
        float buffer[512];
        float* out[1] = { buffer };
        // Cut to whole frames. The last block may be short: 0.02 s is 882 frames, rendered as 512
        // and then 370.
        const auto total = (int64_t) (seconds * 44100.0);
        for (int64_t done = 0; done < total; done += 512)
        {
            QNGParameterList::ScopedAudioCallback cb (params);
            // Frame by frame: the recorder notes the frame being rendered.
            const int n = (int) std::min<int64_t> (512, total - done);
            for (int i = 0; i < n; ++i)
            {
                // Counts from the start of this call, so event frames begin at 0 again in each run
                // and can be compared only within the same one.
                module.frameBase = done + i;
                inst.processAudio (out, 1, 1);
            }
            // Looked at once per block, so some frames may still be rendered after the player has
            // stopped.
            if (untilStop && ! player.active)
                return;
        }
    }

    /** The frets of the note-ons on string 1 in order. */
    std::vector<int> playedFrets() const
    {
        std::vector<int> r;
        // There is no filter on the string here, so the result reads as a sequence of beats only
        // for songs with a single note in each beat.
        for (const auto& e : module.noteOns())
            r.push_back (e.fret);
        return r;
    }

    std::vector<float> changesOf (QNGRow row) const
    {
        // Holds the values in the order they were sent, repeats included, so back() is the latest
        // one and size() counts the writes.
        std::vector<float> r;
        for (auto& [i, v] : api.audioChanges)
            if (i == row)
                r.push_back (v);
        return r;
    }
};
} // namespace

//==============================================================================
TEST (TabPlayer, RepeatsAndEndingsPlayTheMeasuresInOrderThenStop)
{
    struct Case
    {
        const char* name;
        int measures;
        std::function<void (QNTabSong&)> mark;
        std::vector<int> frets; // fret = measure + 1
    };
    // Marks go into the track's own measure header; the copies in song.measureHeaders stay
    // unmarked. The expected orders therefore depend on the player reading the header inside the
    // measure.
    auto header = [] (QNTabSong& s, int m) -> QNTabMeasureHeader& { return s.tracks[0].measures[(size_t) m].header; };
    // A repeatClose of 1 means one extra pass. In "endings" the first pass plays measures 1, 2, 3
    // and jumps back; the second plays 1 and 2, skips the first ending and goes on to 4. Empty
    // measures at the end must sound nothing and still let the player stop.
    const std::vector<Case> cases {
        { "plain", 3, [] (QNTabSong&) {}, { 1, 2, 3 } },
        { "two-measure repeat", 2, [&] (QNTabSong& s) { header (s, 0).repeatOpen = true; header (s, 1).repeatClose = 1; }, { 1, 2, 1, 2 } },
        { "endings", 4, [&] (QNTabSong& s)
          {
              header (s, 0).repeatOpen = true;
              header (s, 2).alternateEndings = 1;
              header (s, 2).repeatClose = 1;
              header (s, 3).alternateEndings = 2;
          }, { 1, 2, 3, 1, 2, 4 } },
        { "closing measure opens a repeat", 3, [&] (QNTabSong& s)
          {
              header (s, 1).repeatOpen = true;
              header (s, 1).repeatClose = 1;
          }, { 1, 2, 2, 3 } },
        { "empty measures at the end", 3, [] (QNTabSong& s)
          {
              s.tracks[0].measures[1].beats.clear();
              s.tracks[0].measures[2].beats.clear();
          }, { 1 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TabRig rig;
        auto song = measureSong (c.measures);
        c.mark (*song);
        rig.load (std::move (song));
        rig.play();
        ASSERT_TRUE (rig.player.active);
        // A whole note lasts 2 s at 120 BPM, so four expected measures get 11 s. The spare 3 s let
        // the player reach its end, and untilStop cuts the wait short.
        rig.run (2.0 * (double) c.frets.size() + 3.0, true);
        EXPECT_EQ (rig.playedFrets(), c.frets);
        EXPECT_FALSE (rig.player.active);
        EXPECT_FALSE (rig.playing()) << "the play switch returns to off at the end";
    }
}

TEST (TabPlayer, LoopStartsAgainAndBeatsFollowTheTempoRule)
{
    // Quarter notes: one every half second at 120 BPM with sync on; with sync
    // off the song's own tempo of 60 BPM doubles the spacing.
    for (bool sync : { true, false })
    {
        SCOPED_TRACE (sync);
        TabRig rig;
        rig.set (QNGRow::tSyncToggle, sync ? 1.0f : 0.0f);
        rig.set (QNGRow::tLoopToggle, 1.0f);
        // The song says 60 BPM while the host runs at 120, so the spacing shows which tempo is
        // used. The measure is only half full: the loop restarts after its two beats instead of
        // waiting out the 4/4.
        rig.load (makeSong ({ { tabBeat ({ tabNote (1, 1) }), tabBeat ({ tabNote (1, 2) }) } }, 60));
        rig.play();
        // Five hits fall at 0 to 2.0 s with sync on and at 0 to 4.0 s with it off; the extra 0.2 s
        // ends the run well before a sixth.
        rig.run (sync ? 2.2 : 4.2);
        const auto ons = rig.module.noteOns();
        ASSERT_EQ (ons.size(), 5u);
        const double spacing = sync ? 22050.0 : 44100.0;
        for (size_t i = 0; i < ons.size(); ++i)
        {
            // Each hit is measured from the start of the run, so a rounding error that grew from
            // beat to beat would soon leave the two-frame tolerance.
            EXPECT_NEAR ((double) ons[i].frame, spacing * (double) i, 2.0);
            EXPECT_EQ (ons[i].fret, i % 2 == 0 ? 1 : 2) << "the loop starts again at the first beat";
        }
    }
}

TEST (TabPlayer, JumpsAreCheckedAndARestartReplaysTheLastBeat)
{
    TabRig rig;
    rig.load (makeSong ({ { tabBeat ({ tabNote (1, 1) }), tabBeat ({ tabNote (1, 2) }) }, { tabBeat ({ tabNote (1, 3) }) } }));
    rig.callback ([&]
    {
        // Measure 0 has beats 0 and 1, and measure 1 is the last. The three refused jumps are a
        // negative measure, a beat one past the end and a measure one past the end.
        EXPECT_FALSE (rig.player.jumpToBeat (-1, 0));
        EXPECT_FALSE (rig.player.jumpToBeat (0, 2));
        EXPECT_FALSE (rig.player.jumpToBeat (2, 0));
        EXPECT_TRUE (rig.player.jumpToBeat (0, 1));
    });
    rig.play();
    // 0.1 s ends well before the next quarter note at 0.5 s, so only one beat can sound.
    rig.run (0.1);
    EXPECT_EQ (rig.playedFrets(), std::vector<int> ({ 2 })) << "the jump target plays first";

    rig.set (QNGRow::tPlayToggle, 0.0f);
    EXPECT_FALSE (rig.player.active);
    // Without this, the fret from before the stop would still be in the list checked below.
    rig.module.log.clear();
    rig.play();
    rig.run (0.1);
    EXPECT_EQ (rig.playedFrets(), std::vector<int> ({ 2 })) << "a restart replays the beat that sounded";
}

TEST (TabPlayer, SwingMovesEveryHitByAFreshOffset)
{
    TabRig rig;
    rig.set (QNGRow::tSwing, 10.0f);
    std::vector<QNTabBeat> beats;
    for (int i = 0; i < 16; ++i)
        beats.push_back (tabBeat ({ tabNote (1, 1) }, 16));
    rig.load (makeSong ({ beats }));
    rig.play();
    // The sixteenth hit is nominally due at 15 * 0.125 = 1.875 s, so 2.1 s covers them all even
    // when the last one is late.
    rig.run (2.1);
    const auto ons = rig.module.noteOns();
    ASSERT_EQ (ons.size(), 16u);
    // A sixteenth is 240 ticks = 5512.5 frames; 10 ticks are 229.7 frames. Offsets do not add up.
    for (size_t i = 1; i < ons.size(); ++i)
        EXPECT_NEAR ((double) ons[i].frame, 5512.5 * (double) i, 231.0) << i;
}

TEST (TabPlayer, VelocitiesAccentsHarmonicsAndFretLimits)
{
    struct Case
    {
        const char* name;
        int proportion, capo;
        QNTabNote note;
        int velocity; // -1: nothing sounds
    };
    // Velocity 40 at a proportion of 30 would come to about 12. The expected 126 shows that an
    // accent is not held down by the note's own velocity or by the proportion.
    auto accent = tabNote (2, 5, 40);
    accent.effect.accentuated = true;
    // Sets only the harmonic flag and leaves harmonicType at its default, which the cases below
    // treat as natural; type 1 marks the artificial one.
    auto nh = [] (int fret) { auto n = tabNote (6, fret); n.effect.harmonic = true; return n; };
    auto artificial = nh (4);
    artificial.effect.harmonicType = 1;
    // Fret 4 is silent as a natural harmonic but sounds as an artificial one. Capo and fret are
    // limited together: 21 + 2 = 23 is dropped, while 21 alone still plays.
    const std::vector<Case> cases {
        { "scaled by the proportion", 50, 0, tabNote (2, 5, 127), 62 },
        { "remapped", 100, 0, tabNote (2, 5, 127), 125 },
        { "accent", 30, 0, accent, 126 },
        { "natural harmonic at fret 12", 100, 0, nh (12), 95 },
        { "natural harmonic at fret 4", 100, 0, nh (4), -1 },
        { "natural harmonic with capo", 100, 2, nh (12), 127 },
        { "artificial harmonic", 100, 0, artificial, 127 },
        { "fret 21 with capo 2", 100, 2, tabNote (2, 21), -1 },
        { "fret 21 without capo", 100, 0, tabNote (2, 21), 95 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TabRig rig;
        rig.set (QNGRow::tVelProp, (float) c.proportion);
        auto song = makeSong ({ { tabBeat ({ c.note }) } });
        song->tracks[0].capo = c.capo;
        rig.load (std::move (song));
        rig.play();
        rig.run (0.05);
        const auto ons = rig.module.noteOns();
        if (c.velocity < 0)
        {
            EXPECT_TRUE (ons.empty());
            continue;
        }
        // Stops the test here when nothing sounded, because the checks below index the first
        // note-on.
        ASSERT_EQ (ons.size(), 1u);
        EXPECT_EQ (ons[0].velocity, c.velocity);
        // Tab strings count from 1, engine strings run the other way from 5 down to 0: string 2
        // becomes 4 and string 6 becomes 0. The capo is added to the fret, so a harmonic at 12
        // with capo 2 is sent as 14.
        EXPECT_EQ (ons[0].string, 6 - c.note.string);
        EXPECT_EQ (ons[0].fret, c.note.fret + c.capo);
    }
}

TEST (TabPlayer, KeySwitchesAndNoiseNotesOfABeat)
{
    struct Case
    {
        const char* name;
        std::function<void (QNTabBeat&)> shape;
        int beatIndex;
        std::vector<int> keys;
    };
    // The beat's summary flags are set by hand, since these songs are built in memory and not read
    // from a file. An untied beat presses 24 first and then the key for its effect; a tied beat
    // presses none, as its notes are already sounding. For dead notes the key also depends on the
    // slapping flag, the string and the place in the measure.
    const std::vector<Case> cases {
        { "plain", [] (QNTabBeat&) {}, 0, { 24 } },
        { "palm mute", [] (QNTabBeat& b) { b.notesPalmMute = true; }, 0, { 24, 26 } },
        { "harmonic", [] (QNTabBeat& b) { b.notesHarmonic = true; }, 0, { 24, 25 } },
        { "slide in from below", [] (QNTabBeat& b) { b.notesSlide = true; b.notesSlideType = 4; }, 0, { 24, 27 } },
        { "dead note in a slapped beat", [] (QNTabBeat& b)
          {
              b.notesDead = true;
              b.notesDeadVelocity = 95;
              b.effect.slapping = true;
              b.voices[0].notes[0].string = 6;
          }, 0, { 24, 102 } },
        { "dead note at beat 6", [] (QNTabBeat& b) { b.notesDead = true; b.notesDeadVelocity = 95; }, 6, { 24, 95 } },
        { "tied beat", [] (QNTabBeat& b) { b.notesTied = 1; }, 0, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TabRig rig;
        std::vector<QNTabBeat> beats;
        // Plain beats fill the places before the one under test, so that it really has the index
        // beatIndex; only the last beat is shaped.
        for (int i = 0; i <= c.beatIndex; ++i)
            beats.push_back (tabBeat ({ tabNote (1, 0) }, 16));
        c.shape (beats.back());
        rig.load (makeSong ({ beats }));
        // Starting at the shaped beat keeps the key switches of the filler beats out of the log.
        rig.callback ([&] { rig.player.jumpToBeat (0, c.beatIndex); });
        rig.play();
        // 0.01 s is far shorter than a sixteenth (0.125 s), so just this one beat is seen.
        rig.run (0.01);
        EXPECT_EQ (rig.module.keysOn(), c.keys);
    }
}

TEST (TabPlayer, EffectClocksBendAndVibrateThroughTheWheels)
{
    TabRig rig;
    auto n = tabNote (3, 5);
    n.effect.bend = true;
    // The bend goes from 0 to 8. One is added before taking the logarithm, so exp (p * ln 9) - 1
    // runs from 0 at p = 0 to 8 at p = 1. The second change is expected at p = 8/1100, giving
    // about 0.016, which divided by 24 is about 0.0007 on the wheel.
    n.effect.bendPoints = { { 0, 0, false }, { 1100, 8, false } };
    rig.load (makeSong ({ { tabBeat ({ n }) }, { tabBeat ({ tabNote (3, 5) }) } }));
    rig.play();
    rig.run (0.3);
    EXPECT_NEAR (rig.params.getParameter (QNGRow::bendRange), 12.0f, 0.01f) << "the player widens the bend range";
    rig.run (0.3);
    const auto bends = rig.changesOf (QNGRow::mPitchBend);
    ASSERT_GE (bends.size(), 10u);
    // The bend rises through log space and ends on the last point's value.
    EXPECT_NEAR (bends[1], (std::exp (8.0 / 1100.0 * std::log (9.0)) - 1.0) / 24.0, 0.005);
    // Searches all the changes instead of taking the last. The run goes past 0.5 s, where the next
    // measure starts with an unbent note, so the peak need not be the final value.
    bool reached = false;
    for (float v : bends)
        reached = reached || std::abs (v - 8.0f / 24.0f) < 0.002f;
    EXPECT_TRUE (reached);

    // A trill alternates the trill fret (hammer-on group) and the note (pull-off group).
    TabRig trillRig;
    auto t = tabNote (3, 5);
    t.effect.trill = true;
    t.effect.trillFret = 7;
    t.effect.trillDuration.value = 16;
    trillRig.load (makeSong ({ { tabBeat ({ t }) } }));
    trillRig.play();
    // Sixteenths fall at 0, 0.125, 0.25 and 0.375 s, which makes four note-ons before the quarter
    // note ends at 0.5 s. The first is the note's own attack, so the alternation is checked from
    // the second.
    trillRig.run (0.45);
    const auto ons = trillRig.module.noteOns();
    ASSERT_GE (ons.size(), 4u);
    EXPECT_EQ (ons[1].fret, 7);
    EXPECT_EQ (ons[1].group, 3);
    EXPECT_EQ (ons[2].fret, 5);
    EXPECT_EQ (ons[2].group, 27);
}

// Asks for more effects at once than the player has room for: six strings with vibrato and tremolo
// picking each, plus a vibrato on the beat. What does not fit has to be counted in droppedEffects,
// and the number of modules must stay within its limit.
TEST (TabPlayer, FullPoolsDropEffectsInsteadOfAllocating)
{
    TabRig rig;
    std::vector<QNTabNote> notes;
    for (int s = 1; s <= 6; ++s)
    {
        auto n = tabNote (s, 3);
        n.effect.vibrato = true;
        n.effect.tremoloPicking = true;
        n.effect.tremoloPickingDuration.value = 32;
        notes.push_back (n);
    }
    auto b = tabBeat (notes);
    b.effect.vibrato = true;
    rig.load (makeSong ({ { b, tabBeat (notes) } }));
    rig.play();
    // Runs past 0.5 s so that the second beat, just as full, starts while the pool has already
    // been used by the first.
    rig.run (0.6);
    EXPECT_GT (rig.player.droppedEffects.load(), 0);
    EXPECT_LE (rig.player.numModules, QNTabPlayer::maxModules);
}

TEST (TabPlayer, StrokesPlayTheBeatOnTheStrummer)
{
    TabRig rig;
    std::vector<QNTabNote> chord;
    for (int s = 1; s <= 6; ++s)
        chord.push_back (tabNote (s, 0));
    auto down = tabBeat (chord);
    // Direction 2 is a down stroke and 1 an up stroke; strokeValue is a note value, here a
    // sixty-fourth.
    down.effect.strokeDirection = 2;
    down.effect.strokeValue = 64;
    auto dead = tabBeat (chord);
    dead.effect.strokeDirection = 1;
    for (auto& n : dead.voices[0].notes)
        n.effect.deadNote = true;
    rig.load (makeSong ({ { down, dead } }));
    rig.play();
    rig.run (0.1);
    // After 0.1 s the strum may still be under way or already over, so either state is accepted.
    EXPECT_TRUE (rig.strummer.active || ! rig.module.noteOns().empty());
    EXPECT_EQ (rig.params.getParameter (QNGRow::sStrumToggle), 1.0f);
    const auto strum = rig.changesOf (QNGRow::sStrumTime);
    ASSERT_FALSE (strum.empty());
    auto* row = rig.params.getParam (QNGRow::sStrumTime);
    // The expected time is given as a normalised 0.012 and stretched over the row's range, so the
    // test holds if that range changes.
    EXPECT_NEAR (strum.back(), row->min + 0.012f * (row->max - row->min), 0.5f);
    // Brings the total to 0.6 s, past the second beat at 0.5 s.
    rig.run (0.5);
    // The count is taken after the dead stroke too, so it also shows that an all-dead chord adds
    // no string notes and is heard only through its key.
    EXPECT_EQ (rig.module.noteOns().size(), 6u) << "six strings strummed";
    const auto keys = rig.module.keysOn();
    EXPECT_NE (std::find (keys.begin(), keys.end(), (int) QNTabPlayer::keyMutedStroke), keys.end())
        << "an all-dead stroke sounds the muted stroke";
}

TEST (TabPlayer, StrokeDirectionTimeReleaseAndPopping)
{
    // All strings are open at velocity 80 except string 1, whose fret can be chosen. That lets a
    // second chord differ from the first in exactly one string.
    const auto openChord = [] (int fretOnString1 = 0)
    {
        std::vector<QNTabNote> chord;
        for (int s = 1; s <= 6; ++s)
            chord.push_back (tabNote (s, s == 1 ? fretOnString1 : 0, 80));
        return chord;
    };
    const auto stroke = [] (std::vector<QNTabNote> notes, int direction, int speed = 64)
    {
        auto b = tabBeat (std::move (notes));
        b.effect.strokeDirection = direction;
        b.effect.strokeValue = speed;
        return b;
    };
    const auto strings = [] (const TabRig& rig)
    {
        std::vector<int> r;
        for (const auto& e : rig.module.noteOns())
            r.push_back (e.string);
        return r;
    };
    const auto fastReleases = [] (const TabRig& rig)
    {
        // Counts engine messages only; MIDI entries in the same log are left out because their
        // type field is not to be read as a QNCtrlMsg.
        return std::count_if (rig.module.log.begin(), rig.module.log.end(),
                              [] (const auto& e) { return ! e.midi && e.type == QNCtrlMsg::fastReleaseAll; });
    };

    // Down and up strokes play the same strings in opposite orders.
    TabRig down, up;
    down.load (makeSong ({ { stroke (openChord(), 2) } }));
    up.load (makeSong ({ { stroke (openChord(), 1) } }));
    for (auto* rig : { &down, &up })
    {
        rig->play();
        // Ends before the quarter note does at 0.5 s, leaving only the strum itself in the log.
        rig->run (0.4);
    }
    auto downOrder = strings (down), upOrder = strings (up);
    ASSERT_EQ (downOrder.size(), 6u);
    std::reverse (upOrder.begin(), upOrder.end());
    EXPECT_EQ (downOrder, upOrder);
    // A list with the same string six times would also equal its own reverse, so the two ends must
    // differ for the comparison above to mean anything.
    EXPECT_NE (downOrder.front(), downOrder.back());

    // Strum time from the stroke's note value, or left alone when the strummer page fixes it.
    {
        TabRig rig;
        rig.set (QNGRow::tStrumTProp, 50.0f);
        rig.load (makeSong ({ { stroke (openChord(), 2, 16) } }));
        rig.play();
        rig.run (0.05);
        const auto times = rig.changesOf (QNGRow::sStrumTime);
        ASSERT_FALSE (times.empty());
        // Half of a sixteenth at 2 beats per second, 0.0625 s, taken as the row's normalised value.
        auto* row = rig.params.getParam (QNGRow::sStrumTime);
        EXPECT_NEAR (times.back(), row->min + 0.0625f * (row->max - row->min), 0.5f);
    }
    {
        TabRig rig;
        rig.set (QNGRow::tFixedByStrum, 1.0f);
        rig.set (QNGRow::sStrumTime, 200.0f);
        // Forgets changes caused by the two settings above, so an empty list proves that the
        // stroke itself left the strum time alone.
        rig.api.audioChanges.clear();
        rig.load (makeSong ({ { stroke (openChord(), 2) } }));
        rig.play();
        rig.run (0.05);
        EXPECT_TRUE (rig.changesOf (QNGRow::sStrumTime).empty());
        EXPECT_EQ (rig.params.getParameter (QNGRow::sStrumTime), 200.0f);
    }

    // A second stroke releases the first only when a string changes fret and nothing lets ring.
    struct Case
    {
        const char* what;
        int secondFret;
        bool letRing;
        long releases;
    };
    // The change is on string 1 in both later cases, while the ringing note is on string 4. One
    // ringing string anywhere in the first chord is thus enough to hold back the release.
    for (const auto& c : { Case { "same frets", 0, false, 0 }, Case { "one string changed", 3, false, 1 },
                           Case { "changed, but the first lets ring", 3, true, 0 } })
    {
        TabRig rig;
        auto first = openChord();
        first[3].effect.letRing = c.letRing;
        rig.load (makeSong ({ { stroke (first, 2), stroke (openChord (c.secondFret), 2) } }));
        rig.play();
        // The second stroke falls at 0.5 s and the song ends at 1.0 s. Stopping at 0.7 s keeps a
        // release at the end of the song out of the count.
        rig.run (0.7);
        EXPECT_EQ (fastReleases (rig), c.releases) << c.what;
    }

    // A popped stroke strums at full velocity; an ordinary one at the notes' average.
    for (const bool popped : { false, true })
    {
        TabRig rig;
        auto b = stroke (openChord(), 2);
        b.effect.popping = popped;
        rig.load (makeSong ({ { b } }));
        rig.play();
        rig.run (0.05);
        // The tolerance of 10 allows for the velocity remapping of an ordinary stroke and still
        // keeps it far from the popped 127.
        if (popped)
            EXPECT_EQ (rig.strummer.strumVelocity, 127);
        else
            EXPECT_NEAR (rig.strummer.strumVelocity, 80, 10);
    }
}

TEST (TabPlayer, TrackTuningsSetTheStringTuners)
{
    struct Case
    {
        const char* name;
        std::vector<int> tuning; // string 1 first
        std::array<int, 6> tuners;
    };
    // Tuners hold the distance in semitones from standard tuning: a lowest string of 38 against 40
    // gives -2. All strings four semitones down gives zeros, not -4, so a tuning that low is not
    // carried over to the tuners.
    const std::vector<Case> cases {
        { "standard", { 64, 59, 55, 50, 45, 40 }, { 0, 0, 0, 0, 0, 0 } },
        { "whole step down", { 62, 57, 53, 48, 43, 38 }, { -2, -2, -2, -2, -2, -2 } },
        { "drop D", { 64, 59, 55, 50, 45, 38 }, { 0, 0, 0, 0, 0, -2 } },
        { "four down", { 60, 55, 51, 46, 41, 36 }, { 0, 0, 0, 0, 0, 0 } },
        { "one string above", { 65, 59, 55, 50, 45, 40 }, { 1, 0, 0, 0, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        QNTabTrack t;
        for (int s = 1; s <= 6; ++s)
            t.strings.push_back ({ s, c.tuning[(size_t) s - 1] });
        EXPECT_EQ (QNTabPlayer::tunerValues (t), c.tuners);
    }
}

TEST (TabPlayer, ASongLoadedWhilePlayingTakesOverAtItsFirstBeat)
{
    TabRig rig;
    rig.load (measureSong (4));
    rig.play();
    // Whole notes start at 0 and 2.0 s, so two measures have sounded and the second is still
    // ringing when the new song arrives.
    rig.run (2.2);
    ASSERT_EQ (rig.playedFrets(), std::vector<int> ({ 1, 2 }));

    auto next = makeSong ({ { tabBeat ({ tabNote (2, 9) }, 1) } });
    // Calls loadSong directly instead of the rig's load, whose extra callback would let the song
    // take over before the log is cleared. Here the hand-over happens inside the run below.
    ASSERT_TRUE (rig.tab.loadSong (std::move (next)));
    rig.module.log.clear();
    rig.run (0.05);
    const auto& ev = rig.module.log;
    const auto release = std::find_if (ev.begin(), ev.end(), [] (auto& e) { return ! e.midi && e.type == QNCtrlMsg::fastReleaseAll; });
    const auto firstOn = std::find_if (ev.begin(), ev.end(), [] (auto& e) { return ! e.midi && e.type == QNCtrlMsg::noteOn; });
    // If no release was logged, find_if returns the end of the log, which is not before any
    // note-on, so a missing release fails here as well.
    EXPECT_LT (release, firstOn) << "the old song's notes end first";
    const auto ons = rig.module.noteOns();
    ASSERT_EQ (ons.size(), 1u);
    EXPECT_EQ (ons[0].fret, 9);
    EXPECT_TRUE (rig.player.active);

    // A song without a playable track changes nothing.
    auto drums = measureSong (1);
    drums->tracks[0].percussion = true;
    EXPECT_FALSE (rig.tab.loadSong (std::move (drums)));
    EXPECT_TRUE (rig.tab.getLastError().isNotEmpty());
    EXPECT_EQ (rig.player.getLoadedSong()->tracks[0].measures.size(), 1u);
}

TEST (TabPlayer, SongsAndTracksChangeWhileTheAudioThreadPlays)
{
    TabRig rig;
    // The second track is a copy of the first with one fret throughout, so both tracks are
    // playable and a switch between them always has a target.
    auto twoTracks = [] (int fret)
    {
        auto s = measureSong (3);
        auto second = s->tracks[0];
        for (auto& m : second.measures)
            for (auto& b : m.beats)
                for (auto& n : b.voices[0].notes)
                    n.fret = fret;
        s->tracks.push_back (second);
        return s;
    };
    // From here on rows change on two threads, and the recorder's list has no lock.
    rig.api.record = false;
    rig.player.exportFolder = TempRoot::get().getChildFile ("thread-exports");
    rig.load (twoTracks (1));
    // Looping keeps the player from reaching the end of the three measures while the other thread
    // is still working.
    rig.set (QNGRow::tLoopToggle, 1.0f);
    rig.play();

    std::atomic<bool> done { false };
    // Short runs of 0.02 s let the thread notice the done flag quickly. While it lives, only this
    // thread may render.
    std::thread audio ([&]
    {
        while (! done.load())
            rig.run (0.02);
    });
    for (int i = 0; i < 30; ++i)
    {
        ASSERT_TRUE (rig.tab.loadSong (twoTracks (i % 5)));
        // Written without a callback, as another thread would do it, while the audio thread may be
        // inside one. Loads, track changes, sync changes and, on every fifth round, an export
        // therefore meet playback at varying moments.
        rig.params.setParameter (QNGRow::tTrackIndex, (float) (i % 2));
        rig.params.setParameter (QNGRow::tSyncToggle, (float) (i % 2));
        if (i % 5 == 0)
        {
            EXPECT_TRUE (rig.player.generateFile().isNotEmpty()) << rig.player.lastExportError;
        }
        juce::Thread::yield();
    }
    done = true;
    // The join must come before the next run, which renders on this thread with the same rig.
    audio.join();
    rig.run (0.02);
    EXPECT_TRUE (rig.player.active);
    EXPECT_LE (rig.player.getTrackIndex(), 1);
}

TEST (TabPlayer, ADamagedOrUnplayableTabKeepsThePreviousSongAndPath)
{
    const auto folder = TempRoot::get().getChildFile ("tab-paths");
    folder.createDirectory();
    const auto good = folder.getChildFile ("good.gp5");
    const auto bytes = tabtest::mixedSong (tabtest::Version::v500, 2, 1);
    good.replaceWithData (bytes.data(), bytes.size());
    const auto damaged = folder.getChildFile ("damaged.gp5");
    // The first third of a valid file: it begins like a real tab and breaks off partway, so the
    // failure comes while reading.
    damaged.replaceWithData (bytes.data(), bytes.size() / 3);
    const auto bass = folder.getChildFile ("bass.gp5");
    const auto bassBytes = tabtest::mixedSong (tabtest::Version::v500, 2, 1, "ZUVAZA", 2);
    bass.replaceWithData (bassBytes.data(), bassBytes.size());

    OrvoAudioProcessor processor;
    ASSERT_TRUE (processor.loadTabPath (good.getFullPathName()));
    // Kept as a pointer so the loop can check that the very same song object stays loaded, not
    // merely an equal one.
    const auto* song = processor.getTabGenerators().player.getLoadedSong();
    // Three ways to fail: a file that breaks off, one that is complete but has nothing to play,
    // and one this test never writes. Each must report an error and leave both the path and the
    // song as they were.
    for (const auto& bad : { damaged, bass, folder.getChildFile ("missing.gp5") })
    {
        SCOPED_TRACE (bad.getFileName());
        EXPECT_FALSE (processor.loadTabPath (bad.getFullPathName()));
        EXPECT_EQ (processor.getTabPath(), good.getFullPathName());
        EXPECT_EQ (processor.getTabGenerators().player.getLoadedSong(), song);
        EXPECT_TRUE (processor.getTabGenerators().getLastError().isNotEmpty());
    }
}

TEST (TabPlayer, TheWelcomeTabIsAPlayableGpxFile)
{
    const auto bytes = ORVOWelcomeTab::makeFile();
    auto result = QNTabLoader::loadFromMemory (bytes.data(), bytes.size(), "/tabs/Welcome.gpx");
    ASSERT_TRUE (result.wasOk()) << result.error;
    EXPECT_EQ (result.trackIndex, 0);
    const auto& track = result.song->tracks[0];
    EXPECT_EQ (track.measures.size(), 8u);
    EXPECT_EQ (track.measures[0].beats.size(), 8u);
    // The loaded title carries one character in front of the text, which substring (1) skips;
    // makeSong writes its title in the same form.
    EXPECT_EQ (result.song->title.substring (1), "Welcome");

    TabRig rig;
    // Moves the song out of the result, so the checks on the loaded contents have to come before
    // this.
    rig.load (std::move (result.song));
    rig.play();
    // An eighth lasts 0.25 s at 120 BPM, so beats at 0, 0.25, 0.5 and 0.75 s fall within the
    // second.
    rig.run (1.0);
    EXPECT_GE (rig.module.noteOns().size(), 4u) << "eighth notes at the host's 120 BPM";
}

TEST (TabPlayer, HostJumpsAndTheSyncSwitchNeverBurstBeats)
{
    struct Case
    {
        const char* name;
        std::function<void (TabRig&)> change;
    };
    // The forward jump skips 12 quarter notes. A player that tried to catch up would play them all
    // at once, and one that waited after the backward jump would fall silent; the counts below
    // rule out both.
    const std::vector<Case> cases {
        { "host jumps forward", [] (TabRig& r) { r.callback ([&] { r.inst.setPpqStart (r.player.position + 12.0); }); } },
        { "host jumps back", [] (TabRig& r) { r.callback ([&] { r.inst.setPpqStart (0.0); }); } },
        { "sync switched off", [] (TabRig& r) { r.set (QNGRow::tSyncToggle, 0.0f); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TabRig rig;
        std::vector<QNTabBeat> beats;
        for (int i = 0; i < 4; ++i)
            beats.push_back (tabBeat ({ tabNote (1, i) }));
        rig.set (QNGRow::tLoopToggle, 1.0f);
        rig.load (makeSong ({ beats }, 60));
        rig.play();
        rig.run (0.75);
        // Beats at 0 and 0.5 s have sounded, and the next is due at 1.0 s. The change comes
        // halfway between two beats.
        ASSERT_EQ (rig.module.noteOns().size(), 2u);
        c.change (rig);
        rig.module.log.clear();
        rig.run (0.5);
        // At most the beat that was due anyway (0.25 s from here, or later at the song's slower tempo).
        EXPECT_LE (rig.module.noteOns().size(), 1u);
        // The log is not cleared again, so the next counts cover 1.5 s after the change: at most
        // the beats due at 0.25, 0.75 and 1.25 s.
        rig.run (1.0);
        EXPECT_LE (rig.module.noteOns().size(), 3u);
        EXPECT_GE (rig.module.noteOns().size(), 1u) << "the tab goes on";
    }
}

TEST (TabPlayer, AReloadStartsAtTheTrackAndMeasureItLeft)
{
    const auto file = TempRoot::get().getChildFile ("reload.gp5");
    const auto bytes = tabtest::mixedSong (tabtest::Version::v500, 10, 4); // tracks 0 and 3 play
    file.replaceWithData (bytes.data(), bytes.size());

    TabRig rig;
    ASSERT_TRUE (rig.tab.loadTab (file.getFullPathName()));
    rig.callback ([] {});
    rig.set (QNGRow::tTrackIndex, 3.0f);
    rig.callback ([&] { EXPECT_TRUE (rig.player.jumpToBeat (5, 2)); });
    const auto generation = rig.player.getSongGeneration();

    auto resume = rig.player.getResume();
    EXPECT_EQ (resume.measure, 5);
    // The track is filled in by the test, while the measure comes from the player's own record of
    // where it was.
    resume.track = 3;
    ASSERT_TRUE (rig.tab.loadTab (file.getFullPathName(), resume));
    rig.callback ([] {});
    EXPECT_NE (rig.player.getSongGeneration(), generation);
    EXPECT_EQ (rig.player.getTrackIndex(), 3);
    // The parameter row has to follow the resumed track, or the page would show a different track
    // from the one playing.
    EXPECT_EQ (rig.params.getParameter (QNGRow::tTrackIndex), 3.0f);
    const auto place = rig.player.getPublishedPlace();
    EXPECT_EQ (place.measure, 5);
    // Only the measure is resumed: the jump went to beat 2, but the reload starts at the beginning
    // of measure 5.
    EXPECT_EQ (place.beat, 0);
    // The place carries the generation of its song, so a reader can tell it from a place published
    // for the song before.
    EXPECT_EQ (place.generation, rig.player.getSongGeneration());

    // A track or measure the new song lacks leaves the load's own start.
    for (auto lost : { QNTabPlayer::Resume { 2, 5, 0, 0 }, QNTabPlayer::Resume { 3, 40, 0, 0 } })
    {
        ASSERT_TRUE (rig.tab.loadTab (file.getFullPathName(), lost));
        rig.callback ([] {});
        // Track and measure are judged separately. Track 2 is not playable, so the load picks
        // track 0 but still goes to measure 5; measure 40 does not exist, so track 3 is kept and
        // starts at measure 0.
        EXPECT_EQ (rig.player.getTrackIndex(), lost.track == 2 ? 0 : 3);
        EXPECT_EQ (rig.player.getPublishedPlace().measure, lost.track == 2 ? 5 : 0);
    }
}

// The strummer's chord reaches the tab page as numbers: every field survives
// the word, and a chord the tables do not know reads as -1 where it is unknown.
TEST (TabPlayer, PublishesTheStrummersChordAsNumbers)
{
    // Publishing must work without an instrument and without a strummer; the chord then reads as
    // unknown.
    QNTabPlayer player (nullptr, nullptr, nullptr, QNTabPlayer::Rows {});
    player.publishStrummerChord();
    EXPECT_EQ (player.getPublishedChord().type, -1);

    QNStrummer strummer;
    QNChordV1 chord;
    player.strummer = &strummer;
    // The strummer keeps a pointer to this chord, so the loop can change its fields in place and
    // publish again.
    strummer.currentChord = &chord;
    struct Case
    {
        const char* root;
        const char* type;
        int position;
        int rootIndex, typeIndex;
    };
    // Roots are numbered in semitones from C, so D is 2 and B is 11. An unknown name affects only
    // its own field: "Xyz" leaves root 2 intact, and "H" leaves type 0 intact.
    for (const auto& c : { Case { "B", "User", 3, 11, QNChordV1::userType }, Case { "D", "Xyz", 2, 2, -1 },
                           Case { "H", CHORD_TYPE_NAMES()[0].toRawUTF8(), 0, -1, 0 } })
    {
        chord.root = c.root;
        chord.type = c.type;
        chord.position = c.position;
        // Has to follow every change to the chord, because getPublishedChord returns the numbers
        // stored by the last publish.
        player.publishStrummerChord();
        const auto n = player.getPublishedChord();
        EXPECT_EQ (n.root, c.rootIndex) << c.root;
        EXPECT_EQ (n.type, c.typeIndex) << c.type;
        EXPECT_EQ (n.position, c.position);
    }
}
