#include <gtest/gtest.h>

#include "host/HostInstall.h"
#include "support/ToneAmplitude.h"
#include "host/HostRunner.h"
#include "support/SineFrequency.h"
#include "HostParamArg.h"

#include <cmath>

namespace
{
struct Rendered
{
    std::vector<float> left, right;
    double rate = 0.0;
};

Rendered render (const juce::File& midi, int rate, int block, const juce::StringArray& extra = {},
                 const juce::String& seconds = "1.5")
{
    auto out = TempRoot::get().getChildFile ("engine-" + juce::String (rate) + ".wav");
    juce::StringArray args { "render", "--bundle", HostRunner::bundle(), "--midi", midi.getFullPathName(),
                             "--out", out.getFullPathName(), "--rate", juce::String (rate), "--block", juce::String (block),
                             "--tempo", "120", "--seconds", seconds, "--wait", "90",
                             // The engine's own output: the amplifier stage and the effects stay out.
                             "--param", paramArg (QNGRow::ampEnabled, 0.0f), "--param", paramArg (QNGRow::fxBypassed, 0.0f) };
    args.addArray (extra);
    auto r = HostRunner::run (args);
    EXPECT_EQ (r.exitCode, 0) << r.output;
    Rendered result;
    if (! out.existsAsFile())
    {
        ADD_FAILURE() << r.output;
        return result;
    }
    auto reader = HostRunner::openWav (out);
    if (reader == nullptr)
        return result;
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true);
    result.left.assign (buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples());
    result.right.assign (buffer.getReadPointer (1), buffer.getReadPointer (1) + buffer.getNumSamples());
    result.rate = reader->sampleRate;
    return result;
}

int onset (const std::vector<float>& x)
{
    for (size_t i = 0; i < x.size(); ++i)
        if (std::abs (x[i]) > 1.0e-6f)
            return (int) i;
    return -1;
}
} // namespace

TEST (EngineHost, KeySixtyNineSoundsAt440HzAtEveryHostRate)
{
    HostInstall::sines();
    // Note-on at beat 0.5 (0.25 s at 120 BPM), note-off at beat 2.5.
    auto midi = HostInstall::midiFile ("a4.mid", { { 480, 0x90, 69, 100 }, { 2400, 0x80, 69, 0 } });
    for (int rate : { 32000, 44100, 48000, 64000, 88200, 96000, 176400, 192000, 22050 })
    {
        auto r = render (midi, rate, 512);
        ASSERT_FALSE (r.left.empty()) << rate;
        const auto start = (int) (0.25 * rate);
        EXPECT_NEAR (onset (r.left), start, 4 + rate / 8000) << rate;
        const double f = sineFrequency (r.left, r.rate, (size_t) start + (size_t) rate / 10, (size_t) start + (size_t) rate);
        EXPECT_NEAR (1200.0 * std::log2 (f / 440.0), 0.0, 1.0) << rate;
        EXPECT_EQ (r.left, r.right) << rate;
    }
}

TEST (EngineHost, ReleaseTailsFollowTheHoldPedal)
{
    HostInstall::sines();
    // Note 69 from beat 0.5 to beat 1 (0.25 s to 0.5 s at 120 BPM).
    auto plain = HostInstall::midiFile ("release.mid", { { 480, 0x90, 69, 100 }, { 960, 0x80, 69, 0 } });
    auto pedal = HostInstall::midiFile ("pedal.mid", { { 0, 0xB0, 64, 127 }, { 480, 0x90, 69, 100 }, { 960, 0x80, 69, 0 } });
    const int rate = 48000;
    auto peakBetween = [rate] (const std::vector<float>& x, double from, double to)
    {
        float p = 0.0f;
        for (auto i = (size_t) (from * rate); i < std::min (x.size(), (size_t) (to * rate)); ++i)
            p = std::max (p, std::abs (x[i]));
        return p;
    };

    auto released = render (plain, rate, 256);
    ASSERT_FALSE (released.left.empty());
    EXPECT_GT (peakBetween (released.left, 0.3, 0.45), 0.05f);
    EXPECT_EQ (peakBetween (released.left, 0.7, 1.5), 0.0f);

    auto held = render (pedal, rate, 256);
    ASSERT_FALSE (held.left.empty());
    EXPECT_GT (peakBetween (held.left, 1.2, 1.4), 0.05f);
}

