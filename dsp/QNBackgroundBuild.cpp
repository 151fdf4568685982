/*
 * A single token hands control to the parked build thread: a request or stop() releases it, and
 * the thread then builds and publishes, or leaves at once when it is stopping or the part is
 * already built.
 */
#include "QNBackgroundBuild.h"

void QNBackgroundBuild::markBuilt() noexcept
{
    built.store (true, std::memory_order_release);
    builtEvent.signal();
}

void QNBackgroundBuild::request() noexcept
{
    // The exchange lets just one caller release, since a binary semaphore must not be raised above
    // one.
    if (! requested.exchange (true))
        wanted.release();
}

void QNBackgroundBuild::start (std::function<void()> build)
{
    if (thread.joinable())
        return;
    thread = std::thread ([this, build = std::move (build)]
    {
        wanted.acquire();
        if (stopping.load() || isBuilt())
            return;
        build();
        markBuilt();
    });
}

bool QNBackgroundBuild::waitForBuild (int timeoutMs)
{
    if (isBuilt())
        return true;
    if (! thread.joinable())
        return false;
    request();
    return builtEvent.wait (timeoutMs) && isBuilt();
}

void QNBackgroundBuild::waitWhileBuilding()
{
    if (requested.load() && thread.joinable() && ! isBuilt())
        builtEvent.wait (-1);
}

void QNBackgroundBuild::stop()
{
    if (! thread.joinable())
        return;
    stopping = true;
    // Wakes a thread that was never asked; one asked already has its token.
    request();
    thread.join();
}
