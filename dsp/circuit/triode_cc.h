#pragma once

#include "QNTriodeTableHandle.h"
#include "WDF.h"
#include "WDFLocal.h"
#include "interpolator3d_node.h"
#include "triode_common.h"

#include <initializer_list>

/** The triode at the root of a stage's tree: three ports (grid, cathode, plate).
    From the incident waves it finds the tube current, from the shared table when
    a region holds the point and from the solver otherwise, and reflects
    b = 2V - a on each port. Both paths choose between the plain and the
    grid-current solution by the same rule, so a stage sounds the same with and
    without its table.

    Threading: as its stage; the table is read lock-free. */
class triode_cc : public WDFRoot<3>
{
public:
    /** subtrees: the grid, cathode and plate subtree tops, in that order. */
    triode_cc (triodecc_ip_solver& solver, std::initializer_list<const WDF*> subtrees, const juce::String& triodeName);

    /** One sample: a[0..2] -> b[0..2]. The caller has stored the incident waves
        in a[] and hands them over in registers too: the table path reads them
        from there, without waiting for the stores. Never fails, never allocates. */
    void process_ascending_wave (double ag, double ak, double ap) noexcept
    {
        auto& s = solver;
        const auto* tree = attachedTable();
        if (tree != biasOf)
            measureTableBias (tree);
        double i;
        if (tree != nullptr && tree->lookup (ak, ap, ag, cursor, i))
        {
            i += tableBias;
            s.i = i;
            s.Vp = ap + s.Rp * i;
            s.Vg = ag;
            s.Vk = ak - s.Rk * i;
            s.Ig = 0.0;
            if (s.Vg - s.Vk > s.Vgamma)
            {
                s.Vg = s.RgkRkD * ag + s.RgD * (s.Vgamma + ak) + s.minusRkRgD * i;
                s.Ig = (s.Vg - ag) * s.invRg;
                s.Vk = ak - s.Rk * (i + s.Ig);
            }
        }
        else
        {
            s.solveForTable (a);
        }
        b[0] = 2.0 * s.Vg - ag;
        b[1] = 2.0 * s.Vk - ak;
        b[2] = 2.0 * s.Vp - ap;
    }

    /** One sample as process_ascending_wave (a[] and b[] set, b returned in
        reflected), with the table read inline when the point stays in the
        region used last: the same arithmetic, without the calls. */
    void processOne (double ag, double ak, double ap, double (&reflected)[3]) noexcept;

    /** One sample of two triodes side by side, one per lane of the waves: each
        ends as its own process_ascending_wave() would leave it (a[] and b[] set,
        b returned in the lanes). When both read their table inside the region
        they used last, the arithmetic after each one's cell is found is done
        once for both. */
    static void processPair (triode_cc& left, triode_cc& right, WDFPair ag, WDFPair ak, WDFPair ap,
                             WDFPair (&reflected)[3]) noexcept;

    /** Restores a[] and b[] from "ag" .. "bp" ("Vg", "Vk", "Vp" are ignored) and
        seeds the solver with the plate current the restored waves imply. */
    void set_xml_status (const juce::XmlElement* e);

    /** Takes the waves, the table cursor and the table's rest error of other, a
        triode of the same circuit: from here on it runs as other would. */
    void copyStateFrom (const triode_cc& other) noexcept
    {
        for (int n = 0; n < 3; ++n)
        {
            a[n] = other.a[n];
            b[n] = other.b[n];
            restWaves[n] = other.restWaves[n];
        }
        hasRest = other.hasRest;
        if (attachedTable() == other.attachedTable())
        {
            cursor = other.cursor;
            biasOf = other.biasOf;
            tableBias = other.tableBias;
        }
        else
        {
            // Another table: its cursor and error are found again at the next sample.
            cursor = QNTriodeTableCursor {};
            biasOf = nullptr;
        }
    }

    /** Port voltages (a + b) / 2. */
    double voltage (int port) const noexcept { return 0.5 * (a[port] + b[port]); }

