/*
 * Checks how the plug-in plays a tab by rendering it offline in the command-line host and
 * measuring the resulting audio. Each test calls HostInstall::sines() first, writes a small tab
 * file into the test root, and puts that file's path into a saved plug-in state. A render starts
 * from that state, and the samples of its left channel are then tested for pitch, and in places
 * for onset time and silence. The renders share one output file, and the edited states all derive
 * from one default state that is made once.
 */
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "host/HostInstall.h"
#include "host/HostRunner.h"
#include "host/ToneTiming.h"
#include "unit/TabTestWriters.h"

#include "QNStateChunk.h"
#include "HostParamArg.h"

#include <cmath>

namespace
{
using namespace tonetiming;

/** Tone levels are measured over 20 ms. */
constexpr double levelWindow = 0.02;

/** Pitches of the four measures (string 1, frets 0, 3, 7 and 12). */
constexpr int tabPitches[4] = { 64, 67, 71, 76 };

/** A version-5 file at 120 BPM in 4/4: measure 0 opens a repeat, measure 2 is
    the first ending and closes it, measure 3 is the second ending. One whole
    note per measure. */
juce::File writeRepeatTab()
{
    using namespace tabtest;
    FileWriter w (Version::v500);
    SongPlan plan;
    plan.tempo = 120;
    w.songHead (plan, 4, 1);
    for (int i = 0; i < 4; ++i)
    {
        HeaderPlan h;
        if (i == 0) { h.numerator = 4; h.denominator = 4; h.repeatOpen = true; }
        if (i == 2) { h.alternate = 1; h.repeatClose = 2; } // the file counts the plays
        if (i == 3) h.alternate = 2;
        w.measureHeader (i, h);
    }
    w.wholeNotesOnTopString ({ 0, 3, 7, 12 });
    auto file = TempRoot::get().getChildFile ("repeat.gp5");
    file.replaceWithData (w.data.data(), w.data.size());
    return file;
}

/** A default state of the plug-in with the tab path and "T-Playback Toggle" set. */
juce::File stateWithTab (const juce::File& tab, bool follow, const juce::String& name)
{
    // The initialiser runs on the first call only, so later calls edit copies of the same default
    // state without starting the host again. The 0.1 second render is just a means of getting the
    // state written.
    static const juce::File base = []
    {
        auto out = TempRoot::get().getChildFile ("tab-base.wav");
        auto state = TempRoot::get().getChildFile ("tab-base.state");
        auto r = HostRunner::run ({ "render", "--bundle", HostRunner::bundle(), "--out", out.getFullPathName(), "--seconds",
                                    "0.1", "--wait", "90", "--state-out", state.getFullPathName() });
        EXPECT_EQ (r.exitCode, 0) << r.output;
        return state;
    }();

    auto file = TempRoot::get().getChildFile (name);
    const bool written = HostedBundle::editSavedState (base, file, [&] (juce::XmlElement& doc) {
        auto* path = doc.getChildByName ("Tab-Path");
        // The default state may lack this element, so it is created on demand.
        if (path == nullptr)
            path = doc.createNewChildElement ("Tab-Path");
        path->setAttribute ("Value", tab.getFullPathName());
        HostedBundle::setRow (doc, "T-Playback Toggle", follow ? "1" : "0");
    });
    if (! written)
    {
        // ADD_FAILURE records the failure and lets the function go on to return a value; the fatal
        // ASSERT macros work only in functions returning void.
        ADD_FAILURE() << "no plug-in state";
        return {};
    }
    return file;
}

std::vector<float> renderTab (const juce::File& state, double seconds, const juce::StringArray& extra)
{
    auto out = TempRoot::get().getChildFile ("tab-render.wav");
    // Every render writes to this same path, so the old file goes first: a failed run must not
    // leave the previous render to be measured in its place.
    out.deleteFile();
    juce::StringArray args { "render", "--bundle", HostRunner::bundle(), "--out", out.getFullPathName(), "--rate", "48000",
                             "--block", "512", "--seconds", juce::String (seconds), "--wait", "90",
                             "--state-in", state.getFullPathName() };
    args.addArray (extra);
    auto r = HostRunner::run (args);
    EXPECT_EQ (r.exitCode, 0) << r.output;
    return HostRunner::leftChannel (out);
}

/** The strongest of the four measure pitches in the 20 ms ending at t. */
int loudestPitch (const std::vector<float>& x, double t)
{
    // Stays -1, which matches no pitch, if no tone has a level above zero.
    int best = -1;
    double level = 0.0;
    for (int p : tabPitches)
        if (const double l = toneLevel (x, frequencyOf (p), t, levelWindow); l > level)
        {
            level = l;
            best = p;
        }
    return best;
}
} // namespace

