/*
 * Builds the tone stack as one series and parallel tree with Sall at its top, in two forms that
 * differ in the treble branch. process() drives the tree with the input less inputRest and forms
 * the output from voltages inside it, so the left and right places given here have to match those
 * outputFor() reads.
 */
#include "Ch3ToneStack.h"

namespace MesaDouble3CH
{
    template <bool Modern>
    Ch3ToneStack<Modern>::Ch3ToneStack (float sampleRate)
    {
        using namespace detail;
        const double T = 1.0 / (double) sampleRate;
        za = std::make_unique<ToneStack::Za> (T, 511875.0, c1, c2, "za");
        zb = std::make_unique<ToneStack::Zb> (T, 511875.0, c1, c2, "zb");
        zc = std::make_unique<ToneStack::Zc> (T, 511875.0, c1, c2, "zc");
        Rm = std::make_unique<TR> ((double) (23750.0f * midSetting), "Rm");
        R2 = std::make_unique<TR> (47000.0, "R2");
        // Rt keeps its full value at any treble setting; outputFor() instead adds the share 1 -
        // trebleSetting of its voltage, half of it at 0.5.
        Rt = std::make_unique<TR> (250000.0, "Rt");
        sc = std::make_unique<Serie<ToneStack::Zc, TR>> (zc.get(), Rm.get(), "sc");
        sa = std::make_unique<Serie<TR, ToneStack::Za>> (R2.get(), za.get(), "sa");
        sb = std::make_unique<Serie<TR, ToneStack::Zb>> (Rt.get(), zb.get(), "sb");
        if constexpr (Modern)
        {
            // R1, Serie1, C2 and P1 stay null in this form.
            C1 = std::make_unique<TC> (6.8e-10, T, "C1");
            s1t = std::make_unique<Ch3S1t<Modern>> (C1.get(), sb.get(), "s1t");
        }
        else
        {
            R1 = std::make_unique<TR> (10e6, "R1");
            C1 = std::make_unique<TC> (1.8e-10, T, "C1");
            Serie1 = std::make_unique<Serie<TR, TC>> (R1.get(), C1.get(), "Serie1");
            C2 = std::make_unique<TC> (5e-10, T, "C2");
            // C2 has to be the right child, since outputFor() subtracts its voltage, where the
            // modern form adds that of C1.
            P1 = std::make_unique<Ch3TrebleNonModern> (Serie1.get(), C2.get(), "P1");
            s1t = std::make_unique<Ch3S1t<Modern>> (P1.get(), sb.get(), "s1t");
        }
        P2 = std::make_unique<Parallel<Serie<TR, ToneStack::Za>, Ch3S1t<Modern>>> (sa.get(), s1t.get(), "P2");
        Sall = std::make_unique<Ch3Sall<Modern>> (P2.get(), sc.get(), "Sall");
        Sall->calculateDCRes();
    }

    template class Ch3ToneStack<false>;
    template class Ch3ToneStack<true>;
} // namespace MesaDouble3CH
