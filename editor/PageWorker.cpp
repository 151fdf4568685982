/*
 * Hands jobs from the owner's thread to one worker thread through a deque guarded by queueLock.
 * The worker takes the front job under that lock but runs it with the lock released, so add never
 * waits for a job to finish. Both waits on wake also watch stopping.
 */
#include "PageWorker.h"

#include <chrono>

PageWorker::PageWorker()
{
    thread = std::thread ([this] { run(); });
}

PageWorker::~PageWorker()
{
    {
        const std::lock_guard<std::mutex> hold (queueLock);
        // Set under queueLock, so the worker cannot miss the wake between testing its condition
        // and going to sleep.
        stopping.store (true);
        jobs.clear();
    }
    wake.notify_all();
    thread.join();
}

void PageWorker::add (Job job)
{
    {
        const std::lock_guard<std::mutex> hold (queueLock);
        if (stopping.load())
            return;
        jobs.push_back (std::move (job));
    }
    wake.notify_all();
}

bool PageWorker::lockUnlessStopping (std::mutex& m)
{
    // The other holder does not know about this worker: try again in short
    // slices, each of which the stop cuts short.
    while (! m.try_lock())
    {
        std::unique_lock<std::mutex> hold (queueLock);
        if (wake.wait_for (hold, std::chrono::milliseconds (2), [this] { return stopping.load(); }))
            return false;
    }
    // A stop may arrive just as try_lock succeeds; m is then given back.
    if (! stopping.load())
        return true;
    m.unlock();
    return false;
}

void PageWorker::run()
{
    for (;;)
    {
        Job job;
        {
            std::unique_lock<std::mutex> hold (queueLock);
            wake.wait (hold, [this] { return stopping.load() || ! jobs.empty(); });
            if (stopping.load())
                return;
            job = std::move (jobs.front());
            jobs.pop_front();
            started.fetch_add (1);
        }
        job (*this);
    }
}
