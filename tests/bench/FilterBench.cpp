// Cost of the kernel's filters against plain loops written here, per sample.
//
//   BM_BiquadFilter       vs BM_PlainDirectFormOne   (biquad, direct form I, double)
//   BM_ButterworthCascade vs BM_PlainDirectFormTwo   (order-6 low-pass, 3 stages, direct form II)
//   BM_ButterworthStereoInStep vs BM_ButterworthStereoOneByOne (both channels of a block)
//   BM_ButterworthGlide: a smoothed design redesigned on every sample of a
//   2048-sample glide; the "core_share_48k" counter is the share of one core
//   (seconds of processing per second of audio) that one filter takes at
//   48 kHz while it glides.
//   BM_Oversampler: the pedals' four-fold resampler (maximum quality, short
//   recursion), up then down over a 256-sample block, per base-rate sample;
//   argument 1 (mono) or 2 (stereo) channels.
//   BM_OversamplerExact: the same for the heads' resampler (maximum quality,
//   exact form), with the high-rate samples scaled between the two ways.

#include <benchmark/benchmark.h>

#include "Butterworth.h"
#include "QNPolyphaseOversampler.h"
#include "QNRBJBiquad.h"

#include <cmath>
#include <vector>

namespace
{
constexpr int blockSize = 512;

std::vector<float> noise()
{
    std::vector<float> x (blockSize);
    unsigned state = 1;
    for (auto& v : x)
    {
        state = state * 1664525u + 1013904223u;
        v = (float) ((double) state / 4294967296.0 - 0.5);
    }
    return x;
}

void perSample (benchmark::State& state)
{
    state.SetItemsProcessed ((int64_t) state.iterations() * blockSize);
}
} // namespace

static void BM_PlainDirectFormOne (benchmark::State& state)
{
    BiquadFilter design (1);
    design.prepare (Peaking, 48000.0f, 1000.0f, 1.0f, 6.0f);
    const auto& s = design.getSection (0);
    const double b0 = s.b0, b1 = s.b1, b2 = s.b2, a1 = s.a1, a2 = s.a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    auto in = noise();
    std::vector<float> out (blockSize);
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const double x = in[(size_t) i];
            const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            out[(size_t) i] = (float) y;
        }
        benchmark::DoNotOptimize (out.data());
        benchmark::ClobberMemory();
    }
    perSample (state);
}
BENCHMARK (BM_PlainDirectFormOne);

static void BM_BiquadFilter (benchmark::State& state)
{
    BiquadFilter filter (1);
    filter.prepare (Peaking, 48000.0f, 1000.0f, 1.0f, 6.0f);
    auto in = noise();
    std::vector<float> out (blockSize);
    for (auto _ : state)
    {
        filter.process (0, in.data(), out.data(), blockSize);
        benchmark::DoNotOptimize (out.data());
        benchmark::ClobberMemory();
    }
    perSample (state);
}
BENCHMARK (BM_BiquadFilter);

static void BM_PlainDirectFormTwo (benchmark::State& state)
{
    Dsp::Butterworth::Design::LowPass<6> design;
    design.setup (6, 48000.0, 2000.0, 1.0);
    const auto& c = design.getCascade();
    double a1[3], a2[3], b0[3], b1[3], b2[3], s1[3] = {}, s2[3] = {};
    for (int k = 0; k < 3; ++k)
    {
        a1[k] = c[k].a1;
        a2[k] = c[k].a2;
        b0[k] = c[k].b0;
        b1[k] = c[k].b1;
        b2[k] = c[k].b2;
    }
    auto data = noise();
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            double x = data[(size_t) i];
            for (int k = 0; k < 3; ++k)
            {
                const double w = x - a1[k] * s1[k] - a2[k] * s2[k];
                x = b0[k] * w + b1[k] * s1[k] + b2[k] * s2[k];
                s2[k] = s1[k];
                s1[k] = w;
            }
            data[(size_t) i] = (float) x;
        }
        benchmark::DoNotOptimize (data.data());
        benchmark::ClobberMemory();
    }
    perSample (state);
}
BENCHMARK (BM_PlainDirectFormTwo);

