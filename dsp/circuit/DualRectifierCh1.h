#pragma once

#include "Ch1PostEQ.h"
#include "DualRectifierCh1Path.h"
#include "DualRectifierChannel.h"
#include "OversampledCore.h"

#include <atomic>

namespace MesaDouble3CH
{
    /** Channel 1 of the "Mesa Double": a clean and a pushed preamp path (one
        runs, chosen by the mode), the post-EQ with the push shelf, the master.

        Built settled: the paths are warmed up (10 x 512 samples each) and every
        gain stands at its knob level, so a new channel is heard at once at the
        right level. Tables come from the shared cache when one is given (the
        stages solve directly until they arrive); without a cache they always
        solve directly.

        Threading: built on the amplifier's thread; process() and reset() on the
        audio thread; knobs and setMode() from any one thread (atomics, ramps,
        posted filter designs). */
    class DualRectifierCh1 : public DualRectifierChannel
    {
    public:
        static const juce::StringArray modeNames_;

        DualRectifierCh1 (float rate, QNTriodeTableCache* cache);

        /** 0 "Push" (pushed path, shelf on, master +1 dB), 1 "Clean"; values outside are clamped. */
        void setMode (int mode) override;
        int getMode() const noexcept override { return clean.load() ? 1 : 0; }
        SingleValueControl& knob (Knob k) noexcept override;

        /** Jumps every gain (gain stages, master) to its knob level: after knobs are applied to a new channel. */
        void settleGains() noexcept override;

        void process (int n, float* samples) override;
        void process (int n, float* const* channels) override;

        SingleValueControl bass { 5.0f }, mid { 5.0f }, treble { 5.0f }, presence { 5.0f };
        MasterControl master;
        SingleValueControl gain { 5.0f };
        /** The preamp paths, at four times the channel's rate (their tubes clip hard at full gain). */
        DualRectifierCh1Clean cleanPath;
        DualRectifierCh1Pushed pushedPath;
        /** The paths as the channel runs them: oversampled. */
        OversampledCore cleanAtRate, pushedAtRate;
        Ch1PostEQ postEQ;
        std::atomic<bool> clean { false };

        /** The channel's gain stage curve (knob 0 -> -60 dB, 5 -> -30, 10 -> 0). */
        static GainHelperV2 gainCurve() noexcept { return { 0.0f, 5.0f, 10.0f, -60.0f, -30.0f, 0.0f }; }

    private:
        void warmUp (AmpProcessor& path);
        /** process() for one channel (float*) or two (float* const*). */
        template <class Buffers>
        void run (int n, Buffers buffers);
    };
} // namespace MesaDouble3CH
