/*
 * Serves table requests on a low-priority worker thread while callers get a slot at once. A
 * request is queued in pending or, on demand, set aside in parked; the worker takes a job, tries
 * the stored file and otherwise solves the table, then publishes the result into the slot. The
 * queues, slot map, counters and idle state share one mutex, which is not held during disk work or
 * solving. A semaphore wakes the worker, so a wake-up sent before it sleeps is kept. Slots are
 * held weakly: once the last holder lets go, the job is dropped.
 */
#include "QNTriodeTableCache.h"

#include "QNTableCacheFolder.h"
#include "QNTriodeTableFile.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <unistd.h>

QNTriodeTableCache::QNTriodeTableCache() : QNTriodeTableCache (triodeTableCacheFolder()) {}

QNTriodeTableCache::QNTriodeTableCache (const juce::File& f) : juce::Thread ("Triode tables"), folder (f)
{
    // No work exists yet, so a wait before the first request returns true at once.
    idleEvent.signal();
}

std::atomic<int> QNTriodeTableCache::busyCaches { 0 };

// The exit flag must be set before the semaphore is released: a worker woken first could find no
// work and sleep again, and the wait below has no timeout. Busy state is given back last, because
// a worker told to exit may leave jobs queued.
QNTriodeTableCache::~QNTriodeTableCache()
{
    signalThreadShouldExit();
    wakeUp.release();
    // A build ends within a grid row: the worker is waited for, never ended by force.
    stopThread (-1);
    std::lock_guard<std::mutex> g (lock);
    markBusy (false);
}

// Counts changes of state, not calls: three queued requests add 1 to the process-wide count once,
// and going idle takes that 1 off again. Call with the lock held.
void QNTriodeTableCache::markBusy (bool isBusy)
{
    if (isBusy == countedBusy)
        return;
    countedBusy = isBusy;
    busyCaches.fetch_add (isBusy ? 1 : -1);
}

// Resistances enter the key as their exact 64-bit patterns, so two values that would print alike
// still get separate slots. For example 1.0 becomes 3ff0000000000000.
juce::String QNTriodeTableCache::keyOf (const Request& r)
{
    juce::String k = r.fileName + "|" + juce::String (r.rate);
    for (double v : r.portResistances)
    {
        juce::int64 bits;
        std::memcpy (&bits, &v, 8);
        k << "|" << juce::String::toHexString (bits);
    }
    return k;
}

// The path leaves out the port resistances. Requests that differ only in these share one file, and
// the trailer check decides whether its content fits.
juce::File QNTriodeTableCache::fileFor (const Request& r) const
{
    return folder.getChildFile (juce::String (r.rate)).getChildFile (r.fileName);
}

// Looking up and adding the slot happen under one lock, so simultaneous requests for the same
// circuit share one slot and queue one job. An expired slot is replaced by a new one, while the
// old job stays queued until the worker sees that its slot is gone.
std::shared_ptr<QNTriodeTableHandle> QNTriodeTableCache::request (const Request& r)
{
    jassert (r.portResistances.size() == 3);
    const auto key = keyOf (r);
    std::shared_ptr<QNTriodeTableHandle> slot;
    {
        std::lock_guard<std::mutex> g (lock);
        if (auto existing = slots[key].lock())
            return existing;
        slot = std::make_shared<QNTriodeTableHandle>();
        slots[key] = slot;
        // A table that could not be stored earlier is published here directly, without a job or
        // the worker.
        if (auto m = memoryOnly.find (key); m != memoryOnly.end())
        {
            slot->publish (m->second);
            return slot;
        }
        if (onDemand && ! demanded.load())
        {
            // Parked: nothing runs for it until demand(); slots nobody holds any more go first.
            parked.erase (std::remove_if (parked.begin(), parked.end(), [] (const Job& j) { return j.slot.expired(); }),
                          parked.end());
            parked.push_back ({ key, r, slot });
        }
        else
        {
            pending.push_back ({ key, r, slot });
            // Reset under the same lock in which the worker signals idle, so a new job cannot be
            // hidden by a late idle signal.
            idleEvent.reset();
            markBusy (true);
        }
        // Running even while everything is parked: demand() on the audio thread only wakes it.
        if (! isThreadRunning())
            startThread (juce::Thread::Priority::low);
    }
    wakeUp.release();
    return slot;
}

