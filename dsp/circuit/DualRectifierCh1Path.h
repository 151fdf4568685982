#pragma once

#include "Ch1Gain.h"
#include "Ch1V1a.h"
#include "Ch1V1bCln.h"
#include "Ch1V1bPsh.h"
#include "Ch1V2a.h"
#include "PairedRun.h"
#include "QNTriodeTableCache.h"

namespace MesaDouble3CH
{
    /** One preamp path of channel 1, two instances (left, right) of each stage:
        V1a -> gain stage -> V2a -> V1b. Stereo runs each stage's left instance
        on channel 0 beside its right one on channel 1; mono uses the left
        instances only.
        Threading: built on the amplifier's thread, processed on the audio thread. */
    template <typename V1a, typename V2a, typename V1b>
    class DualRectifierCh1Path : public AmpProcessor
    {
    public:
        DualRectifierCh1Path (float rate, SingleValueControl* gainControl, GainHelperV2 gainCurve)
            : v1aL (rate), v1aR (rate), gainL (rate, gainControl, gainCurve), gainR (rate, gainControl, gainCurve),
              v2aL (rate), v2aR (rate), v1bL (rate), v1bR (rate)
        {
            sampleRate = rate;
        }

        /** Attaches the shared tables of the two triode circuits (never waits). */
        void requestTables (QNTriodeTableCache& cache)
        {
            for (auto* s : { &v1aL, &v1aR })
                requestStageTable (cache, *s, V1a::tableFileName(), V1a::wvrs_());
            for (auto* s : { &v2aL, &v2aR })
                requestStageTable (cache, *s, V2a::tableFileName(), V2a::wvrs_());
        }

        void process (int n, float* x) override
        {
            if (n <= 0)
                return;
            v1aL.process (n, x);
            gainL.process (n, x);
            v2aL.process (n, x);
            v1bL.process (n, x);
        }

        void process (int n, float* const* c) override
        {
            if (n <= 0)
                return;
            runPaired (v1aL, v1aR, n, c[0], c[1]);
            gainL.process (n, c[0]);
            gainR.process (n, c[1]);
            V2a::runPair (v2aL, v2aR, n, c[0], c[1]);
            runPaired (v1bL, v1bR, n, c[0], c[1]);
        }

        /** Jumps both gain stages to their knob level. */
        void settleGains() noexcept
        {
            gainL.settleGain();
            gainR.settleGain();
        }

        V1a v1aL, v1aR;
        Ch1Gain gainL, gainR;
        V2a v2aL, v2aR;
        V1b v1bL, v1bR;
    };

    using DualRectifierCh1Clean = DualRectifierCh1Path<Ch1V1aCln, Ch1V2aCln, Ch1V1bCln>;
    using DualRectifierCh1Pushed = DualRectifierCh1Path<Ch1V1aPsh, Ch1V2aPsh, Ch1V1bPsh>;
} // namespace MesaDouble3CH
