// The convolution the room and the reverb play through, against
// JUCE's convolution on the same responses, at 48 kHz in 512-frame stereo
// blocks. "realTime" is seconds of audio processed per second: the ratio of
// the two is the cost of ours against JUCE's.
//
// EngineCabinet/<block> and EngineShared/<block>: the cabinet's partitioned
// engine and the room's (ConvolutionEngine, no tail) on one stereo response of
// 2,205 frames, in host blocks of 64, 256 and 512 frames.
// Transform/shared, /split and /interleaved: one forward and one inverse real
// transform of 512 points through the shared plans (FFTPlan), through FFTW's
// split-form plans, and through its interleaved plans with a split and a merge.

#include "CabinetBody.h"
#include "CabinetPartitionedConvolver.h"
#include "ConvolutionEngine.h"
#include "FFTPlan.h"
#include "ResponseConvolution.h"
#include "support/BenchInput.h"

#include <fftw3.h>

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
// Used by ours(), juces() and report(). The engine benchmarks take their block size from their
// argument instead.
constexpr int block = 512;

/** A cabinet response (stereo, 2,205 frames at 44.1 kHz) or a reverb-like one (3 s of decaying noise). */
juce::AudioBuffer<float> reverbLike()
{
    juce::AudioBuffer<float> h (2, 3 * 48000);
    // The fixed seed gives the same noise on every call, so both convolutions get an identical
    // response.
    juce::Random random (3);
    // The envelope falls to e^-3, about 0.05, after one second and to about e^-9, or 0.0001, at
    // the end of the 144,000 frames.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < h.getNumSamples(); ++i)
            h.setSample (c, i, (random.nextFloat() - 0.5f) * (float) std::exp (-3.0 * i / 48000.0));
    return h;
}

/** Stereo blocks of n frames of noise, or of the signal ORVO_BENCH_INPUT names
    (BenchInput.h: whole blocks of it in turn, the right channel 7919 samples
    later). */
struct Blocks
{
    juce::AudioBuffer<float> source, work;
    int frames = 0, at = 0;
    // work is sized from n and not from frames, because members are initialised in the order of
    // their declaration and frames comes after work.
    explicit Blocks (int n) : frames (n), work (2, n)
    {
        const auto input = benchinput::load();
        // Without an input signal the source is a single block of noise, and next() hands out that
        // same block each time.
        if (input.empty())
        {
            source.setSize (2, n);
            juce::Random random (5);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    source.setSample (c, i, random.nextFloat() - 0.5f);
            return;
        }
        // Only whole blocks are kept, and at least one. With 1,300 samples and n = 512 there are
        // two blocks: the left channel takes samples 0 to 1,023, and the right starts at 7919 %
        // 1300 = 119. A signal shorter than a block is repeated by the modulo.
        const int blocks = std::max (1, (int) input.size() / n);
        source.setSize (2, blocks * n);
        for (int i = 0; i < blocks * n; ++i)
        {
            source.setSample (0, i, input[(size_t) i % input.size()]);
            source.setSample (1, i, input[((size_t) i + 7919) % input.size()]);
        }
    }
    float* const* next()
    {
        // The callers process in place, so each call copies from the untouched source. Otherwise
        // the output of one iteration would be the input of the next.
        for (int c = 0; c < 2; ++c)
            work.copyFrom (c, 0, source, c, at, frames);
        // The source is a whole number of blocks long, so the position returns to exactly 0 and a
        // copy never runs past the end.
        at = (at + frames) % source.getNumSamples();
        return work.getArrayOfWritePointers();
    }
};

void report (benchmark::State& state)
{
    // Audio seconds over elapsed time: 1,000 iterations are 1,000 * 512 / 48,000 = 10.67 s of
    // audio, and if they take 0.1 s the factor is about 107.
    state.counters["realTime"] = benchmark::Counter ((double) state.iterations() * block / rate, benchmark::Counter::kIsRate);
}

