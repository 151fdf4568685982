#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

/** Diagnostic lines of the effects, queued from any thread (the audio thread
    included) into preallocated slots and written in order by a non-audio
    thread. A line that finds the queue full is dropped.
    Threading: push() on any thread, lock-free; drain() on one thread at a time. */
class QNFxLog
{
public:
    QNFxLog();
    /** Queues a line (cut at lineLength - 1 characters). */
    bool push (const char* text) noexcept;
    /** Hands every queued line, oldest first, to `write` (standard error when empty). */
    void drain (const std::function<void (const char*)>& write = {});
    /** The queued lines, oldest first, removed from the queue. */
    std::vector<std::string> takeLines();
    /** Called after a line was queued (the owner wakes its writer); any thread. */
    std::function<void()> onLine;

    static constexpr int numSlots = 128;
    static constexpr int lineLength = 160;

private:
    struct Slot
    {
        std::atomic<size_t> sequence { 0 };
        char text[lineLength] {};
    };
    std::array<Slot, numSlots> slots;
    std::atomic<size_t> head { 0 };
    size_t tail = 0;
};
