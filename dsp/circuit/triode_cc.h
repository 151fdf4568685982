#pragma once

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
        const auto* tree = s.table();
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

    /** Port voltages (a + b) / 2. */
    double voltage (int port) const noexcept { return 0.5 * (a[port] + b[port]); }

    triodecc_ip_solver& solver;
    QNTriodeTableCursor cursor;

private:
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
