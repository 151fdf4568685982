/*
 * Carries audio through a tree of blocks that work in place: containers run their children in
 * order, and filters, gains and compressors take their settings from knobs. A knob stores its
 * value and has its targets recompute from base values plus curve offsets; filters post the result
 * and pick it up at the start of a later block. Enabling, node changes and amp choice are likewise
 * requested first and applied while processing, with a crossfade once sound has run. The amp
 * module ties this together: pedal, amp, microphones, room and direct path, mixed into the output.
 */
#include "QNAmpModule.h"
#include "QNBlockFrames.h"
#include "QNDI.h"
#include "QNMicCab.h"
#include "QNRoomEffect.h"
#include "QNVectorOps.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

// Every block has a mono and a stereo process(). Where the two do the same
// work, one body serves both: it takes the buffers as channels (one or two)
// and calls the next block through the process() of the same channel count.
namespace
{
/** The mono or the stereo process() of a block, by channel count. */
void runBlock (AmpProcessor& block, int numSamples, float* const* channels, int numChannels)
{
    if (numChannels == 1)
        block.process (numSamples, channels[0]);
    else
        block.process (numSamples, channels);
}

/** Moves a crossfade on by the k samples just mixed, ending it when none were. */
void finishFadeStep (QNCrossFade& fade, int k) noexcept
{
    fade.advance (k);
    if (k == 0)
        fade.stop();
}

/** Registers a knob's curve with a block and makes the block one of the knob's targets. */
void addControlCurve (std::vector<ControlCurve>& curves, SingleValueControl* control, GainHelperV2 curve,
                      AmpProcessor* target)
{
    curves.push_back ({ control, curve });
    if (control != nullptr)
        control->addTarget (target);
}
} // namespace

//==============================================================================
void AmpProcessor::process (int numSamples, float* samples)
{
    processChannels (numSamples, &samples, 1);
}

void AmpProcessor::process (int numSamples, float* const* channels)
{
    processChannels (numSamples, channels, 2);
}

void AmpProcessor::processChannels (int numSamples, float* const* channels, int numChannels)
{
    processChildren (numSamples, channels, numChannels);
}

void AmpProcessor::processChildren (int numSamples, float* const* channels, int numChannels)
{
    // Each child overwrites the buffers with its output, which is the next child's input, so list
    // order is signal order.
    for (auto* child : children)
        runBlock (*child, numSamples, channels, numChannels);
}

void AmpProcessor::setSampleRate (float rate)
{
    if (rate == sampleRate)
        return;
    sampleRate = rate;
    for (auto* child : children)
        child->setSampleRate (rate);
}

void AmpProcessor::reset()
{
    for (auto* child : children)
        child->reset();
}

void AmpProcessor::addSubProcessor (AmpProcessor* child)
{
    if (child == nullptr)
        return;
    // The list holds plain pointers, so a child must outlive its parent's use of it. Adding a
    // child elsewhere later replaces its parent pointer but leaves it in the earlier list.
    children.push_back (child);
    child->parent = this;
}

//==============================================================================
QNAmpGain::QNAmpGain() noexcept : QNRampedValue (1.0f, 4410)
{
}

void QNAmpGain::process (int numSamples, float* samples)
{
    apply (numSamples, &samples, 1);
}

void QNAmpGain::process (int numSamples, float* const* channels)
{
    apply (numSamples, channels, 2);
}

void QNAmpGain::apply (int numSamples, float* const* channels, int numChannels) noexcept
{
    if (numSamples <= 0)
        return;
    syncTarget();
    if (! isSmoothing())
    {
        const float g = getAppliedTarget();
        if (g != 1.0f)
            for (int c = 0; c < numChannels; ++c)
                QNVectorOps::multiply (channels[c], g, numSamples);
        return;
    }
    for (int i = 0; i < numSamples; ++i)
    {
        // Drawn once per sample and shared by the channels; drawing it per channel would halve the
        // ramp's length in stereo and set the sides apart.
        const float g = getNextValue();
        for (int c = 0; c < numChannels; ++c)
            channels[c][i] *= g;
    }
}

void QNAmpGain::setSampleRate (float rate)
{
    sampleRate = rate;
    // A ramp lasts 0.1 s, so 44100 Hz gives the constructor's 4410 samples and 48000 Hz gives
    // 4800.
    setRampLength (rampSamplesFor (rate, 0.1f));
}

