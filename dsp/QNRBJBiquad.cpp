/*
 * Second-order recursive filters in double precision over float audio, with either a fixed design
 * or coefficients that glide. prepare() computes one normalised design and writes it to the
 * sections of all channels; processing then advances each section's past inputs and outputs, which
 * carry over between blocks. A chain of two to four filters can take each sample through all its
 * sections in one pass, with two channels side by side, and otherwise falls back to a pass per
 * filter. The combined passes must match separate ones, so the rounding between sections matters.
 * The smoothed variants advance their ramps before filtering each sample.
 */
#include "QNRBJBiquad.h"
#include "QNCpuFeatures.h"

#include <algorithm>
#include <cmath>
#include <complex>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace
{
    /** Stores the past inputs and outputs of a block run on a local copy of the section. */
    void keepState (RBJBiquad& s, const RBJBiquad& copy) noexcept
    {
        // The coefficients are not copied back because a step changes nothing but these past
        // values.
        s.x1 = copy.x1;
        s.x2 = copy.x2;
        s.y1 = copy.y1;
        s.y2 = copy.y2;
    }
} // namespace

// A negative count becomes zero in both members, so numChannels stays equal to the number of
// sections and can serve as the bound for indexing them.
BiquadFilter::BiquadFilter (int channels)
    : numChannels (std::max (0, channels)), sections ((size_t) std::max (0, channels))
{
}

void BiquadFilter::prepare (RBJFilterType type, float sampleRate, float frequency, float q, float gainDb)
{
    // The comparisons are negated so that a NaN rate, frequency or q fails them too and keeps the
    // previous design.
    if (! (sampleRate > 0.0f) || ! (frequency >= 0.0f) || ! (q >= 1.0e-6f) || sections.empty())
        return;
    if (type < HighPass || type > LowPass)
        return;

    const double Q = (double) convertQ (q);
    const double w0 = 2.0 * juce::MathConstants<double>::pi * (double) frequency / (double) sampleRate;
    const double cw = std::cos (w0);
    const double sw = std::sin (w0);
    // A is the square root of the linear gain: 20 dB gives 10^0.5, about 3.162. The peak
    // multiplies alpha by A in the numerator and divides it by A in the denominator, so its centre
    // reaches A squared, here 10.
    const double A = std::pow (10.0, (double) gainDb / 40.0);

    double b0, b1, b2, a0, a1, a2;
    switch (type)
    {
        case HighPass:
        case LowPass:
        {
            const double alpha = sw / (2.0 * Q);
            // For the high pass the numerator sums to k/2 - k + k/2 = 0, which blocks a constant
            // input. For the low pass it sums to 2(1 - cw), the same as the denominator, so a
            // constant input keeps its level.
            const double k = type == HighPass ? 1.0 + cw : 1.0 - cw;
            b0 = k / 2.0;
            b1 = type == HighPass ? -k : k;
            b2 = k / 2.0;
            a0 = 1.0 + alpha;
            a1 = -2.0 * cw;
            a2 = 1.0 - alpha;
            break;
        }
        case LowShelf:
        case HighShelf:
        {
            const double t = std::sqrt (A) * sw / Q; // 2 sqrt(A) alpha
            // The sign mirrors the low shelf into the high shelf by flipping the terms that change
            // with the side. At 0 dB, A is 1 and both polynomials become 2 + t, -4 cw, 2 - t,
            // which lets passesThrough() recognise the section.
            const double sign = type == LowShelf ? 1.0 : -1.0;
            b0 = A * ((A + 1.0) - sign * (A - 1.0) * cw + t);
            b1 = sign * 2.0 * A * ((A - 1.0) - sign * (A + 1.0) * cw);
            b2 = A * ((A + 1.0) - sign * (A - 1.0) * cw - t);
            a0 = (A + 1.0) + sign * (A - 1.0) * cw + t;
            a1 = -sign * 2.0 * ((A - 1.0) + sign * (A + 1.0) * cw);
            a2 = (A + 1.0) + sign * (A - 1.0) * cw - t;
            break;
        }
        case Peaking:
        default:
        {
            // The peak takes 1 / Q as its bandwidth in octaves: a caller's q of 1 becomes 0.7071,
            // about 1.41 octaves.
            const double bw = 1.0 / Q;
            // w0 / sin w0 tends to 1 at w0 = 0, where the bell is a pass-through.
            const double ratio = sw != 0.0 ? w0 / sw : 1.0;
            const double alpha = sw * std::sinh (std::log (2.0) / 2.0 * bw * ratio);
            b0 = 1.0 + alpha * A;
            b1 = -2.0 * cw;
            b2 = 1.0 - alpha * A;
            a0 = 1.0 + alpha / A;
            a1 = -2.0 * cw;
            a2 = 1.0 - alpha / A;
            break;
        }
    }

    // All five quotients are tested before one is stored, so the sections never hold half a
    // design. A peak at exactly half the sample rate ends here: the sine is about 1e-16, the sinh
    // overflows, infinity over infinity is NaN, and the previous design stays.
    if (! std::isfinite (b0 / a0) || ! std::isfinite (b1 / a0) || ! std::isfinite (b2 / a0)
        || ! std::isfinite (a1 / a0) || ! std::isfinite (a2 / a0))
        return;

    for (auto& s : sections)
    {
        // Dividing by a0 lets step() leave that coefficient out and makes b0 exactly 1 for a 0 dB
        // shelf or peak. The past values are untouched, so a redesign between blocks continues
        // from the running signal.
        s.b0 = b0 / a0;
        s.b1 = b1 / a0;
        s.b2 = b2 / a0;
        s.a1 = a1 / a0;
        s.a2 = a2 / a0;
    }
}

