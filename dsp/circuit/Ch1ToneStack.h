#pragma once

#include "ToneStack.h"

#include <memory>

/*  The fixed tone stack in the plate circuit of channel 1's first triode: a
    compound element (itself the series adaptor "ch1ts" of "P2" and "sc") that
    owns its elements. The clean and pushed variants differ only in the first
    branch of "s1t". Threading: as WDF.h. */
namespace MesaDouble3CH
{
    namespace detail
    {
        using TR = TerminatedResistor;
        using TC = TerminatedCapacitor;

        /** Elements both variants share, built in the order za .. sb. */
        struct Ch1ToneStackCommon
        {
            explicit Ch1ToneStackCommon (double T)
                : za (std::make_unique<ToneStack::Za> (T, 125000.0, 100e-9, 47e-9, "za")),
                  zb (std::make_unique<ToneStack::Zb> (T, 125000.0, 100e-9, 47e-9, "zb")),
                  zc (std::make_unique<ToneStack::Zc> (T, 125000.0, 100e-9, 47e-9, "zc")),
                  Rm (std::make_unique<TR> (12500.0, "Rm")),
                  R2 (std::make_unique<TR> (150000.0, "R2")),
                  Rt (std::make_unique<TR> (250000.0, "Rt")),
                  sc (std::make_unique<Serie<ToneStack::Zc, TR>> (zc.get(), Rm.get(), "sc")),
                  sa (std::make_unique<Serie<TR, ToneStack::Za>> (R2.get(), za.get(), "sa")),
                  sb (std::make_unique<Serie<TR, ToneStack::Zb>> (Rt.get(), zb.get(), "sb"))
            {
            }

            std::unique_ptr<ToneStack::Za> za;
            std::unique_ptr<ToneStack::Zb> zb;
            std::unique_ptr<ToneStack::Zc> zc;
            std::unique_ptr<TR> Rm, R2, Rt;
            std::unique_ptr<Serie<ToneStack::Zc, TR>> sc;
            std::unique_ptr<Serie<TR, ToneStack::Za>> sa;
            std::unique_ptr<Serie<TR, ToneStack::Zb>> sb;
        };

        /** Clean branch: "P1" = ("R1" 10 M + "C1" 2 nF) parallel "C2" 250 pF. */
        struct Ch1CleanBranch : Ch1ToneStackCommon
        {
            using Branch = Parallel<Serie<TR, TC>, TC>;
            explicit Ch1CleanBranch (double T)
                : Ch1ToneStackCommon (T), R1 (std::make_unique<TR> (10e6, "R1")),
                  C1 (std::make_unique<TC> (2e-9, T, "C1")),
                  Serie1 (std::make_unique<Serie<TR, TC>> (R1.get(), C1.get(), "Serie1")),
                  C2 (std::make_unique<TC> (250e-12, T, "C2")),
                  P1 (std::make_unique<Branch> (Serie1.get(), C2.get(), "P1"))
            {
            }
            Branch* branch() noexcept { return P1.get(); }

            std::unique_ptr<TR> R1;
            std::unique_ptr<TC> C1;
            std::unique_ptr<Serie<TR, TC>> Serie1;
            std::unique_ptr<TC> C2;
            std::unique_ptr<Branch> P1;
        };

        /** Pushed branch: "C1" 2.25 nF. */
        struct Ch1PushedBranch : Ch1ToneStackCommon
        {
            using Branch = TC;
            explicit Ch1PushedBranch (double T)
                : Ch1ToneStackCommon (T), C1 (std::make_unique<TC> (2.25e-9, T, "C1"))
            {
            }
            Branch* branch() noexcept { return C1.get(); }

            std::unique_ptr<TC> C1;
        };

        /** The branch parts plus "s1t" and "P2". */
        template <typename Parts>
        struct Ch1ToneStackParts : Parts
        {
            using S1t = Serie<typename Parts::Branch, Serie<TR, ToneStack::Zb>>;
            using P2Type = Parallel<Serie<TR, ToneStack::Za>, S1t>;

            explicit Ch1ToneStackParts (double T)
                : Parts (T), s1t (std::make_unique<S1t> (this->branch(), this->sb.get(), "s1t")),
                  P2 (std::make_unique<P2Type> (this->sa.get(), s1t.get(), "P2"))
            {
            }

            std::unique_ptr<S1t> s1t;
            std::unique_ptr<P2Type> P2;
        };

        template <typename Parts>
        using Ch1ToneStackSerie = Serie<typename Ch1ToneStackParts<Parts>::P2Type, Serie<ToneStack::Zc, TR>>;
    } // namespace detail

    /** Tone stack of the clean path. */
    struct Ch1ToneStackCln : detail::Ch1ToneStackParts<detail::Ch1CleanBranch>,
                             detail::Ch1ToneStackSerie<detail::Ch1CleanBranch>
    {
        explicit Ch1ToneStackCln (double T)
            : Ch1ToneStackParts (T), Serie (P2.get(), sc.get(), "ch1ts")
        {
        }
    };

    /** Tone stack of the pushed path. */
    struct Ch1ToneStackPsh : detail::Ch1ToneStackParts<detail::Ch1PushedBranch>,
                             detail::Ch1ToneStackSerie<detail::Ch1PushedBranch>
    {
        explicit Ch1ToneStackPsh (double T)
            : Ch1ToneStackParts (T), Serie (P2.get(), sc.get(), "ch1ts")
        {
        }
    };
} // namespace MesaDouble3CH
