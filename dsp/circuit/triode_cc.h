#pragma once

#include "QNTriodeTableHandle.h"
#include "WDF.h"
#include "WDFLocal.h"
#include "interpolator3d_node.h"
#include "triode_common.h"

#include <cstring>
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

private:
    /** What processPair() finds for the two triodes after their plate currents. */
    struct Solved
    {
        WDFPair Vp, Vg, Vk, Ig;
    };

    /** The two triodes' solver terms side by side. */
    struct PairTerms
    {
        WDFPair Rk, Rp, Vgamma, RgkRkD, RgD, minusRkRgD, invRg;

        __attribute__ ((always_inline)) static PairTerms of (const triode_cc& l, const triode_cc& r) noexcept
        {
            const auto& sl = l.solver;
            const auto& sr = r.solver;
            PairTerms p;
            p.Rk = WDFPair { sl.Rk, sr.Rk };
            p.Rp = WDFPair { sl.Rp, sr.Rp };
            p.Vgamma = WDFPair { sl.Vgamma, sr.Vgamma };
            p.RgkRkD = WDFPair { sl.RgkRkD, sr.RgkRkD };
            p.RgD = WDFPair { sl.RgD, sr.RgD };
            p.minusRkRgD = WDFPair { sl.minusRkRgD, sr.minusRkRgD };
            p.invRg = WDFPair { sl.invRg, sr.invRg };
            return p;
        }
    };

