#pragma once

// Building blocks of the impulse-response generator: a seeded random source,
// magnitude shapes in dB on an FFT grid, minimum-phase reconstruction, and a
// 24-bit WAV writer with a LIST/INFO chunk. Plain C++ so that the tool builds
// and runs in seconds, before anything else of the project.

#include <complex>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace irgen
{
/** Deterministic random numbers: the same seed gives the same responses on every machine. */
class Random
{
public:
    explicit Random (std::uint64_t seed) noexcept : state (seed * 0x9E3779B97F4A7C15ull + 1) {}
    /** Uniform in [0, 1). */
    double uniform() noexcept;
    /** Uniform in [lo, hi). */
    double range (double lo, double hi) noexcept { return lo + (hi - lo) * uniform(); }
    /** Standard normal. */
    double gaussian() noexcept;

private:
    std::uint64_t state;
};

/** In-place radix-2 FFT; size a power of two. inverse scales by 1/N. */
void fft (std::vector<std::complex<double>>& data, bool inverse);

/** A log-magnitude curve on the bins 0..N/2 of an N-point FFT at a rate. */
struct Spectrum
{
    Spectrum (int fftSize, double sampleRate);

    int size;
    double rate;
    std::vector<double> db; // bins 0..size/2

    double frequency (int bin) const noexcept { return bin * rate / size; }

    /** Second-order high-pass at f0 with quality q. */
    void highPass2 (double f0, double q);
    /** Second-order low-pass at f0 with quality q. */
    void lowPass2 (double f0, double q);
    /** First-order low-pass at f0. */
    void lowPass1 (double f0);
    /** Peaking bell of gain dB at f0 with quality q (constant-Q shape on a log axis). */
    void bell (double f0, double gainDb, double q);
    /** Shelf that reaches gainDb below f0 (low) or above f0 (high), half of it at f0. */
    void shelf (double f0, double gainDb, bool low);
    /** Adds a constant. */
    void gain (double gainDb);
};

/** Minimum-phase impulse response of a magnitude curve (real cepstrum),
    the first `length` samples. */
std::vector<double> minimumPhase (const Spectrum& magnitude, int length);

/** Half-Hann fade over the last fadeSamples samples. */
void fadeEnd (std::vector<double>& h, int fadeSamples);

/** Direct convolution (full length of a, truncated to a.size()). */
std::vector<double> convolveTruncated (const std::vector<double>& a, const std::vector<double>& b);

/** A 24-bit PCM RIFF/WAVE file of one or more channels (interleaved on write)
    with a LIST/INFO chunk of (id, text) pairs, scaled so the largest peak is
    at peakDb dBFS. Returns false when the file could not be written. */
bool writeWav24 (const std::string& path, const std::vector<std::vector<double>>& channels, int sampleRate,
                 const std::vector<std::pair<std::string, std::string>>& info, double peakDb);
} // namespace irgen
