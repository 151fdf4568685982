/*
 * Checks the triode solver against Koren's plate-current formula and fixed operating points. Each
 * test builds a solver from grid, cathode and plate port resistances, passes the three waves in
 * that same order and reads back voltages and current. These stay in the solver between calls, so
 * the order of solves matters.
 */
#include "circuit/triode_common.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    const params_TriodeK_struct& constants() { return params_triodek_model::array_params_triodek_struct[0]; }

    /** Koren's plate current for Vgk, Vpk, written out independently of the solver. */
    double korenIp (double vgk, double vpk)
    {
        const auto& k = constants();
        // The logarithm is never negative, so a positive vpk keeps the base valid for std::pow; a
        // negative one gives NaN when the exponent is not an integer.
        const double e1 = vpk / k.Kp * std::log (1.0 + std::exp (k.Kp * (1.0 / k.mu + vgk / std::sqrt (k.Kvb + vpk * vpk))));
        return 2.0 / k.Kg1 * std::pow (e1, k.Ex);
    }

    triodecc_ip_solver makeSolver (double rg, double rk, double rp)
    {
        return triodecc_ip_solver (&constants(), { rg, rk, rp }, "test");
    }
} // namespace

TEST (TriodeSolver, NewtonVectorsWarmStartAndFailure)
{
    auto s = makeSolver (1000.0, 1500.0, 100000.0);
    const double w[3] = { 0.0, 2.5, 385.0 };
    ASSERT_TRUE (s.solve_ip_without_grid_current (w));
    EXPECT_EQ (s.lastIterations, 5);
    // s.i is minus the plate current, in amperes. The voltages follow from it: 385 - 0.00069761 *
    // 100000 = 315.239 at the plate, 2.5 + 0.00069761 * 1500 = 3.5464 at the cathode.
    EXPECT_NEAR (s.i * 1000.0, -0.69761, 5e-5);
    EXPECT_NEAR (s.Vp, 315.239, 1e-3);
    EXPECT_NEAR (s.Vk, 3.5464, 1e-4);
    EXPECT_NEAR (-s.i, korenIp (s.Vg - s.Vk, s.Vp - s.Vk), 1e-5 * std::abs (s.i));

    ASSERT_TRUE (s.solve_ip_without_grid_current (w));
    EXPECT_EQ (s.lastIterations, 1);

    const double hot[3] = { 5.0, 2.5, 385.0 };
    ASSERT_TRUE (s.solve_ip_without_grid_current (hot));
    EXPECT_NEAR (s.i * 1000.0, -2.3784, 5e-4);
    ASSERT_TRUE (s.solve_ip_with_grid_current (hot));
    EXPECT_NEAR (s.i * 1000.0, -2.7978, 5e-4);
    EXPECT_NEAR (-s.i, korenIp (s.Vg - s.Vk, s.Vp - s.Vk), 1e-5 * std::abs (s.i));
    EXPECT_GT (s.Ig, 0.0);

    // With the plate wave below the cathode wave both solves fail, but leave different currents:
    // 0.001 without grid current, 0 with it, the voltages then equalling the waves.
    const double reversed[3] = { 0.0, 385.0, 2.5 };
    EXPECT_FALSE (s.solve_ip_without_grid_current (reversed));
    EXPECT_EQ (s.i, 0.001);
    EXPECT_FALSE (s.solve_ip_with_grid_current (reversed));
    EXPECT_EQ (s.i, 0.0);
    EXPECT_EQ (s.Vg, 0.0);
    EXPECT_EQ (s.Vk, 385.0);
    EXPECT_EQ (s.Vp, 2.5);
    EXPECT_EQ (s.solveForTable (reversed), 1.0);
}

TEST (TriodeSolver, PlateCurrentCurveAndOperatingPoints)
{
    // With (almost) no port resistance the solution is Koren's current itself.
    auto direct = makeSolver (1.0, 1e-6, 1e-6);
    for (auto [vgk, ip] : { std::pair { 0.0, 11.6624 }, { -1.0, 7.0543 }, { -2.0, 2.8097 } })
    {
        const double w[3] = { vgk, 0.0, 250.0 };
        ASSERT_TRUE (direct.solve_ip_without_grid_current (w));
        EXPECT_NEAR (-direct.i * 1000.0, ip, 1e-4) << vgk;
    }

    // Grid at 0 V, cathode resistor to ground, plate resistor from the supply.
    struct Case { double supply, rp, rk, vk, vp; };
    for (const Case c : { Case { 413.0, 200000.0, 1800.0, 1.9724, 193.840 }, Case { 394.0, 100000.0, 1800.0, 2.4943, 255.4287 },
                          Case { 413.0, 220000.0, 1800.0, 1.8823, 182.938 } })
    {
        // Case lists rp before rk; makeSolver takes rk first. In the first row (413 - 193.840) /
        // 200000 is 1.0958 mA, which across 1800 ohms gives 1.9724 V.
        auto s = makeSolver (1.0, c.rk, c.rp);
        const double w[3] = { 0.0, 0.0, c.supply };
        ASSERT_TRUE (s.solve_ip_without_grid_current (w));
        s.solve_ip_without_grid_current (w); // one more step from the converged point
        EXPECT_NEAR (s.Vk, c.vk, 1e-4) << c.supply;
        EXPECT_NEAR (s.Vp, c.vp, 1e-3) << c.supply;
    }
}

TEST (TriodeSolver, ExtremeWavesStayFinite)
{
    auto s = makeSolver (1000.0, 1500.0, 100000.0);
    for (double g : { 1e4, -1e4, 300.0 })
    {
        const double w[3] = { g, 2.5, 385.0 };
        s.solveForTable (w);
        // One NaN or infinity among the four makes the whole sum non-finite.
        EXPECT_TRUE (std::isfinite (s.Vg + s.Vk + s.Vp + s.i)) << g;
    }
}