public:
    /** Two triodes side by side as processPair() runs them, a sample at a time
        (process()), each ending as processPair() leaves it once flush() runs:
        when both read their table inside the region they used last, the
        sample's incident waves and plate currents are kept here, and the
        values processPair() writes to the triodes (a[], b[], the solvers'
        values) are worked out from them again, by the same arithmetic, only
        when flush() runs. Between start() and flush() no other code may
        change or read the triodes. */
    class Pair
    {
    public:
        /** Takes the two triodes, their solvers' terms and their tables. */
        void start (triode_cc& left, triode_cc& right) noexcept
        {
            t[0] = &left;
            t[1] = &right;
            terms = PairTerms::of (left, right);
            takeTables();
            pending = false;
        }

        /** One sample: incident waves -> reflected ones. */
        __attribute__ ((always_inline)) void process (WDFPair ag, WDFPair ak, WDFPair ap, WDFPair (&reflected)[3]) noexcept
        {
            // As processPair(), whose regionInPlace() tests on the table and the
            // region only change where a triode runs on its own (alone()): a
            // table is published once, so one the pair reads cannot change
            // under it, and a triode without one runs alone every sample,
            // where it picks up a table that arrived.
            auto& l = *t[0];
            auto& r = *t[1];
            if (__builtin_expect (! inPlace || ! cellInPlace (l, ak[0], ap[0], ag[0]) || ! cellInPlace (r, ak[1], ap[1], ag[1]), 0))
            {
                const WDFPair w[3] = { ag, ak, ap };
                alone (w, reflected);
                return;
            }
            i = pairCurrent (l, r, *l.cursor.region, *r.cursor.region, ag, ak, ap, bias);
            Solved v;
            pairSolved (terms, ag, ak, ap, i, v, reflected);
            a[0] = ag;
            a[1] = ak;
            a[2] = ap;
            pending = true;
        }

        /** Writes the last sample's waves and solver values to the triodes. */
        void flush() noexcept
        {
            if (! pending)
                return;
            Solved v;
            WDFPair reflected[3];
            pairSolved (terms, a[0], a[1], a[2], i, v, reflected);
            pairStore (*t[0], *t[1], a[0], a[1], a[2], i, v, reflected);
            pending = false;
        }

    private:
        /** True when the point reads the table in the cursor's region (the cell moved
            onto it when it left it), given that the triode's table is the one its
            bias was measured for and its cursor has a region (regionInPlace()). */
        __attribute__ ((always_inline)) static bool cellInPlace (triode_cc& x, double ak, double ap, double ag) noexcept
        {
            auto& c = x.cursor;
            if (triodecc_d3_interpolator::staysInCell (ak, ap, ag, c))
                return true;
            if (! c.region->claims (ak, ap, ag))
                return false;
            c.region->placeCursor (ak, ap, ag, c);
            return true;
        }

        /** Each triode's table and bias as they are now. */
        void takeTables() noexcept
        {
            inPlace = true;
            for (int l = 0; l < 2; ++l)
            {
                const auto& x = *t[l];
                table[l] = x.attachedTable();
                bias[l] = x.tableBias;
                inPlace = inPlace && table[l] != nullptr && table[l] == x.biasOf && x.cursor.region != nullptr;
            }
        }

        /** One of them needs the whole look-up or the solver: each on its own.
            The waves by reference: kept out of line, this may be called from
            code built for AVX, which passes vectors by value differently. */
        __attribute__ ((noinline)) void alone (const WDFPair (&w)[3], WDFPair (&reflected)[3]) noexcept
        {
            flush();
            pairAlone (*t[0], *t[1], w[0], w[1], w[2], reflected);
            // The look-up may have moved a cursor to another region, and a new table its bias.
            takeTables();
        }

        triode_cc* t[2] {};
        const interpolator3d_node* table[2] {};
        /** Both triodes' tables are the ones their biases were measured for, and both cursors have a region. */
        bool inPlace = false;
        bool pending = false;
        PairTerms terms {};
        WDFPair bias {};
        /** The last sample's incident waves and plate currents, not yet written to the triodes. */
        WDFPair a[3] {}, i {};
    };

    /** Four triodes side by side, one per lane of the waves, a sample at a
        time (process()): each ends as its own process_ascending_wave() would
        leave it, its a[], b[], solver's values and cursor's cell written once
        flush() runs.
        The cells' bounds and the solvers' terms are kept in the lanes from
        one sample to the next; the lanes that read their table inside the
        region they used last (a cell moved onto its point where the point
        left it) do the arithmetic after the cells once for the four, and a
        lane whose point left its region (or that has no table yet) runs its
        own triode's sample beside them.
        Between start() and flush() no other code may change or read the
        triodes. */
    class Quad
    {
    public:
        /** Takes the four triodes and their cells. */
        void start (triode_cc* const (&triodes)[4]) noexcept;

        /** One sample: incident waves -> reflected ones. */
        void process (WDFQuad ag, WDFQuad ak, WDFQuad ap, WDFQuad (&reflected)[3]) noexcept;

        /** Writes the last sample's waves and solver values to the triodes. */
        void flush() noexcept;

    private:
        using Mask = decltype (WDFQuad {} < WDFQuad {});

        /** Lane l's cell, table and solver terms from its triode. */
        void takeLane (int l) noexcept;
        /** Lane l's cell from its triode's cursor. */
        void takeCell (int l) noexcept;
        /** Lane l's cell moved on an axis to the one holding w, in its region (as moveCell()). */
        void moveLaneCell (int l, int axis, double w) noexcept;
        /** After lane l's cell moved: its claim, corner and normalisation (as settleCell()). */
        void settleLaneCell (int l) noexcept;
        /** Lane l's cell written to its triode's cursor (a lane read in place keeps its cell here). */
        void giveCell (int l) noexcept;
        /** Lane l's cell, last waves and solver values written to its triode. */
        void writeLane (int l) noexcept;
        /** Lane l's sample through its own process_ascending_wave() (its last
            sample's values written to its triode first), its results kept in
            the alone* lanes, its cell, table and terms taken again. */
        void processLaneAlone (int l, double ag, double ak, double ap) noexcept;

        triode_cc* t[4] {};
        const interpolator3d_node* table[4] {};
        /** Per lane, its cursor's region where the table is read in place (as regionInPlace() reads it), else nullptr. */
        const triodecc_d3_interpolator* region[4] {};
        /** Per lane, all ones where the cell was read in place and the region claims all of it. */
        Mask claimed {};
        /** Per axis, the lowest and the highest value each lane's region claims (see claims()). */
        WDFQuad claimLow[3] {}, claimHigh[3] {};
        WDFQuad lower[3] {}, upper[3] {}, norm {}, bias {};
        /** Per axis, each lane's cell, 1 / its width and whether the region claims it all. */
        int cell[3][4] {};
        WDFQuad inverseWidth[3] {};
        bool claimedOnAxis[3][4] {};
        /** Per lane, the cell's lowest corner; a lane without a region reads zeros (noCell). */
        const float* corner[4] {};
        size_t plateStride[4] {}, cathodeStride[4] {};
        WDFQuad Rk {}, Rp {}, Vgamma {}, RgkRkD {}, RgD {}, minusRkRgD {}, invRg {};
        /** The last sample's values, not yet written to the triodes. */
        bool pending = false;
        WDFQuad a[3] {}, b[3] {}, i {}, Vp {}, Vg {}, Vk {}, Ig {};
        /** The values of the lanes that ran alone this sample. */
        WDFQuad aloneB[3] {}, aloneI {}, aloneVp {}, aloneVg {}, aloneVk {}, aloneIg {};
        /** What a lane without a region reads in place of its cell's corners. */
        static constexpr float noCell[2] {};
    };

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

    /** processPair()'s table read: the two plate currents, each point in its cursor's cell, bias the tables' biases. */
    static WDFPair pairCurrent (const triode_cc& l, const triode_cc& r, const triodecc_d3_interpolator& regionL,
                                const triodecc_d3_interpolator& regionR, WDFPair ag, WDFPair ak, WDFPair ap,
                                WDFPair bias) noexcept;
    /** processPair()'s port voltages and reflected waves from the plate currents i. */
    static void pairSolved (const PairTerms& terms, WDFPair ag, WDFPair ak, WDFPair ap, WDFPair i, Solved& v,
                            WDFPair (&reflected)[3]) noexcept;
    /** Writes a sample's waves and solver values to the two triodes, as processPair() leaves them. */
    static void pairStore (triode_cc& l, triode_cc& r, WDFPair ag, WDFPair ak, WDFPair ap, WDFPair i, const Solved& v,
                           const WDFPair (&reflected)[3]) noexcept;
    /** processPair() with each triode on its own (process_ascending_wave()). */
    static void pairAlone (triode_cc& l, triode_cc& r, WDFPair ag, WDFPair ak, WDFPair ap, WDFPair (&reflected)[3]) noexcept;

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

