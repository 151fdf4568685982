#pragma once

#include "Butterworth.h"
#include "ConvolutionQueue.h"
#include "QNAmpUtility.h"
#include "QNCrossFade.h"
#include "QNPolyphaseOversampler.h"
#include "QNRBJBiquad.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <memory>
#include <type_traits>
#include <vector>

//==============================================================================
/** Root of the signal-chain blocks: a block with an ordered list of child
    blocks that, by default, process the same buffers in order.

    The list does not own its entries; every child is a member of, or owned
    by, the block that built it. Buffers are processed in place; stereo means
    exactly two channel buffers.

    Threading: trees are built (addSubProcessor) on the thread that builds the
    amplifier stage, before any processing; process() and reset() run on the
    audio thread; setSampleRate() at preparation time. */
class AmpProcessor
{
public:
    AmpProcessor() = default;
    virtual ~AmpProcessor() = default;
    AmpProcessor (const AmpProcessor&) = delete;
    AmpProcessor& operator= (const AmpProcessor&) = delete;

    /** Mono, in place: processChannels() over one channel. */
    virtual void process (int numSamples, float* samples);
    /** Stereo, in place: processChannels() over two. */
    virtual void process (int numSamples, float* const* channels);
    /** Stores a changed rate and tells every child; an unchanged rate does nothing. */
    virtual void setSampleRate (float rate);
    /** Resets every child in order. */
    virtual void reset();

    /** Appends a child (twice if added twice) and makes this block its parent. */
    void addSubProcessor (AmpProcessor* child);
    /** Every child in order, through its mono process() for one channel and
        its stereo process() for two. */
    void processChildren (int numSamples, float* const* channels, int numChannels);

    /** The children, in processing order (not owned). */
    std::vector<AmpProcessor*> children;
    /** The rate the block runs at. */
    float sampleRate = 44100.0f;
    /** The block whose list received this one, or null. */
    AmpProcessor* parent = nullptr;

protected:
    /** The block's work on one or two channels, in place, for both process()
        forms: every child in order unless a block does its own. */
    virtual void processChannels (int numSamples, float* const* channels, int numChannels);
};

//==============================================================================
/** The smoothed gain stage: the gain is the ramp itself, 1.0 at construction,
    ramp length 0.1 s (4410 samples at 44100 Hz).

    Threading: the owner may set the target from any thread (QNRampedValue);
    processing on the audio thread; setSampleRate() at preparation time. */
class QNAmpGain : public QNRampedValue,
                  public AmpProcessor
{
public:
    QNAmpGain() noexcept;

    void process (int numSamples, float* samples) override;
    void process (int numSamples, float* const* channels) override;
    /** Ramp length floor(0.1 x rate); the gain jumps to its target. */
    void setSampleRate (float rate) override;
    void reset() override { AmpProcessor::reset(); }

private:
    void apply (int numSamples, float* const* channels, int numChannels) noexcept;
};

//==============================================================================
/** One front-panel knob. Setting it updates every block that registered as
    its target (filters, compressor wraps, gain wraps).

    A control is also a block: blocks hung under it with addSubProcessor are
    run by its process().

    Threading: setValue() on the message thread or the audio thread
    (automation); the targets only receive new ramp targets or design
    requests, which the audio thread picks up at its next block. */
class SingleValueControl : public AmpProcessor
{
public:
    /** A knob at an initial position. */
    explicit SingleValueControl (float initialValue = 0.0f) noexcept : value (initialValue) {}

    /** Stores v and updates every target in registration order. */
    virtual void setValue (float v);
    /** The knob position. */
    float getValue() const noexcept { return value.load (std::memory_order_relaxed); }

    /** Registers a block to update on changes (once; later calls do nothing). Build time. */
    void addTarget (AmpProcessor* target);
    /** The registered targets. */
    const std::vector<AmpProcessor*>& getTargets() const noexcept { return targets; }

protected:
    /** Stores the position without updating anything. */
    void storeValue (float v) noexcept { value.store (v, std::memory_order_relaxed); }

private:
    std::atomic<float> value;
    std::vector<AmpProcessor*> targets;
};

