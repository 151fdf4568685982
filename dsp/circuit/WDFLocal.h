#pragma once

#include "WDF.h"
#include "WDFAffineBlock.h"

#include <array>
#include <cstring>
#include <type_traits>

/*  A working copy of a wave-digital subtree held by value, for a block of
    samples: the elements of a tree live apart on the heap and are linked by
    pointers, so every sample stores each wave and loads it back on the next
    one (the compiler cannot tell the elements apart). A copy of the subtree
    made in a local variable has no address taken; its waves stay in registers
    across the samples of a block. The copy computes exactly what the elements
    do, operation for operation, so a block run on the copy gives the same
    numbers as a run on the tree itself.

    V is the wave's type: double for one tree, or WDFPair, two trees of the
    same shape in the two lanes of a vector (one operation serves both);
    WDFQuad holds four lanes where the network's maps run (TriodeNetwork.h).
    load() and store() move a lane between the copy and a tree. forEachState()
    visits the waves a copy carries from one sample to the next (each
    capacitor's incident wave), in a fixed order; `states` counts them.
    forEachConstant() visits what a walk reads and never writes (the
    adaptors' splits, the sources' voltages, the resistors' reflected waves);
    `constants` counts them.

    Threading: a copy belongs to the block that made it.
*/

/** Two doubles, one per lane; arithmetic on it works lane by lane. */
using WDFPair = double __attribute__ ((vector_size (16)));

/** Four doubles, one per lane, as WDFPair (two such operations where the
    processor's vectors hold two). */
using WDFQuad = double __attribute__ ((vector_size (32)));

template <typename E, typename V>
struct WDFLocal;

/** The waves every copied element holds. */
template <typename V>
struct WDFLocalWaves
{
    V a {}, b {};

    V voltage() const noexcept { return 0.5 * (a + b); }

    void loadWaves (const WDF& e, int lane) noexcept
    {
        setLane (a, lane, e.a);
        setLane (b, lane, e.b);
    }

    void storeWaves (WDF& e, int lane) const noexcept
    {
        e.a = getLane (a, lane);
        e.b = getLane (b, lane);
    }

    static void setLane (double& v, int, double x) noexcept { v = x; }
    static void setLane (WDFPair& v, int lane, double x) noexcept { v[lane] = x; }
    static void setLane (WDFQuad& v, int lane, double x) noexcept { v[lane] = x; }
    static double getLane (double v, int) noexcept { return v; }
    static double getLane (const WDFPair& v, int lane) noexcept { return v[lane]; }
    static double getLane (const WDFQuad& v, int lane) noexcept { return v[lane]; }
};

template <typename V>
struct WDFLocal<TerminatedResistor, V> : WDFLocalWaves<V>
{
    static constexpr int states = 0;
    template <typename F> void forEachState (F&&) noexcept {}
    /** Its one constant: the wave it reflects. */
    static constexpr int constants = 1;
    template <typename F> void forEachConstant (F&& f) const noexcept { f (this->b); }
    V reflected() noexcept { return this->b; }
    void incident (V x) noexcept { this->a = x; }
    void load (const TerminatedResistor& e, int lane) noexcept { this->loadWaves (e, lane); }
    void store (TerminatedResistor& e, int lane) const noexcept { this->storeWaves (e, lane); }
};

template <typename V>
struct WDFLocal<TerminatedCapacitor, V> : WDFLocalWaves<V>
{
    /** Its one state: the incident wave, which it reflects on the next sample. */
    static constexpr int states = 1;
    template <typename F> void forEachState (F&& f) noexcept { f (this->a); }
    static constexpr int constants = 0;
    template <typename F> void forEachConstant (F&&) const noexcept {}
    V reflected() noexcept
    {
        this->b = this->a;
        return this->b;
    }
    void incident (V x) noexcept { this->a = x; }
    void load (const TerminatedCapacitor& e, int lane) noexcept { this->loadWaves (e, lane); }
    void store (TerminatedCapacitor& e, int lane) const noexcept { this->storeWaves (e, lane); }
};

template <typename V>
struct WDFLocal<ResVoltageSource, V> : WDFLocalWaves<V>
{
    static constexpr int states = 0;
    template <typename F> void forEachState (F&&) noexcept {}
    /** Its one constant: the source voltage. */
    static constexpr int constants = 1;
    template <typename F> void forEachConstant (F&& f) const noexcept { f (Vs); }
    V reflected() noexcept
    {
        this->b = Vs;
        return this->b;
    }
    void incident (V x) noexcept { this->a = x; }

    void load (const ResVoltageSource& e, int lane) noexcept
    {
        this->loadWaves (e, lane);
        this->setLane (Vs, lane, e.Vs);
    }

