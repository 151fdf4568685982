/*
 * Maps edit tools to their menu texts, keys, menu ids and cursor hot spots, and decides which tool
 * is in force. The functions keep no state: the result follows from the arguments and constant
 * tables, so a caller must ask again whenever the chosen tool, the modifiers or the note under the
 * pointer change.
 */
#include "QNRiffGridTools.h"

juce::String QNRiffGridTools::itemText (int tool)
{
    switch (tool)
    {
        case select:     return juce::translate ("Select (1)");
        case move:       return juce::translate ("Move (2)(Shift)");
        case draw:       return juce::translate ("Draw (6)(Alt)");
        case erase:      return juce::translate ("Erase (5)");
        case copyMove:   return juce::translate ("Copy Move");
        case lengthDrag: return juce::translate ("Length Drag");
        // The hint supplies the opening bracket and the command key's name, which "Alt)"
        // completes.
        case split:      return juce::translate ("Split (3)") + EditModifiers::commandHint() + "Alt)";
        case glue:       return juce::translate ("Glue (4)");
        default:         return {};
    }
}

int QNRiffGridTools::effectiveTool (int chosen, const EditModifiers& mods, bool overNote, bool overMiddle) noexcept
{
    // Only the select tool reacts to modifiers, and the order of the tests matters: the Alt pairs
    // come before plain Alt, which would otherwise swallow them. Shift with Command passes all the
    // modifier tests and ends as length drag near a note's end, or as select.
    if (chosen == select)
    {
        if (mods.alt && mods.command)
            return split;
        if (mods.alt && mods.shift)
            return select;
        if (mods.alt && overNote)
            return copyMove;
        if (mods.alt)
            return draw;
        if (mods.shift && ! mods.command)
            return move;
        if (overNote && ! overMiddle)
            return lengthDrag;
        return select;
    }

    // Here the whole note counts, its middle included.
    if (chosen == draw && overNote)
        return lengthDrag;

    return chosen;
}

int QNRiffGridTools::toolForKey (const juce::KeyPress& key) noexcept
{
    // Indexed by digit - 1, in key order rather than enum order: key 3 gives split, whose number
    // is 6.
    static constexpr int byDigit[] = { select, move, split, glue, erase, draw };
    // With Shift held the key reports its shifted character (on the usual layouts).
    static constexpr juce::juce_wchar shifted[] = { '!', '@', '#', '$', '%', '^' };
    const int code = key.getKeyCode();

    for (int digit = 1; digit <= 6; ++digit)
        if (code == '0' + digit || code == juce::KeyPress::numberPad0 + digit || code == (int) shifted[digit - 1])
            return byDigit[digit - 1];

    return -1;
}

int QNRiffGridTools::menuItemId (int tool) noexcept
{
    // Split gives 106, while copy move is not in the menu's list and gives 0.
    for (int t : menuTools())
        if (t == tool)
            return 100 + tool;
    return 0;
}

const std::array<int, 6>& QNRiffGridTools::menuTools() noexcept
{
    static const std::array<int, 6> tools { select, move, draw, erase, split, glue };
    return tools;
}

juce::Point<int> QNRiffGridTools::hotSpot (int tool) noexcept
{
    switch (tool)
    {
        case move:     return { 13, 13 };
        case draw:     return { 7, 20 };
        case erase:    return { 9, 17 };
        case copyMove: return { 7, 6 };
        case split:    return { 5, 6 };
        case glue:     return { 7, 16 };
        default:       return {};
    }
}
