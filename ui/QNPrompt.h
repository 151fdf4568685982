#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Where the user interface asks questions: message boxes and popup menus.
    Every call returns at once and hands the answer to its callback on the
    message thread, so no modal loop ever runs. The real prompt shows white
    message boxes (QNAlertWindow) and JUCE popup menus; tests install a
    scripted prompt that answers at once.

    Answers keep the message boxes' values: 1 for "OK" (also Return), 0 for
    "Cancel" and Escape; the close button answers 0 when the box has a Cancel
    button, else 1. Menus answer the chosen item id, 0 when dismissed.

    Threading: message thread. */
class QNPrompt
{
public:
    virtual ~QNPrompt() = default;

    /** A message box with "OK"; done (may be empty) runs when it closes. */
    virtual void showMessage (const juce::String& title, const juce::String& message, std::function<void()> done) = 0;

    /** An OK/Cancel box; done gets 1 or 0. */
    virtual void askOkCancel (const juce::String& title, const juce::String& message, std::function<void (int)> done) = 0;

    /** Shows a menu; done gets the chosen item id, 0 when dismissed. */
    virtual void showMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                           std::function<void (int)> done) = 0;

    /** The prompt in use: the installed one, else the real one. */
    static QNPrompt& get();

    /** Installs a prompt (not owned); null restores the real one. */
    static void setCurrent (QNPrompt* prompt);
};
