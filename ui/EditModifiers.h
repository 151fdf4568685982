#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The modifier keys of the editing views (the riff grid, the tab page), by
    what they mean there rather than by the physical key, so the views and
    their tests speak of the abstract modifiers only.

    - alt: the Alt key.
    - shift: the Shift key.
    - command: the command modifier, the Ctrl key here (JUCE's
      commandModifier). Shortcut hints read "(Ctrl + " (commandHint).
    - fine: the second modifier of the grid's edits (finer value drags, a
      length drag of a string note that changes its duration instead, a chord
      strum drawn upwards): the F key held down (fineKey). No edit tool, no
      shortcut of the grid and no key of the riff page uses F.

    Threading: message thread. */
struct EditModifiers
{
    bool alt = false;
    bool shift = false;
    bool command = false;
    bool fine = false;

    /** The key held down for the fine modifier. */
    static constexpr int fineKey = 'F';

    /** The modifiers of a mouse or key event; fine from the key state. */
    static EditModifiers from (const juce::ModifierKeys& mods);

    /** The same with the state of the fine key given. */
    static EditModifiers from (const juce::ModifierKeys& mods, bool fineKeyDown);

    /** The modifiers held right now. */
    static EditModifiers current();

    /** The opening of a shortcut hint in menus and tooltips, "(Ctrl + ", translated. */
    static juce::String commandHint();

    /** The closing of the delete key's hint, "Delete)", translated. */
    static juce::String deleteHint();

    bool operator== (const EditModifiers& o) const noexcept
    {
        return alt == o.alt && shift == o.shift && command == o.command && fine == o.fine;
    }
    bool operator!= (const EditModifiers& o) const noexcept { return ! operator== (o); }
};