    void store (ResVoltageSource& e, int lane) const noexcept
    {
        this->storeWaves (e, lane);
        e.Vs = this->getLane (Vs, lane);
    }

    V Vs {};
};

/** What the two adaptors share: the children and the split between them. */
template <typename E, typename V>
struct WDFLocalAdaptor : WDFLocalWaves<V>
{
    /** The capacitor states below, left subtree first. */
    static constexpr int states = WDFLocal<typename E::Left, V>::states + WDFLocal<typename E::Right, V>::states;

    template <typename F> void forEachState (F&& f) noexcept
    {
        left.forEachState (f);
        right.forEachState (f);
    }

    /** The values a walk reads but never writes: the split, then the children's. */
    static constexpr int constants = 1 + WDFLocal<typename E::Left, V>::constants + WDFLocal<typename E::Right, V>::constants;

    template <typename F> void forEachConstant (F&& f) const noexcept
    {
        f (gamma);
        left.forEachConstant (f);
        right.forEachConstant (f);
    }

    void load (const E& e, int lane) noexcept
    {
        this->loadWaves (e, lane);
        this->setLane (gamma, lane, e.gamma);
        left.load (*e.left, lane);
        right.load (*e.right, lane);
    }

    void store (E& e, int lane) const noexcept
    {
        this->storeWaves (e, lane);
        left.store (*e.left, lane);
        right.store (*e.right, lane);
    }

    V gamma {};
    WDFLocal<typename E::Left, V> left;
    WDFLocal<typename E::Right, V> right;
};

template <typename A, typename B, typename V>
struct WDFLocal<Serie<A, B>, V> : WDFLocalAdaptor<Serie<A, B>, V>
{
    V reflected() noexcept
    {
        const V bl = this->left.reflected();
        const V br = this->right.reflected();
        this->b = -(bl + br);
        return this->b;
    }

    void incident (V x) noexcept
    {
        this->a = x;
        const V bl = this->left.b, br = this->right.b;
        const V aL = bl - this->gamma * (x + bl + br);
        const V aR = -(x + aL);
        this->left.incident (aL);
        this->right.incident (aR);
    }
};

template <typename A, typename B, typename V>
struct WDFLocal<Parallel<A, B>, V> : WDFLocalAdaptor<Parallel<A, B>, V>
{
    V reflected() noexcept
    {
        const V bl = this->left.reflected();
        const V br = this->right.reflected();
        this->b = bl + this->gamma * (br - bl);
        return this->b;
    }

    void incident (V x) noexcept
    {
        this->a = x;
        const V bl = this->left.b, br = this->right.b;
        const V aL = x + this->gamma * (br - bl);
        const V aR = aL - (br - bl);
        this->left.incident (aL);
        this->right.incident (aR);
    }
};

/** The waves a source closing a tree keeps from its last sample, from one source to another. */
inline void copySourceState (const IdealVoltageSource& from, IdealVoltageSource& to) noexcept
{
    to.E2 = from.E2;
    to.a[0] = from.a[0];
    to.b[0] = from.b[0];
}

/** n samples through L trees of the same shape (L = 1 with V = double, or 2 with
    V = WDFPair), each driven at its root by an ideal voltage source, as
    IdealVoltageSource::process would run them one sample after the other.
    sources[l], trees[l] and io[l] belong to lane l; input (float) gives the
    source voltage of a sample, output (copy, voltage) the sample written back
    from the working copy of the tree. */
template <typename V, int L, typename Tree, typename Input, typename Output>
void wdfRunDriven (IdealVoltageSource* const (&sources)[L], Tree* const (&trees)[L], int n, float* const (&io)[L],
                   Input&& input, Output&& output) noexcept
{
    using Lanes = WDFLocalWaves<V>;
    WDFLocal<Tree, V> t;
    for (int l = 0; l < L; ++l)
        t.load (*trees[l], l);
    V E2 {}, a0 {}, b0 {};
    for (int i = 0; i < n; ++i)
    {
        V x {};
        for (int l = 0; l < L; ++l)
            Lanes::setLane (x, l, input (io[l][i]));
        E2 = 2.0 * x;
        a0 = t.reflected();
        b0 = E2 - a0;
        t.incident (b0);
        const V y = output (t, x);
        for (int l = 0; l < L; ++l)
            io[l][i] = (float) Lanes::getLane (y, l);
    }
    for (int l = 0; l < L; ++l)
    {
        t.store (*trees[l], l);
        if (n > 0)
        {
            sources[l]->E2 = Lanes::getLane (E2, l);
            sources[l]->a[0] = Lanes::getLane (a0, l);
            sources[l]->b[0] = Lanes::getLane (b0, l);
        }
    }
}

