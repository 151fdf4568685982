/*
 * Runs one file-choosing session around the browser and delivers a single answer. OK and Return
 * lead to confirm, which may first ask about overwriting; cancelling goes straight to finish. The
 * answered flag is shared by these paths, so once finish has run, later requests are ignored. The
 * result then leaves through a queued message, after the window has hidden.
 */
#include "QNFileChooserWindow.h"

QNFileChooserWindow::QNFileChooserWindow (const QNFileRequest& request, QNChooserQuestions& questionsToAsk,
                                          std::function<void (const juce::File&)> whenFinished)
    : juce::DocumentWindow (request.title, juce::Colours::lightgrey, juce::DocumentWindow::closeButton, true),
      browser (request),
      questions (questionsToAsk),
      mode (request.mode),
      warnAboutOverwriting (request.mode == QNFileRequest::Mode::saveFile && request.warnAboutOverwriting),
      finished (std::move (whenFinished))
{
    setBackgroundColour (browser.findColour (juce::AlertWindow::backgroundColourId));
    setUsingNativeTitleBar (false);
    setResizable (true, true);
    setResizeLimits (300, 300, 1200, 1000);
    // The browser is a member, so the window must not take ownership of it; false keeps the window
    // from resizing to fit it.
    setContentNonOwned (&browser, false);
    browser.onOk = [this] (const juce::File& f) { confirm (f); };
    browser.onCancel = [this] { finish ({}); };
    browser.onNewFolder = [this] { askForNewFolder(); };
    // In front of the host's windows that stay on top, as JUCE's chooser was.
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != this && c->isAlwaysOnTop())
            setAlwaysOnTop (true);
}

QNFileChooserWindow::~QNFileChooserWindow()
{
    // The browser's callbacks hold a raw this, so they are cleared first. The content is then
    // detached because the member browser is destroyed before the base window that refers to it.
    browser.onOk = nullptr;
    browser.onCancel = nullptr;
    browser.onNewFolder = nullptr;
    clearContentComponent();
}

void QNFileChooserWindow::show()
{
    centreWithSize (600, 500);
    setVisible (true);
    enterModalState (true, nullptr, false);
    if (mode == QNFileRequest::Mode::saveFile)
        browser.getNameBox().grabKeyboardFocus();
    else
        browser.getList().grabKeyboardFocus();
}

void QNFileChooserWindow::closeButtonPressed() { finish ({}); }

bool QNFileChooserWindow::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        finish ({});
        return true;
    }
    if (key == juce::KeyPress::returnKey)
    {
        // Return is consumed even when the choice is not valid, so it goes no further up the
        // component tree.
        if (browser.isChoiceValid())
            confirm (browser.getChosenFile());
        return true;
    }
    return false;
}

void QNFileChooserWindow::confirm (const juce::File& chosen)
{
    if (answered)
        return;
    if (! warnAboutOverwriting || ! chosen.exists())
    {
        finish (chosen);
        return;
    }
    // The reply may come after this window is deleted; the safe pointer is then null and the reply
    // is dropped. Refusing leaves the window open for another choice.
    juce::Component::SafePointer<QNFileChooserWindow> safe (this);
    questions.askOkCancel (
        juce::translate ("File already exists"),
        juce::translate ("There's already a file called: FLNM").replace ("FLNM", chosen.getFileName()) + "\n"
            + juce::translate ("Are you sure you want to overwrite it?"),
        [safe, chosen] (bool overwrite) {
            if (safe != nullptr && overwrite)
                safe->finish (chosen);
        });
}

void QNFileChooserWindow::askForNewFolder()
{
    if (answered)
        return;
    juce::Component::SafePointer<QNFileChooserWindow> safe (this);
    questions.askText (juce::translate ("New Folder"), juce::translate ("Please enter the name for the folder"),
                       [safe] (std::optional<juce::String> name) {
                           // A name without a value means the question was cancelled, which
                           // differs from an empty name: that one reaches createFolder and
                           // produces a warning.
                           if (safe == nullptr || safe->answered || ! name.has_value())
                               return;
                           if (const auto made = safe->browser.createFolder (*name); made.failed())
                               safe->questions.showWarning (juce::translate ("New Folder"), made.getErrorMessage());
                       });
}

void QNFileChooserWindow::finish (const juce::File& result)
{
    if (answered)
        return;
    answered = true;
    // Passing false counts the window as modal even when another modal component is in front of
    // it.
    if (isCurrentlyModal (false))
        exitModalState (0);
    setVisible (false);
    // The answer goes out from the message loop: its receiver may delete the
    // window, which must not happen inside the window's own button or key
    // handling.
    juce::Component::SafePointer<QNFileChooserWindow> safe (this);
    juce::MessageManager::callAsync ([safe, result] {
        if (auto* window = safe.getComponent())
        {
            // Moved to a local so that the function object outlives the window if the call deletes
            // it.
            auto answer = std::move (window->finished);
            if (answer)
                answer (result); // may delete the window
        }
    });
}
