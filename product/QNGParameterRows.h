#pragma once

#include "QNEngineRows.h"
#include "QNGParameterRowNames.h"

#include <juce_core/juce_core.h>

#include <span>
#include <vector>

/** One row of the instrument's parameter table: everything the table needs to
    build a parameter. */
struct QNGParameterRow
{
    /** The row, 0 to 467. */
    QNGRow row = QNGRow::none;
    /** Short name: the host's name and the key in state and preset files. */
    juce::String name;
    /** One of the QNParam::Kind codes. */
    int kind = 0;
    /** Lowest value; -1 for the on/off rows of the performance, settings and internal pages. */
    float min = 0.0f;
    /** Highest value; -1 for the same on/off rows. */
    float max = 0.0f;
    /** Value applied when the instance starts. */
    float defaultValue = 0.0f;
    /** Long name, optionally followed by "\n" and help paragraphs; the tooltip. */
    juce::String tooltip;
    /** Controls bound to the row offer a reset to the default. */
    bool resetAllowed = true;
    /** The row becomes a host parameter. */
    bool host = false;
    /** For on/off rows: what the table reads back when the row is off (-1 for
        most switches of the signal chain, 0 for the others). Presets and
        states store this number, so it never changes for a row. */
    float offValue = 0.0f;
};

/** The declarative table of the instrument's 468 parameters, in index order.

    Families that repeat per equaliser band, delay line, chord slot or string
    are generated from one line each; every other row is written out as it
    stands. The host flag is set on every index below numHostRange except the
    ones that only the pages and the engine change.

    Threading: get() builds the table on its first call (thread-safe) and
    never changes it afterwards; any thread may read it. */
class QNGParameterRows
{
public:
    /** Number of parameter indices. */
    static constexpr int numParameters = QNGRows::count;
    /** Indices below this may become host parameters; the row at this index
        marks the end of that range and holds nothing. */
    static constexpr int numHostRange = QNGRows::indexOf (QNGRow::numHostParams);
    /** Number of host parameters. */
    static constexpr int numHostParameters = 218;

    /** The 468 rows; entry k is the row of index k. */
    static const std::vector<QNGParameterRow>& get();

    /** True when a row below numHostRange is kept from the host. */
    static bool isHiddenFromHost (QNGRow row) noexcept;

    /** True for the on/off rows that read -1 (not 0) when off. */
    static bool readsMinusOneWhenOff (QNGRow row) noexcept;

    /** A row whose default the processor replaces when it starts, before any
        default is applied; the host sees the replacement. */
    struct StartValue
    {
        QNGRow row;
        float value;
    };

    /** The processor's start-up replacements of row defaults. */
    static std::span<const StartValue> startValues() noexcept;

    /** The value a row starts at in a running instance: its start-up
        replacement, else its default. The fallback of code that reads a row
        from a table that lacks it. */
    static float startValue (QNGRow row) noexcept;

    /** Where the rows the engine reads and writes sit in this table. */
    static const QNEngineRows& engineRows();

private:
    QNGParameterRows() = delete;
};