/*  A tree driven at its root by an ideal voltage source (as wdfRunDriven runs
    it) is linear: each sample's output and the next sample's capacitor states
    are affine in the states and the source voltage. The maps are read off a
    working copy of the tree (a walk per state and one for the input, from unit
    values), and then replace the walk up and down the tree: the next states
    wait on the last ones through a product and a sum of pairs, where the walk
    waits on every adaptor of the tree in turn. The values are the walk's to
    within the rounding of the sums, which add in another order.

    `output (copy, voltage)` must be affine in the copy's waves and the voltage;
    `extra` is any value the output reads besides the copy (a setting), so that
    the maps are read again when it changes.

    Threading: belongs to the circuit that holds it; never allocates. */
template <typename Tree, typename V>
class WDFDrivenMap
{
public:
    using Local = WDFLocal<Tree, V>;
    static constexpr int states = Local::states;
    using States = std::array<V, (size_t) states>;

    /** Reads the maps off t's constants (its states are not read), unless they
        and extra are those the maps were last read off, bit for bit. */
    template <typename Output>
    void fit (const Local& t, V extra, Output& output) noexcept
    {
        std::array<V, (size_t) Local::constants + 1> k {};
        int j = 0;
        t.forEachConstant ([&] (const V& v) { k[(size_t) j++] = v; });
        k[(size_t) j] = extra;
        if (valid && std::memcmp (k.data(), key.data(), sizeof (key)) == 0)
            return;
        key = k;
        valid = true;
        const Probe base = probe (t, output, -1, V {});
        for (int s = 0; s < states; ++s)
        {
            const Probe p = probe (t, output, s, V {});
            for (int i = 0; i < states; ++i)
                next[(size_t) i][(size_t) s] = p.x[(size_t) i] - base.x[(size_t) i];
            outState[(size_t) s] = p.y - base.y;
        }
        const Probe in = probe (t, output, -1, V {} + 1.0);
        for (int i = 0; i < states; ++i)
            nextInput[(size_t) i] = in.x[(size_t) i] - base.x[(size_t) i];
        outInput = in.y - base.y;
        nextOffset = base.x;
        outOffset = base.y;
        if constexpr (hasWide)
        {
            wide.states = states;
            for (int j = 0; j < states; ++j)
            {
                for (int i = 0; i < states; ++i)
                    wide.column[j][i] = next[(size_t) i][(size_t) j];
                wide.column[j][states] = outState[(size_t) j];
            }
            for (int i = 0; i < states; ++i)
            {
                wide.offset[i] = nextOffset[(size_t) i];
                wide.input[i] = nextInput[(size_t) i];
            }
            wide.offset[states] = outOffset;
            wide.input[states] = outInput;
        }
    }

    /** One tree whose maps fit the wide block loop (WDFAffineBlock). */
    static constexpr bool hasWide = std::is_same_v<V, double> && states > 0 && states < WDFAffineBlock::lanes;
    /** The maps as the wide block loop takes them (where hasWide). */
    WDFAffineBlock wide;

    /** The sample's output for states x and source voltage u. */
    __attribute__ ((always_inline)) V outputOf (const States& x, V u) const noexcept
    {
        return (outOffset + outInput * u) + dot (outState, x);
    }

    /** The next sample's states. */
    __attribute__ ((always_inline)) States step (const States& x, V u) const noexcept
    {
        States y;
#pragma GCC unroll 16
        for (int i = 0; i < states; ++i)
            y[(size_t) i] = (nextOffset[(size_t) i] + nextInput[(size_t) i] * u) + dot (next[(size_t) i], x);
        return y;
    }

private:
    struct Probe
    {
        States x {};
        V y {};
    };

    /** A sum of products added in pairs, so that it is a few additions deep. */
    __attribute__ ((always_inline)) static V dot (const States& w, const States& x) noexcept
    {
        States p;
#pragma GCC unroll 16
        for (int j = 0; j < states; ++j)
            p[(size_t) j] = w[(size_t) j] * x[(size_t) j];
#pragma GCC unroll 4
        for (int width = 1; width < states; width *= 2)
#pragma GCC unroll 16
            for (int j = 0; j + width < states; j += 2 * width)
                p[(size_t) j] = p[(size_t) j] + p[(size_t) (j + width)];
        return states > 0 ? p[0] : V {};
    }

    /** One walk of a copy of t with state `state` at 1 and the others at 0 (none with -1), driven at u. */
    template <typename Output>
    static Probe probe (const Local& t, Output& output, int state, V u) noexcept
    {
        Local c = t;
        int j = 0;
        c.forEachState ([&] (V& a) { a = j++ == state ? V {} + 1.0 : V {}; });
        const V a0 = c.reflected();
        c.incident (2.0 * u - a0);
        Probe r;
        r.y = output (c, u);
        j = 0;
        c.forEachState ([&] (V& a) { r.x[(size_t) j++] = a; });
        return r;
    }