void BiquadFilter::run (RBJBiquad& s, const float* in, float* out, int n) noexcept
{
    // A shelf or peak at 0 dB has a numerator equal to its denominator; while
    // its past inputs and outputs agree too, its output is its input.
    if (s.passesThrough() && n > 0)
    {
        if (out != in)
            std::copy (in, in + n, out);
        // The past moves on as if the block had been filtered, and equal x and y keep the shortcut
        // valid for the next block. x2 must be set before x1, since with n = 1 the older value is
        // the previous x1.
        s.x2 = s.y2 = n > 1 ? (double) in[n - 2] : s.x1;
        s.x1 = s.y1 = (double) in[n - 1];
        return;
    }
    // A local copy, so that its coefficients and state stay in registers.
    RBJBiquad section = s;
    // Only the sample written out is rounded to float; the recursion keeps its outputs in double.
    for (int i = 0; i < n; ++i)
        out[i] = (float) section.step ((double) in[i]);
    keepState (s, section);
}

namespace
{
/** The lanes runTogether runs in: a double for one channel, a vector of two
    doubles for two side by side. */
typedef double Pair __attribute__ ((vector_size (16)));

// One for a double (8 / 8 bytes) and two for a Pair (16 / 8 bytes).
template <typename Lane>
constexpr int numLanes = (int) (sizeof (Lane) / sizeof (double));

/** A lane value from the channels' doubles, at (c) for channel c. */
template <typename Lane, typename At>
__attribute__ ((always_inline)) inline Lane lanes (At&& at) noexcept
{
    if constexpr (numLanes<Lane> == 1)
        return at (0);
    else
        return Lane { at (0), at (1) };
}

/** Channel c's double of a lane value. */
template <typename Lane>
__attribute__ ((always_inline)) inline double lane (const Lane& v, int c) noexcept
{
    if constexpr (numLanes<Lane> == 1)
        return (void) c, v;
    else
        return v[c];
}

/** A section's output rounded to float, as the next section reads it. */
__attribute__ ((always_inline)) inline double roundedToFloat (double y) noexcept
{
    return (double) (float) y;
}

#if defined(__SSE2__)
// Narrows both doubles to float and widens them again, so each lane gets the rounding of the
// scalar version.
__attribute__ ((always_inline)) inline Pair roundedToFloat (Pair y) noexcept
{
    return (Pair) _mm_cvtps_pd (_mm_cvtpd_ps ((__m128d) y));
}
#endif

/** N sections over the samples in one pass, each with the arithmetic of
    BiquadFilter::run (its output rounded to float before the next reads it);
    one channel per lane, s[c] its sections and samples[c] its samples: every
    lane does the operations of its channel's own pass in the same order. */
template <int N, typename Lane>
void runTogether (RBJBiquad* const* const* s, float* const* samples, int n) noexcept
{
    constexpr int C = numLanes<Lane>;
    // Index k selects the section and the lane selects the channel. Coefficients and past values
    // are gathered into locals here, and the past values go back to the sections after the last
    // sample.
    Lane b0[N], b1[N], b2[N], a1[N], a2[N], x1[N], x2[N], y1[N], y2[N];
    for (int k = 0; k < N; ++k)
    {
        b0[k] = lanes<Lane> ([&] (int c) { return s[c][k]->b0; });
        b1[k] = lanes<Lane> ([&] (int c) { return s[c][k]->b1; });
        b2[k] = lanes<Lane> ([&] (int c) { return s[c][k]->b2; });
        a1[k] = lanes<Lane> ([&] (int c) { return s[c][k]->a1; });
        a2[k] = lanes<Lane> ([&] (int c) { return s[c][k]->a2; });
        x1[k] = lanes<Lane> ([&] (int c) { return s[c][k]->x1; });
        x2[k] = lanes<Lane> ([&] (int c) { return s[c][k]->x2; });
        y1[k] = lanes<Lane> ([&] (int c) { return s[c][k]->y1; });
        y2[k] = lanes<Lane> ([&] (int c) { return s[c][k]->y2; });
    }
    float* io[C];
    for (int c = 0; c < C; ++c)
        io[c] = samples[c];
    for (int i = 0; i < n; ++i)
    {
        Lane x = lanes<Lane> ([&] (int c) { return (double) io[c][i]; });
#pragma GCC unroll 4
        for (int k = 0; k < N; ++k)
        {
            // Section k needs the output of section k - 1 for the same sample, so the sections
            // must run in ascending order.
            const Lane y = b0[k] * x + b1[k] * x1[k] + b2[k] * x2[k] - a1[k] * y1[k] - a2[k] * y2[k];
            x2[k] = x1[k];
            x1[k] = x;
            y2[k] = y1[k];
            y1[k] = y;
            // The next section reads the rounded value while y1 keeps the full double, just as
            // when separate passes hand samples on through a float buffer. Passing y on unrounded
            // would change the result.
            x = roundedToFloat (y);
        }
        for (int c = 0; c < C; ++c)
            io[c][i] = (float) lane (x, c);
    }
    for (int k = 0; k < N; ++k)
        for (int c = 0; c < C; ++c)
        {
            RBJBiquad& section = *s[c][k];
            section.x1 = lane (x1[k], c), section.x2 = lane (x2[k], c);
            section.y1 = lane (y1[k], c), section.y2 = lane (y2[k], c);
        }
}
} // namespace

