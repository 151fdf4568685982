#pragma once

#include <atomic>

/** Claims buffers kept for reuse for one call, when no other call (on
    another thread, or one this call led to) holds them; the claim ends with
    the object. A call that does not own them makes its own. */
struct QNScratchClaim
{
    QNScratchClaim (std::atomic<bool>& inUse, bool wanted)
        : flag (inUse), owned (wanted && ! inUse.exchange (true, std::memory_order_acquire))
    {
    }
    ~QNScratchClaim()
    {
        if (owned)
            flag.store (false, std::memory_order_release);
    }
    QNScratchClaim (const QNScratchClaim&) = delete;
    QNScratchClaim& operator= (const QNScratchClaim&) = delete;

    std::atomic<bool>& flag;
    const bool owned;
};
