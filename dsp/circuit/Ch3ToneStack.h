#pragma once

#include "ToneStack.h"

#include <memory>
#include <type_traits>

namespace MesaDouble3CH
{
    namespace detail
    {
        using TR = TerminatedResistor;
        using TC = TerminatedCapacitor;
        using Ch3TrebleNonModern = Parallel<Serie<TR, TC>, TC>;
        template <bool Modern>
        using Ch3Treble = std::conditional_t<Modern, TC, Ch3TrebleNonModern>;
        template <bool Modern>
        using Ch3S1t = Serie<Ch3Treble<Modern>, Serie<TR, ToneStack::Zb>>;
        template <bool Modern>
        using Ch3Sall = Serie<Parallel<Serie<TR, ToneStack::Za>, Ch3S1t<Modern>>, Serie<ToneStack::Zc, TR>>;
    } // namespace detail

    /** The passive tone stack of channels 2 and 3 at fixed settings (mid and
        treble at 0.5). Modern: a 680 pF treble capacitor; non-modern: 180 pF in
        series with 10 M, bridged by 500 pF. The input loses the core's 213 V
        operating point first. A block runs on the tree's maps (WDFDrivenMap).
        Threading: built on the amplifier's thread, processed on the audio thread. */
    template <bool Modern>
    class Ch3ToneStack
    {
    public:
        explicit Ch3ToneStack (float sampleRate);
        Ch3ToneStack (const Ch3ToneStack&) = delete;
        Ch3ToneStack& operator= (const Ch3ToneStack&) = delete;

        /** In place, per sample. */
        void process (int n, float* samples) noexcept
        {
            Ch3ToneStack* stacks[1] = { this };
            run<double> (stacks, n, { samples });
        }

        /** Two stacks over their own channels in one pass, each as its own process() would. */
        static void processPair (Ch3ToneStack& left, Ch3ToneStack& right, int n, float* x, float* y) noexcept
        {
            Ch3ToneStack* stacks[2] = { &left, &right };
            run<WDFPair> (stacks, n, { x, y });
        }

        /** The output from a copy of the tree and the source voltage x; keepTreble is
            1 - the treble setting in every lane. */
        template <typename V>
        static auto outputFor (V keepTreble) noexcept
        {
            // Sall = (sa | (treble + (Rt + zb))) + sc.
            return [keepTreble] (const auto& t, V x)
            {
                const auto& s1t = t.left.right;
                if constexpr (Modern)
                    return x + s1t.left.voltage() + keepTreble * s1t.right.left.voltage();
                else
                    return x - s1t.left.right.voltage() + keepTreble * s1t.right.left.voltage();
            };
        }

        /** The block of one stack on its maps, for a caller that runs its samples
            itself (WDFMappedBlock): begin() fits the maps, finish() leaves the tree. */
        using MonoBlock = WDFMappedBlock<detail::Ch3Sall<Modern>, double, 1>;
        void beginMono (MonoBlock& b) noexcept
        {
            auto output = outputFor (1.0 - (double) trebleSetting);
            b.begin (monoMap, 1.0 - (double) trebleSetting, { Sall.get() }, output);
        }
        void finishMono (MonoBlock& b) noexcept
        {
            IdealVoltageSource* sources[1] = { &Vsrc };
            b.finish (sources, { Sall.get() });
        }
        /** The maps beginMono() fitted. */
        const WDFDrivenMap<detail::Ch3Sall<Modern>, double>& monoMaps() const noexcept { return monoMap; }

        /** What the input loses first: the core's operating point (input volts v - inputRest). */
        static constexpr float inputRest = 213.0f;

        /** Takes the state of other, a stack at the same settings: the waves of its
            tree and of its source. */
        void copyStateFrom (const Ch3ToneStack& other) noexcept
        {
            WDFLocal<detail::Ch3Sall<Modern>, double> t;
            t.load (*other.Sall, 0);
            t.store (*Sall, 0);
            copySourceState (other.Vsrc, Vsrc);
        }

        juce::String name { "ch3ts" };
        float bassSetting = 0.5f, midSetting = 0.5f, trebleSetting = 0.5f;
        double c1 = 2e-8, c2 = 2e-8;
        std::unique_ptr<ToneStack::Za> za;
        std::unique_ptr<ToneStack::Zb> zb;
        std::unique_ptr<ToneStack::Zc> zc;
        std::unique_ptr<detail::TR> Rm, R2, Rt, R1;
        std::unique_ptr<Serie<ToneStack::Zc, detail::TR>> sc;
        std::unique_ptr<Serie<detail::TR, ToneStack::Za>> sa;
        std::unique_ptr<Serie<detail::TR, ToneStack::Zb>> sb;
        std::unique_ptr<detail::TC> C1, C2;
        std::unique_ptr<Serie<detail::TR, detail::TC>> Serie1;
        std::unique_ptr<detail::Ch3TrebleNonModern> P1;
        std::unique_ptr<detail::Ch3S1t<Modern>> s1t;
        std::unique_ptr<Parallel<Serie<detail::TR, ToneStack::Za>, detail::Ch3S1t<Modern>>> P2;
        std::unique_ptr<detail::Ch3Sall<Modern>> Sall;
        IdealVoltageSource Vsrc { "Vsrc" };

    private:
        template <typename V, int L>
        static void run (Ch3ToneStack* const (&stacks)[L], int n, float* const (&io)[L]) noexcept
        {
            IdealVoltageSource* sources[L];
            detail::Ch3Sall<Modern>* trees[L];
            V keepTreble {};
            for (int l = 0; l < L; ++l)
            {
                sources[l] = &stacks[l]->Vsrc;
                trees[l] = stacks[l]->Sall.get();
                WDFLocalWaves<V>::setLane (keepTreble, l, 1.0 - (double) stacks[l]->trebleSetting);
            }
            auto input = [] (float v) { return (double) (v - inputRest); };
            auto output = outputFor (keepTreble);
            auto& map = [&]() -> WDFDrivenMap<detail::Ch3Sall<Modern>, V>&
            {
                if constexpr (L == 1)
                    return stacks[0]->monoMap;
                else
                    return stacks[0]->pairMap;
            }();
            wdfRunDrivenMapped<V> (map, keepTreble, sources, trees, n, io, input, output);
        }

        /** The tree's maps alone and as the left of a pair (read off it when its constants change). */
        WDFDrivenMap<detail::Ch3Sall<Modern>, double> monoMap;
        WDFDrivenMap<detail::Ch3Sall<Modern>, WDFPair> pairMap;
    };

    extern template class Ch3ToneStack<false>;
    extern template class Ch3ToneStack<true>;
} // namespace MesaDouble3CH
