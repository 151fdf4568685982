#pragma once

#include <algorithm>
#include <atomic>

/** What the instruments of this process have rendered, for tools that measure
    how much work a render was: the voice-frames (at the end of each block, the
    voices sounding times the block's frames), the most voices sounding at the
    end of any block, and the voices stolen for a new note. Counted over every
    instance since the process started; a tool reads them before and after a
    render.
    Threading: added to on the audio threads with relaxed atomics (a few per
    block, nothing waits); read from any thread. */
struct QNVoiceStats
{
    static inline std::atomic<long long> voiceFrames { 0 };
    static inline std::atomic<long long> steals { 0 };
    static inline std::atomic<int> peak { 0 };

    static void addBlock (int voicesSounding, int frames) noexcept
    {
        voiceFrames.fetch_add ((long long) voicesSounding * frames, std::memory_order_relaxed);
        int seen = peak.load (std::memory_order_relaxed);
        while (voicesSounding > seen && ! peak.compare_exchange_weak (seen, voicesSounding, std::memory_order_relaxed))
        {
        }
    }
};
