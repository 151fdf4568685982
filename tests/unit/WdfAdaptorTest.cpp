/*
 * Checks the wave digital filter adaptors, and the tone stack built from them, against hand-worked
 * values and the analogue circuits they model. Leaves are joined by pointer into series and
 * parallel adaptors; an ideal source at the root drives the tree one sample at a time, and a
 * leaf's voltage is read after the step. Summing an impulse response against a complex exponential
 * gives the frequency response. The bilinear transform shifts frequencies, so the analogue
 * reference is taken at a warped one. A last test restores wave values from XML.
 */
#include "circuit/ToneStack.h"

#include <gtest/gtest.h>

#include <complex>
#include <vector>

namespace
{
    using TR = TerminatedResistor;
    using TC = TerminatedCapacitor;
    using cd = std::complex<double>;

    /** The frequency response of a tree at digital frequency f, from the impulse
        response of one port voltage while an ideal source drives the tree. */
    template <typename Tree, typename Probe>
    cd responseAt (Tree& tree, Probe probe, double fs, double f, int length)
    {
        IdealVoltageSource src ("Vsrc");
        cd sum = 0.0;
        const double w = 2.0 * juce::MathConstants<double>::pi * f / fs;
        for (int n = 0; n < length; ++n)
        {
            // The input is a unit impulse, so the sum is the response itself with nothing to
            // divide by. The tree must start at rest and length must outlast its decay, or the sum
            // lacks the tail.
            src.process (tree, n == 0 ? 1.0 : 0.0);
            sum += probe() * std::polar (1.0, -w * n);
        }
        return sum;
    }

    // Takes the magnitude alone, so a port voltage of opposite sign gives the same figure.
    double dB (cd x) { return 20.0 * std::log10 (std::abs (x)); }
} // namespace

TEST (WdfAdaptors, SeriesAndParallelScatterAsTheTwoPortEquationsSay)
{
    TR r1 (1000.0, "r1"), r3 (3000.0, "r3");
    Serie<TR, TR> s (&r1, &r3, "s");
    EXPECT_DOUBLE_EQ (s.R, 4000.0);
    EXPECT_DOUBLE_EQ (s.gamma, 0.25);
    // The waves go up with reflected() before incident() sends the root's wave down. The resistors
    // reflect 0, so the incoming 1 is split by resistance, 1000 / 4000 and 3000 / 4000, with the
    // sign turned.
    s.reflected();
    s.incident (1.0);
    EXPECT_DOUBLE_EQ (r1.a, -0.25);
    EXPECT_DOUBLE_EQ (r3.a, -0.75);

    TR q1 (1000.0, "q1");
    ResVoltageSource q3 (3000.0, 1.0, "q3"); // reflects b_R = 1
    Parallel<TR, ResVoltageSource> p (&q1, &q3, "p");
    EXPECT_DOUBLE_EQ (p.R, 750.0);
    EXPECT_DOUBLE_EQ (p.gamma, 0.25);
    // The source's wave counts by its share of the conductance: (1 / 3000) / (1 / 1000 + 1 / 3000)
    // = 0.25.
    EXPECT_DOUBLE_EQ (p.reflected(), 0.25);
    p.incident (0.0);
    // The port's two waves sum to 0 + 0.25, and a child receives that sum less its own reflected
    // wave: 0.25 - 0 for q1, 0.25 - 1 for q3.
    EXPECT_DOUBLE_EQ (q1.a, 0.25);
    EXPECT_DOUBLE_EQ (q3.a, -0.75);
}

TEST (WdfAdaptors, DcResistanceTreatsCapacitorsAsOpen)
{
    const double T = 1.0 / 48000.0;
    TC c (1e-6, T, "c"), c2 (1e-6, T, "c2");
    TR r (47000.0, "r");
    Serie<TC, TR> s (&c, &r, "s");
    Parallel<TC, TR> p (&c, &r, "p");
    Serie<TC, TC> cc (&c, &c2, "cc");
    // 1e66 stands for an open circuit. Two capacitors in series stay at 1e66 instead of adding up
    // to 2e66.
    EXPECT_EQ (s.Rdc, 1e66);
    EXPECT_EQ (p.Rdc, 47000.0);
    EXPECT_EQ (cc.Rdc, 1e66);

    TR r2 (1000.0, "r2");
    Parallel<TR, TR> rr (&r, &r2, "rr");
    Serie<Parallel<TR, TR>, TC> top (&rr, &c2, "top");
    rr.Rdc = 5.0; // stale values are recomputed from the leaves
    top.Rdc = 0.0;
    // The capacitor alone settles the result for top, but the call must still go down into rr and
    // replace its 5.0 with about 979.17.
    EXPECT_EQ (top.calculateDCRes(), 1e66);
    EXPECT_DOUBLE_EQ (rr.Rdc, 47000.0 * 1000.0 / 48000.0);
}

