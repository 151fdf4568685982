/*
 * Checks the Butterworth designs, from analog prototype through the frequency transforms to a
 * cascade of second-order stages, and the filters that run those cascades on samples. Design tests
 * call setup and then measure the cascade's response, whose argument is frequency divided by
 * sample rate, so 0.5 is the Nyquist frequency. Filter tests fill a parameter array and pass it to
 * setParams before processing: slot 0 is the sample rate, 1 the order, 2 the frequency and 3 the
 * resonance or bandwidth. The root finder tests at the end use coefficients that start with the
 * constant term.
 */
#include <gtest/gtest.h>

#include "Butterworth.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Dsp;

namespace
{
// Converts the complex response at f hertz to decibels. The division by fs matters, since response
// takes cycles per sample and not hertz.
double magnitudeDb (const Cascade& c, double f, double fs)
{
    return 20.0 * std::log10 (std::abs (c.response (f / fs)));
}

// Frequency at which a resonance-1 design is 3 dB down: the prototype's pole
// radius (sqrt 2 for order 2, 1 for the single pole of order 1) warped.
double minus3DbFrequency (double fc, double fs, double radius)
{
    // doublePi is pi held in a double, not two pi. For 1000 Hz at 44100 Hz and a radius of sqrt 2,
    // the tangent is about 0.0714, times 1.414 gives 0.1009, and the arctangent scales back to
    // about 1412 Hz.
    return fs / Dsp::doublePi * std::atan (radius * std::tan (Dsp::doublePi * fc / fs));
}
} // namespace

TEST (Butterworth, SecondOrderLowPassIsUnityAtDcAndThreeDbDownOnTheSqrtTwoRadius)
{
    Butterworth::Design::LowPass<6> lp;
    lp.setup (2, 44100.0, 1000.0, 1.0);
    const auto& c = lp.getCascade();
    ASSERT_EQ (c.getNumStages(), 1);
    EXPECT_NEAR (std::abs (c.response (0.0)), 1.0, 1e-12);

    const double f3 = minus3DbFrequency (1000.0, 44100.0, std::sqrt (2.0));
    EXPECT_NEAR (f3 / 1000.0, 1.41, 0.01);
    EXPECT_NEAR (magnitudeDb (c, f3, 44100.0), -3.0103, 0.01);

    // The pole pair is the prototype's (-1, +-1) through the bilinear map.
    const double f = std::tan (Dsp::doublePi * 1000.0 / 44100.0);
    // Multiplying by f scales the prototype to the warped cut-off; (1 + s) / (1 - s) then carries
    // the left half-plane into the unit circle.
    const complex_t expected = (1.0 + complex_t (-1.0, 1.0) * f) / (1.0 - complex_t (-1.0, 1.0) * f);
    const auto pairs = lp.getPoleZeros();
    ASSERT_EQ (pairs.size(), 1u);
    EXPECT_NEAR (std::abs (pairs[0].poles.first - expected), 0.0, 1e-12);
}

TEST (Butterworth, FirstOrderIsOneRealPoleThreeDbDownAtTheCutOff)
{
    Butterworth::Design::LowPass<6> lp;
    lp.setup (1, 44100.0, 750.0, 3.0); // the resonance does not apply to one pole
    const auto& c = lp.getCascade();
    ASSERT_EQ (c.getNumStages(), 1);
    // A single pole still occupies a whole second-order stage, so its unused second-order
    // coefficients must be exactly zero.
    EXPECT_EQ (c[0].a2, 0.0);
    EXPECT_EQ (c[0].b2, 0.0);
    EXPECT_NEAR (magnitudeDb (c, 750.0, 44100.0), -3.0103, 0.01);

    Butterworth::Design::HighPass<6> hp;
    hp.setup (1, 44100.0, 750.0, 1.0);
    EXPECT_NEAR (magnitudeDb (hp.getCascade(), 750.0, 44100.0), -3.0103, 0.01);
}

