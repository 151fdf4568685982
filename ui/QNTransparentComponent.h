#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** An invisible layer with the pointing-hand cursor that hands its mouse
    moves, presses, drags, releases and double clicks to its parent, in the
    parent's coordinates. Without a parent it forwards nothing.
    Threading: message thread. */
class QNTransparentComponent : public juce::Component,
                               public juce::SettableTooltipClient
{
public:
    QNTransparentComponent (int width, int height);
    ~QNTransparentComponent() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    /** Hands an event to the parent's handler, in the parent's coordinates. */
    void toParent (const juce::MouseEvent& e, void (juce::Component::*handler) (const juce::MouseEvent&));

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNTransparentComponent)
};
