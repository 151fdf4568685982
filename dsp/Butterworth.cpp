/*
 * Designs low-pass, high-pass and band-pass filters as cascades of second-order stages. A setup()
 * clamps its arguments, designs the analog prototype, maps its poles and zeros into the z-plane
 * with a transform, and gives the digital layout to Cascade::setLayout(), which makes a stage of
 * each pole pair and sets the gain; each step reads what the one before it left. ParamInfo
 * converts parameters between native values and a 0..1 control range, Filter stores their values,
 * and RootFinderBase solves polynomials by Laguerre's method.
 */
#include "Butterworth.h"

#include <cstdio>

namespace Dsp
{
//==============================================================================
void LayoutBase::reset() noexcept
{
    numPoles = 0;
    gainFrequency = 0.0;
    gainTarget = 1.0;
}

void LayoutBase::add (complex_t pole, complex_t zero) noexcept
{
    // The slot is numPoles / 2, so the count must be even here. A lone pole makes it odd and
    // closes the layout to both add() overloads, so it has to come last; poles beyond maxPoles are
    // dropped silently.
    if (numPoles % 2 != 0 || numPoles + 1 > maxPoles)
        return;
    pairs[(size_t) (numPoles / 2)] = { { pole, {} }, { zero, {} } };
    ++numPoles;
}

void LayoutBase::addPoleZeroConjugatePairs (complex_t pole, complex_t zero) noexcept
{
    // Adding the conjugates keeps the stage polynomials' coefficients real.
    add (ComplexPair { pole, std::conj (pole) }, ComplexPair { zero, std::conj (zero) });
}

void LayoutBase::add (const ComplexPair& poles, const ComplexPair& zeros) noexcept
{
    if (numPoles % 2 != 0 || numPoles + 2 > maxPoles)
        return;
    pairs[(size_t) (numPoles / 2)] = { poles, zeros };
    numPoles += 2;
}

//==============================================================================
void Stage::setRootPair (const RootPair& pair) noexcept
{
    a0 = 1.0;
    // A lone pole becomes a first-order section in the same five coefficients, with the z^-2 terms
    // at 0.
    if (pair.isSinglePole())
    {
        a1 = -pair.poles.first.real();
        a2 = 0.0;
        b0 = -pair.zeros.first.real();
        b1 = 1.0;
        b2 = 0.0;
        return;
    }

    // The polynomial z^2 + c1 z + c2 with the two roots (a conjugate pair or two real roots).
    const auto quadratic = [] (const ComplexPair& roots, double& c1, double& c2)
    {
        // For a conjugate pair only the first root is read: c1 = -2 Re, c2 = |root|^2. Roots 0.5
        // +- 0.5i give c1 = -1 and c2 = 0.5.
        if (roots.first.imag() != 0.0)
        {
            c1 = -2.0 * roots.first.real();
            c2 = std::norm (roots.first);
        }
        else
        {
            // Real roots may differ, so both are read: zeros at -1 and 1 give c1 = 0 and c2 = -1,
            // that is z^2 - 1.
            c1 = -(roots.first.real() + roots.second.real());
            c2 = roots.first.real() * roots.second.real();
        }
    };
    quadratic (pair.poles, a1, a2);
    b0 = 1.0;
    quadratic (pair.zeros, b1, b2);
}

//==============================================================================
complex_t Cascade::response (double normalizedFrequency) const noexcept
{
    // The frequency is in cycles per sample, 0.5 being half the sample rate; z1 is z^-1 on the
    // unit circle there.
    const double w = 2.0 * doublePi * normalizedFrequency;
    const complex_t z1 = std::polar (1.0, -w);
    const complex_t z2 = z1 * z1;
    complex_t top (1.0), bottom (1.0);
    for (int i = 0; i < numStages; ++i)
    {
        const auto& s = stageArray[i];
        top *= s.b0 + s.b1 * z1 + s.b2 * z2;
        bottom *= s.a0 + s.a1 * z1 + s.a2 * z2;
    }
    return top / bottom;
}

void Cascade::setLayout (const LayoutBase& layout) noexcept
{
    numStages = std::min (layout.getNumPairs(), maxStages);
    for (int i = 0; i < numStages; ++i)
        stageArray[i].setRootPair (layout[i]);

    scale = 1.0;
    if (numStages == 0)
        return;

    // gainFrequency is in radians per sample and response() takes cycles, hence the division. The
    // gain is measured on the freshly set, still unscaled stages.
    const double g = std::abs (response (layout.gainFrequency / (2.0 * doublePi)));
    // The negated test also catches NaN; with no usable gain the stages stay unscaled and scale
    // stays 1.
    if (! (g > 0.0) || ! std::isfinite (g))
        return;
    // The correction is shared equally among the stages, so that no single one carries it all: a
    // measured gain of 0.01 with target 1 and two stages gives 100^(1/2) = 10 for each.
    scale = std::pow (layout.gainTarget / g, 1.0 / numStages);
    for (int i = 0; i < numStages; ++i)
    {
        stageArray[i].b0 *= scale;
        stageArray[i].b1 *= scale;
        stageArray[i].b2 *= scale;
    }
}

//==============================================================================
ParamInfo::ParamInfo()
{
    throw std::logic_error ("invalid usage of ParamInfo");
}

ParamInfo::ParamInfo (int newId, const char* newLabel, const char* newName, double newMin, double newMax,
                      double newDefault, ConvertFn toControlFn, ConvertFn toNativeFn, TextFn toTextFn) noexcept
    : id (newId), label (newLabel), name (newName), minimum (newMin), maximum (newMax), defaultValue (newDefault),
      toControl (toControlFn), toNative (toNativeFn), toText (toTextFn)
{
}

// None of these conversions clamps: a native value outside the limits gives a control value
// outside 0..1, and the other way round.
double ParamInfo::Int_toControlValue (double v) const { return (v - minimum) / (maximum - minimum); }
double ParamInfo::Int_toNativeValue (double c) const { return std::floor (minimum + c * (maximum - minimum) + 0.5); }
double ParamInfo::Real_toControlValue (double v) const { return (v - minimum) / (maximum - minimum); }
double ParamInfo::Real_toNativeValue (double c) const { return minimum + c * (maximum - minimum); }

static double log15 (double v) { return std::log (v) / std::log (1.5); }

double ParamInfo::Log_toControlValue (double v) const
{
    const double lo = log15 (minimum);
    return (log15 (v) - lo) / (log15 (maximum) - lo);
}

// Equal control steps are equal ratios, so both limits must be above 0. With 10 and 22040, control
// 0.5 gives their geometric mean, about 469. The base 1.5 cancels out as long as both directions
// use it.
double ParamInfo::Log_toNativeValue (double c) const
{
    const double lo = log15 (minimum);
    return std::pow (1.5, lo + c * (log15 (maximum) - lo));
}

// Here the limits are exponents while the value itself is native: limits -4 and 4 span 1/16 to 16,
// and control 0.5 gives 1.
double ParamInfo::Pow2_toControlValue (double v) const { return (std::log2 (v) - minimum) / (maximum - minimum); }
double ParamInfo::Pow2_toNativeValue (double c) const { return std::pow (2.0, minimum + c * (maximum - minimum)); }

std::string ParamInfo::Int_toString (double v) const { return std::to_string ((long long) v); }
// The cast cuts the fraction off instead of rounding: 2000.9 reads "2000 Hz".
std::string ParamInfo::Hz_toString (double v) const { return std::to_string ((long long) v) + " Hz"; }

std::string ParamInfo::Real_toString (double v) const
{
    char text[64];
    // snprintf cuts a very large value to 63 characters instead of running past the buffer.
    std::snprintf (text, sizeof (text), "%.3f", v);
    return text;
}

ParamInfo ParamInfo::sampleRate()
{
    return { idSampleRate, "Fs", "Sample Rate", 11025, 192000, 44100,
             &ParamInfo::Real_toControlValue, &ParamInfo::Real_toNativeValue, &ParamInfo::Hz_toString };
}

ParamInfo ParamInfo::order (int maxOrder)
{
    return { idOrder, "Order", "Order", 1, (double) maxOrder, 2,
             &ParamInfo::Int_toControlValue, &ParamInfo::Int_toNativeValue, &ParamInfo::Int_toString };
}

ParamInfo ParamInfo::cutoffFrequency()
{
    return { idFrequency, "Fc", "Cutoff Frequency", 10, 22040, 2000,
             &ParamInfo::Log_toControlValue, &ParamInfo::Log_toNativeValue, &ParamInfo::Hz_toString };
}

ParamInfo ParamInfo::centerFrequency()
{
    return { idFrequency, "Fc", "Center Frequency", 10, 22040, 2000,
             &ParamInfo::Log_toControlValue, &ParamInfo::Log_toNativeValue, &ParamInfo::Hz_toString };
}

ParamInfo ParamInfo::resonance()
{
    return { idQ, "Q", "Resonance", -4, 4, 1,
             &ParamInfo::Pow2_toControlValue, &ParamInfo::Pow2_toNativeValue, &ParamInfo::Real_toString };
}

ParamInfo ParamInfo::bandwidthHz()
{
    return { idBandwidth, "BW", "Bandwidth (Hz)", 10, 22040, 1720,
             &ParamInfo::Log_toControlValue, &ParamInfo::Log_toNativeValue, &ParamInfo::Hz_toString };
}

//==============================================================================
namespace
{
/** Adds the prototype's poles and zeros, each mapped one to one into the
    digital plane: conjugate pairs as pairs, an odd pole alone. */
template <typename Map>
void addMappedPoles (LayoutBase& digital, const LayoutBase& analog, Map map)
{
    const int numPoles = analog.getNumPoles();
    const int pairs = numPoles / 2;
    // Only the first of each pair is mapped; its partner is rebuilt as the conjugate.
    for (int i = 0; i < pairs; ++i)
        digital.addPoleZeroConjugatePairs (map (analog[i].poles.first), map (analog[i].zeros.first));
    if (numPoles % 2 != 0)
        digital.add (map (analog[pairs].poles.first), map (analog[pairs].zeros.first));
}
} // namespace

CutoffPassTransform::CutoffPassTransform (bool high, double fc, LayoutBase& digital, const LayoutBase& analog) noexcept
    : highPass (high)
{
    digital.reset();
    // fc is the cut-off over the sample rate. The tangent pre-warps it, so that the bilinear
    // transform lands the cut-off exactly there; at fc = 0.25 the factor is 1. The high-pass is a
    // low-pass mirrored in frequency, hence the reciprocal here and the minus sign in transform().
    // f must be set before the poles are mapped, since transform() reads it.
    f = highPass ? 1.0 / std::tan (doublePi * fc) : std::tan (doublePi * fc);

    addMappedPoles (digital, analog, [this] (complex_t c) { return transform (c); });

    // A prototype normalised at 0 has its gain set at 0 for the low-pass and at pi, half the
    // sample rate, for the high-pass, both inside the pass band.
    digital.gainFrequency = highPass ? doublePi - analog.gainFrequency : analog.gainFrequency;
    digital.gainTarget = analog.gainTarget;
}

complex_t CutoffPassTransform::transform (complex_t c) const noexcept
{
    // The limit of the mapping, taken apart because the arithmetic on infinity would give NaN.
    // Prototype zeros at infinity so land at half the sample rate for a low-pass and at 0 Hz for a
    // high-pass.
    if (isInfinite (c))
        return { highPass ? 1.0 : -1.0, 0.0 };
    c *= f;
    const complex_t mapped = (1.0 + c) / (1.0 - c);
    return highPass ? -mapped : mapped;
}

BandPassTransform::BandPassTransform (double fc, double fw, LayoutBase& digital, const LayoutBase& analog) noexcept
{
    digital.reset();

    const double ww = 2.0 * doublePi * fw;
    lowerEdge = 2.0 * doublePi * fc - ww / 2.0;
    // Taken before the lower edge is clamped, so that clamping one edge does not move the other.
    // With fc = 0.1 and fw = 0.3 the lower edge would be negative and becomes 1e-8, while the
    // upper stays at 0.25 of the sample rate.
    upperEdge = lowerEdge + ww;
    lowerEdge = std::max (lowerEdge, 1.0e-8);
    upperEdge = std::min (upperEdge, doublePi - 1.0e-8);

    a = std::cos ((upperEdge + lowerEdge) * 0.5) / std::cos ((upperEdge - lowerEdge) * 0.5);
    b = 1.0 / std::tan ((upperEdge - lowerEdge) * 0.5);

    const int numPoles = analog.getNumPoles();
    const int pairs = numPoles / 2;
    // Each prototype pole yields two digital ones, so the order doubles: three poles become six,
    // four from the conjugate pair and two from the lone pole.
    for (int i = 0; i < pairs; ++i)
    {
        const auto poles = transform (analog[i].poles.first);
        const auto zeros = transform (analog[i].zeros.first);
        digital.addPoleZeroConjugatePairs (poles.first, zeros.first);
        digital.addPoleZeroConjugatePairs (poles.second, zeros.second);
    }
    // The two images of a real pole are either conjugates or both real, so they form one pair by
    // themselves.
    if (numPoles % 2 != 0)
        digital.add (transform (analog[pairs].poles.first), transform (analog[pairs].zeros.first));

    const double w = analog.gainFrequency;
    // For a prototype gain frequency of 0 this is the geometric mean of the warped edges, which
    // lies inside the band.
    digital.gainFrequency = 2.0 * std::atan (std::sqrt (std::tan ((upperEdge + w) * 0.5) * std::tan ((lowerEdge + w) * 0.5)));
    digital.gainTarget = analog.gainTarget;
}

ComplexPair BandPassTransform::transform (complex_t c) const noexcept
{
    // A zero at infinity splits into one at half the sample rate and one at 0 Hz, which closes the
    // band on both sides.
    if (isInfinite (c))
        return { { -1.0, 0.0 }, { 1.0, 0.0 } };

    // The prototype point as a digital low-pass point (bilinear transform at
    // a warped cut-off of 1), then the two roots z of the low-pass to
    // band-pass substitution  z^2 (1 + p k) - z 2ab/(b+1) (1 + p) + (k + p) = 0
    // with k = (b - 1)/(b + 1), scaled through by (b + 1).
    const complex_t p = (1.0 + c) / (1.0 - c);
    const complex_t onePlusP = 1.0 + p;
    const complex_t lead = (b + 1.0) + p * (b - 1.0);
    const complex_t tail = (b - 1.0) + p * (b + 1.0);
    const complex_t mid = 2.0 * a * b * onePlusP;
    const complex_t root = std::sqrt (mid * mid - 4.0 * lead * tail);
    const complex_t den = 2.0 * lead;
    return { (mid - root) / den, (mid + root) / den };
}

//==============================================================================
void RootFinderBase::laguerre (int degree, complex_t* a, complex_t& x, int& iterations)
{
    // Improves x in place until it is a root of the polynomial, where a[0] is the constant term
    // and a[degree] the leading one. iterations returns the steps used.
    static constexpr double epsilon = 2.220446049250313e-16;
    static constexpr int stepsBetweenBreaks = 10;
    static constexpr int maxIterations = 80;
    static constexpr double frac[] = { 0.0, 0.5, 0.25, 0.75, 0.13, 0.38, 0.62, 0.88, 1.0 };

    const int m = degree;
    for (int iter = 1; iter <= maxIterations; ++iter)
    {
        iterations = iter;

        complex_t b = a[m];
        double err = std::abs (b);
        complex_t d (0.0), f (0.0);
        const double abx = std::abs (x);
        for (int j = m - 1; j >= 0; --j)
        {
            // One Horner pass gives the value b, the first derivative d and half the second
            // derivative f. The order matters: f needs the old d, and d the old b.
            f = x * f + d;
            d = x * d + b;
            b = x * b + a[j];
            err = std::abs (b) + abx * err;
        }
        err *= epsilon;
        // err bounds the rounding error of the evaluation; a value below it cannot be told from 0.
        if (std::abs (b) <= err)
            return;

        const complex_t g = d / b;
        const complex_t g2 = g * g;
        const complex_t h = g2 - 2.0 * f / b;
        const complex_t sq = std::sqrt ((double) (m - 1) * ((double) m * h - g2));
        complex_t gp = g + sq;
        const complex_t gm = g - sq;
        const double abp = std::abs (gp);
        const double abm = std::abs (gm);
        // The larger denominator gives the smaller step and avoids cancellation. For x^2 + 1 from
        // x = 0 it has magnitude 2, so the step has length 1 and lands on a root at once.
        if (abp < abm)
            gp = gm;

        // With both denominators 0 there is no direction to follow, so x jumps by 1 + |x| at an
        // angle that changes with each iteration.
        const complex_t dx = std::max (abp, abm) > 0.0 ? (double) m / gp
                                                       : std::polar (1.0 + abx, (double) iter);
        const complex_t x1 = x - dx;
        if (x == x1)
            return;
        // Every tenth step is shortened by a fraction, to break out of a cycle: iteration 10 takes
        // half of dx, iteration 20 a quarter.
        if (iter % stepsBetweenBreaks != 0)
            x = x1;
        else
            x -= frac[iter / stepsBetweenBreaks] * dx;
    }

    throw std::logic_error ("laguerre failed");
}

void RootFinderBase::solve (int degree, bool polish, bool doSort)
{
    degree = std::clamp (degree, 0, capacity);

    // Deflation overwrites its input, and polishing needs the original coefficients, so the work
    // is done on a copy.
    for (int j = 0; j <= degree; ++j)
        deflated[j] = coefficients[j];

    for (int j = degree - 1; j >= 0; --j)
    {
        complex_t x (0.0);
        int iterations = 0;
        laguerre (j + 1, deflated, x, iterations);
        if (std::abs (x.imag()) <= 2.0e-30 * std::abs (x.real()))
            x = { x.real(), 0.0 };
        roots[j] = x;

        // Divides the found root out by synthetic division, so the next search has one degree
        // less: x^2 - 3x + 2 with root 1 leaves x - 2. The remainder left in b is dropped.
        complex_t b = deflated[j + 1];
        for (int jj = j; jj >= 0; --jj)
        {
            const complex_t c = deflated[jj];
            deflated[jj] = b;
            b = x * b + c;
        }
    }

    if (polish)
    {
        // Each deflation passes its rounding error on to later roots; a second search on the full
        // polynomial, starting from the found root, takes that out.
        for (int j = 0; j < degree; ++j)
        {
            int iterations = 0;
            laguerre (degree, coefficients, roots[j], iterations);
        }
    }

    if (doSort)
    {
        // Insertion sort by falling imaginary part, so roots above the real axis come first.
        for (int j = 1; j < degree; ++j)
        {
            const complex_t x = roots[j];
            int i = j - 1;
            for (; i >= 0 && roots[i].imag() < x.imag(); --i)
                roots[i + 1] = roots[i];
            roots[i + 1] = x;
        }
    }
}

//==============================================================================
std::vector<RootPair> PoleFilterBase2::getPoleZeros() const
{
    std::vector<RootPair> result;
    for (int i = 0; i < digital.getNumPairs(); ++i)
        result.push_back (digital[i]);
    return result;
}

//==============================================================================
namespace Butterworth
{
    void AnalogLowPass::design (int numPoles, double resonance) noexcept
    {
        numPoles = std::clamp (numPoles, 1, maxPoles);
        // The layout is kept between calls, so a change of frequency alone does not design the
        // prototype again.
        if (numPoles == designedPoles && resonance == designedResonance)
            return;
        designedPoles = numPoles;
        designedResonance = resonance;

        reset();
        if (numPoles == 1)
        {
            add ({ -1.0, 0.0 }, infinity());
            return;
        }

        complex_t first;
        // Places the first pair by resonance. Both branches give -1 + i at 1, so the change is
        // continuous. Above 1 the pair moves towards the imaginary axis, with a real part of about
        // -0.079 at 40; below 1 it moves towards the real axis.
        if (resonance >= 1.0)
        {
            const double phi = doublePi / 4.0 + 0.225 * doublePi * (resonance - 1.0) / 39.0;
            first = { -1.0 / std::tan (phi), 1.0 };
        }
        else
        {
            const double phi = doublePi / 4.0 - 0.225 * doublePi * (1.0 / resonance - 1.0) / 49.0;
            first = { -1.0, std::tan (phi) };
        }
        addPoleZeroConjugatePairs (first, infinity());

        const int pairs = numPoles / 2;
        for (int i = 1; i < pairs; ++i)
        {
            // The other pairs ignore the resonance and lie on a circle of radius sqrt (2), the
            // distance of -1 + i: with four poles, i = 1 gives k = 3 and an angle of 7/8 pi.
            const int k = 2 * i + 1;
            const double theta = doublePi / 2.0 + k * doublePi / (2.0 * numPoles);
            addPoleZeroConjugatePairs (std::polar (std::sqrt (2.0), theta), infinity());
        }

        if (numPoles % 2 != 0)
            add ({ -1.0, 0.0 }, infinity());
    }