void ours (benchmark::State& state, bool reverb)
{
    // Declared before the convolution, which is built on it, so it is destroyed after it.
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
    Blocks input { block };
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
    // The reverb case splits the response non-uniformly with a head of 4,096, the same figure that
    // ours() passes. The cabinet case uses the zero-latency uniform form.
    juce::dsp::Convolution convolution = reverb ? juce::dsp::Convolution (juce::dsp::Convolution::NonUniform { 4096 }, queue)
                                                : juce::dsp::Convolution (juce::dsp::Convolution::Latency { 0 }, queue);
    if (reverb)
        convolution.loadImpulseResponse (reverbLike(), rate, juce::dsp::Convolution::Stereo::yes,
                                         juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::yes);
    else
    {
        const auto& cabinet = CabinetBody::responseTable()[9];
        // The size 0 asks JUCE for the whole response, and Trim::no keeps any silence at its ends,
        // so the length convolved isn't shortened.
        convolution.loadImpulseResponse (cabinet.data, (size_t) cabinet.size, juce::dsp::Convolution::Stereo::yes,
                                         juce::dsp::Convolution::Trim::no, 0, juce::dsp::Convolution::Normalise::yes);
    }
    // Loading before prepare() makes JUCE have the response active from the first process() call.
    // Loaded afterwards, it would be swapped in from the background while the loop is already
    // being timed.
    convolution.prepare ({ rate, (juce::uint32) block, 2 });
    Blocks input { block };
    for (auto _ : state)
    {
        auto* io = input.next();
        // The block only wraps the channel pointers, and the replacing context writes back into
        // them, so this side works in place as ours() does.
        juce::dsp::AudioBlock<float> audio (io, 2, (size_t) block);
        convolution.process (juce::dsp::ProcessContextReplacing<float> (audio));
        benchmark::DoNotOptimize (io[0][0]);
    }
    report (state);
}

/** A cabinet-like stereo response: 2,205 frames of decaying noise. */
juce::AudioBuffer<float> cabinetLike()
{
    juce::AudioBuffer<float> h (2, 2205);
    juce::Random random (7);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < h.getNumSamples(); ++i)
            h.setSample (c, i, (random.nextFloat() - 0.5f) * (float) std::exp (-8.0 * i / 2205.0));
    return h;
}


void reportFrames (benchmark::State& state, int frames)
{
    state.counters["realTime"] = benchmark::Counter ((double) state.iterations() * frames / rate, benchmark::Counter::kIsRate);
}

void EngineCabinet (benchmark::State& state)
{
    const int n = (int) state.range (0);
    const auto response = CabinetPartitionedConvolver::makeResponse (cabinetLike());
    CabinetPartitionedConvolver engine;
    // The engine is told only how many partitions to hold. The response stays outside it and is
    // passed to each process() call, so it must outlive the loop.
    engine.prepare (response.numPartitions);
    Blocks blocks (n);
    for (auto _ : state)
    {
        auto* io = blocks.next();
        engine.process (response, n, io, io, 2);
        benchmark::DoNotOptimize (io[0][0]);
    }
    reportFrames (state, n);
}

void EngineShared (benchmark::State& state)
{
    const int n = (int) state.range (0);
    // Here the block size goes into the constructor, so the engine is built for the host block
    // being measured, with no tail.
    ConvolutionEngine engine (cabinetLike(), n, 0);
    Blocks blocks (n);
    for (auto _ : state)
    {
        auto* io = blocks.next();
        engine.process (io, io, 2, n);
        benchmark::DoNotOptimize (io[0][0]);
    }
    reportFrames (state, n);
}