    triodecc_ip_solver& solver;
    QNTriodeTableCursor cursor;

private:
    /** The solver's table (solver.table()), read here without a call: the stages
        ask for it every sample. */
    __attribute__ ((always_inline)) const interpolator3d_node* attachedTable() const noexcept
    {
        const auto& slot = solver.getTableSlot();
        return slot != nullptr ? slot->get() : nullptr;
    }

    /** The table region to read this sample in place, or nullptr when the point needs
        the whole look-up or the solver (the cursor's cell is moved onto the point). */
    const triodecc_d3_interpolator* regionInPlace (double ak, double ap, double ag) noexcept;

    /** The table's error at the stage's rest state, taken off every value read from it: the
        stage starts from a rest state solved without the table, and a table that put rest a
        little elsewhere would move the whole circuit off it (a burst from a silent start). */
    void measureTableBias (const interpolator3d_node* tree) noexcept;

    /** The incident waves of the rest state a snapshot restored (none for a bare start). */
    double restWaves[3] {};
    bool hasRest = false;
    /** The table the bias was measured for, and the bias (plate port current, amperes). */
    const interpolator3d_node* biasOf = nullptr;
    double tableBias = 0.0;
};

__attribute__ ((always_inline)) inline const triodecc_d3_interpolator* triode_cc::regionInPlace (double ak, double ap, double ag) noexcept
{
    const auto* tree = attachedTable();
    const auto* region = cursor.region;
    if (tree == nullptr || tree != biasOf || region == nullptr)
        return nullptr;
    if (triodecc_d3_interpolator::staysInCell (ak, ap, ag, cursor))
        return region;
    if (! region->claims (ak, ap, ag))
        return nullptr;
    region->placeCursor (ak, ap, ag, cursor);
    return region;
}

__attribute__ ((always_inline)) inline void triode_cc::processPair (triode_cc& l, triode_cc& r, WDFPair ag, WDFPair ak, WDFPair ap, WDFPair (&out)[3]) noexcept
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
    auto at = [&] (size_t offL, size_t offR) __attribute__ ((always_inline)) { return WDFPair { (double) pL[offL], (double) pR[offR] }; };
    const WDFPair hh = dh[1] * dh[2], hl = dh[1] * dl[2], lh = dl[1] * dh[2], ll = dl[1] * dl[2];
    const WDFPair near = (at (0, 0) * hh + at (1, 1) * hl) + (at (plL, plR) * lh + at (plL + 1, plR + 1) * ll);
    const WDFPair far = (at (caL, caR) * hh + at (caL + 1, caR + 1) * hl)
                        + (at (caL + plL, caR + plR) * lh + at (caL + plL + 1, caR + plR + 1) * ll);
    const WDFPair sum = dh[0] * near + dl[0] * far;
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

__attribute__ ((always_inline)) inline void triode_cc::processOne (double ag, double ak, double ap, double (&out)[3]) noexcept
{
    a[0] = ag;
    a[1] = ak;
    a[2] = ap;
    const auto* region = regionInPlace (ak, ap, ag);
    if (region == nullptr)
    {
        process_ascending_wave (ag, ak, ap);
        out[0] = b[0];
        out[1] = b[1];
        out[2] = b[2];
        return;
    }
    // As the table path of process_ascending_wave.
    double i = region->readInCell (ak, ap, ag, cursor);
    i += tableBias;
    auto& s = solver;
    const double Vp = ap + s.Rp * i;
    double Vg = ag;
    double Vk = ak - s.Rk * i;
    double Ig = 0.0;
    if (Vg - Vk > s.Vgamma)
    {
        Vg = s.RgkRkD * ag + s.RgD * (s.Vgamma + ak) + s.minusRkRgD * i;
        Ig = (Vg - ag) * s.invRg;
        Vk = ak - s.Rk * (i + Ig);
    }
    s.i = i;
    s.Vp = Vp;
    s.Vg = Vg;
    s.Vk = Vk;
    s.Ig = Ig;
    out[0] = 2.0 * Vg - ag;
    out[1] = 2.0 * Vk - ak;
    out[2] = 2.0 * Vp - ap;
    b[0] = out[0];
    b[1] = out[1];
    b[2] = out[2];
}
