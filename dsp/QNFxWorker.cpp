/*
 * Gathers job bits in one atomic word and runs them under a lock, on its own thread or on
 * runPending's caller.
 */
#include "QNFxWorker.h"

QNFxWorker::QNFxWorker (std::function<void (std::uint32_t)> run) : runJobs (std::move (run))
{
    thread = std::thread ([this] { threadLoop(); });
}

QNFxWorker::~QNFxWorker()
{
    quitting.store (true);
    // Wakes the thread after quitting is set, so it returns without running jobs.
    wake.release();
    thread.join();
}

void QNFxWorker::request (std::uint32_t jobs) noexcept
{
    if (jobs == 0)
        return;
    // Later bits join the wake-up already posted.
    if (waiting.fetch_or (jobs) == 0)
        wake.release();
}

void QNFxWorker::runPending()
{
    const std::lock_guard<std::mutex> guard (runLock);
    if (const auto jobs = waiting.exchange (0); jobs != 0)
        runJobs (jobs);
}

void QNFxWorker::threadLoop()
{
    for (;;)
    {
        wake.acquire();
        if (quitting.load())
            return;
        runPending();
    }
}
