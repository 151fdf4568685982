#pragma once

#include "QNAmpModule.h"

namespace MesaDouble3CH
{
    /** A block of two independent instances of a circuit: mono runs the left
        one, stereo the left on channel 0 and the right on channel 1 (both in one
        pass where the circuit has a static processPair (left, right, n, x, y)).
        Threading: as the circuit. */
    template <typename Circuit>
    class StereoPair : public AmpProcessor
    {
    public:
        explicit StereoPair (float rate) : left (rate), right (rate) { sampleRate = rate; }

        void process (int n, float* samples) override
        {
            if (n > 0)
                left.process (n, samples);
        }

        void process (int n, float* const* channels) override
        {
            if (n <= 0)
                return;
            if constexpr (requires { Circuit::processPair (left, right, n, channels[0], channels[1]); })
            {
                Circuit::processPair (left, right, n, channels[0], channels[1]);
            }
            else
            {
                left.process (n, channels[0]);
                right.process (n, channels[1]);
            }
        }

        /** Gives the right instance the state of the left one (Circuit::copyStateFrom). */
        void copyLeftToRight() noexcept { right.copyStateFrom (left); }

        Circuit left, right;
    };
} // namespace MesaDouble3CH
