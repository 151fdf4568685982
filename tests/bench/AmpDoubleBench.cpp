// The circuit-level "Mesa Double", one channel at a time: stereo, 48 kHz,
// 256-frame blocks, a 1 kHz sine at -20 dBFS, default knobs and gain 10.
//
//   BM_Channel/<case>/table: with every triode table loaded ("x_realtime" is
//     the real-time ratio on one core; "table_hits" the share of triode
//     samples the tables answered). "stereo:1" feeds the same sine to both
//     channels, which channels 2 and 3 run through one core and copy;
//     "stereo:2" feeds the right channel a 1.25 kHz sine, so both cores run;
//     "stereo:0" runs the channel mono.
//   BM_Channel/<case>/direct: the same with no tables (every sample solved).
//   BM_Ch2Part/<part>: channel 2's parts alone, mono (see BM_Ch2Part).
//   BM_RateChange: rebuilding a whole model at 48 kHz after 44.1 kHz
//     (warm-up and re-application included), tables cached or not.
//
// The tables are built once below a temporary folder (the first run takes a
// while) and reused by later runs.

#include <benchmark/benchmark.h>

#include "QNZuvazaAmpDouble.h"
#include "circuit/DualRectifierCh1.h"
#include "circuit/DualRectifierCh2.h"
#include "circuit/DualRectifierCh3.h"
#include "support/BenchInput.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

using namespace MesaDouble3CH;

