#include "QNPluckedString.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double dbToNeper = 0.11512925464970229; // ln (10) / 20

/** Small deterministic generator for the take variations and the scrape. */
struct Noise
{
    uint32_t state;
    explicit Noise (uint32_t seed) : state (seed * 2654435761u + 12345u)
    {
        if (state == 0)
            state = 1;
    }
    /** Uniform in -1 .. 1. */
    double next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (double) state / 2147483648.0 - 1.0;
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

/** Working buffers of one render. Renders of a few seconds need megabytes; kept
    between renders (of any thread) so that the memory stays mapped. */
struct Scratch
{
    std::vector<double> warp, x, y;
};

class ScratchPool
{
public:
    std::unique_ptr<Scratch> acquire()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        if (spare.empty())
            return std::make_unique<Scratch>();
        auto s = std::move (spare.back());
        spare.pop_back();
        return s;
    }
    void release (std::unique_ptr<Scratch> s)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        spare.push_back (std::move (s));
    }

private:
    std::mutex mutex;
    std::vector<std::unique_ptr<Scratch>> spare;
};

ScratchPool& scratchPool()
{
    static ScratchPool pool;
    return pool;
}

/** One decaying sinusoid: amplitude, angular step and decay per frame, start phase, frames it lasts. */
struct Mode
{
    double amplitude, step, decay, phase;
    int64_t frames;
};

/** Adds the modes into x, four at a time so that their recursions run side by side. */
void renderModes (std::vector<Mode>& modes, std::vector<double>& x)
{
    std::sort (modes.begin(), modes.end(), [] (const Mode& a, const Mode& b) { return a.frames > b.frames; });
    for (size_t first = 0; first < modes.size(); first += 4)
    {
        double c[4] = {}, r2[4] = {}, y1[4] = {}, y2[4] = {};
        int64_t length = 0;
        for (size_t k = 0; k < 4 && first + k < modes.size(); ++k)
        {
            const auto& m = modes[first + k];
            const double r = std::exp (-m.decay);
            c[k] = 2.0 * r * std::cos (m.step);
            r2[k] = r * r;
            // y[-1] and y[-2], so that the first output is amplitude * sin (phase).
            y1[k] = m.amplitude / r * std::sin (m.phase - m.step);
            y2[k] = m.amplitude / (r * r) * std::sin (m.phase - 2.0 * m.step);
            length = std::max (length, std::min<int64_t> (m.frames, (int64_t) x.size()));
        }
        double* out = x.data();
        for (int64_t t = 0; t < length; ++t)
        {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
            {
                const double y = c[k] * y1[k] - r2[k] * y2[k];
                y2[k] = y1[k];
                y1[k] = y;
                sum += y;
            }
            out[t] += sum;
        }
    }
}

/** Cubic Lagrange read of x at a fractional position (zero outside). */
inline double readAt (const std::vector<double>& x, double pos)
{
    const auto i = (int64_t) std::floor (pos);
    const double f = pos - (double) i;
    const auto n = (int64_t) x.size();
    auto at = [&] (int64_t k) { return k >= 0 && k < n ? x[(size_t) k] : 0.0; };
    const double xm1 = at (i - 1), x0 = at (i), x1 = at (i + 1), x2 = at (i + 2);
    const double c0 = -f * (f - 1.0) * (f - 2.0) / 6.0;
    const double c1 = (f + 1.0) * (f - 1.0) * (f - 2.0) / 2.0;
    const double c2 = -(f + 1.0) * f * (f - 2.0) / 2.0;
    const double c3 = (f + 1.0) * f * (f - 1.0) / 6.0;
    return c0 * xm1 + c1 * x0 + c2 * x1 + c3 * x2;
}
} // namespace

double QNPluckedString::decayRate (const Params& p, double hz)
{
    const double palm = std::clamp (p.palmDamping, 0.0, 1.0);
    return p.decayBase + p.decaySlope * hz + palm * (50.0 + 0.06 * hz + 2.0e-5 * hz * hz);
}

