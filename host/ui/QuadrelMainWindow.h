#pragma once

#include "QNHostMainComponent.h"
#include "QNMenuBarModel.h"

namespace quadrel
{
/** The main window: a document window whose content is the host main
    component, with the "File(F)" menu as a bar inside the window (the window
    is taller by the bar, so the content keeps its sizes). It is the end of
    the command chain and carries the one command, quit (Ctrl+Q); closing it
    asks the application to quit. Its own maximise fills the monitor area and
    a second press restores the previous bounds. Threading: message thread. */
class QuadrelMainWindow : public juce::DocumentWindow,
                          public juce::ApplicationCommandTarget,
                          public juce::ApplicationCommandManagerListener
{
public:
    /** The command ID of quit. */
    static constexpr juce::CommandID quitCommandID = 0x30000;
    /** The height of the in-window menu bar. */
    static constexpr int menuBarHeight = 24;

    /** Creates the window with its content, registers its commands and shows it. */
    QuadrelMainWindow (juce::ApplicationProperties& hostSettings, juce::ApplicationCommandManager& commands,
                       QNMenuBarModel* menuModel);
    /** Stops listening to the command manager. */
    ~QuadrelMainWindow() override;

    /** Asks the application to quit. */
    void closeButtonPressed() override;
    /** Fills the monitor area, or returns to the bounds before. */
    void maximiseButtonPressed() override;
    /** Clears the maximised state and restores the remembered size. */
    void visibilityChanged() override;
    /** Recomputes the content's sizes, then the window's own handling. */
    void moved() override;
    /** The 1-pixel frame and the black inside. */
    void paint (juce::Graphics&) override;
    /** No border. */
    juce::BorderSize<int> getBorderThickness() override { return {}; }

    /** Follows the content's preferred size, with its minimum as the limit. */
    void updateSize();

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

    /** The content. */
    QNHostMainComponent& getHost() const;
    /** True after the first press of maximise. */
    bool isMaximised() const noexcept { return maximised; }

private:
    juce::Rectangle<int> monitorArea() const;
    void applyLimits (int minimumWidth, int minimumHeight);

    juce::ApplicationCommandManager& commandManager;
    QNMenuBarModel* menuModel = nullptr;
    int minimumWidth = 0, minimumHeight = 0;
    bool maximised = false;
    juce::Rectangle<int> restoreBounds;
};
} // namespace quadrel
