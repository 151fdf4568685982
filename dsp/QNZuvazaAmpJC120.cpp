#include "QNZuvazaAmpJC120.h"
#include "QNAmpFilterSetup.h"

#include <algorithm>
#include <cmath>

namespace GAMP_JC120
{
    DistortionControl::DistortionControl()
        : SingleValueControl (0.0f),
          level (this, { 0.0f, 0.0f, 10.0f, 0.0f, 0.0f, -9.0f })
    {
        tarel.setDrive (0.0f, 0.988592f);
        QNAmpFilterSetup::biquad (shelf, QNAmpFilter::highShelf, 20000.0f, 1.0f, -9.0f);
        shelf.order = 2;
        shelf.addFreqControl (this, { 0.0f, 0.0f, 10.0f, 20000.0f, 20000.0f, 5000.0f });
        addSubProcessor (&oversampler);
        addSubProcessor (&level);
        addSubProcessor (&shelf);
    }

    void DistortionControl::setValue (float v)
    {
        if (std::isnan (v))
            return;
        storeValue (v);
        const float d = v < 0.0f ? 0.0f : v > 10.0f ? 0.8f : 0.08f * v;
        tarel.setDist (d);
        level.updateGainFromControls();
        shelf.updateFreqFromControls();
    }

    FundamentalEQ::FundamentalEQ()
    {
        QNAmpFilterSetup::biquad (lowShelf, QNAmpFilter::lowShelf, 125.0f, 0.5f, -12.0f);
        QNAmpFilterSetup::biquad (lowPeak, QNAmpFilter::peak, 200.0f, 0.5f, 5.0f);
        QNAmpFilterSetup::biquad (midPeak, QNAmpFilter::peak, 600.0f, 0.5f, -6.0f);
        QNAmpFilterSetup::biquad (highPeak, QNAmpFilter::peak, 4400.0f, 0.4f, 5.0f);
        lowPass.createLPF (44100.0f, 20000.0f, 1.0f, 2);
        trim.setCurrentAndTargetValue (0.707946f);
        for (AmpProcessor* f : std::initializer_list<AmpProcessor*> { &lowShelf, &lowPeak, &midPeak, &highPeak, &lowPass, &trim })
            addSubProcessor (f);
    }

    TrebleControl::TrebleControl() : SingleValueControl (5.0f)
    {
        QNAmpFilterSetup::biquad (shelf, QNAmpFilter::highShelf, 3000.0f, 0.5f, 0.0f);
        shelf.addGainControl (this, { 0.0f, 5.0f, 10.0f, -15.0f, 0.0f, 0.0f });
        addSubProcessor (&shelf);
    }

    VolumeControlJC120::VolumeControlJC120()
        : VolumeControl (5.0f),
          pre (this, { 0.0f, 5.0f, 10.0f, -12.0f, 0.0f, 12.0f }),
          post (this, { 0.0f, 5.0f, 10.0f, -6.0f, 0.0f, -9.0f }),
          band1 (std::make_unique<CMHKModel> (-3.0f)),
          band2 (std::make_unique<CMModel> (-3.0f)),
          band3 (std::make_unique<CMModel> (-3.0f))
    {
        band1.addOutputGainControl (this, { 0.0f, 5.0f, 10.0f, 0.0f, 0.0f, -3.0f });
        band2.addInputGainControl (this, { 0.0f, 5.0f, 10.0f, 0.0f, 0.0f, 3.0f });
        multiBand.addBandCompressor (band1.model.get(), 20.0f, 200.0f);
        multiBand.addBandCompressor (band2.model.get(), 200.0f, 3000.0f);
        multiBand.addBandCompressor (band3.model.get(), 3000.0f, 20000.0f);
        preGain = &pre;
        postGain = &post;
        addSubProcessor (&pre);
        addSubProcessor (&multiBand);
        addSubProcessor (&post);
    }

    VolumeControlJC120::~VolumeControlJC120() = default;
} // namespace GAMP_JC120

QNZuvazaAmpJC120::QNZuvazaAmpJC120() : master ({ 0.0f, 5.0f, 10.0f, -18.0f, 0.0f, 9.0f }, 5.0f)
{
    driveSwitch.addSubProcessor (&distortion);
    auto& eq = toneNetwork;
    eq.lowShelf.addGainControl (&bass, { 0.0f, 5.0f, 10.0f, -18.0f, -12.0f, -6.0f });
    eq.lowPeak.addGainControl (&bass, { 0.0f, 5.0f, 10.0f, 0.0f, 5.0f, 11.0f });
    eq.midPeak.addGainControl (&middle, { 0.0f, 5.0f, 10.0f, -15.0f, -6.0f, 0.0f });
    eq.highPeak.addGainControl (&treble, { 0.0f, 5.0f, 10.0f, 0.0f, 5.0f, 14.0f });
    chorusSwitch.addSubProcessor (&chorus);
    for (AmpProcessor* child : std::initializer_list<AmpProcessor*> { &driveSwitch, &chorusSwitch, &toneNetwork,
                                                                      &oversampler, &treble, &master })
        addSubProcessor (child);
}

QNZuvazaAmpJC120::~QNZuvazaAmpJC120() = default;

float QNZuvazaAmpJC120::speedToFrequency (float v) noexcept
{
    return std::clamp (v * 0.1f * 0.299f + 0.001f, 0.001f, 0.3f);
}

float QNZuvazaAmpJC120::depthFor (float v) noexcept
{
    return std::clamp (0.03f * v, 0.0f, 0.3f);
}

void QNZuvazaAmpJC120::setBright (bool bright)
{
    if (brightOn.exchange (bright) == bright)
        return;
    auto& eq = toneNetwork;
    struct Tuning
    {
        QNAmpFilter* filter;
        float normalHz, normalDb, brightHz, brightDb;
    };
    const Tuning tunings[] = { { &eq.lowShelf, 125.0f, -12.0f, 50.0f, -1.0f },
                               { &eq.lowPeak, 200.0f, 5.0f, 80.0f, 1.0f },
                               { &eq.midPeak, 600.0f, -6.0f, 550.0f, -7.0f },
                               { &eq.highPeak, 4400.0f, 5.0f, 6500.0f, 10.0f } };
    for (const auto& t : tunings)
    {
        t.filter->setInitFreq (bright ? t.brightHz : t.normalHz);
        t.filter->baseGainDb = bright ? t.brightDb : t.normalDb;
        t.filter->updateGainFromControls();
    }
    eq.lowPass.setInitFreq (bright ? 14000.0f : 20000.0f);
}

void QNZuvazaAmpJC120::setParam (ParamIndex index, float value)
{
    if (std::isnan (value))
        return;
    switch (index)
    {
        case Bright: setBright (value > 0.5f); return;
        case Chorus: chorusSwitch.setEnabled (std::isfinite (value) ? (std::trunc (value) > 0.0f) : value > 0.0f); return;
        default: break;
    }
    value = std::clamp (value, 0.0f, 10.0f);
    switch (index)
    {
        case Volume: volume.setValue (value); break;
        case Treble: treble.setValue (value); break;
        case Mid: middle.setValue (value); break;
        case Bass: bass.setValue (value); break;
        case Master: master.setValue (value); break;
        case Distortion:
            distortion.setValue (value);
            driveSwitch.setEnabled (value >= 0.1f);
            break;
        case Speed: chorus.setModFrequency (speedToFrequency (value)); break;
        case Depth: chorus.setModDepth (depthFor (value)); break;
        default: break;
    }
}
