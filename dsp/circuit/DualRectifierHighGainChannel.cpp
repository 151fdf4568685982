/*
 * Runs the block path and the start-up of a channel with three voicings around one core. A block
 * passes the chosen voicing's pre-EQ if it has one, the core, that voicing's post-EQ and then the
 * master gain. Construction has two halves: the constructor makes the oversampled preamp, the
 * derived class adds its own stages and filters, and finishBuild wires the knobs, settles the
 * gains and warms up.
 */
#include "DualRectifierHighGainChannel.h"

#include <algorithm>
#include <cstring>

namespace MesaDouble3CH
{
    const juce::StringArray DualRectifierHighGainChannel::modeNames_ { "Modern", "Vintage", "Raw" };

    DualRectifierHighGainChannel::DualRectifierHighGainChannel (float rate, GainHelperV2 masterCurve)
        : master (masterCurve, 5.0f)
    {
        sampleRate = rate;
        master.sampleRate = rate;
        master.gainWrap.sampleRate = rate;
        // The tubes of the common preamp clip hard at full gain: they run at four times the rate.
        common = std::make_unique<DualRectifierCh2Ch3Common> ((float) OversampledCore::factor * rate, &gain,
                                                              DualRectifierCh2Ch3Common::gainCurve());
        // Wraps the object made above, so common must exist first; for a 48 kHz channel it runs at
        // 192 kHz.
        commonAtRate = std::make_unique<OversampledCore> (*common, rate);
        core.sampleRate = rate;
        core.addSubProcessor (commonAtRate.get());
    }

    void DualRectifierHighGainChannel::finishBuild (const std::array<GainHelperV2, 4>& tone, GainHelperV2 rawMid)
    {
        // The last four filters of every post-EQ are Bass, Mid, Treble, Presence.
        SingleValueControl* controls[4] = { &bass, &mid, &treble, &presence };
        for (size_t v = 0; v < postEQ.size(); ++v)
        {
            auto& eq = *postEQ[v];
            // A post-EQ needs at least four filters; with five, first is 1 and filter 0 gets no
            // knob.
            const size_t first = eq.size() - 4;
            for (size_t k = 0; k < 4; ++k)
                eq[first + k].addGainControl (controls[k], k == 1 && v == 2 ? rawMid : tone[k]);
        }
        for (size_t v = 0; v < 3; ++v)
        {
            if (preEQ[v] != nullptr)
                addSubProcessor (preEQ[v].get());
            addSubProcessor (postEQ[v].get());
        }
        // process() calls the stages itself, so the order of these children does not set the
        // signal path.
        addSubProcessor (&core);
        addSubProcessor (&master);
        settleGains();
        warmUp();
    }

    // The array follows the order of the Knob enum; a value out of range gives the Gain control.
    SingleValueControl& DualRectifierHighGainChannel::knob (Knob k) noexcept
    {
        SingleValueControl* knobs[] = { &gain, &master, &bass, &mid, &treble, &presence };
        return *knobs[k >= 0 && k < numKnobs ? k : 0];
    }

    void DualRectifierHighGainChannel::setMode (int mode)
    {
        voicing.store (std::clamp (mode, 0, 2));
    }

    void DualRectifierHighGainChannel::settleGains() noexcept
    {
        // This gain sits inside the oversampled preamp, so it takes that rate and not the
        // channel's.
        common->gainWrap.gain.setSampleRate (common->sampleRate);
        master.gainWrap.gain.setSampleRate (sampleRate);
        for (auto& eq : postEQ)
            eq->settleGain();
    }

    void DualRectifierHighGainChannel::warmUp()
    {
        float left[512], right[512];
        float* io[2] = { left, right };
        const int chosen = voicing.load();
        // The core settles under the chosen voicing, then every voicing's
        // filters take the settled core's output, the chosen one last.
        const std::pair<int, int> steps[] = { { chosen, 10 }, { (chosen + 1) % 3, 4 }, { (chosen + 2) % 3, 4 }, { chosen, 2 } };
        for (auto [v, blocks] : steps)
        {
            voicing.store (v);
            for (int k = 0; k < blocks; ++k)
            {
                std::fill (left, left + 512, 0.0f);
                std::fill (right, right + 512, 0.0f);
                run (512, io);
            }
        }
        voicing.store (chosen);
    }

    template <typename Samples>
    void DualRectifierHighGainChannel::run (int n, Samples samples)
    {
        // Read once, so that a mode change during the block cannot pair one voicing's pre-EQ with
        // another's post-EQ.
        const int v = voicing.load (std::memory_order_relaxed);
        if (v < 0 || v > 2)
            return;
        if (preEQ[(size_t) v] != nullptr)
            preEQ[(size_t) v]->process (n, samples);
        runCore (n, samples);
        postEQ[(size_t) v]->process (n, samples);
    }

    void DualRectifierHighGainChannel::copyCoreLeftToRight() noexcept
    {
        commonAtRate->copyLeftToRight();
        common->copyLeftToRight();
    }

    void DualRectifierHighGainChannel::separateCore() noexcept
    {
        // The copy happens once: after it the right core has a history of its own, which another
        // copy would overwrite.
        if (! coreMirrored)
            return;
        copyCoreLeftToRight();
        coreMirrored = false;
    }

    void DualRectifierHighGainChannel::runCore (int n, float* samples) noexcept
    {
        // Mono runs the left core alone: the right one keeps the state it had.
        separateCore();
        core.process (n, samples);
    }

    void DualRectifierHighGainChannel::runCore (int n, float* const* c) noexcept
    {
        // Compares bits, not values: 0.0 and -0.0 count as different, and the cores then part.
        if (coreMirrored && std::memcmp (c[0], c[1], sizeof (float) * (size_t) n) == 0)
        {
            core.process (n, c[0]);
            // Both pointers may name one buffer, and memcpy must not be given overlapping ranges.
            if (c[1] != c[0])
                std::memcpy (c[1], c[0], sizeof (float) * (size_t) n);
            return;
        }
        separateCore();
        core.process (n, c);
    }

    void DualRectifierHighGainChannel::process (int n, float* samples)
    {
        if (n <= 0)
            return;
        run (n, samples);
        master.gainWrap.process (n, samples);
    }

    void DualRectifierHighGainChannel::process (int n, float* const* channels)
    {
        // A negative n would turn into a huge byte count in runCore.
        if (n <= 0)
            return;
        run (n, channels);
        master.gainWrap.process (n, channels);
    }
} // namespace MesaDouble3CH
