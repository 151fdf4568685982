/*
 * Turns a stretch of mono samples into numbers about a plucked note, with each function depending
 * on its arguments alone, so there is no shared state and no required order of calls between them.
 * Two paths leave the samples: windowed RMS levels, which feed the decay and ring figures, and
 * windowed FFT magnitudes, which feed the tonal ones. On the second path a peak search refines a
 * frequency between bins, a single-frequency correlation then measures its amplitude, and the
 * resulting list of numbered partials is what the stiffness, notch and roughness functions work
 * on. Audio only points at its frames, so the caller's buffer must outlive it; indexing past the
 * end gives zeros, while direct use of the frames pointer relies on clamped bounds.
 */
#include "ORVOSoundFigures.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
constexpr double pi = 3.14159265358979323846;

/** Least-squares slope of y over x. */
double slopeOf (const std::vector<double>& x, const std::vector<double>& y)
{
    const auto n = (double) x.size();
    double mx = 0.0, my = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
        mx += x[i], my += y[i];
    mx /= n, my /= n;
    double num = 0.0, den = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
        num += (x[i] - mx) * (y[i] - my), den += (x[i] - mx) * (x[i] - mx);
    // A zero denominator means that all x are equal or that there are no points; both give a slope
    // of 0 instead of a division by zero.
    return den > 0.0 ? num / den : 0.0;
}

/** x at a fractional frame (cubic Lagrange). */
double readAt (const ORVOSoundFigures::Audio& x, double pos)
{
    // The cubic runs through the four frames i - 1 to i + 2. At f = 0 the weights are 0, 1, 0, 0
    // and frame i comes back exactly; at f = 0.5 they are -0.0625, 0.5625, 0.5625, -0.0625.
    const auto i = (long) std::floor (pos);
    const double f = pos - (double) i;
    // Audio's index is unsigned and guards only the upper end, so negative frames have to be
    // turned into zeros here.
    auto at = [&x] (long k) { return k >= 0 ? (double) x[(size_t) k] : 0.0; };
    const double xm1 = at (i - 1), x0 = at (i), x1 = at (i + 1), x2 = at (i + 2);
    return -f * (f - 1.0) * (f - 2.0) / 6.0 * xm1 + (f + 1.0) * (f - 1.0) * (f - 2.0) / 2.0 * x0
           - (f + 1.0) * f * (f - 2.0) / 2.0 * x1 + (f + 1.0) * f * (f - 1.0) / 6.0 * x2;
}
} // namespace

size_t ORVOSoundFigures::Audio::frameAt (double seconds) const noexcept
{
    // Written as a negated comparison so that NaN, as well as zero and negative times, lands on
    // frame 0 before the cast to an unsigned type.
    if (! (seconds > 0.0))
        return 0;
    return std::min (size, (size_t) (seconds * rate));
}

double ORVOSoundFigures::db (double ratio) noexcept
{
    // The limit matches the floor: 20 log10 (1e-12) is -240. A NaN ratio, such as 0 / 0 from a
    // silent stretch, fails the comparison and also gives -240, which callers that divide by a
    // strongest level depend on.
    return ratio > 1.0e-12 ? 20.0 * std::log10 (ratio) : -240.0;
}

// Correlates the windowed stretch with a cosine and a sine at exactly hz, so the frequency need
// not fall on an FFT bin. Dividing by the sum of the window's weights and doubling gives the
// sinusoid's amplitude whatever its phase. Frames past the end read as zero but still add weight,
// so a stretch that runs over the end gives a lower level.
double ORVOSoundFigures::toneLevel (const Audio& x, double hz, double from, double seconds)
{
    const size_t a = x.frameAt (from), length = (size_t) (seconds * x.rate);
    double re = 0.0, im = 0.0, weights = 0.0;
    const double step = 2.0 * pi * hz / x.rate;
    for (size_t i = 0; i < length; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * pi * (double) i / (double) length);
        const double v = w * x[a + i];
        re += v * std::cos (step * (double) i);
        im += v * std::sin (step * (double) i);
        weights += w;
    }
    return weights > 0.0 ? 2.0 * std::sqrt (re * re + im * im) / weights : 0.0;
}