namespace
{
constexpr float rate = 48000.0f;
constexpr int block = 256;

std::shared_ptr<QNTriodeTableCache> tableCache()
{
    static auto cache = std::make_shared<QNTriodeTableCache> (
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orvo-bench-double-tables"));
    return cache;
}

std::unique_ptr<DualRectifierChannel> makeChannel (int channel, QNTriodeTableCache* cache)
{
    if (channel == 0)
        return std::make_unique<DualRectifierCh1> (rate, cache);
    if (channel == 1)
        return std::make_unique<DualRectifierCh2> (rate, cache);
    return std::make_unique<DualRectifierCh3> (rate, cache);
}

/** The triode solvers of a channel. */
std::vector<triodecc_ip_solver*> solversOf (DualRectifierChannel& ch, int channel)
{
    if (channel == 0)
    {
        auto& c = static_cast<DualRectifierCh1&> (ch);
        return { &c.cleanPath.v1aL.getSolver(), &c.cleanPath.v1aR.getSolver(), &c.cleanPath.v2aL.getSolver(),
                 &c.cleanPath.v2aR.getSolver(), &c.pushedPath.v1aL.getSolver(), &c.pushedPath.v1aR.getSolver(),
                 &c.pushedPath.v2aL.getSolver(), &c.pushedPath.v2aR.getSolver() };
    }
    auto& core = *static_cast<DualRectifierHighGainChannel&> (ch).common;
    return { &core.v1aL.getSolver(), &core.v1aR.getSolver(), &core.v2aL.getSolver(), &core.v2aR.getSolver() };
}

std::vector<triode_cc*> triodesOf (DualRectifierChannel& ch, int channel, bool distinct)
{
    if (channel == 0)
    {
        auto& c = static_cast<DualRectifierCh1&> (ch);
        auto& p = c.clean.load() ? (AmpProcessor&) c.cleanPath : (AmpProcessor&) c.pushedPath;
        if (&p == &c.cleanPath)
            return { &c.cleanPath.v1aL.getTriode(), &c.cleanPath.v1aR.getTriode(), &c.cleanPath.v2aL.getTriode(),
                     &c.cleanPath.v2aR.getTriode() };
        return { &c.pushedPath.v1aL.getTriode(), &c.pushedPath.v1aR.getTriode(), &c.pushedPath.v2aL.getTriode(),
                 &c.pushedPath.v2aR.getTriode() };
    }
    // Channels 2 and 3 run the left stages alone while both channels carry the same signal.
    auto& core = *static_cast<DualRectifierHighGainChannel&> (ch).common;
    if (distinct)
        return { &core.v1aL.getTriode(), &core.v1aR.getTriode(), &core.v2aL.getTriode(), &core.v2aR.getTriode() };
    return { &core.v1aL.getTriode(), &core.v2aL.getTriode() };
}

void BM_Channel (benchmark::State& state)
{
    const int channel = (int) state.range (0), mode = (int) state.range (1);
    const bool tables = state.range (2) != 0, stereo = state.range (3) != 0, distinct = state.range (3) == 2;
    auto cache = tables ? tableCache() : nullptr;
    auto ch = makeChannel (channel, cache.get());
    if (tables)
    {
        cache->waitUntilIdle (-1);
        for (auto* s : solversOf (*ch, channel))
            if (s->table() == nullptr)
                state.SkipWithError ("a table is missing");
    }
    ch->setMode (mode);
    ch->knob (DualRectifierChannel::gainKnob).setValue (10.0f);
    ch->settleGains();

    // The sines repeat every three blocks (768 samples: 16 periods of 1 kHz and 20 of
    // 1.25 kHz), made here once; a block copies its input into place (two kilobytes,
    // timed with it) instead of pausing the timer, whose clock reads cost a few
    // percent of a block on a virtual machine.
    // With ORVO_BENCH_INPUT set (BenchInput.h) they play that signal instead, whole
    // blocks of it in turn, the right channel 7919 samples later when distinct.
    int ring = 3;
    std::vector<float> sourceL (block * ring), sourceR (block * ring);
    for (int i = 0; i < block * ring; ++i)
    {
        const double t = (double) i / rate;
        sourceL[(size_t) i] = 0.1f * (float) std::sin (6.283185307179586 * 1000.0 * t);
        sourceR[(size_t) i] = distinct ? 0.1f * (float) std::sin (6.283185307179586 * 1250.0 * t) : sourceL[(size_t) i];
    }
    if (const auto input = benchinput::load(); ! input.empty())
    {
        ring = std::max (1, (int) (input.size() / (size_t) block));
        sourceL.resize ((size_t) (block * ring));
        sourceR.resize ((size_t) (block * ring));
        for (size_t i = 0; i < sourceL.size(); ++i)
        {
            sourceL[i] = input[i % input.size()];
            sourceR[i] = distinct ? input[(i + 7919) % input.size()] : sourceL[i];
        }
    }
    std::vector<float> l (block), r (block);
    float* io[2] = { l.data(), r.data() };
    int next = 0;
    auto fill = [&]
    {
        std::copy_n (sourceL.begin() + next * block, block, l.begin());
        std::copy_n (sourceR.begin() + next * block, block, r.begin());
        next = (next + 1) % ring;
    };
    auto run = [&]
    {
        if (stereo)
            ch->process (block, io);
        else
            ch->process (block, l.data());
    };
    for (int k = 0; k < 40; ++k)
    {
        fill();
        run();
    }

    for (auto _ : state)
    {
        fill();
        run();
        benchmark::DoNotOptimize (l.data());
    }
    state.counters["x_realtime"] = benchmark::Counter ((double) block / rate, benchmark::Counter::kIsIterationInvariantRate);

    // Table hit rate, sample by sample, outside the timing.
    if (tables)
    {
        long long hits = 0, total = 0;
        const auto triodes = triodesOf (*ch, channel, distinct);
        for (int k = 0; k < 16; ++k)
        {
            fill();
            for (int i = 0; i < block; ++i)
            {
                float* one[2] = { l.data() + i, r.data() + i };
                ch->process (1, one);
                for (auto* t : triodes)
                {
                    ++total;
                    if (auto* table = t->solver.table())
                        hits += table->find ((float) t->a[1], (float) t->a[2], (float) t->a[0]) != nullptr ? 1 : 0;
                }
            }
        }
        state.counters["table_hits"] = total > 0 ? (double) hits / (double) total : 0.0;
    }
}

void channelCases (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "channel", "mode", "tables", "stereo" });
    for (int tables : { 1, 0 })
    {
        for (int m = 0; m < 2; ++m)
            b->Args ({ 0, m, tables, 1 });
        for (int c = 1; c < 3; ++c)
            for (int m = 0; m < 3; ++m)
                b->Args ({ c, m, tables, 1 });
    }
    for (int c = 0; c < 3; ++c)
        b->Args ({ c, 0, 1, 0 });
    for (int c = 1; c < 3; ++c)
        b->Args ({ c, 0, 1, 2 });
}