    // The resonance range keeps the first pole pair inside the left half-plane
    // (0.025 pi .. 0.475 pi); values outside it would make the filter unstable
    // or undefined.
    static double clampResonance (double r) noexcept
    {
        // std::clamp would pass a NaN through, so it is replaced first.
        if (std::isnan (r))
            return 1.0;
        return std::clamp (r, 0.02, 40.0);
    }

    static bool clampFrequencies (double sampleRate, double& frequency) noexcept
    {
        // On false, setup() returns before it changes anything, so the previous design stays in
        // force.
        if (! (sampleRate > 0.0) || std::isnan (frequency) || ! std::isfinite (sampleRate))
            return false;
        // Keeps the pre-warping tangent above 0 and finite; at 44100 Hz the range is 0.441 to
        // about 22045.6 Hz.
        frequency = std::clamp (frequency, 1.0e-5 * sampleRate, 0.4999 * sampleRate);
        return true;
    }

    void CutoffPassBase::setup (int order, double sampleRate, double cutoffFrequency, double resonance) noexcept
    {
        if (! clampFrequencies (sampleRate, cutoffFrequency))
            return;
        analog.design (std::clamp (order, 1, maxOrder), clampResonance (resonance));
        // The constructor does the whole mapping into digital; the temporary itself is not needed
        // afterwards.
        CutoffPassTransform (highPass, cutoffFrequency / sampleRate, digital, analog);
        cascade.setLayout (digital);
    }

