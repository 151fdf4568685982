/*
 * Turns magnitude curves into impulse responses and saves them as 24-bit WAV files. The Spectrum
 * shapes add decibels to the same bins, so they combine like filters in series and in whatever
 * order they are called. minimumPhase then reads the finished curve and makes samples from it with
 * three passes of fft, after which convolveTruncated and fadeEnd work on plain sample vectors.
 * writeWav24 comes last, since it sets the level from the largest sample it is given. Random
 * stands apart and carries its own state.
 */
#include "IRSynthesis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace irgen
{
namespace
{
    constexpr double pi = 3.14159265358979323846;
    constexpr double floorDb = -240.0;

    // Zero power, as at bin 0 of a high-pass, becomes -240 dB instead of minus infinity, so later
    // sums stay finite.
    double toDb (double power) { return power > 0.0 ? 10.0 * std::log10 (power) : floorDb; }

    void put32 (std::string& s, std::uint32_t v)
    {
        // Lowest byte first whatever the machine's byte order: 0x01020304 is stored as 04 03 02
        // 01.
        for (int i = 0; i < 4; ++i)
            s.push_back ((char) ((v >> (8 * i)) & 0xff));
    }

    void put16 (std::string& s, std::uint16_t v)
    {
        s.push_back ((char) (v & 0xff));
        s.push_back ((char) (v >> 8));
    }
} // namespace

//==============================================================================
double Random::uniform() noexcept
{
    // splitmix64: identical sequences everywhere, unlike the standard distributions.
    state += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits divided by 2^53, so the largest result is just under 1.
    return (double) (z >> 11) * (1.0 / 9007199254740992.0);
}

double Random::gaussian() noexcept
{
    // uniform() may return 0, whose logarithm is infinite; the lower bound keeps the result
    // finite. Each call takes two draws.
    const double u1 = std::max (uniform(), 1.0e-300);
    const double u2 = uniform();
    return std::sqrt (-2.0 * std::log (u1)) * std::cos (2.0 * pi * u2);
}

//==============================================================================
void fft (std::vector<std::complex<double>>& a, bool inverse)
{
    const size_t n = a.size();
    // Reorders into bit-reversed positions, with j counting from the top bit down: for n = 8, i =
    // 1, 2, 3 give j = 4, 2, 6. The test i < j swaps each pair once.
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (a[i], a[j]);
    }

    // Each pass joins neighbouring transforms of len / 2 points into one of len, which needs n to
    // be a power of two.
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const double angle = 2.0 * pi / (double) len * (inverse ? 1.0 : -1.0);
        const std::complex<double> step (std::cos (angle), std::sin (angle));
        for (size_t i = 0; i < n; i += len)
        {
            std::complex<double> w (1.0, 0.0);
            for (size_t k = 0; k < len / 2; ++k)
            {
                const auto u = a[i + k];
                const auto v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }

    if (inverse)
        for (auto& x : a)
            x /= (double) n;
}

//==============================================================================
Spectrum::Spectrum (int fftSize, double sampleRate) : size (fftSize), rate (sampleRate), db ((size_t) fftSize / 2 + 1, 0.0) {}

void Spectrum::highPass2 (double f0, double q)
{
    for (size_t k = 0; k < db.size(); ++k)
    {
        // w is the frequency relative to f0. At w = 1 the power is q squared, so q = 0.7 gives
        // about -3.1 dB there.
        const double w = frequency ((int) k) / f0, w2 = w * w;
        db[k] += toDb (w2 * w2 / ((1.0 - w2) * (1.0 - w2) + w2 / (q * q)));
    }
}

void Spectrum::lowPass2 (double f0, double q)
{
    for (size_t k = 0; k < db.size(); ++k)
    {
        const double w = frequency ((int) k) / f0, w2 = w * w;
        db[k] += toDb (1.0 / ((1.0 - w2) * (1.0 - w2) + w2 / (q * q)));
    }
}

void Spectrum::lowPass1 (double f0)
{
    for (size_t k = 0; k < db.size(); ++k)
    {
        const double w = frequency ((int) k) / f0;
        db[k] += toDb (1.0 / (1.0 + w * w));
    }
}

void Spectrum::bell (double f0, double gainDb, double q)
{
    // At f0 the ratio below is a to the fourth, which is exactly gainDb; a negative gain gives the
    // mirrored dip.
    const double a = std::pow (10.0, gainDb / 40.0);
    for (size_t k = 0; k < db.size(); ++k)
    {
        const double w = frequency ((int) k) / f0, w2 = w * w;
        const double num = (1.0 - w2) * (1.0 - w2) + (w * a / q) * (w * a / q);
        const double den = (1.0 - w2) * (1.0 - w2) + (w / (a * q)) * (w / (a * q));
        db[k] += toDb (num / den);
    }
}

void Spectrum::shelf (double f0, double gainDb, bool low)
{
    for (size_t k = 0; k < db.size(); ++k)
    {
        const double w2 = std::pow (frequency ((int) k) / f0, 2.0);
        // A blend in dB, not a filter formula: a low shelf of -9 dB at 180 Hz gives -7.2 dB at 90
        // Hz and -1.8 dB at 360 Hz.
        db[k] += gainDb * (low ? 1.0 / (1.0 + w2) : w2 / (1.0 + w2));
    }
}

void Spectrum::gain (double gainDb)
{
    for (auto& d : db)
        d += gainDb;
}

//==============================================================================
std::vector<double> minimumPhase (const Spectrum& magnitude, int length)
{
    const size_t n = (size_t) magnitude.size;
    const double top = *std::max_element (magnitude.db.begin(), magnitude.db.end());

    // Real cepstrum of the log magnitude (natural log), kept 160 dB deep so
    // that the zeros at DC do not dominate it.
    std::vector<std::complex<double>> c (n);
    for (size_t k = 0; k <= n / 2; ++k)
    {
        const double d = std::max (magnitude.db[k], top - 160.0);
        // Decibels to the natural log of amplitude: 20 dB becomes 2.303, and exp of that is 10.
        c[k] = d * std::log (10.0) / 20.0;
        // The mirrored half makes the spectrum even, so its cepstrum is real. Bins 0 and n / 2
        // have no partner.
        if (k > 0 && k < n / 2)
            c[n - k] = c[k];
    }
    fft (c, true);

    // Fold onto positive quefrencies: the causal, minimum-phase cepstrum.
    for (size_t i = 1; i < n / 2; ++i)
    {
        // Doubling one half and clearing the other leaves the log magnitude as it was and adds the
        // matching phase as the imaginary part.
        c[i] = 2.0 * c[i].real();
        c[n - i] = 0.0;
    }
    // These two entries are their own mirror images, so they are not doubled.
    c[0] = c[0].real();
    c[n / 2] = c[n / 2].real();

    fft (c, false);
    for (auto& x : c)
        x = std::exp (x);
    fft (c, true);

    std::vector<double> h ((size_t) length);
    // A length beyond the FFT size leaves zeros at the end.
    for (size_t i = 0; i < h.size() && i < n; ++i)
        h[i] = c[i].real();
    return h;
}

void fadeEnd (std::vector<double>& h, int fadeSamples)
{
    const int n = (int) h.size();
    // A fade longer than the response covers all of it. Four samples get the factors 0.854, 0.5,
    // 0.146 and 0.
    fadeSamples = std::min (fadeSamples, n);
    for (int i = 0; i < fadeSamples; ++i)
    {
        const double x = (double) (i + 1) / fadeSamples; // 1 at the last sample
        h[(size_t) (n - fadeSamples + i)] *= 0.5 * (1.0 + std::cos (pi * x));
    }
}

std::vector<double> convolveTruncated (const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> out (a.size(), 0.0);
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (a[i] == 0.0)
            continue;
        // Limits the inner loop to products that land inside out.
        const size_t m = std::min (b.size(), a.size() - i);
        for (size_t j = 0; j < m; ++j)
            out[i + j] += a[i] * b[j];
    }
    return out;
}

