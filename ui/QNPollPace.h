#pragma once

/** The pace of a display's timer that polls what the audio side hands over
    (level rings, histories): its own interval while values arrive, a slow
    rest poll once nothing has come for a while, so that a window left open
    with nothing playing does not wake the process at the display's rate.
    The first values after a rest show within restMs, and the timer is back at
    its own rate from that poll on.

    Message thread. After each poll the owner asks for the interval:
        const int wanted = pace.next (somethingArrived);
        if (getTimerInterval() != wanted)
            startTimer (wanted);
*/
class QNPollPace
{
public:
    static constexpr int restMs = 100;
    /** Polls in a row that found nothing before the rest. */
    static constexpr int emptyPollsBeforeRest = 10;

    explicit QNPollPace (int activeIntervalMs) noexcept : activeMs (activeIntervalMs) {}

    /** The interval to start the timer at; also makes the next rest wait for
        emptyPollsBeforeRest empty polls again. */
    int start() noexcept
    {
        emptyPolls = 0;
        return activeMs;
    }

    /** After a poll: busy is whether it found anything new (or still has
        something left to show). Returns the interval for the next poll. */
    int next (bool busy) noexcept
    {
        emptyPolls = busy ? 0 : emptyPolls + 1;
        return isResting() ? restMs : activeMs;
    }

    bool isResting() const noexcept { return emptyPolls >= emptyPollsBeforeRest; }
    int activeInterval() const noexcept { return activeMs; }

private:
    int activeMs;
    int emptyPolls = 0;
};
