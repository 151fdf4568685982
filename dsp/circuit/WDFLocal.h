#pragma once

#include "WDF.h"

/*  A working copy of a wave-digital subtree held by value, for a block of
    samples: the elements of a tree live apart on the heap and are linked by
    pointers, so every sample stores each wave and loads it back on the next
    one (the compiler cannot tell the elements apart). A copy of the subtree
    made in a local variable has no address taken; its waves stay in registers
    across the samples of a block. The copy computes exactly what the elements
    do, operation for operation, so a block run on the copy gives the same
    numbers as a run on the tree itself.

    V is the wave's type: double for one tree, or WDFPair, two trees of the
    same shape in the two lanes of a vector (one operation serves both).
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
    static double getLane (double v, int) noexcept { return v; }
    static double getLane (const WDFPair& v, int lane) noexcept { return v[lane]; }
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
