#include "QNHostPrompts.h"

#include "QNChooserQuestions.h"
#include "QNFileChooserWindow.h"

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
        if (! platformDialogAvailable())
        {
            QNFileRequest request;
            request.mode = QNFileRequest::Mode::saveFile;
            request.title = title;
            request.patterns = pattern;
            request.warnAboutOverwriting = true;
            showWindow (request, std::move (done));
            return;
        }
        window.reset();
        chooser = std::make_unique<juce::FileChooser> (title, juce::File(), pattern);
        chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::warnAboutOverwriting,
                              [done] (const juce::FileChooser& c) { done (c.getResult()); });
    }

    void chooseFolder (const juce::String& title, const juce::File& start,
                       std::function<void (const juce::File&)> done) override
    {
        if (! platformDialogAvailable())
        {
            QNFileRequest request;
            request.mode = QNFileRequest::Mode::folder;
            request.title = title;
            request.start = start;
            showWindow (request, std::move (done));
            return;
        }
        window.reset();
        chooser = std::make_unique<juce::FileChooser> (title, start);
        chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                              [done] (const juce::FileChooser& c) { done (c.getResult()); });
    }

    void showMessage (const juce::String& title, const juce::String& message) override
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
    }

private:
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
