#pragma once

#include "Ch1V1bBase.h"

namespace MesaDouble3CH
{
    /** Clean-path V1b: the inverting curve into the load network. At rest with
        no input; silence in gives exactly 0 out.
        Threading: as Ch1V1bBase. */
    class Ch1V1bCln : public Ch1V1bBase
    {
    public:
        explicit Ch1V1bCln (float sampleRate) : Ch1V1bBase (sampleRate) {}

        /** One sample. */
        float step (float x) noexcept
        {
            Vsrc.process (*sp2, (double) cleanCurve (x));
            return (float) cpNext->voltage();
        }

        /** In place; count <= 0 does nothing. */
        void process (int count, float* samples) noexcept
        {
            for (int i = 0; i < count; ++i)
                samples[i] = step (samples[i]);
        }
    };
} // namespace MesaDouble3CH
