#pragma once

// Watches what a thread does that an audio thread must not: allocate, free,
// take a lock. The test program's global operator new/delete and (outside
// the sanitizer builds, whose run-time libraries own them) malloc, calloc,
// realloc, the aligned allocations, free and pthread_mutex_lock are replaced
// by counting versions (AudioThreadWatch.cpp). Outside a watch, and on every
// other thread, they behave exactly like the standard ones. Nothing is left
// out: the FFT library's buffers and a plug-in bundle loaded into the process
// count like any other allocation.

#include <atomic>
#include <cstdint>

#if ! defined (__SANITIZE_THREAD__) && ! defined (__SANITIZE_ADDRESS__)
 #define ORVO_WATCH_LOCKS 1
#endif

/** Counts the allocations and frees of the current thread while it exists (or until stop). */
struct AllocationCounter
{
    AllocationCounter();
    ~AllocationCounter() { stop(); }
    void stop();
    long count() const;
    long freed() const;
};

/** Locks taken and waited for by threads while watchingLocks is set on them. */
extern thread_local bool watchingLocks;
extern std::atomic<long> locksTaken, locksWaitedFor;

/** The distinct mutexes the watched threads locked (the first lockedMutexSlots of them). */
constexpr int lockedMutexSlots = 16;
extern std::atomic<const void*> lockedMutexes[lockedMutexSlots];
/** Forgets the mutexes recorded so far. */
void forgetLockedMutexes();

/** From now on counts only the locks taken by code of the loaded library
    whose file name ends with nameEnd (a plug-in bundle hosted in this process,
    apart from the host's own code on the same thread); false when no such
    library is loaded. */
bool countLocksOnlyFrom (const char* nameEnd);

/** What a stretch of work did on its thread that an audio thread must not. */
struct WatchedWork
{
    long made = -1, freed = -1;
    /** Locks taken; 0 where locks are not watched. */
    long locks = 0;
};

/** Runs work on the current thread, counting its allocations, frees and
    (where they are watched) the locks it takes. */
template <typename Work>
WatchedWork watchWork (Work&& work)
{
    WatchedWork w;
    AllocationCounter counter;
#if ORVO_WATCH_LOCKS
    locksTaken = 0;
    watchingLocks = true;
#endif
    work();
#if ORVO_WATCH_LOCKS
    watchingLocks = false;
    w.locks = locksTaken.load();
#endif
    w.made = counter.count();
    w.freed = counter.freed();
    counter.stop();
    return w;
}
