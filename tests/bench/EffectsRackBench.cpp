// The effects rack at 48 kHz in 256-frame blocks on one core.
// "realTime" is seconds of audio processed per second: the real-time factor.
//
//   taskset -c 2 build/tests/bench_EffectsRackBench

#include "QNFxModuleV1.h"
#include "QNGDspSettings.h"
#include "QNGParameterRowNames.h"
#include "QNParameterList.h"
#include "support/StoredParameterRows.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace
{
constexpr double benchRate = 48000.0;
constexpr int benchBlock = 256;

struct Tone
{
    std::vector<float> source, left, right;
    float* io[2];
    Tone() : source (benchBlock), left (benchBlock), right (benchBlock)
    {
        io[0] = left.data();
        io[1] = right.data();
        for (int i = 0; i < benchBlock; ++i)
            source[(size_t) i] = 0.3f * std::sin (0.05f * (float) i) + 0.1f * std::sin (0.31f * (float) i);
    }
    juce::dsp::AudioBlock<float> next()
    {
        std::copy (source.begin(), source.end(), left.begin());
        std::copy (source.begin(), source.end(), right.begin());
        return juce::dsp::AudioBlock<float> (io, 2, (size_t) benchBlock);
    }
};

void reportRate (benchmark::State& state)
{
    state.counters["realTime"] = benchmark::Counter ((double) state.iterations() * benchBlock / benchRate,
                                                     benchmark::Counter::kIsRate);
}

/** A rack at 48 kHz: compressor, eight active bands, six lines with both cuts; the reverb as asked. */
struct BenchRack
{
    StoredParameterRows rows;
    QNGDspSettings settings { rows };
    std::unique_ptr<QNFxModuleV1> rack;

    BenchRack (bool heavy, int reverbIndex)
    {
        rows.setParameter (QNGRow::fxBypassed, 1.0f);
        rows.setParameter (QNGRow::fxCompToggle, 1.0f);
        rows.setParameter (QNGRow::fxDelayToggle, 1.0f);
        rack = std::make_unique<QNFxModuleV1> (&settings);
        auto& r = *rack;
        r.reInit (44100.0);
        r.compressor.setSampleRate (benchRate);
        r.delay.setSampleRate (benchRate);
        r.eq.setSampleRate ((float) benchRate);
        r.reverb.prepareToPlay (benchRate, 512);
        r.compressor.setThreshold (-24.0f);
        r.compressor.setRatio (4.0f);
        r.compressor.rmsDetection = heavy;
        r.compressor.autoReleaseOn = heavy;
        r.compressor.autoGain = heavy;

        const int types[8] = { 0, 1, 2, 2, 2, 2, 3, 4 };
        const float frequencies[8] = { 60.0f, 150.0f, 400.0f, 900.0f, 2000.0f, 4000.0f, 7000.0f, 15000.0f };
        for (int b = 0; b < 8; ++b)
        {
            r.eq.setParam (b, eqFrequency, frequencies[b]);
            r.eq.setParam (b, eqGain, b % 2 == 0 ? 4.0f : -4.0f);
            r.eq.setParam (b, eqOrder, heavy ? 6.0f : 2.0f);
            r.eq.setParam (b, eqType, (float) types[b]);
            r.eq.setParam (b, eqActivated, 1.0f);
            r.eq.setParam (b, eqEnabled, 1.0f);
        }
        r.eq.isOn = true;

        r.updateBPM (120.0, 4);
        r.delay.setNoteValue (4);
        for (int n = 0; n < 6; ++n)
        {
            r.delay.setTimeFactor (n, 1 + n);
            auto& line = r.delay.lines[(size_t) n];
            line.highCutFrequency = 6000.0f;
            line.initHighCutFilter();
            line.lowCutFrequency = 150.0f;
            line.initLowCutFilter();
            line.highCutOn = line.lowCutOn = true;
            line.activated = line.enabled = true;
        }
        r.delay.updateInstanceNumber_();

        if (reverbIndex >= 0)
        {
            r.reverb.setResponseIndex (reverbIndex);
            r.reverb.setOn (true);
            // The engine takes its response on its own thread.
            Tone t;
            for (int wait = 0; wait < 200000 && r.reverb.getCurrentResponseSize() < 1000; ++wait)
            {
                auto b = t.next();
                juce::dsp::ProcessContextReplacing<float> c (b);
                r.processBlock (c);
                std::this_thread::yield();
            }
        }
        r.runPendingWork();
        Tone t;
        for (int i = 0; i < 400; ++i)
        {
            auto b = t.next();
            juce::dsp::ProcessContextReplacing<float> c (b);
            r.processBlock (c);
        }
    }
};

void runRackBench (benchmark::State& state, bool heavy, int reverbIndex)
{
    BenchRack bench (heavy, reverbIndex);
    Tone t;
    juce::ScopedNoDenormals noDenormals;
    for (auto _ : state)
    {
        auto b = t.next();
        juce::dsp::ProcessContextReplacing<float> c (b);
        bench.rack->processBlock (c);
        benchmark::DoNotOptimize (t.left.data());
    }
    reportRate (state);
}
} // namespace

