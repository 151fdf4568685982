#pragma once

#include "Ch1ToneStack.h"
#include "TriodeStage.h"

namespace MesaDouble3CH
{
    namespace detail
    {
        using Ch1V1aCathode = Parallel<TerminatedResistor, Serie<TerminatedResistor, TerminatedCapacitor>>;
        template <typename TS>
        using Ch1V1aPlate = Parallel<Parallel<TS, TerminatedCapacitor>, ResVoltageSource>;
    } // namespace detail

    /** Channel 1's input triode with the tone stack TS in its plate circuit:
        grid "Vsrc" (1 ohm), cathode 1800 ohm parallel (100 ohm + 1 uF), plate fed
        from 413 V through 200 k and loaded by 1 nF and the tone stack.
        Threading: built on the amplifier's thread, processed on the audio thread. */
    template <typename TS>
    class Ch1V1a : public TriodeStage<ResVoltageSource, detail::Ch1V1aCathode, detail::Ch1V1aPlate<TS>>
    {
    public:
        Ch1V1a (float sampleRate, const char* variant, StageStart start = StageStart::snapshot);

        /** One sample: input volts -> -(v(Rt)/2 + v(zb)). */
        float step (float x) noexcept
        {
            this->setInput (x);
            this->cycle();
            return (float) this->checked (output());
        }

        /** Per sample, in place. */
        void process (int n, float* samples) noexcept
        {
            for (int s = 0; s < n; ++s)
                samples[s] = step (samples[s]);
        }

        double output() const noexcept { return -(0.5 * ch1ts->Rt->voltage() + ch1ts->zb->voltage()); }

        /** Table regions of this variant, and its cache file name. */
        static const std::vector<wdf_variables_ranges_of_triodecc>& wvrs_();
        static const char* tableFileName();

        std::unique_ptr<ResVoltageSource> Vsrc;
        std::unique_ptr<TerminatedResistor> Rk, Rk1;
        std::unique_ptr<TerminatedCapacitor> Ck1;
        std::unique_ptr<Serie<TerminatedResistor, TerminatedCapacitor>> SerieAtCathode;
        std::unique_ptr<detail::Ch1V1aCathode> ParallelAtCathode;
        std::unique_ptr<ResVoltageSource> Vdd;
        std::unique_ptr<TerminatedCapacitor> Cp;
        std::unique_ptr<Parallel<TS, TerminatedCapacitor>> ParallelOfTS;
        std::unique_ptr<detail::Ch1V1aPlate<TS>> ParallelOfVdd;
        std::unique_ptr<TS> ch1ts;
    };

    /** Clean-path V1a. */
    class Ch1V1aCln : public Ch1V1a<Ch1ToneStackCln>
    {
    public:
        explicit Ch1V1aCln (float sampleRate, StageStart start = StageStart::snapshot)
            : Ch1V1a (sampleRate, "Ch1V1a_cln", start)
        {
        }
    };

    /** Pushed-path V1a. */
    class Ch1V1aPsh : public Ch1V1a<Ch1ToneStackPsh>
    {
    public:
        explicit Ch1V1aPsh (float sampleRate, StageStart start = StageStart::snapshot)
            : Ch1V1a (sampleRate, "Ch1V1a_psh", start)
        {
        }
    };

    template <> const std::vector<wdf_variables_ranges_of_triodecc>& Ch1V1a<Ch1ToneStackCln>::wvrs_();
    template <> const std::vector<wdf_variables_ranges_of_triodecc>& Ch1V1a<Ch1ToneStackPsh>::wvrs_();
    template <> const char* Ch1V1a<Ch1ToneStackCln>::tableFileName();
    template <> const char* Ch1V1a<Ch1ToneStackPsh>::tableFileName();
    extern template class Ch1V1a<Ch1ToneStackCln>;
    extern template class Ch1V1a<Ch1ToneStackPsh>;
} // namespace MesaDouble3CH
