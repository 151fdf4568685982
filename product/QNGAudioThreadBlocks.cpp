#include "QNGAudioThreadBlocks.h"

namespace
{
thread_local bool isAudioThread = false;
}

alignas (64) unsigned char QNGAudioThreadBlocks::blocks[numBlocks][blockBytes];
std::atomic<std::uint64_t> QNGAudioThreadBlocks::used[numBlocks / bitsPerWord] {};
std::atomic<std::uint64_t> QNGAudioThreadBlocks::taken { 0 };

void QNGAudioThreadBlocks::markAudioThread() noexcept
{
    isAudioThread = true;
}

void* QNGAudioThreadBlocks::take (size_t size) noexcept
{
    if (! isAudioThread || size > blockBytes)
        return nullptr;
    for (int w = 0; w < numBlocks / bitsPerWord; ++w)
    {
        auto& word = used[w];
        std::uint64_t bits = word.load (std::memory_order_relaxed);
        while (bits != ~std::uint64_t { 0 })
        {
            const int bit = __builtin_ctzll (~bits);
            if (word.compare_exchange_weak (bits, bits | (std::uint64_t { 1 } << bit), std::memory_order_acquire,
                                            std::memory_order_relaxed))
            {
                taken.fetch_add (1, std::memory_order_relaxed);
                return blocks[w * bitsPerWord + bit];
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
    used[index / bitsPerWord].fetch_and (~(std::uint64_t { 1 } << (index % bitsPerWord)), std::memory_order_release);
    return true;
}
