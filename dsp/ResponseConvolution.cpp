/*
 * Convolves audio with a response that can be replaced while it plays. A load posts a request and
 * wakes the queue, whose thread decodes, resamples and builds an engine and leaves it in ready.
 * process() picks that up, crossfades from the old engine and hands the old one back through
 * retired, so building and freeing stay off the audio thread. Nothing is built until prepare() has
 * given a rate; prepare() itself builds its engine directly.
 */
#include "ResponseConvolution.h"
#include "ImpulseResponseFile.h"

#include <algorithm>

namespace
{
juce::AudioBuffer<float> unitImpulse()
{
    // Convolving with a single 1.0 returns the input unchanged, so this stands for no response.
    juce::AudioBuffer<float> one (1, 1);
    one.setSample (0, 0, 1.0f);
    return one;
}
} // namespace

ResponseConvolution::ResponseConvolution (ConvolutionQueue& q, int head, bool keepResponse)
    : queue (q), headSize (head), keepsResponse (keepResponse), source (unitImpulse())
{
    // Joined last, when the members that the queue's thread works on exist.
    queue.add (*this);
}

ResponseConvolution::~ResponseConvolution()
{
    // Leaves the queue first, so that no request is served while the engines are deleted. The
    // atomics hold plain owning pointers, which nothing else would free.
    queue.remove (*this);
    delete ready.exchange (nullptr);
    delete retired.exchange (nullptr);
    for (auto* e : retiring)
        delete e;
}

//==============================================================================
void ResponseConvolution::loadResponse (const void* wavData, size_t size) noexcept
{
    // The sequence is odd while the fields are being written and even once they agree, which lets
    // takeRequest() spot a torn read; this needs one writer at a time. Only the pointer is stored,
    // so wavData must stay valid until it has been decoded. Load numbers start at 1, leaving 0 to
    // mean no request.
    const auto load = loadCounter.fetch_add (1) + 1;
    fileSequence.fetch_add (1);
    fileData.store (wavData);
    fileSize.store (size);
    fileLoad.store (load);
    fileSequence.fetch_add (1);
    queue.wake();
}

bool ResponseConvolution::loadResponse (juce::AudioBuffer<float>& samples, double rate) noexcept
{
    int state = slotState.load();
    // A full slot may be overwritten, so the newest samples win. While another thread is writing
    // or taking, the call fails and the caller still owns its samples.
    if ((state != slotEmpty && state != slotFull) || ! slotState.compare_exchange_strong (state, slotWriting))
        return false;
    // A move swaps the storage: the hand-over's old samples (none once taken) go to the caller.
    slotSamples = std::move (samples);
    slotRate = rate;
    slotLoad = loadCounter.fetch_add (1) + 1;
    slotState.store (slotFull);
    queue.wake();
    return true;
}

bool ResponseConvolution::takeRequest()
{
    // Both callers hold buildLock, which guards source and fileSequenceTaken. The result is true
    // only when source was replaced; a bad file or empty samples leave it as it was.
    std::uint64_t fileNumber = 0;
    const void* data = nullptr;
    size_t size = 0;
    const auto before = fileSequence.load();
    if ((before & 1u) == 0 && before != fileSequenceTaken)
    {
        data = fileData.load();
        size = fileSize.load();
        fileNumber = fileLoad.load();
        if (fileSequence.load() == before)
            fileSequenceTaken = before;
        else
        {
            // Being written again: the next wake-up takes the newer one.
            data = nullptr;
            fileNumber = 0;
        }
    }

    juce::AudioBuffer<float> samples;
    double rate = 0.0;
    std::uint64_t sampleNumber = 0;
    int state = slotFull;
    if (slotState.compare_exchange_strong (state, slotTaking))
    {
        samples = std::move (slotSamples);
        rate = slotRate;
        sampleNumber = slotLoad;
        slotState.store (slotEmpty);
    }

    if (fileNumber == 0 && sampleNumber == 0)
        return false;
    // Both kinds of request have been consumed by now and the later load wins: with file load 3
    // and sample load 4 the samples are used and the file is dropped.
    if (fileNumber > sampleNumber)
    {
        double decodedRate = 0.0;
        auto decoded = data != nullptr ? ImpulseResponseFile::decode (data, size, decodedRate) : juce::AudioBuffer<float>();
        if (decoded.getNumSamples() == 0)
            return false;
        source = std::move (decoded);
        sourceRate = decodedRate;
    }
    else
    {
        if (samples.getNumSamples() == 0 || samples.getNumChannels() == 0 || ! (rate > 0.0))
            return false;
        source = std::move (samples);
        if (source.getNumChannels() > 2)
            source.setSize (2, source.getNumSamples(), true);
        sourceRate = rate;
    }
    return true;
}

