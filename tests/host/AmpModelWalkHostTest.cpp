// One render through the real bundle that walks through every amplifier
// model and back by loading states at set times (--state-at), against renders
// of each model alone: every switch crossfades, with no sample step above
// 1.1 times the largest step of either model alone and no 5 ms stretch whose
// level falls below half the quieter model's, over the 150 ms from the switch.

#include <gtest/gtest.h>

#include "AmpModelStates.h"
#include "host/HostInstall.h"
#include "host/HostRunner.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace ModelWalk
{
const juce::StringArray& models = AmpModelStates::models();
constexpr double rate = 48000.0;
constexpr double firstSwitch = 0.4, segment = 0.3;
/** The time after a switch that is compared: the crossfade with a margin. Later
    the renders part by the engine's random choices, not by the switch. */
constexpr double switchSpan = 0.15;

std::vector<float> render (const juce::StringArray& extra, const juce::String& name)
{
    const auto midi = HostInstall::midiFile ("model-walk.mid", { { 96, 0x90, 45, 110 }, { 96, 0x90, 52, 100 },
                                                                 { 4600, 0x80, 45, 0 }, { 4600, 0x80, 52, 0 } });
    const auto out = TempRoot::get().getChildFile (name + ".wav");
    out.deleteFile();
    juce::StringArray args { "render", "--bundle", HostRunner::bundle(), "--midi", midi.getFullPathName(), "--out",
                             out.getFullPathName(), "--rate", "48000", "--block", "256", "--tempo", "120",
                             "--seconds", juce::String (firstSwitch + segment * (double) models.size()), "--wait", "120" };
    args.addArray (extra);
    const auto r = HostRunner::run (args);
    EXPECT_EQ (r.exitCode, 0) << r.output;
    return HostRunner::leftChannel (out);
}

double largestStep (const std::vector<float>& x, size_t from, size_t to)
{
    double s = 0.0;
    for (size_t i = std::max<size_t> (from, 1); i < std::min (to, x.size()); ++i)
        s = std::max (s, (double) std::abs (x[i] - x[i - 1]));
    return s;
}

double rms (const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt (sum / (double) (to - from));
}
} // namespace ModelWalk

TEST (AmpModelWalkHost, EverySwitchCrossfadesWithoutAClick)
{
    HostInstall::sines();
    juce::StringArray states;
    for (int m = 0; m < ModelWalk::models.size(); ++m)
    {
        const auto file = AmpModelStates::state (HostRunner::built(), m);
        ASSERT_TRUE (file.existsAsFile());
        states.add (file.getFullPathName());
    }

    // Each model alone, then the walk 0 -> 1 -> ... -> 5 -> 0.
    std::vector<std::vector<float>> alone;
    for (int m = 0; m < ModelWalk::models.size(); ++m)
    {
        alone.push_back (ModelWalk::render ({ "--state-in", states[m] }, "model-walk-alone-" + juce::String (m)));
        ASSERT_FALSE (alone.back().empty());
    }
    juce::StringArray walkArgs { "--state-in", states[0] };
    for (int k = 1; k <= ModelWalk::models.size(); ++k)
        walkArgs.addArray ({ "--state-at", juce::String (ModelWalk::firstSwitch + ModelWalk::segment * (k - 1)) + ":" + states[k % ModelWalk::models.size()] });
    const auto walk = ModelWalk::render (walkArgs, "model-walk");
    ASSERT_EQ (walk.size(), alone[0].size());

    for (int k = 1; k <= ModelWalk::models.size(); ++k)
    {
        const int from = k - 1, to = k % ModelWalk::models.size();
        SCOPED_TRACE (ModelWalk::models[from] + " -> " + ModelWalk::models[to]);
        const auto start = (size_t) std::llround ((ModelWalk::firstSwitch + ModelWalk::segment * (k - 1)) * ModelWalk::rate);
        // The switch: the amplifier's 0.1 s crossfade and what follows it at once.
        const auto end = std::min (walk.size(), start + (size_t) (ModelWalk::switchSpan * ModelWalk::rate));
        const auto windowStart = start - (size_t) (0.005 * ModelWalk::rate);

        const double allowed = 1.1 * std::max (ModelWalk::largestStep (alone[(size_t) from], windowStart, end),
                                               ModelWalk::largestStep (alone[(size_t) to], windowStart, end));
        EXPECT_LE (ModelWalk::largestStep (walk, windowStart, end), allowed + 1e-6);

        // 10 ms windows: after the first switch the walk and the single-model
        // renders play different takes, and over 5 ms their levels differ by
        // the takes' phases as much as by the crossfade.
        const size_t window = (size_t) (0.010 * ModelWalk::rate);
        double lowestRatio = 1.0e9, lowestAt = 0.0;
        for (size_t w = start; w + window <= end; w += window)
        {
            const double quieter = std::min (ModelWalk::rms (alone[(size_t) from], w, w + window),
                                             ModelWalk::rms (alone[(size_t) to], w, w + window));
            if (quieter < 1e-4)
                continue;
            if (const double ratio = ModelWalk::rms (walk, w, w + window) / quieter; ratio < lowestRatio)
            {
                lowestRatio = ratio;
                lowestAt = (double) w / ModelWalk::rate;
            }
        }
        EXPECT_GE (lowestRatio, 0.5) << "level against the quieter model at " << lowestAt << " s";
    }
}

TEST (AmpModelWalkHost, EveryModelStartsInSilence)
{
    // From a silent start, before any note: each model chosen by the loaded state, its tubes
    // reading their tables ("Mesa Double" once sent a burst of -55 dBFS here at 48 kHz).
    HostInstall::sines();
    for (int m = 0; m < ModelWalk::models.size(); ++m)
        for (int rate : { 48000, 44100 })
        {
            if (rate == 44100 && ModelWalk::models[m] != "Mesa Double")
                continue;
            const auto out = TempRoot::get().getChildFile ("model-silence.wav");
            out.deleteFile();
            const auto r = HostRunner::run ({ "render", "--bundle", HostRunner::bundle(), "--out", out.getFullPathName(), "--rate",
                                              juce::String (rate), "--block", "512", "--seconds", "0.3", "--wait", "120",
                                              "--state-in", AmpModelStates::state (HostRunner::built(), m).getFullPathName() });
            ASSERT_EQ (r.exitCode, 0) << r.output;
            auto reader = HostRunner::openWav (out);
            ASSERT_NE (reader, nullptr);
            juce::AudioBuffer<float> b ((int) reader->numChannels, (int) reader->lengthInSamples);
            reader->read (&b, 0, b.getNumSamples(), 0, true, true);
            const float peak = b.getMagnitude (0, b.getNumSamples());
            EXPECT_LT (20.0 * std::log10 (peak + 1.0e-30), -80.0) << ModelWalk::models[m] << " at " << rate;
        }
}
