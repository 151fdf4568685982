/*
 * Builds impulse responses for the partitioned engine on demand and shares them between users of
 * the same table and rate. forRate() finds or makes a bank, whose constructor reads only headers
 * to learn the longest entry. prepareEntry() later decodes, resamples and normalises an entry,
 * then publishes it through an atomic slot that find() reads. made owns the responses and slots
 * only points at them, so a reference is good while the bank lives.
 */
#include "CabinetResponseBank.h"
#include "ImpulseResponseFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>

namespace
{
/** Partitions of an entry once prepared for rate, from the file's header alone (the
    frames that decoding and resampling give; one for an entry that does not decode). */
int partitionsOf (const void* data, int size, double rate)
{
    constexpr int partition = CabinetPartitionedConvolver::partition;
    if (data == nullptr || size <= 0)
        return 1;
    juce::WavAudioFormat wav;
    // The stream reads the caller's bytes without copying them (false), and is deleted if no
    // reader can be made (true).
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::MemoryInputStream (data, (size_t) size, false), true));
    if (reader == nullptr || reader->numChannels < 1 || reader->lengthInSamples <= 0
        || reader->lengthInSamples > (1 << 26))
        return 1;
    int frames = (int) reader->lengthInSamples;
    const double from = reader->sampleRate;
    // 1000 frames at 48000 become 1000 / 0.5 = 2000 at 96000, hence (2000 + 255) / 256 = 8
    // partitions.
    if (from != rate && from > 0.0 && rate > 0.0)
        frames = juce::roundToInt (std::max (1.0, frames / (from / rate)));
    return std::max (1, (frames + partition - 1) / partition);
}
} // namespace

CabinetPartitionedConvolver::Response CabinetResponseBank::prepare (const void* data, int size, double rate)
{
    double fileRate = rate;
    auto buffer = size > 0 ? ImpulseResponseFile::decode (data, (size_t) size, fileRate) : juce::AudioBuffer<float>();
    if (buffer.getNumSamples() == 0)
        return CabinetPartitionedConvolver::makeResponse (buffer);
    buffer = ImpulseResponseFile::resample (std::move (buffer), fileRate, rate);
    // Comes after resampling, as a change of rate changes the number of samples and with it their
    // summed energy.
    ImpulseResponseFile::normalise (buffer);
    return CabinetPartitionedConvolver::makeResponse (buffer);
}

CabinetResponseBank::CabinetResponseBank (const CabinetResponse* t, int count, double r)
    : table (t), rate (r), made ((size_t) std::max (1, count)), slots ((size_t) std::max (1, count))
{
    for (int i = 0; i < count; ++i)
        longest = std::max (longest, partitionsOf (table[i].data, table[i].size, rate));
}

const CabinetPartitionedConvolver::Response& CabinetResponseBank::prepareEntry (int index) const
{
    index = juce::jlimit (0, size() - 1, index);
    if (const auto* ready = find (index))
        return *ready;
    const std::lock_guard<std::mutex> lock (preparing);
    auto& entry = made[(size_t) index];
    // Checked again under the lock, as another thread may have made the entry since find()
    // returned null.
    if (entry == nullptr)
    {
        entry = std::make_unique<CabinetPartitionedConvolver::Response> (prepare (table[index].data, table[index].size, rate));
        // Stored only once the response is complete, so a thread that gets the pointer from find()
        // also sees its contents.
        slots[(size_t) index].store (entry.get(), std::memory_order_release);
    }
    return *entry;
}

std::shared_ptr<const CabinetResponseBank> CabinetResponseBank::forRate (const CabinetResponse* table, int count,
                                                                         double rate)
{
    struct Cached
    {
        const CabinetResponse* table;
        double rate;
        // Weak, so that the cache does not keep a bank alive after its last user.
        std::weak_ptr<const CabinetResponseBank> bank;
    };
    static std::mutex mutex;
    static std::vector<Cached> cache;

    // Held while a bank is built too, so two callers asking at once cannot each make one.
    const std::lock_guard<std::mutex> lock (mutex);
    cache.erase (std::remove_if (cache.begin(), cache.end(), [] (const Cached& c) { return c.bank.expired(); }),
                 cache.end());
    // lock() can still come back empty after the clean-up above, if the last owner lets go in
    // between.
    for (const auto& c : cache)
        if (c.table == table && c.rate == rate)
            if (auto bank = c.bank.lock())
                return bank;

    auto bank = std::make_shared<const CabinetResponseBank> (table, count, rate);
    cache.push_back ({ table, rate, bank });
    return bank;
}