    void BandPassBase::setup (int order, double sampleRate, double centerFrequency, double widthFrequency) noexcept
    {
        if (! clampFrequencies (sampleRate, centerFrequency) || std::isnan (widthFrequency))
            return;
        widthFrequency = std::clamp (widthFrequency, 1.0e-5 * sampleRate, 0.5 * sampleRate);
        // At most 6, because the band-pass transform doubles the number of poles.
        analog.design (std::clamp (order, 1, 6), 0.7071);
        BandPassTransform (centerFrequency / sampleRate, widthFrequency / sampleRate, digital, analog);
        cascade.setLayout (digital);
    }
} // namespace Butterworth

//==============================================================================
Params Filter::getDefaultParams() const
{
    Params p;
    for (int i = 0; i < getNumParams(); ++i)
        p[i] = getParamInfo (i).getDefaultValue();
    return p;
}

int Filter::findParamId (int paramId) const
{
    for (int i = 0; i < getNumParams(); ++i)
        if (getParamInfo (i).getId() == paramId)
            return i;
    // No parameter has this id; the result must be checked before it is used as an index.
    return -1;
}

void Filter::setParams (const Params& parameters)
{
    params = parameters;
    doSetParams (parameters);
}

void Filter::setParam (int paramIndex, double nativeValue)
{
    if (paramIndex < 0 || paramIndex >= 8)
        return;
    params[paramIndex] = nativeValue;
    // The whole set is passed on, not just the changed value; an index outside 0..7 has been
    // ignored above.
    doSetParams (params);
}

} // namespace Dsp