TEST (WdfAdaptors, ToneStackStarElementsHoldTheDeltaValues)
{
    const double T = 1.0 / 44100.0;
    ToneStack::Za za (T, 511875.0, 20e-9, 20e-9, "za");
    ToneStack::Zb zb (T, 511875.0, 20e-9, 20e-9, "zb");
    ToneStack::Zc zc (T, 511875.0, 20e-9, 20e-9, "zc");
    // In the star for a delta of C (a-b), C (a-c) and R (b-c), the arm at b has the admittance sC
    // + 2 / R, which is C beside R / 2. The arm at c is the same by symmetry.
    EXPECT_DOUBLE_EQ (zb.res->R, 255937.5);
    EXPECT_DOUBLE_EQ (zc.res->R, 255937.5);
    // The arm at a works out as 1 / (2sC) in series with a parallel pair of -R / 4 and -2C, hence
    // the negative values. The series term blocks DC, hence the open Rdc.
    EXPECT_DOUBLE_EQ (za.minusRes->R, -127968.75);
    EXPECT_DOUBLE_EQ (za.minusCap->C, -40e-9);
    EXPECT_EQ (za.Rdc, 1e66);
    EXPECT_DOUBLE_EQ (zb.Rdc, 255937.5);
}

TEST (WdfAdaptors, RcLowPassIsThreeDecibelsDownAtTheWarpedCorner)
{
    const double fs = 48000.0;
    TR r (1000.0, "R");
    TC c (100e-9, 1.0 / fs, "C");
    Serie<TR, TC> tree (&r, &c, "s");
    // The analogue corner 1 / (2 pi RC) = 1591.55 Hz moves to fs / pi * atan (pi * 1591.55 / fs) =
    // 1585.83 Hz, where the level is 20 log10 (1 / sqrt 2).
    const auto h = responseAt (tree, [&] { return c.voltage(); }, fs, 1585.83, 4000);
    EXPECT_NEAR (dB (h), -3.0103, 0.001);

    // A step charges the capacitor towards the source with the time constant RC
    // (the series adaptor's ports are oriented against the source).
    TR r2 (1000.0, "R");
    TC c2 (100e-9, 1.0 / fs, "C");
    Serie<TR, TC> tree2 (&r2, &c2, "s");
    IdealVoltageSource src ("Vsrc");
    for (int n = 0; n < 48; ++n) // 1 ms = 10 RC
        src.process (tree2, 1.0);
    EXPECT_NEAR (-c2.voltage(), 1.0 - std::exp (-10.0), 1e-3);
}

