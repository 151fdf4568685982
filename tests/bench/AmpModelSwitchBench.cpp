// Switching the amplifier stage into and out of "Mesa Double" at 48 kHz in
// 256-frame blocks: for 0.2 s after each switch both models run (0.1 s
// warm-up of the new one, 0.1 s crossfade). Each block is timed on the
// thread's CPU clock, so other load on the machine does not count.
//
//   BM_MesaDoubleSwitch: per iteration one switch from "57 Tweed" into
//     "Mesa Double" and one back out, each followed by 0.3 s of blocks.
//     Counters: steady_us (mean block of "Mesa Double" playing alone),
//     worst_in_us / worst_out_us (the slowest block after each switch),
//     ratio_in / ratio_out (worst block over the steady block), and
//     worst_x_realtime (block length over the slowest block: above 1 is
//     within real time on one core).
//
// The triode tables are built once below a fixed temporary folder (the first
// run takes a while) and found there by later runs; every other folder the
// stage touches points there too.

#include <benchmark/benchmark.h>

#include "QNZuvazaAmpModule.h"
#include "circuit/DualRectifierCh1.h"
#include "circuit/DualRectifierHighGainChannel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>
#include <vector>

namespace
{
constexpr float rate = 48000.0f;
constexpr int block = 256;
constexpr int tweed = 0, mesaDouble = 5;

void useTemporaryFolders()
{
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orvo-bench-switch");
    for (auto [name, sub] : { std::pair { "NORVIK_APPS_DIR", "Applications" }, { "XDG_DATA_HOME", "data" },
                              { "XDG_CONFIG_HOME", "config" }, { "XDG_CACHE_HOME", "cache" }, { "HOME", "home" } })
    {
        root.getChildFile (sub).createDirectory();
        ::setenv (name, root.getChildFile (sub).getFullPathName().toRawUTF8(), 1);
    }
}

double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

/** True when every triode stage of the model's three channels has its table. */
bool tablesLoaded (QNZuvazaAmpDouble& model)
{
    using namespace MesaDouble3CH;
    auto& c1 = static_cast<DualRectifierCh1&> (model.channel (0));
    std::vector<triodecc_ip_solver*> solvers { &c1.cleanPath.v1aL.getSolver(),  &c1.cleanPath.v1aR.getSolver(),
                                               &c1.cleanPath.v2aL.getSolver(),  &c1.cleanPath.v2aR.getSolver(),
                                               &c1.pushedPath.v1aL.getSolver(), &c1.pushedPath.v1aR.getSolver(),
                                               &c1.pushedPath.v2aL.getSolver(), &c1.pushedPath.v2aR.getSolver() };
    for (int c = 1; c < 3; ++c)
    {
        auto& core = *static_cast<DualRectifierHighGainChannel&> (model.channel (c)).common;
        for (auto* s : { &core.v1aL.getSolver(), &core.v1aR.getSolver(), &core.v2aL.getSolver(), &core.v2aR.getSolver() })
            solvers.push_back (s);
    }
    return std::all_of (solvers.begin(), solvers.end(), [] (auto* s) { return s->table() != nullptr; });
}

/** A fresh tone block for every call (processing in place must not feed back). */
struct Signal
{
    std::vector<float> left = std::vector<float> (block), right = std::vector<float> (block);
    float* io[2] { left.data(), right.data() };
    long long frame = 0;
    float* const* next()
    {
        for (int i = 0; i < block; ++i)
            left[(size_t) i] = right[(size_t) i] =
                0.1f * (float) std::sin (6.283185307179586 * 220.0 * (double) (frame + i) / rate);
        frame += block;
        return io;
    }
};

/** CPU seconds of one block of the stage. */
double timedBlock (QNZuvazaAmpModule& stage, Signal& s)
{
    auto* io = s.next();
    const double start = threadSeconds();
    stage.process (block, io);
    const double seconds = threadSeconds() - start;
    benchmark::DoNotOptimize (s.left.data());
    return seconds;
}

void BM_MesaDoubleSwitch (benchmark::State& state)
{
    useTemporaryFolders();
    QNZuvazaAmpModule stage;
    stage.setSampleRate (rate);
    stage.setEnabled (true);
    Signal s;

    // Play the model until its tables are in (built once, then found on disk).
    stage.setAmpType (mesaDouble);
    for (int waited = 0; ! tablesLoaded (stage.ampDouble); ++waited)
    {
        if (waited > 6000)
        {
            state.SkipWithError ("the triode tables did not arrive");
            return;
        }
        stage.process (block, s.next());
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }

    const int settle = (int) (0.3f * rate) / block + 1;
    for (int i = 0; i < settle; ++i)
        stage.process (block, s.next());
    double steady = 0.0;
    constexpr int steadyBlocks = 400;
    for (int i = 0; i < steadyBlocks; ++i)
        steady += timedBlock (stage, s);
    steady /= steadyBlocks;

    stage.setAmpType (tweed);
    for (int i = 0; i < settle; ++i)
        stage.process (block, s.next());

    double worstIn = 0.0, worstOut = 0.0;
    for (auto _ : state)
    {
        for (auto [model, worst] : { std::pair { mesaDouble, &worstIn }, std::pair { tweed, &worstOut } })
        {
            stage.setAmpType (model);
            for (int i = 0; i < settle; ++i)
                *worst = std::max (*worst, timedBlock (stage, s));
        }
    }

    const double blockSeconds = block / (double) rate;
    state.counters["steady_us"] = steady * 1.0e6;
    state.counters["worst_in_us"] = worstIn * 1.0e6;
    state.counters["worst_out_us"] = worstOut * 1.0e6;
    state.counters["ratio_in"] = worstIn / steady;
    state.counters["ratio_out"] = worstOut / steady;
    state.counters["worst_x_realtime"] = blockSeconds / std::max (worstIn, worstOut);
}
} // namespace

BENCHMARK (BM_MesaDoubleSwitch)->Unit (benchmark::kMillisecond)->Iterations (8);
BENCHMARK_MAIN();