TEST (Butterworth, StopBandSlopesFollowTheOrder)
{
    for (int order = 1; order <= 6; ++order)
    {
        Butterworth::Design::LowPass<6> lp;
        lp.setup (order, 44100.0, 200.0, 1.0);
        // The slope is taken over one octave, 8 to 16 times the cut-off, where the curve is almost
        // straight. Each order adds about 6.02 dB, so order 3 should give about -18.06 dB.
        const double slope = magnitudeDb (lp.getCascade(), 3200.0, 44100.0) - magnitudeDb (lp.getCascade(), 1600.0, 44100.0);
        EXPECT_NEAR (slope, -6.02 * order, 0.6) << "low-pass order " << order;
        // The integer division rounds an odd order up: order 5 needs three stages, two for pole
        // pairs and one for the single pole.
        EXPECT_EQ (lp.getCascade().getNumStages(), (order + 1) / 2);

        Butterworth::Design::HighPass<6> hp;
        hp.setup (order, 44100.0, 8000.0, 1.0);
        // Here the octave is read downwards, from 500 to 250 Hz, so the difference is negative as
        // in the low-pass case.
        const double hpSlope = magnitudeDb (hp.getCascade(), 250.0, 44100.0) - magnitudeDb (hp.getCascade(), 500.0, 44100.0);
        EXPECT_NEAR (hpSlope, -6.02 * order, 0.6) << "high-pass order " << order;
        // A high-pass is normalised at the Nyquist frequency, as the low-pass is at zero.
        EXPECT_NEAR (std::abs (hp.getCascade().response (0.5)), 1.0, 1e-12);
    }
}

TEST (Butterworth, SixthOrderPrototypePairsLieAt135And165Degrees)
{
    Butterworth::AnalogLowPass proto;
    proto.design (6, 1.0);
    ASSERT_EQ (proto.getNumPoles(), 6);
    // A textbook sixth-order Butterworth has pairs at 105, 135 and 165 degrees. Here the resonance
    // places the first pair, and a resonance of 1 puts it at 135, so it coincides with the second.
    const double expectedDegrees[] = { 135.0, 135.0, 165.0 };
    for (int i = 0; i < 3; ++i)
    {
        const auto p = proto[i].poles.first;
        EXPECT_NEAR (std::abs (p), std::sqrt (2.0), 1e-12);
        EXPECT_NEAR (std::arg (p) * 180.0 / Dsp::doublePi, expectedDegrees[i], 1e-9);
        EXPECT_EQ (proto[i].poles.second, std::conj (p));
    }

    // The same object is designed again with a lower order, so the pole count must be replaced and
    // not added to. The odd pole comes after the two pairs.
    proto.design (5, 1.0);
    ASSERT_EQ (proto.getNumPoles(), 5);
    EXPECT_TRUE (proto[2].isSinglePole());
    EXPECT_EQ (proto[2].poles.first, complex_t (-1.0, 0.0));
}

TEST (Butterworth, ResonanceMovesTheFirstPairAndStaysStable)
{
    Butterworth::AnalogLowPass proto;
    proto.design (2, 40.0);
    // This is 94.5 degrees, just left of the imaginary axis, where the response peaks sharply. The
    // small resonance below gives 175.5 degrees, close to the negative real axis.
    EXPECT_NEAR (std::arg (proto[0].poles.first), Dsp::doublePi - 0.475 * Dsp::doublePi, 1e-12);
    proto.design (2, 1.0 / 50.0);
    EXPECT_NEAR (std::arg (proto[0].poles.first), Dsp::doublePi - 0.025 * Dsp::doublePi, 1e-12);

    // Out-of-range values are held to that range rather than crossing into
    // the right half-plane, and orders beyond the design's capacity are held too.
    for (double r : { 0.0, -3.0, 100.0, 1.0e9 })
    {
        Butterworth::Design::LowPass<6> lp;
        // Order 12 exceeds the capacity of 6 and is held to it, which gives three stages.
        lp.setup (12, 44100.0, 1000.0, r);
        EXPECT_EQ (lp.getCascade().getNumStages(), 3);
        // A digital filter is stable when its poles lie inside the unit circle. Checking one pole
        // of a pair is enough, as its conjugate has the same magnitude.
        for (const auto& pair : lp.getPoleZeros())
            EXPECT_LT (std::abs (pair.poles.first), 1.0) << "resonance " << r;
    }

    Butterworth::Design::LowPass<2> small;
    small.setup (6, 44100.0, 1000.0, 1.0);
    EXPECT_EQ (small.getCascade().getNumStages(), 1);
}

