#pragma once

#include "QNCtrlMsg.h"

#include <array>

/** A fixed-capacity list of note descriptions in push order; when full, the
    oldest entry makes room. Threading: none of its own (audio thread, as its owner). */
template <int Capacity>
struct QNGNoteList
{
    std::array<QNCtrlExt, Capacity> items {};
    int count = 0;

    bool empty() const noexcept { return count == 0; }
    int size() const noexcept { return count; }
    QNCtrlExt& operator[] (int i) noexcept { return items[(size_t) i]; }
    const QNCtrlExt& operator[] (int i) const noexcept { return items[(size_t) i]; }
    QNCtrlExt* begin() noexcept { return items.data(); }
    QNCtrlExt* end() noexcept { return items.data() + count; }
    const QNCtrlExt* begin() const noexcept { return items.data(); }
    const QNCtrlExt* end() const noexcept { return items.data() + count; }
    void clear() noexcept { count = 0; }
    /** The first entry on display string s, in push order; -1 for none. */
    int firstOnString (int s) const noexcept
    {
        for (int i = 0; i < count; ++i)
            if (items[(size_t) i].displayString == s)
                return i;
        return -1;
    }
    /** Appends; when full the oldest entry makes room. */
    void push (const QNCtrlExt& e) noexcept
    {
        if (count == Capacity)
            erase (0);
        items[(size_t) count++] = e;
    }
    void erase (int i) noexcept
    {
        for (int j = i; j + 1 < count; ++j)
            items[(size_t) j] = items[(size_t) j + 1];
        --count;
    }
};
