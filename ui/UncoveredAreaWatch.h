#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** Paints again what the plug-in's other windows (menus, alerts, dialogs)
    uncover in its window when they close, hide or move.

    The X server asks the window to paint what a closed window uncovered, but
    a plug-in hears from its display connection only when the host's run loop
    finds bytes on it: the requests that JUCE reads off the connection while
    it destroys the closed window wait there until some other event comes,
    and the window keeps the closed window's picture meanwhile. Pages drawn
    through OpenGL ask for frames only on demand and are not painted with
    their parent at all.

    So the watch looks at the desktop's windows every lookMs; for each one
    that closed, hid or moved since the last look, it repaints the part of
    the window it covered, and the same part of every component inside
    the window that keeps its own picture (those an OpenGL context draws),
    which asks their contexts for a frame.

    Threading: message thread. */
class UncoveredAreaWatch : private juce::Timer
{
public:
    static constexpr int lookMs = 100;

    /** Watches over `window` (the plug-in's window, or its content). */
    explicit UncoveredAreaWatch (juce::Component& window);
    ~UncoveredAreaWatch() override;

    /** Compares the desktop's windows with the last look and repaints what
        any that went, hid or moved covered of the window. */
    void look();

private:
    struct Cover
    {
        juce::Component::SafePointer<juce::Component> component;
        juce::Rectangle<int> screenArea;
    };

    void timerCallback() override;
    void repaintUncovered (const juce::RectangleList<int>& screenAreas);

    juce::Component& window;
    std::vector<Cover> covers;

    JUCE_DECLARE_NON_COPYABLE (UncoveredAreaWatch)
};
