/*
 * Solves a common-cathode triode stage by Newton iteration on one unknown, the current i. Each
 * solve method hands newton a lambda that turns a trial current into port voltages, and newton
 * passes these to koren for the residual and slope. They share i and the voltage fields, so a
 * solve starts from the current the previous one left. The table export runs the same path over a
 * grid of waves and writes the results as floats.
 */
#include "triode_common.h"

#include "QNTriodeTableHandle.h"
#include "interpolator3d_node.h"

#include <cmath>

namespace params_triodek_model
{
    // The solver reads invKg1 but recomputes 1/mu itself, so a new Kg1 needs its reciprocal here
    // too: 1 / 389.8 = 0.0025654.
    const params_TriodeK_struct array_params_triodek_struct[1] = {
        { 108.93, 0.988, 389.8, 677.7, 10751.0, 2000.0, 1e-9, 0.009180207472688882, 0.002565418163160595,
          0.0014755791648221927 }
    };
}

namespace
{
    /** ln(1 + e^z) without overflow for large z. */
    inline double softplus (double z) noexcept
    {
        return z > 0.0 ? z + std::log1p (std::exp (-z)) : std::log1p (std::exp (z));
    }

    /** e^z / (1 + e^z) without overflow. */
    inline double logistic (double z) noexcept
    {
        if (z >= 0.0)
            return 1.0 / (1.0 + std::exp (-z));
        const double e = std::exp (z);
        return e / (1.0 + e);
    }
} // namespace

triodecc_ip_solver::triodecc_ip_solver (const params_TriodeK_struct* constants, std::vector<double> portResistances,
                                        const juce::String& solverName)
    : name (solverName), params (constants)
{
    jassert (portResistances.size() == 3);
    Rg = portResistances[0];
    Rk = portResistances[1];
    Rp = portResistances[2];
    exOverKg1 = params->Ex * params->invKg1;
    invMu = 1.0 / params->mu;
    invRg = 1.0 / Rg;
    d = 1.0 / (Rg + params->Rgk + Rk);
    RkPlusRp = Rk + Rp;
    RgRgkD = Rg * params->Rgk * d;
    // Raising i by 1 lowers Ig by Rk * d, so Vk falls by only Rk * (1 - Rk * d) while Vp rises by
    // Rp.
    gridSlopeVpk = Rk * (1.0 - Rk * d) + Rp;
    RgD = Rg * d;
    RgkRkD = (params->Rgk + Rk) * d;
    minusRkRgD = -Rk * Rg * d;
}

const interpolator3d_node* triodecc_ip_solver::table() const noexcept
{
    return tableSlot != nullptr ? tableSlot->get() : nullptr;
}

inline void triodecc_ip_solver::koren (double Vgk, double Vpk, double gVgk, double gVpk, double& f,
                                       double& fp) const noexcept
{
    const auto& k = *params;
    const double u = 1.0 / (Vpk * Vpk + k.Kvb);
    const double s = std::sqrt (u);
    const double z = k.Kp * (invMu + Vgk * s);
    const double L = softplus (z);
    const double sigma = logistic (z);
    const double E1 = L * Vpk / k.Kp;
    // E1 * P gives E1^Ex for f, and P alone serves the slope. With Vgk = -2 and Vpk = 250, z is
    // about 1.21, L 1.47 and E1 0.544, so f is zero near i = -0.00281. A negative Vpk makes E1
    // negative and pow returns NaN.
    const double P = std::pow (E1, k.Ex - 1.0);
    f = i + 2.0 * E1 * P * k.invKg1;
    fp = 1.0 + 2.0 * exOverKg1 * P * (sigma * s * Vpk * (gVgk - Vgk * Vpk * u * gVpk) + L * gVpk / k.Kp);
}

template <typename Place>
bool triodecc_ip_solver::newton (Place&& place, double gVgk, double gVpk) noexcept
{
    for (int n = 0; n < maxIterations; ++n)
    {
        place (i);
        double f, fp;
        koren (Vg - Vk, Vp - Vk, gVgk, gVpk, f, fp);
        const double next = i - f / fp;
        // The test is relative, 1e-5 of the new current. A NaN fails it every time, so such a
        // solve ends with false after maxIterations.
        const bool converged = 1e-5 * std::abs (next) > std::abs (next - i);
        i = next;
        if (converged)
        {
            lastIterations = n + 1;
            // The voltages still belong to the previous i, so they are placed again to match the
            // final current.
            place (i);
            return true;
        }
    }
    lastIterations = maxIterations;
    return false;
}

bool triodecc_ip_solver::solve_ip_without_grid_current (const double* w) noexcept
{
    const double ag = w[0], ak = w[1], ap = w[2];
    Vg = ag;
    Ig = 0.0;
    const auto place = [&] (double current)
    {
        Vp = ap + Rp * current;
        Vk = ak - Rk * current;
    };
    if (newton (place, Rk, RkPlusRp))
        return true;
    // Replaces the failed iterate, which may be NaN, so that the next solve has a finite start.
    i = 0.001;
    return false;
}

bool triodecc_ip_solver::solve_ip_with_grid_current (const double* w) noexcept
{
    const double ag = w[0], ak = w[1], ap = w[2];
    const double c0 = (Vgamma + ak) * RgD + RgkRkD * ag;
    const auto place = [&] (double current)
    {
        Vp = ap + Rp * current;
        Vg = c0 + minusRkRgD * current;
        Ig = (Vg - ag) * invRg;
        Vk = ak - Rk * (current + Ig);
    };
    if (newton (place, RgRgkD, gridSlopeVpk))
        return true;
    i = 0.0;
    Ig = 0.0;
    Vg = ag;
    Vk = ak;
    Vp = ap;
    return false;
}

double triodecc_ip_solver::solveForTable (const double* w) noexcept
{
    // A converged solution above Vgamma is dropped, but its i still seeds the solve with grid
    // current.
    if (solve_ip_without_grid_current (w) && Vg - Vk <= Vgamma)
        return i;
    if (solve_ip_with_grid_current (w))
        return i;
    return 1.0;
}

bool triodecc_ip_solver::export_table (const std::vector<wdf_variables_ranges_of_triodecc>& ranges,
                                       juce::MemoryBlock& out, const std::function<bool()>& shouldStop)
{
    juce::MemoryOutputStream os (out, false);
    os.writeInt (0);
    std::vector<float> row;
    for (const auto& r : ranges)
    {
        const QNTriodeRegionAxes axes (r);
        os.writeInt ((int) 0xfefefefe);
        for (int a = 0; a < 3; ++a)
            os.writeInt (axes.count[a]);
        for (int a = 0; a < 3; ++a)
        {
            os.writeFloat (axes.minimum[a]);
            os.writeFloat (axes.maximum[a]);
        }
        row.resize ((size_t) axes.count[2]);
        for (int k = 0; k < axes.count[0]; ++k)
            for (int p = 0; p < axes.count[1]; ++p)
            {
                // An early return leaves the rows written so far in out, so a false result means a
                // partial table.
                if (shouldStop && shouldStop())
                    return false;
                for (int g = 0; g < axes.count[2]; ++g)
                {
                    // solveForTable expects grid, cathode, plate, while the axes are numbered
                    // cathode 0, plate 1, grid 2.
                    const double waves[3] = { axes.value (2, g), axes.value (0, k), axes.value (1, p) };
                    row[(size_t) g] = (float) solveForTable (waves);
                }
                os.write (row.data(), row.size() * sizeof (float));
            }
    }
    return true;
}