TEST (TabHost, AStateWithATabPlaysItsMeasuresInTimeWithTheHost)
{
    HostInstall::sines();
    const auto tab = writeRepeatTab();
    const auto state = stateWithTab (tab, true, "tab-follow.state");

    // 0, 1, 2, 0, 1, 3 with one whole note per measure, then silence.
    const std::vector<int> order { 0, 1, 2, 0, 1, 3 };
    struct Case
    {
        const char* name;
        juce::StringArray args;
        double secondsPerMeasure;
        int firstMeasure; // index into order
    };
    // A 4/4 measure lasts 4 * 60 / BPM seconds: 2.0 at 120 and 8/3 at 90. With sync off the tab
    // keeps its own 120 although the host runs at 90, hence 2.0 again. Beat 4 is one whole measure
    // in, so that case begins at index 1 of the order.
    const std::vector<Case> cases {
        { "120 BPM", { "--tempo", "120" }, 2.0, 0 },
        { "host at 90 BPM", { "--tempo", "90" }, 8.0 / 3.0, 0 },
        { "tab tempo without sync", { "--tempo", "90", "--param", paramArg (QNGRow::tSyncToggle, 0.0f) }, 2.0, 0 },
        { "host starts at beat 4", { "--tempo", "120", "--ppq-start", "4" }, 2.0, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const int played = (int) order.size() - c.firstMeasure;
        // Starting at index 1 leaves 5 measures, or 10 seconds at 120 BPM; the render then runs
        // one second longer to hold the silence.
        const double length = played * c.secondsPerMeasure;
        const auto x = renderTab (state, length + 1.0, c.args);
        ASSERT_FALSE (x.empty());

        for (int k = 0; k < played; ++k)
        {
            const int pitch = tabPitches[order[(size_t) (k + c.firstMeasure)]];
            const double t = k * c.secondsPerMeasure;
            EXPECT_EQ (loudestPitch (x, t + 0.15), pitch) << "measure " << k;
            const double f = measuredFrequency (x, t + 0.3, t + 0.8);
            // The difference is in cents, 100 to a semitone, so the pitch may be off by a fifth of
            // a semitone.
            EXPECT_NEAR (1200.0 * std::log2 (f / frequencyOf (pitch)), 0.0, 20.0) << "measure " << k;
            // Measure 0 begins with the render itself, so onsets are checked only where one
            // measure follows another.
            if (k > 0)
            {
                EXPECT_NEAR (toneOnset (x, frequencyOf (pitch), t, levelWindow), t, 0.010) << "measure " << k;
            }
        }
        // The window ends 0.9 seconds after the last measure, inside the extra second.
        double tail = 0.0;
        for (int p : tabPitches)
            tail = std::max (tail, toneLevel (x, frequencyOf (p), length + 0.9, levelWindow));
        EXPECT_LT (tail, 0.01) << "silence after the end";

    }
}

TEST (TabHost, KeyOneHundredFiveStartsTheTab)
{
    HostInstall::sines();
    const auto state = stateWithTab (writeRepeatTab(), false, "tab-key.state");
    // Follow is off in this state, so the note-on of key 105 at tick 0 is what starts the tab. The
    // check at 2.2 seconds falls in the second measure, which begins at 2.0, and so shows that
    // playback moves on.
    auto midi = HostInstall::midiFile ("tab-key.mid", { { 0, 0x90, 105, 100 }, { 240, 0x80, 105, 0 } });
    const auto x = renderTab (state, 2.5, { "--midi", midi.getFullPathName() });
    ASSERT_FALSE (x.empty());
    EXPECT_EQ (loudestPitch (x, 0.2), tabPitches[0]);
    EXPECT_EQ (loudestPitch (x, 2.2), tabPitches[1]);
}

TEST (TabHost, ABendReachesItsPitch)
{
    HostInstall::sines();
    using namespace tabtest;
    // One whole F#4 (a fretted note: open strings do not bend) bent up a whole
    // tone over its first half, held to its end.
    FileWriter w (Version::v500);
    w.songHead (SongPlan {}, 1, 1);
    HeaderPlan h;
    h.numerator = 4;
    h.denominator = 4;
    w.measureHeader (0, h);
    w.track (0, TrackPlan {});
    w.tracksEnd();
    Bytes bend;
    bend.u8 (0x01).u8 (0x00).u8 (1).i32 (100).i32 (3);
    // Three points of position, value and a zero byte: positions run from 0 to 60 across the note
    // and a value of 100 is a whole tone. The pitch thus reaches its top at 30, halfway, and stays
    // there to 60.
    bend.i32 (0).i32 (0).u8 (0).i32 (30).i32 (100).u8 (0).i32 (60).i32 (100).u8 (0);
    BeatPlan whole;
    whole.duration = -2;
    whole.notes = { fretOn (0, 2) };
    whole.notes[0].effects = bend.data;
    w.lastMeasure = true;
    w.measure ({ whole });
    auto tab = TempRoot::get().getChildFile ("bend.gp5");
    tab.replaceWithData (w.data.data(), w.data.size());

    const auto x = renderTab (stateWithTab (tab, true, "tab-bend.state"), 2.5, { "--tempo", "120" });
    ASSERT_FALSE (x.empty());
    const double before = measuredFrequency (x, 0.05, 0.15);
    // The whole note lasts 2 seconds at 120 BPM and the bend is complete at 1.0, so this span lies
    // wholly in the held part. Fret 2 on the string tuned to 64 gives 66, and a whole tone up
    // gives 68.
    const double after = measuredFrequency (x, 1.1, 1.7);
    EXPECT_NEAR (1200.0 * std::log2 (before / frequencyOf (66)), 0.0, 20.0);
    EXPECT_NEAR (1200.0 * std::log2 (after / frequencyOf (68)), 0.0, 20.0) << "the bend holds a whole tone up";
}
