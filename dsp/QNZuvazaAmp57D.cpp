#include "QNZuvazaAmp57D.h"
#include "QNAmpFilterSetup.h"

#include <algorithm>
#include <cmath>

namespace GAMP_57
{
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
        addGainStages (nullptr, &post);
    }

    VolumeControl57::~VolumeControl57() = default;

    QNPolyphaseOversampler::Design gainStageResampling() noexcept
    {
        // The third stage's transition spans 30 % of the highest rate around its
        // quarter: the band from 0 to the host's Nyquist frequency (a sixteenth of
        // it) passes, its image is 90 dB down, and on the way down the band that
        // would fold onto it is 80 dB down.
        return QNPolyphaseOversampler::Design::maximumQuality (2).then ({ 0.3f, -90.0f, 0.3f, -80.0f });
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