std::vector<float> ORVOSoundFigures::spectrum (const Audio& x, double from, int order)
{
    const int size = 1 << order;
    juce::dsp::FFT fft (order);
    // The JUCE transform works in place and needs room for twice the transform size, although only
    // the first half holds input.
    std::vector<float> buffer (2 * (size_t) size, 0.0f);
    const size_t a = x.frameAt (from);
    for (int i = 0; i < size; ++i)
        buffer[(size_t) i] = x[a + (size_t) i] * (float) (0.5 - 0.5 * std::cos (2.0 * pi * i / size));
    fft.performFrequencyOnlyForwardTransform (buffer.data());
    // Keeps the bins below half the rate. The magnitudes are not scaled by the size or the window,
    // so they serve for ratios and peak positions, not as amplitudes.
    buffer.resize ((size_t) size / 2);
    return buffer;
}

double ORVOSoundFigures::peakNear (const std::vector<float>& s, double rate, int order, double hz, double width)
{
    const double bin = rate / (double) (1 << order);
    // Bin 0 and the last bin are kept out so that the parabola below has a neighbour on both
    // sides. At 48000 Hz and order 15 a bin is about 1.465 Hz, so 110 ± 33 Hz searches bins 52 to
    // 98.
    const int lo = std::max (1, (int) ((hz - width) / bin)), hi = std::min ((int) s.size() - 2, (int) ((hz + width) / bin) + 1);
    // No usable bin lies in the range, so the expected frequency is handed back unchanged.
    if (lo > hi)
        return hz;
    int best = lo;
    for (int k = lo; k <= hi; ++k)
        if (s[(size_t) k] > s[(size_t) best])
            best = k;
    const double a = std::log (s[(size_t) best - 1] + 1e-20), b = std::log (s[(size_t) best] + 1e-20),
                 c = std::log (s[(size_t) best + 1] + 1e-20);
    const double den = a - 2.0 * b + c;
    // The vertex of the parabola through the three log magnitudes: with a = 1, b = 3, c = 2 the
    // shift is 0.5 * (-1) / (-3), about 0.17 of a bin towards the louder neighbour. Three values
    // nearly on a line have no usable vertex, so the bin centre stands.
    return ((double) best + (std::abs (den) > 1e-12 ? 0.5 * (a - c) / den : 0.0)) * bin;
}

size_t ORVOSoundFigures::onset (const Audio& x, double share)
{
    float peak = 0.0f;
    for (size_t i = 0; i < x.size; ++i)
        peak = std::max (peak, std::abs (x.frames[i]));
    // The test for a peak above zero keeps silence from matching at once on 0 >= 0; silence falls
    // through to the final return, so a result of 0 can also mean that nothing sounded.
    for (size_t i = 0; i < x.size; ++i)
        if (std::abs (x.frames[i]) >= share * peak && peak > 0.0f)
            return i;
    return 0;
}

std::vector<double> ORVOSoundFigures::levels (const Audio& x, double from, double window)
{
    std::vector<double> out;
    const auto w = std::max<size_t> (1, (size_t) (window * x.rate));
    // Only whole windows count; a shorter rest at the end is dropped, and a stretch shorter than
    // one window gives an empty list.
    for (size_t i = x.frameAt (from); i + w <= x.size; i += w)
    {
        double e = 0.0;
        for (size_t k = 0; k < w; ++k)
            e += (double) x.frames[i + k] * x.frames[i + k];
        // The small constant puts silence at -300 dB instead of minus infinity, so fits through
        // these levels stay finite.
        out.push_back (10.0 * std::log10 (e / (double) w + 1.0e-30));
    }
    return out;
}