//==============================================================================
void SingleValueControl::setValue (float v)
{
    storeValue (v);
    for (auto* target : targets)
    {
        // Targets of other types are passed over. A filter recomputes frequency, gain and Q
        // together, so a knob that drives two of them causes one design.
        if (auto* f = dynamic_cast<QNAmpFilter*> (target))
            f->updateFromControls();
        else if (auto* cw = dynamic_cast<QNAmpCompressorWrap*> (target))
            cw->updateFromControls();
        else if (auto* gw = dynamic_cast<QNAmpGainWrap*> (target))
            gw->updateGainFromControls();
    }
}

void SingleValueControl::addTarget (AmpProcessor* target)
{
    if (std::find (targets.begin(), targets.end(), target) == targets.end())
        targets.push_back (target);
}

//==============================================================================
static float sumLinear (const std::vector<ControlCurve>& records) noexcept
{
    float sum = 0.0f;
    for (const auto& r : records)
        if (r.control != nullptr)
            sum += r.curve.linear (r.control->getValue());
    return sum;
}

static float sumLogarithmicOffsets (const std::vector<ControlCurve>& records) noexcept
{
    // Curves here hold absolute values, so y1 is taken off to leave an offset from the base. With
    // a base and y1 of 750 and a reading of 3000 the offset is 2250, and the result 3000.
    float sum = 0.0f;
    for (const auto& r : records)
        if (r.control != nullptr)
            sum += r.curve.logarithmic (r.control->getValue()) - r.curve.y1;
    return sum;
}

// The base takes the curve's y1 and the record its relative form, so the two add up to the curve's
// own reading.
QNAmpGainWrap::QNAmpGainWrap (SingleValueControl* control, GainHelperV2 curve)
    : baseGainDb (curve.y1)
{
    addSubProcessor (&gain);
    addGainControl (control, curve);
}

void QNAmpGainWrap::addGainControl (SingleValueControl* control, GainHelperV2 curve)
{
    addControlCurve (controls, control, curve.relative(), this);
    updateGainFromControls();
}

float QNAmpGainWrap::computeGainDb() const noexcept
{
    return baseGainDb + sumLinear (controls);
}

void QNAmpGainWrap::updateGainFromControls()
{
    // Contributions add up in dB and are turned into a factor last: a base of 6 dB and offsets of
    // 3 and -1 dB give 8 dB.
    gain.setTargetValue (QNVectorOps::dbToGain (computeGainDb()));
}

//==============================================================================
MasterControl::MasterControl (GainHelperV2 curve, float initialValue)
    : SingleValueControl (initialValue),
      gainWrap (this, curve),
      storedCurve (curve.relative())
{
    addSubProcessor (&gainWrap.gain);
}

void MasterControl::setValue (float v)
{
    // Updates its own gain directly and does not go through the target list, so another block hung
    // on this knob would not follow.
    storeValue (v);
    gainWrap.updateGainFromControls();
}

void MasterControl::setExtraGain (float db)
{
    if (gainWrap.controls.empty())
        return;
    // The shift starts from the stored curve, not the present one, so calls do not pile up: 3 dB
    // and then 6 dB leave 6 dB, and 0 dB restores the unshifted curve.
    gainWrap.controls.front().curve = db == 0.0f ? storedCurve : storedCurve.shifted (db);
    gainWrap.updateGainFromControls();
}

//==============================================================================
void QNAmpCompressorBasic::setThreshold (float db)
{
    threshold.setTargetValue (QNVectorOps::dbToGain (db));
}

void QNAmpCompressorBasic::setDist (float)
{
}

void QNAmpCompressorBasic::setSampleRate (float rate)
{
    // The input and output gains keep their 4410-sample ramps at every rate:
    // containers may apply them at another rate than the model runs at.
    AmpProcessor::setSampleRate (rate);
}

QNAmpCompressorWrap::QNAmpCompressorWrap (std::unique_ptr<QNAmpCompressorBasic> newModel)
    : model (std::move (newModel))
{
}

void QNAmpCompressorWrap::addInputGainControl (SingleValueControl* control, GainHelperV2 curve)
{
    addControlCurve (inputControls, control, curve.relative(), this);
    updateInputGain();
}

void QNAmpCompressorWrap::addOutputGainControl (SingleValueControl* control, GainHelperV2 curve)
{
    addControlCurve (outputControls, control, curve.relative(), this);
    updateOutputGain();
}

