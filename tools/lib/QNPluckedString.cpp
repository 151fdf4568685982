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

/** The pickup's response to what is not a partial (the pick's noise, the longitudinal ring): a
    resonant two-pole low-pass at its resonance. */
struct PickupFilter
{
    double b0 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    PickupFilter (double freq, double q, double rate)
    {
        const double w = 2.0 * pi * std::min (freq, 0.45 * rate) / rate;
        const double alpha = std::sin (w) / (2.0 * std::max (q, 0.3));
        const double a0 = 1.0 + alpha;
        b0 = (1.0 - std::cos (w)) / 2.0 / a0;
        a1 = -2.0 * std::cos (w) / a0;
        a2 = (1.0 - alpha) / a0;
    }
    double process (double x)
    {
        const double y = b0 * (x + 2.0 * x1 + x2) - a1 * y1 - a2 * y2;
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


/** Extra loss at the bridge and the neck: a fixed set of resonances of the instrument (placed by the
    seed, log-uniform from 150 Hz to 7 kHz), each taking energy from the partials near it. Shallow
    below a few hundred Hz, where the open strings' fundamentals ring longest. */
double bridgeLoss (const QNPluckedString::Loss& loss, double hz)
{
    if (loss.bridgeDepth <= 0.0)
        return 0.0;
    Noise placing (loss.bridgeSeed * 7919u + 17u);
    double sum = 0.0;
    constexpr int resonances = 14;
    for (int k = 0; k < resonances; ++k)
    {
        const double centre = 150.0 * std::pow (7000.0 / 150.0, 0.5 + 0.5 * placing.next());
        const double q = 6.0 + 5.0 * (1.0 + placing.next());
        const double height = loss.bridgeDepth * (0.35 + 0.325 * (1.0 + placing.next())) * std::sqrt (centre / 1000.0);
        const double x = hz / centre - centre / hz;
        sum += height / (1.0 + q * q * x * x);
    }
    return sum;
}

/** One partial of the pluck before the polarisations: frequency, amplitude at the pickup, and
    whether a touched node silences it. */
struct Partial
{
    int number;
    double hz, amplitude;
    bool touched;
};

/** The partials of a pluck up to limit Hz. */
std::vector<Partial> partialsOf (const QNPluckedString::Params& p, double limit)
{
    std::vector<Partial> partials;
    const double f0 = p.frequency;
    const double pick = std::clamp (p.pickPosition, 0.01, 0.99);
    const double pickup = std::clamp (p.pickupPosition, 0.01, 0.99);
    const int node = std::max (1, p.harmonic);
    for (int n = 1;; ++n)
    {
        const double hz = n * f0 * std::sqrt (1.0 + p.inharmonicity * n * n);
        if (hz > limit)
            break;
        const double q = hz / p.pickupResonance;
        const double resonance = 1.0 / std::sqrt ((1.0 - q * q) * (1.0 - q * q) + q * q / (p.pickupQ * p.pickupQ));
        // The pick's force pulse: flat below 1 / width, falling 12 dB per octave above.
        const double w = hz * p.pickWidthSeconds;
        const double pulse = 1.0 / (1.0 + w * w);
        double a = std::sin (n * pi * pick) / ((double) n * n) * (hz / f0) * pulse * std::sin (n * pi * pickup) * resonance;
        const bool touched = node > 1 && n % node != 0;
        if (touched)
            a *= 0.015;
        partials.push_back ({ n, hz, a, touched });
    }
    return partials;
}

/** Loss in dB per second of partial n at frequency hz: the string's own, the bridge's and the palm's. */
double partialRate (const QNPluckedString::Params& p, int n, double hz)
{
    const double k = hz / 1000.0;
    double rate = p.loss.base + p.loss.perKHz * k + p.loss.perKHz2 * k * k + bridgeLoss (p.loss, hz);
    if (const double palm = std::clamp (p.palmDamping, 0.0, 1.0); palm > 0.0)
    {
        // The palm takes the share of the partial's motion at its place (a damper there), and a
        // little more of the highs.
        const double at = std::abs (std::sin (n * pi * std::clamp (p.palmPosition, 0.0, 0.5)));
        rate += palm * (6.0 + 0.04 * hz + p.palmStrength * at / std::sin (pi * 0.03));
    }
    return rate;
}

/** Decay in dB per second of one polarisation of a partial. */
double polarisationRate (const QNPluckedString::Params& p, const Partial& partial, int polarisation)
{
    double rate = partialRate (p, partial.number, partial.hz) + (partial.touched ? 30.0 : 0.0);
    if (polarisation == 1)
        rate *= p.crossDecayRatio;
    return rate;
}
} // namespace

double QNPluckedString::decayRate (const Params& p, double hz)
{
    return partialRate (p, std::max (1, (int) std::lround (hz / p.frequency)), hz);
}

double QNPluckedString::levelDecayAt (const Params& p, double seconds)
{
    const double cross = std::clamp (p.crossShare, 0.0, 1.0);
    double energy = 0.0, weighted = 0.0;
    for (const auto& partial : partialsOf (p, std::min (0.45 * p.sampleRate, 16000.0)))
        for (int polarisation = 0; polarisation < 2; ++polarisation)
        {
            const double share = polarisation == 0 ? 1.0 - cross : cross;
            const double rate = polarisationRate (p, partial, polarisation);
            const double a = partial.amplitude * share * std::exp (-rate * dbToNeper * (p.age + seconds));
            energy += a * a;
            weighted += a * a * rate;
        }
    return energy > 0.0 ? weighted / energy : 0.0;
}

double QNPluckedString::levelAt (const Params& p, double seconds)
{
    const double cross = std::clamp (p.crossShare, 0.0, 1.0);
    double now = 0.0, start = 0.0;
    for (const auto& partial : partialsOf (p, std::min (0.45 * p.sampleRate, 16000.0)))
        for (int polarisation = 0; polarisation < 2; ++polarisation)
        {
            const double share = polarisation == 0 ? 1.0 - cross : cross;
            const double alpha = polarisationRate (p, partial, polarisation) * dbToNeper;
            const double a = partial.amplitude * share * std::exp (-alpha * p.age);
            start += a * a;
            now += a * a * std::exp (-2.0 * alpha * seconds);
        }
    return start > 0.0 ? 10.0 * std::log10 (now / start + 1.0e-300) : 0.0;
}

double QNPluckedString::peakGain (const Params& p)
{
    auto plain = p;
    plain.seconds = p.contactSeconds + 0.1;
    plain.phaseScatter = 0.0;
    plain.phaseCycle = 0.0;
    plain.releaseNoiseLevel = 0.0;
    plain.longitudinalLevel = 0.0;
    plain.contactLevel = 0.0;
    plain.fadeOutSeconds = 0.0;
    plain.gain = 1.0;
    float m = 0.0f;
    for (auto v : render (plain))
        m = std::max (m, std::abs (v));
    return m > 0.0f ? p.peak / (double) m : 1.0;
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
        const auto partials = partialsOf (p, std::min (0.45 * fs, 16000.0) / ratioMax);
        const double cross = std::clamp (p.crossShare, 0.0, 1.0);
        double loudest = 0.0;
        for (const auto& partial : partials)
            loudest = std::max (loudest, std::abs (partial.amplitude));
        // Partials 60 dB under the loudest are left out; the others ring until 80 dB under it
        // (under the 16-bit frames' resolution).
        const double floor = loudest * 1.0e-4;
        Noise phases (p.phaseSeed != 0 ? p.phaseSeed : p.seed);
        for (const auto& partial : partials)
        {
            const double jitter = 0.12 * noise.next();
            double scatter = p.phaseScatter * phases.next() * (partial.number > 1 ? 1.0 : 0.0);
            if (partial.number >= 2)
                scatter += 2.0 * pi * p.phaseCycle * (1 + (3 * partial.number) % 4);
            if (std::abs (partial.amplitude) < floor * 10.0)
                continue;
            for (int polarisation = 0; polarisation < 2; ++polarisation)
            {
                const double share = polarisation == 0 ? 1.0 - cross : cross;
                if (share <= 0.0)
                    continue;
                double hz = partial.hz;
                if (polarisation == 1)
                    hz = hz * (1.0 + p.crossDetune) + p.crossOffsetHz;
                const double alpha = polarisationRate (p, partial, polarisation) * dbToNeper; // per second
                Mode m;
                m.amplitude = partial.amplitude * share * std::exp (-alpha * p.age);
                m.step = 2.0 * pi * hz / fs;
                m.decay = alpha / fs;
                m.phase = 2.0 * pi * hz * p.age + jitter + scatter + (polarisation == 1 ? p.crossPhase : 0.0);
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

    double ringPeak = 1.0e-12;
    for (auto v : y)
        ringPeak = std::max (ringPeak, std::abs (v));

    // The pick leaving the string: a click of noise in the upper midrange, and the pick sliding
    // off the string, fainter and longer; no period repeats them. The pickup hears them through
    // its resonance.
    if (p.releaseNoiseLevel > 0.0 && p.releaseNoiseSeconds > 0.0)
    {
        Resonator band, body;
        band.set (2600.0 * (1.0 + 0.3 * noise.next()), 0.8, fs);
        body.set (900.0 * (1.0 + 0.2 * noise.next()), 0.7, fs);
        const double click = p.releaseNoiseSeconds * fs, slide = 6.0 * click;
        const auto n = std::min<int64_t> ((int64_t) (6.0 * slide), ringing);
        std::vector<double> burst ((size_t) std::max<int64_t> (n, 0));
        double burstPeak = 1.0e-12;
        PickupFilter pickup (p.pickupResonance, p.pickupQ, fs);
        for (int64_t t = 0; t < n; ++t)
        {
            const double white = noise.next();
            const double env = (std::exp (-(double) t / click) + 0.4 * std::exp (-(double) t / slide))
                               * std::min (1.0, (double) t / (0.0003 * fs));
            burst[(size_t) t] = pickup.process ((band.process (white) + 0.6 * body.process (white)) * env);
            burstPeak = std::max (burstPeak, std::abs (burst[(size_t) t]));
        }
        const double g = p.releaseNoiseLevel * ringPeak / burstPeak;
        for (int64_t t = 0; t < n; ++t)
            y[(size_t) (contact + t)] += burst[(size_t) t] * g;
    }

    // The longitudinal modes: inharmonic to the transverse partials, they ring for a moment after
    // the release and make the first periods differ (heard through the pickup's resonance).
    if (p.longitudinalHz > 0.0 && p.longitudinalLevel > 0.0 && p.longitudinalSeconds > 0.0)
    {
        const auto n = std::min<int64_t> ((int64_t) (8.0 * p.longitudinalSeconds * fs), ringing);
        std::vector<double> ring ((size_t) std::max<int64_t> (n, 0), 0.0);
        double ringPeakL = 1.0e-12;
        for (int k = 1; k <= 3; ++k)
        {
            const double hz = p.longitudinalHz * k * (1.0 + 0.01 * noise.next());
            if (hz >= 0.45 * fs)
                break;
            const double amplitude = 1.0 / k, phase = pi * noise.next(), step = 2.0 * pi * hz / fs;
            const double decay = 1.0 / (p.longitudinalSeconds * fs / k);
            for (int64_t t = 0; t < n; ++t)
                ring[(size_t) t] += amplitude * std::exp (-decay * (double) t) * std::sin (phase + step * (double) t);
        }
        PickupFilter pickup (p.pickupResonance, p.pickupQ, fs);
        for (int64_t t = 0; t < n; ++t)
        {
            ring[(size_t) t] = pickup.process (ring[(size_t) t] * std::min (1.0, (double) t / (0.0005 * fs)));
            ringPeakL = std::max (ringPeakL, std::abs (ring[(size_t) t]));
        }
        const double g = p.longitudinalLevel * ringPeak / ringPeakL;
        for (int64_t t = 0; t < n; ++t)
            y[(size_t) (contact + t)] += ring[(size_t) t] * g;
    }

    // The pick resting on the string: a faint scrape that grows until the release.
    if (contact > 0 && p.contactLevel > 0.0)
    {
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
                g *= (double) (fadeFrames - k - 1) / (double) ramp;
            y[(size_t) t] *= g;
        }
    }

    std::vector<float> out ((size_t) total);
    for (size_t t = 0; t < out.size(); ++t)
        out[t] = (float) y[t];
    scratchPool().release (std::move (scratch));
    const double gain = p.gain > 0.0 ? p.gain : peakGain (p);
    for (auto& v : out)
        v = (float) (v * gain);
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

int64_t QNPluckedString::loopFrames (double sampleRate, int crossfadeFrames, double minLoopSeconds)
{
    // Whole periods reach up to one period (of the lowest string, above 40 Hz) past twice the shortest loop.
    return (int64_t) std::ceil (2.0 * minLoopSeconds * sampleRate + sampleRate / 40.0) + crossfadeFrames + 2;
}

QNPluckedString::Loop QNPluckedString::makeDecayingLoop (std::vector<float>& out, double sampleRate, double hz,
                                                         int64_t from, double decayDb, int crossfadeFrames,
                                                         double minLoopSeconds)
{
    const auto size = (int64_t) out.size();
    if (hz <= 0.0 || from < 0 || size < from + loopFrames (sampleRate, crossfadeFrames, minLoopSeconds))
        return {};
    const double period = sampleRate / hz;

    // Whole periods, choosing the count whose length lies nearest to a whole frame.
    const auto fewest = (int64_t) std::max (1.0, std::ceil (minLoopSeconds * sampleRate / period));
    int64_t best = fewest;
    double bestError = 1.0;
    const auto room = size - from - crossfadeFrames;
    for (int64_t k = fewest; k < 2 * fewest && std::llround ((double) k * period) <= room; ++k)
        if (const double e = std::abs (k * period - std::round (k * period)); e < bestError)
            best = k, bestError = e;
    if (std::llround ((double) best * period) > room)
        return {};
    Loop loop;
    loop.start = from + crossfadeFrames;
    loop.end = loop.start + (int64_t) std::llround ((double) best * period);
    loop.decayDb = std::max (0.0, decayDb);

    // From `from` on the note's own decay is undone: the crossfade source and every pass of the
    // loop lie at the level the note had at `from`.
    const double perFrame = std::pow (10.0, loop.decayDb / (20.0 * sampleRate));
    double g = 1.0;
    for (int64_t t = from; t < loop.end; ++t)
    {
        out[(size_t) t] = (float) (out[(size_t) t] * g);
        g *= perFrame;
    }
    out.resize ((size_t) loop.end);
    return loop;
}
