#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

/** Keeps a tooltip window only while the pointer moves over a component.

    A JUCE tooltip window polls the pointer about 18 times a second (its own
    timer and the desktop's pointer watch) for as long as it exists, which would
    keep an idle window waking. This one makes the tooltip window on the first
    pointer event inside the component and lets it go when the pointer leaves
    the component or has rested there for restMs (a tip shown by then closes, as
    tips do on desktops that time them out). Entering and moving count only
    when the pointer is somewhere else than at the last event: a window that
    opens under a resting pointer, and JUCE's re-checks of what lies under a
    pointer that has not moved, make no tooltip window and keep none alive.

    Threading: message thread only. */
class QNTooltipOnDemand : private juce::MouseListener,
                          private juce::Timer
{
public:
    using Factory = std::function<std::unique_ptr<juce::TooltipWindow>()>;

    /** Watches the component and its children; the component must outlive this. */
    QNTooltipOnDemand (juce::Component& watched, Factory makeWindow);
    ~QNTooltipOnDemand() override;

    /** The tooltip window while the pointer is active over the component, else null. */
    juce::TooltipWindow* getWindow() const noexcept { return window.get(); }

    /** How long a resting pointer keeps the tooltip window. */
    static constexpr int restMs = 5000;

private:
    void mouseEnter (const juce::MouseEvent& e) override { pointerMoved (e); }
    void mouseMove (const juce::MouseEvent& e) override { pointerMoved (e); }
    void mouseDrag (const juce::MouseEvent&) override { pointerActive(); }
    void mouseDown (const juce::MouseEvent&) override { pointerActive(); }
    void mouseUp (const juce::MouseEvent&) override { pointerActive(); }
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { pointerActive(); }
    void mouseExit (const juce::MouseEvent&) override;
    void timerCallback() override;

    void pointerMoved (const juce::MouseEvent&);
    void pointerActive();
    void release();

    juce::Component& watched;
    Factory makeWindow;
    std::unique_ptr<juce::TooltipWindow> window;
    /** Where the pointer was at the last event (at the start: where it rests). */
    std::optional<juce::Point<int>> lastPointer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNTooltipOnDemand)
};