void QNAmpCompressorWrap::updateInputGain()
{
    // Recomputed from inputBaseDb on an update, so a gain set directly on the model lasts only if
    // its base is set too, as the HM2 pedal does.
    if (model != nullptr)
        model->inputGain.setTargetValue (QNVectorOps::dbToGain (model->inputBaseDb + sumLinear (inputControls)));
}

void QNAmpCompressorWrap::updateOutputGain()
{
    if (model != nullptr)
        model->outputGain.setTargetValue (QNVectorOps::dbToGain (model->outputBaseDb + sumLinear (outputControls)));
}

void QNAmpCompressorWrap::updateFromControls()
{
    if (model == nullptr)
        return;
    updateInputGain();
    updateOutputGain();
    model->setDist (model->distBase + sumLinear (distControls));
}

//==============================================================================
QNAmpDesignFilter::QNAmpDesignFilter (std::unique_ptr<Dsp::Filter> newDesign) : design (std::move (newDesign))
{
}

static void setDesignParameters (Dsp::Filter& design, std::initializer_list<std::pair<int, double>> values)
{
    // Starting from the defaults means that a parameter not in the list goes back to its default
    // on each call.
    auto params = design.getDefaultParams();
    for (const auto& [id, v] : values)
    {
        const int index = design.findParamId (id);
        // Ids the design does not have are skipped, so callers can pass a Q to designs without
        // one.
        if (index >= 0)
            params[index] = v;
    }
    design.setParams (params);
}

void QNAmpLHPFilter::setParameters (float rate, int filterOrder, float f, float newQ)
{
    setDesignParameters (*design, { { Dsp::idSampleRate, rate }, { Dsp::idOrder, filterOrder },
                                     { Dsp::idFrequency, f }, { Dsp::idQ, newQ } });
}

using SmoothedHighPass = Dsp::SmoothedFilterDesign<Dsp::Butterworth::Design::HighPass<6>, 2, Dsp::DirectFormII>;

QNAmpLPF::QNAmpLPF() : QNAmpLHPFilter (std::make_unique<QNSmoothedLowPass> (2048)) {}
// The 2048 is the glide length in samples: new parameters are approached over that many samples
// rather than jumped to.
QNAmpHPF::QNAmpHPF() : QNAmpLHPFilter (std::make_unique<SmoothedHighPass> (2048)) {}
// bandDesign points into the object that design owns; the base class is initialised first, so
// design is already filled here.
QNAmpBPF::QNAmpBPF()
    : QNAmpDesignFilter (std::make_unique<QNSmoothedBandPass> (2048)),
      bandDesign (static_cast<QNSmoothedBandPass*> (design.get()))
{
}

void QNAmpBPF::setBandParameters (float rate, int filterOrder, float centre, float bandwidth)
{
    setDesignParameters (*design, { { Dsp::idSampleRate, rate }, { Dsp::idOrder, filterOrder },
                                     { Dsp::idFrequency, centre }, { Dsp::idBandwidth, bandwidth } });
}

//==============================================================================
template <typename Made>
void QNAmpFilter::adopt (std::unique_ptr<Made> made) noexcept
{
    // The typed pointers are views of the one object filter owns. They are cleared first so that
    // none is left pointing at the old filter, and a low-pass then sets two of them.
    butterworth = nullptr;
    lowPass = nullptr;
    biquad = nullptr;
    bandPass = nullptr;
    if constexpr (std::is_base_of_v<QNAmpLHPFilter, Made>)
        butterworth = made.get();
    if constexpr (std::is_same_v<Made, QNAmpLPF>)
        lowPass = made.get();
    if constexpr (std::is_same_v<Made, BiquadFilter>)
        biquad = made.get();
    if constexpr (std::is_same_v<Made, QNAmpBPF>)
        bandPass = made.get();
    filter = std::move (made);
    // The new filter already carries the current values; a design still waiting was meant for the
    // old one.
    hasPending.store (false);
}

void QNAmpFilter::createButterworth (int newKind, float rate, float f, int filterOrder)
{
    sampleRate = rate;
    kind = newKind;
    order = filterOrder;
    frequency = baseFrequency = f;
    gainDb = 0.0f;
    q = baseQ = 1.0f;
    const auto build = [this] (auto made)
    {
        made->setParameters (sampleRate, order, frequency, q);
        adopt (std::move (made));
    };
    if (newKind == butterworthLowPass)
        build (std::make_unique<QNAmpLPF>());
    else
        build (std::make_unique<QNAmpHPF>());
}

