#include "QNSampleArena.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <system_error>
#include <utility>

QNSampleArena::QNSampleArena (std::string name, size_t bytes) : dbName (std::move (name)), capacity (bytes)
{
    if (bytes == 0)
        return;
    const auto page = (size_t) ::sysconf (_SC_PAGESIZE);
    mapped = (bytes + page - 1) / page * page;
    void* p = ::mmap (nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
    {
        mapped = 0;
        return;
    }
#ifdef MADV_HUGEPAGE
    // Advice only: where the kernel has no large pages the mapping stays as it is.
    ::madvise (p, mapped, MADV_HUGEPAGE);
#endif
    base = p;
}

QNSampleArena::~QNSampleArena()
{
    stopPrefault();
    unmapFiles();
    if (base != nullptr)
        ::munmap (base, mapped);
}

void* QNSampleArena::take (size_t bytes) noexcept
{
    const size_t size = blockSize (bytes);
    if (base == nullptr || size > capacity - used)
        return nullptr;
    void* p = static_cast<char*> (base) + used;
    used += size;
    return p;
}

void QNSampleArena::startPrefault (int helpers, size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    stopPrefault();
    if (base == nullptr || helpers <= 0)
        return;
    static constexpr size_t chunk = (size_t) 2 << 20; // one large page
    stopPrefaulting = false;
    nextPrefaultChunk = 0;
    const size_t end = std::min (bytes, mapped);
    auto work = [this, end]
    {
        for (;;)
        {
            const size_t from = nextPrefaultChunk.fetch_add (1) * chunk;
            if (stopPrefaulting.load (std::memory_order_relaxed) || from >= end)
                return;
            if (::madvise (static_cast<char*> (base) + from, std::min (chunk, end - from), MADV_POPULATE_WRITE) != 0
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
    (void) bytes;
#endif
}

void QNSampleArena::stopPrefault() noexcept
{
    stopPrefaulting = true;
    for (auto& t : prefaulters)
        t.join();
    prefaulters.clear();
}

void QNSampleArena::reuse (std::string newDbName, size_t bytes) noexcept
{
    stopPrefault();
    unmapFiles();
    dbName = std::move (newDbName);
    used = 0;
    if (base == nullptr || bytes >= capacity)
        return;
    const auto page = (size_t) ::sysconf (_SC_PAGESIZE);
    const size_t keep = (bytes + page - 1) / page * page;
    if (keep < mapped)
    {
        ::munmap (static_cast<char*> (base) + keep, mapped - keep);
        mapped = keep;
    }
    capacity = bytes;
}

//==============================================================================
namespace
{
size_t pageSize() noexcept
{
    static const auto page = (size_t) ::sysconf (_SC_PAGESIZE);
    return page;
}
} // namespace

const uint8_t* QNSampleArena::mapFile (const void* key, int descriptor, int64_t size)
{
#ifdef MADV_POPULATE_READ
    for (const auto& m : mappings)
        if (m.key == key)
            return static_cast<const uint8_t*> (m.base);
    if (noPopulate || descriptor < 0 || size <= 0)
        return nullptr;
    struct stat st {};
    // Only a regular file whose size is still the one the samples were checked against.
    if (::fstat (descriptor, &st) != 0 || ! S_ISREG (st.st_mode) || st.st_size != (off_t) size)
        return nullptr;
    void* p = ::mmap (nullptr, (size_t) size, PROT_READ, MAP_PRIVATE, descriptor, 0);
    if (p == MAP_FAILED)
        return nullptr;
    // Pages are made resident range by range: no read-around beyond what the ranges ask.
    ::madvise (p, (size_t) size, MADV_RANDOM);
    mappings.push_back ({ key, p, (size_t) size, {} });
    return static_cast<const uint8_t*> (p);
#else
    (void) key;
    (void) descriptor;
    (void) size;
    return nullptr;
#endif
}

bool QNSampleArena::populate (const uint8_t* at, size_t bytes) noexcept
{
#ifdef MADV_POPULATE_READ
    for (auto& m : mappings)
    {
        const auto* b = static_cast<const uint8_t*> (m.base);
        if (at < b || at + bytes > b + m.length || bytes == 0)
            continue;
        const size_t page = pageSize();
        const size_t first = (size_t) (at - b) / page * page;
        const size_t end = std::min (((size_t) (at - b) + bytes + page - 1) / page * page, m.length);
        if (::madvise (static_cast<char*> (m.base) + first, end - first, MADV_POPULATE_READ) != 0)
        {
            // An old kernel has no populate: nothing else is mapped. A failed read (EIO, EFAULT) is the caller's to handle.
            if (errno == EINVAL || errno == ENOSYS)
                noPopulate = true;
            return false;
        }
        // In file order the gap before this range is final already: the pages the kernel mapped
        // there go at once, so that the neighbours never pile up while the database loads.
        if (! m.resident.empty() && m.resident.back().second < first)
            ::madvise (static_cast<char*> (m.base) + m.resident.back().second, first - m.resident.back().second,
                       MADV_DONTNEED);
        try
        {
            m.resident.emplace_back (first, end);
        }
        catch (const std::bad_alloc&)
        {
            // Only the trim misses the range: its pages stay mapped.
        }
        return true;
    }
#else
    (void) at;
    (void) bytes;
#endif
    return false;
}

void QNSampleArena::trimMappings() noexcept
{
    for (auto& m : mappings)
    {
        std::sort (m.resident.begin(), m.resident.end());
        size_t from = 0;
        auto dropUpTo = [&] (size_t to)
        {
            if (to > from)
                ::madvise (static_cast<char*> (m.base) + from, to - from, MADV_DONTNEED);
        };
        for (const auto& [first, end] : m.resident)
        {
            dropUpTo (first);
            from = std::max (from, end);
        }
        dropUpTo (m.length);
        m.resident.clear();
        m.resident.shrink_to_fit();
    }
}

void QNSampleArena::unmapFiles() noexcept
{
    for (const auto& m : mappings)
        ::munmap (m.base, m.length);
    mappings.clear();
}
