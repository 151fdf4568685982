/*
 * Runs several tempo-synced stereo delay lines side by side and sums them into an output and a
 * send, each with its own level. Note values and time factors set off the audio thread are left as
 * requests, with storage prepared beforehand; processBlock takes them at its start, so it neither
 * allocates nor frees line storage. Replaced storage travels back through a slot per line for
 * growStorage to free. The setters size storage from the values publish writes, so whatever
 * changes a line's length or storage has to be followed by publish.
 */
#include "QNDelayV1.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

// Delay lengths as fractions of a whole note, six each of straight, triplet (two thirds) and
// dotted (one and a half) values; slapNames uses the same index.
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
    // Feed-forward coefficients first, then feedback. The former add up to n - 2n + n = 0, so a
    // constant input gives no output.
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
    // The feed-forward terms add up to 4n, as do 1 and the two feedback terms, so a constant input
    // passes at unity gain.
    highCut = { n, 2.0f * n, n, 2.0f * n * (1.0f - B * B), n * (1.0f - r * B + B * B) };
}

void QNDelayCore::setBPM (double bpm, int den) noexcept
{
    // The inner clamp keeps the cast to int in range. Fractions are cut off: 120.7 becomes 120,
    // and 0 becomes 1, so the length formula does not divide by zero.
    tempo = std::clamp ((double) (int) std::clamp (bpm, -1.0e6, 1.0e6), 1.0, 300.0);
    denominator = den;
    // Keeps the echoes and allocates nothing; a line that now needs more storage runs capped until
    // it gets it.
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

int QNDelayCore::lengthFor (int factor, int note, double tempoNow, float rate) noexcept
{
    // The factor 4 turns a whole note into quarter-note beats: factor 1 and note 2 (0.25) at tempo
    // 120 give 0.5 s, 22050 samples at 44100 Hz.
    const auto time = (float) ((double) factor * 4.0 * vecCoeffDelay_[std::clamp (note, 0, 17)] * 60.0 / tempoNow);
    return std::clamp ((int) std::min (time * rate, 2.0e9f), 1, CircularBuffer::maximumLength);
}

// Recomputes the wanted length and then the one in use. clearBuffers silences the line and
// restarts it at 0; mayAllocate permits new storage and must be false on the audio thread.
void QNDelayCore::updateLength (bool clearBuffers, bool mayAllocate)
{
    delayTime = (float) ((double) timeFactor * 4.0 * vecCoeffDelay_[std::clamp (noteValue, 0, 17)] * 60.0 / tempo);
    wantedLength = lengthFor (timeFactor, noteValue, tempo, sampleRate);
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
    // Held within the storage: with 10000 samples allocated and 22050 wanted, the line runs at
    // 10000 until adoptStorage brings more.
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

// Allocates nothing: the sound is copied to the same indices so that the position stays valid,
// then the vectors are swapped, leaving the old storage with the caller to give back.
void QNDelayCore::adoptStorage (Samples& newLeft, Samples& newRight) noexcept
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
    // A balance in percent that only turns down the far side: 50 gives left 0.5 and right 1, -50
    // the reverse, and 0 leaves both at 1.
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
    updateHistoryStereo (&inL, &inR, &outL, &outR, &sendL, &sendR, gain, 1);
}

void QNDelayHistory::updateHistoryStereo (const float* inL, const float* inR, const float* outL, const float* outR,
                                          const float* sendL, const float* sendR, float gain, int n) noexcept
{
    using V = juce::FloatVectorOperations;
    for (int start = 0; start < n;)
    {
        // inputLeft counts the samples for the whole set. Each piece ends at its next due value or
        // at the end of the block, so the six histories get their values together.
        const int m = std::min (inputLeft.samplesToNextValue(), n - start);
        inputLeft.feed (V::findMaximum (inL + start, m));
        inputRight.feed (V::findMaximum (inR + start, m));
        sendLeft.feed (V::findMaximum (sendL + start, m));
        sendRight.feed (V::findMaximum (sendR + start, m));
        outputLeft.feed (V::findMaximum (outL + start, m), gain);
        outputRight.feed (V::findMaximum (outR + start, m), gain);
        start += m;
        if (inputLeft.countSamples (m))
            insertEach (inputLeft, inputRight, outputLeft, outputRight, sendLeft, sendRight);
    }
}

//==============================================================================
float QNDelayV1::gainOf (float db) noexcept
{
    // -100 dB and below is exact silence rather than a tiny gain; 20 dB gives 10.
    return db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f;
}

QNDelayV1::QNDelayV1()
{
    offsetLine.reserveSamples ((int) (0.007 * 192000.0) + 2);
    for (auto& f : requestedFactors)
        f.store (-1);
    publish();
}

QNDelayV1::~QNDelayV1()
{
    for (size_t i = 0; i < lines.size(); ++i)
    {
        // All three places can own a record: offered but not taken, returned but not freed, and
        // held back for want of a free slot.
        delete offered[i].exchange (nullptr);
        delete spent[i].exchange (nullptr);
        delete keptBack[i];
    }
}

// Copies what the non-audio side needs into atomics, so that it need not read the lines while the
// audio thread changes them.
void QNDelayV1::publish() noexcept
{
    publishedTempo.store (lines[0].tempo);
    publishedRate.store (lines[0].sampleRate);
    for (size_t i = 0; i < lines.size(); ++i)
    {
        publishedFactors[i].store (lines[i].timeFactor);
        publishedNotes[i].store (lines[i].noteValue);
        publishedWanted[i].store (lines[i].getWantedLength());
        publishedLeft[i].store (lines[i].left.data());
        publishedRight[i].store (lines[i].right.data());
        publishedStorage[i].store ((int) lines[i].left.size());
    }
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
    // With no sounding line the last share is kept, which avoids a division by zero. Four lines
    // get 0.25 each, which makes the sum an average.
    if (a >= 1)
        perLineGain = (float) (1.0 / (double) a);
    gO = gainOf (outputLevel) * perLineGain;
    gS = gainOf (sendLevel) * perLineGain;
    // activeCount still holds the count from before this call, so it is stored last. Going from
    // one line or none to two or more clears what the offset line kept from earlier use.
    if (a >= 2 && activeCount.load() <= 1)
        offsetLine.reset();
    activeCount.store (a);
}

void QNDelayV1::setOutputLevel (float db) noexcept
{
    // sendLock freezes this level as well as the send level; a call made meanwhile is dropped, not
    // stored for later.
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
    // Requests are taken first, so that the storage made below is sized for the settings about to
    // play.
    applyPendingChanges();
    sampleRate = (float) fs;
    for (auto& line : lines)
    {
        line.setSampleRate (fs);
        if (keepResident.load())
            makeResident (line.left.data(), line.right.data(), line.left.size());
    }
    offsetLine.reserveSamples ((int) (0.007 * std::max (fs, 192000.0)) + 2);
    offsetLine.changeSampleRate ((float) fs);
    offsetLine.changeDelayTime (0.007f);
    offsetLine.resize();
    publish();
}

bool QNDelayV1::setBPM (double bpm, int denominator) noexcept
{
    bool needs = false;
    for (auto& line : lines)
    {
        line.setBPM (bpm, denominator);
        needs = needs || line.needsStorage();
    }
    publish();
    // True means that a line is running short and growStorage has to be called off the audio
    // thread to lengthen it.
    return needs;
}

bool QNDelayV1::needsStorage() const noexcept
{
    for (const auto& line : lines)
        if (line.needsStorage())
            return true;
    return false;
}

void QNDelayV1::offerStorage (int line, int length)
{
    const auto i = (size_t) line;
    // Storage that is already long enough is kept, so a shorter note does not shrink it.
    if (length <= publishedStorage[i].load())
        return;
    auto made = std::make_unique<Storage>();
    made->left.assign ((size_t) length, 0.0f);
    made->right.assign ((size_t) length, 0.0f);
    if (keepResident.load())
        makeResident (made->left.data(), made->right.data(), made->left.size());
    // Storage offered before and not taken yet is replaced: the audio thread never holds it.
    delete offered[i].exchange (made.release());
}

void QNDelayV1::makeResident (float* left, float* right, size_t size) noexcept
{
    UntouchedZeroAllocator<float>::makeResident (left, size);
    UntouchedZeroAllocator<float>::makeResident (right, size);
}

void QNDelayV1::growStorage()
{
    // Before anything let go is freed, so that storage just swapped out is still mapped
    // when its published address is read.
    if (keepResident.load())
        for (size_t i = 0; i < lines.size(); ++i)
        {
            const auto size = (size_t) std::max (0, publishedStorage[i].load());
            makeResident (publishedLeft[i].load(), publishedRight[i].load(), size);
        }
    for (size_t i = 0; i < lines.size(); ++i)
    {
        delete spent[i].exchange (nullptr);
        offerStorage ((int) i, publishedWanted[i].load());
    }
}

void QNDelayV1::setNoteValue (int value)
{
    value = std::clamp (value, 0, 17);
    // The storage first, so that the audio thread finds it with the value.
    const double tempo = publishedTempo.load();
    const float rate = publishedRate.load();
    for (int i = 0; i < numLines; ++i)
    {
        // A factor still waiting will be applied along with this note, so it counts before the
        // published one: with 3 waiting and 1 in use, storage is sized for 3.
        const int factor = requestedFactors[(size_t) i].load();
        offerStorage (i, QNDelayCore::lengthFor (factor >= 1 ? factor : publishedFactors[(size_t) i].load(), value,
                                                 tempo, rate));
    }
    requestedNoteValue.store (value);
}

void QNDelayV1::setTimeFactor (int line, int factor)
{
    if (line < 0 || line >= numLines)
        return;
    factor = std::clamp (factor, 1, 8);
    const int note = requestedNoteValue.load();
    offerStorage (line, QNDelayCore::lengthFor (factor, note >= 0 ? note : publishedNotes[(size_t) line].load(),
                                                publishedTempo.load(), publishedRate.load()));
    requestedFactors[(size_t) line].store (factor);
}

void QNDelayV1::letGo (int line, Storage* storage) noexcept
{
    const auto i = (size_t) line;
    Storage* none = nullptr;
    // The slot is filled only when empty, as overwriting it would leak a record. A full slot sends
    // the record to keptBack, and nothing is freed here.
    if (spent[i].compare_exchange_strong (none, storage))
        storageRequested.store (true);
    else
        keptBack[i] = storage;
}

void QNDelayV1::applyPendingChanges() noexcept
{
    // The same note value again (a state or preset that keeps it) leaves the echoes.
    const int note = requestedNoteValue.exchange (-1);
    if (note >= 0 && ! std::all_of (lines.begin(), lines.end(), [note] (const QNDelayCore& l) { return l.noteValue == note; }))
        for (auto& line : lines)
        {
            line.noteValue = note;
            // Clears the echoes but must not allocate: the length is capped to the present storage
            // until an offered one is taken below.
            line.updateLength (true, false);
        }
    for (size_t i = 0; i < lines.size(); ++i)
    {
        auto& line = lines[i];
        // Taking the request leaves -1, so it is applied once. An unchanged factor keeps the
        // echoes.
        if (const int factor = requestedFactors[i].exchange (-1); factor >= 1 && line.timeFactor != factor)
        {
            line.timeFactor = factor;
            line.updateLength (true, false);
        }
        // Storage let go earlier that still waits for a free slot goes first.
        if (keptBack[i] != nullptr)
            letGo ((int) i, std::exchange (keptBack[i], nullptr));
        // keptBack has room for one record per line, so while it is occupied nothing new is taken
        // from offered.
        if (keptBack[i] != nullptr)
            continue;
        if (auto* made = offered[i].exchange (nullptr))
        {
            // The swap leaves the old storage in the hand-over record, which goes back to be freed.
            if (made->left.size() > line.left.size())
                line.adoptStorage (made->left, made->right);
            letGo ((int) i, made);
        }
        if (line.needsStorage())
            storageRequested.store (true);
    }
    publish();
}

void QNDelayV1::clearLines() noexcept
{
    for (auto& line : lines)
        line.clear();
    offsetLine.reset();
}

void QNDelayV1::processBlock (const float* inL, const float* inR, float* outL, float* outR, float* sendL,
                              float* sendR, int n) noexcept
{
    applyPendingChanges();
    numActiveLines = 0;
    for (auto& line : lines)
        if (line.activated && line.enabled)
            activeLines[(size_t) numActiveLines++] = &line;
    // The first time lines sound, their storage is made resident off this thread.
    if (numActiveLines > 0 && ! keepResident.load (std::memory_order_relaxed))
    {
        keepResident.store (true);
        storageRequested.store (true);
    }
    // With two or more lines the right input passes through the offset line, set to 7 ms in
    // setSampleRate; a single line gets both channels undelayed.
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
            // Each line gets its own copy of the input, so the lines run in parallel and not into
            // one another.
            float l1 = inL[i], r1 = r;
            activeLines[(size_t) k]->process (&l1, &r1);
            wetL += l1;
            wetR += r1;
        }
        // Written, not added: without an active line all four outputs become zero. Both gains
        // already hold the share per line.
        outL[i] = o * wetL;
        outR[i] = o * wetR;
        sendL[i] = s * wetL;
        sendR[i] = s * wetR;
    }
}
