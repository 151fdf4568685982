#include "QNSamplePreloader.h"

#include "QNDBFile.h"
#include "QNSample.h"
#include "QNSampleArena.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <system_error>
#include <thread>

namespace
{
/** A cue start more than this many frames into a head block preloads that block as well. */
constexpr int64_t cueHeadMargin = 11025;

/** Bytes of the packed files that the read-ahead asks for before the reads. */
constexpr int64_t readAheadBytes = 16 << 20;

/** Bytes of packed file that a thread of the fill reads at a time (whole samples). */
constexpr int64_t runFileBytes = 4 << 20;

/** Helper threads a fill uses at most. */
constexpr int64_t maxHelpers = 7;

/** Lets read fill n values at out (it reports the frames it wrote) and zeroes only what the read left. */
template <typename Read>
void fillByRead (float* out, size_t n, int channels, Read&& read)
{
    uint64_t written = 0;
    read (out, written);
    const auto filled = std::min (n, (size_t) written * (size_t) std::max (channels, 0));
    std::fill (out + filled, out + n, 0.0f);
}
} // namespace

int64_t QNSamplePreloader::cueHeadCount (int64_t cueStartPos, int headFrames) noexcept
{
    if (cueStartPos <= 0)
        return 0;
    const int64_t q = cueStartPos / headFrames;
    return cueStartPos - q * headFrames > cueHeadMargin ? q + 1 : q;
}

int64_t QNSamplePreloader::headerPrefetchBytes (int64_t cueStartPos, int headFrames) noexcept
{
    const int64_t cueHeads = cueHeadCount (std::clamp<int64_t> (cueStartPos, 0, 1 << 24), headFrames);
    return QNPackedWavFile::headerBytes + ((1 + cueHeads) * headFrames + 2) * 2;
}

QNSamplePreloader::QNSamplePreloader (const std::vector<QNSample*>& s, int frames, bool purge)
    : samples (s), headFrames (frames)
{
    plans.reserve (samples.size());
    for (auto* sample : samples)
    {
        plans.push_back (planFor (*sample, headFrames, purge));
        if (plans.back().bytes > 0)
            arenaBytes += QNSampleArena::blockSize (plans.back().bytes);
    }
}

QNSamplePreloader::Plan QNSamplePreloader::planFor (const QNSample& sample, int headFrames, bool purge)
{
    Plan plan;
    const auto& info = sample.info;
    const auto& file = sample.file;
    const auto channels = (size_t) std::max (file.channels, 0);
    if (! sample.streaming)
    {
        plan.frames = (int64_t) file.frames;
        plan.bytes = (size_t) plan.frames * channels * sizeof (float);
        return plan;
    }
    if (purge)
        return plan;

    plan.cueHeads = cueHeadCount (info.cueStartPos, headFrames);
    plan.frames = (1 + plan.cueHeads) * headFrames;

    // The heads are the file's own values unless a loop's crossfade reaches into them.
    const int64_t loopEnd = std::min<int64_t> (info.loopEndPos, (int64_t) file.frames);
    const int64_t loopStart = std::max<int64_t> (0, info.loopStartPos);
    const bool loops = info.useLoop != 0 && loopStart < loopEnd;
    const int64_t readEnd = info.startSamplePos + plan.frames + 2;
    plan.pcm16 = file.is16Bit == 1 && ! (loops && readEnd > loopEnd - QNPackedWavFile::crossfadeFrames);
    plan.bytes = plan.pcm16 ? (size_t) (plan.frames + 2) * channels * sizeof (int16_t)
                            : (size_t) plan.frames * channels * sizeof (float);
    return plan;
}

std::pair<int64_t, int64_t> QNSamplePreloader::fileRange (const QNSample& sample, const Plan& plan)
{
    const auto& file = sample.file;
    const int64_t first = sample.streaming ? sample.info.startSamplePos : 0;
    const int64_t frames = std::min<int64_t> (plan.frames + 2, (int64_t) file.frames - first);
    return { file.offset + file.dataOffset + first * file.frameBytes, std::max<int64_t> (frames, 0) * file.frameBytes };
}

