#include "QNHostPrompts.h"

namespace quadrel
{
namespace
{
/** JUCE's asynchronous dialogs. */
class DialogPrompts : public QNHostPrompts
{
public:
    void chooseSaveFile (const juce::String& title, const juce::String& pattern,
                         std::function<void (const juce::File&)> done) override
    {
        chooser = std::make_unique<juce::FileChooser> (title, juce::File(), pattern);
        chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::warnAboutOverwriting,
                              [done] (const juce::FileChooser& c) { done (c.getResult()); });
    }

    void chooseFolder (const juce::String& title, const juce::File& start,
                       std::function<void (const juce::File&)> done) override
    {
        chooser = std::make_unique<juce::FileChooser> (title, start);
        chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                              [done] (const juce::FileChooser& c) { done (c.getResult()); });
    }

    void showMessage (const juce::String& title, const juce::String& message) override
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
    }

private:
    std::unique_ptr<juce::FileChooser> chooser;
};

} // namespace

QNHostPrompts& QNHostPrompts::getDefault()
{
    static DialogPrompts dialogs;
    return dialogs;
}
} // namespace quadrel
