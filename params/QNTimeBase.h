#pragma once

#include <juce_core/juce_core.h>

/** The monotonic clock our own timing reads: the controller's refresh tick
    and display frames, the page table's attach delay, the meters' frames and
    the update check's deadlines.

    It is JUCE's monotonic millisecond counter (the time since the machine
    started) moved forward by ORVO_TEST_CLOCK_OFFSET_MS milliseconds when that
    variable holds a whole non-negative number, so that the tests can run as
    if the machine had been up that much longer: days of uptime, or a 32-bit
    millisecond counter close to its wrap (2^32 ms, 49.7 days). The variable is
    read once per process. Code whose result depends on the time takes it as
    an argument and reads this clock only at its edge.

    Threading: any thread but the audio thread (the first call reads the
    environment). */
class QNTimeBase
{
public:
    /** Milliseconds with sub-millisecond resolution. */
    static double nowMs() noexcept;

    /** The same reading as a 32-bit counter that wraps every 2^32 ms (the form
        of juce::Time::getMillisecondCounter). Compare two readings only
        through msUntil. */
    static juce::uint32 counterMs() noexcept;

    /** The offset in milliseconds: 0 unless ORVO_TEST_CLOCK_OFFSET_MS is set. */
    static juce::int64 offsetMs() noexcept;

    /** The offset a variable's text asks for: its whole non-negative number of
        milliseconds, 0 for anything else (unset, empty, signed, fractional,
        trailing characters, out of range). */
    static juce::int64 parseOffset (const char* text) noexcept;

    /** Milliseconds from now until a deadline on the 32-bit counter, negative
        once it has passed; right across the counter's wrap while the two are
        less than 2^31 ms (24.8 days) apart. */
    static int msUntil (juce::uint32 deadline, juce::uint32 now) noexcept { return (int) (juce::int32) (deadline - now); }
};
