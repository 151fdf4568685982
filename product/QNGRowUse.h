#pragma once

/** What the engine work of a row takes from it: a switch, a whole number or
    a number, and the values it can take. Every handler says it where it is
    registered; a unit test holds each registration against the row table (the
    row's kind, and its range inside the values the work takes), so a row
    whose kind or range changes cannot silently feed work that reads it
    another way or indexes past a table. The test refuses a whole number or
    number use without its values (anyWhole(), anyNumber()): those are for
    handlers outside the instrument's table, such as a test's own.

    Threading: a value type; any thread. */
struct QNGRowUse
{
    enum Kind
    {
        flag,  ///< on above 0.5: an on/off row
        whole, ///< a whole number: an integer row
        number ///< a number: a float row, linear or logarithmic
    };

    Kind kind = number;
    /** The values the work takes; low above high: whatever the row holds. */
    float low = 1.0f, high = 0.0f;

    /** The work reads an on/off row. */
    static constexpr QNGRowUse onOff() noexcept { return { flag }; }
    /** The work picks one of count things by the row's value (0 .. count - 1). */
    static constexpr QNGRowUse choice (int count) noexcept { return { whole, 0.0f, (float) (count - 1) }; }
    /** The work takes a whole number from low to high. */
    static constexpr QNGRowUse wholeIn (int lowest, int highest) noexcept { return { whole, (float) lowest, (float) highest }; }
    /** The work takes any whole number (it holds it in range itself). */
    static constexpr QNGRowUse anyWhole() noexcept { return { whole }; }
    /** The work takes a number from low to high. */
    static constexpr QNGRowUse numberIn (float lowest, float highest) noexcept { return { number, lowest, highest }; }
    /** The work takes any number (it holds it in range itself). */
    static constexpr QNGRowUse anyNumber() noexcept { return { number }; }

    /** True when the work states the values it takes. */
    constexpr bool bounded() const noexcept { return low <= high; }
};