/** Compressor (peak, manual release), eight bands (order-2 high- and low-pass, two shelves, four bells), six lines with both cuts. */
static void RackWithoutReverb (benchmark::State& state) { runRackBench (state, false, -1); }
BENCHMARK (RackWithoutReverb);

/** The heaviest settings: RMS detection with automatic release and gain, order-6 cuts, six lines. */
static void RackHeaviestWithoutReverb (benchmark::State& state) { runRackBench (state, true, -1); }
BENCHMARK (RackHeaviestWithoutReverb);

/** The whole rack with the Large Hall. */
static void WholeRackLargeHall (benchmark::State& state) { runRackBench (state, false, 3); }
BENCHMARK (WholeRackLargeHall);

/** The spectrum history, both sides: collection on the audio thread plus the worker's analysis. */
static void SpectrumHistoryBothSides (benchmark::State& state)
{
    QNEQV1 eq;
    eq.setSampleRate ((float) benchRate);
    Tone t;
    for (auto _ : state)
    {
        auto b = t.next();
        eq.updateHistory (b, true);
        eq.updateHistory (b, false);
        eq.analysePending();
        std::vector<EQHistoryData> in (501), out (501);
        while (eq.getHistoryData (in, out)) {}
        benchmark::DoNotOptimize (t.left.data());
    }
    reportRate (state);
}
BENCHMARK (SpectrumHistoryBothSides);

/** The calling thread's CPU time: the audio thread's own work, whatever the
    rack's worker (woken by the spectrum feed) does meanwhile on the same core. */
static double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

/** Pairs of stretches of 16 blocks, one with the display feeds off and one
    with them on (in turn off first and on first, so that neither always
    follows the other), timed by the audio thread's own CPU time; drain
    empties the rings before each stretch, as the pages do. "feedOverhead"
    is the median of the pairs' differences (on - off) over the median
    block time with the feeds off: the two stretches of a pair run within a
    millisecond of each other, so a change of the machine's pace cancels out
    of their difference, and a pair the machine interrupted lies in the tail
    the median leaves out. */
