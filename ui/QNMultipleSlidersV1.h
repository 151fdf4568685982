#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** A row of handles on one horizontal track, each editing one integer 1..127 of
    a list owned by the caller (127 at the left end). Hovering selects a handle,
    dragging moves it between its neighbours; the values stay strictly
    decreasing from left to right. Ctrl-click spreads the values evenly.
    Threading: message thread. */
class QNMultipleSlidersV1 : public juce::Component,
                            public juce::SettableTooltipClient
{
public:
    /** values is edited in place and must outlive the widget; one two-frame
        handle image (normal above, selected below) per value. */
    QNMultipleSlidersV1 (std::vector<int>* values, juce::Array<juce::Image> handleImages, const juce::String& tooltip);
    ~QNMultipleSlidersV1() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    /** The handle lands where the button is let go, also when the pointer's
        last move reached the window only with the release. */
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** The left edge of the handle of value v: (width - handle width) x (1 - v / 127). */
    int handleX (int v) const;
    /** The value at a handle's left edge x, on the same scale as handleX. */
    int valueAtX (int x) const;

    /** Runs after values changed (a drag step or a Ctrl-click spread). */
    std::function<void()> onChange;

    int selected = -1;
    std::vector<int>* values = nullptr;
    juce::Array<juce::Image> handleImages;
    int handleWidth = 0;
    int grabX = 0;
    int grabOffset = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNMultipleSlidersV1)
};