void TransformShared (benchmark::State& state)
{
    const auto& plan = FFTPlan::get (512);
    // A real transform of 512 points has 512 / 2 + 1 = 257 distinct bins. The scratch size is the
    // plan's own figure.
    auto time = FFTPlan::allocate (512), re = FFTPlan::allocate (257), im = FFTPlan::allocate (257),
         work = FFTPlan::allocate ((size_t) plan.workSize());
    for (int i = 0; i < 256; ++i)
        time[(size_t) i] = std::sin ((float) i);
    for (auto _ : state)
    {
        plan.forward (time.get(), re.get(), im.get(), work.get());
        plan.inverse (re.get(), im.get(), time.get(), work.get());
        // A forward and an inverse transform without scaling multiply the signal by 512. Dividing
        // it out keeps the level steady over the iterations, which feed on their own output; the
        // other two transform benchmarks pay for the same loop.
        for (int i = 0; i < 512; ++i)
            time[(size_t) i] *= 1.0f / 512.0f;
        benchmark::DoNotOptimize (time[0]);
    }
}

void TransformSplit (benchmark::State& state)
{
    auto time = FFTPlan::allocate (512), re = FFTPlan::allocate (257), im = FFTPlan::allocate (257);
    fftwf_iodim dim { 512, 1, 1 };
    // One dimension with no outer loop: a single transform of 512 points at stride 1. The plan is
    // tied to these three arrays, which have to stay in place until the last execute.
    const auto forward = fftwf_plan_guru_split_dft_r2c (1, &dim, 0, nullptr, time.get(), re.get(), im.get(), FFTW_ESTIMATE);
    // FFTW may overwrite re and im during the inverse. That does no harm, since the next forward
    // transform fills them again.
    const auto backward = fftwf_plan_guru_split_dft_c2r (1, &dim, 0, nullptr, re.get(), im.get(), time.get(),
                                                         FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    for (int i = 0; i < 256; ++i)
        time[(size_t) i] = std::sin ((float) i);
    for (auto _ : state)
    {
        fftwf_execute (forward);
        fftwf_execute (backward);
        for (int i = 0; i < 512; ++i)
            time[(size_t) i] *= 1.0f / 512.0f;
        benchmark::DoNotOptimize (time[0]);
    }
    fftwf_destroy_plan (forward);
    fftwf_destroy_plan (backward);
}

void TransformInterleaved (benchmark::State& state)
{
    float* time = fftwf_alloc_real (512);
    auto* bins = fftwf_alloc_complex (257);
    // 257 bins rounded up to a multiple of eight; the loops touch the first 257.
    auto re = FFTPlan::allocate (264), im = FFTPlan::allocate (264);
    const auto forward = fftwf_plan_dft_r2c_1d (512, time, bins, FFTW_ESTIMATE);
    const auto backward = fftwf_plan_dft_c2r_1d (512, bins, time, FFTW_ESTIMATE);
    // fftwf_alloc_real doesn't clear its memory, so the second half is set to zero explicitly.
    for (int i = 0; i < 512; ++i)
        time[i] = i < 256 ? std::sin ((float) i) : 0.0f;
    for (auto _ : state)
    {
        fftwf_execute (forward);
        // Splitting the bins and merging them again is what code working on separate real and
        // imaginary arrays pays for FFTW's interleaved layout, so both loops belong in the timing.
        for (int k = 0; k < 257; ++k)
        {
            re[(size_t) k] = bins[k][0];
            im[(size_t) k] = bins[k][1];
        }
        for (int k = 0; k < 257; ++k)
        {
            bins[k][0] = re[(size_t) k];
            bins[k][1] = im[(size_t) k];
        }
        fftwf_execute (backward);
        for (int i = 0; i < 512; ++i)
            time[i] *= 1.0f / 512.0f;
        benchmark::DoNotOptimize (time[0]);
    }
    fftwf_destroy_plan (forward);
    fftwf_destroy_plan (backward);
    // Memory from FFTW's allocators has to go back through fftwf_free, after the plans that refer
    // to it are destroyed.
    fftwf_free (time);
    fftwf_free (bins);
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
BENCHMARK (EngineCabinet)->Arg (64)->Arg (256)->Arg (512);
BENCHMARK (EngineShared)->Arg (64)->Arg (256)->Arg (512);
BENCHMARK (TransformShared)->Name ("Transform/shared");
BENCHMARK (TransformSplit)->Name ("Transform/split");
BENCHMARK (TransformInterleaved)->Name ("Transform/interleaved");
BENCHMARK_MAIN();
