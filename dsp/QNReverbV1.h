#pragma once

#include "QNOneWayFade.h"
#include "ResponseConvolution.h"
#include "QNRBJBiquad.h"
#include "QNWaveHistory.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

/** One reverb response, with the variants the reverb derives from it:
    room-sized, low-shelved and high-shelved. The variants are made when first
    needed. The buffers hold the response's samples alone; the silent lead-in
    (leadIn samples at most) that a pre-delay puts in front of them is added
    only to what the convolution is handed.

    Threading: one non-audio thread at a time (the reverb's response lock). */
class QNIRData
{
public:
    /** An empty response. */
    explicit QNIRData (int leadInLength);
    /** A response read from a WAV image in memory (not copied); empty when it does not parse. */
    QNIRData (const void* data, size_t size, int leadInLength);

    /** Reads the whole file (one channel fills both; of more, the first two). */
    void init (juce::AudioFormatReader& reader);
    /** Takes the response from a buffer of one or two channels at a rate. */
    void init (const juce::AudioBuffer<float>& response, double rate);

    void setRoomSize (int percent);
    void applyRoomSizing();
    void applyLSFilter (BiquadFilter& lowShelf);
    void applyHSFilter (BiquadFilter& highShelf);
    void setFilterStatus (BiquadFilter& lowShelf, bool lowOn, BiquadFilter& highShelf, bool highOn);
    void setFilterCoeff (BiquadFilter& lowShelf, BiquadFilter& highShelf, bool lowChanged);

    /** The variant the settings select. */
    const juce::AudioBuffer<float>& current() const noexcept;
    /** A two-channel view of the current variant, without copying. */
    void getProcessedAudioBuffer (juce::AudioBuffer<float>& target);

    /** Samples of the response. */
    int getLength() const noexcept { return base.getNumSamples(); }

    juce::AudioBuffer<float> base, lowShelfOutput, highShelfOutput, roomSized;
    juce::String name;
    float sampleRate = 44100.0f;
    int leadIn;
    int preDelay = 0;
    int roomSize = 100;
    bool lowApplied = false, highApplied = false;
    int shelfOrder = 0;

private:
    /** Drops the derived variants (a new base). */
    void resetVariants();
    void ensureVariant (juce::AudioBuffer<float>& variant);
    const juce::AudioBuffer<float>& shelfSource (bool forLow) const noexcept;
    /** Runs both shelves from the unshelved response, the low one last when lowLast
        (shelfOrder 2) or the high one (shelfOrder 3); current() then gives the last one's output. */
    void rerunBothShelves (BiquadFilter& lowShelf, BiquadFilter& highShelf, bool lowLast);
    void shelfPass (BiquadFilter& filter, juce::AudioBuffer<float>& destination, bool forLow);
};

/** The convolution reverb of the effects rack: one of four embedded room
    responses or the user's file, shaped by room size, two shelves and a
    pre-delay, convolved with the input and returned wet.

    The convolution engine crossfades by itself from the response it plays to
    a newly loaded one; a response is loaded only when it has samples. The
    buffer is made off the audio thread and handed to the engine at the next
    block start (latest wins); the emptied hand-over records are freed by the
    next builder. The
    engine's state is cleared at a block start when asked (resetEngines), and
    a block longer than the prepared size is processed in pieces.

    Threading: process() on the audio thread. The response work (index, size,
    pre-delay, shelves, the user file) on non-audio threads, serialised by a
    lock the audio thread never takes. The on switch, levels, send lock and
    meter flag are atomics any thread may set. prepareToPlay and
    setSampleRate while no audio runs. */
class QNReverbV1
{
public:
    static constexpr int numEmbedded = 4;
    static constexpr int userIndex = 4;
    static constexpr int leadInLength = 96000;

    /** The convolution posts to convolutionQueue (the instance's queue, which
        must outlive the reverb), or to a queue of the reverb's own when it is null.
        Prepared at 44100 Hz with 512-frame blocks, the engine of the response
        built on the queue's thread; with prepareNow false (an owner that always
        prepares before the reverb plays) nothing is prepared until then, and the
        first preparation builds the engine at once, as a later one does. */
    explicit QNReverbV1 (ConvolutionQueue* convolutionQueue = nullptr, bool prepareNow = true);
    ~QNReverbV1();

