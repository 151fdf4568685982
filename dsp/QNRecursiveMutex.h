#pragma once

#include <pthread.h>

/** A recursive mutex with priority inheritance: a thread of high priority
    (the audio thread) that waits on it lends its priority to the holder, so a
    short critical section of a lower-priority thread cannot stall it for
    long. Meets the standard Lockable requirements (std::lock_guard,
    std::unique_lock, std::scoped_lock).

    Threading: any thread; the same thread may lock it again. */
class QNRecursiveMutex
{
public:
    QNRecursiveMutex() noexcept
    {
        pthread_mutexattr_t attributes;
        pthread_mutexattr_init (&attributes);
        pthread_mutexattr_settype (&attributes, PTHREAD_MUTEX_RECURSIVE);
        pthread_mutexattr_setprotocol (&attributes, PTHREAD_PRIO_INHERIT);
        pthread_mutex_init (&mutex, &attributes);
        pthread_mutexattr_destroy (&attributes);
    }

    ~QNRecursiveMutex() { pthread_mutex_destroy (&mutex); }

    QNRecursiveMutex (const QNRecursiveMutex&) = delete;
    QNRecursiveMutex& operator= (const QNRecursiveMutex&) = delete;

    /** Waits for the mutex. */
    void lock() noexcept { pthread_mutex_lock (&mutex); }
    /** Takes the mutex if it is free (or already held by this thread). */
    bool try_lock() noexcept { return pthread_mutex_trylock (&mutex) == 0; }
    /** Releases one level of locking. */
    void unlock() noexcept { pthread_mutex_unlock (&mutex); }

private:
    pthread_mutex_t mutex;
};
