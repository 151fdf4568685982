#pragma once

#include "Butterworth.h"
#include "QNCrossFade.h"
#include "QNRBJBiquad.h"
#include "QNRecursiveMutex.h"
#include "QNSpectrum.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

/** A band filter over a two-channel smoothed Butterworth design (settings glide
    over 2048 samples).
    Threading: processing on the audio thread; settings and response queries
    under the equaliser's lock. */
class MITFilter : public RBJFilter
{
public:
    explicit MITFilter (std::unique_ptr<Dsp::Filter> newDesign) : design (std::move (newDesign)) {}

    void process (int numSamples, float* const* channels) override { design->process (numSamples, channels); }
    void processMono (int numSamples, float* samples) override { design->processMono (numSamples, samples); }
    void process (int, const float*, float*, int) override {}
    void calculateMagnitudeResponse (const std::vector<float>& angularFrequencies, std::vector<float>& magnitudesDb) override;
    float magnitudeResponse (float angularFrequency) override;
    void reset() override { design->reset(); }

    /** Sets one design parameter by id; the design glides to it. */
    void setDesignParameter (int id, double value);
    /** Sets several parameters over the design's defaults in one call. */
    void setDesignParameters (std::initializer_list<std::pair<int, double>> values);

    std::unique_ptr<Dsp::Filter> design;
};

/** High-pass and low-pass bands. */
class LHPassFilter : public MITFilter
{
public:
    using MITFilter::MITFilter;
    virtual void prepare (float sampleRate, float frequency, int order, float q) = 0;
};

/** Butterworth low-pass of up to sixth order; the cut-off is at least 50 Hz when prepared. */
class LowPassFilter : public LHPassFilter
{
public:
    LowPassFilter();
    void prepare (float sampleRate, float frequency, int order, float q) override;
};

/** Butterworth high-pass of up to sixth order; the cut-off is at most rate/2 - 100 Hz when prepared. */
class HighPassFilter : public LHPassFilter
{
public:
    HighPassFilter();
    void prepare (float sampleRate, float frequency, int order, float q) override;
};

/** Butterworth band-pass (centre and width in hertz), the listening filter of a soloed bell. */
class BandPassFilter : public MITFilter
{
public:
    BandPassFilter();
    void prepareBand (float sampleRate, float centre, float width, int order);
};

/** Runs a list of filters in order; the empty list passes the signal. Refers to the list. */
class SwitchableFilters : public SwitchableFilter
{
public:
    explicit SwitchableFilters (const std::vector<RBJFilter*>* filterList = nullptr) : list (filterList) {}
    void process (int numSamples, float* const* channels) override;
    void processMono (int numSamples, float* samples) override;
    const std::vector<RBJFilter*>* list;
};

/** Diagnostic lines of the effects, queued from any thread (the audio thread
    included) into preallocated slots and written in order by a non-audio
    thread. A line that finds the queue full is dropped.
    Threading: push() on any thread, lock-free; drain() on one thread at a time. */
class QNFxLog
{
public:
    QNFxLog();
    /** Queues a line (cut at lineLength - 1 characters). */
    bool push (const char* text) noexcept;
    /** Hands every queued line, oldest first, to `write` (standard error when empty). */
    void drain (const std::function<void (const char*)>& write = {});
    /** The queued lines, oldest first, removed from the queue. */
    std::vector<std::string> takeLines();
    /** Called after a line was queued (the owner wakes its writer); any thread. */
    std::function<void()> onLine;

    static constexpr int numSlots = 128;
    static constexpr int lineLength = 160;

private:
    struct Slot
    {
        std::atomic<size_t> sequence { 0 };
        char text[lineLength] {};
    };
    std::array<Slot, numSlots> slots;
    std::atomic<size_t> head { 0 };
    size_t tail = 0;
};

/** Which setting setParam changes. */
enum QNEQParamType : int
{
    eqType = 0,
    eqQ = 1,
    eqGain = 2,
    eqOrder = 3,
    eqFrequency = 4,
    eqActivated = 5,
    eqEnabled = 6
};

/** The eight-band equaliser of the effects rack. The bands that are activated
    and enabled filter the signal in band order; a soloed band is heard
    through a listening filter instead. Changes that would click (type,
    slope, solo, re-initialisation, switching on or off, removing a band) are
    crossfades between the old and the new filter set.

    Filters are built outside `filterLock` and swapped in under it; a filter
    that a transition may still play is kept among the retired filters and
    freed by a later change once no transition runs. The audio thread never
    allocates or frees: the transition records and their work buffers are
    members, and switching on or off only re-points them.

    Threading: process() on the audio thread (takes filterLock for the block).
    setParam, init, setSampleRate and setSoloInstanceIndex on a non-audio thread
    or the audio thread (frequency, Q, gain); fadeInWorkingInstances and
    startFadeOut on any thread. The band settings are atomics, readable
    anywhere. */