// Works in two passes because stiffness pushes high partials ever further from n f0. The list
// comes back in order of number without gaps, so index i holds partial i + 1, which takeSpreadDb
// relies on. f0 must be above zero, since the second loop ends only when the expected frequency
// reaches the limit.
std::vector<ORVOSoundFigures::Partial> ORVOSoundFigures::partials (const Audio& x, double f0, double from, double maxHz)
{
    constexpr int order = 15;
    const auto s = spectrum (x, from, order);
    const double seconds = (double) (1 << order) / x.rate;
    std::vector<Partial> out;
    for (int n = 1; n <= 12 && n * f0 < std::min (maxHz, 0.45 * x.rate); ++n)
    {
        // The expected place already leans upwards by a small typical stretch, about 0.3 % at n =
        // 12. A reach of 0.3 f0 to either side keeps the neighbouring partials out of the search.
        const double hz = peakNear (s, x.rate, order, n * f0 * (1.0 + 2.0e-5 * n * n), 0.3 * f0);
        out.push_back ({ n, hz, toneLevel (x, hz, from, seconds) });
    }
    // Clamped because a few misplaced peaks could give a negative or huge fit, and the error would
    // grow with n squared in the second pass.
    const double b = std::clamp (inharmonicity (out), 0.0, 1.0e-3);
    // The fundamental as the fit sees it, stretch removed.
    double f1 = f0;
    // Each of the first six partials gives its own estimate of the fundamental; their mean is
    // steadier than f0 or than partial 1 alone, and an error in it is multiplied by n below.
    if (! out.empty())
    {
        double sum = 0.0, count = 0.0;
        for (auto& p : out)
            if (p.number <= 6)
                sum += p.hz / (p.number * std::sqrt (1.0 + b * p.number * p.number)), count += 1.0;
        f1 = sum / count;
    }
    // If the limit already ended the first pass before partial 12, partial 13 lies beyond it too
    // and this loop adds nothing.
    for (int n = 13;; ++n)
    {
        const double expected = n * f1 * std::sqrt (1.0 + b * n * n);
        if (expected >= std::min (maxHz, 0.45 * x.rate))
            break;
        const double hz = peakNear (s, x.rate, order, expected, 0.25 * f1);
        out.push_back ({ n, hz, toneLevel (x, hz, from, seconds) });
    }
    return out;
}

// Squaring f_n = n f sqrt (1 + B n^2) gives (f_n / n)^2 = f^2 + f^2 B n^2, a straight line over
// n^2 whose slope divided by its intercept is B. For f = 100 and B = 0.0001 the values at n = 1
// and 2 are 10001 and 10004, so the slope is 1, the intercept 10000 and the quotient 0.0001.
double ORVOSoundFigures::inharmonicity (const std::vector<Partial>& partials)
{
    double strongest = 0.0;
    for (auto& p : partials)
        if (p.number <= 12)
            strongest = std::max (strongest, p.level);
    double sx = 0, sy = 0, sxx = 0, sxy = 0, m = 0;
    for (auto& p : partials)
    {
        // When all levels are zero the ratio is NaN, db makes it -240, and no partial is kept.
        if (p.number > 12 || db (p.level / strongest) < -40.0)
            continue;
        const double n = p.number, y = (p.hz / n) * (p.hz / n), xx = n * n;
        sx += xx, sy += y, sxx += xx * xx, sxy += xx * y, m += 1.0;
    }
    // Two points would always fit a line exactly, however wrong they are, so at least three are
    // asked for.
    if (m < 3.0)
        return 0.0;
    const double slope = (m * sxy - sx * sy) / (m * sxx - sx * sx), intercept = (sy - slope * sx) / m;
    return slope / intercept;
}

double ORVOSoundFigures::toneDecay (const Audio& x, double hz, double from, double to, double range)
{
    std::vector<double> t, l;
    // The window spans at least four cycles so that low tones are resolved. Below 80 Hz it is
    // longer than the 50 ms step and the windows overlap: at 40 Hz it is 100 ms.
    const double window = std::max (0.05, 4.0 / hz);
    double first = 0.0;
    for (double s = from; s + window <= std::min (to, (double) x.size / x.rate); s += 0.05)
    {
        const double level = db (toneLevel (x, hz, s, window));
        if (t.empty())
            first = level;
        // The fall is counted from the first window, not the loudest, and the fit stops at the
        // first window below the range so that the noise floor does not flatten the slope.
        if (level < first - range)
            break;
        t.push_back (s);
        l.push_back (level);
    }
    // The sign is turned, so a dying tone gives a positive rate. The 0 for too few steps is what
    // partialDecays reads as no result.
    return t.size() < 4 ? 0.0 : -slopeOf (t, l);
}

