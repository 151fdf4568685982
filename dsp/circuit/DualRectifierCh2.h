#pragma once

#include "Ch3MasterModern.h"
#include "Ch3ToneStack.h"
#include "DCBlocker.h"
#include "DualRectifierHighGainChannel.h"
#include "StereoPair.h"

namespace MesaDouble3CH
{
    using Ch3ToneStackModern = StereoPair<Ch3ToneStack<true>>;
    using Ch3MasterModernWrapped = StereoPair<Ch3MasterModern>;

    /** Channel 2 of the "Mesa Double": the common preamp into the modern tone
        stack and master network, three voicings (Raw adds +1 dB), master
        -73 / -55 / -46 dB at 0 / 5 / 10. The modern tone stack passes the
        core's operating-point residue (about -1.1 V) and the master network
        passes half of it, so the core ends in a 10 Hz DC blocker.
        Threading: as DualRectifierHighGainChannel. */
    class DualRectifierCh2 : public DualRectifierHighGainChannel
    {
    public:
        DualRectifierCh2 (float rate, QNTriodeTableCache* cache);

    protected:
        void copyCoreLeftToRight() noexcept override
        {
            DualRectifierHighGainChannel::copyCoreLeftToRight();
            toneStack.copyLeftToRight();
            masterStage.copyLeftToRight();
            dcBlocker.copyLeftToRight();
        }

    public:

        Ch3ToneStackModern toneStack;
        Ch3MasterModernWrapped masterStage;
        StereoPair<DCBlocker> dcBlocker;

    private:
        /** The tone stack, the master network and the DC blocker in a row. A mono block
            runs all three a sample at a time in one loop where the wide maps loop runs
            (WDFAffineBlock::runCascade), the same samples as one after the other. */
        struct Tail : AmpProcessor
        {
            explicit Tail (DualRectifierCh2& owner) noexcept : ch (owner) {}
            void process (int n, float* samples) override;
            using AmpProcessor::process;
            DualRectifierCh2& ch;
        };
        Tail tail { *this };
    };
} // namespace MesaDouble3CH
