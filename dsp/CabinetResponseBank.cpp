#include "CabinetResponseBank.h"
#include "ImpulseResponseFile.h"

#include <algorithm>
#include <mutex>

CabinetPartitionedConvolver::Response CabinetResponseBank::prepare (const void* data, int size, double rate)
{
    double fileRate = rate;
    auto buffer = size > 0 ? ImpulseResponseFile::decode (data, (size_t) size, fileRate) : juce::AudioBuffer<float>();
    if (buffer.getNumSamples() == 0)
        return CabinetPartitionedConvolver::makeResponse (buffer);
    buffer = ImpulseResponseFile::resample (buffer, fileRate, rate);
    ImpulseResponseFile::normalise (buffer);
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
