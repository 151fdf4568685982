// The convolution the room and the reverb play through, against
// JUCE's convolution on the same responses, at 48 kHz in 512-frame stereo
// blocks. "realTime" is seconds of audio processed per second: the ratio of
// the two is the cost of ours against JUCE's.

#include "CabinetBody.h"
#include "ResponseConvolution.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

/** A cabinet response (stereo, 2,205 frames at 44.1 kHz) or a reverb-like one (3 s of decaying noise). */
juce::AudioBuffer<float> reverbLike()
{
    juce::AudioBuffer<float> h (2, 3 * 48000);
    juce::Random random (3);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < h.getNumSamples(); ++i)
            h.setSample (c, i, (random.nextFloat() - 0.5f) * (float) std::exp (-3.0 * i / 48000.0));
    return h;
}

struct Input
{
    juce::AudioBuffer<float> source { 2, block }, work { 2, block };
    Input()
    {
        juce::Random random (5);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
                source.setSample (c, i, random.nextFloat() - 0.5f);
    }
    float* const* next()
    {
        work.makeCopyOf (source, true);
        return work.getArrayOfWritePointers();
    }
};

void report (benchmark::State& state)
{
    state.counters["realTime"] = benchmark::Counter ((double) state.iterations() * block / rate, benchmark::Counter::kIsRate);
}

void ours (benchmark::State& state, bool reverb)
{
    ConvolutionQueue queue;
    ResponseConvolution convolution (queue, reverb ? 4096 : 0);
    if (reverb)
    {
        auto h = reverbLike();
        convolution.loadResponse (h, rate);
    }
    else
    {
        const auto& cabinet = CabinetBody::responseTable()[9];
        convolution.loadResponse (cabinet.data, (size_t) cabinet.size);
    }
    convolution.prepare (rate, block);
    Input input;
    for (auto _ : state)
    {
        auto* io = input.next();
        convolution.process (io, io, 2, block);
        benchmark::DoNotOptimize (io[0][0]);
    }
    report (state);
}

void juces (benchmark::State& state, bool reverb)
{
    juce::dsp::ConvolutionMessageQueue queue;
    juce::dsp::Convolution convolution = reverb ? juce::dsp::Convolution (juce::dsp::Convolution::NonUniform { 4096 }, queue)
                                                : juce::dsp::Convolution (juce::dsp::Convolution::Latency { 0 }, queue);
    if (reverb)
        convolution.loadImpulseResponse (reverbLike(), rate, juce::dsp::Convolution::Stereo::yes,
                                         juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::yes);
    else
    {
        const auto& cabinet = CabinetBody::responseTable()[9];
        convolution.loadImpulseResponse (cabinet.data, (size_t) cabinet.size, juce::dsp::Convolution::Stereo::yes,
                                         juce::dsp::Convolution::Trim::no, 0, juce::dsp::Convolution::Normalise::yes);
    }
    convolution.prepare ({ rate, (juce::uint32) block, 2 });
    Input input;
    for (auto _ : state)
    {
        auto* io = input.next();
        juce::dsp::AudioBlock<float> audio (io, 2, (size_t) block);
        convolution.process (juce::dsp::ProcessContextReplacing<float> (audio));
        benchmark::DoNotOptimize (io[0][0]);
    }
    report (state);
}
} // namespace

static void CabinetOurs (benchmark::State& state) { ours (state, false); }
static void CabinetJuce (benchmark::State& state) { juces (state, false); }
static void ReverbOurs (benchmark::State& state) { ours (state, true); }
static void ReverbJuce (benchmark::State& state) { juces (state, true); }
BENCHMARK (CabinetOurs);
BENCHMARK (CabinetJuce);
BENCHMARK (ReverbOurs);
BENCHMARK (ReverbJuce);
BENCHMARK_MAIN();
