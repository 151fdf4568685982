#include "DualRectifierCh2Ch3Common.h"
#include "PairedRun.h"
#include "QNCpuFeatures.h"

#include <cmath>

// The core's sample loops (the triode stages' steps in turn with the gain
// between them) at the next optimisation level: the inlining and scheduling it
// allows take some 4 to 8 % off a mono channel's time; the arithmetic is the same,
// sample for sample.
#pragma GCC push_options
#pragma GCC optimize ("O3")

namespace MesaDouble3CH
{
    namespace
    {
        /** A mono block's V1a and V2a in turn, the gain between them (see process (int, float*)). */
        template <typename Gain>
        __attribute__ ((always_inline)) inline void runStagesInTurn (Ch3V1a& v1a, Ch3V2a& v2a, Gain& gain, int n,
                                                                     float* samples) noexcept
        {
            // The two stages side by side in one working copy's lanes.
            MixedSteppedPair<Ch3V1a, Ch3V2a> stages (v1a, v2a);
            // Inlined into each caller, so that the loop takes its caller's encoding.
            runInTurn ([&stages, samples] (int i) __attribute__ ((always_inline)) { stages.stepFirstUnshaped (samples[i]); },
                       [&stages, samples] (int i) __attribute__ ((always_inline)) { stages.stepSecondUnshaped (samples[i]); },
                       [&stages, samples] (int i, int j) __attribute__ ((always_inline))
                       { stages.stepUnshaped (samples[i], samples[j]); },
                       gain, n);
            stages.finish();
        }

        /** The same loop in the three-operand encoding where the processor has it: the same
            operations (no fused ones, the same samples), without the register copies the
            two-operand forms need (about one in seven of the loop's instructions). */
        template <typename Gain>
        __attribute__ ((target ("avx"))) void runStagesInTurnAvx (Ch3V1a& v1a, Ch3V2a& v2a, Gain& gain, int n,
                                                                  float* samples) noexcept
        {
            runStagesInTurn (v1a, v2a, gain, n, samples);
        }

        /** The same loop with fused multiply-adds where the processor has them: each
            product that feeds a sum is rounded once with it, which moves the samples by
            float rounding (far below -100 dB) and takes a fifth of the loop's arithmetic. */
        template <typename Gain>
        __attribute__ ((target ("avx2,fma"), optimize ("fp-contract=fast"))) void
            runStagesInTurnFma (Ch3V1a& v1a, Ch3V2a& v2a, Gain& gain, int n, float* samples) noexcept
        {
            runStagesInTurn (v1a, v2a, gain, n, samples);
        }

        /** A stereo block's V1a pair and V2a pair in turn, the gain between them (see
            process (int, float* const*)). */
        template <typename Gain>
        __attribute__ ((always_inline)) inline void runPairsInTurn (Ch3V1a& v1aL, Ch3V1a& v1aR, Ch3V2a& v2aL,
                                                                    Ch3V2a& v2aR, Gain& gain, int n, float* x,
                                                                    float* y) noexcept
        {
            // The four stages side by side in one working copy's lanes.
            MixedSteppedQuad<Ch3V1a, Ch3V2a> stages (v1aL, v1aR, v2aL, v2aR);
            // Inlined into each caller, so that the loop takes its caller's encoding.
            runInTurn ([&stages, x, y] (int i) __attribute__ ((always_inline)) { stages.stepFirstUnshaped (x[i], y[i]); },
                       [&stages, x, y] (int i) __attribute__ ((always_inline)) { stages.stepSecondUnshaped (x[i], y[i]); },
                       [&stages, x, y] (int i, int j) __attribute__ ((always_inline))
                       { stages.stepUnshaped (x[i], y[i], x[j], y[j]); },
                       gain, n);
            stages.finish();
        }

        /** The stereo loop with fused multiply-adds, as runStagesInTurnFma: a channel's
            samples stay those the mono loop gives it. */
        template <typename Gain>
        __attribute__ ((target ("avx2,fma"), optimize ("fp-contract=fast"))) void
            runPairsInTurnFma (Ch3V1a& v1aL, Ch3V1a& v1aR, Ch3V2a& v2aL, Ch3V2a& v2aR, Gain& gain, int n, float* x,
                               float* y) noexcept
        {
            runPairsInTurn (v1aL, v1aR, v2aL, v2aR, gain, n, x, y);
        }

        /** The stereo loop in the three-operand encoding, as runStagesInTurnAvx. */
        template <typename Gain>
        __attribute__ ((target ("avx"))) void runPairsInTurnAvx (Ch3V1a& v1aL, Ch3V1a& v1aR, Ch3V2a& v2aL,
                                                                 Ch3V2a& v2aR, Gain& gain, int n, float* x,
                                                                 float* y) noexcept
        {
            runPairsInTurn (v1aL, v1aR, v2aL, v2aR, gain, n, x, y);
        }
    } // namespace

