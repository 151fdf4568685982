#pragma once

#include "QNTimeBase.h"

#include <functional>
#include <vector>

/** The clock the tests read: the same time base as the code under test
    (QNTimeBase), so that ORVO_TEST_CLOCK_OFFSET_MS moves both together.

    A test decides nothing from a reading of it. Code whose result depends on
    the time takes the time as an argument, and its test drives a time of its
    own from the starts below; the real clock is read only to bound a wait
    (a timeout that fails a test after a long time) or to measure how long
    something waited, with a generous bound and a test name that says so. */
namespace testclock
{
/** Milliseconds on the shared time base, offset included. */
inline double nowMs() noexcept { return QNTimeBase::nowMs(); }

/** Elapsed milliseconds since it was made (or restarted). */
class Stopwatch
{
public:
    double elapsedMs() const noexcept { return nowMs() - start; }
    void restart() noexcept { start = nowMs(); }

private:
    double start = nowMs();
};

/** A wait's end: a number of milliseconds from now. */
class Deadline
{
public:
    explicit Deadline (double milliseconds) noexcept : end (nowMs() + milliseconds) {}
    bool passed() const noexcept { return nowMs() > end; }
    double leftMs() const noexcept { return end - nowMs(); }

private:
    double end;
};

/** A clock of the test's own for code that reads the time once a poll:
    the first reading is startMs, each later one stepMs after the one before. */
inline std::function<double()> stepping (double startMs, double stepMs)
{
    return [t = startMs - stepMs, stepMs]() mutable { return t += stepMs; };
}

/** Start times for a test that drives a clock of its own, in milliseconds of
    uptime: a machine just started, an hour, ten days, 2^31 ms (where a signed
    32-bit count of milliseconds overflows), thirty days, a tenth of a second
    before 2^32 ms (where a 32-bit counter wraps), and this process's reading
    of the shared time base (which follows the offset variable). */
inline std::vector<double> startTimes()
{
    constexpr double hour = 3600.0 * 1000.0, day = 24.0 * hour;
    return { 0.0, hour, 10.0 * day, 2147483648.0, 30.0 * day, 4294967296.0 - 100.0, nowMs() };
}
} // namespace testclock
