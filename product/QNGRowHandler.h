#pragma once

#include "LocalParameters.h"

#include <cstddef>
#include <span>

/** One entry of a handler table: the engine work of a row, or of each row of
    a run, with what the work takes from the row and where it runs.

    A handler class lists its rows in a table of these, by name, gives it
    out through a static handlerTable() and registers it with
    registerRowHandlers():

        std::span<const QNGRowHandler<Self>> Self::handlerTable()
        {
            static constexpr QNGRowHandler<Self> table[] = {
                { R::fxCompAttackTime, QNGRowUse::numberIn (0.1f, 100), [] (Self& s, QNGRow r, int) { ... } },
                QNGRowHandler<Self>::run (R::fxEqFreq1, QNEQV1::numBands, QNGRowUse::numberIn (20, 20000),
                                          [] (Self& s, QNGRow r, int band) { ... }),
            };
            return table;
        }

        registerRowHandlers (params, *this, handlerTable());

    The work is a function without state: it is handed the owner, the
    changed row and the row's place in its run (0 for a single row). A unit
    test walks every handlerTable() against the row table: each entry's rows
    (a run inside its family), kind and range.

    Threading: the table is constant; registration on the message thread
    before audio starts. */
template <typename Owner>
struct QNGRowHandler
{
    using Work = void (*) (Owner& owner, QNGRow row, int position);

    /** The work of one row. */
    constexpr QNGRowHandler (QNGRow r, QNGRowUse u, Work w, int g = QNGParameterList::gateNone, bool calling = false) noexcept
        : row (r), count (1), use (u), work (w), gates (g), onCallingThread (calling)
    {
    }

    /** The same work for count rows from first (position 0 .. count - 1). */
    static constexpr QNGRowHandler run (QNGRow first, int count, QNGRowUse u, Work w, int g = QNGParameterList::gateNone,
                                        bool calling = false) noexcept
    {
        QNGRowHandler h (first, u, w, g, calling);
        h.count = count;
        return h;
    }

    /** The row, or the first row of the run. */
    QNGRow row;
    /** Rows in the run (1 for a single row). */
    int count;
    /** What the work takes from each row. */
    QNGRowUse use;
    /** The work. */
    Work work;
    /** QNGParameterList::Gate values. */
    int gates;
    /** The work runs on the thread that makes the change (QNGParameterList::setEngineHandler). */
    bool onCallingThread;
};

/** Registers every row of a handler table for owner, which must outlive the
    list's handlers. Message thread, before audio starts. */
template <typename Owner>
void registerRowHandlers (QNGParameterList& list, Owner& owner, std::span<const QNGRowHandler<Owner>> table)
{
    for (const auto& entry : table)
        for (int k = 0; k < entry.count; ++k)
            list.setEngineHandler (
                entry.row + k, entry.use, [&owner, work = entry.work, k] (QNGRow r) { work (owner, r, k); }, entry.gates,
                entry.onCallingThread);
}