#if defined(__SSE2__)
// The spread chains (QNBiquadSpread.h) compiled for AVX2, no operation fused.
#pragma GCC push_options
#pragma GCC target ("avx2")
#pragma GCC optimize ("fp-contract=off")
#include "QNBiquadSpread.h"
namespace
{
using QNBiquadSpread::spreadChain;

/** One channel's sections s[0 .. N - 1] over its samples. */
template <int N>
void runSpread (RBJBiquad* const* s, float* samples, int n) noexcept
{
    // This body is compiled for AVX2, so callers must check QNCpuFeatures::hasAvx2() first. The
    // single channel is wrapped in one-element arrays because spreadChain takes a list of
    // channels.
    RBJBiquad* const* const chain[1] = { s };
    float* const io[1] = { samples };
    spreadChain<N, 1> (chain, io, n, [] (int) {});
}

/** Two channels' sections s[c][0 .. N - 1] over their samples, side by side. */
template <int N>
void runSpreadPair (RBJBiquad* const* const* s, float* const* samples, int n) noexcept
{
    spreadChain<N, 2> (s, samples, n, [] (int) {});
}
} // namespace
#pragma GCC pop_options

#endif

void BiquadFilter::runChains (BiquadFilter* const* filters, int count, float* const* channels, int numChannels, int n) noexcept
{
#if defined(__SSE2__)
    // The limit of four matches the size of s. Equal buffer pointers are excluded because channel
    // 1 would then have to filter channel 0's finished output, which two lanes reading the same
    // input cannot do.
    bool paired = numChannels == 2 && channels[0] != channels[1] && count >= 1 && count <= 4 && n > 0;
    RBJBiquad* s[2][4] = {};
    for (int k = 0; k < count && paired; ++k)
        for (int c = 0; c < 2 && paired; ++c)
        {
            // A section that passes its input through this block takes run()'s own path.
            s[c][k] = &filters[k]->sections[(size_t) c];
            // One section that passes through, in either channel, ends the search and cancels
            // pairing for the block.
            paired = ! s[c][k]->passesThrough();
        }
    if (paired)
    {
        RBJBiquad* const* const chains[2] = { s[0], s[1] };
        // A single filter per channel skips the spread form and takes the two-lane pass below.
        if (QNCpuFeatures::hasAvx2() && count > 1)
        {
            switch (count)
            {
                case 2: runSpreadPair<2> (chains, channels, n); break;
                case 3: runSpreadPair<3> (chains, channels, n); break;
                default: runSpreadPair<4> (chains, channels, n); break;
            }
            return;
        }
        switch (count)
        {
            case 1: runTogether<1, Pair> (chains, channels, n); break;
            case 2: runTogether<2, Pair> (chains, channels, n); break;
            case 3: runTogether<3, Pair> (chains, channels, n); break;
            default: runTogether<4, Pair> (chains, channels, n); break;
        }
        return;
    }
#endif
    // Reached by mono, longer chains, shared buffers and chains with a section that passes
    // through. runChain() decides again for each channel, so one channel may still get the
    // combined pass when the other cannot.
    for (int c = 0; c < numChannels; ++c)
        runChain (filters, count, c, channels[c], n);
}