std::vector<std::pair<double, double>> ORVOSoundFigures::partialDecays (const Audio& x, double f0, double from,
                                                                         double to, double lo, double hi)
{
    const auto found = partials (x, f0, from, hi);
    // Taken over all partials up to hi, also those below lo, so the 50 dB limit refers to the note
    // and not to the band asked for.
    double strongest = 0.0;
    for (auto& p : found)
        strongest = std::max (strongest, p.level);
    std::vector<std::pair<double, double>> out;
    for (size_t i = 0; i < found.size(); ++i)
    {
        const auto& p = found[i];
        if (p.hz < lo || p.hz >= hi || db (p.level / strongest) <= -50.0)
            continue;
        // A partial in a notch of the pick's or pickup's comb has little level of its own: its
        // neighbours' leakage would be measured.
        const double before = i > 0 ? found[i - 1].level : p.level, after = i + 1 < found.size() ? found[i + 1].level : p.level;
        // The first and last partial stand in for their own missing neighbour, which leaves the
        // comparison to the one neighbour they have.
        if (db (p.level / std::max (before, after)) < -15.0)
            continue;
        if (const double d = toneDecay (x, p.hz, from, to); d != 0.0)
            out.push_back ({ p.hz, d });
    }
    return out;
}

double ORVOSoundFigures::t60 (const Audio& x, double from, double range)
{
    // Levels start at frame 0, not at from, so that the loudest window may be the attack and
    // window i starts at i * 0.05 seconds of the stretch.
    const auto l = levels (x, 0.0, 0.05);
    if (l.empty())
        return 0.0;
    const double top = *std::max_element (l.begin(), l.end());
    std::vector<double> t, y;
    // Stops at the first window out of range, so a later swell does not rejoin the fit.
    for (size_t i = (size_t) (from / 0.05); i < l.size() && l[i] > top - range; ++i)
        t.push_back ((double) i * 0.05), y.push_back (l[i]);
    if (t.size() < 4)
        return 0.0;
    const double slope = slopeOf (t, y);
    // A slope of -20 dB per second gives 3 seconds. A level that does not fall gets a huge time,
    // while 0 above means that there were too few windows to tell.
    return slope < 0.0 ? -60.0 / slope : 1.0e9;
}

ORVOSoundFigures::Ring ORVOSoundFigures::ring (const Audio& x, double from)
{
    Ring r;
    const auto l = levels (x, from, 0.05);
    if (l.empty())
        return r;
    const double top = *std::max_element (l.begin(), l.end());
    for (size_t i = 1; i < l.size(); ++i)
    {
        // The previous window decides, so the step that crosses -60 dB still counts as a drop and
        // the loop ends right after it. If the first window already lies 60 dB under the loudest,
        // both figures stay 0.
        if (l[i - 1] <= top - 60.0)
            break;
        r.largestDropDb = std::max (r.largestDropDb, l[i - 1] - l[i]);
        // This time is counted from the start of the levels, that is from `from`, not from the
        // first frame of the stretch.
        if (l[i] <= top - 60.0)
            r.reachesMinus60 = (double) i * 0.05;
    }
    return r;
}

