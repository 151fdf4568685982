/*
 * Builds the Lead 800 chain and runs it in frames, with a bass path beside the main one. Each
 * frame is copied before the input EQ alters it; the main path goes through input EQ, middle peak,
 * oversampled preamp and post EQ switch while the copy goes through the bass boost. The two are
 * summed ahead of the master, which therefore scales both. Knobs act through curves of three
 * positions and three values, and several of them move stages in more than one place. The dry
 * buffers are shared by the mono and stereo paths and hold one frame per channel.
 */
#include "QNZuvazaAmpJCM800.h"
#include "QNAmpFilterSetup.h"
#include "QNBlockFrames.h"
#include "QNVectorOps.h"

#include <algorithm>
#include <cmath>

namespace GAMP_JCM800
{
    MiddleControl::MiddleControl() : SingleValueControl (5.0f)
    {
        QNAmpFilterSetup::biquad (peak, QNAmpFilter::peak, 1000.0f, 0.75f, 0.0f);
        peak.addGainControl (this, { 0.0f, 5.0f, 10.0f, -9.0f, 0.0f, 12.0f });
        addSubProcessor (&peak);
    }

    // Band 3 must stay a CMModelARSmooth and band 4 a CMHKModelARSmooth: model3() and model4()
    // cast the stored models to these types without a check.
    VolumeControlJCM800::VolumeControlJCM800()
        : VolumeControl (2.5f),
          pre (this, { 0.0f, 2.5f, 10.0f, -3.0f, 0.0f, 39.0f }),
          post (this, { 0.0f, 2.5f, 10.0f, -12.0f, -6.0f, -10.0f }),
          band1 (std::make_unique<CMHKModel> (-9.0f)),
          band2 (std::make_unique<CMModelARSmooth> (-9.0f, 0.01f, 0.1f, 3000.0f)),
          band3 (std::make_unique<CMModelARSmooth> (-9.0f, 0.015f, 0.15f, 9000.0f)),
          band4 (std::make_unique<CMHKModelARSmooth> (-9.0f, 0.02f, 0.2f, true, 9000.0f))
    {
        // The band gains below are 0 dB at both 0 and 2.5, so the balance between the bands shifts
        // just in the upper part of the knob. Lower down, the pre and post gains do the work.
        band1.addOutputGainControl (this, { 0.0f, 2.5f, 10.0f, 0.0f, 0.0f, -9.0f });
        band2.addInputGainControl (this, { 0.0f, 2.5f, 10.0f, 0.0f, 0.0f, 3.0f });
        band2.addOutputGainControl (this, { 0.0f, 2.5f, 10.0f, 0.0f, 0.0f, -3.0f });
        band3.addInputGainControl (this, { 0.0f, 2.5f, 10.0f, 0.0f, 0.0f, 3.0f });
        band3.addOutputGainControl (this, { 0.0f, 2.5f, 10.0f, 0.0f, 0.0f, 5.0f });
        band4.addOutputGainControl (this, { 0.0f, 2.5f, 10.0f, 0.0f, 0.0f, -9.0f });
        // The bands meet at 125, 500 and 2000 Hz, each upper edge being the next lower one; move
        // such a pair together.
        multiBand.addBandCompressor (band1.model.get(), 20.0f, 125.0f);
        multiBand.addBandCompressor (band2.model.get(), 125.0f, 500.0f);
        multiBand.addBandCompressor (band3.model.get(), 500.0f, 2000.0f);
        multiBand.addBandCompressor (band4.model.get(), 2000.0f, 20000.0f);
        addGainStages (&pre, &post);
    }

    VolumeControlJCM800::~VolumeControlJCM800() = default;

    PostEQ::PostEQ()
    {
        QNAmpFilterSetup::biquad (peak, QNAmpFilter::peak, 1500.0f, 1.0f, 3.0f);
        addSubProcessor (&peak);
    }

    BassBoost::BassBoost()
    {
        // The filters come after the saturating core, so they also limit what the saturation adds,
        // leaving roughly 60 to 270 Hz.
        highPass.createHPF (44100.0f, 60.0f, 1.0f, 4);
        lowPass.createLPF (44100.0f, 270.0f, 1.0f, 6);
        addSubProcessor (&core);
        addSubProcessor (&highPass);
        addSubProcessor (&lowPass);
    }
} // namespace GAMP_JCM800