std::unique_ptr<ConvolutionEngine> ResponseConvolution::build()
{
    // Without keepsResponse the source is emptied after each build, so a prepare() given no new
    // response ends up here and builds the unit impulse.
    if (source.getNumSamples() == 0)
    {
        source = unitImpulse();
        sourceRate = sampleRate;
    }
    // A kept source stays at its own rate, so a later change of rate resamples the original and
    // not an already resampled copy.
    auto response = keepsResponse ? ImpulseResponseFile::resample (source, sourceRate, sampleRate)
                                  : ImpulseResponseFile::resample (std::move (source), sourceRate, sampleRate);
    if (! keepsResponse)
        source = juce::AudioBuffer<float>();
    ImpulseResponseFile::normalise (response);
    return std::make_unique<ConvolutionEngine> (response, maximumBlockSize, headSize);
}

void ResponseConvolution::serveRequests()
{
    const std::lock_guard<std::mutex> g (buildLock);
    // Before the first prepare() there is no rate to build for: the load waits for it.
    if (! rateKnown)
        return;
    // An engine the audio thread has not picked up yet is replaced and deleted here, so only the
    // newest one waits.
    if (takeRequest())
        delete ready.exchange (build().release());
    delete retired.exchange (nullptr);
}

void ResponseConvolution::prepare (double rate, int blockSize, juce::AudioBuffer<float>&& response, double responseRate)
{
    {
        const std::lock_guard<std::mutex> g (buildLock);
        sampleRate = rate;
        maximumBlockSize = std::max (1, blockSize);
        rateKnown = true;
        // Consumes any waiting load first; a valid response passed in then overrides it. The
        // result can be ignored because an engine is built either way.
        takeRequest();
        if (response.getNumSamples() > 0 && response.getNumChannels() > 0 && responseRate > 0.0)
        {
            source = std::move (response);
            if (source.getNumChannels() > 2)
                source.setSize (2, source.getNumSamples(), true);
            sourceRate = responseRate;
        }
        // A waiting engine was built for the earlier rate and block size, so it must not be
        // installed later.
        delete ready.exchange (nullptr);
        current = build();
    }
    previous.reset();
    delete retired.exchange (nullptr);
    for (auto*& e : retiring)
        delete std::exchange (e, nullptr);
    // The crossfade lasts 0.05 s, which is 2400 samples at 48000 Hz. Resting at 1 means that no
    // fade is running.
    fade.reset (rate, 0.05);
    fade.setCurrentAndTargetValue (1.0f);
    fadeGains.setSize (1, maximumBlockSize);
    previousOut.setSize (2, maximumBlockSize);
    prepared = true;
}

//==============================================================================
bool ResponseConvolution::retire (ConvolutionEngine* engine) noexcept
{
    // True means the engine was handed over (or was null) and the caller must release its pointer
    // without deleting; on false the caller still owns it.
    if (engine == nullptr)
        return true;
    ConvolutionEngine* expected = nullptr;
    if (retired.compare_exchange_strong (expected, engine))
    {
        queue.wake();
        return true;
    }
    for (auto*& slot : retiring)
        if (slot == nullptr)
        {
            slot = engine;
            return true;
        }
    // Every slot taken (the queue's thread has not run for a while): the caller keeps it.
    return false;
}

void ResponseConvolution::retryRetiring() noexcept
{
    for (auto*& slot : retiring)
    {
        if (slot == nullptr)
            continue;
        ConvolutionEngine* expected = nullptr;
        // The single hand-over place is still occupied, so the remaining slots would fail too and
        // wait for a later block.
        if (! retired.compare_exchange_strong (expected, slot))
            return;
        slot = nullptr;
        queue.wake();
    }
}

