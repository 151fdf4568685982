#pragma once

#include "WDFLocal.h"

#include <type_traits>

#include <memory>

namespace MesaDouble3CH
{
    /** Channel 2's master network at its fixed setting (0.5): 72 k + 3 nF across
        a 990 k divider whose upper half is bridged by 10 pF; the output is minus
        the voltage across that half. A block runs on the tree's maps (WDFDrivenMap).
        Threading: built on the amplifier's thread, processed on the audio thread. */
    class Ch3MasterModern
    {
    public:
        using TR = TerminatedResistor;
        using TC = TerminatedCapacitor;

        explicit Ch3MasterModern (float sampleRate);
        Ch3MasterModern (const Ch3MasterModern&) = delete;
        Ch3MasterModern& operator= (const Ch3MasterModern&) = delete;

        void process (int n, float* samples) noexcept
        {
            Ch3MasterModern* masters[1] = { this };
            run<double> (masters, n, { samples });
        }

        /** Two networks over their own channels in one pass, each as its own process() would. */
        static void processPair (Ch3MasterModern& left, Ch3MasterModern& right, int n, float* x, float* y) noexcept
        {
            Ch3MasterModern* masters[2] = { &left, &right };
            run<WDFPair> (masters, n, { x, y });
        }

        /** Takes the state of other, a network at the same settings: the waves of its
            tree and of its source. */
        void copyStateFrom (const Ch3MasterModern& other) noexcept
        {
            WDFLocal<std::remove_reference_t<decltype (*P)>, double> t;
            t.load (*other.P, 0);
            t.store (*P, 0);
            copySourceState (other.src, src);
        }

        /** The output from a copy of the tree. */
        template <typename V>
        static auto outputFor() noexcept
        {
            // P = (Rp + Cp) | (Pm + Rmc): the output is minus v(Pm).
            return [] (const auto& t, V) { return -t.right.left.voltage(); };
        }

        using Tree = Parallel<Serie<TR, TC>, Serie<Parallel<TC, TR>, TR>>;
        /** The block of one network on its maps, for a caller that runs its samples
            itself (WDFMappedBlock): begin() fits the maps, finish() leaves the tree. */
        using MonoBlock = WDFMappedBlock<Tree, double, 1>;
        void beginMono (MonoBlock& b) noexcept
        {
            auto output = outputFor<double>();
            b.begin (monoMap, 0.0, { P.get() }, output);
        }
        void finishMono (MonoBlock& b) noexcept
        {
            IdealVoltageSource* sources[1] = { &src };
            b.finish (sources, { P.get() });
        }
        /** The maps beginMono() fitted. */
        const WDFDrivenMap<Tree, double>& monoMaps() const noexcept { return monoMap; }

        juce::String name { "ch3MasterModern" };
        float firstSetting = 0.5f, masterSetting = 0.5f;
        std::unique_ptr<TR> Rp;
        std::unique_ptr<TC> Cp;
        std::unique_ptr<Serie<TR, TC>> Sp;
        std::unique_ptr<TR> Rm, Rmc;
        std::unique_ptr<TC> Cm;
        std::unique_ptr<Parallel<TC, TR>> Pm;
        std::unique_ptr<Serie<Parallel<TC, TR>, TR>> Sm;
        std::unique_ptr<Parallel<Serie<TR, TC>, Serie<Parallel<TC, TR>, TR>>> P;
        IdealVoltageSource src { "src" };

    private:
        template <typename V, int L>
        static void run (Ch3MasterModern* const (&masters)[L], int n, float* const (&io)[L]) noexcept
        {
            IdealVoltageSource* sources[L];
            std::remove_reference_t<decltype (*P)>* trees[L];
            for (int l = 0; l < L; ++l)
            {
                sources[l] = &masters[l]->src;
                trees[l] = masters[l]->P.get();
            }
            auto input = [] (float v) { return (double) v; };
            auto output = outputFor<V>();
            auto& map = [&]() -> WDFDrivenMap<std::remove_reference_t<decltype (*P)>, V>&
            {
                if constexpr (L == 1)
                    return masters[0]->monoMap;
                else
                    return masters[0]->pairMap;
            }();
            wdfRunDrivenMapped<V> (map, V {}, sources, trees, n, io, input, output);
        }

        /** The tree's maps alone and as the left of a pair (read off it when its constants change). */
        WDFDrivenMap<Parallel<Serie<TR, TC>, Serie<Parallel<TC, TR>, TR>>, double> monoMap;
        WDFDrivenMap<Parallel<Serie<TR, TC>, Serie<Parallel<TC, TR>, TR>>, WDFPair> pairMap;
    };
} // namespace MesaDouble3CH