//==============================================================================
/** A smoothed gain driven by one or more knobs: the gain is baseGainDb plus
    the linear readings of every attached curve, in dB.

    Threading: build on the building thread; updates as SingleValueControl. */
class QNAmpGainWrap : public AmpProcessor
{
public:
    /** Attaches the control with the relative copy of the curve; baseGainDb = y1. */
    QNAmpGainWrap (SingleValueControl* control, GainHelperV2 curve);

    /** Attaches another knob (its relative curve). Build time. */
    void addGainControl (SingleValueControl* control, GainHelperV2 curve);
    /** Recomputes the gain from the current knob values and ramps to it. */
    void updateGainFromControls();
    /** The level that the knobs give now, in dB. */
    float computeGainDb() const noexcept;

    /** Level the knob curves are added to. */
    float baseGainDb = 0.0f;
    /** The gain stage (first child). */
    QNAmpGain gain;
    /** The attached knobs, in order of attachment. */
    std::vector<ControlCurve> controls;
};

//==============================================================================
/** A knob that is itself a gain stage (the master of a model). */
class MasterControl : public SingleValueControl
{
public:
    /** The starting gain is curve(initialValue), reached through a ramp from 1.0. */
    MasterControl (GainHelperV2 curve, float initialValue);

    /** Stores v and ramps the master gain (other targets are not walked). */
    void setValue (float v) override;
    /** Moves the whole knob curve up by db (absolute: 0 restores the original). */
    void setExtraGain (float db);

    /** The gain driven by this knob. */
    QNAmpGainWrap gainWrap;
    /** The relative copy of the constructor's curve. */
    GainHelperV2 storedCurve;
};

//==============================================================================
class QNAmpFilter;

/** Base of the nonlinear models: threshold, input and output gains, drive.
    Threading: as AmpProcessor; setThreshold()/setDist() may be called from
    any thread that handles the model's knobs (targets only). */
class QNAmpCompressorBasic : public AmpProcessor
{
public:
    QNAmpCompressorBasic() noexcept = default;

    /** Ramps the threshold to the gain of db (0 at -100 dB or below). */
    virtual void setThreshold (float db);
    /** Sets the drive amount; nothing in the base. */
    virtual void setDist (float amount);
    /** Stores and forwards the rate; the input and output gains keep their ramp length. */
    void setSampleRate (float rate) override;

    /** The low-pass that ends process(), or null where none does. A caller
        that runs it itself calls processUnsmoothed() instead of process(). */
    virtual QNAmpFilter* smoothingLowPass() noexcept { return nullptr; }
    /** process() without the smoothing low-pass, one or two channels. */
    virtual void processUnsmoothed (int numSamples, float* const* channels, int numChannels)
    {
        if (numChannels == 1)
            process (numSamples, channels[0]);
        else
            process (numSamples, channels);
    }

    /** Smoothed linear threshold; subclasses set its start value and ramp. */
    QNRampedValue threshold { 1.0f, 0 };
    /** Input gain stage. */
    QNAmpGain inputGain;
    /** Output gain stage. */
    QNAmpGain outputGain;
    float inputBaseDb = 0.0f;
    float outputBaseDb = 0.0f;
    /** Base of the drive amount. */
    float distBase = 0.0f;
};

/** Knob controls for one nonlinear model (which it owns but does not process). */
class QNAmpCompressorWrap : public AmpProcessor
{
public:
    explicit QNAmpCompressorWrap (std::unique_ptr<QNAmpCompressorBasic> model);

    /** Attaches a knob to the input gain (relative curve). Build time. */
    void addInputGainControl (SingleValueControl* control, GainHelperV2 curve);
    /** Attaches a knob to the output gain (relative curve). Build time. */
    void addOutputGainControl (SingleValueControl* control, GainHelperV2 curve);
    /** Recomputes input gain, output gain and drive from the knobs. */
    void updateFromControls();

