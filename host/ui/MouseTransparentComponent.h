#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quadrel
{
/** Base of the host panels: presses and drags on a panel's free area go to
    the top-level component (the main window), which moves the window. Child
    components that handle the mouse themselves are unaffected.

    A panel without a parent is its own top level: it keeps the event, it does
    not hand it to itself again. Threading: message thread. */
class MouseTransparentComponent : public juce::Component
{
public:
    MouseTransparentComponent() = default;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    template <typename Handler>
    void forward (const juce::MouseEvent& e, Handler handler);
};
} // namespace quadrel