    void prepareToPlay (double rate, int maximumBlockSize);
    void setSampleRate (double rate);
    /** The wet signal of a stereo block (input and output must differ). */
    void process (const juce::dsp::AudioBlock<const float>& input, juce::dsp::AudioBlock<float>& output) noexcept;
    /** Hands a response made since the last block to the engine, which builds
        it on its queue's thread (see QNConvolutionLoads). process() does this
        first; an offline render calls it before it waits for the engine's loads.
        Audio thread. */
    void takePendingResponse() noexcept;
    /** True while the reverb must run: on, or its switch-off fade still playing. */
    bool isActive() const noexcept { return reverbOn.load() || fade.isRunning(); }
    /** True while the switch-off fade plays. */
    bool isFading() const noexcept { return fade.isRunning(); }
    /** The on switch. */
    bool isOn() const noexcept { return reverbOn.load(); }

    void setOn (bool on) noexcept;
    /** Clears the engine's state at the next block start. Any thread. */
    void resetEngines() noexcept { resetRequested.store (true); }
    /** Starts the switch-off fade. Any thread. */
    void startFade() noexcept { fade.start(); }

    void setBassOn (bool on);
    void setTrebleOn (bool on);
    void setResponseIndex (int index);
    void setRoomSize (int percent);
    void setPreDelayMs (int ms);
    void setBassGain (float db);
    void setTrebleGain (float db);
    void setVolumeDb (float db) noexcept;
    void setSendDb (float db) noexcept;

    /** Makes the current response and loads it (the loaders call it after they applied their settings). */
    void rebuildCurrent();
    /** rebuildCurrent() when a setting the response is made from (response, its
        file, size, pre-delay, a shelf in use, the rate) differs from those of the
        response last handed to the engine; false when it left the engine alone. */
    bool rebuildCurrentIfChanged();
    /** Clears or sets the ready flag (loaders clear it while they apply settings). */
    void setReady (bool isReady) noexcept { ready.store (isReady); }
    /** True once the reverb was prepared and no loader holds back its response work. */
    bool isReady() const noexcept { return ready.load(); }

    /** Reads a WAV or BWF file as response 4. A refused file leaves response 4
        as it was and says why. Not on the audio thread. */
    juce::Result loadUserResponse (const juce::File& file);
    /** Reads a WAV or BWF file into a new response without touching the
        reverb: only a regular file of 8 to 192 kHz, at most 20 seconds long,
        whose declared frames are all present and are numbers (of more than
        two channels the first two are used). On failure response is null and
        the reason names the file. Not on the audio thread. */
    static juce::Result readUserResponse (const juce::File& file, std::unique_ptr<QNIRData>& response);
    /** Largest response file read: 20 seconds of four 32-bit channels at 192 kHz. */
    static constexpr size_t maxUserResponseBytes = 64u * 1024u * 1024u;
    /** Makes a response that readUserResponse made response 4, and plays it
        when it is selected and the reverb is ready. Not on the audio thread. */
    void installUserResponse (std::unique_ptr<QNIRData> response);
    /** The name (full path) of response 4, empty when there is none. */
    juce::String getUserResponseName();

    /** The user response file as reverb presets name it: the path of the
        last preset that named one, empty when none did. Message thread. */
    juce::String userResponsePath;

    /** Pre-delay in samples of a response at its own rate. */
    static int preDelaySamplesFor (int ms, float responseRate) noexcept;
    /** The input gain target of the current settings. */
    float getInputGainTarget() const noexcept { return inputGain.load(); }
    int getResponseIndex() const noexcept { return responseIndex.load(); }
    /** The number of responses held (5 once a user file is loaded). */
    int getNumResponses();
    /** The response at an index (null when none); an embedded one is decoded the first time it
        is asked for. Hold getResponseLock() while using it. Not on the audio thread. */
    QNIRData* getResponse (int index);
    std::mutex& getResponseLock() noexcept { return responseLock; }
    /** Responses handed to the engine since construction (loads of an empty view are not counted). */
    int getNumLoads() const noexcept { return numLoads.load(); }
    /** Samples of the response the engine plays (0 until its first load has arrived). */
    int getCurrentResponseSize() const noexcept { return convolution.getCurrentIRSize(); }
    /** The pre-delay of the last load, in response samples. */
    int getLastPreDelaySamples() const noexcept { return lastPreDelay.load(); }