    /** The model. */
    std::unique_ptr<QNAmpCompressorBasic> model;
    std::vector<ControlCurve> inputControls, outputControls, distControls;

private:
    void updateInputGain();
    void updateOutputGain();
};

//==============================================================================
/** RBJFilter face of a smoothed Butterworth design (a 2048-sample glide, two
    channels): processing and reset go to the design.
    Threading: as the design: one thread at a time (QNAmpFilter hands designs over). */
class QNAmpDesignFilter : public RBJFilter
{
public:
    explicit QNAmpDesignFilter (std::unique_ptr<Dsp::Filter> design);

    void process (int numSamples, float* const* channels) override { design->process (numSamples, channels); }
    void processMono (int numSamples, float* samples) override { design->processMono (numSamples, samples); }
    /** Does nothing. */
    void process (int, const float*, float*, int) override {}
    /** Does nothing. */
    void calculateMagnitudeResponse (const std::vector<float>&, std::vector<float>&) override {}
    /** 0. */
    float magnitudeResponse (float) override { return 0.0f; }
    void reset() override { design->reset(); }

    /** The design. */
    Dsp::Filter& getDesign() noexcept { return *design; }

protected:
    std::unique_ptr<Dsp::Filter> design;
};

/** The low- and high-pass designs (order up to 6). */
class QNAmpLHPFilter : public QNAmpDesignFilter
{
public:
    using QNAmpDesignFilter::QNAmpDesignFilter;

    /** Sets rate, order, cut-off and resonance, found in the design's table by id. */
    void setParameters (float rate, int order, float frequency, float q);
};

/** The gliding two-channel Butterworth low-pass design that QNAmpLPF runs. */
using QNSmoothedLowPass = Dsp::SmoothedFilterDesign<Dsp::Butterworth::Design::LowPass<6>, 2, Dsp::DirectFormII>;

/** Butterworth low-pass (order up to 6) with glide. */
class QNAmpLPF : public QNAmpLHPFilter
{
public:
    QNAmpLPF();
    /** The design with its cascade and channel states (for block kernels). */
    QNSmoothedLowPass& getLowPassDesign() noexcept { return *static_cast<QNSmoothedLowPass*> (design.get()); }

    /** True when the glide is over and the design is one section (what SectionSteps runs). */
    bool isOneSettledSection() noexcept
    {
        auto& d = getLowPassDesign();
        return d.getRemainingSamples() == 0 && d.getDesign().getCascade().getNumStages() == 1;
    }

    /** The one section of a settled low-pass (isOneSettledSection()) run a
        sample at a time on samples the caller holds, with the arithmetic of the
        design's own loop: Channels (1 or 2) channels side by side, in the lanes
        of a double or a Dsp::SectionPair. The coefficients and states are held
        from construction until keep() stores the states back; the design must
        not run in between. */
    template <int Channels>
    class SectionSteps
    {
    public:
        static_assert (Channels == 1 || Channels == 2);

        explicit SectionSteps (QNAmpLPF& lowPass) noexcept
            : left (lowPass.getLowPassDesign().getChannelState (0)),
              right (lowPass.getLowPassDesign().getChannelState (Channels - 1))
        {
            const Dsp::Stage& st = lowPass.getLowPassDesign().getDesign().getCascade().getStages()[0];
            const auto& dl = left.getStageStates()[0];
            const auto& dr = right.getStageStates()[0];
            a1[0] = lanes (st.a1, st.a1), a2[0] = lanes (st.a2, st.a2);
            b0[0] = lanes (st.b0, st.b0), b1[0] = lanes (st.b1, st.b1), b2[0] = lanes (st.b2, st.b2);
            s1[0] = lanes (dl.s1, dr.s1), s2[0] = lanes (dl.s2, dr.s2);
            tiny = lanes (left.getTiny(), right.getTiny());
        }

