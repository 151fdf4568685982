#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include <sys/mman.h>

/** An allocator for long sample storage that costs no resident memory until it
    is written: blocks of at least mappedBytes are fresh anonymous mappings (the
    system hands them out as zero pages it has not made resident yet), smaller
    ones come zeroed from calloc. Constructing an element writes it only when
    its bytes differ from the value, so a vector made of zeros, or grown with
    zeros, leaves its pages alone. Elements constructed in order into the block
    an allocator mapped last are known to be zero and are not even read: some
    systems have no shared zero page, and there a read makes the page resident.
    The allocator keeps that block's unwritten part itself (it moves and swaps
    along with its container's storage, and a copy starts without one), so that
    constructing an element costs a comparison and no thread-local look-up. A
    container may hand its storage to another allocator (std::vector's assign
    does, through a temporary), which may free it: what an allocator knows is
    good only while no block has been unmapped since it mapped its own.

    makeResident() makes the pages of a block resident without changing them
    (where the system can), so that a later writer takes no page faults; it may
    run while another thread writes the block.

    Threading: allocate and deallocate map and unmap memory: never on the audio
    thread. An allocator, like its container, is used by one thread at a time. */
template <typename T>
class UntouchedZeroAllocator
{
public:
    using value_type = T;
    /** Blocks from this size up are mapped on their own. */
    static constexpr std::size_t mappedBytes = 64 * 1024;

    // The unwritten part of the block goes wherever the storage goes.
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using is_always_equal = std::true_type;

    UntouchedZeroAllocator() noexcept = default;
    template <typename U>
    UntouchedZeroAllocator (const UntouchedZeroAllocator<U>&) noexcept
    {
    }

    /** A copy of a container allocates its own storage: it starts without a block. */
    UntouchedZeroAllocator select_on_container_copy_construction() const noexcept { return {}; }

    T* allocate (std::size_t n)
    {
        const std::size_t bytes = n * sizeof (T);
        fresh = {};
        const auto unmapsBefore = unmaps().load (std::memory_order_relaxed);
        if (bytes >= mappedBytes)
        {
            void* p = ::mmap (nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED)
                throw std::bad_alloc();
#ifdef MADV_NOHUGEPAGE
            // Small pages: a first write makes 4 KiB resident, never a large page to clear.
            ::madvise (p, bytes, MADV_NOHUGEPAGE);
#endif
            fresh.next = static_cast<const char*> (p);
            fresh.end = fresh.next + bytes;
            fresh.unmaps = unmapsBefore;
            return static_cast<T*> (p);
        }
        if (void* p = std::calloc (n == 0 ? 1 : n, sizeof (T)))
            return static_cast<T*> (p);
        throw std::bad_alloc();
    }

    void deallocate (T* p, std::size_t n) noexcept
    {
        if (p == nullptr)
            return;
        if (n * sizeof (T) >= mappedBytes)
        {
            const auto* b = reinterpret_cast<const char*> (p);
            if (fresh.end > b && fresh.end <= b + n * sizeof (T))
                fresh = {};
            unmaps().fetch_add (1, std::memory_order_relaxed);
            ::munmap (p, n * sizeof (T));
        }
        else
            std::free (p);
    }

    /** Constructs in place, writing only when the element does not already hold
        exactly the new value's bytes. */
    template <typename U, typename... Args>
    void construct (U* p, Args&&... args)
    {
        static_assert (std::is_trivially_copyable_v<U>, "elements are compared as bytes");
        const U value = U (std::forward<Args> (args)...);
        const auto* b = reinterpret_cast<const char*> (p);
        if (b >= fresh.next && b + sizeof (U) <= fresh.end && fresh.unmaps == unmaps().load (std::memory_order_relaxed))
        {
            // Nothing was constructed here since the block was mapped: its bytes are zeros.
            fresh.next = b + sizeof (U);
            const unsigned char zeros[sizeof (U)] = {};
            if (std::memcmp (&value, zeros, sizeof (U)) != 0)
                std::memcpy (static_cast<void*> (p), &value, sizeof (U));
            return;
        }
        if (std::memcmp (static_cast<const void*> (p), &value, sizeof (U)) != 0)
            std::memcpy (static_cast<void*> (p), &value, sizeof (U));
    }

    /** Makes the pages of n elements at p resident without writing them (nothing where the system cannot). */
    static void makeResident (T* p, std::size_t n) noexcept
    {
#ifdef MADV_POPULATE_WRITE
        const std::size_t bytes = n * sizeof (T);
        if (p == nullptr || bytes < mappedBytes)
            return;
        ::madvise (p, bytes, MADV_POPULATE_WRITE);
#else
        (void) p;
        (void) n;
#endif
    }

private:
    /** The part of the block this allocator mapped last that nothing was constructed in yet
        (elements are constructed in place only, never written past a container's size). */
    struct FreshBlock
    {
        const char* next = nullptr;
        const char* end = nullptr;
        unsigned long long unmaps = 0;
    };
    FreshBlock fresh;

    /** Blocks unmapped so far, by any allocator of any thread (a count only: relaxed). */
    static std::atomic<unsigned long long>& unmaps() noexcept
    {
        static std::atomic<unsigned long long> count { 0 };
        return count;
    }

public:
    template <typename U>
    bool operator== (const UntouchedZeroAllocator<U>&) const noexcept
    {
        return true;
    }
    template <typename U>
    bool operator!= (const UntouchedZeroAllocator<U>&) const noexcept
    {
        return false;
    }
};