    std::array<QNWaveHistory, 4> meters;
    std::atomic<bool> metersOn { false };
    std::atomic<bool> sendLocked { false };
    std::array<float, 5> makeupGains { 1.9952623f, 3.9810717f, 3.5481339f, 3.1622777f, 1.0f };

private:
    struct PendingResponse;
    /** Makes the current variant of a response and hands it to the engine: at the next block
        start, or at once when `direct` (preparation, while no audio runs); with
        forPreparation, it is left there for the preparation to hand over. */
    void loadIRToConvolver (int index, bool direct = false, PendingResponse* forPreparation = nullptr);
    void updateInputGain() noexcept;
    void prepareCurrent (QNIRData& response);
    void designShelves();
    /** The selected response once the responses are loaded, else nullptr (hold the response lock). */
    QNIRData* currentResponse();
    /** Switches one shelf (bassOn or trebleOn) and remakes the response when it changed. */
    void setShelfOn (std::atomic<bool>& shelfOn, bool on);
    /** Sets the bass (low) or treble shelf's gain and remakes the response when that shelf is on. */
    void setShelfGain (bool low, float db);
    /** Stores a new value of a response setting and, when it changed and a response is
        loaded, lets edit (QNIRData&) apply it to the response and remakes that. */
    template <class Edit>
    void changeResponseSetting (int& setting, int value, Edit&& edit);

    /** The settings a response handed to the engine was made with. */
    struct BuiltSettings
    {
        int index = -1, userGeneration = 0, roomSize = 0, preDelayMs = 0;
        bool bassOn = false, trebleOn = false;
        float bassGain = 0.0f, trebleGain = 0.0f;
        double rate = 0.0;

        bool makesTheSameResponse (const BuiltSettings& other) const noexcept;
    };
    /** The current settings (hold the response lock). */
    BuiltSettings currentSettings() const noexcept;

    /** A response made off the audio thread, waiting for the audio thread to hand it to the engine. */
    struct PendingResponse
    {
        juce::AudioBuffer<float> buffer;
        double rate = 44100.0;
    };
    void freeSpentResponses() noexcept;

    /** The reverb's own queue when the owner lends none. */
    std::unique_ptr<ConvolutionQueue> ownConvolutionQueue;
    /** The instance's convolution loading thread (see QNAmpModule): only this
        instance's threads post to it. */
    ConvolutionQueue& convolutionQueue;
    /** The head of 4096 samples is partitioned by the block, the rest in pieces of 4096. The
        reverb holds its responses and hands the current one to every preparation but the
        first (see setSampleRate), so the engine does not keep a copy. */
    ResponseConvolution convolution { convolutionQueue, 4096, false };
    /** The engine's loading call is made on the audio thread only (the engine does not
        guard its own hand-over against concurrent calls); the builders post here. */
    std::atomic<PendingResponse*> pendingResponse { nullptr };
    std::array<std::atomic<PendingResponse*>, 4> spentResponses {};
    juce::dsp::ProcessSpec spec { 0.0, 512, 2 };
    std::atomic<float> inputGain { 1.0f };
    BiquadFilter lowShelf { 2 }, highShelf { 2 };
    std::array<std::unique_ptr<QNIRData>, 5> responses;
    std::atomic<bool> ready { false };
    juce::AudioBuffer<float> work;
    QNFadeOut fade { 0.1f, Decibel };
    std::atomic<bool> resetRequested { false };
    std::atomic<int> responseIndex { 2 };
    int roomSize = 100;
    int preDelayMs = 0;
    float bassGain = 0.0f, trebleGain = 0.0f;
    std::atomic<float> sendDb { -9.0f }, volumeDb { 0.0f };
    std::atomic<bool> bassOn { false }, trebleOn { false }, reverbOn { false };
    std::atomic<int> numLoads { 0 }, lastPreDelay { 0 };
    int meterCounter = 0;
    /** True when a preparation hands the response over first and builds its
        engine at once; false only until the construction's own preparation,
        which leaves that engine to the queue's thread (the preparing thread). */
    bool preparationBuildsEngine = false;
    /** Counts the user responses installed; what the engine plays was built
        with these settings (both under the response lock). */
    int userGeneration = 0;
    BuiltSettings built;
    std::mutex responseLock;
};