TEST (Butterworth, BandPassIsUnityAtItsNormalisingFrequencyAndClampsItsLowerEdge)
{
    Butterworth::Design::BandPass<6> bp;
    bp.setup (2, 44100.0, 1000.0, 400.0);
    // The band-pass transform turns each prototype pole into two, so order 2 yields four poles and
    // two stages.
    EXPECT_EQ (bp.getCascade().getNumStages(), 2);
    const double w = bp.getDigitalLayout().gainFrequency;
    // gainFrequency is in radians per sample, hence the division by two pi to get the cycles per
    // sample that response expects.
    EXPECT_NEAR (std::abs (bp.getCascade().response (w / (2.0 * Dsp::doublePi))), 1.0, 1e-12);
    EXPECT_LT (magnitudeDb (bp.getCascade(), 100.0, 44100.0), -20.0);
    EXPECT_LT (magnitudeDb (bp.getCascade(), 10000.0, 44100.0), -20.0);

    LayoutBase digital;
    Butterworth::AnalogLowPass proto;
    proto.design (2, 0.7071);
    // The width is three times the centre frequency, so a band placed evenly around 500 Hz would
    // start below zero. The lower edge is held at a tiny positive value instead.
    BandPassTransform wide (500.0 / 44100.0, 1500.0 / 44100.0, digital, proto);
    EXPECT_EQ (wide.lowerEdge, 1.0e-8);
}

TEST (Butterworth, SmoothedDesignTakesTheFirstSettingAtOnceAndGlidesOverExactly2048Samples)
{
    using Smoothed = SmoothedFilterDesign<Butterworth::Design::LowPass<6>, 2, DirectFormII>;
    using Plain = FilterDesign<Butterworth::Design::LowPass<6>, 2, DirectFormII>;
    // The constructor argument is the length of the glide in samples.
    Smoothed smoothed (2048);
    Plain plain;

    auto params = smoothed.getDefaultParams();
    params[0] = 44100.0;
    params[1] = 4;
    params[2] = 500.0;
    params[3] = 1.0;
    smoothed.setParams (params);
    plain.setParams (params);
    EXPECT_EQ (smoothed.getRemainingSamples(), 0);

    std::vector<float> a (256, 0.0f), b (256, 0.0f);
    // A unit impulse exposes the whole impulse response, so exact equality shows that the first
    // setting was in force from the first sample.
    a[0] = b[0] = 1.0f;
    smoothed.processMono (256, a.data());
    plain.processMono (256, b.data());
    EXPECT_EQ (a, b);

    params[2] = 4000.0;
    smoothed.setParams (params);
    EXPECT_EQ (smoothed.getRemainingSamples(), 2048);

    std::vector<float> left (2048, 0.1f), right (2048, 0.1f);
    float* ch[2] = { left.data(), right.data() };
    smoothed.process (1000, ch);
    EXPECT_EQ (smoothed.getRemainingSamples(), 1048);
    // Mid-glide the transition cut-off lies between the two settings.
    const double mid = std::abs (smoothed.getTransitionDesign().getCascade().response (2000.0 / 44100.0));
    const double from = std::abs (plain.response (2000.0 / 44100.0));
    const double to = std::abs (smoothed.response (2000.0 / 44100.0));
    EXPECT_GT (mid, from);
    EXPECT_LT (mid, to);

    // 1000 + 1047 leaves exactly one sample, so the next call shows that the glide ends on sample
    // 2048, neither earlier nor later.
    smoothed.process (1047, ch);
    EXPECT_EQ (smoothed.getRemainingSamples(), 1);
    smoothed.process (1, ch);
    EXPECT_EQ (smoothed.getRemainingSamples(), 0);
    const auto& t = smoothed.getTransitionDesign().getCascade();
    const auto& m = smoothed.getDesign().getCascade();
    ASSERT_EQ (t.getNumStages(), m.getNumStages());
    for (int i = 0; i < m.getNumStages(); ++i)
        EXPECT_NEAR (t[i].b0, m[i].b0, 1e-12);
}

TEST (Butterworth, StereoBlocksEqualEachChannelFilteredAlone)
{
    // Both channels of a block run in step: each must come out bit for bit as
    // the same channel through a filter of its own, whatever the order (one to
    // three sections, and six for the band-pass), through a glide and across
    // uneven blocks.
    auto signal = [] (int n, unsigned seed)
    {
        std::vector<float> x ((size_t) n);
        for (auto& v : x)
        {
            // The unsigned arithmetic wraps modulo 2^32. Dividing by 2^32 and subtracting 0.5
            // gives values from -0.5 up to, but not including, 0.5, repeatable for a given seed.
            seed = seed * 1664525u + 1013904223u;
            v = (float) ((double) seed / 4294967296.0 - 0.5);
        }
        return x;
    };
    auto check = [&] (auto makeFilter, double frequency, double other, const char* what)
    {
        for (int order = 1; order <= 6; ++order)
        {
            SCOPED_TRACE (std::string (what) + ", order " + std::to_string (order));
            // makeFilter is called three times because each filter carries its own history;
            // sharing one would mix the channels.
            auto stereo = makeFilter(), left = makeFilter(), right = makeFilter();
            auto p = stereo->getDefaultParams();
            p[0] = 48000.0;
            p[1] = order;
            p[2] = frequency;
            for (auto* f : { stereo.get(), left.get(), right.get() })
                f->setParams (p);

            const int n = 5000;
            auto l = signal (n, 1), r = signal (n, 2), expectL = l, expectR = r;
            // The first three lengths add up to 334, so the new frequency is set at sample 334. A
            // glide of 2048 samples then ends at sample 2382, inside the 512-sample block that
            // starts at 2032, and the change from gliding to steady filtering is tested in
            // mid-block.
            const int blocks[] = { 256, 1, 77, 512, 3 };
            for (int done = 0, k = 0; done < n; ++k)
            {
                if (k == 3)
                {
                    p[2] = other;
                    for (auto* f : { stereo.get(), left.get(), right.get() })
                        f->setParams (p);
                }
                // The last block is cut short so that the calls end exactly at sample n.
                const int m = std::min (blocks[k % 5], n - done);
                float* io[2] = { l.data() + done, r.data() + done };
                stereo->process (m, io);
                left->processMono (m, expectL.data() + done);
                right->processMono (m, expectR.data() + done);
                done += m;
            }
            ASSERT_EQ (l, expectL);
            ASSERT_EQ (r, expectR);
        }
    };
    check ([] { return std::make_unique<FilterDesign<Butterworth::Design::LowPass<6>, 2, DirectFormII>>(); }, 2000.0,
           900.0, "low-pass");
    check ([] { return std::make_unique<FilterDesign<Butterworth::Design::HighPass<6>, 2, DirectFormII>>(); }, 300.0,
           120.0, "high-pass");
    check ([] { return std::make_unique<SmoothedFilterDesign<Butterworth::Design::LowPass<6>, 2, DirectFormII>> (2048); },
           3000.0, 500.0, "gliding low-pass");
    check ([] { return std::make_unique<SmoothedFilterDesign<Butterworth::Design::BandPass<6>, 2, DirectFormII>> (2048); },
           1000.0, 2500.0, "gliding band-pass");
}

TEST (Butterworth, ParameterTablesAndConversions)
{
    FilterDesign<Butterworth::Design::LowPass<6>, 2, DirectFormII> lp;
    EXPECT_EQ (lp.getName(), "Butterworth Low Pass");
    const auto q = lp.getParamInfo (3);
    EXPECT_STREQ (q.getName(), "Resonance");
    // The three points fit 2^(8c - 4) for a control value c, which puts the neutral resonance of 1
    // at the middle of the control.
    EXPECT_NEAR (q.toNativeValue (0.5), 1.0, 1e-12);
    EXPECT_NEAR (q.toNativeValue (0.0), 0.0625, 1e-12);
    EXPECT_NEAR (q.toNativeValue (1.0), 16.0, 1e-12);
    EXPECT_NEAR (q.toControlValue (1.0), 0.5, 1e-12);
    EXPECT_EQ (q.toString (1.23456), "1.235");

    const auto fc = lp.getParamInfo (2);
    EXPECT_NEAR (fc.toNativeValue (fc.toControlValue (1234.0)), 1234.0, 1e-9);
    // Frequency text drops the fraction, whereas the resonance text above rounds it.
    EXPECT_EQ (fc.toString (1234.9), "1234 Hz");
    const auto order = lp.getParamInfo (1);
    // A control position between two orders still gives a whole number, because the order counts
    // poles.
    EXPECT_EQ (order.toNativeValue (0.49), 3.0);
    EXPECT_EQ (lp.findParamId (Dsp::idOrder), 1);

    FilterDesign<Butterworth::Design::BandPass<6>, 2, DirectFormII> bp;
    EXPECT_STREQ (bp.getParamInfo (3).getName(), "Bandwidth (Hz)");
    // Slot 3 means resonance in one design and bandwidth in another, so looking a parameter up by
    // its id is the way to tell them apart.
    EXPECT_EQ (bp.findParamId (Dsp::idBandwidth), 3);
    EXPECT_EQ (bp.getDefaultParams()[3], 1720.0);

    try
    {
        // Valid indices here are 0 to 3. FAIL is reached only if this call returns normally.
        lp.getParamInfo (4);
        FAIL() << "no exception";
    }
    catch (const std::logic_error& e)
    {
        EXPECT_STREQ (e.what(), "invalid usage of ParamInfo");
    }
}