__attribute__ ((always_inline)) inline void triode_cc::pairAlone (triode_cc& l, triode_cc& r, WDFPair ag, WDFPair ak, WDFPair ap, WDFPair (&out)[3]) noexcept
{
    for (int n = 0; n < 3; ++n)
    {
        const WDFPair w = n == 0 ? ag : n == 1 ? ak : ap;
        l.a[n] = w[0];
        r.a[n] = w[1];
    }
    l.process_ascending_wave (ag[0], ak[0], ap[0]);
    r.process_ascending_wave (ag[1], ak[1], ap[1]);
    for (int n = 0; n < 3; ++n)
        out[n] = WDFPair { l.b[n], r.b[n] };
}

__attribute__ ((always_inline)) inline WDFPair triode_cc::pairCurrent (const triode_cc& l, const triode_cc& r, const triodecc_d3_interpolator& regionL,
                                                                       const triodecc_d3_interpolator& regionR, WDFPair ag, WDFPair ak, WDFPair ap,
                                                                       WDFPair bias) noexcept
{
    // As triodecc_d3_interpolator::readInside and process_ascending_wave, lane by lane.
    const auto& cl = l.cursor;
    const auto& cr = r.cursor;
    const WDFPair lower[3] = { { cl.lower[0], cr.lower[0] }, { cl.lower[1], cr.lower[1] }, { cl.lower[2], cr.lower[2] } };
    const WDFPair upper[3] = { { cl.upper[0], cr.upper[0] }, { cl.upper[1], cr.upper[1] }, { cl.upper[2], cr.upper[2] } };
    const WDFPair dl[3] = { ak - lower[0], ap - lower[1], ag - lower[2] };
    const WDFPair dh[3] = { upper[0] - ak, upper[1] - ap, upper[2] - ag };
    const float* pL = cl.corner;
    const float* pR = cr.corner;
    const size_t plL = regionL.plateStride, caL = regionL.cathodeStride;
    const size_t plR = regionR.plateStride, caR = regionR.cathodeStride;
    auto at = [&] (size_t offL, size_t offR) __attribute__ ((always_inline)) { return WDFPair { (double) pL[offL], (double) pR[offR] }; };
    const WDFPair hh = dh[1] * dh[2], hl = dh[1] * dl[2], lh = dl[1] * dh[2], ll = dl[1] * dl[2];
    const WDFPair near = (at (0, 0) * hh + at (1, 1) * hl) + (at (plL, plR) * lh + at (plL + 1, plR + 1) * ll);
    const WDFPair far = (at (caL, caR) * hh + at (caL + 1, caR + 1) * hl)
                        + (at (caL + plL, caR + plR) * lh + at (caL + plL + 1, caR + plR + 1) * ll);
    const WDFPair sum = dh[0] * near + dl[0] * far;
    return WDFPair { cl.norm, cr.norm } * sum + bias;
}

