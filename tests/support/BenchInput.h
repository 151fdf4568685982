#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

// The signal the amplifier, pedal and cabinet benchmarks play when
// ORVO_BENCH_INPUT names one, so that a comparison with another simulator can
// feed both sides the same signal (tools/bench-peer-units.sh):
//   "noise": one second of uniform noise peaking at -12 dBFS (seeded, the same
//            as tools/lv2-peer-bench plays without a file);
//   a path:  a file of 32-bit float mono samples at 48 kHz (a guitar's DI),
//            played from its start and again when it ends.
// Unset, each benchmark plays its own input.

namespace benchinput
{
/** The samples ORVO_BENCH_INPUT names; empty when it is unset. A file that
    cannot be read, or holds no samples, ends the program with a message. */
inline std::vector<float> load()
{
    const char* name = std::getenv ("ORVO_BENCH_INPUT");
    std::vector<float> samples;
    if (name == nullptr || *name == 0)
        return samples;
    if (std::strcmp (name, "noise") == 0)
    {
        std::mt19937 random (11);
        std::uniform_real_distribution<float> dist (-0.25f, 0.25f);
        samples.resize (48000);
        for (auto& v : samples)
            v = dist (random);
        return samples;
    }
    if (std::FILE* f = std::fopen (name, "rb"))
    {
        float buffer[4096];
        for (size_t n; (n = std::fread (buffer, sizeof (float), 4096, f)) > 0;)
            samples.insert (samples.end(), buffer, buffer + n);
        std::fclose (f);
    }
    if (samples.empty())
    {
        std::fprintf (stderr, "ORVO_BENCH_INPUT: no samples in %s\n", name);
        std::exit (1);
    }
    return samples;
}
} // namespace benchinput
