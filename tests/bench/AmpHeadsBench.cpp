// The amplifier heads and the pedals in the slot at 48 kHz in 256-frame
// blocks, -12 dBFS noise in, 4x oversampling included. Arguments: the unit,
// loud (gain knobs at maximum, every switchable section on) or defaults, and
// 1 (mono) or 2 (stereo) channels. "realTime" is seconds of audio processed
// per second: the real-time factor.
//
// The Silence benchmarks run blocks of silence that follow 1 s at 0 dBFS
// (repeated every 10 s of silence, untimed), with and without the flush of
// denormals that the plug-in runs under.
//
// AmpHeadBaseline is a fixed piece of arithmetic: on a shared machine, compare
// each unit's time with it in the same run rather than the raw figures.

#include "QNZuvazaAmp57D.h"
#include "QNZuvazaAmpJC120.h"
#include "QNZuvazaAmpJCM800.h"
#include "QNZuvazaAmpTwinReverb.h"
#include "QNZuvazaPedalModule.h"
#include "support/AmpBenchBlocks.h"

#include <memory>
#include <vector>

using namespace ampbench;

namespace
{

enum UnitId
{
    lead800,
    jazz120,
    tweed57,
    twang65,
    pedalDeluxe,
    pedalChamp,
    pedalTS808,
    pedalHM2,
    numUnits
};

const char* const unitNames[] = { "Lead800", "Jazz120", "57Tweed", "65Twang", "Deluxe", "Champ", "TS808", "HM2" };

std::unique_ptr<AmpProcessor> makeUnit (int id, bool loud)
{
    std::unique_ptr<AmpProcessor> unit;
    switch (id)
    {
        case lead800:
        {
            auto h = std::make_unique<QNZuvazaAmpJCM800>();
            if (loud)
            {
                h->setParam (QNZuvazaAmpJCM800::Preamp, 10.0f);
                h->setParam (QNZuvazaAmpJCM800::PostEQEnabled, 1.0f);
            }
            unit = std::move (h);
            break;
        }
        case jazz120:
        {
            auto h = std::make_unique<QNZuvazaAmpJC120>();
            if (loud)
            {
                h->setParam (QNZuvazaAmpJC120::Volume, 10.0f);
                h->setParam (QNZuvazaAmpJC120::Distortion, 10.0f);
                h->setParam (QNZuvazaAmpJC120::Chorus, 1.0f);
                h->setParam (QNZuvazaAmpJC120::Bright, 1.0f);
            }
            unit = std::move (h);
            break;
        }
        case tweed57:
        {
            auto h = std::make_unique<QNZuvazaAmp57D>();
            if (loud)
                h->setParam (QNZuvazaAmp57D::Gain, 12.0f);
            unit = std::move (h);
            break;
        }
        case twang65:
        {
            auto h = std::make_unique<QNZuvazaAmpTwinReverb>();
            if (loud)
            {
                h->setParam (QNZuvazaAmpTwinReverb::Volume, 10.0f);
                h->setParam (QNZuvazaAmpTwinReverb::Bright, 1.0f);
            }
            unit = std::move (h);
            break;
        }
        default:
        {
            auto slot = std::make_unique<QNZuvazaPedalModule>();
            slot->setEnabled (true);
            slot->selectPedal (id - pedalDeluxe);
            if (loud)
                for (auto p : { QNZuvazaPedalModule::DeluxDrive, QNZuvazaPedalModule::ChampDrive,
                                QNZuvazaPedalModule::TS808Drive, QNZuvazaPedalModule::HM2Dist })
                    slot->setParam (p, 10.0f);
            unit = std::move (slot);
            break;
        }
    }
    unit->setSampleRate ((float) rate);
    return unit;
}

} // namespace

