#pragma once

#include "QNBuffer.h"
#include "QNCompV1.h"
#include "QNDelayV1.h"
#include "QNEQV1.h"
#include "QNFxWorker.h"
#include "QNReverbV1.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>
#include <mutex>

class QNDspSettings;

/** The effects rack: compressor, equaliser, delay and reverb in that order on
    the stereo signal after the amplifier stage; out = equaliser output +
    delay output + reverb output. It also holds the doubling line of the right
    channel and the blocks of the two-microphone sound mode.

    Building work (gain tables, delay storage, spectrum analysis, the
    equaliser's log lines) runs on the rack's worker; the audio thread only
    asks for it and swaps results in at block starts.

    Threading: processBlock, updateBPM and the sound-mode and doubling blocks
    on the audio thread; reInit while no audio runs; the settings as the
    effects say. */
class QNFxModuleV1
{
public:
    /** Worker jobs. */
    enum Job : std::uint32_t
    {
        jobCompressorCurve = 1u << 0,
        jobCompressorFree = 1u << 1,
        jobDelayStorage = 1u << 2,
        jobSpectrum = 1u << 3,
        jobLog = 1u << 4,
        jobUserResponse = 1u << 5
    };

    /** The rack reads its switches from settings (which must outlive the
        rack; null reads them all off). The reverb's convolution posts to
        convolutionQueue (the instance's queue, which must outlive the rack),
        or to a queue of its own when it is null. Built at 44100 Hz; with
        reverbNow false (an owner that always calls reInit() before the rack
        plays) the reverb's engine waits for the first rate (see QNReverbV1). */
    explicit QNFxModuleV1 (const QNDspSettings* settings = nullptr, ConvolutionQueue* convolutionQueue = nullptr,
                           bool reverbNow = true);
    virtual ~QNFxModuleV1();

    virtual void init();
    /** Re-rates every effect and the sound-mode blocks to rate. */
    virtual void reInit (double rate);
    virtual void reset() {}

    /** One stereo block of at most blockSize samples, in place. */
    void processBlock (juce::dsp::ProcessContextReplacing<float>& context) noexcept;
    /** Host tempo for the delay lines (they keep their echoes); longer storage is grown by the worker. */
    void updateBPM (double bpm, int denominator) noexcept;
    /** True when the rack must run: effects on, or an equaliser or reverb fade still playing. */
    bool needsProcessing() const noexcept;

    /** The compressor's threshold, ratio and knee, applied by the worker (latest wins). Any thread. */
    void requestThreshold (float db) noexcept;
    void requestRatio (float ratio) noexcept;
    void requestSoftKnee (bool on) noexcept;
    /** Runs the worker's waiting jobs on the calling thread (tests, preparation). */
    void runPendingWork();

    /** What a read of a user response file gives: the response (null when the
        file was refused) and the result, whose message says why. */
    using ResponseReadDone = std::function<void (std::unique_ptr<QNIRData> response, juce::Result result)>;
    /** Reads a user response file (QNReverbV1::readUserResponse) on the worker,
        touching nothing of the reverb, and calls done there with what it read.
        A request the worker has not started yet is replaced by a newer one
        of the same requester (any tag; the preset bars' and the state
        documents' reads do not replace each other): only the newer one's
        done runs. Not on the audio thread. */
    void readUserResponseOnWorker (const juce::File& file, ResponseReadDone done, const void* requester = nullptr);
    /** False before the worker is made (readUserResponseOnWorker would not run). */
    bool hasWorker() const noexcept { return worker != nullptr; }

    /** The doubling line's delay (parameter 8, milliseconds); the audio thread resizes it. */
    void setDoublingWidthMs (float ms) noexcept;

    /** The two-microphone sound mode's block processing of the right channel: high-pass, then the shelf. */
    void processSoundModeRight (float* right, int n) noexcept;

    QNCompressorV1 compressor;
    QNDelayV1 delay;
    QNReverbV1 reverb;
    QNEQV1 eq;
    CircularBufferMono doublingLine { 44100.0f, 0.001f };
    CircularBufferMono soundModeLine { 44100.0f, 0.001f };
    HighPassFilter soundModeHighPass;
    BiquadFilter soundModeShelf { 2 };
    float soundModeShelfFrequency = 4000.0f, soundModeShelfGain = 6.0f;
    std::atomic<int> currentFxPage { 1 }, requestedFxPage { 1 };
    int blockSize = 512;

private:
    void runJobs (std::uint32_t jobs);
    void prepareSoundModeBlocks();

    const QNDspSettings* settings;
    /** The rate the sound-mode blocks were prepared at. */
    float soundModeRate = 44100.0f;
    juce::AudioBuffer<float> delayBuffer, reverbBuffer, reverbInput;
    std::atomic<float> pendingThreshold { -18.0f }, pendingRatio { 4.0f };
    std::atomic<bool> pendingSoftKnee { false };
    /** The user response files waiting for the worker, and whom to tell: one per requester. */
    struct ResponseRead
    {
        const void* requester = nullptr;
        juce::File file;
        ResponseReadDone done;
    };
    std::mutex responseReadLock;
    std::vector<ResponseRead> responseReads;
    std::unique_ptr<QNFxWorker> worker;
};
