// The heads and pedals that share the clipper and band kernels, and the
// circuit-level "Mesa Double" on its triode tables, rendered through noise and
// compared with renders stored from an earlier build: a faster kernel may
// change a sample by float rounding, never by more than -100 dB of the
// render's peak. ORVO_WRITE_AMP_RENDERS=1 writes the file anew.

#include <gtest/gtest.h>

#include "QNZuvazaAmp57D.h"
#include "QNZuvazaAmpJC120.h"
#include "QNZuvazaAmpDouble.h"
#include "QNZuvazaAmpJCM800.h"
#include "QNZuvazaAmpTriple.h"
#include "QNZuvazaAmpTwinReverb.h"
#include "QNZuvazaPedalModule.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
// 4096 frames with every 8th kept gives 512 kept frames, and two floats for each make 1024 floats
// per case in the stored file. These constants fix that layout, so changing one of them calls for
// writing the file anew.
constexpr int frames = 4096;
constexpr int keepEvery = 8;
constexpr int kept = frames / keepEvery;

// The name serves only to label a failure. What ties a case to its stored render is its position
// in the list. A unit is built afresh by make for each render, so no filter or knob state passes
// from one case to the next.
struct RenderCase
{
    const char* name;
    bool stereo;
    std::function<std::unique_ptr<AmpProcessor>()> make;
};

std::unique_ptr<AmpProcessor> twang (bool loud)
{
    auto h = std::make_unique<QNZuvazaAmpTwinReverb>();
    if (loud)
    {
        h->setParam (QNZuvazaAmpTwinReverb::Volume, 10.0f);
        h->setParam (QNZuvazaAmpTwinReverb::Bright, 1.0f);
    }
    return h;
}

std::unique_ptr<AmpProcessor> tweed (bool loud)
{
    auto h = std::make_unique<QNZuvazaAmp57D>();
    if (loud)
        h->setParam (QNZuvazaAmp57D::Gain, 12.0f);
    return h;
}

std::unique_ptr<AmpProcessor> metal (int channel, int mode)
{
    using P = QNZuvazaAmpTriple::ParamIndex;
    auto h = std::make_unique<QNZuvazaAmpTriple>();
    // All three gains go up, so whichever channel is chosen below plays loud.
    for (auto g : { P::Ch1Gain, P::Ch2Gain, P::Ch3Gain })
        h->setParam (g, 10.0f);
    h->setParam (P::ChannelIndex, (float) channel);
    // The mode parameters of neighbouring channels must lie 7 apart in the enum: channel 2 lands
    // on Ch1Mode + 14. Inserting a parameter between them would silently set something else.
    h->setParam ((P) (P::Ch1Mode + 7 * channel), (float) mode);
    return h;
}

/** The circuit amplifier on one channel and mode, its triode tables in place
    before the first block (the shared test tables). */
std::unique_ptr<AmpProcessor> circuit (int channel, int mode)
{
    auto h = std::make_unique<QNZuvazaAmpDouble> (QNZuvazaAmpDouble::Build::atFirstRate);
    h->setSampleRate (48000.0f);
    h->setChannelIndex ((float) channel);
    h->setMode (channel, (float) mode);
    h->setSelected (true);
    // An ASSERT cannot be used in a function that returns a value, so a failed wait is reported
    // here and the render still goes on.
    EXPECT_TRUE (h->waitForTables (300000));
    return h;
}

/** The pedal slot on, with one pedal; loud puts every drive knob at maximum. */
std::unique_ptr<AmpProcessor> pedal (int index, bool loud)
{
    auto slot = std::make_unique<QNZuvazaPedalModule>();
    slot->setEnabled (true);
    slot->selectPedal (index);
    if (loud)
        for (auto p : { QNZuvazaPedalModule::DeluxDrive, QNZuvazaPedalModule::ChampDrive, QNZuvazaPedalModule::TS808Drive })
            slot->setParam (p, 10.0f);
    return slot;
}

// Builds 25 cases, whose renders are written and read back one after another with no names or
// offsets between them. Inserting, removing or reordering a case shifts all the records after it.
std::vector<RenderCase> renderCases()
{
    std::vector<RenderCase> cases {
        { "65 Twang defaults", true, [] { return twang (false); } },
        { "65 Twang loud", true, [] { return twang (true); } },
        { "65 Twang loud mono", false, [] { return twang (true); } },
        { "Lead 800 loud", true,
          [] {
              auto h = std::make_unique<QNZuvazaAmpJCM800>();
              h->setParam (QNZuvazaAmpJCM800::Preamp, 10.0f);
              h->setParam (QNZuvazaAmpJCM800::PostEQEnabled, 1.0f);
              return std::unique_ptr<AmpProcessor> (std::move (h));
          } },
        { "Jazz 120 distortion", true,
          [] {
              auto h = std::make_unique<QNZuvazaAmpJC120>();
              h->setParam (QNZuvazaAmpJC120::Volume, 10.0f);
              h->setParam (QNZuvazaAmpJC120::Distortion, 10.0f);
              return std::unique_ptr<AmpProcessor> (std::move (h));
          } },
        { "Metal Treble Ch3 Mod mono", false, [] { return metal (2, 0); } },
    };
    const char* paths[] = { "Ch1 Pushed", "Ch1 Clean", "Ch2 Mod", "Ch2 Vin", "Ch2 Raw", "Ch3 Mod", "Ch3 Vin", "Ch3 Raw" };
    for (int p = 0; p < 8; ++p)
    {
        // The first channel has two modes and the others three: p = 1 gives channel 0 mode 1, p =
        // 4 gives channel 1 mode 2, and p = 5 gives channel 2 mode 0.
        const int channel = p < 2 ? 0 : (p < 5 ? 1 : 2), mode = p < 2 ? p : (p < 5 ? p - 2 : p - 5);
        // Captured by value, since the lambda runs long after this iteration's variables are gone.
        cases.push_back ({ paths[p], true, [channel, mode] { return metal (channel, mode); } });
    }
    cases.push_back ({ "57 Tweed defaults mono", false, [] { return tweed (false); } });
    cases.push_back ({ "57 Tweed loud", true, [] { return tweed (true); } });
    const char* quiet[] = { "Deluxe defaults mono", "Champ defaults mono", "TS808 defaults mono" };
    const char* loud[] = { "Deluxe loud", "Champ loud", "TS808 loud" };
    for (int p = 0; p < 3; ++p)
    {
        cases.push_back ({ quiet[p], false, [p] { return pedal (p, false); } });
        cases.push_back ({ loud[p], true, [p] { return pedal (p, true); } });
    }
    // Appended last: the renders stored before them stay as they were.
    cases.push_back ({ "Mesa Double ch1 Push", true, [] { return circuit (0, 0); } });
    cases.push_back ({ "Mesa Double ch2 Modern", true, [] { return circuit (1, 0); } });
    cases.push_back ({ "Mesa Double ch3 Raw mono", false, [] { return circuit (2, 2); } });
    return cases;
}

