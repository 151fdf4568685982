#pragma once

#include <cmath>

/** How far a display that scrolls one step per period has to move at a poll:
    by the time that passed, not by the polls that came. A timer on a busy
    machine fires late or skips; counted by polls, the display would crawl.

    Each poll takes the steps due since the position the display has reached,
    to the nearest step (a poll a little early or late moves one step, not
    none and then two); the position moves on by whole periods, so what one
    poll rounds away the next one makes good. A display behind by more than
    maxSteps jumps to now (it would not show more anyway).

    The first poll after construction or restart moves one step and starts
    the count there. Times are milliseconds of one clock, given by the caller.
    Threading: the owner's thread. */
class ScrollSteps
{
public:
    ScrollSteps (double periodMilliseconds, int maxStepsAtOnce) noexcept
        : periodMs (periodMilliseconds), maxSteps (maxStepsAtOnce)
    {
    }

    /** The count starts again at the next poll. */
    void restart() noexcept { started = false; }

    /** The steps due at nowMs (0 to maxSteps). */
    int take (double nowMs) noexcept
    {
        if (! started)
        {
            started = true;
            position = nowMs;
            return 1;
        }
        const double due = std::floor ((nowMs - position) / periodMs + 0.5);
        if (due <= 0.0)
            return 0;
        if (due > (double) maxSteps)
        {
            position = nowMs;
            return maxSteps;
        }
        position += due * periodMs;
        return (int) due;
    }

private:
    double periodMs;
    int maxSteps;
    double position = 0.0;
    bool started = false;
};
