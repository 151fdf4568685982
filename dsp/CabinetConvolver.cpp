/*
 * Convolves audio with a chosen response and crossfades when the choice changes. load() posts the
 * index in pending and, if the bank lacks that response, also in wanted, which serveRequests()
 * takes on the queue's thread. processChannels() polls pending between crossfades and starts one
 * when the bank has the response. Two engines swap roles at each change, so the old sound keeps
 * its history while it fades.
 */
#include "CabinetConvolver.h"
#include "QNConvolutionLoads.h"

#include <algorithm>

CabinetConvolver::CabinetConvolver (const CabinetResponse* t, int n, ConvolutionQueue& q)
    : table (t), count (std::max (1, n)), queue (q)
{
    responseData = table[0].data;
    responseSize = table[0].size;
    queue.add (*this);
}

CabinetConvolver::~CabinetConvolver()
{
    queue.remove (*this);
}

void CabinetConvolver::load (int index)
{
    index = juce::jlimit (0, count - 1, index);
    chosen = index;
    responseData = table[index].data;
    responseSize = table[index].size;
    // bank changes only in prepare(), which no load or block overlaps.
    if (bank != nullptr && bank->find (index) == nullptr)
    {
        // The index is stored before the wake, so the woken thread finds it.
        wanted.store (index, std::memory_order_release);
        QNConvolutionLoads::noteLoad();
        queue.wake();
    }
    pending.store (index, std::memory_order_release);
}

void CabinetConvolver::serveRequests()
{
    // Taking the index and leaving -1 serves a request once; a load() arriving during the
    // preparation stores a new index for the next call.
    const int index = wanted.exchange (-1, std::memory_order_acquire);
    if (index < 0)
        return;
    const std::lock_guard<std::mutex> lock (bankLock);
    if (bank != nullptr)
        bank->prepareEntry (index);
}

void CabinetConvolver::prepare (const juce::dsp::ProcessSpec& spec)
{
    {
        // The bank is fetched before locking, so the queue's thread is held up only for the
        // pointer move.
        auto atRate = CabinetResponseBank::forRate (table, count, spec.sampleRate);
        const std::lock_guard<std::mutex> lock (bankLock);
        bank = std::move (atRate);
    }
    // processChannels() dereferences find (currentIndex) unchecked, so the chosen response has to
    // be in the bank before playback.
    bank->prepareEntry (chosen);
    blockSize = std::max (1, (int) spec.maximumBlockSize);
    for (auto& e : engines)
        e.prepare (bank->maxPartitions());
    ramp.assign ((size_t) blockSize, 0.0f);
    for (auto& f : fadeOut)
        f.assign ((size_t) blockSize, 0.0f);
    fade.reset (spec.sampleRate, 0.05);
    fade.setCurrentAndTargetValue (1.0f);
    // The chosen entry is already in place; a leftover index would start a crossfade from it to
    // itself.
    pending.store (-1, std::memory_order_relaxed);
    currentIndex = previousIndex = chosen;
}

void CabinetConvolver::reset()
{
    fade.setCurrentAndTargetValue (1.0f);
    for (auto& e : engines)
        e.reset();
}

void CabinetConvolver::startCrossfade (int index) noexcept
{
    previousIndex = currentIndex;
    currentIndex = index;
    // The engine that was playing becomes the fading one with its history intact, and the other is
    // cleared to take over.
    current = 1 - current;
    engines[current].reset();
    fade.setCurrentAndTargetValue (1.0f);
    fade.setTargetValue (0.0f);
}

void CabinetConvolver::processChannels (int numSamples, float* const* channels, int numChannels) noexcept
{
    if (bank == nullptr)
        return;
    for (int done = 0; done < numSamples;)
    {
        // A new choice starts with a chunk, once no crossfade runs.
        if (! fade.isSmoothing())
        {
            // A choice whose response is still being prepared waits for it.
            int next = pending.load (std::memory_order_acquire);
            // The exchange fails if load() has replaced the index since it was read, leaving the
            // newer choice for a later chunk.
            if (next >= 0 && bank->find (next) != nullptr
                && pending.compare_exchange_strong (next, -1, std::memory_order_acquire))
                startCrossfade (next);
        }
        auto& now = engines[current];
        const auto& response = *bank->find (currentIndex);
        // With a blockSize of 512, 1200 samples run as 512, 512 and 176, which keeps within the
        // ramp and fade buffers.
        const int n = std::min (blockSize, numSamples - done);
        float* chunk[2] = { channels[0] + done, numChannels > 1 ? channels[1] + done : nullptr };
        if (! fade.isSmoothing())
        {
            now.process (response, n, chunk, chunk, numChannels);
            done += n;
            continue;
        }

        // The previous response fades out (weight from 1 to 0) while the new one fades in.
        float* gone[2] = { fadeOut[0].data(), fadeOut[1].data() };
        // The old response runs first because the new one overwrites chunk, the input of both.
        engines[1 - current].process (*bank->find (previousIndex), n, chunk, gone, numChannels);
        for (int i = 0; i < n; ++i)
            ramp[(size_t) i] = fade.getNextValue();
        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::multiply (gone[ch], ramp.data(), n);
        // Turns each weight w into 1 - w, so 0.75 becomes -0.75 and then 0.25, and the two weights
        // sum to one.
        juce::FloatVectorOperations::multiply (ramp.data(), -1.0f, n);
        juce::FloatVectorOperations::add (ramp.data(), 1.0f, n);
        now.process (response, n, chunk, chunk, numChannels);
        for (int ch = 0; ch < numChannels; ++ch)
        {
            juce::FloatVectorOperations::multiply (chunk[ch], ramp.data(), n);
            juce::FloatVectorOperations::add (chunk[ch], gone[ch], n);
        }
        done += n;
    }
}
