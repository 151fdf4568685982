#include "QNZuvazaAmp57D.h"
#include "QNAmpFilterSetup.h"

#include <algorithm>
#include <cmath>

namespace GAMP_57
{
    FundalmentalEQ::FundalmentalEQ()
    {
        QNAmpFilterSetup::biquad (lowShelf, QNAmpFilter::lowShelf, 30.0f, 1.0f, -6.0f);
        QNAmpFilterSetup::biquad (peak, QNAmpFilter::peak, 50.0f, 0.35f, 6.0f);
        QNAmpFilterSetup::biquad (highShelf, QNAmpFilter::highShelf, 90.0f, 0.5f, 0.0f);
        lowPass.createLPF (44100.0f, 15000.0f, 1.0f, 3);
        for (auto* f : { &lowShelf, &peak, &highShelf, &lowPass })
            addSubProcessor (f);
    }

    ToneControl::ToneControl() : SingleValueControl (6.0f)
    {
        QNAmpFilterSetup::biquad (cutShelf, QNAmpFilter::highShelf, 4000.0f, 0.5f, 0.0f);
        QNAmpFilterSetup::biquad (liftShelf, QNAmpFilter::highShelf, 300.0f, 0.6f, 0.0f);
        cutShelf.addGainControl (this, { 1.0f, 6.0f, 12.0f, -36.0f, 0.0f, 0.0f });
        liftShelf.addGainControl (this, { 1.0f, 6.0f, 12.0f, 0.0f, 0.0f, 15.0f });
        addSubProcessor (&cutShelf);
        addSubProcessor (&liftShelf);
    }

    VolumeControl57::VolumeControl57()
        : VolumeControl (3.5f),
          band (std::make_unique<CMModelARSmooth> (-3.0f, 0.1f, 0.2f, 15000.0f)),
          post (this, { 1.0f, 3.5f, 12.0f, -9.0f, -3.0f, -9.0f })
    {
        band.addInputGainControl (this, { 1.0f, 3.5f, 12.0f, -3.0f, 0.0f, 21.0f });
        model().lowPass.addFreqControl (this, { 1.0f, 3.5f, 12.0f, 20000.0f, 15000.0f, 9000.0f });
        multiBand.addBandCompressor (band.model.get(), 20.0f, 20000.0f);
        postGain = &post;
        addSubProcessor (&multiBand);
        addSubProcessor (&post);
    }

    VolumeControl57::~VolumeControl57() = default;

    DoubledRate::DoubledRate (AmpProcessor* innerBlock) : inner (innerBlock)
    {
        // The transition spans 30 % of the higher rate around its quarter: the band
        // from 0 to the host's Nyquist frequency (a sixteenth of it) passes, its image
        // is 90 dB down, and on the way down the band that would fold onto it is 80 dB
        // down.
        resampler.addOversamplingStage (juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, 0.3f, -90.0f, 0.3f, -80.0f);
        resampler.initProcessing ((size_t) maxBlockSize);
        addSubProcessor (inner);
        inner->setSampleRate (2.0f * sampleRate);
    }

    void DoubledRate::setSampleRate (float rate)
    {
        if (std::abs (rate - sampleRate) > 1.1920929e-7f)
        {
            sampleRate = rate;
            inner->setSampleRate (2.0f * rate);
        }
        reset();
    }

    void DoubledRate::reset()
    {
        resampler.reset();
        inner->reset();
    }

    void DoubledRate::process (int numSamples, float* samples)
    {
        run (numSamples, &samples, 1);
    }

    void DoubledRate::process (int numSamples, float* const* channels)
    {
        run (numSamples, channels, 2);
    }

    void DoubledRate::run (int numSamples, float* const* channels, int numChannels) noexcept
    {
        for (int done = 0; done < numSamples; done += maxBlockSize)
        {
            const int n = std::min (maxBlockSize, numSamples - done);
            float* piece[2] { channels[0] + done, numChannels > 1 ? channels[1] + done : nullptr };
            juce::dsp::AudioBlock<float> block (piece, (size_t) numChannels, (size_t) n);
            auto up = resampler.processSamplesUp (block);
            // The inner blocks take at most maxBlockSize samples a call.
            const int total = (int) up.getNumSamples();
            for (int at = 0; at < total; at += maxBlockSize)
            {
                const int m = std::min (maxBlockSize, total - at);
                float* high[2] { up.getChannelPointer (0) + at, numChannels > 1 ? up.getChannelPointer (1) + at : nullptr };
                if (numChannels > 1)
                    inner->process (m, high);
                else
                    inner->process (m, high[0]);
            }
            resampler.processSamplesDown (block);
        }
    }
} // namespace GAMP_57

QNZuvazaAmp57D::QNZuvazaAmp57D() : master ({ 1.0f, 6.0f, 12.0f, -18.0f, 0.0f, 9.0f }, 6.0f)
{
    inputEQ.lowShelf.addGainControl (&gain, { 1.0f, 5.0f, 12.0f, -6.0f, -6.0f, 0.0f });
    inputEQ.peak.addFreqControl (&gain, { 1.0f, 5.0f, 12.0f, 50.0f, 50.0f, 60.0f });
    inputEQ.peak.addQControl (&gain, { 1.0f, 5.0f, 12.0f, 0.35f, 0.35f, 0.3f });
    inputEQ.highShelf.addGainControl (&gain, { 1.0f, 5.0f, 12.0f, 0.0f, 0.0f, 5.0f });
    for (AmpProcessor* child : std::initializer_list<AmpProcessor*> { &inputEQ, &tone, &oversampler, &master })
        addSubProcessor (child);
}

QNZuvazaAmp57D::~QNZuvazaAmp57D() = default;

void QNZuvazaAmp57D::setParam (ParamIndex index, float value)
{
    if (! QNAmpFilterSetup::knob (value, 1.0f, 12.0f))
        return;
    switch (index)
    {
        case Tone: tone.setValue (value); break;
        case Gain: gain.setValue (value); break;
        case Master: master.setValue (value); break;
        default: break;
    }
}