double ORVOSoundFigures::periodCorrelation (const Audio& x, double f0, size_t start, double seconds)
{
    // The period as the spectrum of the first 100 ms puts the fundamental.
    const double from = (double) start / x.rate;
    const auto s = spectrum (x, from, 13);
    const double hz = peakNear (s, x.rate, 13, f0, 0.1 * f0);
    const double period = x.rate / (hz > 0.0 ? hz : f0);
    const auto length = (size_t) std::floor (period);
    double sum = 0.0;
    int count = 0;
    // Runs while both periods of a pair fit in the time. At 48000 Hz and 110 Hz a period is about
    // 436.4 frames, so 0.04 s (1920 frames) holds four periods and gives three pairs.
    for (int k = 0; (double) (k + 2) * period <= seconds * x.rate; ++k)
    {
        double ab = 0.0, aa = 0.0, bb = 0.0;
        const double a0 = (double) start + k * period;
        for (size_t i = 0; i < length; ++i)
        {
            // The period is seldom a whole number of frames, and rounding it would shift the
            // second period and lower the correlation of the high partials, hence the interpolated
            // reads.
            const double a = readAt (x, a0 + (double) i), b = readAt (x, a0 + period + (double) i);
            ab += a * b, aa += a * a, bb += b * b;
        }
        sum += ab / std::sqrt (aa * bb + 1.0e-30);
        ++count;
    }
    // With no room for a single pair the result is 1, the same as for a perfect repeat.
    return count > 0 ? sum / count : 1.0;
}

// Tries every whole lag, then refines the best one. minLag must be at least 1, because the
// refinement also reads the lag one below the best; the lag one above is why x holds a frame more
// than length + maxLag.
ORVOSoundFigures::Period ORVOSoundFigures::period (const double* x, size_t length, int minLag, int maxLag)
{
    auto r = [&] (int lag)
    {
        double c = 0.0, e0 = 0.0, e1 = 0.0;
        for (size_t i = 0; i < length; ++i)
        {
            c += x[i] * x[i + (size_t) lag];
            e0 += x[i] * x[i];
            e1 += x[i + (size_t) lag] * x[i + (size_t) lag];
        }
        return c / std::sqrt (e0 * e1 + 1.0e-30);
    };
    int best = minLag;
    // Lies below any possible correlation, so the first lag is always taken; the strict comparison
    // then keeps the shortest of equal lags.
    double bestValue = -2.0;
    for (int lag = minLag; lag <= maxLag; ++lag)
        if (const double v = r (lag); v > bestValue)
            bestValue = v, best = lag;
    const double p = r (best - 1), q = r (best + 1);
    const double den = p - 2.0 * bestValue + q;
    const double shift = std::abs (den) > 1.0e-12 ? 0.5 * (p - q) / den : 0.0;
    // Only the lag is refined; the correlation is the one measured at the whole lag.
    return { (double) best + shift, bestValue };
}

// A steady sine gives about 3 dB. An empty or silent stretch gives 0, and since frameAt clamps
// both ends the frames can be read directly.
double ORVOSoundFigures::crestFactorDb (const Audio& x, double from, double to)
{
    double peak = 0.0, e = 0.0;
    const size_t a = x.frameAt (from), b = x.frameAt (to);
    for (size_t i = a; i < b; ++i)
        peak = std::max (peak, (double) std::abs (x.frames[i])), e += (double) x.frames[i] * x.frames[i];
    return b > a && e > 0.0 ? db (peak / std::sqrt (e / (double) (b - a))) : 0.0;
}

double ORVOSoundFigures::bandShareDb (const Audio& x, double from, double to, double lo, double hi)
{
    // One windowed spectrum of the whole stretch (zero-padded to a power of two).
    const auto frames = (double) (x.frameAt (to) - x.frameAt (from));
    int order = 10;
    // Finds the smallest power of two that holds the stretch: 24000 frames get order 15, which is
    // 32768.
    while ((double) (1 << order) < frames && order < 20)
        ++order;
    const int size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> buffer (2 * (size_t) size, 0.0f);
    const size_t a = x.frameAt (from);
    for (size_t i = 0; i < (size_t) frames; ++i)
        buffer[i] = x[a + i] * (float) (0.5 - 0.5 * std::cos (2.0 * pi * (double) i / frames));
    fft.performFrequencyOnlyForwardTransform (buffer.data());
    const double bin = x.rate / size, width = hi - lo;
    // One band for each width up to half the rate and one to spare for rounding: 48000 Hz and a
    // width of 500 Hz make 49. hi must be above lo.
    std::vector<double> bands ((size_t) std::ceil (0.5 * x.rate / width) + 1, 0.0);
    double wanted = 0.0;
    for (int k = 1; k < size / 2; ++k)
    {
        const double f = k * bin, e = (double) buffer[(size_t) k] * buffer[(size_t) k];
        // These bands lie on a grid from 0 Hz, while the wanted band may straddle two of them, so
        // the result can rise above 0 dB.
        bands[(size_t) (f / width)] += e;
        if (f >= lo && f < hi)
            wanted += e;
    }
    const double strongest = *std::max_element (bands.begin(), bands.end());
    return strongest > 0.0 ? 10.0 * std::log10 (wanted / strongest + 1.0e-30) : -300.0;
}