bool QNSamplePreloader::fill (QNSampleArena& arena, const std::function<bool()>& cancelled, int helpers)
{
    // In file order: the reads go through each packed file front to back, the read-ahead a few megabytes before them.
    std::vector<size_t> order (samples.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    auto key = [&] (size_t i) { return std::make_pair (samples[i]->file.file.get(), samples[i]->file.offset); };
    std::stable_sort (order.begin(), order.end(), [&] (size_t a, size_t b) { return key (a) < key (b); });

    // The blocks are handed out in the same order whoever reads them, and the samples are cut
    // into runs of a few megabytes of file, which the threads take one after another.
    std::vector<void*> blocks (samples.size(), nullptr);
    std::vector<size_t> runStarts;
    int64_t runBytes = runFileBytes;
    for (size_t k = 0; k < order.size(); ++k)
    {
        const auto i = order[k];
        if (plans[i].bytes > 0)
            blocks[i] = arena.take (plans[i].bytes);
        if (runBytes >= runFileBytes)
        {
            runStarts.push_back (k);
            runBytes = 0;
        }
        runBytes += fileRange (*samples[i], plans[i]).second;
    }
    runStarts.push_back (order.size());
    const size_t runs = runStarts.size() - 1;

    // Asks the system to read a run's frames ahead, where the header check's read-ahead did not.
    auto readAhead = [&] (size_t run)
    {
        if (run >= runs)
            return;
        for (size_t k = runStarts[run]; k < runStarts[run + 1]; ++k)
        {
            const auto* s = samples[order[k]];
            const auto [from, bytes] = fileRange (*s, plans[order[k]]);
            const int64_t asked = headerPrefetchBytes (s->info.cueStartPos, headFrames);
            const bool covered = from >= s->file.offset && from + bytes <= s->file.offset + asked;
            if (const int fd = s->file.file->getDescriptor(); fd >= 0 && bytes > 0 && ! covered)
                ::posix_fadvise (fd, (off_t) from, (off_t) bytes, POSIX_FADV_WILLNEED);
        }
    };

    const auto threads = (size_t) std::clamp<int64_t> (std::min<int64_t> (helpers, (int64_t) runs - 1), 0, maxHelpers) + 1;
    const size_t runsAhead = std::max<size_t> (threads, (size_t) (readAheadBytes / runFileBytes));
    for (size_t r = 0; r < runsAhead; ++r)
        readAhead (r);

    std::atomic<size_t> nextRun { 0 };
    std::atomic<bool> stop { false };
    std::exception_ptr failure;
    std::mutex lock; // guards failure and finished
    std::condition_variable helperDone;
    size_t finished = 0;
    auto askToStop = [&]
    {
        if (! stop.load() && cancelled && cancelled())
            stop = true;
    };
    auto work = [&] (bool caller)
    {
        try
        {
            for (size_t run = nextRun.fetch_add (1); run < runs && ! stop.load(); run = nextRun.fetch_add (1))
            {
                readAhead (run + runsAhead);
                for (size_t k = runStarts[run]; k < runStarts[run + 1]; ++k)
                {
                    if (caller)
                        askToStop();
                    if (stop.load (std::memory_order_relaxed))
                        return;
                    const auto i = order[k];
                    preload (*samples[i], plans[i], blocks[i]);
                }
            }
        }
        catch (...)
        {
            stop = true;
            const std::lock_guard<std::mutex> guard (lock);
            if (failure == nullptr)
                failure = std::current_exception();
        }
    };
    auto helperWork = [&]
    {
        work (false);
        const std::lock_guard<std::mutex> guard (lock);
        ++finished;
        helperDone.notify_one();
    };

    std::vector<std::thread> helperThreads;
    try
    {
        for (size_t t = 1; t < threads; ++t)
            helperThreads.emplace_back (helperWork);
    }
    catch (const std::system_error&)
    {
        // Fewer helpers, or none: only slower.
    }
    work (true);
    {
        // The helpers may still read when the loading thread runs out of runs: it goes on asking
        // whether to stop while it waits, and once more at the end.
        std::unique_lock<std::mutex> guard (lock);
        while (finished < helperThreads.size())
        {
            guard.unlock();
            askToStop();
            guard.lock();
            helperDone.wait_for (guard, std::chrono::milliseconds (2), [&] { return finished == helperThreads.size(); });
        }
    }
    for (auto& t : helperThreads)
        t.join();
    if (failure != nullptr)
        std::rethrow_exception (failure);
    askToStop();
    return ! stop.load();
}

void QNSamplePreloader::preload (QNSample& sample, const Plan& plan, void* block) const
{
    auto& info = sample.info;
    auto& reader = sample.file;

    if (! sample.streaming)
    {
        auto* out = static_cast<float*> (block);
        const auto values = (size_t) plan.frames * (size_t) reader.channels;
        if (out != nullptr)
        {
            sample.openFileIfNeeded();
            fillByRead (out, values, reader.channels, [&] (float* o, uint64_t& written)
                        { reader.readFrames (o, 0, (uint64_t) plan.frames, info.useLoop, info.loopStartPos,
                                             info.loopEndPos, true, &written); });
            sample.closeFileIfNeeded();
            sample.data = QNSampleFrames::ofFloats (out, values);
            sample.addCountedMemory ((int64_t) (values * sizeof (float)));
        }
        sample.loaded = true;
        return;
    }

    if (block == nullptr)
    {
        // Streamed from its start: no head while the database loads.
        sample.preloadEnd = 0;
        sample.headState = 1;
        sample.loaded = true;
        return;
    }

    sample.openFileIfNeeded();
    if (plan.pcm16)
        preloadPcm16 (sample, plan, static_cast<int16_t*> (block));
    else
        preloadFloats (sample, plan, static_cast<float*> (block));

    info.numHeads = (int) plan.cueHeads + 1;
    if (info.cueStartPos != 0)
        info.cueHeadIndex = (int) (info.cueStartPos / headFrames);
    sample.closeFileIfNeeded();
    sample.headState = 0;
    sample.loaded = true;
}

void QNSamplePreloader::setCueHeads (QNSample& sample, int64_t n)
{
    // The heads themselves follow the first one in the arena (QNSample::cueHead).
    sample.numCueHeads = (int) n;
    sample.cueTails = n > 0 ? std::make_unique<std::array<float, 4>[]> ((size_t) n) : nullptr;
}

void QNSamplePreloader::preloadPcm16 (QNSample& sample, const Plan& plan, int16_t* values) const
{
    // The file's values as they are: all heads in one read, then the two frames after the last.
    auto& reader = sample.file;
    const auto ch = (size_t) reader.channels;
    const auto headValues = (size_t) headFrames * ch;
    const auto n = plan.cueHeads;
    const auto start = (uint64_t) sample.info.startSamplePos;
    const int64_t wanted = plan.frames + 2;
    const int64_t got = reader.readPcm16 (values, start, (uint64_t) wanted);
    std::fill (values + (size_t) got * ch, values + (size_t) wanted * ch, (int16_t) 0);

    // Positions as a read of headFrames frames at a time leaves them.
    const auto available = (int64_t) start + got;
    auto readEnd = [&] (int64_t from) { return from < available ? std::min<int64_t> (from + headFrames, available) : from; };
    auto tailAt = [&] (int64_t pos, std::array<float, 4>& tail)
    {
        tail.fill (0.0f);
        for (size_t k = 0; k < 2 * ch; ++k)
            tail[k] = (float) values[(size_t) (pos - (int64_t) start) * ch + k] * QNSampleFrames::pcm16Scale;
    };

    const int64_t p = readEnd ((int64_t) start);
    sample.data = QNSampleFrames::ofPcm16 (values, headValues);
    tailAt (p, sample.headTail);
    sample.lastReadEnd = sample.preloadEnd = p;
    setCueHeads (sample, n);
    for (int64_t i = 0; i < n; ++i)
    {
        const int64_t from = p + i * headFrames;
        const int64_t next = readEnd (from);
        tailAt (next, sample.cueTails[(size_t) i]);
        sample.lastReadEnd = sample.preloadEnd = next;
    }
    sample.addCountedMemory ((int64_t) ((size_t) plan.frames * ch * sizeof (int16_t)));
}

void QNSamplePreloader::preloadFloats (QNSample& sample, const Plan& plan, float* values) const
{
    // Converted as the streaming reads convert: 24-bit samples and heads that a loop's crossfade reaches.
    auto& info = sample.info;
    auto& reader = sample.file;
    const int channels = reader.channels;
    const auto ch = (size_t) channels;
    const int mode = info.useLoop;
    const auto loopStart = info.loopStartPos;
    const auto loopEnd = info.loopEndPos;
    const auto headValues = (size_t) headFrames * ch;
    const auto n = plan.cueHeads;
    const auto start = (uint64_t) info.startSamplePos;

    uint64_t p = start;
    fillByRead (values, headValues, channels, [&] (float* out, uint64_t& written)
                { p = reader.readFrames (out, start, (uint64_t) headFrames, mode, loopStart, loopEnd, true, &written); });
    sample.lastReadEnd = (int64_t) p;
    if (p == start)
        std::fill (values, values + headValues, 0.0f);
    if (reader.readFrames (sample.headTail.data(), p, 2, mode, loopStart, loopEnd, true) == p)
        sample.headTail.fill (0.0f);
    sample.data = QNSampleFrames::ofFloats (values, headValues);
    sample.preloadEnd = (int64_t) p;
    setCueHeads (sample, n);
    for (int64_t i = 0; i < n; ++i)
    {
        auto* head = values + (size_t) (i + 1) * headValues;
        const auto from = p + (uint64_t) (i * headFrames);
        uint64_t next = from;
        fillByRead (head, headValues, channels, [&] (float* out, uint64_t& written)
                    { next = reader.readFrames (out, from, (uint64_t) headFrames, mode, loopStart, loopEnd, false, &written); });
        if (next == from)
            std::fill (head, head + headValues, 0.0f);
        sample.lastReadEnd = (int64_t) next;
        auto& tail = sample.cueTails[(size_t) i];
        if (reader.readFrames (tail.data(), next, 2, mode, loopStart, loopEnd, false) == next)
            tail.fill (0.0f);
        sample.preloadEnd = (int64_t) next;
    }
    sample.addCountedMemory ((int64_t) ((size_t) plan.frames * ch * sizeof (float)));
}
