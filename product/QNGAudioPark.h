#pragma once

#include <atomic>

/** Keeps one instance's audio callback out of its engine while the loading
    thread changes what the engine plays from: the voice set, the instance's
    databases.

    The callback calls enter at its top and, when that succeeded, leave at its
    end; the loading thread calls park, which returns once no callback is
    inside, and unpark when it is done. A callback that starts while the engine
    is parked is refused (it renders silence) and never waits. Parks are
    counted: the engine stays parked until the last unpark.

    The hand-shake is two sequentially consistent flags: a callback announces
    itself and then looks for a park; park announces itself and then waits for
    the callbacks it may have missed. No lock is taken on either side.

    Threading: enter and leave on the audio thread (one callback at a time);
    park and unpark on any other thread. */
class QNGAudioPark
{
public:
    /** Audio thread: true when the callback may render (then call leave), false
        while the engine is parked. Lock-free. */
    bool enter() noexcept
    {
        inside.store (true);
        if (parks.load() == 0)
            return true;
        inside.store (false);
        return false;
    }

    /** Audio thread: ends a callback that entered. */
    void leave() noexcept { inside.store (false); }

    /** Keeps callbacks out; returns once a callback that was inside has left. */
    void park() noexcept;

    /** Ends one park. */
    void unpark() noexcept { parks.fetch_sub (1); }

    /** True while a park holds the engine. Any thread. */
    bool isParked() const noexcept { return parks.load() > 0; }

private:
    std::atomic<int> parks { 0 };
    std::atomic<bool> inside { false };
};
