#pragma once

#include "WDFLocal.h"

#include <array>
#include <cmath>
#include <type_traits>

/*  The linear network around a stage's triode over a block, as affine maps.
    Between the triode's port waves the network is linear: the waves the
    cathode and plate subtrees reflect are weighted sums of their capacitor
    states, and the next sample's states are weighted sums of the states and of
    the wave the triode sends down. The weights are read off the stage's working
    copy once per block (a pass up and down it per state and per input, from
    unit values), and then replace the per-sample walk up and down the subtrees.

    A sample through the walk is a chain as deep as the tree (each adaptor's
    waves wait on the one above); through the maps, the next sample's incident
    waves are a product and a sum away from the triode's reflected ones, the
    rest being sums over states already known. The values are those of the walk
    to within the rounding of the sums, which add in another order.

    L is the stage's working copy (TriodeStage::Local<V>), its grid a lone
    voltage source (the grid's wave is the input itself). V as in WDFLocal.h.

    Threading: belongs to the block that made it; never allocates.
*/
/** The shape of a network whose lanes hold the maps of different trees
    (TriodeNetwork<TriodeNetworkLanes<k, p>, WDFPair> or WDFQuad, see
    setLane()): as many cathode and plate states as the larger tree has of
    each. It is never fitted itself. */
template <int cathodeStates, int plateStates>
struct TriodeNetworkLanes
{
    template <int n>
    struct Subtree
    {
        static constexpr int states = n;
    };
    Subtree<0> grid;
    Subtree<cathodeStates> cathode;
    Subtree<plateStates> plate;
};

template <typename L, typename V>
class TriodeNetwork
{
public:
    using Lanes = WDFLocalWaves<V>;

    /** Reads the weights off t (its states and supplies as loaded) and takes
        its states; outputOf (copy) gives the stage's output voltage. */
    template <typename OutputOf>
    void fit (const L& t, OutputOf&& outputOf) noexcept
    {
        const V one = V {} + 1.0, zero {};
        const Probe base = probe (t, outputOf, -1, zero, -1);
        for (int j = 0; j < nk + np; ++j)
        {
            const Probe p = probe (t, outputOf, j, zero, -1);
            if (j < nk)
            {
                cathode.reflect[(size_t) j] = p.ak - base.ak;
                for (int i = 0; i < nk; ++i)
                    cathode.next[(size_t) i][(size_t) j] = p.k[(size_t) i] - base.k[(size_t) i];
            }
            else
            {
                plate.reflect[(size_t) (j - nk)] = p.ap - base.ap;
                for (int i = 0; i < np; ++i)
                    plate.next[(size_t) i][(size_t) (j - nk)] = p.p[(size_t) i] - base.p[(size_t) i];
            }
            outState[(size_t) j] = p.out - base.out;
        }
        outInput = probe (t, outputOf, -1, one, -1).out - base.out;
        for (int port = 0; port < 3; ++port)
        {
            const Probe p = probe (t, outputOf, -1, zero, port);
            outWave[port] = p.out - base.out;
            if (port == 1)
                for (int i = 0; i < nk; ++i)
                    cathode.wave[(size_t) i] = p.k[(size_t) i] - base.k[(size_t) i];
            if (port == 2)
                for (int i = 0; i < np; ++i)
                    plate.wave[(size_t) i] = p.p[(size_t) i] - base.p[(size_t) i];
        }
        // The output reads only the subtrees it depends on: a state gone
        // non-finite elsewhere must not reach it through a zero weight.
        auto anyOf = [] (V w) { return ! (Lanes::getLane (w, 0) == 0.0 && Lanes::getLane (w, lanes - 1) == 0.0); };
        outOfCathode = anyOf (outWave[1]);
        for (int j = 0; j < nk; ++j)
            outOfCathode = outOfCathode || anyOf (outState[(size_t) j]);
        outOfPlate = anyOf (outWave[2]);
        for (int j = 0; j < np; ++j)
            outOfPlate = outOfPlate || anyOf (outState[(size_t) (nk + j)]);
        outOfGrid = anyOf (outWave[0]) || anyOf (outInput);
        cathode.offset = base.ak;
        cathode.nextOffset = base.k;
        plate.offset = base.ap;
        plate.nextOffset = base.p;
        outOffset = base.out;
        cathode.lookAhead();
        plate.lookAhead();
    }

    /** Takes lane `lane` of t's states (all lanes with -1) and the waves they reflect. */
    void takeStates (L& t, int lane) noexcept
    {
        int j = 0;
        auto take = [&] (V& a) { copyLanes (a, j < nk ? cathode.x[(size_t) j] : plate.x[(size_t) (j - nk)], lane), ++j; };
        t.cathode.forEachState (take);
        t.plate.forEachState (take);
        ak = cathode.reflected();
        ap = plate.reflected();
    }

    /** The cathode and plate waves of this sample. Always inlined, as is every
        function here that takes or gives V by value: code built for AVX passes
        vectors of four doubles in registers where other code passes them in
        memory, so such a call between the two encodings would read garbage. */
    __attribute__ ((always_inline)) V cathodeWave() const noexcept { return ak; }
    __attribute__ ((always_inline)) V plateWave() const noexcept { return ap; }

    /** Finishes the sample: the triode sent b (grid, cathode, plate) for input u.
        Returns the output voltage and moves to the next sample. */
    __attribute__ ((always_inline)) V advance (V u, const V (&b)[3]) noexcept
    {
        V out = outputBefore (u);
        if (outOfGrid)
            out += outWave[0] * b[0];
        if (outOfCathode)
            out += outWave[1] * b[1];
        if (outOfPlate)
            out += outWave[2] * b[2];
        last = { u, b[0], b[1], b[2] };
        hasLast = true;
        // Element by element: a copy of the whole array moves it in pieces narrower than V.
#pragma GCC unroll 16
        for (int j = 0; j < nk; ++j)
            previousK[(size_t) j] = cathode.x[(size_t) j];
#pragma GCC unroll 16
        for (int j = 0; j < np; ++j)
            previousP[(size_t) j] = plate.x[(size_t) j];
        ak = cathode.step (b[1]);
        ap = plate.step (b[2]);
        return out;
    }

    /** Leaves t as the walk would have left it after the last advance(): the
        states before it, one walk up and down with its input and waves. */
    void finish (L& t) const noexcept
    {
        int j = 0;
        auto put = [&] (V& a) { a = j < nk ? previousK[(size_t) j] : previousP[(size_t) (j - nk)], ++j; };
        t.cathode.forEachState (put);
        t.plate.forEachState (put);
        t.grid.Vs = last[0];
        t.grid.reflected();
        t.cathode.reflected();
        t.plate.reflected();
        t.grid.incident (last[1]);
        t.cathode.incident (last[2]);
        t.plate.incident (last[3]);
    }

    /** True once advance() ran since the last fit(). */
    bool advanced() const noexcept { return hasLast; }

    /** Both lanes from two networks over one tree each (see setLane()): the
        output reads a subtree where either's does. Not yet advanced. */
    template <typename A, typename B>
    void takeLanes (const TriodeNetwork<A, double>& a, const TriodeNetwork<B, double>& b) noexcept
    {
        // Each lane adds what its output reads (setLane()).
        outOfGrid = outOfCathode = outOfPlate = false;
        setLane (0, a);
        setLane (1, b);
        hasLast = false;
    }

    /** Four lanes from two networks over two trees each, a's two lanes then b's
        (see setLane()). Not yet advanced. */
    template <typename A, typename B>
    void takeLanes (const TriodeNetwork<A, WDFPair>& a, const TriodeNetwork<B, WDFPair>& b) noexcept
    {
        static_assert (lanes == 4, "the lanes of two paired networks");
        outOfGrid = outOfCathode = outOfPlate = false;
        for (int l = 0; l < 2; ++l)
        {
            setLane (l, a, l);
            setLane (2 + l, b, l);
        }
        hasLast = false;
    }

