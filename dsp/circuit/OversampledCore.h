#pragma once

#include "QNAmpModule.h"
#include "QNPolyphaseOversampler.h"

namespace MesaDouble3CH
{
    /** Runs a circuit at four times the rate of the block around it: the harmonics that
        its driven tubes and clipping curves make above half the outer rate are filtered
        away by the resampler instead of folding back into the audible band (aliasing).

        The inner circuit is built at four times the rate by the owner and is not a child
        of this block (the rate it is told is four times this block's). It rests at a
        voltage of its own (a plate voltage): the first output sample it ever gives (the
        owner runs it first at rest, warming it up on silence) is taken as that rest, and
        the downsampling filter carries only the departures from it, so the circuit comes
        out without a filter's step.

        Threading: construction allocates; process() and reset() on the audio thread,
        allocation-free; setSampleRate() on the preparing thread. */
    class OversampledCore : public AmpProcessor
    {
    public:
        /** Most outer-rate samples per resampler call. */
        static constexpr int maxBlockSize = 512;
        /** The inner circuit's rate against the outer one: the resampler's two stages. */
        static constexpr int factor = 4;

        /** Wraps inner (not owned), which runs at factor times rate. */
        OversampledCore (AmpProcessor& inner, float rate);

        void process (int n, float* samples) override;
        void process (int n, float* const* channels) override;
        /** Tells the inner circuit factor times the rate. */
        void setSampleRate (float rate) override;
        /** Clears the resampler and resets the inner circuit (the rest stays). */
        void reset() override;
        /** Gives the right channel the resampler's state and the rest of the left one
            (the inner circuit's own state is the owner's to copy). */
        void copyLeftToRight() noexcept
        {
            resampler.copyChannel (0, 1);
            rest[1] = rest[0];
        }

    private:
        void run (int n, float* const* channels, int numChannels) noexcept;

        AmpProcessor& inner;
        QNPolyphaseOversampler resampler { maxBlockSize, QNPolyphaseOversampler::Design::maximumQuality (2) };
        float rest[2] {};
        bool rested = false;
    };
} // namespace MesaDouble3CH
