#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <semaphore>
#include <thread>

/** A background thread for the effects' building work (gain tables, delay
    storage, the equaliser's log lines): any thread asks for jobs by bit, the
    worker runs them once per wake-up, several requests coalescing.

    Threading: request() on any thread, the audio thread included: it sets
    bits atomically and wakes the worker through a semaphore, without
    allocating or locking. runPending() runs the waiting jobs on the calling
    thread (tests, preparation); job runs never overlap. */
class QNFxWorker
{
public:
    /** Starts the thread; `run` receives the bits of the jobs to do. */
    explicit QNFxWorker (std::function<void (std::uint32_t jobs)> run);
    /** Stops and joins the thread (waiting jobs are dropped). */
    ~QNFxWorker();

    /** Asks for jobs. Any thread. */
    void request (std::uint32_t jobs) noexcept;
    /** Runs the waiting jobs here and now. Not on the audio thread. */
    void runPending();

private:
    void threadLoop();

    std::function<void (std::uint32_t)> runJobs;
    std::atomic<std::uint32_t> waiting { 0 };
    std::atomic<bool> quitting { false };
    std::counting_semaphore<1 << 30> wake { 0 };
    std::mutex runLock;
    std::thread thread;
};
