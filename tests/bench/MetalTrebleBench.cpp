// The "Metal Treble" head at 48 kHz in 256-frame blocks, gain knobs at 10,
// -12 dBFS noise in, 4x oversampling included: each of the eight sub-paths
// mono and stereo. The time per iteration is the time per block (us);
// "realTime" is seconds of audio processed per second: the real-time factor.
//
// Change: a channel or a voicing change every 0.2 s, so two sub-paths run
// all the time (settling, then crossfading).
// Silence: blocks of silence that follow 1 s at 0 dBFS (repeated every 10 s
// of silence, untimed), with and without the flush of denormals that the
// plug-in runs under; compare with Loud, the same sub-path at 0 dBFS.

#include "QNZuvazaAmpTriple.h"
#include "support/AmpBenchBlocks.h"

#include <memory>

using namespace ampbench;

namespace
{
using P = QNZuvazaAmpTriple::ParamIndex;

const struct
{
    int channel, mode;
    const char* name;
} subPaths[] = { { 0, 0, "Ch1 Pushed" }, { 0, 1, "Ch1 Clean" }, { 1, 0, "Ch2 Mod" }, { 1, 1, "Ch2 Vin" },
                 { 1, 2, "Ch2 Raw" },    { 2, 0, "Ch3 Mod" },   { 2, 1, "Ch3 Vin" }, { 2, 2, "Ch3 Raw" } };

std::unique_ptr<QNZuvazaAmpTriple> makeAmp (int path)
{
    auto amp = std::make_unique<QNZuvazaAmpTriple>();
    amp->setSampleRate ((float) rate);
    for (auto g : { P::Ch1Gain, P::Ch2Gain, P::Ch3Gain })
        amp->setParam (g, 10.0f);
    amp->setParam (P::ChannelIndex, (float) subPaths[path].channel);
    amp->setParam ((P) (P::Ch1Mode + 7 * subPaths[path].channel), (float) subPaths[path].mode);
    return amp;
}

/** Noise peaking at -12 dBFS, as for the other heads. */
constexpr float minus12dB = 0.25f;
} // namespace

static void MetalTrebleSubPath (benchmark::State& state)
{
    const int path = (int) state.range (0);
    const bool stereo = state.range (1) == 2;
    state.SetLabel (std::string (subPaths[path].name) + (stereo ? " stereo" : " mono"));
    timeBlocks (state, *makeAmp (path), minus12dB, stereo);
}
BENCHMARK (MetalTrebleSubPath)->ArgsProduct ({ benchmark::CreateDenseRange (0, 7, 1), { 1, 2 } })->Unit (benchmark::kMicrosecond);

static void MetalTrebleChange (benchmark::State& state)
{
    const bool channelChange = state.range (0) == 0;
    state.SetLabel (channelChange ? "channel 3 <-> 2 (Mod)" : "channel 3 Mod <-> Vin");
    auto amp = makeAmp (5); // channel 3 Mod
    Noise noise (minus12dB);
    juce::ScopedNoDenormals noDenormals;
    for (int i = 0; i < 200; ++i)
        processBlock (*amp, noise, false);
    const int changeEvery = (int) (0.2 * rate) / block;
    int blocks = 0;
    bool flipped = false;
    for (auto _ : state)
    {
        if (blocks++ % changeEvery == 0)
        {
            flipped = ! flipped;
            if (channelChange)
                amp->setParam (P::ChannelIndex, flipped ? 1.0f : 2.0f);
            else
                amp->setParam (P::Ch3Mode, flipped ? 1.0f : 0.0f);
        }
        processBlock (*amp, noise, false);
        benchmark::DoNotOptimize (noise.left.data());
    }
    report (state);
}
BENCHMARK (MetalTrebleChange)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

static void MetalTrebleLoud (benchmark::State& state)
{
    const int path = (int) state.range (0);
    state.SetLabel (subPaths[path].name);
    timeBlocks (state, *makeAmp (path), 1.0f, false);
}
BENCHMARK (MetalTrebleLoud)->DenseRange (0, 7)->Unit (benchmark::kMicrosecond);

static void MetalTrebleSilence (benchmark::State& state)
{
    const int path = (int) state.range (0);
    const bool flush = state.range (1) != 0;
    state.SetLabel (std::string (subPaths[path].name) + (flush ? " no denormals" : " denormals allowed"));
    timeSilence (state, *makeAmp (path), flush);
}
BENCHMARK (MetalTrebleSilence)->ArgsProduct ({ benchmark::CreateDenseRange (0, 7, 1), { 1, 0 } })->Unit (benchmark::kMicrosecond);

static void MetalTrebleConstruction (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (std::make_unique<QNZuvazaAmpTriple>());
}
BENCHMARK (MetalTrebleConstruction)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
