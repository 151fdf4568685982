/*
 * Passes mouse events on the panel to the top-level component by calling its handlers directly,
 * with the event converted to that component's coordinates.
 */
#include "MouseTransparentComponent.h"

namespace quadrel
{
template <typename Handler>
void MouseTransparentComponent::forward (const juce::MouseEvent& e, Handler handler)
{
    auto* top = getTopLevelComponent();
    // Without this test a panel that is its own top level would call its own handler without end.
    if (top == nullptr || top == this)
        return;
    handler (*top, e.getEventRelativeTo (top));
}

void MouseTransparentComponent::mouseDown (const juce::MouseEvent& e)
{
    forward (e, [] (juce::Component& c, const juce::MouseEvent& r) { c.mouseDown (r); });
}

void MouseTransparentComponent::mouseDrag (const juce::MouseEvent& e)
{
    forward (e, [] (juce::Component& c, const juce::MouseEvent& r) { c.mouseDrag (r); });
}

void MouseTransparentComponent::mouseUp (const juce::MouseEvent& e)
{
    forward (e, [] (juce::Component& c, const juce::MouseEvent& r) { c.mouseUp (r); });
}
} // namespace quadrel
