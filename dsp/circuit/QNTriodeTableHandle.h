#pragma once

#include "interpolator3d_node.h"

#include <atomic>
#include <memory>

/** The slot through which the stages of one circuit (one table file, one rate,
    one set of port resistances) receive their shared table. The table is
    published once; after that it never changes until the last holder lets go.

    Threading: publish() on any one thread (the table builder); get() on any
    thread, lock-free (the audio thread reads it every sample). */
class QNTriodeTableHandle
{
public:
    QNTriodeTableHandle() = default;
    QNTriodeTableHandle (const QNTriodeTableHandle&) = delete;
    QNTriodeTableHandle& operator= (const QNTriodeTableHandle&) = delete;

    /** The table, or nullptr until it is published. */
    const interpolator3d_node* get() const noexcept { return published.load (std::memory_order_acquire); }

    /** Publishes the table; a second call is ignored (the first table stays). */
    void publish (std::shared_ptr<const interpolator3d_node> tree)
    {
        if (owned != nullptr || tree == nullptr)
            return;
        owned = std::move (tree);
        published.store (owned.get(), std::memory_order_release);
    }

    /** The table's owner (for tests and the cache's memory-only copies). */
    std::shared_ptr<const interpolator3d_node> shared() const noexcept
    {
        return get() != nullptr ? owned : nullptr;
    }

private:
    std::shared_ptr<const interpolator3d_node> owned;
    std::atomic<const interpolator3d_node*> published { nullptr };
};