double ORVOSoundFigures::highShareDb (const Audio& x, double from, double hz)
{
    const auto s = spectrum (x, from, 13);
    double high = 0.0, all = 0.0;
    for (size_t k = 1; k < s.size(); ++k)
    {
        const double e = (double) s[k] * s[k];
        all += e;
        // The 8192 is 2^13 and must change together with the order passed to spectrum. Bin 0 is
        // left out of both sums, so a constant offset does not count.
        if ((double) k * x.rate / 8192.0 > hz)
            high += e;
    }
    return all > 0.0 ? 10.0 * std::log10 (high / all + 1.0e-30) : -300.0;
}

double ORVOSoundFigures::centroid (const Audio& x, double from)
{
    const auto s = spectrum (x, from, 13);
    double w = 0.0, all = 0.0;
    // Frequencies are weighted by magnitude, not by energy, which gives weak high partials more
    // say. The 8192 again belongs to order 13.
    for (size_t k = 1; k < s.size(); ++k)
        w += (double) k * x.rate / 8192.0 * s[k], all += s[k];
    return all > 0.0 ? w / all : 0.0;
}

// Shifts b against a one frame at a time and keeps the best match, which takes out a small
// difference in start time. Both stretches are indexed with a's rate, so they must share it.
// Frames of b before its start or past its end count as zeros.
double ORVOSoundFigures::correlation (const Audio& a, const Audio& b, double from, double seconds, double maxLag)
{
    const size_t start = a.frameAt (from), length = (size_t) (seconds * a.rate);
    const int lags = (int) (maxLag * a.rate);
    double best = -1.0;
    for (int lag = -lags; lag <= lags; ++lag)
    {
        double ab = 0.0, aa = 0.0, bb = 0.0;
        for (size_t i = 0; i < length; ++i)
        {
            const double u = a[start + i];
            const long j = (long) (start + i) + lag;
            const double v = j >= 0 ? (double) b[(size_t) j] : 0.0;
            ab += u * v, aa += u * u, bb += v * v;
        }
        best = std::max (best, ab / std::sqrt (aa * bb + 1.0e-30));
    }
    return best;
}

double ORVOSoundFigures::takeSpreadDb (const std::vector<Audio>& takes, double f0, double from)
{
    std::vector<std::vector<Partial>> found;
    // The limit of 11.5 f0 leaves room for partials 1 to 11, one more than are compared.
    for (auto& t : takes)
        found.push_back (partials (t, f0, from, 11.5 * f0));
    double spread = 0.0;
    for (size_t n = 0; n < 10; ++n)
    {
        double lo = 1e9, hi = -1e9;
        bool notched = false;
        for (auto& f : found)
        {
            // A take that runs out of partials ends the comparison, and the spread found so far is
            // returned.
            if (n >= f.size())
                return spread;
            double strongest = 0.0;
            for (size_t k = 0; k < std::min<size_t> (10, f.size()); ++k)
                strongest = std::max (strongest, f[k].level);
            const double l = db (f[n].level);
            // One take with a notch here is enough to drop the partial for all takes. Levels are
            // absolute, so a plain difference in loudness between takes counts as spread: -20, -23
            // and -21 dB give 3.
            notched = notched || l < db (strongest) - 30.0;
            lo = std::min (lo, l), hi = std::max (hi, l);
        }
        if (! notched)
            spread = std::max (spread, hi - lo);
    }
    return spread;
}

