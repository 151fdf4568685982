#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class QNSample;
class QNSampleArena;

/** Reads the preloaded frames of one database's samples into its arena: the
    heads of streamed samples (up to the cue start), or the whole sample when
    the instrument plays from memory.

    Built from the checked samples, it first plans what each one keeps and in
    which form (the packed file's own 16-bit values where nothing must be
    converted, else floats as the streaming reads give them), so that the caller
    can size the arena before any frame is read; fill() then reads every
    sample's block, going through each packed file front to back with the
    read-ahead a few megabytes before the reads.

    Threading: the sample-loading thread, while audio processing is suspended;
    fill() hands whole samples to its helper threads (each sample is read by
    one thread, into its own block) and joins them before it returns. */
class QNSamplePreloader
{
public:
    /** Plans the samples' blocks; with purge set, streamed samples get no head. */
    QNSamplePreloader (const std::vector<QNSample*>& samples, int headFrames, bool purge);

    /** Bytes of arena the samples' blocks take together. */
    size_t getArenaBytes() const noexcept { return arenaBytes; }

    /** Reads every sample's frames into blocks of the arena and points the sample at them, on the
        calling thread and up to helpers more: each takes the next few megabytes of a packed file in
        turn. cancelled (when set) is asked on the calling thread only: before each of its samples,
        every few milliseconds while it waits for the helpers, and once at the end; returns false
        when it stopped the fill. */
    bool fill (QNSampleArena& arena, const std::function<bool()>& cancelled, int helpers = 0);

    /** Heads after the first one that a sample with this cue start preloads. */
    static int64_t cueHeadCount (int64_t cueStartPos, int headFrames) noexcept;

    /** Bytes from a sample's header on that the header check asks the system to read ahead: the
        header and the heads of the usual layout (mono 16-bit, heads from frame 0). fill() asks again
        only for what lies outside. */
    static int64_t headerPrefetchBytes (int64_t cueStartPos, int headFrames) noexcept;

private:
    /** What a sample preloads: its heads (or in memory mode the whole sample), and in which form. */
    struct Plan
    {
        /** Heads after the first one (streaming). */
        int64_t cueHeads = 0;
        /** Frames of all heads, or of the whole sample. */
        int64_t frames = 0;
        /** Held as the file's 16-bit values, followed by the two frames after the last head. */
        bool pcm16 = false;
        /** Bytes of the sample's block in the arena. */
        size_t bytes = 0;
    };

    static Plan planFor (const QNSample& sample, int headFrames, bool purge);
    /** Byte range of the packed file that a plan reads (for the read-ahead). */
    static std::pair<int64_t, int64_t> fileRange (const QNSample& sample, const Plan& plan);
    void preload (QNSample& sample, const Plan& plan, void* block) const;
    /** Makes room for the tails of n heads after the first (zeroed). */
    static void setCueHeads (QNSample& sample, int64_t n);
    void preloadPcm16 (QNSample& sample, const Plan& plan, int16_t* values) const;
    void preloadFloats (QNSample& sample, const Plan& plan, float* values) const;

    const std::vector<QNSample*>& samples;
    const int headFrames;
    std::vector<Plan> plans;
    size_t arenaBytes = 0;
};