std::vector<float> QNPluckedString::render (const Params& p)
{
    const double fs = p.sampleRate;
    const auto total = std::max<int64_t> (1, (int64_t) std::llround (p.seconds * fs));
    const auto contact = std::clamp<int64_t> ((int64_t) std::llround (p.contactSeconds * fs), 0, total - 1);
    const int64_t ringing = total - contact;
    Noise noise (p.seed);

    // Time warp of the ringing part: string time advances by the pitch ratio of the
    // moment, so one render at the start frequency plays the attack glide and any slide.
    auto scratch = scratchPool().acquire();
    auto& warp = scratch->warp;
    auto& x = scratch->x;
    auto& y = scratch->y;
    warp.assign ((size_t) ringing, 0.0);
    double ratioMax = 1.0;
    {
        const double attackCents = p.attackCents * (1.0 + 0.15 * noise.next());
        const double glideRatio = p.glideTo > 0.0 && p.glideTime > 0.0 ? std::log (p.glideTo / p.frequency) : 0.0;
        const double attackEnd = 10.0 * p.attackGlideSeconds;
        const double centsToLog = std::log (2.0) / 1200.0;
        double phi = 0.0;
        for (int64_t t = 0; t < ringing; ++t)
        {
            const double sec = (double) t / fs;
            double logRatio = 0.0;
            if (glideRatio != 0.0 && sec > p.glideStart)
            {
                const double u = std::min ((sec - p.glideStart) / p.glideTime, 1.0);
                logRatio += glideRatio * u * u * (3.0 - 2.0 * u);
            }
            if (p.attackGlideSeconds > 0.0 && sec < attackEnd)
                logRatio += centsToLog * attackCents * std::exp (-sec / p.attackGlideSeconds);
            const double ratio = logRatio != 0.0 ? std::exp (logRatio) : 1.0;
            ratioMax = std::max (ratioMax, ratio);
            warp[(size_t) t] = phi;
            phi += ratio;
        }
    }
    const auto stringFrames = (int64_t) std::ceil (warp.empty() ? 0.0 : warp.back()) + 4;

    // The modes of both polarisations.
    std::vector<Mode> modes;
    {
        const double f0 = p.frequency;
        const double limit = std::min (0.45 * fs, 16000.0) / ratioMax;
        const double pick = std::clamp (p.pickPosition, 0.01, 0.5);
        const double pickup = std::clamp (p.pickupPosition, 0.01, 0.5);
        const double cross = std::clamp (p.crossShare, 0.0, 1.0);
        const int node = std::max (1, p.harmonic);
        double loudest = 0.0;
        struct Partial
        {
            double hz, amplitude;
            bool touched;
        };
        std::vector<Partial> partials;
        for (int n = 1;; ++n)
        {
            const double hz = n * f0 * std::sqrt (1.0 + p.inharmonicity * n * n);
            if (hz > limit)
                break;
            const double q = hz / p.pickupResonance;
            const double resonance = 1.0 / std::sqrt ((1.0 - q * q) * (1.0 - q * q) + q * q / (p.pickupQ * p.pickupQ));
            const double pulse = std::exp (-(hz * p.pickWidthSeconds) * (hz * p.pickWidthSeconds));
            double a = std::sin (n * pi * pick) / ((double) n * n) * (hz / f0) * pulse * std::sin (n * pi * pickup)
                       * resonance;
            const bool touched = node > 1 && n % node != 0;
            if (touched)
                a *= 0.015;
            loudest = std::max (loudest, std::abs (a));
            partials.push_back ({ hz, a, touched });
        }
        // Partials 70 dB under the loudest are left out; the others ring until 90 dB under it.
        const double floor = loudest * 3.0e-5;
        for (const auto& partial : partials)
        {
            if (std::abs (partial.amplitude) < floor * 10.0)
                continue;
            const double jitter = 0.12 * noise.next();
            for (int polarisation = 0; polarisation < 2; ++polarisation)
            {
                const double share = polarisation == 0 ? 1.0 - cross : cross;
                if (share <= 0.0)
                    continue;
                double hz = partial.hz, rate = decayRate (p, partial.hz) + (partial.touched ? 30.0 : 0.0);
                if (polarisation == 1)
                {
                    hz = hz * (1.0 + p.crossDetune) + p.crossOffsetHz;
                    rate *= p.crossDecayRatio;
                }
                const double alpha = rate * dbToNeper; // per second
                Mode m;
                m.amplitude = partial.amplitude * share * std::exp (-alpha * p.age);
                m.step = 2.0 * pi * hz / fs;
                m.decay = alpha / fs;
                m.phase = 2.0 * pi * hz * p.age + jitter;
                const double headroom = std::log (std::abs (m.amplitude) / floor);
                if (headroom <= 0.0)
                    continue;
                m.frames = std::min (stringFrames, (int64_t) (headroom / m.decay) + 1);
                modes.push_back (m);
            }
        }
    }
    x.assign ((size_t) stringFrames, 0.0);
    renderModes (modes, x);

    // The ringing part, read through the warp.
    y.assign ((size_t) total, 0.0);
    const auto attackFrames = (int64_t) (p.attackSeconds * fs);
    for (int64_t t = 0; t < ringing; ++t)
    {
        double v = readAt (x, warp[(size_t) t]);
        if (attackFrames > 0 && t < attackFrames)
            v *= 0.5 - 0.5 * std::cos (pi * (double) t / (double) attackFrames);
        y[(size_t) (contact + t)] = v;
    }

    // The pick resting on the string: a faint scrape that grows until the release.
    if (contact > 0 && p.contactLevel > 0.0)
    {
        double ringPeak = 1.0e-12;
        for (auto v : y)
            ringPeak = std::max (ringPeak, std::abs (v));
        Resonator band;
        band.set (2800.0 + 600.0 * noise.next(), 1.2, fs);
        std::vector<double> scrape ((size_t) contact + (size_t) (0.01 * fs));
        double scrapePeak = 1.0e-12;
        for (size_t t = 0; t < scrape.size(); ++t)
        {
            const double u = (double) t / (double) contact;
            const double env = u <= 1.0 ? u * std::sqrt (u) : std::exp (-(u - 1.0) * (double) contact / (0.002 * fs));
            scrape[t] = band.process (noise.next()) * env;
            scrapePeak = std::max (scrapePeak, std::abs (scrape[t]));
        }
        const double g = p.contactLevel * ringPeak / scrapePeak;
        for (size_t t = 0; t < scrape.size() && t < (size_t) total; ++t)
            y[t] += scrape[t] * g;
    }

    // Closing fade: an extra exponential decay of 90 dB/s (with the string's own
    // loss, about 5 dB in 50 ms), then a short ramp to zero.
    const auto fadeFrames = std::min<int64_t> ((int64_t) (p.fadeOutSeconds * fs), ringing);
    if (fadeFrames > 0)
    {
        const auto ramp = std::min<int64_t> (64, fadeFrames);
        for (int64_t k = 0; k < fadeFrames; ++k)
        {
            const int64_t t = total - fadeFrames + k;
            double g = std::exp (-fadeDbPerSecond * dbToNeper * (double) k / fs);
            if (k >= fadeFrames - ramp)
                g *= (double) (fadeFrames - k) / (double) (ramp + 1);
            y[(size_t) t] *= g;
        }
    }

    std::vector<float> out ((size_t) total);
    for (size_t t = 0; t < out.size(); ++t)
        out[t] = (float) y[t];
    scratchPool().release (std::move (scratch));
    if (p.gain > 0.0)
        for (auto& v : out)
            v = (float) (v * p.gain);
    else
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

int64_t QNPluckedString::sustainLoopFrames (double sampleRate, double fadeSeconds, int crossfadeFrames,
                                            double minLoopSeconds)
{
    return (int64_t) std::ceil ((fadeSeconds + 2.0 * minLoopSeconds) * sampleRate) + crossfadeFrames + 2;
}

QNPluckedString::Loop QNPluckedString::makeSustainLoop (std::vector<float>& out, double sampleRate, double hz,
                                                        int64_t from, double floorDb, double fadeSeconds,
                                                        int crossfadeFrames, double minLoopSeconds)
{
    const auto size = (int64_t) out.size();
    if (hz <= 0.0 || from < 0 || size < from + sustainLoopFrames (sampleRate, fadeSeconds, crossfadeFrames, minLoopSeconds))
        return {};
    const double period = sampleRate / hz;

    // Levels in dB of windows of whole periods (at least 20 ms, so beating and
    // the partials' phases average out).
    const auto window = (int64_t) std::max (1.0, std::round (std::ceil (0.02 * sampleRate / period) * period));
    auto levelAt = [&] (int64_t a)
    {
        double e = 0.0;
        for (int64_t i = a; i < a + window; ++i)
            e += (double) out[(size_t) i] * out[(size_t) i];
        return 10.0 * std::log10 (e / (double) window + 1.0e-30);
    };
    double loudest = -300.0;
    for (int64_t a = 0; a + 441 <= from; a += 220)
    {
        double e = 0.0;
        for (int64_t i = a; i < a + 441; ++i)
            e += (double) out[(size_t) i] * out[(size_t) i];
        loudest = std::max (loudest, 10.0 * std::log10 (e / 441.0 + 1.0e-30));
    }

    // The string's own decay after `from`: a least-squares line through the window levels.
    double st = 0.0, sl = 0.0, stt = 0.0, stl = 0.0;
    int n = 0;
    for (int64_t a = from; a + window <= size; a += window / 2)
    {
        const double t = (double) (a - from) / sampleRate, l = levelAt (a);
        st += t, sl += l, stt += t * t, stl += t * l;
        ++n;
    }
    const double den = n * stt - st * st;
    const double slope = n > 2 && den > 0.0 ? std::min (0.0, (n * stl - st * sl) / den) : 0.0; // dB/s, <= 0
    const double startLevel = n > 0 ? (sl - slope * st) / n : -300.0;

    // The fade brings the note down to the floor; the loop then holds the level it reached.
    const auto fadeFrames = (int64_t) std::llround (fadeSeconds * sampleRate);
    const double natural = startLevel + slope * fadeSeconds - loudest;
    const double extra = fadeSeconds > 0.0 ? std::max (0.0, (natural - floorDb) / fadeSeconds) : 0.0;
    const double holdFrom = (double) (from + fadeFrames);
    for (int64_t t = from; t < size; ++t)
    {
        double gainDb;
        if (t < from + fadeFrames)
            gainDb = -extra * (double) (t - from) / sampleRate;
        else
            gainDb = -extra * fadeSeconds - slope * ((double) t - holdFrom) / sampleRate;
        out[(size_t) t] = (float) (out[(size_t) t] * std::pow (10.0, gainDb / 20.0));
    }

    // Whole periods, choosing the count whose length lies nearest to a whole frame.
    const auto fewest = (int64_t) std::max (1.0, std::ceil (minLoopSeconds * sampleRate / period));
    int64_t best = fewest;
    double bestError = 1.0;
    for (int64_t k = fewest; k < 2 * fewest; ++k)
        if (const double e = std::abs (k * period - std::round (k * period)); e < bestError)
            best = k, bestError = e;
    Loop loop;
    loop.start = from + fadeFrames + crossfadeFrames;
    loop.end = loop.start + (int64_t) std::llround ((double) best * period);
    out.resize ((size_t) loop.end);
    return loop;
}