__attribute__ ((always_inline)) inline void triode_cc::pairSolved (const PairTerms& s, WDFPair ag, WDFPair ak, WDFPair ap, WDFPair i, Solved& v,
                                                                   WDFPair (&out)[3]) noexcept
{
    v.Vp = ap + s.Rp * i;
    const WDFPair plainVk = ak - s.Rk * i;
    const WDFPair Vgamma = s.Vgamma;
    // With grid current: the grid held a diode drop above the cathode.
    const WDFPair gridVg = s.RgkRkD * ag + s.RgD * (Vgamma + ak) + s.minusRkRgD * i;
    const WDFPair gridIg = (gridVg - ag) * s.invRg;
    const WDFPair gridVk = ak - s.Rk * (i + gridIg);
    const auto conducts = (ag - plainVk) > Vgamma;
    v.Vg = conducts ? gridVg : ag;
    v.Ig = conducts ? gridIg : WDFPair {};
    v.Vk = conducts ? gridVk : plainVk;
    out[0] = 2.0 * v.Vg - ag;
    out[1] = 2.0 * v.Vk - ak;
    out[2] = 2.0 * v.Vp - ap;
}

__attribute__ ((always_inline)) inline void triode_cc::pairStore (triode_cc& l, triode_cc& r, WDFPair ag, WDFPair ak, WDFPair ap, WDFPair i, const Solved& v,
                                                                  const WDFPair (&out)[3]) noexcept
{
    for (int n = 0; n < 3; ++n)
    {
        const WDFPair w = n == 0 ? ag : n == 1 ? ak : ap;
        l.a[n] = w[0];
        r.a[n] = w[1];
    }
    triodecc_ip_solver* solvers[2] = { &l.solver, &r.solver };
    for (int n = 0; n < 2; ++n)
    {
        auto& s = *solvers[n];
        s.i = i[n];
        s.Vp = v.Vp[n];
        s.Vg = v.Vg[n];
        s.Vk = v.Vk[n];
        s.Ig = v.Ig[n];
    }
    for (int n = 0; n < 3; ++n)
    {
        l.b[n] = out[n][0];
        r.b[n] = out[n][1];
    }
}

