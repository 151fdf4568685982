#pragma once

#include <cstddef>

/** Anonymous mappings whose whole large-page spans the system can back with
    large pages: a mapping of at least a large page starts on a large-page
    boundary (left to the system, it starts wherever it fits, and the span
    before its first boundary is then backed by small pages, each its own page
    fault), and ends where the bytes asked for end, rounded to whole pages, so
    that no more than those pages can become resident.

    Not for the audio thread (maps memory). */
class QNLargePages
{
public:
    /** Large-page size the mappings are placed on. */
    static constexpr size_t largePageBytes = (size_t) 2 * 1024 * 1024;

    /** Maps bytes rounded up to whole pages, readable and writable, advised to take large pages;
        null when the system refuses. */
    static void* map (size_t bytes) noexcept;
    /** Unmaps what map (bytes) returned. */
    static void unmap (void* p, size_t bytes) noexcept;
    /** The bytes a mapping of bytes takes: whole pages. */
    static size_t mappedSize (size_t bytes) noexcept;
};
