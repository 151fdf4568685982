#pragma once

#include <array>
#include <atomic>

/** Level meters of a block: four slots (input left, input right, output left,
    output right), each a running peak published in dB once per window.

    A window spans windowSamples + 1 samples, the sample that completes it
    included; a slot that saw only silence publishes the floor, -70 dB. Every
    publication also raises the slot's loudest level since the page last took
    it, so that a page ticking slower than the windows shows the loudest of
    them rather than whichever came last.

    The running peaks and window counters belong to the audio thread: a page
    never writes them. It starts and stops the meters (startMetering,
    stopMetering); a start asks the audio thread to restart its peaks and
    counters at its next metered block.

    Threading: feed(), meteringThisBlock() and the window fields on the audio
    thread (the window is re-derived at preparation time). meterOn, the
    published levels, the loudest levels and the restart request are atomics
    that a page reads and writes without locks. */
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

    /** The level published for silence, and shown while the meters are off. */
    static constexpr float floorDb = -70.0f;
    /** The loudest level of a slot when nothing was published since the last take. */
    static constexpr float noneSinceTake = -1000.0f;

    AmpHistory() noexcept;
    virtual ~AmpHistory() = default;

    /** Runs n samples through the meter rule of a slot. */
    void feed (int slot, const float* samples, int n) noexcept;
    /** The last published level of a slot, in dB. */
    float getLevelDb (int slot) const noexcept { return levelDb[(size_t) slot].load (std::memory_order_relaxed); }
    /** Restarts every window (the peaks are kept). */
    void clearCounters() noexcept { counter = {}; }

    /** Whether this block feeds the meters. Called by the audio thread once per
        block before feed(): while the meters are on, a requested restart sets
        the running peaks to their floor and the counters to 0 first; while
        they are off, the published levels are kept at the floor (a block that
        was already metering when the page stopped may have published after
        the page showed the floor). */
    bool meteringThisBlock() noexcept;

    /** Starts the meters (page): forgets the loudest levels, asks for a
        restart of the running peaks and counters, then sets meterOn. */
    void startMetering() noexcept;
    /** Stops the meters (page): clears meterOn and shows the floor in the
        published levels. The running peaks and counters are left to the audio
        thread. */
    void stopMetering() noexcept;

    /** The loudest level of a slot published since the last take, or, when
        none came since, the last published level; the slot starts collecting
        again. Page, one reader per slot. */
    float takeLoudestDb (int slot) noexcept;

    /** The meters are fed only while this is set (by the pages). */
    std::atomic<bool> meterOn { false };
    /** Set by startMetering, taken by the audio thread's next metered block. */
    std::atomic<bool> restartRequested { false };
    std::array<float, 4> peak {};
    std::array<std::atomic<float>, 4> levelDb;
    /** Raised by each publication, exchanged by the page's takeLoudestDb. */
    std::array<std::atomic<float>, 4> loudestDb;
    /** Value a peak restarts from: -70 dB. */
    float peakFloor = 0.00031622776f;
    std::array<int, 4> counter {};
    int windowSamples = 882;
    float meterRate = 50.0f;
};