// The unnamed third argument is ignored: createButterworth sets Q to 1 whatever is passed.
void QNAmpFilter::createLPF (float rate, float f, float, int filterOrder)
{
    createButterworth (butterworthLowPass, rate, f, filterOrder);
}

void QNAmpFilter::createHPF (float rate, float f, float, int filterOrder)
{
    createButterworth (butterworthHighPass, rate, f, filterOrder);
}

// Frequency, Q and gain must be set beforehand, as QNAmpFilterSetup::biquad does, since they go
// straight into the new filter.
void QNAmpFilter::createBiquad (int biquadKind, float rate)
{
    // The cast below needs these enumerators to have the same numbers as RBJFilterType, and the
    // clamp needs the shelves at the two ends of the range.
    kind = juce::jlimit ((int) lowShelf, (int) highShelf, biquadKind);
    sampleRate = rate;
    auto made = std::make_unique<BiquadFilter> (2);
    made->prepare ((RBJFilterType) kind, sampleRate, frequency, q, gainDb);
    adopt (std::move (made));
}

void QNAmpFilter::createBPF (float rate, float lowerEdge, float upperEdge)
{
    kind = butterworthBandPass;
    sampleRate = rate;
    order = 6;
    frequency = lowerEdge;
    upperFrequency = upperEdge;
    q = 1.0f;
    auto made = std::make_unique<QNAmpBPF>();
    // The design wants centre and width instead of edges: 100 and 5000 Hz become 2550 and 4900 Hz.
    made->setBandParameters (sampleRate, order, (frequency + upperFrequency) * 0.5f, upperFrequency - frequency);
    adopt (std::move (made));
}

void QNAmpFilter::addFreqControl (SingleValueControl* control, GainHelperV2 curve)
{
    // Stored whole, unlike a gain curve: the logarithmic reading needs the real values, and y1 is
    // taken off only afterwards.
    addControlCurve (frequencyControls, control, curve, this);
    updateFreqFromControls();
}

void QNAmpFilter::addGainControl (SingleValueControl* control, GainHelperV2 curve)
{
    addControlCurve (gainControls, control, curve.relative(), this);
    updateGainFromControls();
}

void QNAmpFilter::addQControl (SingleValueControl* control, GainHelperV2 curve)
{
    addControlCurve (qControls, control, curve, this);
    updateQFromControls();
}

void QNAmpFilter::setInitFreq (float f)
{
    baseFrequency = f;
    updateFreqFromControls();
}

void QNAmpFilter::updateFreqFromControls()
{
    changeFreq (baseFrequency + sumLogarithmicOffsets (frequencyControls));
}

void QNAmpFilter::updateQFromControls()
{
    changeQ (baseQ + sumLogarithmicOffsets (qControls));
}

void QNAmpFilter::updateGainFromControls()
{
    gainDb = baseGainDb + sumLinear (gainControls);
    // Only shelves and peaks use the gain, so a Butterworth filter keeps its design; the test
    // relies on their enumerators being adjacent.
    if (kind >= lowShelf && kind <= highShelf)
        postDesign (currentDesign (false));
}

void QNAmpFilter::updateFromControls()
{
    frequency = juce::jlimit (20.0f, 20000.0f, baseFrequency + sumLogarithmicOffsets (frequencyControls));
    gainDb = baseGainDb + sumLinear (gainControls);
    q = baseQ + sumLogarithmicOffsets (qControls);
    if (kind != butterworthBandPass)
        postDesign (currentDesign (false));
}

void QNAmpFilter::changeFreq (float f)
{
    // jlimit would not catch NaN, as comparisons with it are false, so it is mapped to 20 Hz
    // first; 25000 Hz becomes 20000 Hz.
    frequency = std::isnan (f) ? 20.0f : juce::jlimit (20.0f, 20000.0f, f);
    if (kind != butterworthBandPass)
        postDesign (currentDesign (false));
}

void QNAmpFilter::changeQ (float newQ)
{
    q = newQ;
    if (kind != butterworthBandPass)
        postDesign (currentDesign (false));
}

QNAmpFilter::Design QNAmpFilter::currentDesign (bool bandPassRedesign) const noexcept
{
    return Design { kind, sampleRate, frequency, upperFrequency, q, gainDb, order, bandPassRedesign };
}

void QNAmpFilter::postDesign (const Design& d) noexcept
{
    // A single slot holding a complete design: a second change before the next block replaces the
    // first and loses nothing.
    const juce::SpinLock::ScopedLockType lock (pendingLock);
    pending = d;
    hasPending.store (true);
}