        /** Sample i of each channel (samples[0], and samples[1] for two) through the section, in place. */
        __attribute__ ((always_inline)) void step (float* const* samples, int i) noexcept
        {
            T v;
            if constexpr (Channels == 1)
                v = (double) samples[0][i];
            else
                v = T { (double) samples[0][i], (double) samples[1][i] };
            Dsp::sectionStep<1> (v, tiny, a1, a2, b0, b1, b2, s1, s2);
            if constexpr (Channels == 1)
                samples[0][i] = (float) v;
            else
            {
                samples[0][i] = (float) v[0];
                samples[1][i] = (float) v[1];
            }
        }

        /** Stores the states back in the design. */
        void keep() noexcept
        {
            auto& dl = left.getStageStates()[0];
            if constexpr (Channels == 1)
            {
                dl.s1 = s1[0];
                dl.s2 = s2[0];
                left.setTiny (tiny);
            }
            else
            {
                auto& dr = right.getStageStates()[0];
                dl.s1 = s1[0][0];
                dl.s2 = s2[0][0];
                dr.s1 = s1[0][1];
                dr.s2 = s2[0][1];
                left.setTiny (tiny[0]);
                right.setTiny (tiny[1]);
            }
        }

    private:
        using T = std::conditional_t<Channels == 1, double, Dsp::SectionPair>;

        static T lanes (double l, double r) noexcept
        {
            if constexpr (Channels == 1)
                return (void) r, l;
            else
                return T { l, r };
        }

        QNSmoothedLowPass::ChannelState &left, &right;
        T a1[1], a2[1], b0[1], b1[1], b2[1], s1[1], s2[1];
        T tiny;
    };
};

/** Butterworth high-pass (order up to 6) with glide. */
class QNAmpHPF : public QNAmpLHPFilter
{
public:
    QNAmpHPF();
};

/** The gliding two-channel Butterworth band-pass design that QNAmpBPF runs. */
using QNSmoothedBandPass = Dsp::SmoothedFilterDesign<Dsp::Butterworth::Design::BandPass<6>, 2, Dsp::DirectFormII>;

/** RBJFilter face of the Butterworth band-pass design (order up to 6, a
    smoothed design with a 2048-sample glide, two channels).
    Threading: as QNAmpLHPFilter. */
class QNAmpBPF : public QNAmpDesignFilter
{
public:
    QNAmpBPF();

    /** Sets rate, order, centre and bandwidth, found in the design's table by id. */
    void setBandParameters (float rate, int order, float centre, float bandwidth);
    /** The design with its cascade and channel states (for block kernels). */
    QNSmoothedBandPass& getBandDesign() noexcept { return *bandDesign; }

private:
    QNSmoothedBandPass* bandDesign;
};

//==============================================================================
/** A tone filter whose frequency, gain and Q follow knobs: a Butterworth low-,
    high- or band-pass with glide, or a shelf or peak biquad.

    Threading: builders (create..., add...Control) run while the model is
    built. Knob changes (setValue, setInitFreq, update..., changeFreq,
    changeQ) may come from any one thread at a time: they store the values and
    post a design request that the audio thread installs at its next block
    (taking a spin lock only with try-lock, so it never waits). setSampleRate()
    at preparation time designs at once. process() and reset() on the audio
    thread. */
class QNAmpFilter : public AmpProcessor
{
public:
    /** Filter kinds (the RBJFilterType values plus the Butterworth designs). */
    enum Kind
    {
        butterworthHighPass = 0,
        lowShelf = 1,
        peak = 2,
        highShelf = 3,
        butterworthLowPass = 4,
        butterworthBandPass = 5
    };

    QNAmpFilter() = default;

    /** Makes the block a Butterworth low-pass; Q and base Q start at 1 (the third argument is not used). */
    void createLPF (float rate, float frequency, float unusedQ, int filterOrder);
    /** Makes the block a Butterworth high-pass; Q and base Q start at 1. */
    void createHPF (float rate, float frequency, float unusedQ, int filterOrder);
    /** Makes the block a shelf or peak biquad (kind 1..3) from its current fields. */
    void createBiquad (int biquadKind, float rate);
    /** Makes the block a Butterworth band-pass of order 6 between two edges. */
    void createBPF (float rate, float lowerEdge, float upperEdge);