//==============================================================================
bool writeWav24 (const std::string& path, const std::vector<std::vector<double>>& channels, int sampleRate,
                 const std::vector<std::pair<std::string, std::string>>& info, double peakDb)
{
    if (channels.empty())
        return false;

    const size_t frames = channels[0].size();
    const auto numChannels = (std::uint16_t) channels.size();

    // One peak over all channels gives one scale, which keeps their balance. Silence gets scale 0
    // and avoids a division by zero.
    double peak = 0.0;
    for (auto& ch : channels)
        for (double x : ch)
            peak = std::max (peak, std::abs (x));
    const double scale = peak > 0.0 ? std::pow (10.0, peakDb / 20.0) / peak : 0.0;

    std::string list = "INFO";
    for (auto& [id, text] : info)
    {
        // The size counts the closing zero and the padding: "Room" is 4 + 1 bytes, padded to 6.
        std::string value = text;
        value.push_back ('\0');
        if (value.size() % 2 != 0)
            value.push_back ('\0');
        list += id.substr (0, 4);
        put32 (list, (std::uint32_t) value.size());
        list += value;
    }

    std::string data;
    data.reserve (frames * numChannels * 3);
    for (size_t f = 0; f < frames; ++f)
        for (auto& ch : channels)
        {
            // The first channel sets the length; a shorter one is filled up with silence.
            const double x = f < ch.size() ? ch[f] * scale : 0.0;
            auto v = (std::int32_t) std::lrint (x * 8388607.0);
            v = std::clamp (v, -8388608, 8388607);
            const auto u = (std::uint32_t) v;
            data.push_back ((char) (u & 0xff));
            data.push_back ((char) ((u >> 8) & 0xff));
            data.push_back ((char) ((u >> 16) & 0xff));
        }
    if (data.size() % 2 != 0)
        data.push_back ('\0'); // pad byte, not counted in the chunk size

    const std::uint32_t dataBytes = (std::uint32_t) (frames * numChannels * 3);

    std::string file = "RIFF";
    // Placeholder, overwritten once the whole file is built; the final size leaves out these first
    // 8 bytes.
    put32 (file, 0);
    file += "WAVEfmt ";
    put32 (file, 16);
    put16 (file, 1);
    put16 (file, numChannels);
    put32 (file, (std::uint32_t) sampleRate);
    put32 (file, (std::uint32_t) sampleRate * numChannels * 3);
    put16 (file, (std::uint16_t) (numChannels * 3));
    put16 (file, 24);
    file += "LIST";
    put32 (file, (std::uint32_t) list.size());
    file += list;
    file += "data";
    put32 (file, dataBytes);
    file += data;

    const auto riffSize = (std::uint32_t) (file.size() - 8);
    for (int i = 0; i < 4; ++i)
        file[(size_t) (4 + i)] = (char) ((riffSize >> (8 * i)) & 0xff);

    // Writing to a side file means that a write seen to fail returns before path is touched. The
    // inner block closes the stream ahead of the rename.
    const std::string temp = path + ".part";
    {
        std::ofstream out (temp, std::ios::binary | std::ios::trunc);
        if (! out)
            return false;
        out.write (file.data(), (std::streamsize) file.size());
        if (! out)
            return false;
    }
    return std::rename (temp.c_str(), path.c_str()) == 0;
}
} // namespace irgen
