#pragma once

#include "ConvolutionQueue.h"

#include <atomic>
#include <cstdint>

/** Lets an offline render wait for the convolution engines' loads.

    A convolution builds a newly loaded response on the thread of its queue
    and takes the new engine over at the first process() call after the build
    ended: in which block a load lands depends on that thread's timing, so two
    renders of the same changes differ. A renderer that must come out the
    same every time calls finishPending() between blocks: every load posted
    before then has been built, and each convolution takes its new response
    over in its next process() call (crossfading as it always does).

    Every convolution of a plug-in instance posts to that instance's queue,
    the one given here, and calls noteLoad() with each load.

    Threading: noteLoad() on any thread, lock-free. finishPending() on the
    thread that renders, and only when it does not render in real time: it
    runs the queue's waiting work on the calling thread, waiting for what the
    queue's thread is running, and allocates. */
class QNConvolutionLoads
{
public:
    /** queue: the queue the instance's engines post to; it outlives this. */
    explicit QNConvolutionLoads (ConvolutionQueue& queue);

    /** Counts a load posted to a queue. Any thread. */
    static void noteLoad() noexcept;

    /** Runs every load posted since the last call to its end. Returns true when
        there was one. Not in real time. */
    bool finishPending();

private:
    ConvolutionQueue& queue;
    std::uint64_t finished = 0;

    static std::atomic<std::uint64_t> posted;
};
