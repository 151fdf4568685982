/*
 * Sets up a head whose knobs reach across its stages: bass and middle also move the input EQ, and
 * treble also moves the low-passes inside the volume stage's two bands. The six-number tables pair
 * three knob positions with the value at each. Once built, setParam() feeds the knobs, while the
 * bright setting re-tunes the input EQ.
 */
#include "QNZuvazaAmpTwinReverb.h"
#include "QNAmpFilterSetup.h"

namespace GAMP_TWIN
{
    ToneKnob::ToneKnob (int kind, float frequency) : SingleValueControl (5.5f)
    {
        QNAmpFilterSetup::biquad (filter, kind, frequency, 0.5f, 0.0f);
        addSubProcessor (&filter);
    }

    VolumeControlTwin::VolumeControlTwin()
        : VolumeControl (3.5f),
          lowBand (std::make_unique<CMModelARSmooth> (-6.0f, 0.12f, 1.2f, 3000.0f)),
          highBand (std::make_unique<CMModelARSmooth> (-6.0f, 0.15f, 1.5f, 9000.0f)),
          post (this, { 1.0f, 3.5f, 10.0f, -6.0f, 0.0f, -8.0f })
    {
        // Turning the volume up drives both bands harder and takes some level back after them: at
        // 10 the tables give +24 before the bands and -8 after, at the starting 3.5 both give 0.
        lowBand.addInputGainControl (this, { 1.0f, 3.5f, 10.0f, -3.0f, 0.0f, 24.0f });
        highBand.addInputGainControl (this, { 1.0f, 3.5f, 10.0f, -3.0f, 0.0f, 24.0f });
        multiBand.addBandCompressor (lowBand.model.get(), 20.0f, 750.0f);
        multiBand.addBandCompressor (highBand.model.get(), 750.0f, 20000.0f);
        addGainStages (nullptr, &post);
    }

    VolumeControlTwin::~VolumeControlTwin() = default;
} // namespace GAMP_TWIN

QNZuvazaAmpTwinReverb::QNZuvazaAmpTwinReverb()
    : bass (QNAmpFilter::peak, 90.0f),
      middle (QNAmpFilter::highShelf, 300.0f),
      treble (QNAmpFilter::highShelf, 300.0f),
      master ({ 1.0f, 5.5f, 10.0f, -18.0f, 0.0f, 9.0f }, 5.5f)
{
    // At the starting 5.5 the tables tied to the input EQ match its constructed tuning: 50 Hz for
    // the low shelf here, -13 dB for the peak below. Changing one side alone would shift the
    // starting sound.
    inputEQ.lowShelf.addFreqControl (&bass, { 1.0f, 5.5f, 10.0f, 300.0f, 50.0f, 50.0f });
    bass.filter.addGainControl (&bass, { 1.0f, 5.5f, 10.0f, -3.0f, 0.0f, 9.0f });
    inputEQ.peak.addGainControl (&middle, { 1.0f, 5.5f, 10.0f, -21.0f, -13.0f, -5.0f });
    middle.filter.addGainControl (&middle, { 1.0f, 5.5f, 10.0f, -6.0f, 0.0f, 6.0f });
    treble.filter.addGainControl (&treble, { 1.0f, 5.5f, 10.0f, -6.0f, 0.0f, 6.0f });
    volume.lowModel().lowPass.addFreqControl (&treble, { 1.0f, 5.5f, 10.0f, 1000.0f, 3000.0f, 20000.0f });
    volume.highModel().lowPass.addFreqControl (&treble, { 1.0f, 5.5f, 10.0f, 2500.0f, 9000.0f, 20000.0f });
    // The volume stage is not listed itself, because the oversampler wraps it and is the child
    // that runs it.
    for (AmpProcessor* child : std::initializer_list<AmpProcessor*> { &inputEQ, &oversampler, &bass, &middle, &treble, &master })
        addSubProcessor (child);
}

QNZuvazaAmpTwinReverb::~QNZuvazaAmpTwinReverb() = default;

void QNZuvazaAmpTwinReverb::setBright (bool bright)
{
    if (brightOn.exchange (bright) == bright)
        return;
    auto& eq = inputEQ;
    // The values for bright off repeat those inputEQ is constructed with, so switching off returns
    // to the starting tuning; keep the two in step.
    eq.lowShelf.setInitFreq (bright ? 20.0f : 50.0f);
    eq.lowShelf.baseGainDb = bright ? -21.0f : -18.0f;
    // The base gain is a plain field, so the gain has to be worked out again, with the attached
    // knobs, after it is written.
    eq.lowShelf.updateGainFromControls();
    eq.peak.setInitFreq (bright ? 600.0f : 450.0f);
    eq.peak.baseGainDb = bright ? -10.0f : -13.0f;
    eq.peak.updateGainFromControls();
    eq.peak.baseQ = bright ? 0.5f : 0.6f;
    eq.peak.updateQFromControls();
    eq.highShelf.setInitFreq (bright ? 4600.0f : 1800.0f);
    eq.highShelf.baseGainDb = bright ? 18.0f : 9.0f;
    eq.highShelf.updateGainFromControls();
    eq.lowPass.setInitFreq (bright ? 15000.0f : 13000.0f);
}

void QNZuvazaAmpTwinReverb::setParam (ParamIndex index, float value)
{
    // Handled before the knob range is applied: held within 1..10, an off value of 0 would become
    // 1 and read as on.
    if (index == Bright)
    {
        if (! std::isnan (value))
            setBright (value > 0.5f);
        return;
    }
    if (! QNAmpFilterSetup::knob (value, 1.0f, 10.0f))
        return;
    switch (index)
    {
        case Volume: volume.setValue (value); break;
        case Bass: bass.setValue (value); break;
        case Mid: middle.setValue (value); break;
        case Treble: treble.setValue (value); break;
        case Master: master.setValue (value); break;
        default: break;
    }
}
