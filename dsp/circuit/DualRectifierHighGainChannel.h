#pragma once

#include "DualRectifierCh2Ch3Common.h"
#include "DualRectifierChannel.h"
#include "DualRectifierEQ.h"
#include "OversampledCore.h"

#include <array>
#include <atomic>
#include <memory>

namespace MesaDouble3CH
{
    /** What channels 2 and 3 share: one core (the common preamp and what
        follows it) run by three voicings, "Modern", "Vintage" and "Raw", each
        a pre-EQ (none for Raw) and a post-EQ around the core; the six knobs;
        the master. A voicing change takes effect at the next block and the
        core carries on.

        A stereo block whose two channels reach the core with the same samples
        (a mono source played in both) runs the core once, on the left channel,
        and copies its output to the right, for as long as the right core's
        state is the left one's: since the channel was built, and until the
        first block whose channels differ there (or a mono block). Then the
        right core takes the left one's state and both run on their own again.
        The output is what two cores would give, bit for bit.

        A channel is built settled: gains at their knob levels, the core and
        every voicing's filters warmed up on silence, so a new channel is
        heard at once without a thump.

        Threading: built on the amplifier's thread; process() and reset() on
        the audio thread; knobs and setMode() from any one thread. */
    class DualRectifierHighGainChannel : public DualRectifierChannel
    {
    public:
        static const juce::StringArray modeNames_;

        SingleValueControl& knob (Knob k) noexcept override;
        /** 0 "Modern", 1 "Vintage", 2 "Raw"; values outside are clamped. */
        void setMode (int mode) override;
        int getMode() const noexcept override { return voicing.load(); }
        void settleGains() noexcept override;

        void process (int n, float* samples) override;
        void process (int n, float* const* channels) override;

        /** Runs every voicing on silence until the circuits settle. */
        void warmUp();

        SingleValueControl gain { 5.0f };
        SingleValueControl bass { 5.0f }, mid { 5.0f }, treble { 5.0f }, presence { 5.0f };
        MasterControl master;
        /** The common preamp, at four times the channel's rate. */
        std::unique_ptr<DualRectifierCh2Ch3Common> common;
        /** The common preamp as the channel runs it: oversampled. */
        std::unique_ptr<OversampledCore> commonAtRate;
        /** The core: the common preamp, then the channel's tone stack (and master network). */
        AmpProcessor core;
        std::array<std::unique_ptr<DualRectifierEQ>, 3> preEQ, postEQ;
        std::atomic<int> voicing { 0 };

    protected:
        DualRectifierHighGainChannel (float rate, GainHelperV2 masterCurve);
        /** After the derived channel filled core, preEQ and postEQ: the tone curves, the children, settling. */
        void finishBuild (const std::array<GainHelperV2, 4>& toneCurves, GainHelperV2 rawMidCurve);

        /** Gives the right channel of every block of the core the state of the left
            one: the common preamp and its resampler here, the derived channel's
            own blocks in its override (which calls this one). */
        virtual void copyCoreLeftToRight() noexcept;

    private:
        template <typename Samples>
        void run (int n, Samples samples);
        void runCore (int n, float* samples) noexcept;
        void runCore (int n, float* const* channels) noexcept;
        /** The right core takes the left one's state, if it was sharing it. */
        void separateCore() noexcept;

        /** The right channel's core state is the left one's (not kept in its own blocks). */
        bool coreMirrored = true;
    };
} // namespace MesaDouble3CH