void QNAmpFilter::applyPendingDesign() noexcept
{
    if (! hasPending.load())
        return;
    Design d;
    {
        // Tried, not waited for, so that a knob change cannot hold up the audio. On failure
        // hasPending stays set.
        const juce::SpinLock::ScopedTryLockType lock (pendingLock);
        if (! lock.isLocked())
            return; // a knob change is being written; take it next block
        d = pending;
        // Cleared under the lock along with the copy; clearing it later could wipe out the flag of
        // a newer design.
        hasPending.store (false);
    }
    // Done after the lock is released, so computing coefficients does not keep a knob change
    // waiting.
    install (d);
}

void QNAmpFilter::install (const Design& d) noexcept
{
    if (filter == nullptr)
        return;
    // The typed pointers double as a check: a design whose kind does not fit the filter in place
    // is dropped. Both Butterworth kinds share a case, as the object itself decides between them.
    switch (d.kind)
    {
        case lowShelf:
        case peak:
        case highShelf:
            if (biquad != nullptr)
                biquad->prepare ((RBJFilterType) d.kind, d.rate, d.frequency, d.q, d.gainDb);
            break;
        case butterworthHighPass:
        case butterworthLowPass:
            if (butterworth != nullptr)
                butterworth->setParameters (d.rate, d.order, d.frequency, d.q);
            break;
        case butterworthBandPass:
            // Only setSampleRate sets this flag; designs posted by knobs leave a band-pass alone.
            if (! d.bandPassRedesign)
                break;
            if (bandPass != nullptr)
                bandPass->setBandParameters (d.rate, d.order, (d.frequency + d.upper) * 0.5f, d.upper - d.frequency);
            break;
        default:
            break;
    }
}

void QNAmpFilter::setSampleRate (float rate)
{
    sampleRate = rate;
    if (filter == nullptr)
        return;
    // A waiting design carries the old rate and would undo this change at the next block; the
    // current fields hold its other values anyway.
    hasPending.store (false);
    install (currentDesign (true));
    filter->reset();
}

void QNAmpFilter::reset()
{
    applyPendingDesign();
    if (filter != nullptr)
        filter->reset();
}

void QNAmpFilter::process (int numSamples, float* samples)
{
    applyPendingDesign();
    if (filter != nullptr && numSamples > 0)
        filter->processMono (numSamples, samples);
}

void QNAmpFilter::process (int numSamples, float* const* channels)
{
    applyPendingDesign();
    if (filter != nullptr && numSamples > 0)
        filter->process (numSamples, channels);
}

//==============================================================================
SwitchableAmpProcessor::SwitchableAmpProcessor (bool)
    : scratchLeft ((size_t) frameSize), scratchRight ((size_t) frameSize)
{
}

void SwitchableAmpProcessor::setEnabled (bool on)
{
    requestedEnabled.store (on);
}

void SwitchableAmpProcessor::applyRequestedState() noexcept
{
    // The request is looked at once per block. The first block adopts it without a fade, as
    // nothing has sounded yet to fade from.
    const bool on = requestedEnabled.load();
    const bool first = ! sounded;
    sounded = true;
    if (on == enabled)
        return;
    enabled = on;
    if (first)
        return;
    crossFade.start();
    if (! on)
        resetDone = false;
}

void SwitchableAmpProcessor::processChannels (int numSamples, float* const* channels, int numChannels)
{
    applyRequestedState();
    // Cut to frameSize because the scratch buffers used for fading are that long.
    forEachFrame (numSamples, channels, numChannels, frameSize,
                  [this, numChannels] (int n, float* const* frame)
                  {
                      if (numChannels == 1)
                          processFrame (n, frame[0]);
                      else
                          processFrame (n, frame);
                  });
}

bool SwitchableAmpProcessor::processWithoutFade (int numSamples, float* const* channels, int numChannels)
{
    // Returns true when the frame is finished. While off, the samples pass unchanged, and the
    // children are reset once so that old tails are not heard when it is switched on again.
    if (crossFade.isRunning())
        return false;

    if (enabled)
        processChildren (numSamples, channels, numChannels);
    else if (! resetDone)
    {
        resetDone = true;
        reset();
    }
    return true;
}

void SwitchableAmpProcessor::processFrame (int numSamples, float* samples)
{
    processFadingFrame (numSamples, &samples, 1);
}

void SwitchableAmpProcessor::processFrame (int numSamples, float* const* channels)
{
    processFadingFrame (numSamples, channels, 2);
}