int ORVOSoundFigures::notchPartial (const std::vector<Partial>& partials, int maxPartial)
{
    // The comb's first zero: the lowest partial that lies under both neighbours and at least
    // 12 dB under the louder of them.
    for (size_t i = 1; i + 1 < partials.size(); ++i)
    {
        const int n = partials[i].number;
        if (n < 3 || n > maxPartial)
            continue;
        const double own = db (partials[i].level), before = db (partials[i - 1].level), after = db (partials[i + 1].level);
        // With neighbours at -25 and -30 dB a partial must lie under -37 dB. Partials come in
        // rising order, so the first match is the lowest.
        if (own < before && own < after && own < std::max (before, after) - 12.0)
            return n;
    }
    return 0;
}

// Scans notch positions in steps of 0.02 of a partial, rates each by its correlation with every
// take and keeps the position whose worst take is best.
double ORVOSoundFigures::pickNotch (const std::vector<std::vector<Partial>>& takes, int maxPartial)
{
    // The correlation, over the partials of one take, between their levels and a comb's, with
    // the part of each that a straight line in log n explains (the spectrum's tilt) taken out.
    auto score = [maxPartial] (const std::vector<Partial>& partials, double notch)
    {
        std::vector<double> u, y, c;
        for (const auto& p : partials)
            if (p.number >= 1 && p.number <= maxPartial && p.level > 0.0)
            {
                u.push_back (std::log ((double) p.number));
                y.push_back (db (p.level));
                // The added 0.03 stops the comb's zeros at about -30 dB; without it an exact zero
                // would fall to db's floor of -240 and outweigh all other partials.
                c.push_back (db (std::abs (std::sin (pi * (double) p.number / notch)) + 0.03));
            }
        // A line takes up two degrees of freedom, so with fewer than four partials the residuals
        // say little and the score is neutral.
        if (u.size() < 4)
            return 0.0;
        auto residuals = [&u] (std::vector<double> v)
        {
            const double mu = std::accumulate (u.begin(), u.end(), 0.0) / (double) u.size();
            const double mv = std::accumulate (v.begin(), v.end(), 0.0) / (double) v.size();
            double num = 0.0, den = 0.0;
            for (size_t i = 0; i < u.size(); ++i)
                num += (u[i] - mu) * (v[i] - mv), den += (u[i] - mu) * (u[i] - mu);
            const double slope = den > 0.0 ? num / den : 0.0;
            for (size_t i = 0; i < u.size(); ++i)
                v[i] -= mv + slope * (u[i] - mu);
            return v;
        };
        const auto ry = residuals (y), rc = residuals (c);
        double yy = 0.0, cc = 0.0, yc = 0.0;
        for (size_t i = 0; i < ry.size(); ++i)
            yy += ry[i] * ry[i], cc += rc[i] * rc[i], yc += ry[i] * rc[i];
        return yy > 0.0 && cc > 0.0 ? yc / std::sqrt (yy * cc) : 0.0;
    };
    double best = 0.0, bestScore = -1.0e9;
    for (double notch = 3.0; notch <= (double) maxPartial; notch += 0.02)
    {
        // The weakest fit among the takes: a pickup's own comb fits its take alone.
        double total = 1.0e9;
        for (const auto& t : takes)
            total = std::min (total, score (t, notch));
        if (total > bestScore)
            bestScore = total, best = notch;
    }
    // With no takes every notch would keep the starting total and the first one would win, so that
    // case is answered separately.
    return takes.empty() ? 0.0 : best;
}

double ORVOSoundFigures::roughnessDb (const std::vector<Partial>& partials, int maxPartial)
{
    // The first and last partial lack a neighbour and are skipped. Levels of -20, -30 and -24 dB
    // put the middle one 8 dB off the mean of -22. Taking the median keeps a single deep notch
    // from setting the figure.
    std::vector<double> off;
    for (size_t i = 1; i + 1 < partials.size(); ++i)
        if (partials[i].number <= maxPartial)
            off.push_back (std::abs (db (partials[i].level) - 0.5 * (db (partials[i - 1].level) + db (partials[i + 1].level))));
    return median (off);
}

