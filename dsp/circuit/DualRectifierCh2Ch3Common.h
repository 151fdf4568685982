#pragma once

#include "AntiderivativeCurve.h"
#include "Ch3V1a.h"
#include "Ch3V2a.h"
#include "QNAmpModule.h"
#include "QNTriodeTableCache.h"

namespace MesaDouble3CH
{
    /** The preamp core of channels 2 and 3: V1a, the Gain knob's smoothed gain,
        V2a, then V2b as a static curve (input shaper and grid-to-plate table).
        Its output is V2b's plate voltage, 54.12 .. 359.6 V (about 211.87 V at
        rest). At full gain V2b clips V2a's swing almost to a square wave, whose
        harmonics reach past the four-fold rate the core runs at: the curve is
        applied through its antiderivative (AntiderivativeCurve), so that they do
        not fold back beside the note's own partials. Left stages serve mono and channel 0, right stages channel 1.
        Threading: built on the amplifier's thread; process() on the audio
        thread; the Gain knob may move from any thread (atomic gain target). */
    class DualRectifierCh2Ch3Common : public AmpProcessor
    {
    public:
        DualRectifierCh2Ch3Common (float rate, SingleValueControl* gainControl, GainHelperV2 gainCurve);

        /** The core's gain curve: -60 dB at gain 0 rising linearly in dB to 0 dB at 10. */
        static GainHelperV2 gainCurve() noexcept { return { 0.0f, 0.0f, 10.0f, -60.0f, -60.0f, 0.0f }; }

        /** Attaches the shared tables of the V1a and V2a circuits (never waits). */
        void requestTables (QNTriodeTableCache& cache);

        void process (int n, float* samples) override;
        void process (int n, float* const* channels) override;

        /** Gives the right stages the state of the left ones. */
        void copyLeftToRight() noexcept
        {
            v1aR.copyStateFrom (v1aL);
            v2aR.copyStateFrom (v2aL);
            v2bR = v2bL;
        }

        /** V2b's input shaper. */
        static float shapeV2b (float x) noexcept;
        /** V2b's grid-to-plate table: 359.6 V at -6.5 V and below, 54.12 V at 4 V and above. */
        static float plateV2b (float x) noexcept;
        /** The whole of V2b (plateV2b (shapeV2b (x))), tabulated for anti-aliased use. It changes
            only for inputs between about -100.7 V and 3.83 V. */
        static const AntiderivativeCurve& curveV2b();

        /** The 43 plate voltages for grid voltages -6.5 .. 4 V in steps of 0.25 V. */
        static const double transferTable[43];

        Ch3V1a v1aL, v1aR;
        QNAmpGainWrap gainWrap;
        Ch3V2a v2aL, v2aR;

    private:
        const AntiderivativeCurve& v2b = curveV2b();
        AntiderivativeCurve::State v2bL, v2bR;
    };
} // namespace MesaDouble3CH