/** Every keepEvery-th frame of both channels (the left twice when mono). */
std::vector<float> render (const RenderCase& c)
{
    juce::ScopedNoDenormals noDenormals;
    auto unit = c.make();
    unit->setSampleRate (48000.0f);
    // The fixed seed gives every case the same noise. Left and right draw in turn from one
    // generator, so swapping or adding a draw would change the input and with it all the renders.
    std::mt19937 random (5);
    std::uniform_real_distribution<float> dist (-0.25f, 0.25f);
    std::vector<float> left (frames), right (frames);
    for (int i = 0; i < frames; ++i)
    {
        const float fade = i < frames / 2 ? 1.0f : 0.3f; // a loud half, then a quieter one
        left[(size_t) i] = fade * dist (random);
        right[(size_t) i] = fade * dist (random);
    }
    // Host blocks of 256 with an odd one between.
    for (int done = 0, b = 0; done < frames; ++b)
    {
        // The blocks run 256, 256, 256, 77, then twelve of 256 and a last one of 179, which the
        // minimum cuts to what is left of the 4096 frames.
        const int n = std::min (b == 3 ? 77 : 256, frames - done);
        if (c.stereo)
        {
            float* io[2] = { left.data() + done, right.data() + done };
            unit->process (n, io);
        }
        else
            unit->process (n, left.data() + done);
        done += n;
    }
    std::vector<float> out;
    for (int i = 0; i < frames; i += keepEvery)
    {
        out.push_back (left[(size_t) i]);
        // A mono case never processes the right buffer, which still holds raw noise. Storing the
        // left again keeps every record at 1024 floats.
        out.push_back (c.stereo ? right[(size_t) i] : left[(size_t) i]);
    }
    return out;
}
} // namespace

TEST (AmpRenders, HeadsStayWithinMinus100DbOfTheStoredRenders)
{
    const auto cases = renderCases();
    const std::string file = ORVO_AMP_RENDERS;
    std::vector<std::vector<float>> renders;
    for (const auto& c : cases)
        renders.push_back (render (c));

    // Only the variable's presence counts, so a value of 0 writes the file too. The run then ends
    // as skipped, because nothing was compared.
    if (std::getenv ("ORVO_WRITE_AMP_RENDERS") != nullptr)
    {
        std::FILE* f = std::fopen (file.c_str(), "wb");
        ASSERT_NE (f, nullptr) << file;
        for (const auto& r : renders)
            ASSERT_EQ (std::fwrite (r.data(), sizeof (float), r.size(), f), r.size());
        std::fclose (f);
        GTEST_SKIP() << "wrote " << file;
    }

    std::FILE* f = std::fopen (file.c_str(), "rb");
    ASSERT_NE (f, nullptr) << file;
    for (size_t k = 0; k < cases.size(); ++k)
    {
        SCOPED_TRACE (cases[k].name);
        std::vector<float> stored ((size_t) kept * 2);
        // A file with too few records, as after a case is appended without writing anew, stops the
        // test here.
        ASSERT_EQ (std::fread (stored.data(), sizeof (float), stored.size(), f), stored.size());
        double worst = 0.0, peak = 0.0;
        for (size_t i = 0; i < stored.size(); ++i)
        {
            // Needed before the maximum below: std::max (worst, NaN) returns worst, so a NaN
            // sample would otherwise go unnoticed.
            ASSERT_TRUE (std::isfinite (renders[k][i]));
            worst = std::max (worst, std::abs ((double) renders[k][i] - stored[i]));
            peak = std::max (peak, std::abs ((double) stored[i]));
        }
        // Without this floor, a silent render compared with a silent record would pass with 0 <=
        // 0.
        EXPECT_GT (peak, 1.0e-3);
        // A factor of 1.0e-5 is -100 dB: a stored peak of 0.5 allows a difference of 0.000005. The
        // tiny addend keeps the logarithm finite when both renders are identical.
        EXPECT_LE (worst, peak * 1.0e-5) << "difference " << 20.0 * std::log10 (worst / peak + 1.0e-300) << " dB";
    }
    std::fclose (f);
}