static void BM_ButterworthCascade (benchmark::State& state)
{
    Dsp::FilterDesign<Dsp::Butterworth::Design::LowPass<6>, 2, Dsp::DirectFormII> filter;
    auto p = filter.getDefaultParams();
    p[0] = 48000.0;
    p[1] = 6;
    p[2] = 2000.0;
    filter.setParams (p);
    auto data = noise();
    for (auto _ : state)
    {
        filter.processMono (blockSize, data.data());
        benchmark::DoNotOptimize (data.data());
        benchmark::ClobberMemory();
    }
    perSample (state);
}
BENCHMARK (BM_ButterworthCascade);

/** Both channels of a stereo block: one after the other through processMono()
    (the baseline), and in step through process(). Per stereo sample frame,
    order 2 (one section, the clippers' smoothing filter) and order 6. */
static void stereoCascade (benchmark::State& state, bool inStep)
{
    Dsp::FilterDesign<Dsp::Butterworth::Design::LowPass<6>, 2, Dsp::DirectFormII> filter;
    auto p = filter.getDefaultParams();
    p[0] = 48000.0;
    p[1] = (double) state.range (0);
    p[2] = 2000.0;
    filter.setParams (p);
    auto left = noise(), right = noise();
    float* io[2] = { left.data(), right.data() };
    for (auto _ : state)
    {
        if (inStep)
            filter.process (blockSize, io);
        else
            for (auto* channel : io)
                filter.processMono (blockSize, channel);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        benchmark::ClobberMemory();
    }
    perSample (state);
}
static void BM_ButterworthStereoOneByOne (benchmark::State& state) { stereoCascade (state, false); }
static void BM_ButterworthStereoInStep (benchmark::State& state) { stereoCascade (state, true); }
BENCHMARK (BM_ButterworthStereoOneByOne)->Arg (2)->Arg (6);
BENCHMARK (BM_ButterworthStereoInStep)->Arg (2)->Arg (6);

static void BM_ButterworthGlide (benchmark::State& state)
{
    using Smoothed = Dsp::SmoothedFilterDesign<Dsp::Butterworth::Design::LowPass<6>, 2, Dsp::DirectFormII>;
    Smoothed filter (2048);
    auto p = filter.getDefaultParams();
    p[0] = 48000.0;
    p[1] = 6;
    p[2] = 500.0;
    filter.setParams (p);
    std::vector<float> left (2048), right (2048);
    float* ch[2] = { left.data(), right.data() };
    bool up = true;
    for (auto _ : state)
    {
        p[2] = up ? 5000.0 : 500.0;
        up = ! up;
        filter.setParams (p); // starts a 2048-sample glide
        filter.process (2048, ch);
        benchmark::DoNotOptimize (left.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed ((int64_t) state.iterations() * 2048);
    // seconds per sample x 48000 samples per second = share of one core
    state.counters["core_share_48k"] = benchmark::Counter ((double) state.iterations() * 2048.0 / 48000.0,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_ButterworthGlide);

static void BM_Oversampler (benchmark::State& state)
{
    constexpr int n = 256;
    const int channels = (int) state.range (0);
    QNPolyphaseOversampler os (512, QNPolyphaseOversampler::Design::maximumQuality (2).withShortRecursion());
    auto left = noise(), right = noise();
    float* io[2] = { left.data(), right.data() };
    for (auto _ : state)
    {
        os.processUp (io, channels, n);
        os.processDown (io, channels, n);
        benchmark::DoNotOptimize (left.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed ((int64_t) state.iterations() * n);
}
BENCHMARK (BM_Oversampler)->Arg (1)->Arg (2);

static void BM_OversamplerExact (benchmark::State& state)
{
    constexpr int n = 256;
    const int channels = (int) state.range (0);
    QNPolyphaseOversampler os (512, QNPolyphaseOversampler::Design::maximumQuality (2));
    auto left = noise(), right = noise();
    float* io[2] = { left.data(), right.data() };
    for (auto _ : state)
    {
        float* const* up = os.processUp (io, channels, n);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < 4 * n; ++i)
                up[c][i] *= 0.999f;
        os.processDown (io, channels, n);
        benchmark::DoNotOptimize (left.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed ((int64_t) state.iterations() * n);
}
BENCHMARK (BM_OversamplerExact)->Arg (1)->Arg (2);

BENCHMARK_MAIN();