void SwitchableAmpProcessor::processFadingFrame (int numSamples, float* const* channels, int numChannels)
{
    numSamples = std::min (numSamples, frameSize);
    if (numSamples <= 0 || processWithoutFade (numSamples, channels, numChannels))
        return;

    float* scratch[2] = { scratchLeft.data(), scratchRight.data() };
    for (int c = 0; c < numChannels; ++c)
        QNVectorOps::copy (scratch[c], channels[c], numSamples);
    // After this, scratch holds the side faded towards and channels the side faded from: switching
    // on, the children work in scratch; switching off, in channels, with the dry signal kept in
    // scratch.
    processChildren (numSamples, enabled ? scratch : channels, numChannels);
    const int from = crossFade.position.load();
    int k = 0;
    for (int c = 0; c < numChannels; ++c)
        k = crossFade.mixChannel (scratch[c], channels[c], numSamples, from);
    finishFadeStep (crossFade, k);
}

void SwitchableAmpProcessor::setSampleRate (float rate)
{
    crossFade.setSampleRate (rate);
    AmpProcessor::setSampleRate (rate);
}

void SwitchableAmpProcessor::reset()
{
    AmpProcessor::reset();
    crossFade.stop();
}

//==============================================================================
AudioNodeSwitcher::AudioNodeSwitcher()
    : scratchLeft ((size_t) SwitchableAmpProcessor::frameSize),
      scratchRight ((size_t) SwitchableAmpProcessor::frameSize)
{
}

void AudioNodeSwitcher::start (AmpProcessor* newOne, AmpProcessor* oldOne) noexcept
{
    newNode = newOne;
    oldNode = oldOne;
    // Restarting at 0 gives the new node a warm-up, in which it runs unheard so that its filters
    // fill before the fade.
    warmupPosition.exchange (0);
    crossFade.start();
}

void AudioNodeSwitcher::setSampleRate (float rate)
{
    warmupLength = QNRampedValue::rampSamplesFor (rate, 0.1f);
    crossFade.setSampleRate (rate);
}

int AudioNodeSwitcher::fadeStart (int numSamples) noexcept
{
    // Gives the sample at which the fade begins in this chunk. With a warm-up of 4410, a position
    // of 4300 and a chunk of 256, r is 110: the first 110 samples stay with the old node and 146
    // are mixed.
    const int pos = warmupPosition.load();
    if (pos < 0)
        return 0;
    const int r = warmupLength - pos;
    if (r > numSamples)
    {
        warmupPosition.fetch_add (numSamples);
        return numSamples + 1; // still warming up: the old node alone
    }
    warmupPosition.exchange (-1);
    return std::max (0, r);
}

void AudioNodeSwitcher::processChunk (int numSamples, float* const* channels, int numChannels)
{
    float* scratch[2] = { scratchLeft.data(), scratchRight.data() };
    // Both nodes need the same input, so it is copied before the old node overwrites channels.
    // During warm-up channels is then already the finished output.
    for (int c = 0; c < numChannels; ++c)
        QNVectorOps::copy (scratch[c], channels[c], numSamples);
    if (newNode != nullptr)
        runBlock (*newNode, numSamples, scratch, numChannels);
    if (oldNode != nullptr)
        runBlock (*oldNode, numSamples, channels, numChannels);

    const int start = fadeStart (numSamples);
    if (start > numSamples)
        return;
    const int m = numSamples - start;
    const int from = crossFade.position.load();
    int k = 0;
    for (int c = 0; c < numChannels; ++c)
        k = crossFade.mixChannel (scratch[c] + start, channels[c] + start, m, from);
    finishFadeStep (crossFade, k);
}

void AudioNodeSwitcher::processChannels (int numSamples, float* const* channels, int numChannels)
{
    forEachFrame (numSamples, channels, numChannels, SwitchableAmpProcessor::frameSize,
                  [this, numChannels] (int n, float* const* chunk) { processChunk (n, chunk, numChannels); });
}

//==============================================================================
SwitchableNodes::SwitchableNodes (const std::vector<AmpProcessor*>& nodeList) : nodes (nodeList)
{
}

void SwitchableNodes::selectNode (int index)
{
    if (nodes.empty())
        return;
    index = juce::jlimit (0, (int) nodes.size() - 1, index);
    selected.store (index);
    pendingIndex.store (index);
}

