#include "QNLargePages.h"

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
    const size_t size = mappedSize (bytes > 0 ? bytes : 1);
    // Mapped a whole number of large pages long, the system places the mapping on a large-page
    // boundary; what lies past the pages asked for goes back at once.
    const size_t spans = (size + largePageBytes - 1) / largePageBytes * largePageBytes;
    void* p = ::mmap (nullptr, spans, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    if (spans > size)
        ::munmap (static_cast<char*> (p) + size, spans - size);
#ifdef MADV_HUGEPAGE
    // Advice only: where the system has no large pages the mapping stays as it is.
    ::madvise (p, size, MADV_HUGEPAGE);
#endif
    return p;
}

void QNLargePages::unmap (void* p, size_t bytes) noexcept
{
    if (p != nullptr)
        ::munmap (p, mappedSize (bytes > 0 ? bytes : 1));
}
