#include "QNHostPrompts.h"

#include "QNChooserQuestions.h"
#include "QNFileChooserWindow.h"
#include "QNHostLookAndFeel.h"

namespace quadrel
{
namespace
{
std::optional<bool> platformDialogOverride;

bool platformDialogAvailable()
{
    return platformDialogOverride.value_or (juce::FileChooser::isPlatformDialogAvailable());
}

/** The desktop's dialogs through JUCE, or our chooser window where the
    desktop has none; JUCE's message boxes. */
class DialogPrompts : public QNHostPrompts
{
public:
    void chooseSaveFile (const juce::String& title, const juce::String& pattern,
                         std::function<void (const juce::File&)> done) override
    {
        choose ({ .mode = QNFileRequest::Mode::saveFile,
                  .title = title,
                  .start = {},
                  .patterns = pattern,
                  .warnAboutOverwriting = true },
                juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                    | juce::FileBrowserComponent::warnAboutOverwriting,
                std::move (done));
    }

    void chooseFolder (const juce::String& title, const juce::File& start,
                       std::function<void (const juce::File&)> done) override
    {
        choose ({ .mode = QNFileRequest::Mode::folder,
                  .title = title,
                  .start = start,
                  .patterns = {},
                  .warnAboutOverwriting = false },
                juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                std::move (done));
    }

    void showMessage (const juce::String& title, const juce::String& message,
                      std::function<void()> dismissed = {}) override
    {
        // In the host's skin, as the rest of the window.
        auto& look = QNHostLookAndFeel::getDefault();
        auto* box = look.createAlertWindow (title, message, juce::translate ("OK"), {}, {},
                                            juce::MessageBoxIconType::WarningIcon, 1, nullptr);
        box->setLookAndFeel (&look);
        // In front of the host's windows that stay on top, as JUCE's boxes are.
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c != box && c->isAlwaysOnTop())
                box->setAlwaysOnTop (true);
        box->enterModalState (true, juce::ModalCallbackFunction::create ([dismissed] (int) {
                                  if (dismissed)
                                      dismissed();
                              }),
                              true);
    }

    void closeChoosers() override
    {
        window.reset();
        chooser.reset();
    }

private:
    /** The desktop's dialog with JUCE's flags, else our window. */
    void choose (const QNFileRequest& request, int flags, std::function<void (const juce::File&)> done)
    {
        if (! platformDialogAvailable())
        {
            showWindow (request, std::move (done));
            return;
        }
        window.reset();
        chooser = std::make_unique<juce::FileChooser> (request.title, request.start, request.patterns);
        chooser->launchAsync (flags, [done] (const juce::FileChooser& c) { done (c.getResult()); });
    }

    /** One chooser at a time, as with JUCE's: a new one closes the last
        without an answer. */
    void showWindow (const QNFileRequest& request, std::function<void (const juce::File&)> done)
    {
        chooser.reset();
        window = std::make_unique<QNFileChooserWindow> (request, QNChooserQuestions::alertWindows(),
                                                        [this, done] (const juce::File& result) {
                                                            // Gone before the answer goes out: the answer
                                                            // may ask for another chooser.
                                                            auto finished = std::move (window);
                                                            if (done)
                                                                done (result);
                                                        });
        window->show();
    }

    std::unique_ptr<juce::FileChooser> chooser;
    std::unique_ptr<QNFileChooserWindow> window;
};

} // namespace

QNHostPrompts& QNHostPrompts::getDefault()
{
    static DialogPrompts dialogs;
    return dialogs;
}

void QNHostPrompts::setPlatformDialogAvailable (std::optional<bool> available) { platformDialogOverride = available; }
} // namespace quadrel