void SwitchableNodes::applyPendingSelection() noexcept
{
    // The exchange takes a request exactly once and leaves -1 for none; a newer request overwrites
    // one not yet taken.
    const int index = pendingIndex.exchange (-1);
    if (index < 0 || index >= (int) nodes.size() || index == current)
        return;

    previous = current;
    if (current < 0 || current >= (int) nodes.size() || ! sounded)
    {
        current = index;
        return;
    }
    switcher.start (nodes[(size_t) index], nodes[(size_t) current]);
    current = index;
    // The old node still sounds through the fade; finishBlock resets it afterwards.
    resetDone = false;
}

void SwitchableNodes::finishBlock()
{
    // Reached only when the switcher is idle, so the reset does not cut into a fade.
    if (! resetDone && previous >= 0 && previous < (int) nodes.size())
    {
        nodes[(size_t) previous]->reset();
        resetDone = true;
    }
}

void SwitchableNodes::processChannels (int numSamples, float* const* channels, int numChannels)
{
    applyPendingSelection();
    sounded = true;
    if (switcher.isBusy())
    {
        runBlock (switcher, numSamples, channels, numChannels);
        return;
    }
    if (current >= 0)
        runBlock (*nodes[(size_t) current], numSamples, channels, numChannels);
    finishBlock();
}

void SwitchableNodes::setSampleRate (float rate)
{
    for (auto* node : nodes)
        node->setSampleRate (rate);
    switcher.setSampleRate (rate);
}

void SwitchableNodes::reset()
{
    for (auto* node : nodes)
        node->reset();
}

//==============================================================================
QNOverSamplingProcessor::QNOverSamplingProcessor (AmpProcessor* innerBlock, const QNPolyphaseOversampler::Design& design,
                                                  int innerPieceSize)
    : inner (innerBlock),
      innerPiece (juce::jlimit (maxBlockSize, design.factor() * maxBlockSize, innerPieceSize)),
      resampler (maxBlockSize, design)
{
    oversampling.clearOversamplingStages();
    for (int s = 0; s < design.numStages; ++s)
    {
        const auto& d = design.stages[s];
        oversampling.addOversamplingStage (juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, d.widthUp, d.stopbandUp,
                                           d.widthDown, d.stopbandDown);
    }
    addSubProcessor (inner);
    // addSubProcessor does not pass a rate on, so it is given here: at factor four, 44100 Hz
    // becomes 176400 Hz.
    if (inner != nullptr)
        inner->setSampleRate ((float) getFactor() * sampleRate);
}

void QNOverSamplingProcessor::runInner (float* const* up, int total, int numChannels)
{
    if (inner == nullptr)
        return;
    // Cuts the raised block to pieces the inner block takes: 64 samples at factor four make 256,
    // which a piece size of 128 splits into two calls.
    forEachFrame (total, up, numChannels, innerPiece,
                  [this, numChannels] (int n, float* const* block) { runBlock (*inner, n, block, numChannels); });
}

void QNOverSamplingProcessor::processChannels (int numSamples, float* const* channels, int numChannels)
{
    forEachFrame (numSamples, channels, numChannels, maxBlockSize,
                  [this, numChannels] (int n, float* const* chunk)
                  {
                      // The inner block must work in place, since processDown reads the
                      // resampler's own raised buffers, not an argument.
                      runInner (resampler.processUp (chunk, numChannels, n), getFactor() * n, numChannels);
                      resampler.processDown (chunk, numChannels, n);
                  });
}

void QNOverSamplingProcessor::setSampleRate (float rate)
{
    // The base version is not called: it would hand the inner block the plain rate instead of the
    // raised one.
    if (std::abs (rate - sampleRate) > 1.1920929e-7f)
    {
        sampleRate = rate;
        if (inner != nullptr)
            inner->setSampleRate ((float) getFactor() * rate);
    }
    reset();
}

void QNOverSamplingProcessor::reset()
{
    resampler.reset();
    if (inner != nullptr)
        inner->reset();
}

//==============================================================================

const juce::StringArray QNAmpModule::ampTypeStrings_ { "57 Tweed", "65 Twang", "Jazz 120",
                                                       "Lead 800", "Metal Treble", "Mesa Double" };

// Without a queue from outside the module makes its own. The reference is bound from it, so
// ownConvolutionQueue must be declared before convolutionQueue; a queue passed in must outlive the
// module.
QNAmpModule::QNAmpModule (ConvolutionQueue* queue)
    : SwitchableAmpProcessor (false),
      ownConvolutionQueue (queue == nullptr ? std::make_unique<ConvolutionQueue>() : nullptr),
      convolutionQueue (queue != nullptr ? *queue : *ownConvolutionQueue)
{
}

