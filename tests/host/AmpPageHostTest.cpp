// The amplifier page of the plug-in's window, hosted by the command-line host
// through the bundle and driven with real X input: what a user sees and
// changes, what the page's choices sound like, and the window opened and
// closed on the page while the audio thread plays.

#include "host/EditorSession.h"
#include "host/HostInstall.h"
#include "host/HostRunner.h"
#include "TempRoot.h"
#include "support/CycleCount.h"
#include "HostParamArg.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace amppagehost
{
using namespace editorsession;

/** Places in the window (window pixels). */
namespace at
{
const Area head { 60, 85, 1130, 442 }; // down to the control bar
const Area gainKnob { 617, 392, 77, 77 }, valueLabel { 775, 545, 120, 26 }, ampTabButton { 201, 11, 27, 27 };
const char* const ampTab = "214,24";
const char* const cabinetView = "1206,24";
const char* const headView = "1159,24";
juce::String modelButton (int model) { return juce::String (1129 + 17 * model) + ",79"; }
} // namespace at

/** The cabinet each model preselects. */
const int defaultCabinet[] = { 0, 1, 2, 3, 5, 6 };
/** The stored names of the models and cabinets (state documents keep names). */
const char* const modelNames[] = { "57 Tweed", "65 Twang", "Jazz 120", "Lead 800", "Metal Treble", "Mesa Double" };
const char* const cabinetNames[] = { "1x12-57D", "2x12-65T", "2x12-120", "4x12-60A", "4x12-60B", "4x12-Ro", "4x12-Ri" };

juce::File file (const juce::String& name) { return TempRoot::get().getChildFile (name); }

juce::String midiPhrase() { return HostRunner::sourceDir().getChildFile ("resources/midi/phrase.mid").getFullPathName(); }

class AmpPageHost : public WindowTest
{
};

// One window, no audio: the page as a user first sees it, a knob turned, the
// cabinet view's buttons, knob and arrow, then every model in turn.
TEST_F (AmpPageHost, ShowsThePageAndEveryGestureChangesItsRowAndOnlyItsPixels)
{
    juce::StringArray actions { "--click", at::ampTab, "--shot", file ("amp.png").getFullPathName(),
                                // The gain knob of "57 Delight", 20 px up.
                                "--drag", "655,430,655,410", "--shot", file ("amp-gain.png").getFullPathName(),
                                "--state-out", file ("amp-gain.state").getFullPathName(),
                                // A value typed into the value label, which the knob owns now.
                                "--click", "835,558", "--type", "7", "--key", "Return",
                                "--state-out", file ("amp-typed.state").getFullPathName(),
                                "--click", at::cabinetView, "--shot", file ("amp-cabinet.png").getFullPathName(),
                                // Solo column 0, mute column 2, pan column 0 25 px up, the next cabinet.
                                "--click", "968,488", "--click", "1070,488", "--drag", "954,294,954,269", "--click", "852,324",
                                "--state-out", file ("amp-cabinet.state").getFullPathName(), "--click", at::headView };
    // (Each head's picture was looked at by hand; the window test checks that the heads swap.)
    for (int m = 1; m < 6; ++m)
        actions.addArray ({ "--click", at::modelButton (m), "--state-out", file ("amp-model" + juce::String (m) + ".state").getFullPathName() });
    auto r = editor (actions);
    ASSERT_EQ (r.exitCode, 0) << r.output;

    const auto first = load (file ("amp.png")), gain = load (file ("amp-gain.png")), cabinet = load (file ("amp-cabinet.png"));
    ASSERT_TRUE (first.isValid() && gain.isValid() && cabinet.isValid()) << r.output;
    EXPECT_EQ (first.getBounds(), Area (0, 0, 1250, 580));
    EXPECT_GE (colours (first, first.getBounds()), 64);
    EXPECT_GE (colours (cabinet, cabinet.getBounds()), 64);
    EXPECT_GT (differingPixels (first, cabinet, at::head), 100000) << "the cabinet view replaces the head";

    // The knob: 100 px span its range 1..12; only the knob and the label change.
    EXPECT_NEAR (storedRow (file ("amp-gain.state"), "AMP-57D-Gain"), 3.5 + 0.2 * 11.0, 0.05);
    // Then the typed value: one more gesture.
    EXPECT_EQ (storedRow (file ("amp-typed.state"), "AMP-57D-Gain"), 7.0);
    EXPECT_EQ (occurrences (r.output, "gesture\tbegin\t208\n"), 2) << r.output;
    EXPECT_EQ (occurrences (r.output, "gesture\tend\t208\n"), 2) << r.output;
    EXPECT_GT (differingPixels (first, gain, at::gainKnob), 0);
    EXPECT_GT (differingPixels (first, gain, at::valueLabel), 0);
    Outside o;
    // (The tab just clicked may still show the pointer over it in the first picture.)
    EXPECT_EQ ((o = differingOutside (first, gain, { at::gainKnob, at::valueLabel, at::ampTabButton })).pixels, 0) << o.box.toString();

    // The cabinet view.
    const auto cabinetState = file ("amp-cabinet.state");
    EXPECT_EQ (storedRow (cabinetState, "AMP-Cabinet Mic1 Solo"), 1.0);
    EXPECT_EQ (storedRow (cabinetState, "AMP-Cabinet Room Mute"), -1.0) << "the room, muted at first, sounds";
    EXPECT_EQ (storedRow (cabinetState, "AMP-Cabinet Mic1 Pan"), 50.0);
    EXPECT_EQ (storedText (cabinetState, "AMP-Cabinet Type Index"), cabinetNames[1]);

    // Every model button: its row (the stage's name for it) and its cabinet.
    for (int m = 1; m < 6; ++m)
    {
        const auto state = file ("amp-model" + juce::String (m) + ".state");
        EXPECT_EQ (storedText (state, "AMP-Type-Index"), modelNames[m]);
        EXPECT_EQ (storedText (state, "AMP-Cabinet Type Index"), cabinetNames[defaultCabinet[m]]) << m;
    }
}

// The value label belongs to the knob last turned; once another model's head
// is shown, typing into it changes nothing of the head that went, and the
// label reads as before any knob was turned.
TEST_F (AmpPageHost, TheValueLabelLetsGoOfAHeadThatIsNoLongerShown)
{
    auto r = editor ({ "--click", at::ampTab, "--shot", file ("label-first.png").getFullPathName(),
                       "--drag", "655,430,655,410", "--click", at::modelButton (1), "--pause", "700",
                       "--click", "835,558", "--type", "9", "--key", "Return",
                       "--state-out", file ("label-typed.state").getFullPathName(),
                       "--shot", file ("label-after.png").getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_NEAR (storedRow (file ("label-typed.state"), "AMP-57D-Gain"), 3.5 + 0.2 * 11.0, 0.05) << "as the drag left it";
    EXPECT_EQ (occurrences (r.output, "gesture\tbegin\t208\n"), 1) << r.output;
    EXPECT_EQ (storedText (file ("label-typed.state"), "AMP-Type-Index"), modelNames[1]);
    const auto first = load (file ("label-first.png")), after = load (file ("label-after.png"));
    ASSERT_TRUE (first.isValid() && after.isValid()) << r.output;
    EXPECT_EQ (differingPixels (first, after, at::valueLabel), 0) << "the label reads as at first";
}

#if ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
/** Level (dB) and octave band levels (dB, 63 Hz .. 8 kHz) of [from, from + 1 s). */
struct Sound
{
    double level = -200.0;
    std::vector<double> bands;
};

Sound soundOf (const std::vector<float>& x, juce::int64 from)
{
    constexpr int order = 16, size = 1 << order, rate = 48000;
    Sound s;
    s.level = 20.0 * std::log10 (rms (x, from, from + rate) + 1.0e-12);
    std::vector<float> work (2 * size, 0.0f);
    const int n = (int) std::min<juce::int64> (rate, (juce::int64) x.size() - from);
    for (int i = 0; i < n; ++i)
        work[(size_t) i] = x[(size_t) (from + i)] * (0.5f - 0.5f * std::cos (2.0f * juce::MathConstants<float>::pi * (float) i / (float) n));
    juce::dsp::FFT (order).performFrequencyOnlyForwardTransform (work.data());
    for (int k = -4; k <= 3; ++k)
    {
        const double fc = 1000.0 * std::pow (2.0, (double) k);
        double e = 1.0e-30;
        for (int bin = (int) (fc * std::pow (2.0, -0.5) * size / rate); bin < (int) (fc * std::pow (2.0, 0.5) * size / rate); ++bin)
            e += (double) work[(size_t) bin] * work[(size_t) bin];
        s.bands.push_back (10.0 * std::log10 (e));
    }
    return s;
}

/** The largest band difference (dB) of the bands within 30 dB of the loudest. */
double bandDifference (const Sound& a, const Sound& b)
{
    double loudest = -1000.0, worst = 0.0;
    for (double l : a.bands)
        loudest = std::max (loudest, l);
    for (size_t k = 0; k < a.bands.size(); ++k)
        if (a.bands[k] > loudest - 30.0)
            worst = std::max (worst, std::abs (a.bands[k] - b.bands[k]));
    return worst;
}

/** A host state that sets the model and cabinet rows and changes nothing else. */
juce::File modelState (const juce::File& base, int model, const juce::String& name)
{
    auto f = file (name);
    const bool written = HostedBundle::editSavedState (base, f, [model] (juce::XmlElement& doc) {
        HostedBundle::keepOnlyRows (doc, { { "AMP-Type-Index", modelNames[model] },
                                           { "AMP-Cabinet Type Index", cabinetNames[defaultCabinet[model]] } });
    });
    return written ? f : juce::File();
}

/** A chord struck on every beat (120 BPM) for 30 s: sound all along the
    clicks of every model button, however long the window takes to open. */
juce::String chords()
{
    std::vector<std::array<int, 4>> events;
    for (int beat = 0; beat < 60; ++beat)
        for (int key : { 48, 55, 60, 64 })
        {
            events.push_back ({ beat * 960, 0x90, key, 100 });
            events.push_back ({ beat * 960 + 900, 0x80, key, 0 });
        }
    return HostInstall::midiFile ("amp-chords.mid", events).getFullPathName();
}

// Chords play while the model buttons are clicked one after another: each
// model sounds as a render that makes the same change at the frame the host
// printed for the click, and unlike the first model. Every model with
// ORVO_EVERY_AMP_MODEL set; three of them otherwise (CI).
TEST_F (AmpPageHost, EachModelButtonSoundsAsTheRenderOfItsChange)
{
    HostInstall::sines();
    const std::vector<int> models = std::getenv ("ORVO_EVERY_AMP_MODEL") != nullptr ? std::vector<int> { 1, 2, 3, 4, 5 }
                                                                                     : std::vector<int> { 1, 3, 5 };
    const auto midi = chords();
    juce::StringArray actions { "--audio", "--offline", "--midi", midi, "--out", file ("amp-models.wav").getFullPathName(),
                                "--param", paramArg (QNGRow::fxBypassed, 0.0f), "--click", at::ampTab, "--state-out", file ("amp-base.state").getFullPathName() };
    // A second and a half per model: the second compared after the fade, with
    // room for an audio thread that falls a little behind real time.
    for (int m : models)
        actions.addArray ({ "--click", at::modelButton (m), "--pause", "1500" });
    auto r = editor (actions);
    ASSERT_EQ (r.exitCode, 0) << r.output;
    const auto played = leftChannel (file ("amp-models.wav"));
    ASSERT_GT (played.size(), (size_t) 48000) << r.output;

    // The same changes at the same frames, rendered; and the first model alone.
    juce::StringArray render { "render", "--bundle", HostRunner::bundle(), "--midi", midi, "--seconds",
                               juce::String ((double) played.size() / 48000.0, 6), "--playing", "0", "--wait", "120", "--param", paramArg (QNGRow::fxBypassed, 0.0f) };
    std::vector<juce::int64> clicks;
    auto changed = render;
    for (int i = 0; i < (int) models.size(); ++i)
    {
        const auto frames = framesOf (r.output, "click", i + 1);
        ASSERT_GT (frames.second, 0) << r.output;
        clicks.push_back (frames.second);
        const auto state = modelState (file ("amp-base.state"), models[i], "amp-model-at-" + juce::String (i) + ".state");
        changed.addArray ({ "--state-at", juce::String ((double) frames.second / 48000.0, 6) + ":" + state.getFullPathName() });
    }
    changed.addArray ({ "--out", file ("amp-models-rendered.wav").getFullPathName() });
    auto plain = render;
    plain.addArray ({ "--out", file ("amp-model0.wav").getFullPathName() });
    for (auto* args : { &changed, &plain })
    {
        auto rendered = HostRunner::run (*args);
        ASSERT_EQ (rendered.exitCode, 0) << rendered.output;
    }
    const auto expected = leftChannel (file ("amp-models-rendered.wav"));
    const auto firstModel = leftChannel (file ("amp-model0.wav"));
    ASSERT_EQ (expected.size(), played.size());

    constexpr juce::int64 afterCrossfade = 48000 / 5; // the switch fades over 0.1 s
    for (int i = 0; i < (int) models.size(); ++i)
    {
        const auto from = clicks[(size_t) i] + afterCrossfade;
        ASSERT_LE (from + 48000, (juce::int64) played.size()) << "model " << models[i] << ": the chords ended";
        const auto heard = soundOf (played, from), wanted = soundOf (expected, from), model0 = soundOf (firstModel, from);
        EXPECT_NEAR (heard.level, wanted.level, 0.5) << "model " << models[i];
        EXPECT_LE (bandDifference (wanted, heard), 1.0) << "model " << models[i];
        EXPECT_TRUE (std::abs (heard.level - model0.level) > 0.5 || bandDifference (model0, heard) > 1.0)
            << "model " << models[i] << " sounds like the first";
    }
}
#endif

// The window opened and closed over and over on the cabinet view (which
// meters its channels) while the audio thread plays. With the sanitizers:
// fifty times, then once more in the middle of a head's slide and once in the
// middle of a pan knob's drag on the cabinet view (its gesture ends with the
// window). Without them, rendered offline: the session sounds as a render
// without any window.
TEST_F (AmpPageHost, OpensAndClosesOnTheMeteringCabinetViewWhileTheAudioThreadPlays)
{
    HostInstall::sines();
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #if defined(__SANITIZE_ADDRESS__)
    const juce::String asanOptions (std::getenv ("ASAN_OPTIONS") != nullptr ? std::getenv ("ASAN_OPTIONS") : "");
    setenv ("ASAN_OPTIONS", (asanOptions + ":detect_leaks=1").toRawUTF8(), 1);
 #endif
    auto r = editor ({ "--audio", "--midi", midiPhrase(), "--out", file ("amp-cycles.wav").getFullPathName(), "--click", at::ampTab,
                       "--click", at::cabinetView, "--cycles", cycles (50), "--click", at::headView, "--click", "1185,309", "--cycles", "2",
                       "--click", at::cabinetView, "--drag-hold", "954,294,954,274", "--cycles", "1", "--pause", "300" });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_EQ (HostRunner::field (r.output, "cycled"), cycles (50));
    EXPECT_EQ (occurrences (r.output, "cycled\t1\n"), 1);
    EXPECT_EQ (occurrences (r.output, "gesture\tbegin\t284\n"), 1) << r.output;
    EXPECT_EQ (occurrences (r.output, "gesture\tend\t284\n"), 1) << r.output;
#else
    auto r = editor ({ "--audio", "--offline", "--midi", midiPhrase(), "--out", file ("amp-offline.wav").getFullPathName(), "--param",
                       paramArg (QNGRow::fxBypassed, 0.0f), "--click", at::ampTab, "--click", at::cabinetView, "--cycles", "10" });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_EQ (HostRunner::field (r.output, "cycled"), "10");
    const auto b = leftChannel (file ("amp-offline.wav"));
    ASSERT_GT (b.size(), (size_t) 48000) << r.output;
    expectSameAsPlainRender (b, midiPhrase(), file ("amp-plain.wav"), { "--param", paramArg (QNGRow::fxBypassed, 0.0f) });
#endif
}
} // namespace amppagehost