    /** Lane `lane` takes lane `from` of o, a network over trees with no more
        states in either subtree than this one has: its maps, states, waves and
        last sample. The states it lacks stay at zero with zero weights, which
        add nothing to its sums, so the lane steps as o's would, number for number. */
    template <typename M, typename W>
    void setLane (int lane, const TriodeNetwork<M, W>& o, int from = 0) noexcept
    {
        static_assert (lanes >= 2, "lanes of a paired network");
        constexpr int onk = TriodeNetwork<M, W>::nk, onp = TriodeNetwork<M, W>::np;
        static_assert (onk <= nk && onp <= np, "the larger tree's shape");
        auto get = [from] (const W& v) { return Lanes::getLane (v, from); };
        setPartLane (cathode, o.cathode, lane, from);
        setPartLane (plate, o.plate, lane, from);
        for (int j = 0; j < nk; ++j)
        {
            outState[(size_t) j][lane] = j < onk ? get (o.outState[(size_t) j]) : 0.0;
            previousK[(size_t) j][lane] = j < onk ? get (o.previousK[(size_t) j]) : 0.0;
        }
        for (int j = 0; j < np; ++j)
        {
            const bool has = j < onp;
            outState[(size_t) (nk + j)][lane] = has ? get (o.outState[(size_t) (onk + j)]) : 0.0;
            previousP[(size_t) j][lane] = has ? get (o.previousP[(size_t) j]) : 0.0;
        }
        outInput[lane] = get (o.outInput);
        outOffset[lane] = get (o.outOffset);
        for (int port = 0; port < 3; ++port)
            outWave[port][lane] = get (o.outWave[port]);
        ak[lane] = get (o.ak);
        ap[lane] = get (o.ap);
        for (size_t k = 0; k < last.size(); ++k)
            last[k][lane] = get (o.last[k]);
        outOfGrid = outOfGrid || o.outOfGrid;
        outOfCathode = outOfCathode || o.outOfCathode;
        outOfPlate = outOfPlate || o.outOfPlate;
    }

    /** Gives lane `to` of o (as setLane() took it) lane `lane`'s states, waves and last sample. */
    template <typename M, typename W>
    void getLane (int lane, TriodeNetwork<M, W>& o, int to = 0) const noexcept
    {
        auto put = [to] (W& v, double x) { Lanes::setLane (v, to, x); };
        for (size_t j = 0; j < o.cathode.x.size(); ++j)
        {
            put (o.cathode.x[j], cathode.x[j][lane]);
            put (o.previousK[j], previousK[j][lane]);
        }
        for (size_t j = 0; j < o.plate.x.size(); ++j)
        {
            put (o.plate.x[j], plate.x[j][lane]);
            put (o.previousP[j], previousP[j][lane]);
        }
        put (o.ak, ak[lane]);
        put (o.ap, ap[lane]);
        for (size_t k = 0; k < last.size(); ++k)
            put (o.last[k], last[k][lane]);
        o.hasLast = o.hasLast || hasLast;
    }

private:
    template <typename, typename>
    friend class TriodeNetwork;
    static constexpr int nk = decltype (L::cathode)::states, np = decltype (L::plate)::states;
    static constexpr int lanes = (int) (sizeof (V) / sizeof (double));
    static_assert (decltype (L::grid)::states == 0, "the grid is driven by the input alone");

    /** One subtree's maps and states. */
    template <int n>
    struct Part
    {
        std::array<V, n> x {};                   ///< the capacitor states
        std::array<V, n> reflect {};             ///< reflected wave = reflect . x + offset
        V offset {};
        std::array<std::array<V, n>, n> next {}; ///< next x = next x + wave b + nextOffset
        std::array<V, n> wave {}, nextOffset {};
        /** The next sample's reflected wave = ahead . x + aheadWave b + aheadOffset. */
        std::array<V, n> ahead {};
        V aheadWave {}, aheadOffset {};

        V reflected() const noexcept
        {
            V s = offset;
            for (int j = 0; j < n; ++j)
                s += reflect[(size_t) j] * x[(size_t) j];
            return s;
        }

        void lookAhead() noexcept
        {
            aheadWave = V {};
            aheadOffset = offset;
            for (int j = 0; j < n; ++j)
            {
                V s {};
                for (int i = 0; i < n; ++i)
                    s += reflect[(size_t) i] * next[(size_t) i][(size_t) j];
                ahead[(size_t) j] = s;
                aheadWave += reflect[(size_t) j] * wave[(size_t) j];
                aheadOffset += reflect[(size_t) j] * nextOffset[(size_t) j];
            }
        }

