#include "DualRectifierCh1.h"

namespace MesaDouble3CH
{
    const juce::StringArray DualRectifierCh1::modeNames_ { "Push", "Clean" };

    DualRectifierCh1::DualRectifierCh1 (float rate, QNTriodeTableCache* cache)
        : master ({ 0.0f, 5.0f, 10.0f, -61.5f, -43.5f, -21.0f }, 5.0f),
          cleanPath (rate, &gain, gainCurve()),
          pushedPath (rate, &gain, gainCurve()),
          postEQ (rate, bass, mid, treble, presence)
    {
        sampleRate = rate;
        master.sampleRate = rate;
        master.gainWrap.sampleRate = rate;
        for (AmpProcessor* child : std::initializer_list<AmpProcessor*> { &cleanPath, &pushedPath, &postEQ, &master })
            addSubProcessor (child);
        if (cache != nullptr)
        {
            cleanPath.requestTables (*cache);
            pushedPath.requestTables (*cache);
        }
        settleGains();
        warmUp (cleanPath);
        warmUp (pushedPath);
    }

    void DualRectifierCh1::warmUp (AmpProcessor& path)
    {
        float left[512], right[512];
        float* io[2] = { left, right };
        for (int k = 0; k < 10; ++k)
        {
            std::fill (left, left + 512, 0.0f);
            std::fill (right, right + 512, 0.0f);
            path.process (512, io);
        }
    }

    void DualRectifierCh1::setMode (int mode)
    {
        const bool isClean = mode >= 1;
        clean.store (isClean);
        master.setExtraGain (isClean ? 0.0f : 1.0f);
        postEQ.pushSwitch.setEnabled (! isClean);
    }

    SingleValueControl& DualRectifierCh1::knob (Knob k) noexcept
    {
        SingleValueControl* knobs[] = { &gain, &master, &bass, &mid, &treble, &presence };
        return *knobs[k >= 0 && k < numKnobs ? k : 0];
    }

    void DualRectifierCh1::settleGains() noexcept
    {
        cleanPath.settleGains();
        pushedPath.settleGains();
        master.gainWrap.gain.setSampleRate (sampleRate);
    }

    void DualRectifierCh1::process (int n, float* samples)
    {
        if (n <= 0)
            return;
        if (clean.load (std::memory_order_relaxed))
            cleanPath.process (n, samples);
        else
            pushedPath.process (n, samples);
        postEQ.process (n, samples);
        master.gainWrap.process (n, samples);
    }

    void DualRectifierCh1::process (int n, float* const* channels)
    {
        if (n <= 0)
            return;
        if (clean.load (std::memory_order_relaxed))
            cleanPath.process (n, channels);
        else
            pushedPath.process (n, channels);
        postEQ.process (n, channels);
        master.gainWrap.process (n, channels);
    }
} // namespace MesaDouble3CH
