#include "QNDelayV1.h"

#include <algorithm>
#include <cmath>
#include <mutex>

const double QNDelayCore::vecCoeffDelay_[18] = { 1.0,       0.5,        0.25,        0.125,       0.0625,       0.03125,
                                                 2.0 / 3.0, 1.0 / 3.0,  1.0 / 6.0,   1.0 / 12.0,  1.0 / 24.0,   1.0 / 48.0,
                                                 1.5,       0.75,       0.375,       0.1875,      0.09375,      0.046875 };
const char* const QNDelayCore::slapNames[18] = { "1",  "2",  "4",  "8",  "16",  "32",  "1T", "2T", "4T",
                                                 "8T", "16T", "32T", "1D", "2D", "4D", "8D", "16D", "32D" };

QNDelayCore::QNDelayCore()
{
    setSampleRate (44100.0);
}

void QNDelayCore::setSampleRate (double fs)
{
    if ((double) sampleRate == fs)
        return;
    sampleRate = (float) fs;
    initLowCutFilter();
    initHighCutFilter();
    updateLength (true, true);
}

void QNDelayCore::initLowCutFilter() noexcept
{
    if (! (lowCutFrequency > 0.0f) || ! (sampleRate > 0.0f))
        return;
    const float r = 1.4142271f;
    const float K = std::tan (3.14159265358979f * std::min (lowCutFrequency, sampleRate * 0.49f) / sampleRate);
    const float n = 1.0f / (1.0f + r * K + K * K);
    lowCut = { n, -2.0f * n, n, 2.0f * n * (K * K - 1.0f), n * (1.0f - r * K + K * K) };
}

void QNDelayCore::initHighCutFilter() noexcept
{
    if (! (highCutFrequency > 0.0f) || ! (sampleRate > 0.0f))
        return;
    const float r = 1.4142271f;
    const float K = std::tan (3.14159265358979f * std::min (highCutFrequency, sampleRate * 0.49f) / sampleRate);
    const float B = 1.0f / K;
    const float n = 1.0f / (1.0f + r * B + B * B);
    highCut = { n, 2.0f * n, n, 2.0f * n * (1.0f - B * B), n * (1.0f - r * B + B * B) };
}

void QNDelayCore::setBPM (double bpm, int den) noexcept
{
    tempo = std::clamp ((double) (int) std::clamp (bpm, -1.0e6, 1.0e6), 1.0, 300.0);
    denominator = den;
    updateLength (false, false);
}

void QNDelayCore::setTimeFactor (int factor)
{
    timeFactor = std::clamp (factor, 1, 8);
    updateLength (true, true);
}

void QNDelayCore::setNoteValue (int value)
{
    noteValue = std::clamp (value, 0, 17);
    updateLength (true, true);
}

void QNDelayCore::updateLength (bool clearBuffers, bool mayAllocate)
{
    delayTime = (float) ((double) timeFactor * 4.0 * vecCoeffDelay_[std::clamp (noteValue, 0, 17)] * 60.0 / tempo);
    const float samples = delayTime * sampleRate;
    wantedLength = std::clamp ((int) std::min (samples, 2.0e9f), 1, CircularBuffer::maximumLength);
    // New storage comes zeroed: it is not cleared a second time.
    bool fresh = false;
    if (mayAllocate && needsStorage())
    {
        left.assign ((size_t) wantedLength, 0.0f);
        right.assign ((size_t) wantedLength, 0.0f);
        fresh = true;
        holdsSound = false;
    }
    const int old = length;
    length = std::min (wantedLength, (int) left.size());
    if (clearBuffers && fresh)
    {
        position = 0;
    }
    else if (clearBuffers)
    {
        // Past the longer of both lengths the storage is silent already; all of it
        // is while nothing was processed since the last clear (a document that sets
        // the note value and then each line's factor clears each line once).
        if (holdsSound)
        {
            const auto used = (size_t) std::min ((int) left.size(), std::max (old, length));
            std::fill (left.begin(), left.begin() + (long) used, 0.0f);
            std::fill (right.begin(), right.begin() + (long) used, 0.0f);
            holdsSound = false;
        }
        position = 0;
    }
    else if (position >= length)
    {
        position = 0;
    }
}

