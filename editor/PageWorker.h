#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

/** One background thread that runs a page's jobs in the order they came,
    for as long as the page lives.

    A job may wait for a lock that other threads hold for a while (the message
    thread while it remakes a response, say): it takes such a lock with
    lockUnlessStopping, which gives up as soon as the worker stops. The
    destructor stops the worker: the jobs not started are dropped, the one
    running is told to stop, and the thread is joined without a time limit,
    so no thread is ever ended by force; a job that waits only through
    lockUnlessStopping and otherwise works briefly lets it end at once.

    Threading: the constructor, add and the destructor on the owner's thread
    (the message thread); shouldStop and lockUnlessStopping from a job. */
class PageWorker
{
public:
    using Job = std::function<void (PageWorker&)>;

    PageWorker();
    /** Drops the waiting jobs, tells the running one to stop and joins the thread. */
    ~PageWorker();

    /** Queues a job (it gets the worker, to ask whether to stop). */
    void add (Job job);

    /** True once the worker is stopping: a job should leave. */
    bool shouldStop() const noexcept { return stopping.load(); }

    /** Takes m for the calling job, waiting while another thread holds it.
        True once held (the caller unlocks it); false when the worker stops
        first, m then not held. */
    bool lockUnlessStopping (std::mutex& m);

    /** Jobs begun so far (tests: a job is under way once this has grown). */
    int jobsStarted() const noexcept { return started.load(); }

private:
    void run();

    std::mutex queueLock;
    std::condition_variable wake;
    std::deque<Job> jobs;
    std::atomic<bool> stopping { false };
    std::atomic<int> started { 0 };
    std::thread thread;

    PageWorker (const PageWorker&) = delete;
    PageWorker& operator= (const PageWorker&) = delete;
};
