#include "QNPluckedString.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;

/** Small deterministic generator for the excitation noise. */
struct Noise
{
    uint32_t state;
    explicit Noise (uint32_t seed) : state (seed * 2654435761u + 12345u) {}
    float next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (float) ((double) state / 2147483648.0 - 1.0);
    }
};

/** Two-pole resonator (constant peak gain band-pass). */
struct Resonator
{
    double b0 = 0, a1 = 0, a2 = 0, y1 = 0, y2 = 0, x1 = 0, x2 = 0;
    void set (double freq, double q, double rate)
    {
        const double w = 2.0 * pi * freq / rate;
        const double alpha = std::sin (w) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        b0 = alpha / a0;
        a1 = -2.0 * std::cos (w) / a0;
        a2 = (1.0 - alpha) / a0;
    }
    double process (double x)
    {
        const double y = b0 * (x - x2) - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

/** Cubic Lagrange read of a circular buffer d samples behind the write index w. */
inline double readFractional (const std::vector<double>& line, int64_t w, double d)
{
    const auto size = (int64_t) line.size();
    const double pos = (double) w - d;
    const auto i = (int64_t) std::floor (pos);
    const double f = pos - (double) i;
    auto at = [&] (int64_t k) { return line[(size_t) (((k % size) + size) % size)]; };
    const double xm1 = at (i - 1), x0 = at (i), x1 = at (i + 1), x2 = at (i + 2);
    // Lagrange weights on nodes -1, 0, 1, 2.
    const double c0 = -f * (f - 1.0) * (f - 2.0) / 6.0;
    const double c1 = (f + 1.0) * (f - 1.0) * (f - 2.0) / 2.0;
    const double c2 = -(f + 1.0) * f * (f - 2.0) / 2.0;
    const double c3 = (f + 1.0) * f * (f - 1.0) / 6.0;
    return c0 * xm1 + c1 * x0 + c2 * x1 + c3 * x2;
}
} // namespace

std::vector<float> QNPluckedString::render (const Params& p)
{
    const double fs = p.sampleRate;
    const auto total = (int64_t) std::llround (p.seconds * fs);
    std::vector<float> out ((size_t) std::max<int64_t> (total, 1), 0.0f);

    const double fMin = std::min (p.frequency, p.glideTo > 0.0 ? p.glideTo : p.frequency);
    const auto lineSize = (size_t) (fs / std::max (fMin, 20.0)) + 16;
    std::vector<double> line (lineSize, 0.0);

    // Loss filter: symmetric 3-tap FIR [a, 1 - 2a, a], exactly one sample of delay.
    const double a = 0.05 + 0.2 * std::clamp (p.damping, 0.0, 1.0);

    // Excitation: one period of noise, darkened by a soft pick, combed by the
    // pick position, repeated n times per period for a touched node.
    const double period0 = fs / p.frequency;
    const auto excitationLength = (int64_t) std::llround (period0);
    const int n = std::max (1, p.harmonic);
    const auto segment = std::max<int64_t> (1, excitationLength / n);
    std::vector<double> excitation ((size_t) segment, 0.0);
    {
        Noise noise (p.seed);
        const double smooth = 0.95 - 0.9 * std::clamp (p.brightness, 0.0, 1.0);
        double lp = 0.0;
        for (auto& e : excitation)
        {
            lp = lp * smooth + (1.0 - smooth) * noise.next();
            e = lp;
        }
        // Pick position: the pick cannot excite modes with a node under it.
        const auto pickDelay = std::max<int64_t> (1, (int64_t) std::llround (p.pickPosition * (double) segment));
        std::vector<double> combed (excitation.size());
        for (size_t i = 0; i < excitation.size(); ++i)
            combed[i] = excitation[i] - (i >= (size_t) pickDelay ? excitation[i - (size_t) pickDelay] : 0.0);
        excitation.swap (combed);
        double mean = 0.0;
        for (auto e : excitation)
            mean += e;
        mean /= (double) excitation.size();
        for (auto& e : excitation)
            e -= mean;
    }

    Resonator body[3];
    const double bodyFreq[3] = { 98.0, 204.0, 390.0 };
    const double bodyQ[3] = { 12.0, 10.0, 8.0 };
    for (int i = 0; i < 3; ++i)
        body[i].set (bodyFreq[i], bodyQ[i], fs);

    const double toneCoef = std::exp (-2.0 * pi * std::min (p.pickupCutoff, 0.45 * fs) / fs);
    double tone1 = 0.0, tone2 = 0.0, dcIn = 0.0, dcOut = 0.0;
    double prev1 = 0.0, prev2 = 0.0;
    const auto attackFrames = (int64_t) (p.attackSeconds * fs);
    const auto fadeFrames = (int64_t) (p.fadeOutSeconds * fs);

    int64_t w = 0;
    for (int64_t t = 0; t < total; ++t)
    {
        double f = p.frequency;
        if (p.glideTo > 0.0 && p.glideTime > 0.0)
        {
            const double x = std::clamp (((double) t / fs - p.glideStart) / p.glideTime, 0.0, 1.0);
            const double s = x * x * (3.0 - 2.0 * x);
            f = p.frequency * std::pow (p.glideTo / p.frequency, s);
        }
        const double period = fs / f;
        const double loss = std::pow (10.0, -3.0 / (f * std::max (p.decaySeconds, 0.01)));

        // The delay line plus the filter's one sample make exactly one period.
        const double delayed = readFractional (line, w, period - 1.0);
        const double filtered = a * delayed + (1.0 - 2.0 * a) * prev1 + a * prev2;
        prev2 = prev1;
        prev1 = delayed;

        double input = 0.0;
        if (t < excitationLength)
            input = excitation[(size_t) (t % segment)];
        const double y = loss * filtered + input;
        line[(size_t) (w % (int64_t) lineSize)] = y;

        // Pickup: the string's motion at a point along it, seen as a comb over the period.
        const double pickupOut = y - readFractional (line, w, std::max (1.0, p.pickupPosition * period));
        ++w;

        // Pickup tone (two one-pole stages) and a little body resonance.
        tone1 = tone1 * toneCoef + (1.0 - toneCoef) * pickupOut;
        tone2 = tone2 * toneCoef + (1.0 - toneCoef) * tone1;
        double s = tone2;
        double b = 0.0;
        for (auto& r : body)
            b += r.process (s);
        s += p.bodyMix * b;

        // DC blocker.
        const double dc = s - dcIn + 0.9995 * dcOut;
        dcIn = s;
        dcOut = dc;

        double gain = 1.0;
        if (attackFrames > 0 && t < attackFrames)
            gain *= 0.5 - 0.5 * std::cos (pi * (double) t / (double) attackFrames);
        if (fadeFrames > 0 && t > total - fadeFrames)
            gain *= (double) (total - t) / (double) fadeFrames;
        out[(size_t) t] = (float) (dc * gain);
    }

    normalise (out, p.peak);
    return out;
}

void QNPluckedString::addNoise (std::vector<float>& out, const NoiseParams& p, int64_t startFrame)
{
    const double fs = p.sampleRate;
    const auto frames = (int64_t) (p.seconds * fs);
    if ((int64_t) out.size() < startFrame + frames)
        out.resize ((size_t) (startFrame + frames), 0.0f);

    Noise noise (p.seed);
    Resonator band;
    std::vector<double> burst ((size_t) frames);
    double peak = 1.0e-12;
    for (int64_t t = 0; t < frames; ++t)
    {
        if (t % 64 == 0)
        {
            const double x = (double) t / (double) std::max<int64_t> (frames, 1);
            const double centre = p.centreEnd > 0.0 ? p.centre * std::pow (p.centreEnd / p.centre, x) : p.centre;
            band.set (std::min (centre, 0.45 * fs), p.q, fs);
        }
        const double time = (double) t / fs;
        const double env = std::min (1.0, time / std::max (p.attackSeconds, 1.0e-4))
                           * std::exp (-time / std::max (p.decaySeconds, 1.0e-4));
        burst[(size_t) t] = band.process (noise.next()) * env;
        peak = std::max (peak, std::abs (burst[(size_t) t]));
    }
    for (int64_t t = 0; t < frames; ++t)
        out[(size_t) (startFrame + t)] += (float) (burst[(size_t) t] / peak * p.peak);
}

void QNPluckedString::mix (std::vector<float>& out, const std::vector<float>& in, int64_t startFrame, float gain)
{
    if (out.size() < (size_t) startFrame + in.size())
        out.resize ((size_t) startFrame + in.size(), 0.0f);
    for (size_t i = 0; i < in.size(); ++i)
        out[(size_t) startFrame + i] += in[i] * gain;
}

void QNPluckedString::normalise (std::vector<float>& out, double peak)
{
    float m = 0.0f;
    for (auto v : out)
        m = std::max (m, std::abs (v));
    if (m <= 0.0f)
        return;
    const auto g = (float) (peak / m);
    for (auto& v : out)
        v *= g;
}
