/*
 * Frames and centres a plug-in editor and controls when it enters the component tree. setEditor
 * only stores the editor; the next resized starts a 250 ms timer, and its callback adds the editor
 * as a child. childrenChanged follows the editor's parent, so the native window is watched just
 * while the editor is in the panel.
 */
#include "PluginEditorPanel.h"

namespace quadrel
{
namespace
{
juce::Rectangle<int> inset (int w, int h, int by)
{
    return { by, by, juce::jmax (0, w - 2 * by), juce::jmax (0, h - 2 * by) };
}
} // namespace

PluginEditorPanel::PluginEditorPanel()
{
    setComponentID ("editorPanel");
}

PluginEditorPanel::~PluginEditorPanel()
{
    stopTimer();
    // Runs childrenChanged while the members still exist; it finds the editor without a parent and
    // ends the watch.
    removeAllChildren();
}

void PluginEditorPanel::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.setColour (juce::Colour (0xff4b4b4b));
    g.fillRect (0, 0, w, h);
    g.setColour (juce::Colour (0xff3c3c3c));
    g.fillRect (inset (w, h, 1));
    // Each fill covers the inside of the one before, so only the pixel between insets 3 and 4
    // stays visible as the ring.
    g.setColour (dropHighlight ? juce::Colour::fromString ("ff00b0ec") : juce::Colour (0xff4b4b4b));
    g.fillRect (inset (w, h, 3));
    g.setColour (juce::Colour (0xff1e1e1e));
    g.fillRect (inset (w, h, 4));

    if (editor != nullptr && editor->getParentComponent() == this)
    {
        g.setColour (juce::Colours::black);
        g.fillRect (editor->getBounds().expanded (1));
    }
}

void PluginEditorPanel::resized()
{
    if (getBounds() == lastBounds)
    {
        if (editor != nullptr && editor->getParentComponent() != this && ! isTimerRunning())
            startTimer (250);
        return;
    }

    // Returns without recording the bounds, so a later layout at this size still places an editor
    // that has arrived meanwhile.
    if (editor == nullptr)
        return;

    // The editor stays in the window while the page changes size: a plug-in
    // editor that is a native window of its own is closed and reopened by
    // JUCE whenever its component leaves the window, and reopened windows
    // can land in the window's corner. It is only centred again.
    int x = (getWidth() - editor->getWidth()) / 2;
    int y = (getHeight() - editor->getHeight()) / 2;
    // Keeps an editor too big for the page clear of the 4-pixel frame and its own 1-pixel black
    // edge: 900 wide in a page of 800 gives -50, raised to 5.
    if (x <= 4)
        x = 5;
    if (y <= 4)
        y = 5;
    editor->setTopLeftPosition (x, y);
    if (editor->getParentComponent() != this && ! isTimerRunning())
        startTimer (250);
    lastBounds = getBounds();
}

void PluginEditorPanel::childrenChanged()
{
    nativeWatch.watch (editor != nullptr && editor->getParentComponent() == this ? editor.get() : nullptr);
}

void PluginEditorPanel::timerCallback()
{
    stopTimer();
    if (editor != nullptr && editor->getParentComponent() != this)
        addChildComponent (*editor);
    if (auto* top = getTopLevelComponent())
        top->repaint();
}

void PluginEditorPanel::setEditor (std::unique_ptr<juce::AudioProcessorEditor> newEditor)
{
    nativeWatch.watch (nullptr);
    if (editor != nullptr)
        removeChildComponent (editor.get());
    editor = std::move (newEditor);
}

std::unique_ptr<juce::AudioProcessorEditor> PluginEditorPanel::releaseEditor()
{
    nativeWatch.watch (nullptr);
    if (editor != nullptr)
    {
        removeChildComponent (editor.get());
        editor->setVisible (false);
        repaint();
    }
    // The move leaves the member null, so getEditor returns nullptr until the next setEditor.
    return std::move (editor);
}

void PluginEditorPanel::setDropHighlight (bool on)
{
    if (dropHighlight == on)
        return;
    dropHighlight = on;
    repaint();
}
} // namespace quadrel
