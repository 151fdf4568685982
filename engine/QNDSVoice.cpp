#include "QNDSVoice.h"

#include <new>
#include <sys/mman.h>

#include "QNDSHelper.h"
#include "QNInstrument.h"
#include "QNPluginExtAPI.h"
#include "QNSample.h"
#include "QNSamplePool.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace
{
/** Largest channel count of a packed sample: the half-buffers fit any sample. */
constexpr int maxChannels = 2;
} // namespace

QNDSVoice::QNDSVoice (QNInstrument* inst, Listener* l)
    : QNVoice (inst, l), bufferFrames (std::max (64, inst->streamBufferFrames))
{
    halfSamples = (size_t) bufferFrames * maxChannels;
    const size_t bytes = halfSamples * sizeof (float);
    for (auto& b : buffers)
    {
        void* p = ::mmap (nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        b = std::unique_ptr<float[], UnmapFloats> (static_cast<float*> (p), UnmapFloats { bytes });
    }
    for (auto& t : filledTag)
        t.store (-1);
    inst->streamMemoryMB = inst->streamMemoryMB.load() + (float) ((double) getBufferBytes() / 1048576.0);
}

void QNDSVoice::UnmapFloats::operator() (float* p) const noexcept
{
    if (p != nullptr)
        ::munmap (p, bytes);
}

QNDSVoice::~QNDSVoice()
{
    // Runs only while no pass touches the voice (the allocator holds the disk lock).
    if (openedSample != nullptr)
        openedSample->closeFileIfNeeded();
    openedSample = nullptr;
    instrument->streamMemoryMB = instrument->streamMemoryMB.load() - (float) ((double) getBufferBytes() / 1048576.0);
}

void QNDSVoice::publish (QNSample* newSample, int64_t allowed)
{
    {
        const juce::SpinLock::ScopedLockType sl (controlLock);
        controlGen = gen;
        controlSample = newSample;
        allowedSegment = allowed;
    }
    // While the instrument renders a block, one wake-up at its end serves every voice.
    if (instrument->deferDiskWakes.load (std::memory_order_relaxed))
        instrument->diskWakePending.store (true, std::memory_order_relaxed);
    else
        QNDSHelper::wake();
}

bool QNDSVoice::prepare (QNSample* s, VoiceConfig& cfg, QNEnvelopeConfig& env, int kind, int complement)
{
    if (! QNVoice::prepare (s, cfg, env, kind, complement))
        return false;

    channels = juce::jlimit (1, maxChannels, s->file.channels);
    headEnd = s->headState == 1 || s->data.empty() ? 0 : (int64_t) config.headEnd;
    curSegment = headEnd > 0 ? -1 : 0;
    curSegmentStart = headEnd;
    curSegmentReady = false;
    nextSegmentStart = (double) (curSegment < 0 ? headEnd : headEnd + bufferFrames);
    // Frames of the first head block that the fast path may read directly.
    fastHeadEnd = std::min<int64_t> ({ headEnd, (int64_t) s->headFrames, (int64_t) (s->data.size() / (size_t) channels) });
    tail[0] = tail[1] = 0.0f;
    lastUnderrunSegment = -2;
    givenUpSegment = -2;
    ++gen;
    publish (s, std::max<int64_t> (curSegment, 0) + 1);
    return true;
}

void QNDSVoice::releaseSample()
{
    ++gen;
    publish (nullptr, -1);
}

void QNDSVoice::updateVoicePos()
{
    position += increment;
    if (position >= nextSegmentStart)
        enterSegmentOfPosition();
}

void QNDSVoice::enterSegmentOfPosition()
{
    const auto seg = (int64_t) ((position - (double) headEnd) / (double) bufferFrames);
    if (seg <= curSegment)
        return;
    nextSegmentStart = (double) (headEnd + (seg + 1) * bufferFrames);

    // Keep the last frame of the segment being left: its half is refilled next.
    if (curSegment >= 0 && segmentReady (curSegment))
    {
        const float* p = buffers[(size_t) (curSegment & 1)].get() + (size_t) (bufferFrames - 1) * (size_t) channels;
        tail[0] = p[0];
        tail[1] = channels == 2 ? p[1] : p[0];
    }
    curSegment = seg;
    curSegmentStart = headEnd + seg * bufferFrames;
    curSegmentReady = false;
    publish (sample, seg + 1);
}

bool QNDSVoice::segmentReady (int64_t segment)
{
    const auto wanted = makeTag (gen, segment);
    const auto half = (size_t) (segment & 1);
    if (filledTag[half].load (std::memory_order_acquire) == wanted)
        return true;

    if (segment != givenUpSegment && instrument->pluginApi != nullptr && instrument->pluginApi->isHostNonRealtime())
    {
        if (waitOffline (half, wanted))
            return true;
        // The render goes on without this segment's data: it is missing audio, and says so.
        givenUpSegment = segment;
        QNDSHelper::offlineTimeouts_.fetch_add (1);
    }
    if (segment == curSegment && lastUnderrunSegment != segment)
    {
        lastUnderrunSegment = segment;
        ++QNDSHelper::underruns_;
    }
    return false;
}

bool QNDSVoice::waitOffline (size_t half, int64_t wanted)
{
    // Offline the render waits for the disk thread as long as that thread lives and
    // serves passes, however slowly. It stops waiting only when the thread has ended,
    // when it has served nothing for the stall limit (hung), or while its passes are
    // paused. A pass serves
    // every segment a voice has asked for, so data still missing after many passes
    // will not come either.
    using Clock = std::chrono::steady_clock;
    constexpr uint64_t passesWithoutData = 64;
    const auto firstPasses = QNDSHelper::getPassesServed();
    auto lastPasses = firstPasses;
    if (lastPasses == QNDSHelper::stalledAtPass_.load())
        return false;
    auto lastProgress = Clock::now();
    for (;;)
    {
        if (! QNDSHelper::isAlive() || QNDSHelper::isSuspended())
            return false;
        QNDSHelper::wake();
        std::this_thread::sleep_for (std::chrono::microseconds (100));
        if (filledTag[half].load (std::memory_order_acquire) == wanted)
            return true;
        const auto passes = QNDSHelper::getPassesServed();
        const auto now = Clock::now();
        if (passes - firstPasses > passesWithoutData)
            return false;
        if (passes != lastPasses)
        {
            lastPasses = passes;
            lastProgress = now;
        }
        else if (now - lastProgress > std::chrono::milliseconds (QNDSHelper::offlineStallLimitMs_.load()))
        {
            QNDSHelper::stalledAtPass_.store (passes);
            QNDSHelper::offlineStalls_.fetch_add (1);
            return false;
        }
    }
}

void QNDSVoice::frameAt (int64_t pos, float& l, float& r)
{
    l = r = 0.0f;
    if (pos < 0 || sample == nullptr)
        return;
    const int ch = channels;

    const int64_t headBlockFrames = std::max (1, sample->headFrames);
    if (pos < headEnd)
    {
        const auto block = pos / headBlockFrames;
        const auto off = (size_t) (pos - block * headBlockFrames);
        const QNSampleFrames data = block == 0 ? sample->data : sample->cueHead (block);
        if ((off + 1) * (size_t) ch > data.size())
            return;
        l = data[off * (size_t) ch];
        r = ch == 2 ? data[off * (size_t) ch + 1] : l;
        return;
    }

    const auto rel = pos - headEnd;
    const auto seg = rel / bufferFrames;
    const auto off = rel - seg * bufferFrames;

    if (curSegment < 0)
    {
        // Still in the head: the two frames after it were read with the head.
        if (seg == 0 && off < 2)
        {
            const int lastBlock = (int) ((headEnd - 1) / headBlockFrames);
            const auto& t = lastBlock == 0 ? sample->headTail
                          : (lastBlock <= sample->numCueHeads ? sample->cueTails[(size_t) lastBlock - 1] : sample->headTail);
            l = t[(size_t) (off * ch)];
            r = ch == 2 ? t[(size_t) (off * ch + 1)] : l;
        }
        return;
    }
    if (seg == curSegment - 1 && off == bufferFrames - 1)
    {
        l = tail[0];
        r = tail[1];
        return;
    }
    if (seg == curSegment + 1 && off < 2)
    {
        if (segmentReady (curSegment))
        {
            const auto& t = nextFrames[(size_t) (curSegment & 1)];
            l = t[(size_t) (off * ch)];
            r = ch == 2 ? t[(size_t) (off * ch + 1)] : l;
        }
        return;
    }
    if (seg != curSegment || ! segmentReady (seg))
        return;
    const float* p = buffers[(size_t) (seg & 1)].get() + (size_t) off * (size_t) ch;
    l = p[0];
    r = ch == 2 ? p[1] : p[0];
}

void QNDSVoice::getAudioSamples (uint64_t frame, float* left, float* right)
{
    if (! active || sample == nullptr)
        return;
    frameAt ((int64_t) frame, *left, *right);
}

void QNDSVoice::resample (uint64_t i, float f, float* left, float* right)
{
    if (! active || sample == nullptr)
        return;
    const auto p = (int64_t) i;
    const int ch = channels;
    float l[4], r[4];

    // Fast path: the four frames lie inside the first head block or the segment being played.
    const float* base = nullptr;
    float headFrames[4 * maxChannels];
    if (p >= 1 && p + 2 < fastHeadEnd)
    {
        sample->data.copyTo ((size_t) (p - 1) * (size_t) ch, 4 * (size_t) ch, headFrames);
        base = headFrames;
    }
    else if (curSegment >= 0)
    {
        const auto off = p - 1 - curSegmentStart;
        if (off >= 0 && off + 3 < bufferFrames && (curSegmentReady || (curSegmentReady = segmentReady (curSegment))))
            base = buffers[(size_t) (curSegment & 1)].get() + off * ch;
    }
    if (base != nullptr)
    {
        // Many voices stream at once: fetch a few cache lines ahead of the reads.
        __builtin_prefetch (base + 128 * ch);
        for (int k = 0; k < 4; ++k)
        {
            l[k] = base[k * ch];
            r[k] = ch == 2 ? base[k * ch + 1] : l[k];
        }
    }
    else
    {
        frameAt (p == 0 ? 0 : p - 1, l[0], r[0]);
        frameAt (p, l[1], r[1]);
        frameAt (p + 1, l[2], r[2]);
        frameAt (p + 2, l[3], r[3]);
    }
    *left = interpolate (l[0], l[1], l[2], l[3], f);
    *right = ch == 2 ? interpolate (r[0], r[1], r[2], r[3], f) : *left;
}

void QNDSVoice::prefetchRun() const noexcept
{
    if (sample == nullptr)
        return;
    const auto i = (int64_t) position;
    const char* at = nullptr;
    if (curSegment < 0)
    {
        if (i < fastHeadEnd)
            at = sample->data.pcm16() != nullptr ? reinterpret_cast<const char*> (sample->data.pcm16() + i * channels)
                                                 : reinterpret_cast<const char*> (sample->data.data() + i * channels);
    }
    else if (curSegmentReady && i >= curSegmentStart && i < curSegmentStart + bufferFrames)
        at = reinterpret_cast<const char*> (buffers[(size_t) (curSegment & 1)].get() + (i - curSegmentStart) * channels);
    if (at != nullptr)
    {
        __builtin_prefetch (at);
        __builtin_prefetch (at + 64);
    }
}

int QNDSVoice::fetchSpan (float* left, float* right, double* positions, int maxFrames)
{
    // The first head block, or the segment being played once its half is filled.
    const float* base;
    int64_t first, end;
    bool reachedSwitch = false;
    int n = 0;
    if (curSegment < 0 && channels == 1)
    {
        // A mono head is read where it lies, as floats or as the file's 16-bit values.
        const auto& head = sample->data;
        n = head.pcm16() != nullptr
              ? fetchMonoFromBuffer (head.pcm16(), 0, fastHeadEnd, nextSegmentStart, left, right, positions, maxFrames, reachedSwitch)
              : fetchMonoFromBuffer (head.data(), 0, fastHeadEnd, nextSegmentStart, left, right, positions, maxFrames, reachedSwitch);
        if (reachedSwitch)
            enterSegmentOfPosition();
        return n;
    }
    if (curSegment < 0)
    {
        // The first head block from the frame before the play position, as far as this run reaches,
        // as floats in the head window.
        first = std::max<int64_t> ((int64_t) position - 1, 0);
        const double reach = (double) maxFrames * std::max (std::abs (increment), std::abs (runIncrement)) + 4.0;
        end = std::min<int64_t> (fastHeadEnd, first + 1 + (int64_t) std::min (reach, (double) headWindowFrames - 1.0));
        if (end - first < 4)
            return 0;
        sample->data.copyTo ((size_t) first * (size_t) channels, (size_t) (end - first) * (size_t) channels,
                             headWindow.data());
        base = headWindow.data();
    }
    else
    {
        if (! (curSegmentReady || (curSegmentReady = segmentReady (curSegment))))
            return 0;
        base = buffers[(size_t) (curSegment & 1)].get();
        first = curSegmentStart;
        end = curSegmentStart + bufferFrames;
    }

    n = channels == 2
                    ? fetchFromBuffer<2> (base, first, end, nextSegmentStart, left, right, positions, maxFrames, reachedSwitch)
                    : fetchFromBuffer<1> (base, first, end, nextSegmentStart, left, right, positions, maxFrames, reachedSwitch);
    if (reachedSwitch)
        enterSegmentOfPosition();
    return n;
}

//==============================================================================
void QNDSVoice::serviceStream()
{
    uint32_t g;
    QNSample* s;
    int64_t allowed;
    {
        const juce::SpinLock::ScopedLockType sl (controlLock);
        g = controlGen;
        s = controlSample;
        allowed = allowedSegment;
    }

    if (g != diskGen || s != openedSample)
    {
        if (openedSample != nullptr)
            openedSample->closeFileIfNeeded();
        openedSample = nullptr;
        diskGen = g;
        diskNextSegment = 0;
        if (s != nullptr)
        {
            s->openFileIfNeeded();
            openedSample = s;
            const bool noHead = s->headState == 1 || s->data.empty();
            readPos = noHead ? (uint64_t) s->info.startSamplePos : (uint64_t) s->preloadEnd;
        }
    }
    if (openedSample == nullptr)
        return;

    auto& info = openedSample->info;
    const int ch = juce::jlimit (1, maxChannels, openedSample->file.channels);
    while (diskNextSegment <= allowed)
    {
        const auto half = (size_t) (diskNextSegment & 1);
        auto& buf = buffers[half];
        uint64_t written = 0;
        auto& next = nextFrames[half];
        bool nextRead = false;
        // The two frames after the segment usually come with it (else the read of them below).
        const auto n = openedSample->file.readFrames (buf.get(), readPos, (uint64_t) bufferFrames, info.useLoop,
                                                      info.loopStartPos, info.loopEndPos, true, &written,
                                                      next.data(), &nextRead);
        // Past the sample's end the half holds what an earlier segment left there; the frames read
        // around the last one must find silence.
        if (n == readPos)
            written = 0;
        if (written < (uint64_t) bufferFrames)
            std::fill (buf.get() + (ptrdiff_t) written * ch, buf.get() + (ptrdiff_t) bufferFrames * ch, 0.0f);
        if (nextRead)
            std::fill (next.begin() + 2 * ch, next.end(), 0.0f);
        else
        {
            next.fill (0.0f);
            if (openedSample->file.readFrames (next.data(), n, 2, info.useLoop, info.loopStartPos, info.loopEndPos, true) == n)
                next.fill (0.0f);
        }
        readPos = n;
        openedSample->lastReadEnd = (int64_t) n;
        filledTag[half].store (makeTag (diskGen, diskNextSegment), std::memory_order_release);
        ++diskNextSegment;

        const juce::SpinLock::ScopedLockType sl (controlLock);
        if (controlGen != diskGen)
            break;
        allowed = allowedSegment;
    }
}