void ResponseConvolution::installReadyEngine() noexcept
{
    auto* made = ready.exchange (nullptr);
    if (made == nullptr)
        return;
    // Callers must make sure previous is empty, or this reset would delete an engine on the audio
    // thread. The fade is the old engine's gain, running from 1 to 0.
    previous.reset (current.release());
    current.reset (made);
    fade.setCurrentAndTargetValue (1.0f);
    fade.setTargetValue (0.0f);
}

void ResponseConvolution::takeReadyEngineAtOnce() noexcept
{
    // Leaves the new engine in ready while an old one is still held, for the same reason as in
    // installReadyEngine().
    if (previous != nullptr || fade.isSmoothing())
        return;
    auto* made = ready.exchange (nullptr);
    if (made == nullptr)
        return;
    // Not crossfading, process() lets the replaced engine go before it plays.
    previous.reset (current.release());
    current.reset (made);
}

void ResponseConvolution::reset() noexcept
{
    // Ends a running crossfade at once. If there is no room to retire the old engine, it stays in
    // previous and process() tries again.
    fade.setCurrentAndTargetValue (1.0f);
    if (current != nullptr)
        current->reset();
    if (retire (previous.get()))
        (void) previous.release();
}

void ResponseConvolution::process (const float* const* in, float* const* out, int numChannels, int numSamples) noexcept
{
    retryRetiring();
    // An engine a crossfade or a reset let go that found no room before.
    if (previous != nullptr && ! fade.isSmoothing() && retire (previous.get()))
        (void) previous.release();
    if (previous == nullptr)
        installReadyEngine();
    // With nothing to play the input passes through, and channels processed in place need no copy.
    if (current == nullptr || ! prepared)
    {
        for (int c = 0; c < numChannels; ++c)
            if (out[c] != in[c])
                std::copy (in[c], in[c] + numSamples, out[c]);
        return;
    }
    if (! fade.isSmoothing())
    {
        current->process (in, out, numChannels, numSamples);
        return;
    }

    const int channels = std::min (numChannels, previousOut.getNumChannels());
    for (int done = 0; done < numSamples;)
    {
        // The scratch buffers hold maximumBlockSize samples, so longer blocks are split: 700
        // samples with a maximum of 512 run as 512 and 188.
        const int n = std::min (numSamples - done, fadeGains.getNumSamples());
        // In mono the second pointer repeats channel 0, so no pointer past the end of the arrays
        // is read.
        const float* chunkIn[2] = { in[0] + done, in[std::min (1, numChannels - 1)] + done };
        float* chunkOut[2] = { out[0] + done, out[std::min (1, numChannels - 1)] + done };
        float* gains = fadeGains.getWritePointer (0);

        // The engine before fades out, the new one in; the old one reads the input
        // before the new one may write over it.
        for (int i = 0; i < n; ++i)
            gains[i] = fade.getNextValue();
        // If there was no engine before the new one, the dry input takes its place and fades out.
        if (previous != nullptr)
            previous->process (chunkIn, previousOut.getArrayOfWritePointers(), channels, n);
        else
            for (int c = 0; c < channels; ++c)
                std::copy (chunkIn[c], chunkIn[c] + n, previousOut.getWritePointer (c));
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::multiply (previousOut.getWritePointer (c), gains, n);
        // Turns each gain g into 1 - g, so the two gains add up to 1: 0.25 for the old engine
        // leaves 0.75 for the new one.
        juce::FloatVectorOperations::multiply (gains, -1.0f, n);
        juce::FloatVectorOperations::add (gains, 1.0f, n);
        current->process (chunkIn, chunkOut, channels, n);
        for (int c = 0; c < channels; ++c)
        {
            juce::FloatVectorOperations::multiply (chunkOut[c], gains, n);
            juce::FloatVectorOperations::add (chunkOut[c], previousOut.getReadPointer (c), n);
        }
        done += n;
    }
    // The fade may have ended inside this block. If the old engine cannot be retired now, the
    // check at the top of the next block tries again, and no new engine is installed until it is
    // gone.
    if (! fade.isSmoothing() && retire (previous.get()))
        (void) previous.release();
}