    /** Attaches a knob to the frequency (absolute curve) and recomputes it. */
    void addFreqControl (SingleValueControl* control, GainHelperV2 curve);
    /** Attaches a knob to the gain (relative curve) and recomputes it. */
    void addGainControl (SingleValueControl* control, GainHelperV2 curve);
    /** Attaches a knob to the Q (absolute curve) and recomputes it. */
    void addQControl (SingleValueControl* control, GainHelperV2 curve);

    /** New base frequency; the frequency is recomputed from it and the knobs. */
    void setInitFreq (float f);
    /** Frequency = base + sum of (logarithmic reading - y1) of the frequency knobs. */
    void updateFreqFromControls();
    /** Gain = base + sum of linear readings of the gain knobs; kinds 1..3 are redesigned. */
    void updateGainFromControls();
    /** Q = base + sum of (logarithmic reading - y1) of the Q knobs. */
    void updateQFromControls();
    /** All three recomputations and one redesign (what a knob change does). */
    void updateFromControls();

    /** Sets the frequency, clamped to 20..20000 Hz, and redesigns (kind 5 only stores it). */
    void changeFreq (float f);
    /** Sets the Q (not clamped) and redesigns (kind 5 only stores it). */
    void changeQ (float newQ);

    void setSampleRate (float rate) override;
    void reset() override;
    void process (int numSamples, float* samples) override;
    void process (int numSamples, float* const* channels) override;

    /** Installs a posted design, if any and if the hand-over lock is free. Audio thread. */
    void applyPendingDesign() noexcept;

    /** The filter that processes the audio (null before a builder ran). */
    RBJFilter* getFilter() const noexcept { return filter.get(); }
    /** That filter when it is a Butterworth low-pass (createLPF), else null. */
    QNAmpLPF* getLowPass() const noexcept { return lowPass; }
    /** That filter when it is a two-channel cookbook biquad (createBiquad), else null. */
    BiquadFilter* getBiquad() const noexcept { return biquad; }

    int kind = butterworthLowPass;
    float frequency = 100.0f;
    float upperFrequency = 0.0f;
    float q = 1.0f;
    float gainDb = 0.0f;
    int order = 2;
    float baseFrequency = 100.0f;
    float baseGainDb = 0.0f;
    float baseQ = 1.0f;
    std::vector<ControlCurve> frequencyControls, gainControls, qControls;

private:
    struct Design
    {
        int kind = butterworthLowPass;
        float rate = 44100.0f, frequency = 100.0f, upper = 0.0f, q = 1.0f, gainDb = 0.0f;
        int order = 2;
        bool bandPassRedesign = false;
    };

    Design currentDesign (bool bandPassRedesign) const noexcept;
    void postDesign (const Design& d) noexcept;
    void install (const Design& d) noexcept;
    void createButterworth (int newKind, float rate, float f, int filterOrder);
    /** Makes made the filter, known as the kinds it is, with no design pending. */
    template <typename Made>
    void adopt (std::unique_ptr<Made> made) noexcept;

    std::unique_ptr<RBJFilter> filter;
    /** filter as the kind it is (the others null), known when it is built:
        a Butterworth low- or high-pass, that low-pass, a biquad or a band-pass. */
    QNAmpLHPFilter* butterworth = nullptr;
    QNAmpLPF* lowPass = nullptr;
    BiquadFilter* biquad = nullptr;
    QNAmpBPF* bandPass = nullptr;
    juce::SpinLock pendingLock;
    Design pending;
    std::atomic<bool> hasPending { false };
};

/** Runs count filters in order over the channels (filterAt (k) gives the k-th):
    consecutive biquads that hold every channel run up to four at a time in one
    pass over the samples (BiquadFilter::runChains, each as its own pass gives
    it), any other filter alone. */
