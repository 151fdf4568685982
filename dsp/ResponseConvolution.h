#pragma once

#include "ConvolutionEngine.h"
#include "ConvolutionQueue.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

/** Convolution with a loadable response, without latency: the engine the
    room and the reverb play through (the cabinets run CabinetConvolver, every
    response of their table prepared with the rate).

    A response is a RIFF/WAVE file in memory (not owned; it must outlive the
    convolution) or samples with their rate. Its first two channels are used,
    resampled to the processing rate and normalised (0.125 over the square
    root of the larger channel energy). Until the first load the response is a
    single unit impulse.

    Loads are posted, never waited for: once the convolution is prepared, the
    queue's thread decodes the response and builds its engine (a load posted
    before the first prepare() is left for it), and process() takes the
    engine over at its start, crossfading linearly over 50 ms from the engine
    it played (a new engine starts with no history); a load that comes during
    a crossfade is taken over once it ended. The latest load wins. Engines the audio thread let go
    are freed on the queue's thread. prepare() builds the engine of the latest
    response at once.

    Threading: construction, destruction and prepare() off the audio thread
    while no process() runs. The loads on one thread at a time, any thread,
    lock-free and without allocating (so also on the audio thread). process(),
    reset() and takeReadyEngineAtOnce() on the audio thread, without
    allocating or locking. getCurrentIRSize() on the audio thread. */
class ResponseConvolution : private ConvolutionQueue::Client
{
public:
    /** headSize: 0 for a uniformly partitioned engine, else a power of two from
        which on the response is partitioned in pieces of that size (see
        ConvolutionEngine). keepResponse false: an owner that hands its response
        to every prepare() (it holds the samples itself): the loaded response is
        let go once its engine is built, and a prepare() with no response and
        no load since then builds the unit impulse. */
    explicit ResponseConvolution (ConvolutionQueue& queue, int headSize = 0, bool keepResponse = true);
    ~ResponseConvolution() override;

    /** Loads a RIFF/WAVE file held in memory. Never fails (the latest wins). */
    void loadResponse (const void* wavData, size_t size) noexcept;
    /** Loads samples (1 or 2 channels) of the given rate: they are moved into
        the hand-over (samples then holds what the hand-over held, to be freed
        by the caller off the audio thread). False, samples untouched, while the
        queue's thread takes the previous hand-over: try again later. */
    bool loadResponse (juce::AudioBuffer<float>& samples, double sampleRate) noexcept;

    /** Prepares for a rate and a largest block: takes the latest load and
        builds its engine now; no crossfade runs afterwards. response, when it
        has samples (of responseRate), is taken as the load that comes last. */
    void prepare (double sampleRate, int maximumBlockSize, juce::AudioBuffer<float>&& response = {},
                  double responseRate = 0.0);

    /** Clears the engine's history and ends any crossfade. */
    void reset() noexcept;

    /** Takes a built engine over now, without the crossfade, unless a crossfade
        runs: for an owner that has played nothing through the convolution since
        prepare(). The engine it replaces is let go in the next process(). */
    void takeReadyEngineAtOnce() noexcept;

    /** Convolves numChannels (1 or 2) channels of numSamples from in to out (out
        may be in). Before the first prepare() the input passes unchanged. */
    void process (const float* const* in, float* const* out, int numChannels, int numSamples) noexcept;

    /** Samples of the response now played (after resampling): 1 for the unit impulse. */
    int getCurrentIRSize() const noexcept { return current != nullptr ? current->getResponseLength() : 0; }

private:
    void serveRequests() override;
    /** Takes the newest posted load into the source; true when there was one (under buildLock). */
    bool takeRequest();
    /** Builds the engine of the source for the prepared rate and block, then lets the source go
        unless it is kept (under buildLock). */
    std::unique_ptr<ConvolutionEngine> build();
    /** Installs a built engine when no crossfade runs (audio thread). */
    void installReadyEngine() noexcept;
    /** Lets an engine go to the queue's thread (audio thread); false when there is
        no room for it now (the caller keeps it). */
    bool retire (ConvolutionEngine* engine) noexcept;
    void retryRetiring() noexcept;

    ConvolutionQueue& queue;
    const int headSize;
    const bool keepsResponse;

    /** Every load gets the next number: the newer of the two kinds of load wins. */
    std::atomic<std::uint64_t> loadCounter { 0 };
    /** The latest file load, written under a sequence count (odd while written). */
    std::atomic<std::uint32_t> fileSequence { 0 };
    std::atomic<const void*> fileData { nullptr };
    std::atomic<size_t> fileSize { 0 };
    std::atomic<std::uint64_t> fileLoad { 0 };
    std::uint32_t fileSequenceTaken = 0;
    /** The hand-over of samples: empty, being written, full, being taken. */
    enum SlotState : int { slotEmpty, slotWriting, slotFull, slotTaking };
    std::atomic<int> slotState { slotEmpty };
    juce::AudioBuffer<float> slotSamples;
    double slotRate = 0.0;
    std::uint64_t slotLoad = 0;

    /** What the engines are built from (under buildLock). */
    mutable std::mutex buildLock;
    juce::AudioBuffer<float> source;
    double sourceRate = 44100.0;
    double sampleRate = 44100.0;
    int maximumBlockSize = 128;
    /** Set by the first prepare(); until then the queue's thread builds nothing. */
    bool rateKnown = false;

    /** A built engine waiting for process() to take it over. */
    std::atomic<ConvolutionEngine*> ready { nullptr };
    /** Engines let go by the audio thread, waiting for the queue's thread. */
    std::atomic<ConvolutionEngine*> retired { nullptr };
    /** Engines that found the hand-back full, kept for the next block (audio thread). */
    std::array<ConvolutionEngine*, 4> retiring {};

    /** The audio thread's engines: the one playing and, while crossfading, the one before. */
    std::unique_ptr<ConvolutionEngine> current, previous;
    juce::LinearSmoothedValue<float> fade;
    juce::AudioBuffer<float> fadeGains, previousOut;
    bool prepared = false;
};
