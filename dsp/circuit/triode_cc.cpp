#include "triode_cc.h"

#include <algorithm>
#include <cmath>

triode_cc::triode_cc (triodecc_ip_solver& s, std::initializer_list<const WDF*> subtrees, const juce::String& triodeName)
    : WDFRoot<3> (triodeName), solver (s)
{
    jassert (subtrees.size() == 3);
    int n = 0;
    for (const auto* t : subtrees)
    {
        R[n] = t->R;
        Rdc[n] = t->Rdc;
        ++n;
    }
}

void triode_cc::set_xml_status (const juce::XmlElement* e)
{
    for (int n = 0; n < e->getNumAttributes(); ++n)
    {
        const auto& attr = e->getAttributeName (n);
        if (attr.length() < 2)
            continue;
        const auto kind = attr[0], port = attr[1];
        const int index = port == 'g' ? 0 : port == 'k' ? 1 : port == 'p' ? 2 : -1;
        if (index < 0 || (kind != 'a' && kind != 'b'))
            continue;
        (kind == 'a' ? a : b)[index] = e->getAttributeValue (n).getDoubleValue();
    }
    // The plate port current of the restored waves: (b - a) / (2 Rp).
    solver.i = (b[2] - a[2]) * 0.5 / R[2];
    std::copy (a, a + 3, restWaves);
    hasRest = true;
    biasOf = nullptr;
    tableBias = 0.0;
}

void triode_cc::measureTableBias (const interpolator3d_node* tree) noexcept
{
    biasOf = tree;
    tableBias = 0.0;
    if (tree == nullptr || ! hasRest)
        return;
    // The solver's state is the running one: keep it, and the cursor's place.
    const double i = solver.i, vg = solver.Vg, vk = solver.Vk, vp = solver.Vp, ig = solver.Ig;
    const auto place = cursor;
    const double solved = solver.solveForTable (restWaves);
    double looked = 0.0;
    // 1.0 is the solver's "no solution" (a plate current of an ampere).
    if (tree->lookup (restWaves[1], restWaves[2], restWaves[0], cursor, looked) && std::isfinite (solved) && solved != 1.0)
        tableBias = solved - looked;
    solver.i = i, solver.Vg = vg, solver.Vk = vk, solver.Vp = vp, solver.Ig = ig;
    cursor = place;
}

const triodecc_d3_interpolator* triode_cc::regionInPlace (double ak, double ap, double ag) noexcept
{
    const auto* tree = solver.table();
    const auto* region = cursor.region;
    if (tree == nullptr || tree != biasOf || region == nullptr || ! region->holdsWellInside (ak, ap, ag))
        return nullptr;
    region->placeCursor (ak, ap, ag, cursor);
    return region;
}

void triode_cc::processPair (triode_cc& l, triode_cc& r, WDFPair ag, WDFPair ak, WDFPair ap, WDFPair (&out)[3]) noexcept
{
    for (int n = 0; n < 3; ++n)
    {
        const WDFPair w = n == 0 ? ag : n == 1 ? ak : ap;
        l.a[n] = w[0];
        r.a[n] = w[1];
    }
    const auto* regionL = l.regionInPlace (ak[0], ap[0], ag[0]);
    const auto* regionR = regionL != nullptr ? r.regionInPlace (ak[1], ap[1], ag[1]) : nullptr;
    if (regionR == nullptr)
    {
        // One of them needs the whole look-up or the solver: each on its own.
        l.process_ascending_wave (ag[0], ak[0], ap[0]);
        r.process_ascending_wave (ag[1], ak[1], ap[1]);
        for (int n = 0; n < 3; ++n)
            out[n] = WDFPair { l.b[n], r.b[n] };
        return;
    }
    // As triodecc_d3_interpolator::readInside and process_ascending_wave, lane by lane.
    const auto& cl = l.cursor;
    const auto& cr = r.cursor;
    const WDFPair lower[3] = { { cl.lower[0], cr.lower[0] }, { cl.lower[1], cr.lower[1] }, { cl.lower[2], cr.lower[2] } };
    const WDFPair upper[3] = { { cl.upper[0], cr.upper[0] }, { cl.upper[1], cr.upper[1] }, { cl.upper[2], cr.upper[2] } };
    const WDFPair dl[3] = { ak - lower[0], ap - lower[1], ag - lower[2] };
    const WDFPair dh[3] = { upper[0] - ak, upper[1] - ap, upper[2] - ag };
    const float* pL = cl.corner;
    const float* pR = cr.corner;
    const size_t plL = regionL->plateStride, caL = regionL->cathodeStride;
    const size_t plR = regionR->plateStride, caR = regionR->cathodeStride;
    auto at = [&] (size_t offL, size_t offR) { return WDFPair { (double) pL[offL], (double) pR[offR] }; };
    WDFPair sum {};
    sum += at (0, 0) * dh[0] * dh[1] * dh[2];
    sum += at (1, 1) * dh[0] * dh[1] * dl[2];
    sum += at (plL, plR) * dh[0] * dl[1] * dh[2];
    sum += at (plL + 1, plR + 1) * dh[0] * dl[1] * dl[2];
    sum += at (caL, caR) * dl[0] * dh[1] * dh[2];
    sum += at (caL + 1, caR + 1) * dl[0] * dh[1] * dl[2];
    sum += at (caL + plL, caR + plR) * dl[0] * dl[1] * dh[2];
    sum += at (caL + plL + 1, caR + plR + 1) * dl[0] * dl[1] * dl[2];
    const WDFPair i = WDFPair { cl.norm, cr.norm } * sum + WDFPair { l.tableBias, r.tableBias };

    auto& sl = l.solver;
    auto& sr = r.solver;
    auto pair = [] (double x, double y) { return WDFPair { x, y }; };
    const WDFPair Vp = ap + pair (sl.Rp, sr.Rp) * i;
    const WDFPair plainVk = ak - pair (sl.Rk, sr.Rk) * i;
    const WDFPair Vgamma = pair (sl.Vgamma, sr.Vgamma);
    // With grid current: the grid held a diode drop above the cathode.
    const WDFPair gridVg = pair (sl.RgkRkD, sr.RgkRkD) * ag + pair (sl.RgD, sr.RgD) * (Vgamma + ak)
                           + pair (sl.minusRkRgD, sr.minusRkRgD) * i;
    const WDFPair gridIg = (gridVg - ag) * pair (sl.invRg, sr.invRg);
    const WDFPair gridVk = ak - pair (sl.Rk, sr.Rk) * (i + gridIg);
    const auto conducts = (ag - plainVk) > Vgamma;
    const WDFPair Vg = conducts ? gridVg : ag;
    const WDFPair Ig = conducts ? gridIg : WDFPair {};
    const WDFPair Vk = conducts ? gridVk : plainVk;
    triodecc_ip_solver* solvers[2] = { &sl, &sr };
    for (int n = 0; n < 2; ++n)
    {
        auto& s = *solvers[n];
        s.i = i[n];
        s.Vp = Vp[n];
        s.Vg = Vg[n];
        s.Vk = Vk[n];
        s.Ig = Ig[n];
    }
    out[0] = 2.0 * Vg - ag;
    out[1] = 2.0 * Vk - ak;
    out[2] = 2.0 * Vp - ap;
    for (int n = 0; n < 3; ++n)
    {
        l.b[n] = out[n][0];
        r.b[n] = out[n][1];
    }
}
