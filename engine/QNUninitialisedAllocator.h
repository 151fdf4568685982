#pragma once

#include <memory>
#include <utility>

/** The standard allocator, except that a value-initialising construct (what
    std::vector::resize does) leaves a trivial type uninitialised: for buffers
    that are overwritten right after they grow. */
template <typename T>
class QNUninitialisedAllocator : public std::allocator<T>
{
public:
    template <typename U>
    struct rebind
    {
        using other = QNUninitialisedAllocator<U>;
    };

    QNUninitialisedAllocator() noexcept = default;
    template <typename U>
    QNUninitialisedAllocator (const QNUninitialisedAllocator<U>&) noexcept {}

    template <typename U>
    void construct (U* p) noexcept (std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*> (p)) U;
    }
    template <typename U, typename... Args>
    void construct (U* p, Args&&... args)
    {
        ::new (static_cast<void*> (p)) U (std::forward<Args> (args)...);
    }
};
