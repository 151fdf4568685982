#pragma once

#include "WDFLocal.h"

#include <memory>

/*  Star equivalents of a delta of two capacitors C1, C2 and a resistor R, so
    that a passive tone stack fits a binary tree. With Z1 = 1/(sC1),
    Z2 = 1/(sC2), Z3 = R and S = Z1 + Z2 + Z3:
        Za = Z1 Z2 / S,  Zb = Z1 Z3 / S,  Zc = Z2 Z3 / S.
    Each owns its inner elements and is itself the adaptor over them.
    Threading: as WDF.h. */
namespace ToneStack
{
    namespace detail
    {
        /** Inner elements of Za, built before its outer series adaptor. */
        struct ZaParts
        {
            ZaParts (double T, double R, double c, double d)
                : cap (std::make_unique<TerminatedCapacitor> (c + d, T, "Cap")),
                  minusCap (std::make_unique<TerminatedCapacitor> (-(c + d), T, "MinusCap")),
                  minusRes (std::make_unique<TerminatedResistor> (-c * d / ((c + d) * (c + d)) * R, "MinusRes")),
                  parallel (std::make_unique<Parallel<TerminatedCapacitor, TerminatedResistor>> (
                      minusCap.get(), minusRes.get(), "Parallel_of_Negative_Res_and_Cap")),
                  factor (-c * d / ((c + d) * (c + d)))
            {
            }

            std::unique_ptr<TerminatedCapacitor> cap, minusCap;
            std::unique_ptr<TerminatedResistor> minusRes;
            std::unique_ptr<Parallel<TerminatedCapacitor, TerminatedResistor>> parallel;
            double factor;
        };

        /** Inner elements of Zb and Zc: a capacitor and a resistor R x ratio. */
        struct ZParallelParts
        {
            ZParallelParts (double T, double R, double capacitance, double ratio)
                : cap (std::make_unique<TerminatedCapacitor> (capacitance, T, "Cap")),
                  res (std::make_unique<TerminatedResistor> (R * ratio, "Res")),
                  ratio (ratio)
            {
            }

            std::unique_ptr<TerminatedCapacitor> cap;
            std::unique_ptr<TerminatedResistor> res;
            double ratio;
        };
    } // namespace detail

    /** Z1 Z2 / S: "Cap" (C1 + C2) in series with "MinusCap" -(C1 + C2) parallel
        to "MinusRes" -R C1 C2 / (C1 + C2)^2. */
    struct Za : private detail::ZaParts, public Serie<TerminatedCapacitor, Parallel<TerminatedCapacitor, TerminatedResistor>>
    {
        Za (double T, double R, double c1, double c2, const juce::String& elementName)
            : detail::ZaParts (T, R, c1, c2), Serie (cap.get(), parallel.get(), elementName)
        {
        }

        using detail::ZaParts::cap;
        using detail::ZaParts::factor;
        using detail::ZaParts::minusCap;
        using detail::ZaParts::minusRes;
    };

    /** Zb (overC1) or Zc: "Cap" C1 (C2 for Zc) parallel to "Res" R C2 / (C1 + C2)
        (R C1 / (C1 + C2) for Zc). */
    template <bool overC1>
    struct ZParallel : private detail::ZParallelParts, public Parallel<TerminatedCapacitor, TerminatedResistor>
    {
        ZParallel (double T, double R, double c1, double c2, const juce::String& elementName)
            : detail::ZParallelParts (T, R, overC1 ? c1 : c2, (overC1 ? c2 : c1) / (c1 + c2)),
              Parallel (cap.get(), res.get(), elementName)
        {
        }

        using detail::ZParallelParts::cap;
        using detail::ZParallelParts::ratio;
        using detail::ZParallelParts::res;
    };

    /** Z1 Z3 / S: "Cap" C1 parallel to "Res" R C2 / (C1 + C2). */
    using Zb = ZParallel<true>;
    /** Z2 Z3 / S: "Cap" C2 parallel to "Res" R C1 / (C1 + C2). */
    using Zc = ZParallel<false>;
} // namespace ToneStack

/** The star impedances copy as the adaptors they are (see WDFLocal.h). */
template <typename V>
struct WDFLocal<ToneStack::Za, V> : WDFLocal<Serie<TerminatedCapacitor, Parallel<TerminatedCapacitor, TerminatedResistor>>, V>
{
};
template <bool overC1, typename V>
struct WDFLocal<ToneStack::ZParallel<overC1>, V> : WDFLocal<Parallel<TerminatedCapacitor, TerminatedResistor>, V>
{
};
