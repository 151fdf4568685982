#include "QNPrompt.h"

#include "QNAlertWindowComponentWhite.h"

namespace
{
class AsyncPrompt : public QNPrompt
{
public:
    void showMessage (const juce::String& title, const juce::String& message, std::function<void()> done) override
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, title, message, juce::translate ("OK"),
                                                &QNAlertWindowComponentWhite::getDefault(),
                                                juce::ModalCallbackFunction::create ([done] (int) {
                                                    if (done)
                                                        done();
                                                }));
    }

    void askOkCancel (const juce::String& title, const juce::String& message, std::function<void (int)> done) override
    {
        juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, title, message, juce::translate ("OK"),
                                            juce::translate ("Cancel"), &QNAlertWindowComponentWhite::getDefault(),
                                            juce::ModalCallbackFunction::create ([done] (int result) {
                                                if (done)
                                                    done (result);
                                            }));
    }

    void showMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options, std::function<void (int)> done) override
    {
        juce::PopupMenu copy (menu);
        copy.showMenuAsync (options, [done] (int result) {
            if (done)
                done (result);
        });
    }
};

QNPrompt* installed = nullptr;
} // namespace

QNPrompt& QNPrompt::get()
{
    static AsyncPrompt real;
    return installed != nullptr ? *installed : real;
}

void QNPrompt::setCurrent (QNPrompt* prompt)
{
    installed = prompt;
}
