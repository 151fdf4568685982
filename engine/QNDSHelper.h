#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

class QNInstrument;

/** The process-wide disk-streaming thread: woken by a semaphore whenever a
    streaming voice starts, moves on to a new segment or stops, it serves the
    voices of every registered instrument (fills half-buffers, opens and closes
    packed files).

    The thread starts with the sample pool's first use (start) and is stopped and
    joined when the last processor goes (stop) or at the latest when the pool is
    destroyed; a later processor starts it again.

    Passes go on while an instance loads a database: a pass serves only voices,
    inside a read section of the sample pool, and the loading instance's own
    voices are stopped and drained before its load, so the other instances'
    streams keep flowing. beginSuspend pauses the passes (counted) and returns
    only once none is running; endSuspend ends one pause. While paused every
    pass is skipped (requests stay pending and are served by the next pass).

    Threading: every function may be called from any thread except the audio
    thread, apart from wake (lock-free, any thread) and countUnderrun. */
class QNDSHelper
{
public:
    /** Starts the thread unless it runs. */
    static void start();
    /** Tells the thread to exit and joins it. */
    static void stop();
    /** The thread runs. */
    static bool isRunning();
    /** Wakes the thread (any thread, lock-free). */
    static void wake() noexcept;

    /** Adds an instrument to the served list. */
    static void registerInstrument (QNInstrument* instrument);
    /** Removes an instrument; when this returns, no pass touches it any more. */
    static void unregisterInstrument (QNInstrument* instrument);
    /** Number of registered instruments. */
    static int getNumInstruments();

    /** Pauses the refill passes (counted); returns once none is running. */
    static void beginSuspend();
    /** Ends one beginSuspend. */
    static void endSuspend();
    /** Some loader holds the thread suspended. */
    static bool isSuspended() noexcept { return suspendCount_.load() > 0; }

    /** Serves the voices of one instrument now on the calling thread, whatever the
        suspension (closes the files of stopped voices before a database goes). */
    static void drainInstrument (QNInstrument& instrument);

    /** The lock of the served list and of every pass. */
    static std::recursive_mutex& getLock() noexcept { return dsThreadLock_; }

    /** Voices that reached a segment whose data was not there yet (real-time underruns). */
    static std::atomic<int> underruns_;

    /** Refill passes served so far: a voice waiting offline sees the thread make progress. */
    static uint64_t getPassesServed() noexcept { return passesServed_.load (std::memory_order_acquire); }
    /** The thread was started and has not ended (lock-free). */
    static bool isAlive() noexcept { return alive_.load (std::memory_order_acquire); }

    /** Offline waits for data that ended without it: the thread had ended, a load
        held it, or it served nothing for longer than the stall limit. A render that
        saw one of these is missing audio. */
    static std::atomic<int> offlineTimeouts_;

    /** How long an offline wait accepts the thread serving no pass at all, in ms.
        Only a dead or hung thread gets there: a slow one keeps serving passes. */
    static std::atomic<int> offlineStallLimitMs_;
    static constexpr int defaultOfflineStallLimitMs = 30000;
    /** Passes served when an offline wait last ran into the stall limit: while the
        count stays there the thread is still hung, and further waits end at once
        instead of stalling the render once more for each segment. */
    static std::atomic<uint64_t> stalledAtPass_;
    /** Offline waits that ran into the stall limit (each held the render for the
        whole limit); the waits after one end at once while the thread stays hung. */
    static std::atomic<int> offlineStalls_;

    /** A pause before every refill pass, in ms (0: none): stands in for a slow disk
        or a loaded machine in tests. NORVIK_DISK_PASS_DELAY_MS sets it (and
        NORVIK_OFFLINE_STALL_LIMIT_MS the stall limit) when the thread starts. */
    static std::atomic<int> passDelayMs_;

private:
    static void threadBody();
    static void servePass();

    static std::recursive_mutex dsThreadLock_;
    static std::mutex threadControl_;
    static std::thread thread_;
    static std::counting_semaphore<1 << 30> diskEvent_;
    static std::atomic<bool> shouldExit_;
    static std::atomic<int> suspendCount_;
    static std::atomic<uint64_t> passesServed_;
    static std::atomic<bool> alive_;
    static std::vector<QNInstrument*> insts_;
};
