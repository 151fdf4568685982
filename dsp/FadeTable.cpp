/*
 * Hands out fade tables from a process-wide cache that holds only weak references, so a table is
 * freed with its last fade and made anew on the next request.
 */
#include "FadeTable.h"

#include "QNCrossFade.h"

#include <algorithm>
#include <mutex>

FadeTable FadeTable::make (bool fadeIn, int length, int kind)
{
    struct Cached
    {
        bool fadeIn;
        int length, kind;
        std::weak_ptr<const std::vector<float>> values;
    };
    static std::mutex mutex;
    static std::vector<Cached> cache;

    FadeTable table;
    const std::lock_guard<std::mutex> lock (mutex);
    cache.erase (std::remove_if (cache.begin(), cache.end(), [] (const Cached& c) { return c.values.expired(); }),
                 cache.end());
    // A last owner may let go without the mutex after the purge above; lock() then gives null and
    // a new table is made.
    for (const auto& c : cache)
        if (c.fadeIn == fadeIn && c.length == length && c.kind == kind)
            if ((table.values = c.values.lock()) != nullptr)
                return table;

    auto values = std::make_shared<std::vector<float>>();
    QNFade::fillFade (*values, length, (FadeType) kind, fadeIn);
    table.values = values;
    cache.push_back ({ fadeIn, length, kind, table.values });
    return table;
}
