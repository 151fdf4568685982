#pragma once

#include "Butterworth.h"
#include "QNCrossFade.h"
#include "QNFxLog.h"
#include "QNRBJBiquad.h"
#include "QNSpectrum.h"
#include "QNLockFreeQueue.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

/** A band filter over a two-channel smoothed Butterworth design (settings glide
    over 2048 samples).
    Threading: processing and settings on the thread that plays the filter
    (the audio thread once it is installed); response queries on a filter
    nobody plays. */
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

    The filters, the working list and the transitions belong to the audio
    thread. Changes that need new filters (type, slope, switching a band on
    or off, solo, re-initialisation) build them on the calling thread and post
    them through a lock-free queue; process() installs what waits at the start
    of the block, in the order posted. A filter that a transition may still
    play is kept among the retired filters; once no transition runs they go
    back through a second queue and are freed by the next change (or the
    destructor), never on the audio thread. The audio thread takes no lock,
    allocates nothing and frees nothing: the transition records and their work
    buffers are members, and switching on or off only re-points them.

    Threading: process() on the audio thread. setParam for frequency, Q and
    gain, fadeInWorkingInstances and startFadeOut on the audio thread (or
    while no block runs). setParam for type, order, activated and enabled,
    setBandShape, init, setSampleRate and setSoloInstanceIndex on any other
    thread (they serialise among themselves). The band settings are atomics, readable
    anywhere; they hold what was last asked for, which the audio thread
    reaches at its next block. */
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
    /** The frequency, Q and gain of a band, from a thread other than the audio
        thread: the settings change at once, so a filter built after this call
        has them; the playing filter takes them at the next block. */
    void setBandShape (int band, float frequency, float q, float gain);
    void fadeInWorkingInstances() noexcept;
    void startFadeOut() noexcept;
    void setSoloInstanceIndex (int band);
    void init();
    /** Make-up gain in dB; applies from the next block. */
    void setMakeupDb (float db) noexcept;
    /** Installs the posted changes now. Audio thread, or while no block runs. */
    void applyPendingChanges() noexcept;
    /** Frees the filters the audio thread let go of. Any thread but the audio thread. */
    void freeRetiredFilters();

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
        /** Grows to n samples and copies the first n samples of each channel in; returns the copies. */
        std::array<float*, 2> copyFrom (float* const* source, int numChannels, int n);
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

    /** A change posted to the audio thread, with the filters built for it
        (owned by the record until it is installed). */
    struct Change
    {
        enum Kind : int { none, type, order, activate, enable, switches, bandLeft, solo, reinit, shape };
        Kind kind = none;
        int band = -1;
        bool activated = false, enabled = false;
        /** A rebuild after lost changes: the switches come from the settings. */
        bool switchesFromSettings = false;
        std::array<RBJFilter*, numBands> made {};
        RBJFilter* soloMade = nullptr;
    };
    static constexpr int changeCapacity = 1024;
    static constexpr int retiredCapacity = 1024;

    void post (Change& change);
    void apply (Change& change) noexcept;
    static void freeChange (Change& change);
    void releaseRetired() noexcept;
    void freeReleased();
    void applySolo (int band, std::unique_ptr<RBJFilter> made) noexcept;
    void reshapeBand (int band) noexcept;
    void applyInit (std::array<std::unique_ptr<RBJFilter>, numBands>& made) noexcept;

    std::unique_ptr<RBJFilter> createFilter (int band) const;
    std::unique_ptr<RBJFilter> createSoloFilter (int band) const;
    void doUpdateWorkingFiltersList_() noexcept;
    void retire (std::unique_ptr<RBJFilter> filter);
    void startSwitch (int band, SwitchableFilter* source, SwitchableFilter* target, int state) noexcept;
    void installBandFilter (int band, std::unique_ptr<RBJFilter> filter);
    void installSoloFilter (std::unique_ptr<RBJFilter> filter);
    void updateSoloFilterParameters (int band) noexcept;
    void fadeOutWorkingInstance (int band) noexcept;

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

    /** The band switches and the solo band as the audio thread has them (the
        atomics above run ahead by what is still queued). */
    std::array<bool, numBands> liveActivated {}, liveEnabled {};
    int liveSolo = -1;

    QNLockFreeQueue<Change> changes { changeCapacity };
    QNLockFreeQueue<RBJFilter*> released { retiredCapacity };
    /** Serialises the threads that post changes; the audio thread never takes it. */
    std::mutex postLock;
    /** A change found the queue full; the next post rebuilds every band first. */
    bool overflowed = false;
};
