#pragma once

#include "QNAmpModule.h"

namespace MesaDouble3CH
{
    /** What the amplifier asks of each of its three channels: the six knobs,
        the mode, and settling the gains after the knobs were applied to a new
        channel.
        Threading: knobs and setMode() from any one control thread; settleGains()
        on the building thread before the channel is heard. */
    class DualRectifierChannel : public AmpProcessor
    {
    public:
        enum Knob
        {
            gainKnob,
            masterKnob,
            bassKnob,
            midKnob,
            trebleKnob,
            presenceKnob,
            numKnobs
        };

        /** The control of a knob. */
        virtual SingleValueControl& knob (Knob k) noexcept = 0;
        /** Takes a mode (clamped to the channel's modes). */
        virtual void setMode (int mode) = 0;
        /** The mode the channel runs. */
        virtual int getMode() const noexcept = 0;
        /** Jumps every gain to its knob level (no ramp). */
        virtual void settleGains() noexcept = 0;
    };
} // namespace MesaDouble3CH