/** Channel 2's parts alone, mono, a 256-frame block at a time (1024 samples
    for the curves of the core, which runs at four times the rate): a 1 kHz
    sine at a level the part sees in the channel, copied into place before
    each run (the copy, a few kilobytes, is timed with it).
      part 0: V1a's output curves; 1: V2b through its antiderivative; 2: the
      tone stack; 3: the master network; 4: the Modern pre-EQ; 5: the Modern
      post-EQ; 6: the Modern post-EQ with the tone knobs off their middle (at
      the middle, its last four filters pass their input through). */
void BM_Ch2Part (benchmark::State& state)
{
    const int part = (int) state.range (0);
    auto cache = tableCache();
    DualRectifierCh2 ch (rate, cache.get());
    cache->waitUntilIdle (-1);
    ch.knob (DualRectifierChannel::gainKnob).setValue (10.0f);
    if (part == 6)
        for (auto [knob, value] : { std::pair { DualRectifierChannel::bassKnob, 7.0f }, { DualRectifierChannel::midKnob, 3.5f },
                                    { DualRectifierChannel::trebleKnob, 6.0f }, { DualRectifierChannel::presenceKnob, 4.0f } })
            ch.knob (knob).setValue (value);
    ch.settleGains();
    auto& core = *ch.common;
    const bool inCore = part <= 1;
    const int n = inCore ? OversampledCore::factor * block : block;
    const float amplitude = part == 0 ? 40.0f : part == 1 ? 100.0f : 0.1f;
    constexpr int blocks = 16;
    std::vector<float> source ((size_t) (n * blocks)), x ((size_t) n);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = amplitude * (float) std::sin (6.283185307179586 * 1000.0 * (double) i / (inCore ? OversampledCore::factor * rate : rate));
    AntiderivativeCurve::State v2bState;
    int b = 0;
    for (auto _ : state)
    {
        std::copy (source.begin() + (long) n * b, source.begin() + (long) n * (b + 1), x.begin());
        b = (b + 1) % blocks;
        switch (part)
        {
            case 0: core.v1aL.shapeBlock (n, x.data()); break;
            case 1: DualRectifierCh2Ch3Common::curveV2b().process (n, x.data(), v2bState); break;
            case 2: ch.toneStack.process (n, x.data()); break;
            case 3: ch.masterStage.process (n, x.data()); break;
            case 4: ch.preEQ[0]->process (n, x.data()); break;
            default: ch.postEQ[0]->process (n, x.data()); break;
        }
        benchmark::DoNotOptimize (x.data());
    }
}

void BM_RateChange (benchmark::State& state)
{
    const bool tables = state.range (0) != 0;
    auto cache = tables ? tableCache() : nullptr;
    if (tables)
    {
        // Make sure both rates' tables are on disk.
        QNZuvazaAmpDouble warm (cache);
        warm.setSampleRate (48000.0f);
        cache->waitUntilIdle (-1);
    }
    std::unique_ptr<QNZuvazaAmpDouble> model;
    for (auto _ : state)
    {
        state.PauseTiming();
        model.reset();
        model = std::make_unique<QNZuvazaAmpDouble> (cache);
        state.ResumeTiming();
        model->setSampleRate (48000.0f);
    }
}
} // namespace

BENCHMARK (BM_Channel)->Apply (channelCases)->Unit (benchmark::kMicrosecond)->MinTime (0.5);
BENCHMARK (BM_Ch2Part)->ArgName ("part")->DenseRange (0, 6)->Unit (benchmark::kMicrosecond)->MinTime (0.2);
BENCHMARK (BM_RateChange)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_MAIN();
