#include "QNLargePages.h"

#include <cstddef>
#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

size_t QNLargePages::mappedSize (size_t bytes) noexcept
{
    const auto page = (size_t) ::sysconf (_SC_PAGESIZE);
    return (bytes + page - 1) / page * page;
}

void* QNLargePages::map (size_t bytes) noexcept
{
    // No rounding below may wrap: a size past what any system maps is refused as it stands.
    if (bytes > (size_t) PTRDIFF_MAX / 2)
        return nullptr;
    const size_t size = mappedSize (bytes > 0 ? bytes : 1);
    // A large page more than asked for, then what lies before the first boundary and after the
    // pages asked for goes back at once.
    const size_t slack = size >= largePageBytes ? largePageBytes : 0;
    void* p = ::mmap (nullptr, size + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    auto* start = static_cast<char*> (p);
    if (slack > 0)
    {
        const auto address = reinterpret_cast<std::uintptr_t> (p);
        start += (largePageBytes - address % largePageBytes) % largePageBytes;
        if (start > static_cast<char*> (p))
            ::munmap (p, (size_t) (start - static_cast<char*> (p)));
        char* end = static_cast<char*> (p) + size + slack;
        if (start + size < end)
            ::munmap (start + size, (size_t) (end - (start + size)));
    }
#ifdef MADV_HUGEPAGE
    // Advice only: where the system has no large pages the mapping stays as it is.
    ::madvise (start, size, MADV_HUGEPAGE);
#endif
    return start;
}

void QNLargePages::unmap (void* p, size_t bytes) noexcept
{
    if (p != nullptr)
        ::munmap (p, mappedSize (bytes > 0 ? bytes : 1));
}
