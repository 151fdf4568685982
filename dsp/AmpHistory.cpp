/*
 * Tracks sample peaks on the audio thread and hands them to a page as dB levels through atomics.
 * The page brackets a session with startMetering() and stopMetering(); in a block,
 * meteringThisBlock() comes before feed(), so that a pending restart clears the running state
 * first.
 */
#include "AmpHistory.h"

#include <cmath>

AmpHistory::AmpHistory() noexcept
{
    peak.fill (peakFloor);
    for (auto& l : levelDb)
        l.store (floorDb);
    for (auto& l : loudestDb)
        l.store (noneSinceTake);
}

void AmpHistory::feed (int slot, const float* samples, int n) noexcept
{
    if (slot < 0 || slot > 3)
        return;
    auto& p = peak[(size_t) slot];
    auto& c = counter[(size_t) slot];
    for (int i = 0; i < n; ++i)
    {
        const float a = std::abs (samples[i]);
        if (a > p)
            p = a;
        if (c < windowSamples)
        {
            ++c;
            continue;
        }
        // A peak still at the default floor, 10^-3.5, gives -70 dB; the -100 branch keeps log10
        // away from 0.
        const float db = p > 0.0f ? std::max (-100.0f, 20.0f * std::log10 (p)) : -100.0f;
        levelDb[(size_t) slot].store (db, std::memory_order_relaxed);
        auto& loudest = loudestDb[(size_t) slot];
        // A failed exchange reloads seen, so the loop ends once db is stored or is no longer the
        // larger; a take in between only makes it try again.
        for (float seen = loudest.load (std::memory_order_relaxed);
             db > seen && ! loudest.compare_exchange_weak (seen, db, std::memory_order_relaxed);)
        {
        }
        p = peakFloor;
        c = 0;
    }
}

bool AmpHistory::meteringThisBlock() noexcept
{
    if (! meterOn.load (std::memory_order_acquire))
    {
        for (auto& l : levelDb)
            if (l.load (std::memory_order_relaxed) != floorDb)
                l.store (floorDb, std::memory_order_relaxed);
        return false;
    }
    if (restartRequested.exchange (false, std::memory_order_acq_rel))
    {
        peak.fill (peakFloor);
        counter = {};
    }
    return true;
}

void AmpHistory::startMetering() noexcept
{
    for (auto& l : loudestDb)
        l.store (noneSinceTake, std::memory_order_relaxed);
    restartRequested.store (true, std::memory_order_relaxed);
    // Released last, so that a block that sees meterOn set also sees the restart request.
    meterOn.store (true, std::memory_order_release);
}

void AmpHistory::stopMetering() noexcept
{
    meterOn.store (false, std::memory_order_release);
    for (auto& l : levelDb)
        l.store (floorDb, std::memory_order_relaxed);
    for (auto& l : loudestDb)
        l.store (noneSinceTake, std::memory_order_relaxed);
}

float AmpHistory::takeLoudestDb (int slot) noexcept
{
    if (slot < 0 || slot > 3)
        return floorDb;
    const float loudest = loudestDb[(size_t) slot].exchange (noneSinceTake, std::memory_order_relaxed);
    // Published levels are -100 dB or more, so -1000 cannot be mistaken for one.
    return loudest > noneSinceTake ? loudest : levelDb[(size_t) slot].load (std::memory_order_relaxed);
}
