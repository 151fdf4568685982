#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A component that moves a target (usually its own window) when the user
    drags on any part of it that no child takes. Without a target it drags
    itself.
    Threading: message thread. */
class DraggableComponent : public juce::Component
{
public:
    explicit DraggableComponent (juce::Component* dragTarget = nullptr);
    ~DraggableComponent() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    /** The target lands where the button is let go, also when the pointer's
        last move reached the window only with the release. */
    void mouseUp (const juce::MouseEvent&) override;

protected:
    juce::ComponentDragger dragger;
    /** Not owned. */
    juce::Component* dragTarget = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DraggableComponent)
};
