#pragma once

#include "QNResidentBlock.h"
#include "QNTriodeTableHandle.h"
#include "triode_common.h"

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <semaphore>
#include <vector>

/** The process-wide plate-current table cache (held through
    juce::SharedResourcePointer). One entry per circuit: table file name, rate
    and port resistances. A request returns at once with the entry's slot; a
    background thread then loads the cache file, or solves the table and writes
    it (temporary file, then rename), and publishes it into the slot. Stages
    solve directly until their slot holds a table.

    Files live in <folder>/<rate in Hz>/<file name>; a file is used only when
    its trailer names the same rate and port resistances, its checksum holds and
    every region is whole; anything else is rebuilt. Newest requests are served
    first; a build that no stage holds any more is dropped. When the folder
    cannot be written, a built table is kept in memory for the life of the cache.

    A cache set on demand parks its requests (no file read, no build, not
    busy) until demand() is called once; from then on it serves every request,
    parked or new, as above. Holders whose tables may never be played (a model
    that is not the selected amplifier) so cost nothing until they play.

    Threading: request() and demand() from any non-audio thread;
    demandFromAudioThread() lock-free; the worker thread does all disk work
    and solving; slots are read lock-free by the audio thread. */
class QNTriodeTableCache : private juce::Thread
{
public:
    /** A cache over the user's table cache folder. */
    QNTriodeTableCache();
    /** A cache over another folder (tests, tools). */
    explicit QNTriodeTableCache (const juce::File& folder);
    /** Stops the worker (a running build ends within a grid row) and removes its temporary file. */
    ~QNTriodeTableCache() override;

    /** What one table is built from. */
    struct Request
    {
        juce::String fileName;
        int rate = 0;
        std::vector<double> portResistances; ///< grid, cathode, plate
        std::vector<wdf_variables_ranges_of_triodecc> ranges;
    };

    /** Parks requests until demand() (call before the first request). */
    void setOnDemand (bool onDemand);
    /** Serves the parked requests and every later one; they count as busy at once. Not the audio thread. */
    void demand();
    /** The same from the audio thread, lock-free (after the first call a relaxed load): the worker
        takes the parked requests when it wakes. */
    void demandFromAudioThread() noexcept;

    /** The slot of this circuit's table, shared by every holder of the same request. */
    std::shared_ptr<QNTriodeTableHandle> request (const Request& r);

    /** The file a request is stored in. */
    juce::File fileFor (const Request& r) const;

    /** Blocks until no request is pending or running, or the timeout passes. True when idle. */
    bool waitUntilIdle (int timeoutMs);

    /** How many caches of the process are loading or building right now (for
        tools that wait for background work). Any thread. */
    static int cachesBusy() noexcept { return busyCaches.load(); }

    /** Counters, for tests and benchmarks. */
    struct Counters
    {
        int loaded = 0, built = 0, written = 0, dropped = 0;
    };
    Counters counters() const;

private:
    struct Job
    {
        juce::String key;
        Request request;
        std::weak_ptr<QNTriodeTableHandle> slot;
    };

    void run() override;
    void serve (Job& job);
    /** The whole file, when it opens, is not empty and is at most maximumSize bytes. */
    static std::shared_ptr<const QNResidentBlock> readTableFile (const juce::File& file, juce::int64 maximumSize);
    bool writeFile (const juce::File& target, const juce::MemoryBlock& bytes, const std::function<bool()>& stop);
    static juce::String keyOf (const Request& r);

    juce::File folder;
    mutable std::mutex lock;
    std::deque<Job> pending;
    /** Requests waiting for demand() (under lock). */
    std::vector<Job> parked;
    bool onDemand = false; // under lock
    std::atomic<bool> demanded { false };
    /** Wakes the worker: requests, demand() and the destructor release it. */
    std::counting_semaphore<> wakeUp { 0 };
    std::map<juce::String, std::weak_ptr<QNTriodeTableHandle>> slots;
    std::map<juce::String, std::shared_ptr<const interpolator3d_node>> memoryOnly;
    bool busy = false;
    Counters count;
    juce::WaitableEvent idleEvent { true };
    /** True while this cache counts itself in busyCaches (under lock). */
    bool countedBusy = false;
    static std::atomic<int> busyCaches;
    void markBusy (bool isBusy); // under lock
    void takeParked();           // under lock, once demanded
};

/** Requests the table of a stage's circuit (its file, rate, port resistances
    and ranges) and attaches the slot to the stage. Never waits. */
template <typename Stage>
void requestStageTable (QNTriodeTableCache& cache, Stage& stage, const char* fileName,
                        const std::vector<wdf_variables_ranges_of_triodecc>& ranges)
{
    stage.attachTable (cache.request ({ fileName, stage.rateHz, stage.portResistances(), ranges }));
}
