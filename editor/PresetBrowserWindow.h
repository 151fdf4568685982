#pragma once

#include "QNLookAndFeelWhite.h"
#include "QNWindowWhite.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A window that holds one preset browser list: white, titled
    "presetWindow", always on top, resizable from a kind's minimum width x 400
    up to its monitor. The list posts the window's change message after a
    double-click load; it goes to the listener given. Closing hides it.

    A kind's window builds its list in its constructor, then calls
    holdContent().

    Threading: message thread. */
template <typename Content>
class PresetBrowserWindow : public QNWindowWhite,
                            public juce::ChangeBroadcaster
{
public:
    ~PresetBrowserWindow() override
    {
        clearContentComponent();
        content.reset();
        setLookAndFeel (nullptr);
    }

    /** Shows the window in front, keyboard focus included. Without a window
        manager a window made before the host's stays under it: a hidden one
        is put on the desktop anew, on top. */
    void showInFront()
    {
        if (! isVisible())
        {
            const auto flags = getDesktopWindowStyleFlags();
            removeFromDesktop();
            addToDesktop (flags);
        }
        setVisible (true);
        toFront (true);
    }

    /** The browser list; null when the plug-in has no manager of its kind. */
    std::unique_ptr<Content> content;

protected:
    explicit PresetBrowserWindow (juce::ChangeListener* listener) : QNWindowWhite ("presetWindow", true, true)
    {
        if (listener != nullptr)
            addChangeListener (listener);
    }

    /** Shows content (when there is one) and sets the window's limits and skin. */
    void holdContent (int minimumWidth)
    {
        if (content != nullptr)
            setContentNonOwned (content.get(), true);
        setAlwaysOnTop (true);
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds());
        const auto monitor = display != nullptr ? display->totalArea : juce::Rectangle<int> (0, 0, 4096, 4096);
        setResizeLimits (minimumWidth, 400, monitor.getWidth(), monitor.getHeight());
        setLookAndFeel (&QNLookAndFeelWhite::getDefault());
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowserWindow)
};
