#include <gtest/gtest.h>

#include "host/HostInstall.h"
#include "host/HostRunner.h"

#include <cmath>

namespace
{
struct Rendered
{
    std::vector<float> left, right;
    double rate = 0.0;
};

Rendered render (const juce::File& midi, int rate, int block, const juce::StringArray& extra = {})
{
    auto out = TempRoot::get().getChildFile ("engine-" + juce::String (rate) + ".wav");
    juce::StringArray args { "render", "--bundle", HostRunner::bundle(), "--midi", midi.getFullPathName(),
                             "--out", out.getFullPathName(), "--rate", juce::String (rate), "--block", juce::String (block),
                             "--tempo", "120", "--seconds", "1.5", "--wait", "1.5" };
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

double frequency (const std::vector<float>& x, double rate, size_t from, size_t to)
{
    double first = -1.0, last = -1.0;
    int n = 0;
    for (size_t i = std::max<size_t> (1, from); i < std::min (to, x.size()); ++i)
        if (x[i - 1] <= 0.0f && x[i] > 0.0f)
        {
            const double t = (double) (i - 1) - x[i - 1] / (x[i] - x[i - 1]);
            if (first < 0.0)
                first = t;
            else
                ++n;
            last = t;
        }
    return n > 0 ? rate * n / (last - first) : 0.0;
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
        const double f = frequency (r.left, r.rate, (size_t) start + (size_t) rate / 10, (size_t) start + (size_t) rate);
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
    for (auto [normalised, semitones] : { std::pair { "1", 2.0 }, std::pair { "0", -2.0 }, std::pair { "0.5", 0.0 } })
    {
        auto r = render (midi, 48000, 512, { "--param", juce::String ("16=") + normalised });
        ASSERT_FALSE (r.left.empty());
        const double f = frequency (r.left, r.rate, 12000 + 4800, 12000 + 48000);
        EXPECT_NEAR (1200.0 * std::log2 (f / 440.0), 100.0 * semitones, 2.0) << normalised;
    }
}