__attribute__ ((always_inline)) inline void triode_cc::processPair (triode_cc& l, triode_cc& r, WDFPair ag, WDFPair ak, WDFPair ap, WDFPair (&out)[3]) noexcept
{
    const auto* regionL = l.regionInPlace (ak[0], ap[0], ag[0]);
    const auto* regionR = regionL != nullptr ? r.regionInPlace (ak[1], ap[1], ag[1]) : nullptr;
    if (regionR == nullptr)
    {
        pairAlone (l, r, ag, ak, ap, out);
        return;
    }
    const WDFPair i = pairCurrent (l, r, *regionL, *regionR, ag, ak, ap, WDFPair { l.tableBias, r.tableBias });
    Solved v;
    pairSolved (PairTerms::of (l, r), ag, ak, ap, i, v, out);
    pairStore (l, r, ag, ak, ap, i, v, out);
}

__attribute__ ((always_inline)) inline void triode_cc::Quad::takeCell (int l) noexcept
{
    const auto& c = t[l]->cursor;
    claimed[l] = c.cellClaimed ? -1 : 0;
    for (int n = 0; n < 3; ++n)
    {
        cell[n][l] = c.cell[n];
        lower[n][l] = c.lower[n];
        upper[n][l] = c.upper[n];
        inverseWidth[n][l] = c.inverseWidth[n];
        claimedOnAxis[n][l] = c.claimedOnAxis[n];
    }
    norm[l] = c.norm;
    corner[l] = c.corner;
}

__attribute__ ((always_inline)) inline void triode_cc::Quad::moveLaneCell (int l, int axis, double w) noexcept
{
    const auto* r = region[l];
    const int k = r->cellHolding (axis, w);
    const auto& on = r->cells[axis][(size_t) k];
    cell[axis][l] = k;
    lower[axis][l] = on.lower;
    upper[axis][l] = on.upper;
    inverseWidth[axis][l] = on.inverseWidth;
    claimedOnAxis[axis][l] = on.claimed;
}

__attribute__ ((always_inline)) inline void triode_cc::Quad::settleLaneCell (int l) noexcept
{
    claimed[l] = claimedOnAxis[0][l] && claimedOnAxis[1][l] && claimedOnAxis[2][l] ? -1 : 0;
    corner[l] = region[l]->point (cell[0][l], cell[1][l], cell[2][l]);
    norm[l] = inverseWidth[0][l] * inverseWidth[1][l] * inverseWidth[2][l];
}

inline void triode_cc::Quad::giveCell (int l) noexcept
{
    auto& c = t[l]->cursor;
    for (int n = 0; n < 3; ++n)
    {
        c.cell[n] = cell[n][l];
        c.lower[n] = lower[n][l];
        c.upper[n] = upper[n][l];
        c.inverseWidth[n] = inverseWidth[n][l];
        c.claimedOnAxis[n] = claimedOnAxis[n][l];
    }
    c.cellClaimed = claimed[l] != 0;
    c.norm = norm[l];
    c.corner = corner[l];
}

inline void triode_cc::Quad::takeLane (int l) noexcept
{
    auto& x = *t[l];
    const auto& c = x.cursor;
    table[l] = x.attachedTable();
    const bool inPlace = table[l] != nullptr && table[l] == x.biasOf && c.region != nullptr;
    region[l] = inPlace ? c.region : nullptr;
    takeCell (l);
    if (! inPlace)
        claimed[l] = 0;
    for (int n = 0; n < 3; ++n)
    {
        claimLow[n][l] = inPlace ? c.region->claimLow[n] : 0.0;
        claimHigh[n][l] = inPlace ? c.region->claimHigh[n] : 0.0;
    }
    if (c.region == nullptr)
        corner[l] = noCell;
    bias[l] = x.tableBias;
    plateStride[l] = c.region != nullptr ? c.region->plateStride : 0;
    cathodeStride[l] = c.region != nullptr ? c.region->cathodeStride : 0;
    const auto& s = x.solver;
    Rk[l] = s.Rk;
    Rp[l] = s.Rp;
    Vgamma[l] = s.Vgamma;
    RgkRkD[l] = s.RgkRkD;
    RgD[l] = s.RgD;
    minusRkRgD[l] = s.minusRkRgD;
    invRg[l] = s.invRg;
}

