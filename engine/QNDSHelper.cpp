#include "QNDSHelper.h"

#include "QNDSVoice.h"
#include "QNInstrument.h"
#include "QNSamplePool.h"

#include <algorithm>
#include <iostream>

std::recursive_mutex QNDSHelper::dsThreadLock_;
std::mutex QNDSHelper::threadControl_;
std::thread QNDSHelper::thread_;
std::counting_semaphore<1 << 30> QNDSHelper::diskEvent_ { 0 };
std::atomic<bool> QNDSHelper::shouldExit_ { false };
std::atomic<int> QNDSHelper::suspendCount_ { 0 };
std::atomic<int> QNDSHelper::underruns_ { 0 };
std::vector<QNInstrument*> QNDSHelper::insts_;

namespace
{
/** Joins the thread when the process (or the plug-in library) unloads. */
struct ThreadStopper
{
    ~ThreadStopper() { QNDSHelper::stop(); }
};
ThreadStopper stopper;
} // namespace

void QNDSHelper::start()
{
    const std::lock_guard<std::mutex> g (threadControl_);
    if (thread_.joinable())
        return;
    shouldExit_ = false;
    while (diskEvent_.try_acquire()) {}
    thread_ = std::thread (threadBody);
}

void QNDSHelper::stop()
{
    const std::lock_guard<std::mutex> g (threadControl_);
    if (! thread_.joinable())
        return;
    shouldExit_ = true;
    diskEvent_.release();
    thread_.join();
    thread_ = std::thread();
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
    if (isSuspended() || ! QNSamplePool::tryBeginRead())
        return;
    for (auto* inst : insts_)
        inst->audioModule.serviceStreams();
    QNSamplePool::endRead();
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
        servePass();
    }
    std::cout << "diskStreamCallback exiting" << std::endl;
}
