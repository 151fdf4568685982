#include "QNSampleArena.h"

#include <sys/mman.h>
#include <unistd.h>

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

void QNSampleArena::reuse (std::string newDbName, size_t bytes) noexcept
{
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
