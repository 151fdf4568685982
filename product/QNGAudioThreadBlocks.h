#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

/** Small blocks of memory for the allocations that JUCE's VST3 wrapper makes
    on the audio thread around every block (it copies the channel map of each
    input bus, a few bytes, before it calls the processor), so that they never
    reach the system allocator. The plug-in's global operator new and delete
    (in the bundle alone) take a block here when the calling thread is one of
    its audio threads and the request is small, and give it back here.

    A fixed set of blocks in static storage, taken and given back through a
    bitmap of atomic words: no lock, no system call, from any number of audio
    threads at once. When every block is taken the request goes to the system
    allocator as before.

    Threading: markAudioThread on the audio thread; isAudioThread, take and giveBack on any
    thread (take only serves a marked one). */
class QNGAudioThreadBlocks
{
public:
    /** Bytes of one block; larger requests go to the system allocator. */
    static constexpr size_t blockBytes = 64;
    /** Blocks in all. */
    static constexpr int numBlocks = 256;

    /** Marks the calling thread as an audio thread of the plug-in (for its life). */
    static void markAudioThread() noexcept;

    /** True when the calling thread was marked by markAudioThread. */
    static bool isAudioThread() noexcept;

    /** A free block for size bytes when the calling thread is marked, else null. */
    static void* take (size_t size) noexcept;

    /** Gives back p when it is one of the blocks; false when it is not. */
    static bool giveBack (void* p) noexcept;

    /** Blocks taken so far (tests). */
    static std::uint64_t takenSoFar() noexcept { return taken.load (std::memory_order_relaxed); }

private:
    static constexpr int bitsPerWord = 64;
    alignas (64) static unsigned char blocks[numBlocks][blockBytes];
    static std::atomic<std::uint64_t> used[numBlocks / bitsPerWord];
    static std::atomic<std::uint64_t> taken;
};
