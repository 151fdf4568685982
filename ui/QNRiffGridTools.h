#pragma once

#include "EditModifiers.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The riff grid's edit tools: their names, keys and cursors, and the rule that
    turns the tool the user chose, the modifiers held and what lies under the
    pointer into the tool in force (the effective tool).

    Threading: message thread (the texts are translated). */
class QNRiffGridTools
{
public:
    /** The tools; the number is also the index of the tool's cursor. Copy move and
        length drag are never chosen, they only arise as the tool in force. */
    enum EditTool
    {
        select = 0,
        move = 1,
        draw = 2,
        erase = 3,
        copyMove = 4,
        lengthDrag = 5,
        split = 6,
        glue = 7,
        numTools = 8
    };

    /** The tool's name as menus show it, with its key: "Select (1)", "Move (2)(Shift)",
        "Draw (6)(Alt)", "Erase (5)", "Copy Move", "Length Drag", "Split (3)(Ctrl + Alt)",
        "Glue (4)"; empty for any other number. */
    static juce::String itemText (int tool);

    /** The tool in force: chosen tool, modifiers, whether a note lies under the
        pointer and whether the pointer is over that note's middle. */
    static int effectiveTool (int chosenTool, const EditModifiers& mods, bool overNote, bool overMiddle) noexcept;

    /** The tool a key chooses (the digits 1 to 6 of the main keys or the number
        pad: Select, Move, Split, Glue, Erase, Draw), or -1. */
    static int toolForKey (const juce::KeyPress& key) noexcept;

    /** The context menu's item id of a tool (100 + tool), or 0 for a tool the menu
        does not offer. */
    static int menuItemId (int tool) noexcept;

    /** The tools the context menu offers, in its order. */
    static const std::array<int, 6>& menuTools() noexcept;

    /** The hot spot of a tool's own cursor image ((0, 0) for the tools that use a
        system cursor: select and length drag). */
    static juce::Point<int> hotSpot (int tool) noexcept;
};