inline void triode_cc::Quad::start (triode_cc* const (&triodes)[4]) noexcept
{
    for (int l = 0; l < 4; ++l)
    {
        t[l] = triodes[l];
        takeLane (l);
    }
    pending = false;
}

inline void triode_cc::Quad::flush() noexcept
{
    if (! pending)
        return;
    for (int l = 0; l < 4; ++l)
        writeLane (l);
    pending = false;
}

inline void triode_cc::Quad::writeLane (int l) noexcept
{
    auto& x = *t[l];
    if (region[l] != nullptr)
        giveCell (l);
    for (int n = 0; n < 3; ++n)
    {
        x.a[n] = a[n][l];
        x.b[n] = b[n][l];
    }
    auto& s = x.solver;
    s.i = i[l];
    s.Vp = Vp[l];
    s.Vg = Vg[l];
    s.Vk = Vk[l];
    s.Ig = Ig[l];
}

inline void triode_cc::Quad::processLaneAlone (int l, double ag, double ak, double ap) noexcept
{
    auto& x = *t[l];
    auto& s = x.solver;
    // Its look-up starts from the cell the lane moved, its solver from its last
    // values (a table's bias is measured around them). With no sample since
    // start() the triode holds both already.
    if (pending)
        writeLane (l);
    x.a[0] = ag;
    x.a[1] = ak;
    x.a[2] = ap;
    x.process_ascending_wave (ag, ak, ap);
    for (int n = 0; n < 3; ++n)
        aloneB[n][l] = x.b[n];
    aloneI[l] = s.i;
    aloneVp[l] = s.Vp;
    aloneVg[l] = s.Vg;
    aloneVk[l] = s.Vk;
    aloneIg[l] = s.Ig;
    // The look-up may have moved the cursor to another region, and a new table its bias.
    takeLane (l);
}

