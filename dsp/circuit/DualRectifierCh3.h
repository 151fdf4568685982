#pragma once

#include "Ch3ToneStack.h"
#include "DualRectifierHighGainChannel.h"
#include "StereoPair.h"

namespace MesaDouble3CH
{
    using Ch3ToneStackNonModern = StereoPair<Ch3ToneStack<false>>;

    /** Channel 3 of the "Mesa Double": the common preamp into the non-modern
        tone stack, three voicings, master -68 / -50 / -41 dB at 0 / 5 / 10.
        Threading: as DualRectifierHighGainChannel. */
    class DualRectifierCh3 : public DualRectifierHighGainChannel
    {
    public:
        DualRectifierCh3 (float rate, QNTriodeTableCache* cache);

    protected:
        void copyCoreLeftToRight() noexcept override
        {
            DualRectifierHighGainChannel::copyCoreLeftToRight();
            toneStack.copyLeftToRight();
        }

    public:

        Ch3ToneStackNonModern toneStack;
    };
} // namespace MesaDouble3CH
