#pragma once

#include <array>
#include <atomic>

/** Level meters of a block: four slots (input left, input right, output left,
    output right), each a running peak published in dB once per window.

    A window spans windowSamples + 1 samples, the sample that completes it
    included; a slot that saw only silence publishes the floor, -70 dB.

    Threading: feed() and the window fields on the audio thread (the window is
    re-derived at preparation time); the published levels and meterOn are
    atomics that the pages read and write without locks. */
class AmpHistory
{
public:
    enum Slot
    {
        inputLeft = 0,
        inputRight = 1,
        outputLeft = 2,
        outputRight = 3
    };

    AmpHistory() noexcept;
    virtual ~AmpHistory() = default;

    /** Runs n samples through the meter rule of a slot. */
    void feed (int slot, const float* samples, int n) noexcept;
    /** The last published level of a slot, in dB. */
    float getLevelDb (int slot) const noexcept { return levelDb[(size_t) slot].load (std::memory_order_relaxed); }
    /** Restarts every window (the peaks are kept). */
    void clearCounters() noexcept { counter = {}; }

    /** The meters are fed only while this is set (by the pages). */
    std::atomic<bool> meterOn { false };
    std::array<float, 4> peak {};
    std::array<std::atomic<float>, 4> levelDb;
    /** Value a peak restarts from: -70 dB. */
    float peakFloor = 0.00031622776f;
    std::array<int, 4> counter {};
    int windowSamples = 882;
    float meterRate = 50.0f;
};