__attribute__ ((always_inline)) inline void triode_cc::Quad::process (WDFQuad ag, WDFQuad ak, WDFQuad ap, WDFQuad (&out)[3]) noexcept
{
    // Lanes whose point stays in their cell. A lane's table cannot change under
    // it: a table is published once, and a lane without one runs alone below
    // every sample (no region), where its triode picks up a table that arrived.
    const Mask inK = (ak >= lower[0]) & (ak <= upper[0]), inP = (ap >= lower[1]) & (ap <= upper[1]),
               inG = (ag >= lower[2]) & (ag <= upper[2]);
    const Mask stays = claimed & inK & inP & inG;
    Mask alone {};
    bool anyAlone = false;
    if ((stays[0] & stays[1] & stays[2] & stays[3]) == 0)
    {
        // As processPair: each lane's region in place in turn (its cell moved
        // where the point left it), else that triode on its own; the others
        // still run side by side.
        // The regions' claims (claims()), and the axes on which each point left its cell
        // (placeCursor()), for the four lanes at once.
        const Mask claims = (ak >= claimLow[0]) & (ak <= claimHigh[0]) & (ap >= claimLow[1]) & (ap <= claimHigh[1])
                            & (ag >= claimLow[2]) & (ag <= claimHigh[2]);
        for (int l = 0; l < 4; ++l)
        {
            if (stays[l] != 0)
                continue;
            const auto* r = region[l];
            if (r == nullptr || claims[l] == 0)
            {
                processLaneAlone (l, ag[l], ak[l], ap[l]);
                alone[l] = -1;
                anyAlone = true;
                continue;
            }
            // A point the region claims is no NaN: outside its cell on an axis is not inside.
            // The cell moves in the lanes; the cursor takes it when the triode runs alone or flush() runs.
            const bool leftK = inK[l] == 0, leftP = inP[l] == 0, leftG = inG[l] == 0;
            if (leftK)
                moveLaneCell (l, 0, ak[l]);
            if (leftP)
                moveLaneCell (l, 1, ap[l]);
            if (leftG)
                moveLaneCell (l, 2, ag[l]);
            if (leftK || leftP || leftG)
                settleLaneCell (l);
        }
    }
    // As processPair, over four lanes.
    const WDFQuad dl[3] = { ak - lower[0], ap - lower[1], ag - lower[2] };
    const WDFQuad dh[3] = { upper[0] - ak, upper[1] - ap, upper[2] - ag };
    // The four lanes' corner values side by side, a pair along the grid axis
    // at a time: its two values lie next to each other, one load per lane.
    auto pairAt = [this] (bool cathode, bool plate, WDFQuad& low, WDFQuad& high) __attribute__ ((always_inline))
    {
        using Bits = long long __attribute__ ((vector_size (16)));
        using Floats = float __attribute__ ((vector_size (16)));
        auto two = [&] (int l) __attribute__ ((always_inline))
        {
            long long v;
            std::memcpy (&v, corner[l] + (cathode ? cathodeStride[l] : 0) + (plate ? plateStride[l] : 0), sizeof (v));
            return v;
        };
        // Lanes 0 and 2, and lanes 1 and 3, so that one interleave per half puts them in order.
        auto widen = [] (Floats f) __attribute__ ((always_inline))
        { return WDFQuad { (double) f[0], (double) f[1], (double) f[2], (double) f[3] }; };
        const WDFQuad even = widen ((Floats) (Bits { two (0), two (2) }));
        const WDFQuad odd = widen ((Floats) (Bits { two (1), two (3) }));
        low = __builtin_shufflevector (even, odd, 0, 4, 2, 6);
        high = __builtin_shufflevector (even, odd, 1, 5, 3, 7);
    };
    WDFQuad c00[2], c01[2], c10[2], c11[2];
    pairAt (false, false, c00[0], c00[1]);
    pairAt (false, true, c01[0], c01[1]);
    pairAt (true, false, c10[0], c10[1]);
    pairAt (true, true, c11[0], c11[1]);
    const WDFQuad hh = dh[1] * dh[2], hl = dh[1] * dl[2], lh = dl[1] * dh[2], ll = dl[1] * dl[2];
    const WDFQuad near = (c00[0] * hh + c00[1] * hl) + (c01[0] * lh + c01[1] * ll);
    const WDFQuad far = (c10[0] * hh + c10[1] * hl) + (c11[0] * lh + c11[1] * ll);
    const WDFQuad sum = dh[0] * near + dl[0] * far;
    i = norm * sum + bias;
    Vp = ap + Rp * i;
    const WDFQuad plainVk = ak - Rk * i;
    // With grid current: the grid held a diode drop above the cathode.
    const WDFQuad gridVg = RgkRkD * ag + RgD * (Vgamma + ak) + minusRkRgD * i;
    const WDFQuad gridIg = (gridVg - ag) * invRg;
    const WDFQuad gridVk = ak - Rk * (i + gridIg);
    const auto conducts = (ag - plainVk) > Vgamma;
    Vg = conducts ? gridVg : ag;
    Ig = conducts ? gridIg : WDFQuad {};
    Vk = conducts ? gridVk : plainVk;
    out[0] = 2.0 * Vg - ag;
    out[1] = 2.0 * Vk - ak;
    out[2] = 2.0 * Vp - ap;
    if (__builtin_expect (anyAlone, 0))
    {
        // The lanes that ran alone take their own triode's values (the side-by-side ones read another cell or zeros).
        i = alone ? aloneI : i;
        Vp = alone ? aloneVp : Vp;
        Vg = alone ? aloneVg : Vg;
        Vk = alone ? aloneVk : Vk;
        Ig = alone ? aloneIg : Ig;
        for (int n = 0; n < 3; ++n)
            out[n] = alone ? aloneB[n] : out[n];
    }
    a[0] = ag;
    a[1] = ak;
    a[2] = ap;
    for (int n = 0; n < 3; ++n)
        b[n] = out[n];
    pending = true;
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