QNZuvazaAmpJCM800::QNZuvazaAmpJCM800()
    : master ({ 0.0f, 5.0f, 10.0f, -18.0f, 0.0f, 9.0f }, 5.0f),
      dryLeft ((size_t) SwitchableAmpProcessor::frameSize, 0.0f),
      dryRight ((size_t) SwitchableAmpProcessor::frameSize, 0.0f)
{
    auto& eq = inputEQ;
    // The preamp curves on this EQ hold their value from 0 to 2.5 and move above it: the low
    // shelf, for example, stays at 100 Hz and then falls to 40 Hz at 10.
    eq.lowShelf.addFreqControl (&preamp, { 0.0f, 2.5f, 10.0f, 100.0f, 100.0f, 40.0f });
    eq.lowShelf.addGainControl (&preamp, { 0.0f, 2.5f, 10.0f, -24.0f, -24.0f, -12.0f });
    eq.peak.addFreqControl (&preamp, { 0.0f, 2.5f, 10.0f, 300.0f, 300.0f, 150.0f });
    eq.peak.addGainControl (&preamp, { 0.0f, 2.5f, 10.0f, -5.0f, -5.0f, 4.0f });
    eq.highShelf.addFreqControl (&preamp, { 0.0f, 2.5f, 10.0f, 650.0f, 650.0f, 350.0f });
    eq.lowPass.addFreqControl (&preamp, { 0.0f, 2.5f, 10.0f, 3500.0f, 3500.0f, 1500.0f });
    // The low shelf and the peak now follow two knobs. Both curves of a filter have the same
    // middle value, -24 dB here and -5 dB for the peak, which is also its gain in inputEQ.
    eq.lowShelf.addGainControl (&bass, { 0.0f, 5.0f, 10.0f, -48.0f, -24.0f, -12.0f });
    eq.peak.addGainControl (&bass, { 0.0f, 5.0f, 10.0f, -9.0f, -5.0f, 1.0f });
    eq.highShelf.addGainControl (&treble, { 0.0f, 5.0f, 10.0f, 3.0f, 12.0f, 21.0f });
    // Treble works on both sides of the clipping: on the high shelf ahead of the preamp and on the
    // output of its third band.
    preamp.band3.addOutputGainControl (&treble, { 0.0f, 5.0f, 10.0f, 0.0f, 5.0f, 9.0f });
    const GainHelperV2 presenceCurve { 0.0f, 5.0f, 10.0f, 2000.0f, 9000.0f, 20000.0f };
    // Presence moves the low-passes inside the two upper bands, from 2000 Hz at 0 over 9000 Hz at
    // 5 to 20000 Hz at 10.
    preamp.model3().lowPass.addFreqControl (&presence, presenceCurve);
    preamp.model4().lowPass.addFreqControl (&presence, presenceCurve);

    auto& coreWrap = bassBoost.core.wrap;
    coreWrap.addOutputGainControl (&preamp, { 0.0f, 2.5f, 10.0f, -30.0f, -24.0f, -9.0f });
    coreWrap.addOutputGainControl (&bass, { 0.0f, 5.0f, 10.0f, -39.0f, -16.0f, -10.0f });
    coreWrap.distControls.push_back ({ &preamp, GainHelperV2 { 0.0f, 2.5f, 10.0f, 0.0f, 0.0f, 1.0f }.relative() });
    // The distortion curve was put straight into the wrap's list, so the wrap is made a target of
    // the preamp knob here and then updated once to start from the present knob values.
    preamp.addTarget (&coreWrap);
    coreWrap.updateFromControls();

    postEQSwitch.addSubProcessor (&postEQ);
    // Being added here does not put a stage into the signal: processFrame() calls the stages by
    // name, and bassBoost, last in this list, runs on the dry copy. A new stage needs both places.
    for (AmpProcessor* child : std::initializer_list<AmpProcessor*> { &inputEQ, &middle, &oversampler, &postEQSwitch,
                                                                      &master, &bassBoost })
        addSubProcessor (child);
}

QNZuvazaAmpJCM800::~QNZuvazaAmpJCM800() = default;

// n must not exceed frameSize, the length of the dry buffers; process() sees to that.
void QNZuvazaAmpJCM800::processFrame (int n, float* x)
{
    float* dry = dryLeft.data();
    // Copied first, because the stages below work in place and would leave nothing of the input
    // for the bass path.
    QNVectorOps::copy (dry, x, n);
    inputEQ.process (n, x);
    middle.process (n, x);
    oversampler.process (n, x);
    postEQSwitch.process (n, x);
    bassBoost.process (n, dry);
    QNVectorOps::add (x, dry, n);
    master.process (n, x);
}

void QNZuvazaAmpJCM800::processFrame (int n, float* const* channels)
{
    float* dry[2] = { dryLeft.data(), dryRight.data() };
    QNVectorOps::copy (dry[0], channels[0], n);
    QNVectorOps::copy (dry[1], channels[1], n);
    inputEQ.process (n, channels);
    middle.process (n, channels);
    oversampler.process (n, channels);
    postEQSwitch.process (n, channels);
    bassBoost.process (n, dry);
    QNVectorOps::add (channels[0], dry[0], n);
    QNVectorOps::add (channels[1], dry[1], n);
    master.process (n, channels);
}

void QNZuvazaAmpJCM800::process (int n, float* x)
{
    // The buffers are sized at construction, so a longer block is split rather than the buffers
    // grown: 1200 samples take at least three frames of up to 512.
    forEachFrame (n, x, SwitchableAmpProcessor::frameSize, [this] (int k, float* frame) { processFrame (k, frame); });
}

void QNZuvazaAmpJCM800::process (int n, float* const* channels)
{
    forEachFrame (n, channels, 2, SwitchableAmpProcessor::frameSize, [this] (int k, float* const* frame) { processFrame (k, frame); });
}

void QNZuvazaAmpJCM800::setParam (ParamIndex index, float value)
{
    // NaN would pass through the clamp unchanged and reach the knobs.
    if (std::isnan (value))
        return;
    // Handled apart from the knobs, as the switch below has no case for it; exactly 0.5 leaves the
    // post EQ off.
    if (index == PostEQEnabled)
    {
        postEQSwitch.setEnabled (value > 0.5f);
        return;
    }
    value = std::clamp (value, 0.0f, 10.0f);
    switch (index)
    {
        case Preamp: preamp.setValue (value); break;
        case Bass: bass.setValue (value); break;
        case Mid: middle.setValue (value); break;
        case Treble: treble.setValue (value); break;
        case Presence: presence.setValue (value); break;
        case Master: master.setValue (value); break;
        default: break;
    }
}