class QNEQV1 : public QNEQHistory,
               public juce::ChangeBroadcaster
{
public:
    static constexpr int numBands = 8;
    static constexpr int holdLength = 2205;
    static constexpr int maxBlock = 512;

    QNEQV1();
    ~QNEQV1() override;

    void setSampleRate (float rate);
    void process (juce::dsp::AudioBlock<float>& block) noexcept;
    void setParam (int band, int type, float value);
    void fadeInWorkingInstances() noexcept;
    void startFadeOut() noexcept;
    void setSoloInstanceIndex (int band);
    void init();
    /** Make-up gain in dB; applies from the next block. */
    void setMakeupDb (float db) noexcept;

    static void calculateAngularFreqsInLog10 (int count, std::vector<float>& angularFrequencies, float sampleRate);
    static constexpr float minFreqInLog10 = 1.30103f;
    static constexpr float maxFreqInLog10 = 4.30103f;

    std::array<std::atomic<int>, numBands> bandTypes;
    std::array<std::atomic<float>, numBands> bandFrequencies, bandQs, bandGains;
    std::array<std::atomic<int>, numBands> bandOrders;
    std::array<std::atomic<bool>, numBands> bandActivated, bandEnabled;

    std::atomic<bool> isOn { false }, fadingOut { false };
    std::atomic<float> outputGain { 1.0f };
    float makeupDb = 0.0f;
    float sampleRate = 0.0f;
    std::atomic<bool> initialised { false };
    std::atomic<bool> historyEnabled { false };
    std::atomic<int> soloIndex { -1 };
    QNRecursiveMutex filterLock;
    QNCrossFade crossFade { 0.1f, Decibel };
    std::atomic<int> transitionState { 0 };

    std::array<std::unique_ptr<RBJFilter>, numBands> bandFilters;
    std::vector<RBJFilter*> workingFilters;
    std::vector<int> workingIndices;
    std::unique_ptr<RBJFilter> soloFilter;

    QNFxLog log;

private:
    struct WorkBuffers
    {
        std::array<std::vector<float>, 2> channels;
        void ensure (int n);
        float* get (int c) noexcept { return channels[(size_t) c].data(); }
    };
    struct FilterSwitch
    {
        int band = -1;
        SwitchableFilter* target = nullptr;
        SwitchableFilter* source = nullptr;
        int holdPosition = -1;
        WorkBuffers work;
    };
    struct FilterFadeOut
    {
        int position = 0;
        std::vector<RBJFilter*> list;
        WorkBuffers work;
    };
    struct FilterFadeIn
    {
        const std::vector<RBJFilter*>* list = nullptr;
        RBJFilter* single = nullptr;
        WorkBuffers work;
    };

    using Garbage = std::vector<std::unique_ptr<RBJFilter>>;

    std::unique_ptr<RBJFilter> createFilter (int band) const;
    std::unique_ptr<RBJFilter> createSoloFilter (int band) const;
    void doUpdateWorkingFiltersList_() noexcept;
    void retire (std::unique_ptr<RBJFilter> filter);
    void collectGarbage (Garbage& out);
    void startSwitch (int band, SwitchableFilter* source, SwitchableFilter* target, int state) noexcept;
    void installBandFilter (int band, std::unique_ptr<RBJFilter> filter);
    void installSoloFilter (std::unique_ptr<RBJFilter> filter);
    void updateSoloFilterParameters (int band) noexcept;
    void fadeOutWorkingInstance (int band);
    void endSoloAfterBandLeft (int band);

    void runFilter (SwitchableFilter& f, float* const* channels, int numChannels, int n) noexcept;
    void switchStep (float* const* channels, int numChannels, int n) noexcept;
    void fadeOutStep (float* const* channels, int numChannels, int n) noexcept;
    void fadeInStep (float* const* channels, int numChannels, int n) noexcept;
    int crossfadeInto (float* const* channels, WorkBuffers& copy, int numChannels, int start, int m) noexcept;

    void logLine (const char* format, ...) noexcept;
    void logParam (const char* what, float value, int band);

    FilterSwitch switchRecord;
    FilterFadeOut fadeOutRecord;
    FilterFadeIn fadeInRecord;
    std::vector<RBJFilter*> emptyList, retiredWorkingList;
    SwitchableFilters workingWrapper { &workingFilters }, emptyWrapper { &emptyList }, retiredWrapper { &retiredWorkingList };
    Garbage retired;
};
