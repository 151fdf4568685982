#pragma once

#include "QNSamplePool.h"
#include "QNVoice.h"

#include <array>
#include <memory>
#include <vector>

struct QNCtrlExt;
struct QNCtrlMsg;
class QNInstrument;
class QNSample;
class QNSamplePool;

/** The voice allocator of one instrument: owns the voices and turns every
    note message (types 0, 1, 3, 4, 5) into voice actions: looks the sample up,
    takes a free voice or steals the oldest, lets the product hooks prepare it,
    releases or cuts sounding voices.
    Threading: configVoices and the voice actions on the audio thread;
    initVoices, reInitVoices and stopAllVoices while audio processing is
    suspended (the sample-loading or message thread); serviceStreams only under
    the disk-streaming lock. */
class QNAudioModule : public QNVoice::Listener
{
public:
    /** Most voices an instrument can have. */
    static constexpr int maxVoices = 256;

    explicit QNAudioModule (QNInstrument* instrument);
    ~QNAudioModule() override;

    /** Stops every voice and makes min(polyphony, 256) voices, all streaming or all from
        memory: stopped voices of that kind are kept (with a fresh modulation state), the
        missing ones built, the extra ones deleted. */
    void initVoices (bool useDiskStreaming);
    /** Performs a note message. */
    void configVoices (QNCtrlMsg& msg);
    /** Starts one voice of one layer; the sample started, or null. */
    QNSample* noteOnHelper (QNCtrlExt& note, int layerKind, int complementIndex, QNSample* mainSample);
    /** Stops every voice at once, lets the disk side let go of them and makes them anew (initVoices). */
    void reInitVoices();
    /** Stops every voice at once (cancels pending restarts) and empties the active list. */
    void stopAllVoices();
    /** Lets each streaming voice's disk side catch up (disk lock held by the caller). */
    void serviceStreams();

    void onVoiceReset (QNVoice* voice) override;

    /** Enters the release (and tells the product hooks). */
    void releaseVoice (QNVoice* voice);
    /** Fast release of an active chokable voice. */
    void chokeVoice (QNVoice* voice);

    std::array<std::unique_ptr<QNVoice>, maxVoices> voices;
    int voiceCount = 0;
    int cycleCounter = 0;
    std::vector<QNVoice*> activeVoices;
    QNInstrument* instrument = nullptr;
    QNSamplePool* samplePool = nullptr;
    /** Where the instrument's database sits in the pool's group index (audio thread). */
    QNSamplePool::DatabaseRef databaseRef;

private:
    void deleteVoices();
    bool matches (const QNVoice& v, const QNCtrlExt& e, int kind, int k) const noexcept;
    /** True when v waits to restart with the note e of the layer kind and complement k. */
    static bool pendingMatches (const QNVoice& v, const QNCtrlExt& e, int kind, int k) noexcept;
    /** Drops the restarts waiting in stolen voices: every one, or with group >= 0 those of that
        group, of the layer kind and complement k, only chokable ones when chokableOnly is set. */
    void cancelPendingRestarts (int group, int kind, int k, bool chokableOnly) noexcept;
};
