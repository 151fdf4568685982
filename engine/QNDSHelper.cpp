/*
 * Runs the one background thread that refills streaming voices from disk. Each wake adds a permit
 * to a semaphore; threadBody takes it and runs servePass, which has every registered instrument
 * service its streams. dsThreadLock_ is held for a whole pass and also guards the instrument list,
 * so registering, draining and suspending wait for a running pass. threadControl_ covers only the
 * thread object: starting, joining and asking whether it runs.
 */
#include "QNDSHelper.h"

#include "QNDSVoice.h"
#include "QNInstrument.h"
#include "QNSamplePool.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>

std::recursive_mutex QNDSHelper::dsThreadLock_;
std::mutex QNDSHelper::threadControl_;
std::thread QNDSHelper::thread_;
std::counting_semaphore<1 << 30> QNDSHelper::diskEvent_ { 0 };
std::atomic<bool> QNDSHelper::shouldExit_ { false };
std::atomic<int> QNDSHelper::suspendCount_ { 0 };
std::atomic<int> QNDSHelper::underruns_ { 0 };
std::atomic<uint64_t> QNDSHelper::passesServed_ { 0 };
std::atomic<bool> QNDSHelper::alive_ { false };
std::atomic<int> QNDSHelper::offlineTimeouts_ { 0 };
std::atomic<int> QNDSHelper::offlineStallLimitMs_ { QNDSHelper::defaultOfflineStallLimitMs };
std::atomic<int> QNDSHelper::passDelayMs_ { 0 };
// All ones is no real pass count, so the first offline wait, at pass 0, is not taken for a known
// stall.
std::atomic<uint64_t> QNDSHelper::stalledAtPass_ { ~(uint64_t) 0 };
std::atomic<int> QNDSHelper::offlineStalls_ { 0 };
std::vector<QNInstrument*> QNDSHelper::insts_;

namespace
{
/** A whole number of milliseconds from the environment; -1 when unset or not a number. */
int millisecondsFromEnvironment (const char* name)
{
    const char* text = std::getenv (name);
    if (text == nullptr || *text == 0)
        return -1;
    char* end = nullptr;
    const long value = std::strtol (text, &end, 10);
    // Trailing text rejects the whole value: "250ms" stops at the m and gives -1.
    if (*end != 0 || value < 0)
        return -1;
    return (int) std::min<long> (value, 24L * 3600 * 1000);
}

/** Joins the thread when the process (or the plug-in library) unloads. */
struct ThreadStopper
{
    ~ThreadStopper() { QNDSHelper::stop(); }
};
// Defined after the statics above and so destroyed before them: the thread is joined while its
// lock and semaphore still exist.
ThreadStopper stopper;
} // namespace

void QNDSHelper::start()
{
    const std::lock_guard<std::mutex> g (threadControl_);
    if (thread_.joinable())
        return;
    shouldExit_ = false;
    // A thread that left during its pause did not take the permit stop released; it is dropped
    // here.
    while (diskEvent_.try_acquire()) {}
    if (const int delay = millisecondsFromEnvironment ("NORVIK_DISK_PASS_DELAY_MS"); delay >= 0)
        passDelayMs_ = delay;
    if (const int limit = millisecondsFromEnvironment ("NORVIK_OFFLINE_STALL_LIMIT_MS"); limit > 0)
        offlineStallLimitMs_ = limit;
    // Set before the thread exists, because threadBody clears it on leaving and a later store
    // could undo that.
    alive_ = true;
    thread_ = std::thread (threadBody);
}

void QNDSHelper::stop()
{
    const std::lock_guard<std::mutex> g (threadControl_);
    if (! thread_.joinable())
        return;
    // The flag goes first so that the thread woken by the permit sees it. The caller must not hold
    // dsThreadLock_, or a pass waiting for it would block the join.
    shouldExit_ = true;
    diskEvent_.release();
    thread_.join();
    thread_ = std::thread();
    alive_ = false;
}

bool QNDSHelper::isRunning()
{
    const std::lock_guard<std::mutex> g (threadControl_);
    return thread_.joinable();
}

void QNDSHelper::wake() noexcept
{
    diskEvent_.release();
}

void QNDSHelper::registerInstrument (QNInstrument* instrument)
{
    const std::lock_guard<std::recursive_mutex> g (dsThreadLock_);
    if (std::find (insts_.begin(), insts_.end(), instrument) == insts_.end())
        insts_.push_back (instrument);
}

void QNDSHelper::unregisterInstrument (QNInstrument* instrument)
{
    const std::lock_guard<std::recursive_mutex> g (dsThreadLock_);
    insts_.erase (std::remove (insts_.begin(), insts_.end(), instrument), insts_.end());
}

int QNDSHelper::getNumInstruments()
{
    const std::lock_guard<std::recursive_mutex> g (dsThreadLock_);
    return (int) insts_.size();
}

void QNDSHelper::beginSuspend()
{
    ++suspendCount_;
    // A pass that started before the count rose ends before this returns.
    const std::lock_guard<std::recursive_mutex> g (dsThreadLock_);
}

void QNDSHelper::endSuspend()
{
    // Skipped passes have used up their permits, so the last resume needs a fresh one to get
    // pending requests served.
    if (--suspendCount_ == 0)
        wake();
}

void QNDSHelper::drainInstrument (QNInstrument& instrument)
{
    const std::lock_guard<std::recursive_mutex> g (dsThreadLock_);
    instrument.audioModule.serviceStreams();
}

void QNDSHelper::servePass()
{
    const std::lock_guard<std::recursive_mutex> g (dsThreadLock_);
    // Tested under the lock, so a pass entering after beginSuspend raised the count serves nothing
    // and is not counted as progress.
    if (isSuspended())
        return;
    const QNSamplePool::ScopedRead read;
    for (auto* inst : insts_)
        inst->audioModule.serviceStreams();
    passesServed_.fetch_add (1, std::memory_order_release);
}

void QNDSHelper::threadBody()
{
    std::cout << "diskStreamCallback started" << std::endl;
    for (;;)
    {
        diskEvent_.acquire();
        // Many wake-ups are served by one pass.
        while (diskEvent_.try_acquire()) {}
        if (shouldExit_)
            break;
        // The stand-in for a slow disk: stop() never waits for more than a step of it.
        for (int left = passDelayMs_.load(); left > 0 && ! shouldExit_; left -= 5)
            std::this_thread::sleep_for (std::chrono::milliseconds (std::min (left, 5)));
        if (shouldExit_)
            break;
        servePass();
    }
    alive_ = false;
    std::cout << "diskStreamCallback exiting" << std::endl;
}
