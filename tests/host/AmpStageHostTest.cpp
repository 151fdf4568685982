// The amplifier stage heard through the real bundle: the cabinet takes the
// treble off the guitar, every cabinet sounds different, and an unknown
// cabinet name in a state document gives the first cabinet.

#include <gtest/gtest.h>

#include "QNStateChunk.h"
#include "host/HostInstall.h"
#include "host/HostRunner.h"
#include "HostParamArg.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace
{
constexpr int rate = 48000;

/** A chord of three notes, held for the whole render. */
juce::File chord()
{
    return HostInstall::midiFile ("amp-chord.mid", { { 0, 0x90, 52, 110 }, { 0, 0x90, 59, 110 }, { 0, 0x90, 64, 110 },
                                                     { 1900, 0x80, 52, 0 }, { 1900, 0x80, 59, 0 }, { 1900, 0x80, 64, 0 } });
}

std::vector<float> render (const juce::StringArray& extra)
{
    const auto out = TempRoot::get().getChildFile ("amp-render.wav");
    out.deleteFile();
    juce::StringArray args { "render", "--bundle", HostRunner::bundle(), "--midi", chord().getFullPathName(),
                             "--out", out.getFullPathName(), "--rate", juce::String (rate), "--block", "256",
                             "--seconds", "1.2", "--wait", "90", "--param", paramArg (QNGRow::fxBypassed, 0.0f) };
    args.addArray (extra);
    return HostRunner::renderLeft (args, out);
}

/** Third-octave band levels (dB) of 0.5 s .. 1.15 s, after the stage's 0.4 s fade-in. */
std::vector<double> bands (const std::vector<float>& x)
{
    constexpr int order = 15, size = 1 << order;
    std::vector<float> work (2 * size, 0.0f);
    const int from = rate / 2, n = std::min (size, (int) x.size() - from);
    for (int i = 0; i < n; ++i)
        work[(size_t) i] = x[(size_t) (from + i)] * (0.5f - 0.5f * std::cos (2.0f * juce::MathConstants<float>::pi * (float) i / (float) n));
    juce::dsp::FFT (order).performFrequencyOnlyForwardTransform (work.data());

    std::vector<double> level;
    for (int k = -10; k <= 12; ++k) // 100 Hz .. 16 kHz
    {
        const double fc = 1000.0 * std::pow (2.0, k / 3.0);
        double e = 1.0e-30;
        for (int bin = (int) (fc * std::pow (2.0, -1.0 / 6.0) * size / rate); bin < (int) (fc * std::pow (2.0, 1.0 / 6.0) * size / rate); ++bin)
            e += (double) work[(size_t) bin] * work[(size_t) bin];
        level.push_back (10.0 * std::log10 (e));
    }
    return level;
}

/** Energy sum in dB of the bands with centres from lo to hi (band k has centre 1000 x 2^((k - 10) / 3)). */
double energy (const std::vector<double>& level, double lo, double hi)
{
    double e = 0.0;
    for (size_t k = 0; k < level.size(); ++k)
    {
        const double fc = 1000.0 * std::pow (2.0, ((double) k - 10.0) / 3.0);
        if (fc >= lo * 0.99 && fc <= hi * 1.01)
            e += std::pow (10.0, level[k] / 10.0);
    }
    return 10.0 * std::log10 (e);
}

double treble (const std::vector<double>& level) { return energy (level, 8000.0, 16000.0) - energy (level, 500.0, 2000.0); }

/** A host state file with one parameter of the plug-in's document changed. The
    host keeps the plug-in's chunk base64-encoded in its VST3PluginState document. */
juce::File stateWith (const juce::File& base, const juce::String& name, const juce::String& value, const juce::String& fileName)
{
    auto file = TempRoot::get().getChildFile (fileName);
    bool found = false;
    if (! HostedBundle::editSavedState (base, file, [&] (juce::XmlElement& doc) { found = HostedBundle::setRow (doc, name, value); }))
    {
        ADD_FAILURE() << "no plug-in state in " << base.getFullPathName();
        return {};
    }
    EXPECT_TRUE (found) << name;
    return file;
}
} // namespace

TEST (AmpStageHost, CabinetsShapeTheGuitar)
{
    HostInstall::strumGuitar();

    // The default stage against the same guitar with the stage switched off.
    const auto base = TempRoot::get().getChildFile ("amp-base.state");
    const auto defaults = bands (render ({ "--state-out", base.getFullPathName() }));
    const auto dry = bands (render ({ "--param", paramArg (QNGRow::ampEnabled, 0.0f) }));
    ASSERT_FALSE (defaults.empty());
    EXPECT_LE (treble (defaults), treble (dry) - 20.0) << "the cabinet takes the treble off";

    // Each cabinet, picked by a state document, has its own spectrum.
    std::vector<std::vector<double>> cabinets;
    // The document names the cabinet.
    for (const char* cab : { "1x12-57D", "2x12-65T", "2x12-120", "4x12-60A", "4x12-60B", "4x12-Ro", "4x12-Ri" })
        cabinets.push_back (bands (render ({ "--state-in", stateWith (base, "AMP-Cabinet Type Index", cab,
                                                                      "amp-cab.state").getFullPathName() })));
    for (size_t a = 0; a < cabinets.size(); ++a)
        for (size_t b = a + 1; b < cabinets.size(); ++b)
        {
            double sq = 0.0, mean = 0.0;
            for (size_t k = 0; k < cabinets[a].size(); ++k)
                mean += cabinets[a][k] - cabinets[b][k];
            mean /= (double) cabinets[a].size();
            for (size_t k = 0; k < cabinets[a].size(); ++k)
                sq += std::pow (cabinets[a][k] - cabinets[b][k] - mean, 2.0);
            EXPECT_GT (std::sqrt (sq / (double) cabinets[a].size()), 1.0) << "cabinets " << a << " and " << b;
        }

    // A name the table does not know renders as the first cabinet.
    const auto unknown = bands (render ({ "--state-in", stateWith (base, "AMP-Cabinet Type Index", "9", "amp-clamp.state").getFullPathName() }));
    for (size_t k = 0; k < unknown.size(); ++k)
        EXPECT_NEAR (unknown[k], cabinets[0][k], 0.5) << k;
}