    bool valid = false;
    std::array<V, (size_t) Local::constants + 1> key {};
    std::array<States, (size_t) states> next {};
    States nextInput {}, nextOffset {}, outState {};
    V outInput {}, outOffset {};
};

/** A block of samples of L trees on their maps (WDFDrivenMap), in the parts
    wdfRunDrivenMapped runs between them: begin() loads the trees, fits the maps
    and takes the states; the caller steps x over the samples, keeping the
    states of the last sample before its step in before and its source voltage
    in u; finish() leaves the trees as the walk of that sample leaves them,
    with the states the maps carry on. */
template <typename Tree, typename V, int L>
struct WDFMappedBlock
{
    using Map = WDFDrivenMap<Tree, V>;
    using States = typename Map::States;
    using Lanes = WDFLocalWaves<V>;

    WDFLocal<Tree, V> t;
    States x {}, before {};
    V u {};

    template <typename Output>
    void begin (Map& map, V extra, Tree* const (&trees)[L], Output& output) noexcept
    {
        for (int l = 0; l < L; ++l)
            t.load (*trees[l], l);
        map.fit (t, extra, output);
        int j = 0;
        t.forEachState ([&] (V& a) { x[(size_t) j++] = a; });
        before = x;
    }

    void finish (IdealVoltageSource* const (&sources)[L], Tree* const (&trees)[L]) noexcept
    {
        // The walk of the last sample sets every wave of the tree; the states are the maps'.
        int j = 0;
        t.forEachState ([&] (V& a) { a = before[(size_t) j++]; });
        const V E2 = 2.0 * u;
        const V a0 = t.reflected();
        const V b0 = E2 - a0;
        t.incident (b0);
        j = 0;
        t.forEachState ([&] (V& a) { a = x[(size_t) j++]; });
        for (int l = 0; l < L; ++l)
        {
            t.store (*trees[l], l);
            sources[l]->E2 = Lanes::getLane (E2, l);
            sources[l]->a[0] = Lanes::getLane (a0, l);
            sources[l]->b[0] = Lanes::getLane (b0, l);
        }
    }

    /** The states as the wide loop holds them (lanes beyond them zero), and back. */
    void toLanes (double* states, double* last) const noexcept
    {
        for (int s = 0; s < WDFAffineBlock::lanes; ++s)
            states[s] = last[s] = s < Map::states ? x[(size_t) s] : 0.0;
    }

    void fromLanes (const double* states, const double* last, double input) noexcept
    {
        for (int s = 0; s < Map::states; ++s)
        {
            x[(size_t) s] = states[s];
            before[(size_t) s] = last[s];
        }
        u = input;
    }
};

/** wdfRunDriven on the maps of the trees (WDFDrivenMap, each lane's read off
    its own tree, again when the constants of a lane changed): each lane's
    samples are what its tree gives on its maps alone, and the trees are left as
    the walk of the last sample leaves them, with the states the maps carry on. */
template <typename V, int L, typename Tree, typename Input, typename Output>
void wdfRunDrivenMapped (WDFDrivenMap<Tree, V>& map, V extra, IdealVoltageSource* const (&sources)[L],
                         Tree* const (&trees)[L], int n, float* const (&io)[L], Input&& input, Output&& output) noexcept
{
    using Lanes = WDFLocalWaves<V>;
    if (n <= 0)
        return;
    WDFMappedBlock<Tree, V, L> block;
    block.begin (map, extra, trees, output);
    if constexpr (WDFDrivenMap<Tree, V>::hasWide && L == 1)
    {
        if (WDFAffineBlock::available())
        {
            // The same samples a chunk at a time through the wide loop.
            constexpr int chunk = 64;
            alignas (64) double lanes[WDFAffineBlock::lanes], last[WDFAffineBlock::lanes];
            double in[chunk];
            block.toLanes (lanes, last);
            for (int from = 0; from < n; from += chunk)
            {
                const int m = n - from < chunk ? n - from : chunk;
                for (int i = 0; i < m; ++i)
                    in[i] = input (io[0][from + i]);
                map.wide.run (lanes, last, in, io[0] + from, m);
                block.fromLanes (lanes, last, in[m - 1]);
            }
            block.finish (sources, trees);
            return;
        }
    }
    auto& x = block.x;
    for (int i = 0; i < n; ++i)
    {
        for (int l = 0; l < L; ++l)
            Lanes::setLane (block.u, l, input (io[l][i]));
        const V y = map.outputOf (x, block.u);
        if (i == n - 1)
            block.before = x;
        x = map.step (x, block.u);
        for (int l = 0; l < L; ++l)
            io[l][i] = (float) Lanes::getLane (y, l);
    }
    block.finish (sources, trees);
}
