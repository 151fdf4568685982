/*
 * Frames the host component in a desktop window, handles the quit command and decides the window's
 * size. The content reports a new size through onSizeChanged; updateSize then reads its minimum
 * and preferred sizes, adds the menu bar and stores the outcome in restoreBounds, to which the
 * maximise button and visibilityChanged return. A move asks the content to update its size again.
 * The quit command and the close button both end in closeButtonPressed.
 */
#include "QuadrelMainWindow.h"

#include "QNHostPrompts.h"
#include "QNHostLookAndFeel.h"

namespace quadrel
{
QuadrelMainWindow::QuadrelMainWindow (juce::ApplicationProperties& hostSettings, juce::ApplicationCommandManager& commands,
                                      QNMenuBarModel* model)
    // Put on the desktop once, at the end: each change of a style flag below
    // would otherwise replace the native window (and the title bar's one maps
    // a window that is then taken away again).
    : juce::DocumentWindow ({}, juce::Colours::black, juce::DocumentWindow::allButtons, false),
      commandManager (commands),
      menuModel (model)
{
    setName ("Quadrel");
    setUsingNativeTitleBar (true);
    // Comes before the menu bar is set, whose quit item needs a registered command; it also puts
    // the default key press into the key mappings.
    commandManager.registerAllCommandsForTarget (this);
    commandManager.addListener (this);
    addKeyListener (commandManager.getKeyMappings());
    if (menuModel != nullptr)
        setMenuBar (menuModel, menuBarHeight);
    setBackgroundColour (juce::Colour (0x00ffffff));
    setDropShadowEnabled (false);
    setBufferedToImage (true);

    auto content = std::make_unique<QNHostMainComponent> (hostSettings);
    // The prompts are looked up when a problem occurs, so a set installed later is used.
    content->onLoadProblem = [] (const juce::String& title, const juce::String& message)
    { QNHostPrompts::getCurrent().showMessage (title, message); };
    content->onSizeChanged = [this] { updateSize(); };
    content->isWindowFullScreen = [this] { return isFullScreen() || isKioskMode(); };
    // From here the window owns the content and getHost may be called; applyLimits below depends
    // on that.
    setContentOwned (content.release(), true);
    setResizable (true, false);

    const auto area = monitorArea();
    // The preferred start is cut to the work area: on 1366 by 728 the window opens at just that
    // size, which is also its first minimum.
    int width = juce::jmin (1569, area.getWidth());
    int height = juce::jmin (742 + (getMenuBarComponent() != nullptr ? menuBarHeight : 0), area.getHeight());
    minimumWidth = width;
    minimumHeight = height;
    applyLimits (minimumWidth, minimumHeight);
    setDraggable (true);
    centreWithSize (width, height);
    setLookAndFeel (&QNHostLookAndFeel::getDefault());
    // The transparent background colour set above makes JUCE treat the window as not opaque; paint
    // covers every pixel, so this sets it back.
    setOpaque (true);
    addToDesktop();
    setVisible (true);
}

QuadrelMainWindow::~QuadrelMainWindow()
{
    // A chooser still open (the application quits under it) answers nothing.
    QNHostPrompts::getDefault().closeChoosers();
    setMenuBar (nullptr);
    commandManager.removeListener (this);
    removeKeyListener (commandManager.getKeyMappings());
    // The content goes while the window's own members still exist, because its callbacks capture
    // the window.
    clearContentComponent();
    setLookAndFeel (nullptr);
}

QNHostMainComponent& QuadrelMainWindow::getHost() const
{
    // Unchecked: the content must be set, and it is always a QNHostMainComponent.
    return *static_cast<QNHostMainComponent*> (getContentComponent());
}

juce::Rectangle<int> QuadrelMainWindow::monitorArea() const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (auto* display = displays.getDisplayForRect (getScreenBounds()))
        return display->userArea;
    if (auto* display = displays.getPrimaryDisplay())
        return display->userArea;
    // Without any display a fixed area keeps the size calculations usable.
    return { 0, 0, 1920, 1080 };
}

void QuadrelMainWindow::applyLimits (int minWidth, int minHeight)
{
    auto& host = getHost();
    // The upper limits never fall below the lower ones: a minimum width of 1200 with a
    // maximumWidth of 1000 gives 1200 for both.
    setResizeLimits (minWidth, minHeight, juce::jmax (minWidth, host.maximumWidth),
                     juce::jmax (minHeight, monitorArea().getHeight()));
}

void QuadrelMainWindow::updateSize()
{
    auto& host = getHost();
    const int bar = (getMenuBarComponent() != nullptr ? menuBarHeight : 0);
    minimumWidth = host.minimumSize.x;
    minimumHeight = host.minimumSize.y + bar;
    applyLimits (minimumWidth, minimumHeight);
    // The position is kept, so this does not itself count as a move, which would ask the content
    // for its size again.
    setBounds (getX(), getY(), host.preferredSize.x, host.preferredSize.y + bar);
    restoreBounds = getBounds();
}

void QuadrelMainWindow::maximiseButtonPressed()
{
    if (! maximised)
    {
        maximised = true;
        // Saved before the resize, for the next press to return to.
        restoreBounds = getBounds();
        const auto area = monitorArea();
        setBounds (0, 0, area.getWidth(), area.getHeight());
    }
    else
    {
        maximised = false;
        setBounds (restoreBounds);
    }
}

void QuadrelMainWindow::visibilityChanged()
{
    maximised = false;
    setFullScreen (false);
    // An empty restoreBounds, with no size stored yet, would shrink the window to nothing.
    if (restoreBounds.getWidth() > 0 && restoreBounds.getHeight() > 0)
    {
        setSize (restoreBounds.getWidth(), restoreBounds.getHeight());
        repaint();
    }
}

void QuadrelMainWindow::moved()
{
    // The content may be null while the window is being built or taken down.
    if (auto* content = getContentComponent())
        static_cast<QNHostMainComponent*> (content)->updateSize();
    juce::DocumentWindow::moved();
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
    // Command on macOS, Ctrl elsewhere.
    info.addDefaultKeypress ('q', juce::ModifierKeys::commandModifier);
}

void QuadrelMainWindow::applicationCommandInvoked (const juce::ApplicationCommandTarget::InvocationInfo& info)
{
    if (info.commandID == quitCommandID)
        closeButtonPressed();
}

void QuadrelMainWindow::closeButtonPressed()
{
    // The application decides whether to quit; without a running one nothing happens.
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

void QuadrelMainWindow::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff5a5a5a));
    g.drawRect (getLocalBounds(), 1);
    g.setColour (juce::Colours::black);
    // Inset by one pixel, so the fill spares the frame just drawn.
    g.fillRect (getLocalBounds().reduced (1));
}
} // namespace quadrel
