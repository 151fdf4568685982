/*
 * Puts the chooser's questions to the user in JUCE alert boxes without blocking: each call opens a
 * box and returns, and the answer arrives later through a modal callback. The one shared object
 * keeps no state between calls; what an answer needs is captured in its callback.
 */
#include "QNChooserQuestions.h"

namespace
{
class AlertWindowQuestions : public QNChooserQuestions
{
public:
    void askOkCancel (const juce::String& title, const juce::String& message, std::function<void (bool)> done) override
    {
        juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, title, message, juce::translate ("OK"),
                                            juce::translate ("Cancel"), nullptr,
                                            juce::ModalCallbackFunction::create ([done] (int result) {
                                                if (done)
                                                    done (result != 0);
                                            }));
    }

    void askText (const juce::String& title, const juce::String& message,
                  std::function<void (std::optional<juce::String>)> done) override
    {
        // The box is deleted by JUCE once dismissed, because enterModalState() gets true as its
        // last argument; nothing else here may delete it.
        auto* box = new juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon);
        box->addTextEditor ("text", {}, {}, false);
        box->addButton (juce::translate ("OK"), 1, juce::KeyPress (juce::KeyPress::returnKey));
        box->addButton (juce::translate ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
        // If the box is gone before the callback runs, this pointer reads null and the answer is
        // the same as for Cancel.
        juce::Component::SafePointer<juce::AlertWindow> safe (box);
        box->enterModalState (true, juce::ModalCallbackFunction::create ([safe, done] (int result) {
                                  std::optional<juce::String> text;
                                  // OK with an empty field answers with an empty string, which the
                                  // caller can tell from the missing value of a cancel.
                                  if (result != 0 && safe != nullptr)
                                      text = safe->getTextEditorContents ("text");
                                  if (done)
                                      done (text);
                              }),
                              true);
    }

    void showWarning (const juce::String& title, const juce::String& message) override
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
    }
};
} // namespace

QNChooserQuestions& QNChooserQuestions::alertWindows()
{
    // Created at the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static AlertWindowQuestions questions;
    return questions;
}
