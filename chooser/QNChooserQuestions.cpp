/*
 * Puts OK/Cancel questions to the user through JUCE's asynchronous alert box; the answer comes
 * later through the callback, as true for a non-zero result.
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
                                                // Calling an empty std::function would throw, so a
                                                // caller may pass none.
                                                if (done)
                                                    done (result != 0);
                                            }));
    }
};
} // namespace

QNChooserQuestions& QNChooserQuestions::alertWindows()
{
    // Built on the first call and shared afterwards; it holds no state.
    static AlertWindowQuestions questions;
    return questions;
}
