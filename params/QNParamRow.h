#pragma once

#include <compare>
#include <type_traits>

/** Says that an enumeration names the rows of a parameter table: a product
    specialises it as true for its own row names, which then convert to
    QNParamRow. */
template <typename Names>
struct QNParamRowNames : std::false_type
{
};

/** A row of a parameter table: the index of a parameter, as a type of its own.

    The table's calls, the bound controls and the engine's row lists take a
    QNParamRow, never an int. A row comes from a product's row names (an
    enumeration for which QNParamRowNames is true, such as QNGRow): a bare number
    does not convert. fromIndex() is the one way from a number, for what arrives
    as one at a boundary: a host's parameter index, a controller map entry, a
    loop over the whole table. A default-built row is none, which every table
    call ignores (reads give 0, writes do nothing).

    Rows bound together (a curve's points, an equaliser band's controls) are a
    QNParamRowRun: its operator[] is the checked way from one row to the next.

    Threading: a value type; any thread. */
class QNParamRow
{
public:
    /** The row none. */
    constexpr QNParamRow() noexcept = default;

    /** A row of a product's row names. */
    template <typename Names>
        requires QNParamRowNames<Names>::value
    constexpr QNParamRow (Names row) noexcept : value (static_cast<int> (row))
    {
    }

    /** The row of a number that arrives from outside; a negative number gives none. */
    static constexpr QNParamRow fromIndex (int index) noexcept
    {
        QNParamRow row;
        row.value = index < 0 ? -1 : index;
        return row;
    }

    /** The row's position in its table; -1 for none. */
    constexpr int index() const noexcept { return value; }

    /** True for the row none. */
    constexpr bool isNone() const noexcept { return value < 0; }

    friend constexpr bool operator== (const QNParamRow&, const QNParamRow&) noexcept = default;
    friend constexpr auto operator<=> (const QNParamRow&, const QNParamRow&) noexcept = default;

private:
    int value = -1;
};

/** Consecutive rows that one control or one piece of work addresses together:
    the first row and how many follow it. */
struct QNParamRowRun
{
    QNParamRow first;
    int count = 0;

    /** Row i of the run; none when i is outside it. */
    constexpr QNParamRow operator[] (int i) const noexcept
    {
        return i >= 0 && i < count && ! first.isNone() ? QNParamRow::fromIndex (first.index() + i) : QNParamRow();
    }

    /** The last row of the run (none for an empty run). */
    constexpr QNParamRow last() const noexcept { return (*this)[count - 1]; }

    /** The position of row in the run, or -1 when it is not in it. */
    constexpr int positionOf (QNParamRow row) const noexcept
    {
        const int k = row.index() - first.index();
        return ! row.isNone() && ! first.isNone() && k >= 0 && k < count ? k : -1;
    }

    /** The run from first to last, both included (empty when last is before first). */
    static constexpr QNParamRowRun between (QNParamRow first, QNParamRow last) noexcept
    {
        const int n = last.index() - first.index() + 1;
        return { first, first.isNone() || last.isNone() || n < 0 ? 0 : n };
    }
};