// Affects later requests only; jobs already in pending stay there.
void QNTriodeTableCache::setOnDemand (bool shouldPark)
{
    std::lock_guard<std::mutex> g (lock);
    onDemand = shouldPark;
}

// The flag is set under the lock, so a concurrent request is either parked before this call and
// moved now, or sees the flag and goes straight to pending.
void QNTriodeTableCache::demand()
{
    {
        std::lock_guard<std::mutex> g (lock);
        demanded = true;
        takeParked();
    }
    wakeUp.release();
}

void QNTriodeTableCache::demandFromAudioThread() noexcept
{
    // The exchange lets only the first caller release the semaphore. The parked list is left to
    // the worker, since touching it here would need the mutex.
    if (demanded.load (std::memory_order_relaxed) || demanded.exchange (true))
        return;
    wakeUp.release();
}

void QNTriodeTableCache::takeParked()
{
    // With nothing parked the idle event stays as it is, so a waiter is not held up for no work.
    if (parked.empty())
        return;
    // Behind the requests already waiting; among themselves newest first, as every request.
    for (auto& j : parked)
        pending.push_front (std::move (j));
    parked.clear();
    idleEvent.reset();
    markBusy (true);
}

bool QNTriodeTableCache::waitUntilIdle (int timeoutMs)
{
    return idleEvent.wait (timeoutMs);
}

QNTriodeTableCache::Counters QNTriodeTableCache::counters() const
{
    std::lock_guard<std::mutex> g (lock);
    return count;
}

// Each pass takes at most one live job under the lock and serves it after unlocking, so request()
// does not wait for a solve. Jobs whose slot has expired are counted as dropped on the way.
void QNTriodeTableCache::run()
{
    while (! threadShouldExit())
    {
        Job job;
        bool have = false;
        {
            std::lock_guard<std::mutex> g (lock);
            if (demanded.load())
                takeParked();
            while (! pending.empty() && ! have)
            {
                job = std::move (pending.back()); // newest first
                pending.pop_back();
                if (job.slot.expired())
                    ++count.dropped;
                else
                    have = true;
            }
            busy = have;
            if (! have)
            {
                // Idle is declared in the same locked section that found the queue empty, so no
                // request can slip in between.
                markBusy (false);
                idleEvent.signal();
            }
        }
        if (! have)
        {
            // Surplus permits from earlier requests only cause another look at an empty queue.
            wakeUp.acquire();
            continue;
        }
        serve (job);
        std::lock_guard<std::mutex> g (lock);
        busy = false;
    }
}

std::shared_ptr<const QNResidentBlock> QNTriodeTableCache::readTableFile (const juce::File& file, juce::int64 maximumSize)
{
    // One read straight into the block the tables will view: no staging copy,
    // and the block's pages made resident at once rather than faulted in one
    // by one while the file is copied in.
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return nullptr;
    const auto size = in.getTotalLength();
    if (size <= 0 || size > maximumSize)
        return nullptr; // a file larger than its circuit's tables can be is rebuilt unread
    auto block = QNResidentBlock::allocate ((size_t) size);
    if (block == nullptr)
        return nullptr;
    auto* at = static_cast<char*> (block->getData());
    for (juce::int64 left = size; left > 0;)
    {
        // The stream takes an int length, so large files are read in pieces of at most 1 GiB: 2.5
        // GiB is read as 1, 1 and 0.5. A short read rejects the whole file.
        const int chunk = (int) std::min<juce::int64> (left, 1 << 30);
        if (in.read (at, chunk) != chunk)
            return nullptr;
        at += chunk;
        left -= chunk;
    }
    return block;
}

