// The host application Quadrel: JUCE's standard GUI application start.

#include "QuadrelMainWindow.h"

namespace quadrel
{
/** The application object: opens the host settings file and the main window;
    the window's content builds the rest. Threading: message thread. */
class QuadrelApplication : public juce::JUCEApplication
{
public:
    /** "Quadrel". */
    const juce::String getApplicationName() override { return "Quadrel"; }
    /** "1.0.3". */
    const juce::String getApplicationVersion() override { return "1.0.3"; }
    /** True: several copies may run. */
    bool moreThanOneInstanceAllowed() override { return true; }

    /** Opens the host settings and shows the main window. */
    void initialise (const juce::String&) override
    {
        applicationProperties = std::make_unique<juce::ApplicationProperties>();
        applicationProperties->setStorageParameters (QNHostMainComponent::getHostSettingsOptions());
        commandManager = std::make_unique<juce::ApplicationCommandManager>();
        menuModel = std::make_unique<QNMenuBarModel> (*commandManager);
        mainWindow = std::make_unique<QuadrelMainWindow> (*applicationProperties, *commandManager, menuModel.get());
    }

    /** Closes the window (which saves the audio settings), then writes pending host settings.
        The window goes before the command manager it listens to. */
    void shutdown() override
    {
        mainWindow.reset();
        menuModel.reset();
        commandManager.reset();
        applicationProperties.reset();
    }

    /** Nothing is sent to a running copy. */
    void anotherInstanceStarted (const juce::String&) override {}

    /** Quits. */
    void systemRequestedQuit() override { quit(); }

private:
    std::unique_ptr<juce::ApplicationProperties> applicationProperties;
    std::unique_ptr<QuadrelMainWindow> mainWindow;
    std::unique_ptr<juce::ApplicationCommandManager> commandManager;
    std::unique_ptr<QNMenuBarModel> menuModel;
};
} // namespace quadrel

START_JUCE_APPLICATION (quadrel::QuadrelApplication)