TEST (EngineHost, HostAutomationOfThePitchBendRowBendsTheNote)
{
    HostInstall::sines();
    auto midi = HostInstall::midiFile ("a4-bend.mid", { { 480, 0x90, 69, 100 }, { 2400, 0x80, 69, 0 } });
    // "M-Pitch Bend" spans -1..1 of the bend range (2 semitones by default).
    for (auto [normalised, semitones] : { std::pair { 1.0f, 2.0 }, std::pair { 0.0f, -2.0 }, std::pair { 0.5f, 0.0 } })
    {
        auto r = render (midi, 48000, 512, { "--param", paramArg (QNGRow::mPitchBend, normalised) });
        ASSERT_FALSE (r.left.empty());
        const double f = sineFrequency (r.left, r.rate, 12000 + 4800, 12000 + 48000);
        EXPECT_NEAR (1200.0 * std::log2 (f / 440.0), 100.0 * semitones, 2.0) << normalised;
    }
}

TEST (EngineHost, NotesBeyondTheVoiceLimitStealTheOldestVoices)
{
    HostInstall::sines();
    // A fresh instance plays with the 128 voices of "Max Voices". At 120 BPM a second is 1920
    // ticks. Two marker notes first (keys 84 and 86, above every other note), then 126 notes fill
    // the voices; every filling note has its own key and channel (a repeated key on one channel
    // ends the earlier note on its way through the plug-in interface). The 129th note must take
    // the voice of key 84, the 130th that of key 86.
    constexpr int voiceLimit = 128, ticksPerSecond = 1920;
    auto tick = [] (double seconds) { return (int) std::lround (seconds * ticksPerSecond); };
    std::vector<std::array<int, 4>> events { { tick (0.10), 0x90, 84, 100 }, { tick (0.12), 0x90, 86, 100 } };
    for (int i = 0; i < voiceLimit - 2; ++i)
        events.push_back ({ tick (0.15 + 0.004 * i), 0x90 + i / 37, 40 + i % 37, 100 });
    events.push_back ({ tick (0.90), 0x94, 50, 100 });
    events.push_back ({ tick (1.20), 0x94, 52, 100 });
    auto midi = HostInstall::midiFile ("steal.mid", events);

    const int rate = 48000;
    // Keyboard mode ("Play Mode" 1): notes on one string do not end each other.
    auto r = render (midi, rate, 256, { "--param", paramArg (QNGRow::playMode, 0.5f) }, "1.6");
    ASSERT_FALSE (r.left.empty());
    auto hz = [] (int key) { return 440.0 * std::pow (2.0, (key - 69) / 12.0); };
    auto level = [&r, rate] (double frequency, double from, double to)
    {
        return toneamplitude::hannAmplitudeAt (r.left, rate, frequency, (size_t) (from * rate), (size_t) (to * rate));
    };
    // Every voice sounds: both markers are there.
    EXPECT_GT (level (hz (84), 0.60, 0.88), 0.05);
    EXPECT_GT (level (hz (86), 0.60, 0.88), 0.05);
    // The next note stole the oldest voice only, and sounds.
    EXPECT_LT (level (hz (84), 0.92, 1.18), 0.002);
    EXPECT_GT (level (hz (86), 0.92, 1.18), 0.05);
    EXPECT_GT (level (hz (50), 0.92, 1.18), level (hz (50), 0.60, 0.88) + 0.05);
    // The one after it stole the next oldest.
    EXPECT_LT (level (hz (86), 1.22, 1.55), 0.002);
    EXPECT_GT (level (hz (52), 1.22, 1.55), level (hz (52), 0.92, 1.18) + 0.05);
}
