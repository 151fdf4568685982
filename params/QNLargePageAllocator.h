#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

#include "QNLargePages.h"

/** An allocator for the large tables a parse fills once, front to back: blocks
    of at least a large page are mappings of their own that the system may back
    with large pages (QNLargePages). Filling one then costs a page fault per
    2 MB instead of one per 4 KB. Smaller blocks come from malloc.

    Not for the audio thread (maps memory). */
template <typename T>
class QNLargePageAllocator
{
public:
    using value_type = T;
    /** Blocks from this size up are mapped on their own. */
    static constexpr std::size_t mappedFrom = QNLargePages::largePageBytes;

    QNLargePageAllocator() noexcept = default;
    template <typename U>
    QNLargePageAllocator (const QNLargePageAllocator<U>&) noexcept
    {
    }

    T* allocate (std::size_t n)
    {
        const std::size_t bytes = n * sizeof (T);
        if (bytes >= mappedFrom)
        {
            if (void* p = QNLargePages::map (bytes))
                return static_cast<T*> (p);
            throw std::bad_alloc();
        }
        if (void* p = std::malloc (bytes > 0 ? bytes : 1))
            return static_cast<T*> (p);
        throw std::bad_alloc();
    }

    void deallocate (T* p, std::size_t n) noexcept
    {
        if (p == nullptr)
            return;
        if (n * sizeof (T) >= mappedFrom)
            QNLargePages::unmap (p, n * sizeof (T));
        else
            std::free (p);
    }

    template <typename U>
    bool operator== (const QNLargePageAllocator<U>&) const noexcept
    {
        return true;
    }
    template <typename U>
    bool operator!= (const QNLargePageAllocator<U>&) const noexcept
    {
        return false;
    }
};
