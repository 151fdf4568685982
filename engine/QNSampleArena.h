#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

/** The memory of one loaded database's preloaded frames: a single mapping
    sized from the database's sample list before any frame is read, handed out
    front to back. Its pages are not cleared by us (the reads overwrite them)
    and the kernel backs them with large pages where it can, so that filling
    them costs few page faults.

    An unloaded database's arena can serve the next load (reuse): on a
    machine where fresh pages are expensive, a database switch then costs no
    page faults.

    Threading: built and filled by the sample-loading thread (its prefault
    helpers only make pages resident); read through the
    samples' views by any thread that reads samples; destroyed after the
    samples that point into it, while audio processing is suspended. */
class QNSampleArena
{
public:
    /** Alignment of every block take() hands out: a float's, the widest value a block holds. Reads
        start at any frame of a block, so a wider alignment buys nothing, and each block would leave
        the rest of it unused behind it (a database holds thousands). */
    static constexpr size_t alignment = 4;

    /** Maps bytes (rounded up to whole pages); valid() tells whether that worked. */
    QNSampleArena (std::string dbName, size_t bytes);
    /** Unmaps the memory. */
    ~QNSampleArena();

    /** The size a block of bytes takes in the arena (bytes rounded up to the alignment). */
    static size_t blockSize (size_t bytes) noexcept { return (bytes + alignment - 1) / alignment * alignment; }

    /** The next block of bytes, or null when the arena has no room left. */
    void* take (size_t bytes) noexcept;

    bool valid() const noexcept { return base != nullptr || capacity == 0; }
    /** Bytes handed out so far. */
    size_t bytesUsed() const noexcept { return used; }
    /** Bytes the arena can hand out. */
    size_t getCapacity() const noexcept { return capacity; }

    /** Takes the arena over for another database that needs bytes (at most the capacity): nothing is
        handed out any more, and the pages beyond bytes go back to the system. The pages kept are
        not cleared: the reads overwrite them. */
    void reuse (std::string newDbName, size_t bytes) noexcept;

    /** Makes the arena's pages resident on up to helpers threads, front to back, while the caller
        fills it: the kernel clears fresh pages on other cores instead of on the filling thread.
        Contents are never touched (a page already written stays as it is). Where the system cannot
        do it the helpers simply end. */
    void startPrefault (int helpers);
    /** Stops the helpers and joins them (also done by the destructor and reuse()). */
    void stopPrefault() noexcept;

    /** The database whose samples point into the arena (its groups' database name). */
    std::string dbName;

private:
    void* base = nullptr;
    size_t capacity = 0, mapped = 0, used = 0;

    std::vector<std::thread> prefaulters;
    std::atomic<bool> stopPrefaulting { false };
    std::atomic<size_t> nextPrefaultChunk { 0 };

    QNSampleArena (const QNSampleArena&) = delete;
    QNSampleArena& operator= (const QNSampleArena&) = delete;
};
