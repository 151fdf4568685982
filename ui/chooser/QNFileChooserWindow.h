#pragma once

#include "QNChooserQuestions.h"
#include "QNFileBrowser.h"
#include "QNFileRequest.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A file chooser: a window of the default look, titled as asked, holding a
    QNFileBrowser. It looks and behaves as JUCE's own chooser window did, but
    reads folders through QNFolderEntries. What it has to ask while open (to
    overwrite a file, a new folder's name) it asks through the questions it
    is given, which must outlive it.

    The window answers once: the chosen file or folder on "OK" (after asking
    whether to overwrite an existing file, when the request says so), a
    default File on "Cancel", Escape or the close button. It hides
    itself and calls back from the message loop afterwards, so the callback
    may delete the window. Deleting the window before that closes it without
    any answer.
    Threading: message thread. */
class QNFileChooserWindow : public juce::DocumentWindow
{
public:
    QNFileChooserWindow (const QNFileRequest& request, QNChooserQuestions& questions,
                         std::function<void (const juce::File&)> whenFinished);
    ~QNFileChooserWindow() override;

    /** Shows the window centred on the screen at 600 x 500, in front and
        modal (as JUCE's chooser was), with the keyboard focus in the
        file-name box when saving, else in the list. */
    void show();

    QNFileBrowser& getBrowser() noexcept { return browser; }

    /** Cancels. */
    void closeButtonPressed() override;
    /** Escape cancels; Return presses "OK" when a choice is valid. */
    bool keyPressed (const juce::KeyPress&) override;

private:
    void confirm (const juce::File& chosen);
    void askForNewFolder();
    void finish (const juce::File& result);

    QNFileBrowser browser;
    QNChooserQuestions& questions;
    const QNFileRequest::Mode mode;
    const bool warnAboutOverwriting;
    bool answered = false;
    std::function<void (const juce::File&)> finished;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNFileChooserWindow)
};
