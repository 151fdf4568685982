#pragma once

#include "QNPackedWavFile.h"
#include "QNSampleFrames.h"
#include "QNSampleInfo.h"

#include <array>
#include <cstdint>
#include <memory>

class QNCycleGroup;

/** One recorded take of a sample database: where it lies in its packed file,
    its identifying and tuning fields, and its preloaded frames (the whole sample
    in memory mode, or the first head and the heads up to its cue start when the
    instrument streams).

    Owned by its cycle group. The sample-loading thread builds and destroys it
    while audio processing is suspended; the audio thread reads it and calls
    openFileIfNeeded when a voice starts streaming it; the disk-streaming thread
    reads through its file and calls closeFileIfNeeded. */
class QNSample
{
public:
    QNSample() = default;
    /** Releases the packed file's descriptor if it is open and takes the
        preloaded buffers out of the pool's memory count. */
    ~QNSample();

    /** Opens the packed file for streaming (counted per file). Does nothing for a
        sample whose header check failed or that has no file. */
    void openFileIfNeeded();
    /** Drops one counted open of the packed file; the last one closes it. */
    void closeFileIfNeeded();

    /** Adds bytes of preloaded data to this sample's share of the pool's memory count. */
    void addCountedMemory (int64_t bytes);
    /** Bytes of preloaded data this sample has added to the memory count. */
    int64_t getCountedMemory() const noexcept { return countedBytes; }

    /** Further head k (1 ..numCueHeads), or an empty view out of that range. The heads follow the
        first one (data) without gap in the arena, each as many values as the first and held
        in the same form. */
    QNSampleFrames cueHead (int64_t k) const noexcept
    {
        if (k < 1 || k > numCueHeads)
            return {};
        const auto n = data.size();
        const auto first = (size_t) k * n;
        return data.pcm16() != nullptr ? QNSampleFrames::ofPcm16 (data.pcm16() + first, n)
                                       : QNSampleFrames::ofFloats (data.data() + first, n);
    }

    /** Interleaved preloaded frames: the whole sample or its first head (in the database's arena). */
    QNSampleFrames data;
    /** Identifying and tuning fields. */
    QNSampleInfo info;
    /** The sample inside its packed file. */
    QNPackedWavFile file;
    /** The two frames (up to two channels each) after the first head. */
    std::array<float, 4> headTail {};
    /** The two frames after each further head; entry k - 1 for head k (numCueHeads entries). */
    std::unique_ptr<std::array<float, 4>[]> cueTails;
    /** The cycle group that holds the take. */
    QNCycleGroup* owner = nullptr;
    /** Frame position just after the preloaded region (0 while no head is loaded). */
    int64_t preloadEnd = 0;
    /** Frame position after the latest read into the sample's buffers. */
    int64_t lastReadEnd = 0;
    /** Frames per head. */
    int headFrames = 0;
    /** 0 head loaded with the database; 1 not loaded yet; 2 and 3 loaded later by a voice. */
    int headState = 0;
    /** Further heads in streaming mode, after the first. */
    int numCueHeads = 0;
    /** The header check passed and preloading finished. */
    bool loaded = false;
    /** The instrument streamed from disk when the sample was loaded. */
    bool streaming = true;

private:
    int64_t countedBytes = 0;

    QNSample (const QNSample&) = delete;
    QNSample& operator= (const QNSample&) = delete;
};
