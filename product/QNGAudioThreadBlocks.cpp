/*
 * Hands out fixed 64-byte blocks to marked audio threads and takes them back from any thread.
 * take() claims a clear bit in the used bitmap and returns the block with that number; giveBack()
 * finds the number from the address and clears the bit. A null from take() or a false from
 * giveBack() leaves the request to the caller.
 */
#include "QNGAudioThreadBlocks.h"

#if defined (__SANITIZE_ADDRESS__)
 #include <sanitizer/asan_interface.h>
#endif

namespace
{
thread_local bool markedAudioThread = false;

// Under the address sanitizer a block given back, and the part of a taken
// block beyond the request, are poisoned: a read or write past what was asked
// for, or after the block came back, is reported as for any other heap block.
void poison ([[maybe_unused]] void* block, [[maybe_unused]] size_t size) noexcept
{
#if defined (__SANITIZE_ADDRESS__)
    ASAN_POISON_MEMORY_REGION (block, size);
#endif
}

void unpoison ([[maybe_unused]] void* block, [[maybe_unused]] size_t size) noexcept
{
#if defined (__SANITIZE_ADDRESS__)
    ASAN_UNPOISON_MEMORY_REGION (block, size);
#endif
}
} // namespace

alignas (64) unsigned char QNGAudioThreadBlocks::blocks[numBlocks][blockBytes];
std::atomic<std::uint64_t> QNGAudioThreadBlocks::used[numBlocks / bitsPerWord] {};
std::atomic<std::uint64_t> QNGAudioThreadBlocks::taken { 0 };

void QNGAudioThreadBlocks::markAudioThread() noexcept
{
    markedAudioThread = true;
}

bool QNGAudioThreadBlocks::isAudioThread() noexcept
{
    return markedAudioThread;
}

void* QNGAudioThreadBlocks::take (size_t size) noexcept
{
    if (! markedAudioThread || size > blockBytes)
        return nullptr;
    for (int w = 0; w < numBlocks / bitsPerWord; ++w)
    {
        auto& word = used[w];
        std::uint64_t bits = word.load (std::memory_order_relaxed);
        while (bits != ~std::uint64_t { 0 })
        {
            // The lowest clear bit; the loop condition rules out a full word, for which the count
            // would be undefined. A failed exchange reloads bits and tries again. Example: word 1
            // with its bits 0 and 1 set gives bit 2, so block 66.
            const int bit = __builtin_ctzll (~bits);
            if (word.compare_exchange_weak (bits, bits | (std::uint64_t { 1 } << bit), std::memory_order_acquire,
                                            std::memory_order_relaxed))
            {
                taken.fetch_add (1, std::memory_order_relaxed);
                auto* block = blocks[w * bitsPerWord + bit];
                poison (block, blockBytes);
                unpoison (block, size);
                return block;
            }
        }
    }
    return nullptr;
}

bool QNGAudioThreadBlocks::giveBack (void* p) noexcept
{
    const auto* byte = static_cast<const unsigned char*> (p);
    if (byte < &blocks[0][0] || byte >= &blocks[0][0] + sizeof (blocks))
        return false;
    const auto index = (size_t) (byte - &blocks[0][0]) / blockBytes;
    // Poisoned before the bit is cleared: afterwards another thread may already own the block. The
    // release pairs with the acquire in take().
    poison (blocks[index], blockBytes);
    used[index / bitsPerWord].fetch_and (~(std::uint64_t { 1 } << (index % bitsPerWord)), std::memory_order_release);
    return true;
}
