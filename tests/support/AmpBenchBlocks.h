#pragma once

#include "QNAmpModule.h"
#include "support/BenchInput.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

// What the amplifier benchmarks feed their units: 48 kHz in 256-frame
// blocks of noise (or of the signal ORVO_BENCH_INPUT names: BenchInput.h),
// and the real-time factor they report.

namespace ampbench
{
constexpr double rate = 48000.0;
constexpr int block = 256;

/** Noise at a level, one fresh block per call (processing in place must not
    feed back). The right channel reads the same second of noise 7919 samples
    later; both are copied from one unrolled run, so the copy costs the
    measured units next to nothing. */
struct Noise
{
    static constexpr size_t rightOffset = 7919;
    std::vector<float> unrolled, left, right;
    size_t position = 0;
    /** Noise peaking at the amplitude; with an amplitude above 0, the signal
        ORVO_BENCH_INPUT names instead, when it names one. */
    explicit Noise (float amplitude) : left (block), right (block)
    {
        std::vector<float> once = amplitude > 0.0f ? benchinput::load() : std::vector<float>();
        if (once.empty())
        {
            once.resize ((size_t) rate);
            std::mt19937 random (11);
            std::uniform_real_distribution<float> dist (-amplitude, amplitude);
            for (auto& v : once)
                v = dist (random);
        }
        length = once.size();
        unrolled.resize (length + rightOffset + block);
        for (size_t i = 0; i < unrolled.size(); ++i)
            unrolled[i] = once[i % length];
    }
    void next()
    {
        std::copy_n (unrolled.begin() + (long) position, block, left.begin());
        std::copy_n (unrolled.begin() + (long) (position + rightOffset), block, right.begin());
        position = (position + block) % length;
    }
    size_t length = 0;
};

inline void processBlock (AmpProcessor& unit, Noise& n, bool stereo)
{
    n.next();
    if (stereo)
    {
        float* io[2] = { n.left.data(), n.right.data() };
        unit.process (block, io);
    }
    else
        unit.process (block, n.left.data());
}

/** "realTime": seconds of audio processed per second. */
inline void report (benchmark::State& state)
{
    state.counters["realTime"] = benchmark::Counter ((double) state.iterations() * block / rate, benchmark::Counter::kIsRate);
}

/** Times blocks of silence that follow 1 s at 0 dBFS (repeated, untimed, every
    10 s of silence), with or without the flush of denormals the plug-in runs
    under. */
inline void timeSilence (benchmark::State& state, AmpProcessor& unit, bool flush)
{
    Noise loud (1.0f), silence (0.0f);
    std::unique_ptr<juce::ScopedNoDenormals> noDenormals;
    if (flush)
        noDenormals = std::make_unique<juce::ScopedNoDenormals>();
    const int loudBlocks = (int) rate / block, silentBlocks = 10 * (int) rate / block;
    int silent = silentBlocks;
    for (auto _ : state)
    {
        if (silent == silentBlocks)
        {
            state.PauseTiming();
            for (int i = 0; i < loudBlocks; ++i)
                processBlock (unit, loud, false);
            silent = 0;
            state.ResumeTiming();
        }
        processBlock (unit, silence, false);
        benchmark::DoNotOptimize (silence.left.data());
        ++silent;
    }
    report (state);
}

/** Times one block after another of the noise, after 200 untimed blocks. */
inline void timeBlocks (benchmark::State& state, AmpProcessor& unit, float amplitude, bool stereo)
{
    Noise noise (amplitude);
    juce::ScopedNoDenormals noDenormals;
    for (int i = 0; i < 200; ++i)
        processBlock (unit, noise, stereo);
    for (auto _ : state)
    {
        processBlock (unit, noise, stereo);
        benchmark::DoNotOptimize (noise.left.data());
    }
    report (state);
}
} // namespace ampbench