void BiquadFilter::runChain (BiquadFilter* const* filters, int count, int channel, float* samples, int n) noexcept
{
    bool together = count >= 2 && count <= 4 && n > 0;
    RBJBiquad* s[4] = {};
    for (int k = 0; k < count && together; ++k)
    {
        // A section that passes its input through this block takes run()'s own path.
        s[k] = &filters[k]->sections[(size_t) channel];
        together = ! s[k]->passesThrough();
    }
    if (! together)
    {
        // Filters run in list order, each over the whole block and in place, and run() tests for
        // the pass-through itself. With n = 0 nothing changes.
        for (int k = 0; k < count; ++k)
            run (filters[k]->sections[(size_t) channel], samples, samples, n);
        return;
    }
#if defined(__SSE2__)
    if (QNCpuFeatures::hasAvx2())
    {
        switch (count)
        {
            case 2: runSpread<2> (s, samples, n); break;
            case 3: runSpread<3> (s, samples, n); break;
            default: runSpread<4> (s, samples, n); break;
        }
        return;
    }
#endif
    RBJBiquad* const* const chain[1] = { s };
    float* const io[1] = { samples };
    switch (count)
    {
        case 2: runTogether<2, double> (chain, io, n); break;
        case 3: runTogether<3, double> (chain, io, n); break;
        default: runTogether<4, double> (chain, io, n); break;
    }
}

void BiquadFilter::process (int numSamples, float* const* channels)
{
    // The caller must supply at least numChannels buffers.
    for (int c = 0; c < numChannels; ++c)
        run (sections[(size_t) c], channels[c], channels[c], numSamples);
}

void BiquadFilter::processMono (int numSamples, float* samples)
{
    // Only the first section advances; the other channels keep their past values.
    if (numChannels > 0)
        run (sections[0], samples, samples, numSamples);
}

void BiquadFilter::process (int channel, const float* input, float* output, int numSamples)
{
    // A channel outside the range leaves the output buffer unwritten.
    if (channel >= 0 && channel < numChannels)
        run (sections[(size_t) channel], input, output, numSamples);
}

float BiquadFilter::magnitudeResponse (float w)
{
    if (sections.empty())
        return -100.0f;
    // One section is enough because prepare() gives all channels the same coefficients.
    const auto& s = sections[0];
    // The transfer function is evaluated on the unit circle, with z1 as a delay of one sample and
    // z2 as a delay of two.
    const std::complex<float> z1 = std::polar (1.0f, -w);
    const std::complex<float> z2 = std::polar (1.0f, -2.0f * w);
    const auto num = (float) s.b0 + (float) s.b1 * z1 + (float) s.b2 * z2;
    const auto den = 1.0f + (float) s.a1 * z1 + (float) s.a2 * z2;
    const auto h = num / den;
    const float m = std::hypot (h.real(), h.imag());
    // Catches zero, as from a filter never designed, and also NaN, before the logarithm. The floor
    // below agrees with it: a magnitude of 1e-6 would be -120 dB and is returned as -100.
    if (! (m > 0.0f))
        return -100.0f;
    return std::max (20.0f * std::log10 (m), -100.0f);
}

