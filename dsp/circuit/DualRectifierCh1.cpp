/*
 * Runs a block in place through one of two oversampled preamp paths, then the post-EQ and the
 * master gain. The constructor settles the gains and feeds both paths silence, so that either can
 * be selected at once. The mode is a flag that setMode() stores and run() reads.
 */
#include "DualRectifierCh1.h"

namespace MesaDouble3CH
{
    const juce::StringArray DualRectifierCh1::modeNames_ { "Push", "Clean" };

    // Members are initialised in declaration order: the paths take the address of gain and the
    // wrappers refer to the paths, so keep gain, paths and wrappers declared in that order. The
    // paths get the multiplied rate, the wrappers the plain one: 192 kHz and 48 kHz with a factor
    // of 4.
    DualRectifierCh1::DualRectifierCh1 (float rate, QNTriodeTableCache* cache)
        : master ({ 0.0f, 5.0f, 10.0f, -61.5f, -43.5f, -21.0f }, 5.0f),
          cleanPath ((float) OversampledCore::factor * rate, &gain, gainCurve()),
          pushedPath ((float) OversampledCore::factor * rate, &gain, gainCurve()),
          cleanAtRate (cleanPath, rate),
          pushedAtRate (pushedPath, rate),
          postEQ (rate, bass, mid, treble, presence)
    {
        sampleRate = rate;
        master.sampleRate = rate;
        master.gainWrap.sampleRate = rate;
        for (AmpProcessor* child : std::initializer_list<AmpProcessor*> { &cleanAtRate, &pushedAtRate, &postEQ, &master })
            addSubProcessor (child);
        if (cache != nullptr)
        {
            cleanPath.requestTables (*cache);
            pushedPath.requestTables (*cache);
        }
        settleGains();
        warmUp (cleanAtRate);
        warmUp (pushedAtRate);
    }

    void DualRectifierCh1::warmUp (AmpProcessor& path)
    {
        float left[512], right[512];
        float* io[2] = { left, right };
        for (int k = 0; k < 10; ++k)
        {
            // Cleared before every pass because the path writes its output into these buffers. The
            // two-channel call makes the right-hand stages settle too.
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
        // An out-of-range k falls back to index 0, the gain knob.
        return *knobs[k >= 0 && k < numKnobs ? k : 0];
    }

    void DualRectifierCh1::settleGains() noexcept
    {
        cleanPath.settleGains();
        pushedPath.settleGains();
        master.gainWrap.gain.setSampleRate (sampleRate);
    }

    template <class Buffers>
    void DualRectifierCh1::run (int n, Buffers buffers)
    {
        if (n <= 0)
            return;
        // Read once per block, so a block never mixes the paths. The path not chosen is not run
        // here, and its state stands still until it is chosen again.
        if (clean.load (std::memory_order_relaxed))
            cleanAtRate.process (n, buffers);
        else
            pushedAtRate.process (n, buffers);
        postEQ.process (n, buffers);
        master.gainWrap.process (n, buffers);
    }

    void DualRectifierCh1::process (int n, float* samples)
    {
        run (n, samples);
    }

    void DualRectifierCh1::process (int n, float* const* channels)
    {
        run (n, channels);
    }
} // namespace MesaDouble3CH