static void AmpHead (benchmark::State& state)
{
    const int id = (int) state.range (0);
    const bool loud = state.range (1) != 0, stereo = state.range (2) == 2;
    state.SetLabel (std::string (unitNames[id]) + (loud ? " loud" : " defaults") + (stereo ? " stereo" : " mono"));
    timeBlocks (state, *makeUnit (id, loud), 0.25f, stereo); // -12 dBFS
}
BENCHMARK (AmpHead)->ArgsProduct ({ { lead800, jazz120, tweed57, twang65, pedalDeluxe, pedalChamp, pedalTS808, pedalHM2 },
                                    { 1, 0 }, { 1, 2 } });

/** The TS808's parts alone, mono, defaults, on the noise of the unit
    benchmarks. TS808Tone: the tone filters over one 256-frame block.
    TS808Drive: the drive at four times the rate over the 1024 samples of one
    block, in pieces of the argument's length (the resampler hands it pieces
    of 512): the pieces' own cost shows against the longer ones. */
static void TS808Part (benchmark::State& state, int piece)
{
    state.SetLabel (piece == 0 ? "tone" : "drive, pieces of " + std::to_string (piece));
    auto pedal = std::make_unique<PedalTS808>();
    pedal->setSampleRate ((float) rate);
    Noise noise (0.25f);
    std::vector<float> up ((size_t) block * 4);
    juce::ScopedNoDenormals noDenormals;
    auto run = [&]
    {
        noise.next();
        if (piece == 0)
            return pedal->tone.process (block, noise.left.data());
        for (size_t i = 0; i < up.size(); ++i)
            up[i] = noise.left[i / 4];
        for (int at = 0; at < (int) up.size(); at += piece)
            pedal->drive.process (piece, up.data() + at);
    };
    for (int i = 0; i < 200; ++i)
        run();
    for (auto _ : state)
    {
        run();
        benchmark::DoNotOptimize (up.data());
        benchmark::DoNotOptimize (noise.left.data());
    }
    report (state);
}
static void TS808Tone (benchmark::State& state) { TS808Part (state, 0); }
static void TS808Drive (benchmark::State& state) { TS808Part (state, (int) state.range (0)); }
BENCHMARK (TS808Tone);
BENCHMARK (TS808Drive)->Arg (512)->Arg (256)->Arg (128);

/** A fixed workload that no change to the units touches: six second-order
    sections in double precision over one block at four times the rate. The
    units' figures divided by this one compare runs on a loaded machine. */
static void AmpHeadBaseline (benchmark::State& state)
{
    state.SetLabel ("fixed baseline");
    Noise noise (0.25f);
    std::vector<float> up ((size_t) block * 4);
    double s1[6] = {}, s2[6] = {};
    const double a1 = -1.9, a2 = 0.9025, b0 = 0.0025, b1 = 0.005, b2 = 0.0025;
    for (auto _ : state)
    {
        noise.next();
        for (size_t i = 0; i < up.size(); ++i)
        {
            double x = noise.left[i / 4];
            for (int k = 0; k < 6; ++k)
            {
                const double w = x - a1 * s1[k] - a2 * s2[k];
                x = b0 * w + b1 * s1[k] + b2 * s2[k];
                s2[k] = s1[k];
                s1[k] = w;
            }
            up[i] = (float) x;
        }
        benchmark::DoNotOptimize (up.data());
    }
    report (state);
}
BENCHMARK (AmpHeadBaseline);

static void AmpHeadSilence (benchmark::State& state)
{
    const int id = (int) state.range (0);
    const bool flush = state.range (1) != 0;
    state.SetLabel (std::string (unitNames[id]) + (flush ? " no denormals" : " denormals allowed"));
    timeSilence (state, *makeUnit (id, true), flush);
}
BENCHMARK (AmpHeadSilence)->ArgsProduct ({ { lead800, jazz120, tweed57, twang65, pedalDeluxe, pedalChamp, pedalTS808, pedalHM2 },
                                           { 1, 0 } });

static void AmpHeadConstruction (benchmark::State& state)
{
    const int id = (int) state.range (0);
    state.SetLabel (unitNames[id]);
    for (auto _ : state)
        benchmark::DoNotOptimize (makeUnit (id, false));
}
BENCHMARK (AmpHeadConstruction)->DenseRange (0, numUnits - 1)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