void BiquadFilter::calculateMagnitudeResponse (const std::vector<float>& angularFrequencies, std::vector<float>& magnitudesDb)
{
    magnitudesDb.resize (angularFrequencies.size());
    for (size_t i = 0; i < angularFrequencies.size(); ++i)
        magnitudesDb[i] = magnitudeResponse (angularFrequencies[i]);
}

void BiquadFilter::reset()
{
    // The coefficients stay, so the filter goes on with the same design from silence.
    for (auto& s : sections)
        s.reset();
}

//==============================================================================
SmoothedRBJBiquad::SmoothedRBJBiquad() noexcept
{
    for (auto* r : { &mixRamp, &b0Ramp, &b1Ramp, &b2Ramp, &a1Ramp, &a2Ramp })
        r->setCurrentAndTargetValue (0.0);
    setRampLength ((int) std::floor (rampSeconds * rampSampleRate)); // 4410 steps
}

void SmoothedRBJBiquad::setRampLength (int steps) noexcept
{
    // Resetting a ramp ends a glide in progress at its target, so set the length before setting
    // new targets.
    for (auto* r : { &mixRamp, &b0Ramp, &b1Ramp, &b2Ramp, &a1Ramp, &a2Ramp })
        r->reset (steps);
}

void SmoothedRBJBiquad::setTargetCoefficients (double nb0, double nb1, double nb2, double na1, double na2) noexcept
{
    // With the default length, a coefficient going from 0 to 1 stands at 0.5 after 2205 samples.
    // The ramps share one length, so targets changed together arrive together.
    b0Ramp.setTargetValue (nb0);
    b1Ramp.setTargetValue (nb1);
    b2Ramp.setTargetValue (nb2);
    a1Ramp.setTargetValue (na1);
    a2Ramp.setTargetValue (na2);
}

void SmoothedRBJBiquad::stepCoefficients() noexcept
{
    // The inherited coefficients are overwritten on each step, so a value written to them directly
    // does not last; changes have to go through the ramp targets.
    b0 = b0Ramp.getNextValue();
    b1 = b1Ramp.getNextValue();
    b2 = b2Ramp.getNextValue();
    a1 = a1Ramp.getNextValue();
    a2 = a2Ramp.getNextValue();
}

double SmoothedRBJBiquad::filter (double x)
{
    stepCoefficients();
    // The qualified call runs the base step rather than this override. It runs even at mix 0, so
    // the past values follow the signal and are ready when the mix rises.
    const double y = RBJBiquad::filter (x);
    const double m = mixRamp.getNextValue();
    mix = (float) m;
    // With m = 0.25, x = 1 and y = 3 the result is 0.75 + 0.75 = 1.5.
    return (1.0 - m) * x + m * y;
}

void SmoothedRBJBiquadStereo::reset()
{
    // Current value and target both become 0, so the output is the dry input until a new mix
    // target is set. The coefficient ramps keep their positions.
    mixRamp.setCurrentAndTargetValue (0.0);
    mix = 0.0f;
    for (int c = 0; c < 2; ++c)
        x1Pair[c] = x2Pair[c] = y1Pair[c] = y2Pair[c] = 0.0;
}

void SmoothedRBJBiquadStereo::filter (float& left, float& right) noexcept
{
    // The ramps advance once, ahead of the channel loop. Stepping inside it would give the right
    // channel later coefficients than the left and finish the glides in half the time.
    stepCoefficients();
    const double m = mixRamp.getNextValue();
    mix = (float) m;
    float* io[2] = { &left, &right };
    for (int c = 0; c < 2; ++c)
    {
        const double x = (double) *io[c];
        const double y = b0 * x + b1 * x1Pair[c] + b2 * x2Pair[c] - a1 * y1Pair[c] - a2 * y2Pair[c];
        x2Pair[c] = x1Pair[c];
        x1Pair[c] = x;
        y2Pair[c] = y1Pair[c];
        // The past keeps the filtered y, not the mixed sample, so the mix has no effect on the
        // recursion.
        y1Pair[c] = y;
        *io[c] = (float) ((1.0 - m) * x + m * y);
    }
}
