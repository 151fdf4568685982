// Synthesises the four reverb responses the effects rack embeds (Room, Small
// Hall, Hall, Large Hall): stereo, 24-bit, 44100 Hz.
//
//   orvo-reverbgen <output folder>
//
// Each response is seeded noise: sparse early reflections first, then a dense
// tail whose decay is frequency dependent (high frequencies die faster), with
// independent noise per channel. The tail starts at the first sample (nothing
// precedes the onset) and reaches the noise floor before the end.

#include "../orvo-irgen/IRSynthesis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

using namespace irgen;

namespace
{
constexpr int rate = 44100;

struct ReverbModel
{
    const char* file;
    const char* title;
    int frames;
    std::uint64_t seed;
    double reflectionSpreadMs; // where the early reflections lie
    int numReflections;
};

/** Decay time relative to the mid-band decay, by frequency. */
double decayScale (double f)
{
    // 1.15 in the bass, 1 from 500 Hz to 1 kHz, falling to 0.5 at 6 kHz and 0.3 at 16 kHz.
    if (f <= 125.0)
        return 1.15;
    if (f <= 500.0)
        return 1.15 - 0.15 * std::log2 (f / 125.0) / 2.0;
    if (f <= 1000.0)
        return 1.0;
    if (f <= 6000.0)
        return 1.0 - 0.5 * std::log2 (f / 1000.0) / std::log2 (6.0);
    return std::max (0.3, 0.5 - 0.2 * std::log2 (f / 6000.0) / std::log2 (16000.0 / 6000.0));
}

int nextPowerOfTwo (int n)
{
    int p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

/** One channel: the tail as a sum of bands with their own decay, plus the reflections. */
std::vector<double> synthesiseChannel (const ReverbModel& m, double midDecay, Random& random)
{
    const int n = m.frames;
    const int size = nextPowerOfTwo (n);
    std::vector<std::complex<double>> noise ((size_t) size);
    for (int i = 0; i < n; ++i)
        noise[(size_t) i] = { random.gaussian(), 0.0 };
    fft (noise, false);

    // Bands a third of an octave wide from 31.5 Hz to 20 kHz, with raised-cosine
    // crossovers on a log axis so that the bands add up to a flat spectrum.
    std::vector<double> centres;
    for (double f = 31.5; f < 20000.0; f *= std::pow (2.0, 1.0 / 3.0))
        centres.push_back (f);
    std::vector<double> tail ((size_t) n, 0.0);
    std::vector<std::complex<double>> band ((size_t) size);
    const double binHz = (double) rate / size;
    for (size_t b = 0; b < centres.size(); ++b)
    {
        const double logC = std::log2 (centres[b]);
        const double width = 1.0 / 3.0;
        for (int k = 0; k <= size / 2; ++k)
        {
            const double f = std::max (1.0, k * binHz);
            const double d = (std::log2 (f) - logC) / width;
            double w = std::abs (d) < 1.0 ? 0.5 + 0.5 * std::cos (M_PI * d) : 0.0;
            if (b == 0 && d < 0.0)
                w = 1.0;
            if (b + 1 == centres.size() && d > 0.0)
                w = 1.0;
            band[(size_t) k] = noise[(size_t) k] * w;
            if (k > 0 && k < size / 2)
                band[(size_t) (size - k)] = std::conj (band[(size_t) k]);
        }
        fft (band, true);
        const double decay = midDecay * decayScale (centres[b]);
        const double perSample = -6.907755 / (decay * rate); // ln(10^-3) per second of decay
        for (int i = 0; i < n; ++i)
            tail[(size_t) i] += band[(size_t) i].real() * std::exp (perSample * i);
    }

    // The diffuse tail builds up over the first reflections.
    const int buildUp = (int) (m.reflectionSpreadMs * 0.001 * rate);
    for (int i = 0; i < buildUp && i < n; ++i)
        tail[(size_t) i] *= (double) i / buildUp;

    // Sparse early reflections, falling in level, at the onset and after it.
    double level = 4.0;
    for (int r = 0; r < m.numReflections; ++r)
    {
        const int at = r == 0 ? 0 : (int) (random.range (0.05, 1.0) * buildUp);
        const double sign = random.uniform() < 0.5 ? -1.0 : 1.0;
        if (at < n)
            tail[(size_t) at] += sign * level * std::exp (-3.0 * at / std::max (1, buildUp));
        level *= 0.9;
    }

    // Settle at the floor: a half-Hann fade over the last 3 %.
    fadeEnd (tail, std::max (64, n / 33));
    return tail;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: orvo-reverbgen <output folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    const ReverbModel models[] = {
        { "reverb_room.wav", "Room", 41895, 101, 25.0, 10 },
        { "reverb_smallhall.wav", "Small Hall", 70560, 202, 40.0, 12 },
        { "reverb_hall.wav", "Hall", 88201, 303, 55.0, 14 },
        { "reverb_largehall.wav", "Large Hall", 185220, 404, 70.0, 16 },
    };
    for (const auto& m : models)
    {
        const double seconds = (double) m.frames / rate;
        const double midDecay = 0.72 * seconds;
        Random left (m.seed), right (m.seed * 7919 + 13);
        std::vector<std::vector<double>> channels { synthesiseChannel (m, midDecay, left),
                                                    synthesiseChannel (m, midDecay, right) };
        const std::string path = folder + "/" + m.file;
        if (! writeWav24 (path, channels, rate, { { "INAM", m.title }, { "ISFT", "orvo-reverbgen" } }, -3.0))
        {
            std::fprintf (stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