        /** Moves the states on with the wave b; returns the wave they reflect next. */
        __attribute__ ((always_inline)) V step (V b) noexcept
        {
            // The sums over the states do not wait on b: only the last product and sum do.
            V a = aheadOffset;
#pragma GCC unroll 16
            for (int j = 0; j < n; ++j)
                a += ahead[(size_t) j] * x[(size_t) j];
            std::array<V, n> y;
#pragma GCC unroll 16
            for (int i = 0; i < n; ++i)
            {
                V s = nextOffset[(size_t) i];
#pragma GCC unroll 16
                for (int j = 0; j < n; ++j)
                    s += next[(size_t) i][(size_t) j] * x[(size_t) j];
                y[(size_t) i] = s + wave[(size_t) i] * b;
            }
            x = y;
            return a + aheadWave * b;
        }
    };

    struct Probe
    {
        V ak {}, ap {}, out {};
        std::array<V, nk> k {};
        std::array<V, np> p {};
    };

    /** A walk up and down a copy of t with state `state` at 1 and the others at 0
        (none with -1), input u and a unit wave from the triode on port `port`. */
    template <typename OutputOf>
    static Probe probe (const L& t, OutputOf& outputOf, int state, V u, int port) noexcept
    {
        const V one = V {} + 1.0;
        L c = t;
        int j = 0;
        auto set = [&] (V& a) { a = j++ == state ? one : V {}; };
        c.cathode.forEachState (set);
        c.plate.forEachState (set);
        c.grid.Vs = u;
        Probe r;
        c.grid.reflected();
        r.ak = c.cathode.reflected();
        r.ap = c.plate.reflected();
        c.grid.incident (port == 0 ? one : V {});
        c.cathode.incident (port == 1 ? one : V {});
        c.plate.incident (port == 2 ? one : V {});
        r.out = outputOf (c);
        j = 0;
        c.cathode.forEachState ([&] (V& a) { r.k[(size_t) j++] = a; });
        j = 0;
        c.plate.forEachState ([&] (V& a) { r.p[(size_t) j++] = a; });
        return r;
    }

    /** The output's terms that do not wait on the triode. */
    __attribute__ ((always_inline)) V outputBefore (V u) const noexcept
    {
        V s = outOffset;
        if (outOfGrid)
            s += outInput * u;
        if (outOfCathode)
#pragma GCC unroll 16
            for (int j = 0; j < nk; ++j)
                s += outState[(size_t) j] * cathode.x[(size_t) j];
        if (outOfPlate)
#pragma GCC unroll 16
            for (int j = 0; j < np; ++j)
                s += outState[(size_t) (nk + j)] * plate.x[(size_t) j];
        return s;
    }

    /** Lane `lane` of a part from lane `fromLane` of a smaller part, the rest zero. */
    template <int n, typename From>
    static void setPartLane (Part<n>& to, const From& from, int lane, int fromLane) noexcept
    {
        const int m = (int) from.x.size();
        auto at = [m, fromLane] (const auto& a, int j) { return j < m ? Lanes::getLane (a[(size_t) j], fromLane) : 0.0; };
        for (int i = 0; i < n; ++i)
        {
            to.x[(size_t) i][lane] = at (from.x, i);
            to.reflect[(size_t) i][lane] = at (from.reflect, i);
            to.wave[(size_t) i][lane] = at (from.wave, i);
            to.nextOffset[(size_t) i][lane] = at (from.nextOffset, i);
            to.ahead[(size_t) i][lane] = at (from.ahead, i);
            for (int j = 0; j < n; ++j)
                to.next[(size_t) i][(size_t) j][lane] = i < m ? at (from.next[(size_t) i], j) : 0.0;
        }
        to.offset[lane] = Lanes::getLane (from.offset, fromLane);
        to.aheadWave[lane] = Lanes::getLane (from.aheadWave, fromLane);
        to.aheadOffset[lane] = Lanes::getLane (from.aheadOffset, fromLane);
    }

    static void copyLanes (const V& from, V& to, int lane) noexcept
    {
        if constexpr (std::is_same_v<V, double>)
            to = from;
        else if (lane < 0)
            to = from;
        else
            to[lane] = from[lane];
    }

    Part<nk> cathode;
    Part<np> plate;
    std::array<V, nk + np> outState {};
    V outInput {}, outOffset {};
    V outWave[3] {};
    V ak {}, ap {};
    std::array<V, nk> previousK {};
    std::array<V, np> previousP {};
    std::array<V, 4> last {};
    bool hasLast = false;
    bool outOfGrid = true, outOfCathode = true, outOfPlate = true;
};