TEST (WdfAdaptors, ToneStackTreeMatchesTheDeltaCircuit)
{
    // The channel-2 tone stack: top - R2 - a, top - C1 - m - Rt - b, c - Rm - ground,
    // with the delta C (a-b), C (a-c), R (b-c) as the star za, zb, zc.
    const double fs = 48000.0, T = 1.0 / fs, R = 511875.0, C = 20e-9;
    const double R2 = 47000.0, Rt = 250000.0, Rm = 11875.0, C1 = 680e-12;
    ToneStack::Za za (T, R, C, C, "za");
    ToneStack::Zb zb (T, R, C, C, "zb");
    ToneStack::Zc zc (T, R, C, C, "zc");
    TR rm (Rm, "Rm"), r2 (R2, "R2"), rt (Rt, "Rt");
    // The star's centre is where sa, s1t and sc meet: p2 joins the two branches coming from the
    // source node, and sc goes on to ground.
    Serie<ToneStack::Zc, TR> sc (&zc, &rm, "sc");
    Serie<TR, ToneStack::Za> sa (&r2, &za, "sa");
    Serie<TR, ToneStack::Zb> sb (&rt, &zb, "sb");
    TC c1 (C1, T, "C1");
    Serie<TC, Serie<TR, ToneStack::Zb>> s1t (&c1, &sb, "s1t");
    Parallel<Serie<TR, ToneStack::Za>, decltype (s1t)> p2 (&sa, &s1t, "P2");
    Serie<decltype (p2), decltype (sc)> all (&p2, &sc, "Sall");

    auto analog = [&] (double w) {
        // Nodal equations for Va, Vm, Vb, Vc with the source node at 1 V.
        const cd s (0.0, w);
        // These are admittances. A matrix row has the sum of those at its node on the diagonal,
        // the negated ones to its neighbours beside it, and the current from the 1 V source in the
        // fifth column.
        const cd G2 = 1.0 / R2, Y1 = s * C1, Gt = 1.0 / Rt, Gm = 1.0 / Rm, Yd = s * C, Gr = 1.0 / R;
        cd A[4][5] = { { G2 + 2.0 * Yd, 0.0, -Yd, -Yd, G2 },
                       { 0.0, Y1 + Gt, -Gt, 0.0, Y1 },
                       { -Yd, -Gt, Gt + Yd + Gr, -Gr, 0.0 },
                       { -Yd, 0.0, -Gr, Gm + Yd + Gr, 0.0 } };
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j)
            {
                // Taken before the inner loop, which overwrites A[j][i] in its first step.
                const cd f = A[j][i] / A[i][i];
                for (int k = i; k < 5; ++k)
                    A[j][k] -= f * A[i][k];
            }
        cd v[4];
        for (int i = 3; i >= 0; --i)
        {
            cd sum = A[i][4];
            for (int k = i + 1; k < 4; ++k)
                sum -= A[i][k] * v[k];
            v[i] = sum / A[i][i];
        }
        return std::make_pair (v[3], v[1] - v[2]); // across Rm, across Rt
    };

    // One run of 32768 samples, 0.68 s, is recorded and serves all the frequencies below.
    const int length = 1 << 15;
    std::vector<double> vm, vt;
    IdealVoltageSource src ("Vsrc");
    for (int n = 0; n < length; ++n)
    {
        src.process (all, n == 0 ? 1.0 : 0.0);
        vm.push_back (rm.voltage());
        vt.push_back (rt.voltage());
    }
    for (double f : { 20.0, 50.0, 120.0, 400.0, 1000.0, 3000.0, 8000.0, 20000.0 })
    {
        const double w = 2.0 * juce::MathConstants<double>::pi * f / fs;
        cd hm = 0.0, ht = 0.0;
        for (int n = 0; n < length; ++n)
        {
            hm += vm[(size_t) n] * std::polar (1.0, -w * n);
            ht += vt[(size_t) n] * std::polar (1.0, -w * n);
        }
        // Digital w corresponds to 2 fs tan (w / 2) in the analogue circuit: 20 kHz is compared
        // with the circuit's response at about 57 kHz.
        const auto [am, at] = analog (2.0 * fs * std::tan (w / 2.0));
        EXPECT_NEAR (dB (hm), dB (am), 0.01) << f << " Hz across Rm";
        EXPECT_NEAR (dB (ht), dB (at), 0.01) << f << " Hz across Rt";
    }
}

TEST (WdfAdaptors, RestoreMatchesByPositionAndKeepsAMissingRightChild)
{
    TR r (1000.0, "r");
    ResVoltageSource v (10.0, 0.0, "v");
    Serie<TR, ResVoltageSource> s (&r, &v, "s");
    // A value found in neither document, so kept state can be told from restored state.
    v.a = 7.0;
    auto e = juce::parseXML ("<x a=\"1.5\" b=\"-2\" c=\"9\"><other a=\"3\" b=\"0\"/></x>");
    // The tag names match neither s nor r; the first child element goes to the left child because
    // it comes first.
    s.set_xml_status (e.get());
    EXPECT_EQ (s.a, 1.5);
    EXPECT_EQ (s.b, -2.0);
    EXPECT_EQ (r.a, 3.0);
    EXPECT_EQ (v.a, 7.0); // no sibling: unchanged

    auto both = juce::parseXML ("<x a=\"0\" b=\"0\"><p a=\"1\" b=\"0\"/><q a=\"4\" b=\"5\" Vs=\"394\"/></x>");
    s.set_xml_status (both.get());
    EXPECT_EQ (v.a, 4.0);
    EXPECT_EQ (v.Vs, 394.0);
}