void QNDelayCore::adoptStorage (std::vector<float>& newLeft, std::vector<float>& newRight) noexcept
{
    // Silent storage has nothing to keep (the new storage comes silent).
    if (holdsSound)
    {
        const size_t keep = std::min (left.size(), newLeft.size());
        std::copy (left.begin(), left.begin() + (long) keep, newLeft.begin());
        std::copy (right.begin(), right.begin() + (long) keep, newRight.begin());
    }
    left.swap (newLeft);
    right.swap (newRight);
    length = std::min (wantedLength, (int) left.size());
    if (position >= length)
        position = 0;
}

void QNDelayCore::clear() noexcept
{
    if (holdsSound)
    {
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        holdsSound = false;
    }
    lowCutL = lowCutR = highCutL = highCutR = Tdf2 {};
    position = 0;
}

void QNDelayCore::setFeedbackPercent (float percent) noexcept
{
    feedbackPercent = percent;
    feedback = (float) ((double) percent * 0.01);
}

void QNDelayCore::setPan (float value) noexcept
{
    pan = value;
    const float p = 0.01f * value;
    if (value > 0.0f)
    {
        panLeft = std::abs (1.0f - p);
        panRight = 1.0f;
    }
    else
    {
        panLeft = 1.0f;
        panRight = std::abs (1.0f + p);
    }
}

void QNDelayCore::setVolumeDb (float db) noexcept
{
    volumeDb = db;
    outputGain = QNDelayV1::gainOf (db);
}

//==============================================================================
QNDelayHistory::QNDelayHistory()
    : inputLeft (44100.0f, -70.0f, 50.0f, -70.0f),
      inputRight (44100.0f, -70.0f, 50.0f, -70.0f),
      sendLeft (44100.0f, -70.0f, 50.0f, -70.0f),
      sendRight (44100.0f, -70.0f, 50.0f, -70.0f)
{
}

void QNDelayHistory::updateHistoryStereo (float inL, float inR, float outL, float outR, float sendL, float sendR,
                                          float gain) noexcept
{
    inputLeft.feed (inL);
    inputRight.feed (inR);
    sendLeft.feed (sendL);
    sendRight.feed (sendR);
    outputLeft.feed (outL, gain);
    outputRight.feed (outR, gain);
    if (inputLeft.countSample())
    {
        inputLeft.insert();
        inputRight.insert();
        outputLeft.insert();
        outputRight.insert();
        sendLeft.insert();
        sendRight.insert();
    }
}

//==============================================================================
float QNDelayV1::gainOf (float db) noexcept
{
    return db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f;
}

QNDelayV1::QNDelayV1()
{
    offsetLine.reserveSamples ((int) (0.007 * 192000.0) + 2);
}

void QNDelayV1::updateInstanceNumber_() noexcept
{
    int activated = 0, a = 0;
    for (auto& line : lines)
    {
        if (line.activated)
        {
            ++activated;
            if (line.enabled)
                ++a;
        }
    }
    activatedCount = activated;
    if (a >= 1)
        perLineGain = (float) (1.0 / (double) a);
    gO = gainOf (outputLevel) * perLineGain;
    gS = gainOf (sendLevel) * perLineGain;
    if (a >= 2 && activeCount.load() <= 1)
        offsetLine.reset();
    activeCount.store (a);
}

void QNDelayV1::setOutputLevel (float db) noexcept
{
    if (sendLock.load())
        return;
    outputLevel = db;
    gO = gainOf (db) * perLineGain;
}

void QNDelayV1::setSendLevel (float db) noexcept
{
    if (sendLock.load())
        return;
    sendLevel = db;
    gS = gainOf (db) * perLineGain;
}

void QNDelayV1::setSampleRate (double fs)
{
    if ((double) sampleRate == fs)
        return;
    const std::lock_guard<QNRecursiveMutex> guard (lock);
    sampleRate = (float) fs;
    for (auto& line : lines)
        line.setSampleRate (fs);
    offsetLine.reserveSamples ((int) (0.007 * std::max (fs, 192000.0)) + 2);
    offsetLine.changeSampleRate ((float) fs);
    offsetLine.changeDelayTime (0.007f);
    offsetLine.resize();
}