TEST (Butterworth, DirectFormTwoMatchesTheCascadeResponse)
{
    FilterDesign<Butterworth::Design::HighPass<6>, 2, DirectFormII> hp;
    auto p = hp.getDefaultParams();
    p[1] = 6;
    p[2] = 3000.0;
    hp.setParams (p);

    // Steady-state amplitude of a sine equals |H| at its frequency.
    const double fs = 44100.0, f = 2500.0;
    std::vector<float> x (20000);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = (float) std::sin (2.0 * Dsp::doublePi * f * (double) i / fs);
    hp.processMono ((int) x.size(), x.data());
    float peak = 0.0f;
    // The first 10000 samples are skipped so that the start-up transient has died away. 2500 /
    // 44100 is 25 / 441, so the sine is sampled at 441 different phases and the largest sample
    // lies very close to the true crest.
    for (size_t i = 10000; i < x.size(); ++i)
        peak = std::max (peak, std::abs (x[i]));
    EXPECT_NEAR (20.0 * std::log10 (peak), 20.0 * std::log10 (std::abs (hp.response (f / fs))), 0.05);
}

TEST (RootFinder, FindsKnownRootsSortedByImaginaryPart)
{
    struct Case
    {
        std::vector<complex_t> coefficients; // a0 .. an
        std::vector<complex_t> roots;         // in sorted order
    };
    // Empty root lists mark cases where several roots share an imaginary part of zero, which
    // leaves their sorted order open. Those are checked by residual and ordering only.
    const std::vector<Case> cases {
        { { -6.0, 11.0, -6.0, 1.0 }, {} },                      // (z-1)(z-2)(z-3), real roots
        { { 1.0, 0.0, 1.0 }, { { 0.0, 1.0 }, { 0.0, -1.0 } } }, // z^2 + 1
        { { -1.0, 0.0, 0.0, 0.0, 1.0 }, {} },                   // z^4 - 1
    };

    for (const auto& c : cases)
    {
        RootFinder<4> finder;
        const int degree = (int) c.coefficients.size() - 1;
        for (int i = 0; i <= degree; ++i)
            finder.coef()[i] = c.coefficients[(size_t) i];
        finder.solve (degree);

        for (int i = 0; i < degree; ++i)
        {
            complex_t value (0.0);
            // Horner's scheme from the highest coefficient down. For z^2 + 1 at i the value goes
            // 1, i, then i * i + 1 = 0.
            for (int j = degree; j >= 0; --j)
                value = value * finder.root()[i] + c.coefficients[(size_t) j];
            EXPECT_LT (std::abs (value), 1e-9) << "root " << i;
            if (i > 0)
            {
                EXPECT_GE (finder.root()[i - 1].imag(), finder.root()[i].imag());
            }
        }
        for (size_t i = 0; i < c.roots.size(); ++i)
            EXPECT_LT (std::abs (finder.root()[i] - c.roots[i]), 1e-12);
    }
}

TEST (RootFinder, LaguerreConvergesOrThrows)
{
    complex_t linear[] = { -3.0, 2.0 }; // 2z - 3
    complex_t x (0.0);
    int iterations = 0;
    // Refines x in place from its starting guess and reports the number of steps through
    // iterations.
    RootFinderBase::laguerre (1, linear, x, iterations);
    EXPECT_NEAR (x.real(), 1.5, 1e-15);
    EXPECT_LE (iterations, 3);

    // The NaN makes each comparison it reaches false, so the convergence test cannot succeed and
    // the search has to stop at its iteration limit.
    complex_t broken[] = { 1.0, std::numeric_limits<double>::quiet_NaN(), 1.0 };
    x = 0.0;
    try
    {
        RootFinderBase::laguerre (2, broken, x, iterations);
        FAIL() << "no exception";
    }
    catch (const std::logic_error& e)
    {
        EXPECT_STREQ (e.what(), "laguerre failed");
        EXPECT_EQ (iterations, 80);
    }
}
