#include "AmpHistory.h"

#include <cmath>

AmpHistory::AmpHistory() noexcept
{
    peak.fill (peakFloor);
    for (auto& l : levelDb)
        l.store (-70.0f);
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
        const float db = p > 0.0f ? std::max (-100.0f, 20.0f * std::log10 (p)) : -100.0f;
        levelDb[(size_t) slot].store (db, std::memory_order_relaxed);
        p = peakFloor;
        c = 0;
    }
}
