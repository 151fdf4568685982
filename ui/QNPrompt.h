#pragma once

#include "QNFileRequest.h"
#include "params/QNReplaceable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class QNChooserQuestions;

/** Where the user interface asks questions: message boxes, popup menus and
    file choosers. Every call returns at once and hands the answer to its
    callback on the message thread, so no modal loop ever runs. The real
    prompt shows white message boxes (QNAlertWindow), JUCE popup menus and
    chooser windows of its own (QNFileChooserWindow); tests install a
    scripted prompt that answers at once.

    Answers keep the message boxes' values: 1 for "OK" or "Yes" (also
    Return), 0 for "Cancel", "No" and Escape; the close button answers 0 when
    the box has a second button, else 1. Menus answer the chosen item id, 0 when dismissed.

    Threading: message thread. */
class QNPrompt : public QNReplaceable<QNPrompt>
{
public:
    virtual ~QNPrompt() = default;

    /** A message box with "OK"; done (may be empty) runs when it closes. */
    virtual void showMessage (const juce::String& title, const juce::String& message, std::function<void()> done) = 0;

    /** An OK/Cancel box; done gets 1 or 0. */
    virtual void askOkCancel (const juce::String& title, const juce::String& message, std::function<void (int)> done) = 0;

    /** A question answered "Yes" (1, also Return) or "No" (0, also Escape
        and the close button), without an icon; done gets 1 or 0. */
    virtual void askYesNo (const juce::String& title, const juce::String& message, std::function<void (int)> done) = 0;

    /** Shows a menu; done gets the chosen item id, 0 when dismissed. */
    virtual void showMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                           std::function<void (int)> done) = 0;

    /** What a file chooser asks for. */
    using FileRequest = QNFileRequest;

    /** Shows a file chooser window; done gets the chosen file or folder, or a
        default File when the user cancelled. The chooser belongs to owner:
        when owner is deleted first, the chooser closes and done never runs.
        Several choosers may be open at once. */
    virtual void chooseFile (const FileRequest& request, juce::Component& owner,
                             std::function<void (const juce::File&)> done) = 0;

    /** What the chooser windows ask while open, asked through the prompt in
        use at the time: the overwrite question as askOkCancel, failures as
        showMessage. A new folder's name is asked in a message box of JUCE's,
        in the chooser's look, as JUCE's own chooser asked it. */
    static QNChooserQuestions& chooserQuestions();

    /** The real prompt: the one in use (getCurrent) unless a test installed
        another with setCurrent. */
    static QNPrompt& getDefault();
};