// Needs three port resistances, in the order grid, cathode, plate. A file that is absent or fails
// a check leads to a build.
void QNTriodeTableCache::serve (Job& job)
{
    const auto& r = job.request;
    const QNTriodeTableFile::Trailer trailer { r.rate, r.portResistances[0], r.portResistances[1], r.portResistances[2] };
    const auto file = fileFor (r);
    auto publish = [&] (std::shared_ptr<const interpolator3d_node> tree) {
        // The slot is locked only for publishing, so a long build does not keep it alive after its
        // holders have gone.
        if (auto slot = job.slot.lock())
            slot->publish (std::move (tree));
    };

    if (auto bytes = readTableFile (file, QNTriodeTableFile::maximumFileSize (r.ranges)))
    {
        juce::String error;
        // Pointer and size are taken first, since the call moves the block away and argument
        // evaluation order is not fixed.
        const auto* data = bytes->getData();
        const auto size = bytes->getSize();
        if (auto tree = QNTriodeTableFile::parseCacheFile (data, size, trailer, error, std::move (bytes)))
        {
            {
                std::lock_guard<std::mutex> g (lock);
                ++count.loaded;
            }
            publish (std::move (tree));
            return;
        }
    }

    // Polled during both the solve and the write, so work ends early on shutdown or when the last
    // holder leaves.
    auto stop = [this, &job] { return threadShouldExit() || job.slot.expired(); };
    triodecc_ip_solver solver (&params_triodek_model::array_params_triodek_struct[0], r.portResistances, "table builder");
    juce::MemoryBlock bytes;
    if (! solver.export_table (r.ranges, bytes, stop))
    {
        std::lock_guard<std::mutex> g (lock);
        ++count.dropped;
        return;
    }
    QNTriodeTableFile::appendTrailer (bytes, trailer);
    auto built = std::make_shared<const juce::MemoryBlock> (std::move (bytes));
    juce::String error;
    // The new bytes pass the same checks as a loaded file before they are written, and the tree
    // views them in place.
    std::shared_ptr<const interpolator3d_node> tree = QNTriodeTableFile::parseCacheFile (built, trailer, error);
    if (tree == nullptr)
    {
        // Regions the solver could not fill in are not stored; stages keep solving directly.
        jassertfalse;
        return;
    }
    const bool written = writeFile (file, *built, stop);
    {
        std::lock_guard<std::mutex> g (lock);
        ++count.built;
        // The memory copy is kept only when writing failed by itself; a write ended by stop()
        // leaves none.
        if (written)
            ++count.written;
        else if (! stop())
            memoryOnly[job.key] = tree;
    }
    publish (std::move (tree));
}

bool QNTriodeTableCache::writeFile (const juce::File& target, const juce::MemoryBlock& bytes, const std::function<bool()>& stop)
{
    if (! target.getParentDirectory().createDirectory())
        return false;
    // The process id and a process-wide count make the name unique to this write.
    static std::atomic<juce::uint32> writes { 0 };
    // The temporary file sits beside its target, so the rename stays within one folder and readers
    // see either the old file or the complete new one. A first write of a.bin by process 1234 uses
    // a.bin.tmp-1234-1.
    const auto temp = target.getSiblingFile (target.getFileName() + ".tmp-" + juce::String (::getpid()) + "-"
                                             + juce::String (writes.fetch_add (1) + 1));
    bool ok = false;
    {
        juce::FileOutputStream out (temp);
        // A leftover of a crashed process with the same id is overwritten, not appended to.
        if (out.openedOk() && out.setPosition (0) && out.truncate().wasOk())
        {
            ok = true;
            const size_t chunk = 1 << 20;
            const auto* data = static_cast<const char*> (bytes.getData());
            // Pieces of 1 MiB let stop() end a long write between them; 2.5 MiB takes three
            // passes.
            for (size_t pos = 0; ok && pos < bytes.getSize(); pos += chunk)
                ok = ! stop() && out.write (data + pos, std::min (chunk, bytes.getSize() - pos));
            out.flush();
            ok = ok && out.getStatus().wasOk();
        }
    }
    // The stream's scope has closed, so the file is complete before it takes the target's name.
    ok = ok && std::rename (temp.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
    if (! ok)
        temp.deleteFile();
    return ok;
}