bool QNDelayV1::setBPM (double bpm, int denominator) noexcept
{
    const std::lock_guard<QNRecursiveMutex> guard (lock);
    bool needs = false;
    for (auto& line : lines)
    {
        line.setBPM (bpm, denominator);
        needs = needs || line.needsStorage();
    }
    return needs;
}

bool QNDelayV1::needsStorage() const noexcept
{
    const std::lock_guard<QNRecursiveMutex> guard (const_cast<QNRecursiveMutex&> (lock));
    for (const auto& line : lines)
        if (line.needsStorage())
            return true;
    return false;
}

void QNDelayV1::growStorage()
{
    for (size_t i = 0; i < lines.size(); ++i)
    {
        for (;;)
        {
            int wanted;
            {
                const std::lock_guard<QNRecursiveMutex> guard (lock);
                if (! lines[i].needsStorage())
                    break;
                wanted = lines[i].getWantedLength();
            }
            std::vector<float> l ((size_t) wanted, 0.0f), r ((size_t) wanted, 0.0f);
            {
                const std::lock_guard<QNRecursiveMutex> guard (lock);
                if ((int) l.size() >= lines[i].getWantedLength() && l.size() > lines[i].left.size())
                    lines[i].adoptStorage (l, r);
            }
            // The old storage (now in l and r) is freed here, outside the lock.
        }
    }
}

void QNDelayV1::setNoteValue (int value)
{
    // Storage is made ready outside the lock, then the lengths change under it.
    // The same note value again (a state or preset that keeps it) leaves the echoes.
    {
        const std::lock_guard<QNRecursiveMutex> guard (lock);
        value = std::clamp (value, 0, 17);
        if (std::all_of (lines.begin(), lines.end(), [value] (const QNDelayCore& l) { return l.noteValue == value; }))
            return;
        for (auto& line : lines)
        {
            line.noteValue = value;
            line.updateLength (true, false);
        }
    }
    growStorage();
}

void QNDelayV1::setTimeFactor (int line, int factor)
{
    if (line < 0 || line >= numLines)
        return;
    {
        const std::lock_guard<QNRecursiveMutex> guard (lock);
        factor = std::clamp (factor, 1, 8);
        if (lines[(size_t) line].timeFactor == factor)
            return;
        lines[(size_t) line].timeFactor = factor;
        lines[(size_t) line].updateLength (true, false);
    }
    growStorage();
}

void QNDelayV1::clearLines() noexcept
{
    const std::lock_guard<QNRecursiveMutex> guard (lock);
    for (auto& line : lines)
        line.clear();
    offsetLine.reset();
}

void QNDelayV1::processBlock (const float* inL, const float* inR, float* outL, float* outR, float* sendL,
                              float* sendR, int n) noexcept
{
    const std::lock_guard<QNRecursiveMutex> guard (lock);
    numActiveLines = 0;
    for (auto& line : lines)
        if (line.activated && line.enabled)
            activeLines[(size_t) numActiveLines++] = &line;
    const bool offset = numActiveLines >= 2;
    // Clearing the offset line drops its resize mark, so a line whose storage is
    // short of its length is resized here too (within its reservation).
    if (offset && (offsetLine.needsResize() || ! offsetLine.isUsable()))
        offsetLine.resize();
    const float o = gO, s = gS;
    for (int i = 0; i < n; ++i)
    {
        const float r = offset ? offsetLine.processSample (inR[i]) : inR[i];
        float wetL = 0.0f, wetR = 0.0f;
        for (int k = 0; k < numActiveLines; ++k)
        {
            float l1 = inL[i], r1 = r;
            activeLines[(size_t) k]->process (&l1, &r1);
            wetL += l1;
            wetR += r1;
        }
        outL[i] = o * wetL;
        outR[i] = o * wetR;
        sendL[i] = s * wetL;
        sendR[i] = s * wetR;
    }
}