static void feedsOnVersusOff (benchmark::State& state, QNFxModuleV1& rack, const std::function<void (bool)>& setFeeds,
                              const std::function<void()>& drain)
{
    Tone t;
    juce::ScopedNoDenormals noDenormals;
    auto stretch = [&] (bool on) {
        setFeeds (on);
        drain();
        const double start = threadSeconds();
        for (int i = 0; i < 16; ++i)
        {
            auto b = t.next();
            juce::dsp::ProcessContextReplacing<float> c (b);
            rack.processBlock (c);
            benchmark::DoNotOptimize (t.left.data());
        }
        return (threadSeconds() - start) / 16.0;
    };
    std::vector<double> offs, ons, differences;
    for (auto* v : { &offs, &ons, &differences })
        v->reserve ((size_t) state.max_iterations);
    bool onFirst = false;
    for (auto _ : state)
    {
        double times[2];
        times[onFirst ? 1 : 0] = stretch (onFirst);
        times[onFirst ? 0 : 1] = stretch (! onFirst);
        onFirst = ! onFirst;
        offs.push_back (times[0]);
        ons.push_back (times[1]);
        differences.push_back (times[1] - times[0]);
    }
    auto median = [] (std::vector<double>& v) {
        if (v.empty())
            return 0.0;
        std::nth_element (v.begin(), v.begin() + (long) v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    const double off = median (offs), onTime = median (ons), difference = median (differences);
    state.counters["offMicrosPerBlock"] = off * 1.0e6;
    state.counters["onMicrosPerBlock"] = onTime * 1.0e6;
    state.counters["feedOverhead"] = off > 0.0 ? difference / off : 0.0;
    // The 95 % interval of the median difference, from the order statistics
    // (no assumption on their distribution): what one run can tell apart.
    if (differences.size() >= 16 && off > 0.0)
    {
        std::sort (differences.begin(), differences.end());
        const double n = (double) differences.size(), half = 0.98 * std::sqrt (n);
        const auto at = [&] (double rank) { return differences[(size_t) std::clamp (rank, 0.0, n - 1.0)] / off; };
        state.counters["feedOverheadLow95"] = at (std::floor (n / 2.0 - half));
        state.counters["feedOverheadHigh95"] = at (std::ceil (n / 2.0 + half));
    }
}

/** One run: the rack's block (as RackWithoutReverb) with the compressor's and
    the equaliser's display feeds on and off. */
static void RackDisplayFeedsOnVersusOff (benchmark::State& state)
{
    BenchRack bench (false, -1);
    auto& rack = *bench.rack;
    std::vector<EQHistoryData> in (1002), out (1002);
    feedsOnVersusOff (
        state, rack,
        [&] (bool on) {
            rack.compressor.history.historyEnabled = on;
            rack.eq.historyEnabled = on;
        },
        [&] {
            auto& h = rack.compressor.history;
            for (auto* ring : std::initializer_list<QNWaveSimple*> { &h.gainReduction, &h.inputLeft, &h.inputRight, &h.outputLeft,
                                                                     &h.outputRight, &rack.eq.leftLevels, &rack.eq.rightLevels })
                ring->discardReady();
            rack.eq.analysePending();
            while (rack.eq.getHistoryData (in, out)) {}
        });
}
BENCHMARK (RackDisplayFeedsOnVersusOff)->Iterations (8000);

/** One run: the whole rack with the Large Hall (as WholeRackLargeHall) with
    the delay's display feed (input, output and send levels) and the reverb's
    meters on and off. */
static void RackDelayReverbFeedsOnVersusOff (benchmark::State& state)
{
    BenchRack bench (false, 3);
    auto& rack = *bench.rack;
    if (rack.reverb.getCurrentResponseSize() < 1000)
        return state.SkipWithError ("the reverb has no response");
    feedsOnVersusOff (
        state, rack,
        [&] (bool on) {
            rack.delay.history.historyEnabled = on;
            rack.reverb.metersOn = on;
        },
        [&] {
            auto& h = rack.delay.history;
            for (auto* ring : std::initializer_list<QNWaveSimple*> { &h.inputLeft, &h.inputRight, &h.outputLeft, &h.outputRight,
                                                                     &h.sendLeft, &h.sendRight, &rack.reverb.meters[0],
                                                                     &rack.reverb.meters[1], &rack.reverb.meters[2],
                                                                     &rack.reverb.meters[3] })
                ring->discardReady();
        });
}
BENCHMARK (RackDelayReverbFeedsOnVersusOff)->Iterations (8000);

BENCHMARK_MAIN();