template <typename FilterAt>
void runFiltersInOrder (int count, FilterAt&& filterAt, int n, float* const* channels, int numChannels) noexcept
{
    constexpr int mostTogether = 4;
    for (int k = 0; k < count;)
    {
        // The longest run of biquads from k (each holding the channels), up to four.
        BiquadFilter* together[mostTogether];
        int run = 0;
        for (; run < mostTogether && k + run < count; ++run)
        {
            QNAmpFilter& f = filterAt (k + run);
            f.applyPendingDesign();
            BiquadFilter* biquad = f.getBiquad();
            if (biquad == nullptr || biquad->getNumChannels() < numChannels)
                break;
            together[run] = biquad;
        }
        if (run == 0)
        {
            QNAmpFilter& f = filterAt (k++);
            if (numChannels == 1)
                f.process (n, channels[0]);
            else
                f.process (n, channels);
            continue;
        }
        if (n > 0)
            BiquadFilter::runChains (together, run, channels, numChannels, n);
        k += run;
    }
}

//==============================================================================
/** A bypassable stage: its children are the processing path; turning it on or
    off crossfades between the dry and the processed signal over 0.1 s, with
    both paths running during the fade. A new switch starts bypassed.

    Threading: setEnabled() from any thread: it only records the wanted state,
    which the audio thread takes over at the top of its next process() call.
    process() and reset() on the audio thread; setSampleRate() at preparation. */
class SwitchableAmpProcessor : public AmpProcessor
{
public:
    /** Frame length of processFrame(). */
    static constexpr int frameSize = 512;

    /** A bypassed switch (the argument is not used). */
    explicit SwitchableAmpProcessor (bool unused = false);

    /** Asks to turn the stage on or off. */
    virtual void setEnabled (bool on);
    /** Processes one frame of at most 512 samples (mono). */
    virtual void processFrame (int numSamples, float* samples);
    /** Processes one frame of at most 512 samples (stereo). */
    virtual void processFrame (int numSamples, float* const* channels);

    /** Rebuilds the crossfade, then stores and forwards a changed rate. */
    void setSampleRate (float rate) override;
    /** Resets the children and stops a running fade. */
    void reset() override;

    /** The wanted state (what the last setEnabled() asked for). */
    bool isEnabled() const noexcept { return requestedEnabled.load(); }
    /** The state the audio thread runs. */
    bool isActive() const noexcept { return enabled; }

protected:
    /** Takes over a state change asked for by setEnabled(). Audio thread. */
    void applyRequestedState() noexcept;

    std::vector<float> scratchLeft, scratchRight;
    bool enabled = false;
    QNCrossFade crossFade { 0.1f, Linear };
    bool resetDone = true;
    /** Audio has passed the switch: from then on a change of state fades. Before it, the
        switch has no sound of its own to fade from, and the state it is asked for (the
        settings it is built with, a restored state) holds from the first sample. */
    bool sounded = false;

private:
    /** Without a running fade: processes when enabled, else resets once; true.
        False while a fade runs. */
    bool processWithoutFade (int numSamples, float* const* channels, int numChannels);
    /** The work of processFrame() on one or two channels. */
    void processFadingFrame (int numSamples, float* const* channels, int numChannels);
    /** Cuts the buffers into frames of 512 samples: processFrame() of the same channel count, frame by frame. */
    void processChannels (int numSamples, float* const* channels, int numChannels) override;

    std::atomic<bool> requestedEnabled { false };
};

//==============================================================================
/** Runs two nodes side by side during a change of node: a warm-up in which the
    old node is heard while the new one runs on the same input, then a
    crossfade from old to new.

    Threading: audio thread only (its owner starts changes on that thread). */
class AudioNodeSwitcher : public AmpProcessor
{
public:
    AudioNodeSwitcher();

    /** Warm-up length trunc(rate x 0.1); the crossfade is rebuilt. */
    void setSampleRate (float rate) override;

    /** Starts a change from oldOne to newOne (warm-up then crossfade). */
    void start (AmpProcessor* newOne, AmpProcessor* oldOne) noexcept;
    /** True while a warm-up or crossfade runs. */
    bool isBusy() const noexcept { return warmupPosition.load() >= 0 || crossFade.isRunning(); }

