#pragma once

#include "QNTriodeTableHandle.h"
#include "TriodeNetwork.h"
#include "WDFLocal.h"
#include "WDFSnapshot.h"
#include "WDFTreeThree.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace MesaDouble3CH
{
    /** How a stage starts: from its embedded snapshot (normal), or from zero
        waves with only its supplies set (used to produce the snapshots). */
    enum class StageStart
    {
        snapshot,
        bare
    };

    /** The snapshot document of a rate: 44100, 48000, 88200, 176400, 192000, 352800 and
        384000 Hz (rate truncated to an integer) have their own, every other rate takes the
        96000 Hz one. */
    int snapshotRateClass (double sampleRate) noexcept;

    /** The embedded snapshot text of a stage variant ("Ch1V1a_cln", "Ch3V2a", ...)
        at a rate class, or an empty string when there is none. */
    juce::String embeddedSnapshot (const juce::String& variant, int rateClass);

    template <typename First, typename Second>
    class MixedSteppedPair;

    /** The lanes of a network holding the trees of two different stage circuits
        side by side: each subtree with as many states as the larger of the two. */
    template <typename First, typename Second>
    using MixedNetworkLanes =
        TriodeNetworkLanes<std::max (decltype (First::template Local<double>::cathode)::states,
                                     decltype (Second::template Local<double>::cathode)::states),
                           std::max (decltype (First::template Local<double>::plate)::states,
                                     decltype (Second::template Local<double>::plate)::states)>;

    template <typename First, typename Second>
    class MixedSteppedQuad;

    /** What every triode stage shares: the tree over a triode root, the solver,
        snapshot restore and writing, the shared table slot, and the recovery
        from a non-finite state. The concrete stage builds and owns the elements.

        Threading: built on the thread that builds the amplifier; cycled on the
        audio thread only. attachTable() before processing starts. */
    template <typename Grid, typename Cathode, typename Plate>
    class TriodeStage
    {
    public:
        using Tree = WDFTreeThree<triode_cc, Grid, Cathode, Plate>;

        TriodeStage (const TriodeStage&) = delete;
        TriodeStage& operator= (const TriodeStage&) = delete;

        /** One sample of the whole tree. */
        void cycle() noexcept { tree.cycle(); }

        /** The three subtrees as a working copy (WDFLocal.h), V as there. */
        template <typename V>
        struct Local
        {
            WDFLocal<Grid, V> grid;
            WDFLocal<Cathode, V> cathode;
            WDFLocal<Plate, V> plate;

            void load (const Tree& t, int lane) noexcept
            {
                grid.load (*t.grid, lane);
                cathode.load (*t.cathode, lane);
                plate.load (*t.plate, lane);
            }

            void store (Tree& t, int lane) const noexcept
            {
                grid.store (*t.grid, lane);
                cathode.store (*t.cathode, lane);
                plate.store (*t.plate, lane);
            }

            /** What the network's maps are read off besides the states: the
                cathode's and the plate's constants (the grid's only one is the input). */
            static constexpr int constants = WDFLocal<Cathode, V>::constants + WDFLocal<Plate, V>::constants;

            std::array<V, constants> constantValues() const noexcept
            {
                std::array<V, constants> c {};
                int j = 0;
                auto take = [&] (const V& v) { c[(size_t) j++] = v; };
                cathode.forEachConstant (take);
                plate.forEachConstant (take);
                return c;
            }
        };

        /** The network maps last read off a working copy, and the constants they
            were read off: a block whose copy has the same constants (bit for bit)
            takes them instead of reading them again. A stage that holds
            `FittedNetwork<double> fittedMono` and `FittedNetwork<WDFPair> fittedPair`
            (the maps of the stage alone and as the left of a pair) has Stepped
            and SteppedPair keep its maps there. */
        template <typename V>
        struct FittedNetwork
        {
            bool valid = false;
            std::array<V, Local<V>::constants> key {};
            TriodeNetwork<Local<V>, V> net;

            /** net fitted on t (as net.fit (t, outputOf) on a new network), from here when the constants match. */
            template <typename OutputOf>
            void fit (const Local<V>& t, OutputOf&& outputOf, TriodeNetwork<Local<V>, V>& into) noexcept
            {
                const auto constants = t.constantValues();
                if (! valid || std::memcmp (constants.data(), key.data(), sizeof (key)) != 0)
                {
                    net = TriodeNetwork<Local<V>, V> {};
                    net.fit (t, outputOf);
                    key = constants;
                    valid = true;
                }
                into = net;
            }
        };

        /** A stage run a sample at a time: input volts (non-finite read as 0 V),
            the triode's sample, the output checked, then finished. The network
            around the triode runs on its maps (TriodeNetwork.h), read off a
            working copy of the tree taken at construction; finish() writes the
            copy back as a walk over the tree would have left it. The stage
            (Stage derives from this class) gives `template <typename L> static
            auto outputOf (const L&)`, its output from a working copy, and
            `float outputSample (double)`, the sample it gives for a checked
            output value. */
        template <typename Stage>
        class Stepped
        {
        public:
            explicit Stepped (Stage& s) noexcept : stage (s)
            {
                t.load (stage.tree, 0);
                auto outputOf = [] (const Local<double>& c) { return Stage::outputOf (c); };
                if constexpr (requires { stage.fittedMono; })
                    stage.fittedMono.fit (t, outputOf, net);
                else
                    net.fit (t, outputOf);
                net.takeStates (t, -1);
            }

            /** One sample, in place. */
            void step (float& x) noexcept { x = stage.outputSample (advance (x)); }

            /** One sample, in place, left as the output value before the stage's
                output shaping (outputSample (v) is shapeBlock's sample for (float) v).
                Always inlined: the loop takes the encoding of its caller's target. */
            __attribute__ ((always_inline)) void stepUnshaped (float& x) noexcept { x = (float) advance (x); }

            /** Writes the working copy back to the tree. */
            void finish() noexcept
            {
                if (net.advanced())
                    net.finish (t);
                if (recoveredLast)
                    t.load (stage.tree, 0);
                t.store (stage.tree, 0);
            }

        private:
            /** The triode's sample for input x and the network's step: the checked output value. */
            __attribute__ ((always_inline)) double advance (float x) noexcept
            {
                const double in = x;
                const double u = std::isfinite (in) ? in : 0.0;
                double b[3];
                stage.tree.root->processOne (u, net.cathodeWave(), net.plateWave(), b);
                double v = net.advance (u, b);
                recoveredLast = ! std::isfinite (v);
                if (recoveredLast)
                {
                    recover();
                    v = 0.0;
                }
                return v;
            }

            /** The stage back to its initial state, and the copy and the network with it. */
            void recover() noexcept
            {
                stage.restoreInitialState();
                t.load (stage.tree, 0);
                start();
            }

            void start() noexcept
            {
                net.fit (t, [] (const Local<double>& c) { return Stage::outputOf (c); });
                net.takeStates (t, -1);
            }

            template <typename, typename>
            friend class MixedSteppedPair;

            Stage& stage;
            Local<double> t;
            TriodeNetwork<Local<double>, double> net;
            bool recoveredLast = false;
        };

        /** n samples in place through a stage (see Stepped). */
        template <typename Stage>
        static void runBlock (Stage& stage, int n, float* x) noexcept
        {
            Stepped<Stage> run (stage);
            for (int s = 0; s < n; ++s)
                run.step (x[s]);
            run.finish();
        }

        /** Two stages of the same circuit run a sample at a time side by side,
            over their own channels, the two trees in the two lanes of one
            working copy: each channel's output is what its stage's own Stepped
            gives, to within rounding. */
        template <typename Stage>
        class SteppedPair
        {
        public:
            SteppedPair (Stage& l, Stage& r) noexcept : stages { &l, &r }
            {
                t.load (l.tree, 0);
                t.load (r.tree, 1);
                if constexpr (requires { l.fittedPair; })
                    l.fittedPair.fit (t, outputOf, net);
                else
                    net.fit (t, outputOf);
                net.takeStates (t, -1);
            }

            /** One sample of each channel, in place. */
            void step (float& x, float& y) noexcept
            {
                double out[2];
                advance (x, y, out);
                x = stages[0]->outputSample (out[0]);
                y = stages[1]->outputSample (out[1]);
            }

            /** One sample of each channel, in place, before the output shaping (as Stepped::stepUnshaped).
                Always inlined: the loop takes the encoding of its caller's target. */
            __attribute__ ((always_inline)) void stepUnshaped (float& x, float& y) noexcept
            {
                double out[2];
                advance (x, y, out);
                x = (float) out[0];
                y = (float) out[1];
            }

            /** Writes the working copy back to both trees. */
            void finish() noexcept
            {
                if (net.advanced())
                    net.finish (t);
                for (int l = 0; l < 2; ++l)
                    if (recovered[l])
                        t.load (stages[l]->tree, l);
                t.store (stages[0]->tree, 0);
                t.store (stages[1]->tree, 1);
            }

        private:
            static WDFPair outputOf (const Local<WDFPair>& c) noexcept { return Stage::outputOf (c); }

            /** Both triodes' samples and the network's step: the checked output values. */
            __attribute__ ((always_inline)) void advance (float x, float y, double (&out)[2]) noexcept
            {
                const double inL = x, inR = y;
                const WDFPair u { std::isfinite (inL) ? inL : 0.0, std::isfinite (inR) ? inR : 0.0 };
                WDFPair b[3];
                triode_cc::processPair (*stages[0]->tree.root, *stages[1]->tree.root, u, net.cathodeWave(),
                                        net.plateWave(), b);
                const WDFPair v = net.advance (u, b);
                out[0] = v[0];
                out[1] = v[1];
                recovered[0] = ! std::isfinite (out[0]);
                recovered[1] = ! std::isfinite (out[1]);
                if (recovered[0] || recovered[1])
                    recover (out);
            }

            /** The stages of the lanes marked recovered back to their initial
                state, the copy and the network with them; their outputs 0 V. */
            void recover (double (&out)[2]) noexcept
            {
                for (int l = 0; l < 2; ++l)
                    if (recovered[l])
                    {
                        stages[l]->restoreInitialState();
                        t.load (stages[l]->tree, l);
                        out[l] = 0.0;
                    }
                net.fit (t, outputOf);
                for (int l = 0; l < 2; ++l)
                    if (recovered[l])
                        net.takeStates (t, l);
            }

            template <typename, typename>
            friend class MixedSteppedQuad;

            Stage* stages[2];
            Local<WDFPair> t;
            TriodeNetwork<Local<WDFPair>, WDFPair> net;
            bool recovered[2] {};
        };

        /** n samples of two stages over their own channels (see SteppedPair). */
        template <typename Stage>
        static void runPair (Stage& left, Stage& right, int n, float* x, float* y) noexcept
        {
            SteppedPair<Stage> run (left, right);
            for (int s = 0; s < n; ++s)
                run.step (x[s], y[s]);
            run.finish();
        }

        /** Takes the state of other, a stage of the same circuit built alike (the
            waves of its tree, its triode's and its solver's last values): from
            here on this stage runs as other would. */
        void copyStateFrom (const TriodeStage& other) noexcept
        {
            Local<double> t;
            t.load (other.tree, 0);
            t.store (tree, 0);
            triode->copyStateFrom (*other.triode);
            const auto& o = *other.solver;
            auto& s = *solver;
            s.Vg = o.Vg;
            s.Ig = o.Ig;
            s.Vk = o.Vk;
            s.Vp = o.Vp;
            s.i = o.i;
            s.lastIterations = o.lastIterations;
        }

        /** The stage input: the grid source voltage, non-finite values read as 0 V. */
        void setInput (double volts) noexcept { tree.grid->Vs = std::isfinite (volts) ? volts : 0.0; }

        /** The shared table of this stage's circuit (on the constructing thread). */
        void attachTable (std::shared_ptr<QNTriodeTableHandle> slot) { solver->attachTable (std::move (slot)); }

        /** Port resistances of the grid, cathode and plate subtrees. */
        std::vector<double> portResistances() const { return { tree.grid->R, tree.cathode->R, tree.plate->R }; }

        /** The tree as a snapshot document. */
        juce::String writeSnapshot (bool crlf) const
        {
            const char* nl = crlf ? "\r\n" : "\n";
            const auto& t = *triode;
            juce::String out;
            out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" << nl << nl << "<" << tree.name << ">" << nl;
            out << "  <" << t.name;
            const char* names[] = { "ag", "ak", "ap", "bg", "bk", "bp", "Vg", "Vk", "Vp" };
            for (int n = 0; n < 9; ++n)
            {
                const double v = n < 3 ? t.a[n] : n < 6 ? t.b[n - 3] : t.voltage (n - 6);
                out << " " << names[n] << "=\"" << WDFSnapshot::number (v) << "\"";
            }
            out << "/>" << nl << "  <subtrees>" << nl;
            WDFSnapshot::write (out, *tree.grid, 2, nl);
            WDFSnapshot::write (out, *tree.cathode, 2, nl);
            WDFSnapshot::write (out, *tree.plate, 2, nl);
            out << "  </subtrees>" << nl << "</" << tree.name << ">" << nl;
            return out;
        }

        /** Restores the triode and the subtrees from a snapshot document, by position. */
        void applySnapshot (const juce::String& text)
        {
            const auto doc = juce::parseXML (text);
            if (doc == nullptr)
                return;
            if (auto* t = doc->getFirstChildElement())
                triode->set_xml_status (t);
            const juce::XmlElement* subtrees = nullptr;
            for (auto* c : doc->getChildIterator())
                if (c->getTagName().equalsIgnoreCase ("subtrees"))
                {
                    subtrees = c;
                    break;
                }
            if (subtrees == nullptr)
                return;
            if (auto* g = subtrees->getFirstChildElement())
            {
                tree.grid->set_xml_status (g);
                if (auto* k = g->getNextElement())
                {
                    tree.cathode->set_xml_status (k);
                    if (auto* p = k->getNextElement())
                        tree.plate->set_xml_status (p);
                }
            }
        }

        /** Every wave of the stage (subtrees, then the triode), for stillness checks. */
        std::vector<double> captureState()
        {
            std::vector<double> s;
            WDFSnapshot::capture (*tree.grid, s);
            WDFSnapshot::capture (*tree.cathode, s);
            WDFSnapshot::capture (*tree.plate, s);
            for (int n = 0; n < 3; ++n)
            {
                s.push_back (triode->a[n]);
                s.push_back (triode->b[n]);
            }
            s.push_back (solver->i);
            return s;
        }

        /** Back to the state right after construction (no allocation). */
        void restoreInitialState() noexcept
        {
            if (initialState.empty())
                return;
            size_t pos = 0;
            WDFSnapshot::restore (*tree.grid, initialState, pos);
            WDFSnapshot::restore (*tree.cathode, initialState, pos);
            WDFSnapshot::restore (*tree.plate, initialState, pos);
            for (int n = 0; n < 3; ++n)
            {
                triode->a[n] = initialState[pos++];
                triode->b[n] = initialState[pos++];
            }
            solver->i = initialState[pos++];
        }

        /** A finished sample's value, or 0 after putting a stage whose state went
            non-finite back to its initial state. */
        double checked (double v) noexcept
        {
            if (std::isfinite (v))
                return v;
            restoreInitialState();
            return 0.0;
        }

        Tree tree;
        int rateHz = 0; ///< the rate the stage was built for, truncated to whole Hz
        triodecc_ip_solver& getSolver() noexcept { return *solver; }
        triode_cc& getTriode() noexcept { return *triode; }

    protected:
        TriodeStage() = default;

        static void cycleRoot (triode_cc& root, double ag, double ak, double ap) noexcept
        {
            root.a[0] = ag;
            root.a[1] = ak;
            root.a[2] = ap;
            root.process_ascending_wave (ag, ak, ap);
        }

        ~TriodeStage() = default;

        /** Creates solver and triode over the built subtrees, then applies the snapshot. */
        void finishConstruction (const juce::String& stageName, Grid* g, Cathode* k, Plate* p,
                                 const juce::String& solverName, const juce::String& triodeName,
                                 const juce::String& variant, double sampleRate, StageStart start)
        {
            tree.name = stageName;
            rateHz = sampleRate >= 1.0 && sampleRate < 1e9 ? (int) sampleRate : 0;
            tree.grid = g;
            tree.cathode = k;
            tree.plate = p;
            solver = std::make_unique<triodecc_ip_solver> (&params_triodek_model::array_params_triodek_struct[0],
                                                           portResistances(), solverName);
            triode = std::make_unique<triode_cc> (*solver, std::initializer_list<const WDF*> { g, k, p }, triodeName);
            tree.root = triode.get();
            if (start == StageStart::snapshot)
                applySnapshot (embeddedSnapshot (variant, snapshotRateClass (sampleRate)));
            initialState = captureState();
        }

        std::unique_ptr<triodecc_ip_solver> solver;
        std::unique_ptr<triode_cc> triode;
        std::vector<double> initialState;
    };

    /** Lane by lane, all ones where v is finite (as std::isfinite), zero elsewhere.
        Inlined, the vector by reference: a vector of four doubles passed by
        value goes in registers from code built for AVX and in memory from
        other code. */
    template <typename Lanes>
    __attribute__ ((always_inline)) inline auto finiteLanes (const Lanes& v) noexcept
    {
        constexpr double most = std::numeric_limits<double>::max();
        return (v >= -most) & (v <= most);
    }

    /** Two stages of different circuits, each over its own samples, a sample at
        a time: each alone (stepFirstUnshaped(), stepSecondUnshaped(), as its
        own Stepped::stepUnshaped) or both side by side (stepUnshaped()), the
        two trees then in the two lanes of one working copy, as SteppedPair
        runs two stages of one circuit. One paired step costs far less than
        the two alone. Each stage's samples are what its own Stepped gives, to
        within the rounding of the paired table read (triode_cc::processPair):
        the lanes' network maps are each stage's own, the smaller tree's
        padded with states and weights of zero (TriodeNetwork::setLane()).
        Going from steps alone to paired ones and back moves the states
        between the lanes and each stage's own Stepped (a few numbers).
        A stage whose state goes non-finite is put back to its initial state,
        in its lane alone. While paired, the triodes' own values are written
        only when the steps part (triode_cc::Pair). */
    template <typename First, typename Second>
    class MixedSteppedPair
    {
    public:
        MixedSteppedPair (First& a, Second& b) noexcept : first (a), second (b) {}

        MixedSteppedPair (const MixedSteppedPair&) = delete;
        MixedSteppedPair& operator= (const MixedSteppedPair&) = delete;

        /** One sample of the first stage alone, in place, before the output shaping.
            This and the other steps are always inlined: the loop takes the encoding of its caller's target. */
        __attribute__ ((always_inline)) void stepFirstUnshaped (float& x) noexcept
        {
            part();
            first.stepUnshaped (x);
        }

        /** One sample of the second stage alone, in place, before the output shaping. */
        __attribute__ ((always_inline)) void stepSecondUnshaped (float& y) noexcept
        {
            part();
            second.stepUnshaped (y);
        }

        /** One sample of each stage (x the first's, y the second's), in place, before the output shaping. */
        __attribute__ ((always_inline)) void stepUnshaped (float& x, float& y) noexcept
        {
            using Floats = float __attribute__ ((vector_size (8)));
            if (! paired)
                pair();
            const WDFPair in = __builtin_convertvector ((Floats { x, y }), WDFPair);
            const WDFPair u = finiteLanes (in) ? in : WDFPair {};
            WDFPair b[3];
            triodes.process (u, net.cathodeWave(), net.plateWave(), b);
            const WDFPair v = net.advance (u, b);
            const auto good = finiteLanes (v);
            recovered[0] = good[0] == 0;
            recovered[1] = good[1] == 0;
            if (__builtin_expect ((good[0] & good[1]) == 0, 0))
            {
                double out[2] = { v[0], v[1] };
                // The triodes' last values first: a stage put back to its initial state keeps that.
                triodes.flush();
                if (recovered[0])
                {
                    first.recover();
                    net.setLane (0, first.net);
                    out[0] = 0.0;
                }
                if (recovered[1])
                {
                    second.recover();
                    net.setLane (1, second.net);
                    out[1] = 0.0;
                }
                x = (float) out[0];
                y = (float) out[1];
                return;
            }
            const Floats o = __builtin_convertvector (v, Floats);
            x = o[0];
            y = o[1];
        }

        /** Writes each working copy back to its stage's tree. */
        void finish() noexcept
        {
            part();
            first.finish();
            second.finish();
        }

    private:
        /** The two stages' networks into the lanes. */
        void pair() noexcept
        {
            net.takeLanes (first.net, second.net);
            triodes.start (*first.stage.tree.root, *second.stage.tree.root);
            paired = true;
        }

        /** The lanes back to the two stages' networks. */
        void part() noexcept
        {
            if (! paired)
                return;
            triodes.flush();
            net.getLane (0, first.net);
            net.getLane (1, second.net);
            if (net.advanced())
            {
                first.recoveredLast = recovered[0];
                second.recoveredLast = recovered[1];
            }
            paired = false;
        }

        typename First::template Stepped<First> first;
        typename Second::template Stepped<Second> second;
        TriodeNetwork<MixedNetworkLanes<First, Second>, WDFPair> net;
        triode_cc::Pair triodes;
        bool paired = false;
        bool recovered[2] {};
    };

    /** Two pairs of stages, each pair of one circuit as SteppedPair runs it
        (a left and a right channel), the two circuits different: each pair
        alone (stepFirstUnshaped(), stepSecondUnshaped(), as its own
        SteppedPair::stepUnshaped) or both side by side (stepUnshaped()), the
        four trees then in the four lanes of one working copy, the first
        pair's in lanes 0 and 1. As in MixedSteppedPair, the lanes' maps are
        each pair's own, the smaller tree's padded with states and weights of
        zero, and going from steps alone to side by side and back moves the
        states between the lanes and the pairs. Each channel's samples are
        what its pair's SteppedPair gives, number for number: a stage whose
        state goes non-finite is put back to its initial state by its own
        pair, as there. */
    template <typename First, typename Second>
    class MixedSteppedQuad
    {
    public:
        MixedSteppedQuad (First& firstLeft, First& firstRight, Second& secondLeft, Second& secondRight) noexcept
            : first (firstLeft, firstRight), second (secondLeft, secondRight)
        {
        }

        MixedSteppedQuad (const MixedSteppedQuad&) = delete;
        MixedSteppedQuad& operator= (const MixedSteppedQuad&) = delete;

        /** One sample of each channel of the first pair alone, in place, before the output shaping.
            This and the other steps are always inlined: the loop takes the encoding of its caller's target. */
        __attribute__ ((always_inline)) void stepFirstUnshaped (float& x, float& y) noexcept
        {
            if (paired)
                part();
            first.stepUnshaped (x, y);
        }

        /** One sample of each channel of the second pair alone, in place, before the output shaping. */
        __attribute__ ((always_inline)) void stepSecondUnshaped (float& x, float& y) noexcept
        {
            if (paired)
                part();
            second.stepUnshaped (x, y);
        }

        /** One sample of each channel of both pairs (x, y the first's, z, w the
            second's), in place, before the output shaping. */
        __attribute__ ((always_inline)) void stepUnshaped (float& x, float& y, float& z, float& w) noexcept
        {
            using Floats = float __attribute__ ((vector_size (16)));
            if (! paired)
                pair();
            // Lane by lane: GCC widens a whole vector of four floats in two halves through memory.
            const WDFQuad in { (double) x, (double) y, (double) z, (double) w };
            const WDFQuad u = finiteLanes (in) ? in : WDFQuad {};
            WDFQuad b[3];
            triodes.process (u, net.cathodeWave(), net.plateWave(), b);
            const WDFQuad v = net.advance (u, b);
            const auto good = finiteLanes (v);
            recoveredLast = false;
            if (__builtin_expect ((good[0] & good[1] & good[2] & good[3]) == 0, 0))
            {
                for (int l = 0; l < 4; ++l)
                    recovered[l] = good[l] == 0;
                recoveredLast = true;
                double out[4] = { v[0], v[1], v[2], v[3] };
                recover (out);
                x = (float) out[0];
                y = (float) out[1];
                z = (float) out[2];
                w = (float) out[3];
                return;
            }
            const Floats o = __builtin_convertvector (v, Floats);
            x = o[0];
            y = o[1];
            z = o[2];
            w = o[3];
        }

        /** Writes each working copy back to its stages' trees. */
        void finish() noexcept
        {
            part();
            first.finish();
            second.finish();
        }

    private:
        using FirstPair = typename First::template SteppedPair<First>;
        using SecondPair = typename Second::template SteppedPair<Second>;

        /** The two pairs' networks into the lanes. */
        void pair() noexcept
        {
            net.takeLanes (first.net, second.net);
            triode_cc* const roots[4] = { first.stages[0]->tree.root, first.stages[1]->tree.root,
                                          second.stages[0]->tree.root, second.stages[1]->tree.root };
            triodes.start (roots);
            paired = true;
        }

        /** The lanes back to the two pairs' networks. */
        void part() noexcept
        {
            if (! paired)
                return;
            triodes.flush();
            for (int l = 0; l < 2; ++l)
            {
                net.getLane (l, first.net, l);
                net.getLane (2 + l, second.net, l);
            }
            if (net.advanced())
                for (int l = 0; l < 2; ++l)
                {
                    first.recovered[l] = recoveredLast && recovered[l];
                    second.recovered[l] = recoveredLast && recovered[2 + l];
                }
            paired = false;
        }

        /** A lane's state went non-finite: its pair recovers it as its own step would. */
        __attribute__ ((noinline, cold)) void recover (double (&out)[4]) noexcept
        {
            part();
            double firstOut[2] = { out[0], out[1] }, secondOut[2] = { out[2], out[3] };
            if (recovered[0] || recovered[1])
                first.recover (firstOut);
            if (recovered[2] || recovered[3])
                second.recover (secondOut);
            out[0] = firstOut[0];
            out[1] = firstOut[1];
            out[2] = secondOut[0];
            out[3] = secondOut[1];
            pair();
        }

        FirstPair first;
        SecondPair second;
        TriodeNetwork<MixedNetworkLanes<First, Second>, WDFQuad> net;
        triode_cc::Quad triodes;
        bool paired = false;
        /** Whether the last step put a stage back to its initial state, and which. */
        bool recoveredLast = false;
        bool recovered[4] {};
    };
} // namespace MesaDouble3CH
