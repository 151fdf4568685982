#pragma once

#include "QNHostMainComponent.h"

namespace quadrel
{
/** The main window: a document window whose content is the host main
    component. It is the end of the command chain and carries the one
    command, quit (Ctrl+Q here, Cmd+Q elsewhere); closing it asks the
    application to quit. Threading: message thread. */
class QuadrelMainWindow : public juce::DocumentWindow,
                          public juce::ApplicationCommandTarget,
                          public juce::ApplicationCommandManagerListener
{
public:
    /** The command ID of quit. */
    static constexpr juce::CommandID quitCommandID = 0x30000;

    /** Creates the window with its content, registers its commands and shows it. */
    QuadrelMainWindow (juce::ApplicationProperties& hostSettings, juce::ApplicationCommandManager& commands);
    /** Stops listening to the command manager. */
    ~QuadrelMainWindow() override;

    /** Asks the application to quit. */
    void closeButtonPressed() override;
    /** The 1-pixel frame and the black inside. */
    void paint (juce::Graphics&) override;
    /** No border. */
    juce::BorderSize<int> getBorderThickness() override { return {}; }

    /** The window itself: the command chain ends here. */
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return this; }
    /** Quit. */
    void getAllCommands (juce::Array<juce::CommandID>&) override;
    /** The quit command's information; other IDs are left untouched. */
    void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&) override;
    /** Returns true; the command takes effect through applicationCommandInvoked. */
    bool perform (const InvocationInfo&) override { return true; }
    /** Quit closes the window. */
    void applicationCommandInvoked (const juce::ApplicationCommandTarget::InvocationInfo&) override;
    /** Nothing. */
    void applicationCommandListChanged() override {}

private:
    juce::ApplicationCommandManager& commandManager;
};
} // namespace quadrel