    AmpProcessor* newNode = nullptr;
    AmpProcessor* oldNode = nullptr;
    int warmupLength = 4410;
    std::atomic<int> warmupPosition { -1 };
    QNCrossFade crossFade { 0.1f, Linear };
    std::vector<float> scratchLeft, scratchRight;

private:
    int fadeStart (int numSamples) noexcept;
    void processChunk (int numSamples, float* const* channels, int numChannels);
    void processChannels (int numSamples, float* const* channels, int numChannels) override;
};

/** One of N alternative blocks is active; a change warms the new one up and
    crossfades (0.1 s + 0.1 s). The first selection switches at once.

    Threading: selectNode() from any thread: the index is checked against the
    list and handed over atomically; the audio thread applies the latest
    selection at the top of its next process() call. process() and reset() on
    the audio thread; setSampleRate() at preparation time. */
class SwitchableNodes : public AmpProcessor
{
public:
    /** The nodes are not owned; the builder keeps them alive. */
    explicit SwitchableNodes (const std::vector<AmpProcessor*>& nodes);

    /** Selects a node; an index outside the list is clamped into it (an empty list ignores it). */
    void selectNode (int index);
    /** The most recently selected index (-1 before the first selection). */
    int getSelectedNode() const noexcept { return selected.load(); }
    /** The node the audio thread runs (-1 before the first processed selection). */
    int getCurrentNode() const noexcept { return current; }

    /** Tells every node the rate (always) and re-rates the switcher. */
    void setSampleRate (float rate) override;
    /** Resets every node; a running change goes on. */
    void reset() override;

    /** Applies a pending selection. Audio thread. */
    void applyPendingSelection() noexcept;

protected:
    std::vector<AmpProcessor*> nodes;
    int current = -1;
    int previous = -1;
    AudioNodeSwitcher switcher;
    bool resetDone = false;
    /** Audio has passed the switch: from then on a change of node warms up and fades. */
    bool sounded = false;

private:
    void finishBlock();
    void processChannels (int numSamples, float* const* channels, int numChannels) override;
    std::atomic<int> selected { -1 };
    std::atomic<int> pendingIndex { -1 };
};

//==============================================================================
/** Runs an inner block at a higher rate: upsampling through half-band
    polyphase IIR stages (QNPolyphaseOversampler, the filters of
    juce::dsp::Oversampling's polyphase IIR type), the inner block in pieces
    of at most 512 high-rate samples (or the longer pieces an inner block
    asks for), and downsampling, in place. By default
    two stages in maximum quality, four times the rate; a design of its own
    gives another factor or other filters. The resampler's delay is not
    compensated.

    Threading: construction allocates; process() and reset() on the audio
    thread; setSampleRate() at preparation time. */
class QNOverSamplingProcessor : public AmpProcessor
{
public:
    /** Most host-rate samples per resampler call. */
    static constexpr int maxBlockSize = 512;

    /** The inner block is not owned; it is told the factor times 44100 Hz at
        once. It takes pieces of up to innerPieceSize high-rate samples
        (clamped to 512 .. factor * 512): one piece a host block of up to
        innerPieceSize / factor samples. */
    explicit QNOverSamplingProcessor (AmpProcessor* inner,
                                      const QNPolyphaseOversampler::Design& design = QNPolyphaseOversampler::Design::maximumQuality (2),
                                      int innerPieceSize = maxBlockSize);

    /** A changed rate goes to the inner block times the factor; the filters are cleared either way. */
    void setSampleRate (float rate) override;
    /** Clears the resampling filters and resets the inner block. */
    void reset() override;

    /** Rate factor: the inner block runs at this many times the rate. */
    int getFactor() const noexcept { return resampler.getFactor(); }
    /** Delay of the resampler in host-rate samples. */
    float getLatencyInSamples() const noexcept { return oversampling.getLatencyInSamples(); }

private:
    void runInner (float* const* up, int numUpSamples, int numChannels);
    void processChannels (int numSamples, float* const* channels, int numChannels) override;

