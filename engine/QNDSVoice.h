#pragma once

#include <cstdlib>
#include <memory>

#include "QNVoice.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <vector>

/** A voice that plays its sample's preloaded head from memory and continues
    from two alternating half-buffers that the disk-streaming thread fills.

    The stream after the head is a sequence of segments of bufferFrames frames;
    segment k lives in half k mod 2. The audio thread publishes which segments may
    be filled (up to the one after the segment it plays) and never touches a half
    before the disk thread has tagged it with the voice's generation and the
    segment number; the disk thread never fills the half being played. So the two
    threads share the buffers without a lock, and the only lock the audio thread
    takes (controlLock) is held by either side for a few instructions, never
    during a read. The disk thread opens and closes the packed file: the audio
    thread only announces a new sample (or none) with a new generation.

    Threading: prepare, updateVoicePos and the fetches on the audio thread;
    serviceStream on the disk-streaming thread (or a loader draining the
    instrument), always under QNDSHelper's lock. */
class QNDSVoice : public QNVoice
{
public:
    QNDSVoice (QNInstrument* instrument, Listener* listener);
    ~QNDSVoice() override;

    bool prepare (QNSample* sample, VoiceConfig& config, QNEnvelopeConfig& envelope, int layerKind,
                  int complementIndex) override;
    void updateVoicePos() override;
    void getAudioSamples (uint64_t frame, float* left, float* right) override;
    void resample (uint64_t frame, float fraction, float* left, float* right) override;
    void prefetchRun() const noexcept override;

    /** Disk-streaming side: opens, fills and closes as the audio side asked.
        Call only under QNDSHelper's lock. */
    void serviceStream();

    /** Frames per half-buffer. */
    const int bufferFrames;

    /** Bytes held by the two half-buffers. */
    size_t getBufferBytes() const noexcept { return halfSamples * 2 * sizeof (float); }

protected:
    void releaseSample() override;
    int fetchSpan (float* left, float* right, double* positions, int maxFrames) override;

private:
    static int64_t makeTag (uint32_t gen, int64_t segment) noexcept
    {
        return (int64_t) (((uint64_t) gen << 32) | (uint64_t) (uint32_t) segment);
    }
    /** Frame at a whole play position (audio thread). */
    void frameAt (int64_t pos, float& l, float& r);
    /** Moves to the segment of the current position once it passed nextSegmentStart. */
    void enterSegmentOfPosition();
    /** The segment's half is filled for this generation (waits when the host renders offline). */
    bool segmentReady (int64_t segment);
    /** Offline: waits until the half holds the wanted tag; false when the disk thread
        cannot deliver it (ended, hung, or held by a load). */
    bool waitOffline (size_t half, int64_t wanted);
    void publish (QNSample* newSample, int64_t allowed);

    // Shared with the disk thread under controlLock.
    juce::SpinLock controlLock;
    uint32_t controlGen = 0;
    QNSample* controlSample = nullptr;
    int64_t allowedSegment = -1;

    /** Unmaps a half-buffer. */
    struct UnmapFloats
    {
        size_t bytes;
        void operator() (float* p) const noexcept;
    };
    /** The half-buffers, halfSamples floats each, each its own anonymous
        mapping: zero pages that are not touched until a stream fills them, so
        an idle voice costs neither the time to clear its buffers nor resident
        memory (the heap would clear them once it recycles freed blocks). */
    std::array<std::unique_ptr<float[], UnmapFloats>, 2> buffers;
    size_t halfSamples = 0;
    std::array<std::array<float, 4>, 2> nextFrames {};
    std::array<std::atomic<int64_t>, 2> filledTag;

    // Audio side.
    /** Frames of the first head block that one stretch fetch converts at most. */
    static constexpr int headWindowFrames = 2048;
    /** The stretch of a stereo head (held as the file's 16-bit values) that the current fetch reads. */
    std::array<float, (size_t) headWindowFrames * 2> headWindow;
    uint32_t gen = 0;
    int64_t curSegment = -1;
    int64_t curSegmentStart = 0;
    bool curSegmentReady = false;
    int64_t fastHeadEnd = 0;
    /** Play position at which the next segment starts. */
    double nextSegmentStart = 0.0;
    int64_t headEnd = 0;
    int channels = 1;
    float tail[2] { 0.0f, 0.0f };
    int64_t lastUnderrunSegment = -2;
    int64_t givenUpSegment = -2;

    // Disk side.
    uint32_t diskGen = 0;
    QNSample* openedSample = nullptr;
    int64_t diskNextSegment = 0;
    uint64_t readPos = 0;
};
