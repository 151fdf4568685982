#pragma once

#include "support/TestClock.h"

#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
// JUCE's own message dispatch of this platform; the tests pump the queue with
// it because modal loops are switched off.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace messagepump
{
/** Runs the message loop until the condition holds or the time is up; true when it held. */
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const testclock::Deadline end (timeoutMs);
    while (! condition())
    {
        if (end.passed())
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

/** Handles every message already queued. */
inline void drain()
{
    while (juce::dispatchNextMessageOnSystemQueue (true)) {}
}
} // namespace messagepump
