/*
 * Carves blocks out of one memory mapping by advancing an offset, while optional helper threads
 * populate its pages chunk by chunk. Blocks are not freed singly: reuse() rewinds the offset and
 * trims the tail. Helpers read base and mapped without a lock, so reuse() and the destructor join
 * them before unmapping anything.
 */
#include "QNSampleArena.h"
#include "params/QNLargePages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

QNSampleArena::QNSampleArena (std::string name, size_t bytes) : dbName (std::move (name)), capacity (bytes)
{
    if (bytes == 0)
        return;
    // On a large-page boundary, so that every whole large page of it can be one.
    base = QNLargePages::map (bytes);
    mapped = base != nullptr ? QNLargePages::mappedSize (bytes) : 0;
}

QNSampleArena::~QNSampleArena()
{
    stopPrefault();
    if (base != nullptr)
        ::munmap (base, mapped);
}

void* QNSampleArena::take (size_t bytes) noexcept
{
    const size_t size = blockSize (bytes);
    // Subtracting cannot wrap because used stays within capacity. With capacity 10 and 8 used,
    // take (1) needs 4, finds 2 and fails, leaving used unchanged.
    if (base == nullptr || size > capacity - used)
        return nullptr;
    void* p = static_cast<char*> (base) + used;
    used += size;
    return p;
}

void QNSampleArena::startPrefault (int helpers)
{
#ifdef MADV_POPULATE_WRITE
    stopPrefault();
    if (base == nullptr || helpers <= 0)
        return;
    static constexpr size_t chunk = (size_t) 2 << 20; // one large page
    stopPrefaulting = false;
    nextPrefaultChunk = 0;
    auto work = [this]
    {
        for (;;)
        {
            // Each helper claims a distinct chunk. For 5 MiB mapped, offsets 0, 2 and 4 MiB are
            // populated, the last for 1 MiB; 6 MiB ends the loop.
            const size_t from = nextPrefaultChunk.fetch_add (1) * chunk;
            if (stopPrefaulting.load (std::memory_order_relaxed) || from >= mapped)
                return;
            if (::madvise (static_cast<char*> (base) + from, std::min (chunk, mapped - from), MADV_POPULATE_WRITE) != 0
                && errno != EINTR && errno != EAGAIN)
            {
                stopPrefaulting = true; // not supported here, or no memory: the filling thread faults them itself
                return;
            }
        }
    };
    try
    {
        for (int k = 0; k < helpers; ++k)
            prefaulters.emplace_back (work);
    }
    catch (const std::system_error&)
    {
        // Fewer helpers, or none: only slower.
    }
#else
    (void) helpers;
#endif
}

void QNSampleArena::stopPrefault() noexcept
{
    stopPrefaulting = true;
    for (auto& t : prefaulters)
        t.join();
    // Joined threads must not stay listed: a second join would throw inside this noexcept method.
    prefaulters.clear();
}

void QNSampleArena::reuse (std::string newDbName, size_t bytes) noexcept
{
    stopPrefault();
    dbName = std::move (newDbName);
    used = 0;
    if (base == nullptr || bytes >= capacity)
        return;
    const auto page = (size_t) ::sysconf (_SC_PAGESIZE);
    // With 4096-byte pages, 5000 bytes keep 8192.
    const size_t keep = (bytes + page - 1) / page * page;
    if (keep < mapped)
    {
        ::munmap (static_cast<char*> (base) + keep, mapped - keep);
        mapped = keep;
    }
    capacity = bytes;
}
