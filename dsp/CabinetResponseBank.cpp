#include "CabinetResponseBank.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <mutex>
#include <numeric>

namespace
{
juce::AudioBuffer<float> decode (const void* data, int size, double& fileRate)
{
    if (data == nullptr || size <= 0)
        return {};
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::MemoryInputStream (data, (size_t) size, false), true));
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->numChannels < 1)
        return {};
    fileRate = reader->sampleRate;
    juce::AudioBuffer<float> buffer (juce::jlimit (1, 2, (int) reader->numChannels), (int) reader->lengthInSamples);
    reader->read (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), 0, buffer.getNumSamples());
    return buffer;
}

juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& buffer, double from, double to)
{
    if (from == to || from <= 0.0)
        return buffer;
    const double ratio = from / to;
    juce::AudioBuffer<float> source (buffer);
    juce::MemoryAudioSource memory (source, false);
    juce::ResamplingAudioSource resampler (&memory, false, buffer.getNumChannels());
    const int length = juce::roundToInt (std::max (1.0, buffer.getNumSamples() / ratio));
    resampler.setResamplingRatio (ratio);
    resampler.prepareToPlay (length, from);
    juce::AudioBuffer<float> result (buffer.getNumChannels(), length);
    resampler.getNextAudioBlock ({ &result, 0, length });
    return result;
}

/** Scales every channel so that the most energetic one has an energy of 1/64. */
void normalise (juce::AudioBuffer<float>& buffer)
{
    float most = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const float* p = buffer.getReadPointer (ch);
        most = std::max (most, std::accumulate (p, p + buffer.getNumSamples(), 0.0f,
                                                [] (float sum, float s) { return sum + s * s; }));
    }
    const float factor = most < 1.0e-8f ? 1.0f : 0.125f / std::sqrt (most);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        juce::FloatVectorOperations::multiply (buffer.getWritePointer (ch), factor, buffer.getNumSamples());
}
} // namespace

CabinetPartitionedConvolver::Response CabinetResponseBank::prepare (const void* data, int size, double rate)
{
    double fileRate = rate;
    auto buffer = decode (data, size, fileRate);
    if (buffer.getNumSamples() == 0)
        return CabinetPartitionedConvolver::makeResponse (buffer);
    buffer = resample (buffer, fileRate, rate);
    normalise (buffer);
    return CabinetPartitionedConvolver::makeResponse (buffer);
}

std::shared_ptr<const CabinetResponseBank> CabinetResponseBank::forRate (const CabinetResponse* table, int count,
                                                                         double rate)
{
    struct Cached
    {
        const CabinetResponse* table;
        double rate;
        std::weak_ptr<const CabinetResponseBank> bank;
    };
    static std::mutex mutex;
    static std::vector<Cached> cache;

    const std::lock_guard<std::mutex> lock (mutex);
    cache.erase (std::remove_if (cache.begin(), cache.end(), [] (const Cached& c) { return c.bank.expired(); }),
                 cache.end());
    for (const auto& c : cache)
        if (c.table == table && c.rate == rate)
            if (auto bank = c.bank.lock())
                return bank;

    auto bank = std::make_shared<CabinetResponseBank>();
    bank->responses.reserve ((size_t) count);
    for (int i = 0; i < count; ++i)
    {
        bank->responses.push_back (prepare (table[i].data, table[i].size, rate));
        bank->longest = std::max (bank->longest, bank->responses.back().numPartitions);
    }
    cache.push_back ({ table, rate, bank });
    return bank;
}
