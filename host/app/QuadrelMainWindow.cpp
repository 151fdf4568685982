/*
 * Builds the host's top-level window and routes its single command. The constructor registers the
 * window with the shared command manager, installs the content component and fits the frame to the
 * primary display. A quit keypress travels from the key mappings through the manager to
 * applicationCommandInvoked and on to closeButtonPressed, so the shortcut and the title bar button
 * end in the same request to the application.
 */
#include "QuadrelMainWindow.h"

namespace quadrel
{
QuadrelMainWindow::QuadrelMainWindow (juce::ApplicationProperties& hostSettings, juce::ApplicationCommandManager& commands)
    : juce::DocumentWindow ({}, juce::Colours::black, juce::DocumentWindow::allButtons, true),
      commandManager (commands)
{
    setName ("Quadrel");
    setUsingNativeTitleBar (true);
    commandManager.registerAllCommandsForTarget (this);
    commandManager.addListener (this);
    addKeyListener (commandManager.getKeyMappings());
    setBackgroundColour (juce::Colour (0x00ffffff));
    setDropShadowEnabled (false);

    auto content = std::make_unique<QNHostMainComponent> (hostSettings);
    content->onLoadProblem = [] (const juce::String& title, const juce::String& message)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
    };
    setContentOwned (content.release(), true);
    setResizable (true, false);

    int width = 1569, height = 742;
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
    {
        width = juce::jmin (width, display->userArea.getWidth());
        height = juce::jmin (height, display->userArea.getHeight());
    }
    // The opening size is also the minimum: on a 1280 x 700 user area the window starts at 1280 x
    // 700 and can only grow, up to 2048 wide.
    setResizeLimits (width, height, juce::jmax (width, 2048), 16384);
    centreWithSize (width, height);
    // Must follow setBackgroundColour, which can clear the opaque flag for a transparent colour;
    // paint covers the full bounds, as an opaque component has to.
    setOpaque (true);
    setVisible (true);
}

QuadrelMainWindow::~QuadrelMainWindow()
{
    commandManager.removeListener (this);
    removeKeyListener (commandManager.getKeyMappings());
}

void QuadrelMainWindow::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    commands.add (quitCommandID);
}

void QuadrelMainWindow::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    if (id != quitCommandID)
        return;

    info.setInfo ("Quit", "Exit Quadrel", "General", 0);
    info.addDefaultKeypress ('q', juce::ModifierKeys::commandModifier);
}

void QuadrelMainWindow::applicationCommandInvoked (const juce::ApplicationCommandTarget::InvocationInfo& info)
{
    if (info.commandID == quitCommandID)
        closeButtonPressed();
}

void QuadrelMainWindow::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

void QuadrelMainWindow::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff5a5a5a));
    g.drawRect (getLocalBounds(), 1);
    g.setColour (juce::Colours::black);
    g.fillRect (getLocalBounds().reduced (1));
}
} // namespace quadrel