QNAmpModule::~QNAmpModule() = default;

void QNAmpModule::setAmpType (int type)
{
    if (type == ampTypeIndex.load())
        return;
    const int index = juce::jlimit (0, numAmpTypes - 1, type);
    ampTypeIndex.store (index);
    if (index >= 0 && ampSwitch != nullptr)
        ampSwitch->selectNode (index);
}

void QNAmpModule::setSampleRate (float rate)
{
    // At an unchanged rate only the cabinets are prepared; the fade and the meter counters keep
    // their state.
    if (rate == sampleRate)
    {
        micChannel1->prepareCabinet (rate);
        micChannel2->prepareCabinet (rate);
        return;
    }

    if (pedalSlot != nullptr)
        pedalSlot->setSampleRate (rate);
    directChannel->setSampleRate (rate);
    ampSwitch->setSampleRate (rate);
    micChannel1->setSampleRate (rate);
    micChannel2->setSampleRate (rate);
    roomChannel->setSampleRate (rate);

    windowSamples = (int) (rate / meterRate);
    clearCounters();
    crossFade.setSampleRate (rate);
    Panning::setRampLengthForRate (rate);

    sampleRate = rate;
    reset();
}

void QNAmpModule::processFrame (int n, float* const* io)
{
    n = std::min (n, frameSize);
    if (n <= 0)
        return;

    const bool meter = meteringThisBlock();
    if (meter)
    {
        feed (inputLeft, io[0], n);
        feed (inputRight, io[1], n);
    }

    const bool fading = crossFade.isRunning();
    if (! fading && ! enabled)
    {
        if (! resetDone)
        {
            resetDone = true;
            reset();
        }
        return;
    }

    float* scratch[2] = { scratchLeft.data(), scratchRight.data() };
    const float* const* dry = io;
    float* const* mixTarget = io;
    // Fading in, the dry signal stays in io and the processed one is built in scratch; fading out,
    // it is the reverse. Either way the crossfade goes from io to scratch.
    if (fading)
    {
        QNVectorOps::copy (scratch[0], io[0], n);
        QNVectorOps::copy (scratch[1], io[1], n);
        if (enabled)
        {
            dry = scratch;
            mixTarget = scratch;
        }
    }

    float* work[2] = { workLeft.data(), workRight.data() };
    QNVectorOps::copy (work[0], dry[0], n);
    QNVectorOps::copy (work[1], dry[1], n);

    // The preprocess calls must come before doMix, which clears its target: that target is the
    // very buffer dry points to, fading or not, so the input is gone afterwards.
    directChannel->preprocess (n, dry);
    // The effects rack, once it exists, is not part of this path: it runs after the stage.
    if (pedalSlot != nullptr)
        pedalSlot->process (n, work);
    ampSwitch->process (n, work);
    micChannel1->preprocess (n, work);
    micChannel2->preprocess (n, work);
    roomChannel->preprocess (n, work);
    doMix (n, mixTarget);

    if (fading)
        crossFade.process (n, scratch, io);

    if (meter)
    {
        feed (outputLeft, io[0], n);
        feed (outputRight, io[1], n);
    }
}

void QNAmpModule::doMix (int n, float* const* out) noexcept
{
    // Cleared because the four channels add to out one after another.
    QNVectorOps::clear (out[0], n);
    QNVectorOps::clear (out[1], n);
    micChannel1->process (n, out);
    micChannel2->process (n, out);
    roomChannel->process (n, out);
    directChannel->process (n, out);

    leftGain.syncTarget();
    rightGain.syncTarget();
    gain.syncTarget();
    // With the three gains settled, each side needs one factor: a master of 0.5 and a left gain of
    // 0.8 multiply to 0.4.
    if (! leftGain.isSmoothing() && ! rightGain.isSmoothing() && ! gain.isSmoothing())
    {
        const float master = gain.getAppliedTarget();
        const float l = master * leftGain.getAppliedTarget(), r = master * rightGain.getAppliedTarget();
        if (l != 1.0f)
            QNVectorOps::multiply (out[0], l, n);
        if (r != 1.0f)
            QNVectorOps::multiply (out[1], r, n);
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        // Taken once per sample for both sides; a second call would step the master ramp twice.
        const float master = gain.getNextValue();
        out[0][i] *= master * leftGain.getNextValue();
        out[1][i] *= master * rightGain.getNextValue();
    }
}
