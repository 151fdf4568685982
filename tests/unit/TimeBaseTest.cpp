/*
 * Checks the clock helpers: signed distances on a wrapping 32-bit counter, the strict parsing of
 * the offset text, and that both clock readings include that offset.
 */
#include <gtest/gtest.h>

#include "QNTimeBase.h"

#include <cstdlib>

TEST (TimeBase, DeadlinesOnTheThirtyTwoBitCounterHoldAcrossItsWrap)
{
    struct Case
    {
        juce::uint32 now;
        int deadlineIn; // milliseconds from now
    };
    constexpr juce::uint32 top = 0xffffffffu;
    for (auto c : { Case { 1000, 3000 }, Case { top - 1000, 3000 }, Case { top, 1 }, Case { top - 10, -20 },
                    Case { 5, -20 }, Case { 5, 0 }, Case { top - 5, 0x7fffffff } })
    {
        // Unsigned addition wraps modulo 2^32: top - 1000 plus 3000 gives 1999, yet msUntil must
        // still return 3000. A negative distance cast to unsigned subtracts, so 5 with -20 lands
        // just below the wrap.
        const auto deadline = c.now + (juce::uint32) c.deadlineIn;
        EXPECT_EQ (QNTimeBase::msUntil (deadline, c.now), c.deadlineIn) << c.now << " + " << c.deadlineIn;
    }
}

TEST (TimeBase, TheOffsetIsAWholeNonNegativeNumberOfMillisecondsOrNothing)
{
    struct Case
    {
        const char* text;
        juce::int64 offset;
    };
    // 4294080000 does not fit a signed 32-bit integer and lies 887296 ms below 2^32, so the
    // counter wraps within 15 minutes. The twenty-digit text exceeds 64 bits and gives 0.
    for (auto c : { Case { nullptr, 0 }, Case { "", 0 }, Case { "3600000", 3600000 }, Case { "4294080000", 4294080000 },
                    Case { "-5", 0 }, Case { "+5", 0 }, Case { " 5", 0 }, Case { "5 ", 0 }, Case { "12.5", 0 },
                    Case { "10d", 0 }, Case { "99999999999999999999", 0 } })
        EXPECT_EQ (QNTimeBase::parseOffset (c.text), c.offset) << (c.text != nullptr ? c.text : "(unset)");
}

TEST (TimeBase, BothReadingsCarryTheOffsetOfTheEnvironment)
{
    const auto offset = QNTimeBase::offsetMs();
    EXPECT_EQ (offset, QNTimeBase::parseOffset (std::getenv ("ORVO_TEST_CLOCK_OFFSET_MS")));
    // Read in the order that makes each comparison hold whatever the scheduler does.
    const double before = juce::Time::getMillisecondCounterHiRes();
    const double now = QNTimeBase::nowMs();
    const double after = juce::Time::getMillisecondCounterHiRes();
    EXPECT_GE (now, before + (double) offset);
    EXPECT_LE (now, after + (double) offset);

    const auto rawBefore = juce::Time::getMillisecondCounter();
    const auto counter = QNTimeBase::counterMs();
    const auto rawAfter = juce::Time::getMillisecondCounter();
    // Keeps the offset modulo 2^32, as the counter does. The checks below use msUntil because a
    // plain comparison would fail if the counter wrapped between readings.
    const auto shift = (juce::uint32) (juce::uint64) offset;
    EXPECT_GE (QNTimeBase::msUntil (counter, rawBefore + shift), 0);
    EXPECT_GE (QNTimeBase::msUntil (rawAfter + shift, counter), 0);
}