    const double DualRectifierCh2Ch3Common::transferTable[43] = {
        359.6,  359.4,  359.09, 358.64, 357.98, 357.08, 355.87, 354.24, 352.19, 349.71, 346.71,
        343.41, 339.59, 335.32, 330.61, 325.33, 318.91, 310.55, 300.6,  290.14, 279.47, 268.6,
        257.59, 246.42, 235.03, 223.57, 211.87, 200.01, 188.05, 175.82, 163.6,  151.4,  139.24,
        127.2,  115.45, 104.12, 93.383, 83.458, 74.483, 66.985, 61.489, 57.458, 54.12,
    };

    DualRectifierCh2Ch3Common::DualRectifierCh2Ch3Common (float rate, SingleValueControl* gainControl, GainHelperV2 curve)
        : v1aL (rate), v1aR (rate), gainWrap (gainControl, curve), v2aL (rate), v2aR (rate)
    {
        sampleRate = rate;
        gainWrap.sampleRate = rate;
        gainWrap.gain.setSampleRate (rate);
    }

    void DualRectifierCh2Ch3Common::requestTables (QNTriodeTableCache& cache)
    {
        for (auto* s : { &v1aL, &v1aR })
            requestStageTable (cache, *s, Ch3V1a::tableFileName(), Ch3V1a::wvrsForNonRawMode_());
        for (auto* s : { &v2aL, &v2aR })
            requestStageTable (cache, *s, Ch3V2a::tableFileName(), Ch3V2a::wvrs_());
    }

    float DualRectifierCh2Ch3Common::shapeV2b (float x) noexcept
    {
        const auto& c = OutputCurves::get();
        if (! (x < 0.0f))
        {
            const float y = -1.7f * x;
            return y < -60.0f ? -(float) OutputCurves::read (c.ch3V2bNeg, -y) : y;
        }
        return (float) OutputCurves::read (c.ch3V2bPos, -x);
    }

    float DualRectifierCh2Ch3Common::plateV2b (float xf) noexcept
    {
        constexpr double start = -6.5, step = 0.25, inverse = 4.0;
        const double x = (double) xf;
        if (! (x > start))
            return (float) transferTable[0];
        if (x >= 4.0)
            return (float) transferTable[42];
        // x > start here: the truncation is the floor.
        const double position = (x - start) * inverse;
        const int i = position < 41.0 ? (int) position : 41;
        const double xi = start + i * step;
        return (float) ((transferTable[i] * (xi + step - x) + transferTable[i + 1] * (x - xi)) * inverse);
    }

    const AntiderivativeCurve& DualRectifierCh2Ch3Common::curveV2b()
    {
        // A grid of 2.5 mV: the tables' corners lie 50 mV (shaper) and 147 mV (plate table,
        // seen through the shaper's slope) apart, so the curve is followed within a few
        // millivolts of its 305 V swing.
        static const AntiderivativeCurve curve ([] (float x) { return plateV2b (shapeV2b (x)); }, -101.0, 4.0, 0.0025);
        return curve;
    }

    void DualRectifierCh2Ch3Common::process (int n, float* samples)
    {
        if (n <= 0)
            return;
        // V1a, the gain and V2a overlap: V2a takes each chunk of the block after V1a and the gain did.
        // The stages' output curves run over whole chunks, outside their sample loops.
        auto gain = [this, samples] (int from, int count)
        {
            v1aL.shapeBlock (count, samples + from);
            gainWrap.gain.process (count, samples + from);
        };
        if (QNCpuFeatures::hasAvx2Fma())
            runStagesInTurnFma (v1aL, v2aL, gain, n, samples);
        else if (QNCpuFeatures::hasAvx())
            runStagesInTurnAvx (v1aL, v2aL, gain, n, samples);
        else
            runStagesInTurn (v1aL, v2aL, gain, n, samples);
        v2aL.shapeBlock (n, samples);
        v2b.process (n, samples, v2bL);
    }

    void DualRectifierCh2Ch3Common::process (int n, float* const* c)
    {
        if (n <= 0)
            return;
        // As in mono, V1a, the gain and V2a overlap chunk by chunk.
        float* const x = c[0];
        float* const y = c[1];
        auto gain = [this, x, y] (int from, int count)
        {
            v1aL.shapeBlock (count, x + from);
            v1aR.shapeBlock (count, y + from);
            float* part[2] = { x + from, y + from };
            gainWrap.gain.process (count, part);
        };
        if (QNCpuFeatures::hasAvx2Fma())
            runPairsInTurnFma (v1aL, v1aR, v2aL, v2aR, gain, n, x, y);
        else if (QNCpuFeatures::hasAvx())
            runPairsInTurnAvx (v1aL, v1aR, v2aL, v2aR, gain, n, x, y);
        else
            runPairsInTurn (v1aL, v1aR, v2aL, v2aR, gain, n, x, y);
        v2aL.shapeBlock (n, x);
        v2aR.shapeBlock (n, y);
        v2b.process (n, c[0], v2bL);
        v2b.process (n, c[1], v2bR);
    }
} // namespace MesaDouble3CH

#pragma GCC pop_options