    AmpProcessor* inner;
    /** Longest piece of the inner block, in high-rate samples. */
    int innerPiece;
    /** JUCE's oversampler of the same stages, kept for its latency figure (it processes nothing). */
    juce::dsp::Oversampling<float> oversampling { 2 };
    QNPolyphaseOversampler resampler;
};

//==============================================================================
#include "AmpHistory.h"
#include "MixableChannelGain.h"

class QNDI;
class QNMicCab;
class QNRoomEffect;

/** The amplifier stage: a pedal slot, a six-way amplifier switch, and four
    mixer channels (direct, two cabinet microphones, room) summed under a
    master volume and pan; the whole stage crossfades (0.4 s) in and out of
    bypass.

    Per chunk of at most 512 samples: the direct channel takes the dry input;
    the pedal slot and the selected amplifier run in place on a work copy;
    the microphone and room channels pick the amplifier output up; doMix()
    sums the four channels. The amplifier output reaches the mix only through
    the microphone and room channels.

    This class owns the channels and the switch; the product stage builds
    them and supplies the models. The stage's convolutions post their loading
    work to one message queue per stage.

    Threading: built, destroyed and re-rated (setSampleRate) while no audio
    runs. process(), processFrame(), doMix() and reset() on the audio thread.
    The setters (setEnabled, setAmpType, setPan, adjustVolume and those of
    the channels) are called by the parameter handlers, which run on the
    audio thread, so each field has one writer; flags other threads may read
    are atomics. */
class QNAmpModule : public SwitchableAmpProcessor,
                    public Panning,
                    public MixableChannelGain,
                    public AmpHistory
{
public:
    /** Number of amplifier models behind the switch. */
    static constexpr int numAmpTypes = 6;
    /** The amplifier models' names, in switch order. */
    static const juce::StringArray ampTypeStrings_;

    ~QNAmpModule() override;

    /** Re-rates every block. The same rate changes nothing, but cabinets
        built to wait for their first rate are prepared at it. */
    void setSampleRate (float rate) override;
    /** One chunk (at most 512 samples) in place. */
    void processFrame (int numSamples, float* const* io) override;
    using SwitchableAmpProcessor::processFrame;
    /** Sums the four channels into out, then master volume and pan. */
    void doMix (int numSamples, float* const* out) noexcept;

    /** Chooses the amplifier model: clamped to 0..5 and crossfaded; the current index does nothing. */
    void setAmpType (int type);
    /** Length of the bypass crossfade in samples. */
    int getBypassFadeLength() const noexcept { return crossFade.length; }
    /** The index of the chosen model, -1 before the first choice. */
    int getAmpType() const noexcept { return ampTypeIndex.load(); }

    /** A product hook; nothing in the plug-in calls it. */
    virtual void updateDB() = 0;

    /** The stage's own queue when the owner lends none (see convolutionQueue). */
    std::unique_ptr<ConvolutionQueue> ownConvolutionQueue;
    /** The message queue every convolution of the stage posts to: one per plug-in
        instance, never shared between instances, since a queue takes its commands
        from one thread at a time and each instance's audio thread posts to it. It
        must outlive the stage. Each queue keeps a loading thread that wakes every
        10 ms, idle or not, so the instance's stage and effects rack share one. */
    ConvolutionQueue& convolutionQueue;

    std::unique_ptr<QNDI> directChannel;
    std::unique_ptr<SwitchableNodes> ampSwitch;
    std::unique_ptr<QNMicCab> micChannel1;
    std::unique_ptr<QNMicCab> micChannel2;
    std::unique_ptr<QNRoomEffect> roomChannel;
    std::atomic<int> ampTypeIndex { -1 };
    std::vector<float> workLeft, workRight;
    SwitchableAmpProcessor* pedalSlot = nullptr;

protected:
    /** Bypassed, master pan 0 and volume 1.0, meters off, no channels yet. The
        convolutions post to queue, or to a queue of the stage's own when it is null. */
    explicit QNAmpModule (ConvolutionQueue* queue = nullptr);
};
