#pragma once

#include <atomic>

/** A value that one thread writes while others read it, each access whole
    (an atomic value without ordering), and that copies like a plain field.
    For single values such as a sample's tune and gain: the writer is the
    message thread, the readers are the audio threads, and nothing else is
    published through it.

    Threading: any thread; lock-free for the arithmetic types it is used with.
 */
template <typename T>
class QNRelaxedAtomic
{
public:
    static_assert (std::atomic<T>::is_always_lock_free, "the audio thread reads it");

    QNRelaxedAtomic (T initial = T()) noexcept : value (initial) {}
    QNRelaxedAtomic (const QNRelaxedAtomic& other) noexcept : value (other.load()) {}
    QNRelaxedAtomic& operator= (const QNRelaxedAtomic& other) noexcept
    {
        store (other.load());
        return *this;
    }
    QNRelaxedAtomic& operator= (T newValue) noexcept
    {
        store (newValue);
        return *this;
    }

    T load() const noexcept { return value.load (std::memory_order_relaxed); }
    void store (T newValue) noexcept { value.store (newValue, std::memory_order_relaxed); }
    operator T() const noexcept { return load(); }

private:
    std::atomic<T> value;
};
