/*
 * Replaces the program's allocation functions, and where ORVO_WATCH_LOCKS is set also
 * pthread_mutex_lock, with versions that count and then do the real work. Thread-local flags
 * decide whether a call counts, while the totals are atomics shared by the program.
 * AllocationCounter resets its totals and raises its flag; watchingLocks is set from outside. With
 * lock watching on, counting sits in malloc and free, otherwise in operator new and delete, so
 * that one allocation is not counted twice.
 */
#include "AudioThreadWatch.h"

#include <cerrno>
#include <cstdlib>
#include <new>

#include <cstring>

#if ORVO_WATCH_LOCKS
 #include <dlfcn.h>
 #include <link.h>
 #include <pthread.h>
#endif

namespace
{
thread_local bool countingOnThisThread = false;
std::atomic<long> allocations { 0 };
std::atomic<long> frees { 0 };

#if ORVO_WATCH_LOCKS
// malloc and free count (below); operator new and delete go through them.
constexpr bool operatorNewCounts = false;
#else
// Here malloc and free are not replaced, so the operators must do the counting.
constexpr bool operatorNewCounts = true;
#endif

void release (void* p) noexcept
{
    if (operatorNewCounts && countingOnThisThread && p != nullptr)
        frees.fetch_add (1);
    std::free (p);
}

void* allocate (std::size_t size)
{
    if (operatorNewCounts && countingOnThisThread)
        allocations.fetch_add (1);
    // malloc may return null for size 0, so one byte is requested instead and null can only mean
    // failure.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

AllocationCounter::AllocationCounter()
{
    // The totals are program-wide, so constructing a second counter wipes the figures of one still
    // in use. They are zeroed before the flag goes up, so this thread's count starts from zero.
    allocations = 0;
    frees = 0;
    countingOnThisThread = true;
}

void AllocationCounter::stop() { countingOnThisThread = false; }
long AllocationCounter::count() const { return allocations.load(); }
long AllocationCounter::freed() const { return frees.load(); }

thread_local bool watchingLocks = false;
std::atomic<long> locksTaken { 0 }, locksWaitedFor { 0 };
std::atomic<const void*> lockedMutexes[lockedMutexSlots] {};

void forgetLockedMutexes()
{
    for (auto& m : lockedMutexes)
        m.store (nullptr);
}

namespace
{
/** The code of the library whose locks count (empty: every caller's). */
std::atomic<std::uintptr_t> countedCodeStart { 0 }, countedCodeEnd { 0 };
} // namespace

#if ORVO_WATCH_LOCKS
bool countLocksOnlyFrom (const char* nameEnd)
{
    struct Search
    {
        const char* nameEnd;
        std::uintptr_t start = 0, end = 0;
    } search { nameEnd };
    // A non-zero return ends the iteration, so the first library whose name matches is the one
    // used.
    dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void* data)
                     {
                         auto& s = *static_cast<Search*> (data);
                         const char* name = info->dlpi_name != nullptr ? info->dlpi_name : "";
                         const size_t length = std::strlen (name), endLength = std::strlen (s.nameEnd);
                         // The length test must come first, or the pointer would start before the
                         // name. For "/a/b/libfoo.so" (14) and "foo.so" (6) the comparison starts
                         // at offset 8 and matches.
                         if (length < endLength || std::strcmp (name + length - endLength, s.nameEnd) != 0)
                             return 0;
                         for (int i = 0; i < info->dlpi_phnum; ++i)
                             if (info->dlpi_phdr[i].p_type == PT_LOAD && (info->dlpi_phdr[i].p_flags & PF_X) != 0)
                             {
                                 // Segment addresses are relative to where the library was loaded,
                                 // so the load base is added to make them comparable with return
                                 // addresses.
                                 s.start = info->dlpi_addr + info->dlpi_phdr[i].p_vaddr;
                                 s.end = s.start + info->dlpi_phdr[i].p_memsz;
                             }
                         return 1;
                     },
                     &search);
    // Without a match both bounds become 0, which lifts the filter in pthread_mutex_lock: locks
    // then count whoever takes them.
    countedCodeStart = search.start;
    countedCodeEnd = search.end;
    return search.end > search.start;
}
#else
bool countLocksOnlyFrom (const char*) { return false; }
#endif

#if ORVO_WATCH_LOCKS
// The glibc entry points behind the replaced names. The replacements call these, since calling
// malloc or free by name would recurse into themselves.
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);
extern "C" void* __libc_memalign (std::size_t, std::size_t);
extern "C" void __libc_free (void*);

namespace
{
void countAllocation() noexcept
{
    if (countingOnThisThread)
        allocations.fetch_add (1);
}

// Records a mutex once, without locking or allocating, as it runs inside pthread_mutex_lock. Slots
// fill from the front: with A and B stored, C passes both and claims the third. Once all slots are
// taken, a new mutex is not recorded.
void noteMutex (const void* mutex) noexcept
{
    for (auto& slot : lockedMutexes)
    {
        const void* seen = slot.load();
        if (seen == mutex)
            return;
        // A failed exchange loads the slot's current content into seen. If another thread has just
        // stored this same mutex there, the check below ends the search; otherwise it moves on to
        // the next slot.
        if (seen == nullptr && slot.compare_exchange_strong (seen, mutex))
            return;
        if (seen == mutex)
            return;
    }
}

using MutexFunction = int (*) (pthread_mutex_t*);
MutexFunction systemLock = nullptr, systemTryLock = nullptr;
} // namespace

extern "C" void* malloc (std::size_t size)
{
    countAllocation();
    return __libc_malloc (size);
}

extern "C" void* calloc (std::size_t count, std::size_t size)
{
    countAllocation();
    return __libc_calloc (count, size);
}

extern "C" void* realloc (void* p, std::size_t size)
{
    countAllocation();
    return __libc_realloc (p, size);
}

extern "C" int posix_memalign (void** p, std::size_t alignment, std::size_t size)
{
    countAllocation();
    *p = __libc_memalign (alignment, size);
    return *p != nullptr ? 0 : ENOMEM;
}

extern "C" void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    countAllocation();
    return __libc_memalign (alignment, size);
}

extern "C" void* memalign (std::size_t alignment, std::size_t size)
{
    countAllocation();
    return __libc_memalign (alignment, size);
}

extern "C" void free (void* p)
{
    if (countingOnThisThread && p != nullptr)
        frees.fetch_add (1);
    __libc_free (p);
}

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    // Looked up on first use. RTLD_NEXT finds the definition after this one, where a default
    // lookup could return this function again and recurse.
    if (systemLock == nullptr)
    {
        systemLock = (MutexFunction) dlsym (RTLD_NEXT, "pthread_mutex_lock");
        systemTryLock = (MutexFunction) dlsym (RTLD_NEXT, "pthread_mutex_trylock");
    }
    if (! watchingLocks)
        return systemLock (mutex);
    // The return address tells whose code took the lock. The range excludes its end, and an end of
    // 0 means no filter.
    if (const auto caller = (std::uintptr_t) __builtin_return_address (0);
        countedCodeEnd.load() != 0 && (caller < countedCodeStart.load() || caller >= countedCodeEnd.load()))
        return systemLock (mutex);
    locksTaken.fetch_add (1);
    noteMutex (mutex);
    // Trying first reveals contention: success returns with the mutex already held, while a
    // failure counts as a wait before the blocking call.
    if (systemTryLock (mutex) == 0)
        return 0;
    locksWaitedFor.fetch_add (1);
    return systemLock (mutex);
}
#endif

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // The nothrow form must report failure as null, so the exception from allocate is caught here;
    // escaping a noexcept function would end the program.
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }
