/*
 * Shapes impulse responses with room size, two shelf filters and pre-delay, and runs audio through
 * a convolution with the result. Setters store a value under responseLock, redo the affected stage
 * of the current response, and build a finished copy with its pre-delay silence in front. That
 * copy travels through the atomic pendingResponse to the audio thread, which passes it to the
 * convolution at the start of a block and parks the used record in spentResponses for a builder
 * thread to free. Until the first preparation sets ready, the setters mostly just record values,
 * which that preparation then applies.
 */
#include "QNReverbV1.h"
#include "QNErrorLine.h"

#include "BinaryDataReverb.h"
#include "QNConvolutionLoads.h"

#include "params/QNGuardedXml.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <thread>

//==============================================================================
QNIRData::QNIRData (int leadInLength) : leadIn (leadInLength) {}

// Data that is not a readable WAV leaves the object as constructed, with no samples loaded;
// loadIRToConvolver then finds no length and sends nothing to the convolution.
QNIRData::QNIRData (const void* data, size_t size, int leadInLength) : leadIn (leadInLength)
{
    juce::WavAudioFormat wav;
    // The stream reads the caller's memory without copying it, so that memory must last through
    // this constructor. createReaderFor owns the stream from here on: the reader deletes it, or
    // the call itself does when opening fails.
    auto* stream = new juce::MemoryInputStream (data, size, false);
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream, true));
    if (reader != nullptr)
        init (*reader);
}

void QNIRData::init (juce::AudioFormatReader& reader)
{
    // Read straight into the response (a mono file into its first channel, then copied to the
    // second): no second buffer of the whole file.
    const int frames = (int) std::clamp<juce::int64> (reader.lengthInSamples, 0, 1 << 26);
    const bool stereo = reader.numChannels > 1;
    sampleRate = (float) reader.sampleRate;
    base.setSize (2, frames);
    base.clear();
    if (frames > 0)
    {
        // This buffer owns no samples: it points at base's channels, so the reader decodes
        // directly into them. For a mono file it covers the first channel alone.
        juce::AudioBuffer<float> target (base.getArrayOfWritePointers(), stereo ? 2 : 1, frames);
        reader.read (&target, 0, frames, 0, true, stereo);
        if (! stereo)
            base.copyFrom (1, 0, base, 0, 0, frames);
    }
    resetVariants();
}

void QNIRData::init (const juce::AudioBuffer<float>& response, double rate)
{
    sampleRate = (float) rate;
    const int frames = response.getNumSamples();
    // Only the response is stored: the silent lead-in is added when a pre-delay is made.
    base.setSize (2, frames);
    base.clear();
    // The channel index is clamped to the last one present, so a mono source fills both sides. A
    // source without channels leaves the cleared, silent buffer.
    for (int c = 0; c < 2; ++c)
        if (response.getNumChannels() > 0)
            base.copyFrom (c, 0, response, std::min (c, response.getNumChannels() - 1), 0, frames);
    resetVariants();
}

// The shelf and room buffers derive from base, so both init methods drop them once base has
// changed. Without this, current() could return audio made from the previous samples.
void QNIRData::resetVariants()
{
    lowShelfOutput.setSize (0, 0);
    highShelfOutput.setSize (0, 0);
    roomSized.setSize (0, 0);
    lowApplied = highApplied = false;
    shelfOrder = 0;
}

// Allocates a derived buffer on first need, so a response at 100 percent with its shelves off
// costs no extra memory. A buffer of the right size keeps its old contents, which the caller is
// expected to overwrite.
void QNIRData::ensureVariant (juce::AudioBuffer<float>& variant)
{
    if (variant.getNumSamples() != base.getNumSamples() || variant.getNumChannels() != 2)
    {
        variant.setSize (2, base.getNumSamples());
        variant.clear();
    }
}

void QNIRData::setRoomSize (int percent)
{
    roomSize = percent;
    applyRoomSizing();
}

// Writes a copy with a gain curve over time and leaves base untouched, so changes of size do not
// accumulate. At 100 percent nothing is computed, because shelfSource and current() then pick base
// directly. The shelf outputs are not refreshed here; the caller has to run the shelves again.
void QNIRData::applyRoomSizing()
{
    if (roomSize == 100)
        return;
    ensureVariant (roomSized);
    const int L = getLength();
    if (L <= 0)
        return;
    for (int c = 0; c < 2; ++c)
    {
        const float* src = base.getReadPointer (c);
        float* dst = roomSized.getWritePointer (c);
        if (roomSize < 75)
        {
            // Length of the head, before samples drop to the fixed factor 0.063 (about -24 dB). It
            // goes from 5 percent of the response at size 0 towards all of it at 75: size 30 gives
            // 0.38 + 0.05 = 0.43, about 20640 of 48000 samples.
            int n = (int) ((float) L * ((float) roomSize * 0.95f / 75.0f + 0.05f));
            if (n < 2)
                n = 2;
            // For a response of one sample this makes n zero, which is why the step below divides
            // by at least 1.
            if (n >= L)
                n = L - 1;
            const double step = 0.06309573 / (double) std::max (1, n - 1);
            double e = 1.0;
            for (int k = 0; k < L; ++k)
            {
                if (k < n)
                {
                    dst[k] = (float) (src[k] * e);
                    e += step;
                }
                else
                {
                    dst[k] = src[k] * 0.06309573f;
                }
            }
        }
        else
        {
            // What the gain has gained on 1.0 by the last sample. Size 75 gives 0.063 and the
            // value shrinks to nothing towards 100; above that it grows again, so 125 gives 25 *
            // 3.98 / 50 = 1.99 and the last sample is scaled by about 2.99.
            const double top = roomSize < 100 ? (double) (100 - roomSize) * 0.06309573 / 25.0
                                              : (double) (roomSize - 100) * 3.9810717 / 50.0;
            const double step = top / (double) std::max (1, L - 1);
            double e = 1.0;
            for (int k = 0; k < L; ++k)
            {
                dst[k] = (float) (src[k] * e);
                e += step;
            }
        }
    }
}

// The shelves run in series: a shelf reads the other one's output if that one is applied,
// otherwise the room-sized or plain response. The applied flags therefore have to be right before
// a pass starts, since they choose its input.
const juce::AudioBuffer<float>& QNIRData::shelfSource (bool forLow) const noexcept
{
    if (forLow ? highApplied : lowApplied)
        return forLow ? highShelfOutput : lowShelfOutput;
    return roomSize != 100 ? roomSized : base;
}

void QNIRData::shelfPass (BiquadFilter& filter, juce::AudioBuffer<float>& destination, bool forLow)
{
    ensureVariant (destination);
    // The same filter object serves many passes over different audio, so it is reset to keep the
    // end of one pass out of the start of the next.
    filter.reset();
    const auto& source = shelfSource (forLow);
    const int L = getLength();
    if (source.getNumChannels() == filter.getNumChannels() && L > 0 && source.getNumSamples() == base.getNumSamples())
        for (int c = 0; c < 2; ++c)
            filter.process (c, source.getReadPointer (c), destination.getWritePointer (c), L);
    (forLow ? lowApplied : highApplied) = true;
}

void QNIRData::applyLSFilter (BiquadFilter& lowShelf) { shelfPass (lowShelf, lowShelfOutput, true); }
void QNIRData::applyHSFilter (BiquadFilter& highShelf) { shelfPass (highShelf, highShelfOutput, false); }

// Clearing both flags first makes the first pass read the unfiltered response; the second then
// reads the first one's output. shelfOrder records which ran last: 2 for the low shelf, 3 for the
// high shelf.
void QNIRData::rerunBothShelves (BiquadFilter& ls, BiquadFilter& hs, bool lowLast)
{
    lowApplied = highApplied = false;
    if (lowLast)
    {
        applyHSFilter (hs);
        applyLSFilter (ls);
    }
    else
    {
        applyLSFilter (ls);
        applyHSFilter (hs);
    }
    shelfOrder = lowLast ? 2 : 3;
}

// Moves from the shelves now applied to those wanted with as few passes as it can. Switching a
// shelf on adds one pass on top of the other's output. The filters must already hold their current
// design, and shelfOrder counts only while both flags are set.
void QNIRData::setFilterStatus (BiquadFilter& ls, bool lowOn, BiquadFilter& hs, bool highOn)
{
    const bool low = lowApplied, high = highApplied;
    if (! low && ! high)
    {
        if (lowOn)
            applyLSFilter (ls);
        if (highOn)
            applyHSFilter (hs);
        if (lowOn && highOn)
            shelfOrder = 3;
    }
    else if (low && ! high)
    {
        if (! lowOn && ! highOn)
            lowApplied = false;
        else if (lowOn && ! highOn)
            setFilterCoeff (ls, hs, true);
        else if (! lowOn)
        {
            lowApplied = false;
            applyHSFilter (hs);
        }
        else
        {
            applyHSFilter (hs);
            shelfOrder = 3;
        }
    }
    else if (! low && high)
    {
        if (! lowOn && ! highOn)
            highApplied = false;
        else if (lowOn && ! highOn)
        {
            highApplied = false;
            applyLSFilter (ls);
        }
        else if (! lowOn)
            setFilterCoeff (ls, hs, false);
        else
        {
            applyLSFilter (ls);
            shelfOrder = 2;
        }
    }
    else
    {
        if (! lowOn && ! highOn)
            lowApplied = highApplied = false;
        else if (lowOn && ! highOn)
        {
            // With order 3 the low shelf ran first, on the unfiltered response, so its buffer is
            // already the wanted result. With order 2 it was computed from the high shelf's output
            // and has to run again from the source without it.
            highApplied = false;
            if (shelfOrder == 2)
                applyLSFilter (ls);
        }
        else if (! lowOn)
        {
            // The mirror case: the high shelf's buffer can be kept if it ran first (order 2), and
            // is computed again if it ran on the low shelf's output (order 3).
            lowApplied = false;
            if (shelfOrder == 3)
                applyHSFilter (hs);
        }
        else
            rerunBothShelves (ls, hs, false);
    }
}

// Refreshes the result after one shelf was redesigned; a shelf that is not applied needs no work.
void QNIRData::setFilterCoeff (BiquadFilter& ls, BiquadFilter& hs, bool lowChanged)
{
    const bool low = lowApplied, high = highApplied;
    if (low && ! high)
    {
        if (lowChanged)
            applyLSFilter (ls);
    }
    else if (! low && high)
    {
        if (! lowChanged)
            applyHSFilter (hs);
    }
    else if (low && high)
    {
        if (lowChanged)
        {
            // If the changed shelf ran last, its input is still valid and one pass is enough.
            // Otherwise both run again with the changed one last, so that further moves of the
            // same control cost one pass each.
            if (shelfOrder == 2)
                applyLSFilter (ls);
            else
                rerunBothShelves (ls, hs, true);
        }
        else
        {
            if (shelfOrder == 3)
                applyHSFilter (hs);
            else
                rerunBothShelves (ls, hs, false);
        }
    }
}

// The buffer at the end of the chain: with both shelves on, the output of the one that ran last;
// with one, its output; with none, the room-sized or plain response.
const juce::AudioBuffer<float>& QNIRData::current() const noexcept
{
    if (lowApplied && highApplied)
        return shelfOrder == 2 ? lowShelfOutput : shelfOrder == 3 ? highShelfOutput : base;
    if (lowApplied)
        return lowShelfOutput;
    if (highApplied)
        return highShelfOutput;
    return roomSize == 100 ? base : roomSized;
}

// The target refers to this object's samples and copies nothing. It must not be used after the
// response is destroyed or its buffers are resized, and writing to it changes the response.
void QNIRData::getProcessedAudioBuffer (juce::AudioBuffer<float>& target)
{
    auto& variant = const_cast<juce::AudioBuffer<float>&> (current());
    target.setDataToReferTo (variant.getArrayOfWritePointers(), variant.getNumChannels(), variant.getNumSamples());
}

//==============================================================================
QNReverbV1::QNReverbV1 (ConvolutionQueue* queue, bool prepareNow)
    : meters { QNWaveHistory (44100.0f, -60.0f, 20.0f, -60.0f), QNWaveHistory (44100.0f, -60.0f, 20.0f, -60.0f),
               QNWaveHistory (44100.0f, -60.0f, 20.0f, -60.0f), QNWaveHistory (44100.0f, -60.0f, 20.0f, -60.0f) },
      ownConvolutionQueue (queue == nullptr ? std::make_unique<ConvolutionQueue>() : nullptr),
      convolutionQueue (queue != nullptr ? *queue : *ownConvolutionQueue)
{
    // The embedded responses are decoded when first used (getResponse).
    updateInputGain();
    if (prepareNow)
        prepareToPlay (44100.0, 512);
    else
        preparationBuildsEngine = true; // nothing prepared yet: the first preparation builds the engine at once
}

// Both the pending record and the spent ones are owned through raw atomic pointers, so nothing
// else would free them. No block may be running by now.
QNReverbV1::~QNReverbV1()
{
    delete pendingResponse.exchange (nullptr);
    freeSpentResponses();
}

// Called by the threads that build responses and by the destructor, so the audio thread never pays
// for the delete. The exchange empties a slot in one step, after which the audio thread can use it
// again.
void QNReverbV1::freeSpentResponses() noexcept
{
    for (auto& slot : spentResponses)
        delete slot.exchange (nullptr);
}

// Cuts the fraction off instead of rounding: 10 ms at 44100 Hz gives 440, because 0.01 as a float
// lies just below 0.01, while 100 ms gives 4410. The rate is the response's own, as the silence is
// put in front of its samples.
int QNReverbV1::preDelaySamplesFor (int ms, float responseRate) noexcept
{
    return std::max (0, (int) ((double) (float) ((double) ms * 0.001) * (double) responseRate));
}

int QNReverbV1::getNumResponses()
{
    const std::lock_guard<std::mutex> guard (responseLock);
    return responses[userIndex] != nullptr ? 5 : 4;
}

// Takes no lock, although it may fill a slot: callers hold responseLock, which is not recursive,
// so locking here would deadlock. The user slot is not decoded on demand and gives null until a
// file is installed.
QNIRData* QNReverbV1::getResponse (int index)
{
    if (index < 0 || index >= (int) responses.size())
        return nullptr;
    auto& slot = responses[(size_t) index];
    if (slot == nullptr && index < numEmbedded)
    {
        // An embedded response is decoded once, the first time it is asked for.
        static const struct
        {
            const char* data;
            int size;
        } embedded[numEmbedded] = { { BinaryDataReverb::reverb_room_wav, BinaryDataReverb::reverb_room_wavSize },
                                    { BinaryDataReverb::reverb_smallhall_wav, BinaryDataReverb::reverb_smallhall_wavSize },
                                    { BinaryDataReverb::reverb_hall_wav, BinaryDataReverb::reverb_hall_wavSize },
                                    { BinaryDataReverb::reverb_largehall_wav, BinaryDataReverb::reverb_largehall_wavSize } };
        const auto& e = embedded[index];
        slot = std::make_unique<QNIRData> (e.data, (size_t) e.size, leadInLength);
    }
    return slot.get();
}

// A smaller block at the same rate needs no new preparation, since process splits its work by the
// prepared size. Otherwise the work buffer may be reallocated, so no block may run meanwhile.
void QNReverbV1::prepareToPlay (double rate, int maximumBlockSize)
{
    if (rate == spec.sampleRate && (juce::uint32) maximumBlockSize <= spec.maximumBlockSize)
        return;
    spec.maximumBlockSize = (juce::uint32) std::max (1, maximumBlockSize);
    work.setSize (2, (int) spec.maximumBlockSize);
    QNErrorLine::write ("prepare to play, sample rate:", rate, ", max Samples per block:", maximumBlockSize);
    setSampleRate (rate);
}

// Must run before the response is filtered, because the shelf passes use whatever design the two
// filters hold at that time.
void QNReverbV1::designShelves()
{
    lowShelf.prepare (LowShelf, (float) spec.sampleRate, 160.0f, 0.5f, bassGain);
    highShelf.prepare (HighShelf, (float) spec.sampleRate, 5000.0f, 0.5f, trebleGain);
}

// Holds the lock throughout, so a setter on another thread waits and then sees either the old
// preparation or the complete new one.
void QNReverbV1::setSampleRate (double rate)
{
    const std::lock_guard<std::mutex> guard (responseLock);
    fade.setSampleRate ((float) rate);
    spec.sampleRate = rate;
    spec.numChannels = 2;
    if (work.getNumSamples() < (int) spec.maximumBlockSize)
        work.setSize (2, (int) spec.maximumBlockSize);
    // The first preparation (construction) leaves the response's engine to the
    // queue's thread. Later ones hand the response over first, so that the
    // preparation builds the engine once, with it, instead of building it with
    // the response it had and then again with this one.
    const bool buildsEngine = preparationBuildsEngine;
    preparationBuildsEngine = true;
    if (! buildsEngine)
        convolution.prepare (spec.sampleRate, (int) spec.maximumBlockSize);
    designShelves();
    for (auto& m : meters)
        m.clear();
    const int index = responseIndex.load();
    // After the first, the preparation takes the response itself (the engine keeps no copy of it).
    PendingResponse handed;
    if (auto* response = getResponse (index))
    {
        prepareCurrent (*response);
        loadIRToConvolver (index, true, buildsEngine ? &handed : nullptr);
    }
    if (buildsEngine)
        convolution.prepare (spec.sampleRate, (int) spec.maximumBlockSize, std::move (handed.buffer), handed.rate);
    // Set last: from here on the setters rebuild the response themselves. Changes made earlier
    // were only stored, and have been read by the steps above.
    ready = true;
}

// Brings a response to the current settings from scratch, as it may have been shaped long ago with
// others. The cleared flags make setFilterStatus start from the unfiltered signal, and the room
// size comes before the shelves because they read its output.
void QNReverbV1::prepareCurrent (QNIRData& response)
{
    response.lowApplied = response.highApplied = false;
    response.preDelay = preDelaySamplesFor (preDelayMs, response.sampleRate);
    response.setRoomSize (roomSize);
    response.setFilterStatus (lowShelf, bassOn.load(), highShelf, trebleOn.load());
}

// Builds the finished response and delivers it in one of three ways: into forPreparation, straight
// to the convolution when direct is set, or through pendingResponse for the audio thread. The
// caller holds responseLock, and the response must already be shaped.
void QNReverbV1::loadIRToConvolver (int index, bool direct, PendingResponse* forPreparation)
{
    auto* response = getResponse (index);
    if (response == nullptr)
        return;
    // Remembers the settings behind this build, so that rebuildCurrentIfChanged can tell later
    // whether another build would differ.
    built = currentSettings();
    built.index = index;
    const auto& variant = response->current();
    // The pre-delay is silence in front of the response, at most the lead-in long.
    const int silence = std::clamp (response->preDelay, 0, response->leadIn);
    const int length = response->getLength();
    if (length > 0)
    {
        auto made = std::make_unique<PendingResponse>();
        // A copy, so later edits of the response cannot disturb what the audio thread reads. With
        // a pre-delay of 4410 samples and a response of 88200 the buffer holds 92610, provided the
        // lead-in allows that much silence.
        made->buffer.setSize (2, silence + length);
        for (int c = 0; c < 2; ++c)
        {
            made->buffer.clear (c, 0, silence);
            made->buffer.copyFrom (c, silence, variant, std::min (c, variant.getNumChannels() - 1), 0, length);
        }
        made->rate = (double) response->sampleRate;
        freeSpentResponses();
        if (direct)
        {
            // An older response still waiting would otherwise be taken at the next block and
            // replace the one delivered here.
            delete pendingResponse.exchange (nullptr);
            if (forPreparation != nullptr)
                *forPreparation = std::move (*made);
            else
                // No block runs: the hand-over is free or waits for the queue's thread a moment.
                while (! convolution.loadResponse (made->buffer, made->rate))
                    std::this_thread::yield();
            QNConvolutionLoads::noteLoad();
            numLoads.fetch_add (1);
            lastPreDelay.store (response->preDelay);
            QNErrorLine::write ("load ir:", index, ", predelay samples:", response->preDelay);
            return;
        }
        // A response the audio thread has not taken yet is replaced: the latest wins.
        delete pendingResponse.exchange (made.release());
        numLoads.fetch_add (1);
        lastPreDelay.store (response->preDelay);
    }
    QNErrorLine::write ("load ir:", index, ", predelay samples:", response->preDelay);
}

// Send and volume add up in decibels: -12 and -8 make -20, a factor of 0.1. A sum of -100 or less
// gives exactly zero. The embedded responses also get their own makeup gain; the user's response
// does not.
void QNReverbV1::updateInputGain() noexcept
{
    const float db = sendDb.load() + volumeDb.load();
    float g = db > -100.0f ? std::pow (10.0f, 0.05f * db) : 0.0f;
    const int index = responseIndex.load();
    if (index >= 0 && index < userIndex)
        g *= makeupGains[(size_t) index];
    inputGain.store (g);
}

// Reads plain members as well as atomics, so the caller has to hold responseLock.
QNReverbV1::BuiltSettings QNReverbV1::currentSettings() const noexcept
{
    BuiltSettings s;
    s.index = responseIndex.load();
    s.userGeneration = userGeneration;
    s.roomSize = roomSize;
    s.preDelayMs = preDelayMs;
    s.bassOn = bassOn.load();
    s.trebleOn = trebleOn.load();
    s.bassGain = bassGain;
    s.trebleGain = trebleGain;
    s.rate = spec.sampleRate;
    return s;
}

bool QNReverbV1::BuiltSettings::makesTheSameResponse (const BuiltSettings& o) const noexcept
{
    // A shelf that is off leaves the response alone whatever its gain; the
    // user file counts only while it is the response.
    return index == o.index && roomSize == o.roomSize && preDelayMs == o.preDelayMs && rate == o.rate
        && (index != userIndex || userGeneration == o.userGeneration) && bassOn == o.bassOn
        && trebleOn == o.trebleOn && (! bassOn || bassGain == o.bassGain) && (! trebleOn || trebleGain == o.trebleGain);
}

// Returns whether a rebuild was made. The check has its own scope because rebuildCurrent takes the
// same non-recursive lock again.
bool QNReverbV1::rebuildCurrentIfChanged()
{
    {
        const std::lock_guard<std::mutex> guard (responseLock);
        if (built.makesTheSameResponse (currentSettings()))
            return false;
    }
    rebuildCurrent();
    return true;
}

void QNReverbV1::rebuildCurrent()
{
    const std::lock_guard<std::mutex> guard (responseLock);
    if (auto* response = getResponse (responseIndex.load()))
    {
        prepareCurrent (*response);
        loadIRToConvolver (responseIndex.load());
    }
}

//==============================================================================
void QNReverbV1::setOn (bool on) noexcept
{
    // Repeating the present state does nothing, so it neither restarts the fade nor resets the
    // engines.
    if (reverbOn.exchange (on) == on)
        return;
    if (on)
    {
        fade.stop();
        resetEngines();
    }
    else
    {
        fade.start();
    }
}

// Null until the first preparation is done, which lets the setters store their value and leave the
// building to it.
QNIRData* QNReverbV1::currentResponse()
{
    return ready.load() ? getResponse (responseIndex.load()) : nullptr;
}

// The flag changes under the lock and before the ready check, so a switch made ahead of the first
// preparation is kept and applied there.
void QNReverbV1::setShelfOn (std::atomic<bool>& shelfOn, bool on)
{
    const std::lock_guard<std::mutex> guard (responseLock);
    if (shelfOn.exchange (on) == on)
        return;
    if (auto* response = currentResponse())
    {
        response->setFilterStatus (lowShelf, bassOn.load(), highShelf, trebleOn.load());
        loadIRToConvolver (responseIndex.load());
    }
}

void QNReverbV1::setBassOn (bool on) { setShelfOn (bassOn, on); }
void QNReverbV1::setTrebleOn (bool on) { setShelfOn (trebleOn, on); }

void QNReverbV1::setResponseIndex (int index)
{
    index = std::clamp (index, 0, userIndex);
    const std::lock_guard<std::mutex> guard (responseLock);
    if (responseIndex.exchange (index) == index)
        return;
    updateInputGain();
    // The chosen response may carry the settings of an earlier time, since edits reach just the
    // one in use; prepareCurrent brings it up to date. If the user slot is chosen while empty, the
    // convolution keeps its response until installUserResponse delivers one.
    if (auto* response = ready.load() ? getResponse (index) : nullptr)
    {
        prepareCurrent (*response);
        loadIRToConvolver (index);
    }
}

// Shared steps for the integer settings: compare, store, edit, load. The value is stored before
// edit runs, so the callbacks read the member itself and see the new number.
template <class Edit>
void QNReverbV1::changeResponseSetting (int& setting, int value, Edit&& edit)
{
    const std::lock_guard<std::mutex> guard (responseLock);
    if (value == setting)
        return;
    setting = value;
    if (auto* response = currentResponse())
    {
        edit (*response);
        loadIRToConvolver (responseIndex.load());
    }
}

void QNReverbV1::setRoomSize (int percent)
{
    changeResponseSetting (roomSize, percent,
                           [this] (QNIRData& response)
                           {
                               response.setRoomSize (roomSize);
                               if (bassOn.load() || trebleOn.load())
                               {
                                   // The shelves are re-run on the newly sized response.
                                   response.lowApplied = response.highApplied = false;
                                   response.setFilterStatus (lowShelf, bassOn.load(), highShelf, trebleOn.load());
                               }
                           });
}

// Neither room size nor shelves depend on the pre-delay, so no filter runs again;
// loadIRToConvolver just puts a different length of silence in front.
void QNReverbV1::setPreDelayMs (int ms)
{
    changeResponseSetting (preDelayMs, ms,
                           [this] (QNIRData& response)
                           { response.preDelay = preDelaySamplesFor (preDelayMs, response.sampleRate); });
}

void QNReverbV1::setShelfGain (bool low, float db)
{
    const std::lock_guard<std::mutex> guard (responseLock);
    float& gain = low ? bassGain : trebleGain;
    // Compared with the last accepted gain, so a slow series of tiny moves still takes effect once
    // it adds up to 0.001 dB.
    if (std::abs (db - gain) < 0.001f)
        return;
    gain = db;
    designShelves();
    // While the shelf is off, the new gain lives only in the filter design; switching the shelf on
    // later runs it with that design.
    if (auto* response = (low ? bassOn : trebleOn).load() ? currentResponse() : nullptr)
    {
        response->setFilterCoeff (lowShelf, highShelf, low);
        loadIRToConvolver (responseIndex.load());
    }
}

void QNReverbV1::setBassGain (float db) { setShelfGain (true, db); }
void QNReverbV1::setTrebleGain (float db) { setShelfGain (false, db); }

void QNReverbV1::setVolumeDb (float db) noexcept
{
    volumeDb.store (db);
    updateInputGain();
}

void QNReverbV1::setSendDb (float db) noexcept
{
    // While locked, the value is dropped, not kept for later: unlocking leaves the old send level
    // until the next call.
    if (sendLocked.load())
        return;
    sendDb.store (db);
    updateInputGain();
}

//==============================================================================
juce::Result QNReverbV1::loadUserResponse (const juce::File& file)
{
    std::unique_ptr<QNIRData> response;
    // Reading and checking the file happens without the lock, so other callers are not held up by
    // it. On failure nothing is installed and the previous user response stays.
    const auto result = readUserResponse (file, response);
    if (result.wasOk())
        installUserResponse (std::move (response));
    return result;
}

juce::String QNReverbV1::getUserResponseName()
{
    const std::lock_guard<std::mutex> guard (responseLock);
    return responses[userIndex] != nullptr ? responses[userIndex]->name : juce::String();
}

// Clears response first and fills it only after the last check, so a failure leaves it null. The
// checks on the header come before the sample buffer is allocated, which bounds its size.
juce::Result QNReverbV1::readUserResponse (const juce::File& file, std::unique_ptr<QNIRData>& response)
{
    response.reset();
    const auto path = file.getFullPathName();
    // A regular file within the cap only, read without blocking: a FIFO, a device or a
    // folder named by a preset is refused at once.
    juce::MemoryBlock bytes;
    juce::String reason;
    if (! QNGuardedXml::readRegularFile (file, maxUserResponseBytes, bytes, reason))
        return juce::Result::fail ("The response file cannot be read: " + reason);
    // Has to be read before the block is moved into the stream on the next line.
    const auto fileSize = (juce::int64) bytes.getSize();
    auto stream = std::make_unique<juce::MemoryInputStream> (std::move (bytes));

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
    if (reader == nullptr)
        return juce::Result::fail ("The response is not a WAV or BWF file: " + path);
    const double rate = reader->sampleRate;
    // Written as a negated range so that a rate that is not a number is refused too.
    if (! (rate >= 8000.0 && rate <= 192000.0))
        return juce::Result::fail ("The response's sample rate is outside 8 to 192 kHz: " + path);
    if (reader->numChannels < 1 || reader->bitsPerSample < 8)
        return juce::Result::fail ("The response has no usable channels: " + path);
    if (reader->lengthInSamples <= 0)
        return juce::Result::fail ("The response holds no frames: " + path);
    // At 44.1 kHz the limit is 882000 frames. With the highest accepted rate it is 3840000, so the
    // later conversion to int cannot overflow.
    if ((double) reader->lengthInSamples > 20.0 * rate)
        return juce::Result::fail ("The response is longer than 20 seconds: " + path);
    // Guards against a header that promises more than was read: 882000 frames of 16-bit stereo
    // need 882000 * 2 * 2 = 3528000 bytes.
    const auto claimedBytes = reader->lengthInSamples * (juce::int64) reader->numChannels * (juce::int64) (reader->bitsPerSample / 8);
    if (claimedBytes > fileSize)
        return juce::Result::fail ("The response claims more frames than the file holds: " + path);

    const int frames = (int) reader->lengthInSamples;
    juce::AudioBuffer<float> samples ((int) std::min (2u, reader->numChannels), frames);
    samples.clear();
    if (! reader->read (&samples, 0, frames, 0, true, samples.getNumChannels() > 1))
        return juce::Result::fail ("The response's samples cannot be read: " + path);
    // A single infinite or NaN sample in the response would spread through the convolution into
    // the output.
    for (int c = 0; c < samples.getNumChannels(); ++c)
    {
        const float* s = samples.getReadPointer (c);
        for (int i = 0; i < frames; ++i)
            if (! std::isfinite (s[i]))
                return juce::Result::fail ("The response holds samples that are not numbers: " + path);
    }

    response = std::make_unique<QNIRData> (leadInLength);
    response->init (samples, rate);
    response->name = path;
    return juce::Result::ok();
}

void QNReverbV1::installUserResponse (std::unique_ptr<QNIRData> made)
{
    if (made == nullptr)
        return;
    // Declared before the guard so that it is destroyed after it: the old response's memory is
    // freed once the lock has been released.
    std::unique_ptr<QNIRData> previous;
    const std::lock_guard<std::mutex> guard (responseLock);
    previous = std::move (responses[userIndex]);
    responses[userIndex] = std::move (made);
    // The index stays the same when one user file replaces another, so this counter is what marks
    // the new file as a different response.
    ++userGeneration;
    if (responseIndex.load() == userIndex && ready.load())
    {
        prepareCurrent (*responses[userIndex]);
        loadIRToConvolver (userIndex);
    }
}

//==============================================================================
void QNReverbV1::takePendingResponse() noexcept
{
    if (auto* made = pendingResponse.load(); made != nullptr)
    {
        // The emptied record waits in a free slot for a builder to free it; with no
        // free slot, or while the convolution's hand-over is busy, it waits for a later block.
        for (auto& slot : spentResponses)
        {
            PendingResponse* expected = nullptr;
            // The free slot is found first, so a record is never taken without a place to put it.
            // After the exchange the record belongs to the audio thread alone, and a builder that
            // replaces the pending response cannot delete it during the load.
            if (slot.load() == nullptr && pendingResponse.compare_exchange_strong (made, nullptr))
            {
                if (! convolution.loadResponse (made->buffer, made->rate))
                {
                    // A newer response may have come meanwhile: then this one is spent.
                    PendingResponse* none = nullptr;
                    if (! pendingResponse.compare_exchange_strong (none, made))
                        slot.compare_exchange_strong (expected, made);
                    break;
                }
                QNConvolutionLoads::noteLoad();
                // This cannot fail: builders only empty slots and the audio thread alone fills
                // them, so a slot seen empty is still empty.
                slot.compare_exchange_strong (expected, made);
                break;
            }
        }
    }
}

void QNReverbV1::process (const juce::dsp::AudioBlock<const float>& input, juce::dsp::AudioBlock<float>& output) noexcept
{
    const int n = (int) std::min (input.getNumSamples(), output.getNumSamples());
    if (n <= 0 || output.getNumChannels() < 2 || input.getNumChannels() < 1)
        return;
    // Other threads only raise this flag; the reset itself runs here, between blocks, where it
    // cannot collide with convolution.process.
    if (resetRequested.exchange (false))
        convolution.reset();
    takePendingResponse();
    const float g = inputGain.load();
    // Blocks larger than the prepared size are split to fit the work buffer: 1200 samples with a
    // limit of 512 run as 512, 512 and 176.
    const int maxChunk = std::max (1, std::min ((int) spec.maximumBlockSize, work.getNumSamples()));
    const bool withMeters = metersOn.load();
    for (int offset = 0; offset < n; offset += maxChunk)
    {
        const int chunk = std::min (maxChunk, n - offset);
        for (int c = 0; c < 2; ++c)
        {
            // A mono input feeds both channels, as the index is clamped to the last one present.
            // Scaling into the work buffer leaves the caller's input unchanged.
            const float* in = input.getChannelPointer ((size_t) std::min (c, (int) input.getNumChannels() - 1)) + offset;
            juce::FloatVectorOperations::multiply (work.getWritePointer (c), in, g, chunk);
        }
        auto ob = output.getSubBlock ((size_t) offset, (size_t) chunk);
        const float* wet[2] = { work.getReadPointer (0), work.getReadPointer (1) };
        float* out[2] = { ob.getChannelPointer (0), ob.getChannelPointer (1) };
        convolution.process (wet, out, 2, chunk);
        // Until its first response arrives the engine passes its input through: silence instead.
        if (convolution.getCurrentIRSize() <= 1)
            ob.clear();
        if (fade.isRunning())
            fade.processStereo (ob, chunk);
        // The first two meters take the input before the gain, the other two the wet signal after
        // the fade.
        if (withMeters)
        {
            // Each value takes the peaks of the samples up to and including the one at which it falls due.
            using V = juce::FloatVectorOperations;
            // At 44.1 kHz this is 50 ms, or 20 values a second. The count carries over between
            // chunks: with 2100 samples counted, a chunk of 512 feeds 105, inserts a value, and
            // starts the next one with the remaining 407.
            const int perValue = 2205;
            const float* in[2] = { input.getChannelPointer (0) + offset,
                                   input.getChannelPointer (std::min<size_t> (1, input.getNumChannels() - 1)) + offset };
            for (int i = 0; i < chunk;)
            {
                const int m = std::min (perValue - meterCounter, chunk - i);
                meters[0].feed (V::findMaximum (in[0] + i, m));
                meters[1].feed (V::findMaximum (in[1] + i, m));
                meters[2].feed (V::findMaximum (ob.getChannelPointer (0) + i, m));
                meters[3].feed (V::findMaximum (ob.getChannelPointer (1) + i, m));
                i += m;
                if ((meterCounter += m) >= perValue)
                {
                    meterCounter = 0;
                    for (auto& meter : meters)
                        meter.insert();
                }
            }
        }
    }
}