ORVOSoundFigures::Lines ORVOSoundFigures::nonHarmonicLines (const Audio& x, double f0, double b, double from,
                                                            int order, double tolerance, double maxHz)
{
    // A four-term Blackman-Harris window: its side lobes (-92 dB) stay under the lines looked for,
    // even beside a strong partial that decays through the window.
    const int size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> s (2 * (size_t) size, 0.0f);
    const size_t a = x.frameAt (from);
    for (int i = 0; i < size; ++i)
    {
        const double u = 2.0 * pi * i / size;
        const double w = 0.35875 - 0.48829 * std::cos (u) + 0.14128 * std::cos (2.0 * u) - 0.01168 * std::cos (3.0 * u);
        s[(size_t) i] = x[a + (size_t) i] * (float) w;
    }
    fft.performFrequencyOnlyForwardTransform (s.data());
    s.resize ((size_t) size / 2);
    const double bin = x.rate / (double) size;
    double strongest = 0.0, other = 0.0, otherEnergy = 0.0, all = 0.0, otherHz = 0.0;
    for (size_t k = 1; k < s.size(); ++k)
    {
        const double f = (double) k * bin, e = (double) s[k] * s[k];
        // Every bin but 0 enters the total and the strongest line, also those below 40 Hz and
        // above maxHz; the limits only keep bins from counting as foreign lines.
        all += e;
        strongest = std::max (strongest, (double) s[k]);
        bool harmonic = f < 40.0 || f > maxHz;
        // A deliberately low first guess at n: it divides by the stretch at f / f0, which is at
        // least that of the partial sought, and steps one further down. The loop then walks up
        // until a harmonic range holds f or n f0 has passed it.
        const double lowest = std::floor (f / f0 / std::sqrt (1.0 + b * (f / f0) * (f / f0)) / (1.0 + tolerance)) - 1.0;
        for (double n = std::max (1.0, lowest); ! harmonic && n * f0 < f + f0; n += 1.0)
        {
            // For f0 = 100, b = 0.0001 and n = 10 the range from 1000 to 1005 Hz is widened by 25
            // Hz on each side, as long as 6 bins are narrower than that. The share of the
            // frequency takes over higher up: at 0.005 it passes 25 Hz above 5000 Hz.
            const double margin = std::max ({ tolerance * f, 6.0 * bin, 25.0 });
            harmonic = f >= n * f0 - margin && f <= n * f0 * std::sqrt (1.0 + b * n * n) + margin;
        }
        if (harmonic)
            continue;
        otherEnergy += e;
        if (s[k] > other)
            other = s[k], otherHz = f;
    }
    Lines lines;
    // With no foreign line, or with silence, db returns its floor of -240 and the frequency stays
    // 0.
    lines.strongestDb = db (other / strongest);
    lines.energyDb = all > 0.0 ? 10.0 * std::log10 (otherEnergy / all + 1.0e-30) : -300.0;
    lines.strongestHz = otherHz;
    return lines;
}

double ORVOSoundFigures::lineAt (const std::vector<double>& xs, const std::vector<double>& ys, double x)
{
    if (xs.empty())
        return 0.0;
    double mx = 0.0, my = 0.0;
    for (size_t i = 0; i < xs.size(); ++i)
        mx += xs[i], my += ys[i];
    mx /= (double) xs.size(), my /= (double) xs.size();
    double num = 0.0, den = 0.0;
    for (size_t i = 0; i < xs.size(); ++i)
        num += (xs[i] - mx) * (ys[i] - my), den += (xs[i] - mx) * (xs[i] - mx);
    // The fitted line passes through the mean point, so the value is the mean of ys plus the slope
    // times the distance from the mean of xs. ys must hold at least as many values as xs.
    return den > 0.0 ? my + num / den * (x - mx) : my;
}

double ORVOSoundFigures::median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    // The list was passed by value, so sorting leaves the caller's order alone.
    std::sort (values.begin(), values.end());
    const size_t m = values.size() / 2;
    return values.size() % 2 == 1 ? values[m] : 0.5 * (values[m - 1] + values[m]);
}
