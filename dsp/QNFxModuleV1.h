#pragma once

#include "QNBuffer.h"
#include "QNCompV1.h"
#include "QNDelayV1.h"
#include "QNEQV1.h"
#include "QNFxWorker.h"
#include "QNReverbV1.h"
#include "QNParamRow.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <memory>

class QNInstrument;
class QNParameterList;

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
    /** Rows whose stored flags the rack reads. */
    static constexpr QNParamRow rowEffectsOn = QNParamRow::fromIndex (60);
    static constexpr QNParamRow rowCompressorOn = QNParamRow::fromIndex (61);
    static constexpr QNParamRow rowDelayOn = QNParamRow::fromIndex (131);

    /** Worker jobs. */
    enum Job : std::uint32_t
    {
        jobCompressorCurve = 1u << 0,
        jobCompressorFree = 1u << 1,
        jobDelayStorage = 1u << 2,
        jobSpectrum = 1u << 3,
        jobLog = 1u << 4
    };

    /** The reverb's convolution posts to convolutionQueue (the instance's queue,
        which must outlive the rack), or to a queue of its own when it is null. */
    QNFxModuleV1 (const QNInstrument* instrument, QNParameterList* list,
                  ConvolutionQueue* convolutionQueue = nullptr);
    virtual ~QNFxModuleV1();

    virtual void init();
    virtual void reInit (bool useDefaultRate);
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
    bool flag (QNParamRow row) const noexcept;
    void runJobs (std::uint32_t jobs);
    void prepareSoundModeBlocks();

    const QNInstrument* instrument;
    QNParameterList* paramList;
    juce::AudioBuffer<float> delayBuffer, reverbBuffer, reverbInput;
    std::atomic<float> pendingThreshold { -18.0f }, pendingRatio { 4.0f };
    std::atomic<bool> pendingSoftKnee { false };
    std::unique_ptr<QNFxWorker> worker;
};
