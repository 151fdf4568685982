#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>
#include <utility>

/** Hands whole values of T (a chord bank, a riff, a song) from a producer
    thread to the audio thread without a lock: the audio thread always ends up
    with the value posted last.

    The producer posts a value; a value posted earlier that the consumer has
    not taken yet is replaced (post's merge step sees it first, so that what
    it carried is not lost) and freed. The consumer takes the value posted
    last at a block start and plays it until its next take; the value it let
    go of goes back to the producer, which frees it at its next post or
    collect, once the consumer is done with it. So the consumer neither
    allocates nor frees a value.

    Every take gives back at most one value and needs a post before it, and
    the producer collects before it posts: the two places of the way back
    never run out. Should they, take does nothing and the value waits for the
    next take.

    Threading: post, install, collect and latest on the producer thread (one
    thread at a time: several producers take turns themselves); install only
    while the consumer cannot run. take and current on the consumer thread.
    isPending on any thread. Construct and destroy while no other thread uses
    it. */
template <typename T>
class QNHandOff
{
public:
    QNHandOff() = default;

    ~QNHandOff()
    {
        delete pending.exchange (nullptr);
        delete taken;
        collect();
    }

    /** Posts value for the next take. A value still waiting is handed to
        merge (value, waiting) and then freed. Frees the values the consumer
        let go of. Allocates. Producer thread. */
    template <typename Merge>
    void post (T value, Merge&& merge)
    {
        auto next = make (std::move (value), merge);
        latestPosted = next.get();
        pending.store (next.release(), std::memory_order_release);
    }

    void post (T value)
    {
        post (std::move (value), [] (T&, const T&) {});
    }

    /** Makes value the consumer's current value at once, a waiting value
        merged into it as by post. Only while the consumer cannot run (before
        the audio starts). Returns the installed value. Producer thread. */
    template <typename Merge>
    T& install (T value, Merge&& merge)
    {
        auto next = make (std::move (value), merge);
        delete taken;
        taken = next.release();
        latestPosted = taken;
        return *taken;
    }

    /** Frees the values the consumer let go of. Producer thread. */
    void collect() noexcept
    {
        for (auto& place : returned)
            delete place.exchange (nullptr, std::memory_order_acquire);
    }

    /** The value posted or installed last (null before the first), whether
        the consumer took it yet or not. Producer thread. */
    const T* latest() const noexcept { return latestPosted; }

    /** Makes the value posted last the current one and calls
        use (value, previous) with it and the one it replaces (null on the
        first take) while both are alive: previous goes back to the producer
        only after use returns. False when nothing waits. Never allocates,
        frees or waits. Consumer thread. */
    template <typename Use>
    bool take (Use&& use) noexcept
    {
        if (pending.load (std::memory_order_acquire) == nullptr)
            return false;
        // Only this thread fills the places of the way back, so one found empty stays empty.
        std::atomic<T*>* back = nullptr;
        for (auto& place : returned)
            if (place.load (std::memory_order_acquire) == nullptr)
            {
                back = &place;
                break;
            }
        if (back == nullptr && taken != nullptr)
            return false;
        auto* next = pending.exchange (nullptr, std::memory_order_acq_rel);
        if (next == nullptr)
            return false;
        auto* previous = std::exchange (taken, next);
        use (*next, previous);
        if (previous != nullptr)
            back->store (previous, std::memory_order_release);
        return true;
    }

    bool take() noexcept
    {
        return take ([] (T&, T*) noexcept {});
    }

    /** The value taken last (null before the first). Consumer thread. */
    T* current() noexcept { return taken; }
    const T* current() const noexcept { return taken; }

    /** True while a posted value waits for take. Any thread; a snapshot. */
    bool isPending() const noexcept { return pending.load (std::memory_order_acquire) != nullptr; }

private:
    /** A value to post: the waiting one merged in and freed, the returned ones freed. */
    template <typename Merge>
    std::unique_ptr<T> make (T value, Merge& merge)
    {
        auto next = std::make_unique<T> (std::move (value));
        if (std::unique_ptr<T> waiting { pending.exchange (nullptr, std::memory_order_acq_rel) })
            merge (*next, std::as_const (*waiting));
        collect();
        return next;
    }

    std::atomic<T*> pending { nullptr };
    /** The consumer's current value. */
    T* taken = nullptr;
    /** The way back: values the consumer let go of, for the producer to free. */
    std::array<std::atomic<T*>, 2> returned {};
    /** Producer's side. */
    T* latestPosted = nullptr;

    JUCE_DECLARE_NON_COPYABLE (QNHandOff)
};
