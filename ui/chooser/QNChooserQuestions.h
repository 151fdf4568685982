#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

/** The questions a chooser window puts to the user while it is open: whether
    to overwrite a file, the name of a new folder, and a failure to report.
    The program that shows the chooser answers them in its own windows (the
    plug-in through its prompt, Quadrel through JUCE's message boxes in its
    look). Every call returns at once and answers on the message thread.
    Threading: message thread. */
class QNChooserQuestions
{
public:
    virtual ~QNChooserQuestions() = default;

    /** An OK/Cancel box; done gets true for "OK". */
    virtual void askOkCancel (const juce::String& title, const juce::String& message, std::function<void (bool)> done) = 0;
    /** A box with a one-line text field and OK/Cancel; done gets the text
        typed, or nothing (std::nullopt) when cancelled. */
    virtual void askText (const juce::String& title, const juce::String& message,
                          std::function<void (std::optional<juce::String>)> done) = 0;
    /** A warning with "OK". */
    virtual void showWarning (const juce::String& title, const juce::String& message) = 0;

    /** JUCE's message boxes, in the default look the chooser window has
        too; the name is asked as JUCE's own chooser asked it. */
    static QNChooserQuestions& alertWindows();
};
