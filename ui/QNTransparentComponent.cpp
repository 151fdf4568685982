/*
 * Each mouse override passes its matching juce::Component handler to toParent, which converts the
 * event and calls that handler on the parent.
 */
#include "QNTransparentComponent.h"

QNTransparentComponent::QNTransparentComponent (int width, int height)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setSize (width, height);
}

QNTransparentComponent::~QNTransparentComponent() = default;

void QNTransparentComponent::toParent (const juce::MouseEvent& e, void (juce::Component::*handler) (const juce::MouseEvent&))
{
    // For a layer at (10, 20) in its parent, a press at (5, 5) arrives as (15, 25). The handlers
    // are virtual, so the call through the member pointer runs the parent's own override.
    if (auto* p = getParentComponent())
        (p->*handler) (e.getEventRelativeTo (p));
}

void QNTransparentComponent::mouseMove (const juce::MouseEvent& e)
{
    toParent (e, &juce::Component::mouseMove);
}

void QNTransparentComponent::mouseDown (const juce::MouseEvent& e)
{
    toParent (e, &juce::Component::mouseDown);
}

void QNTransparentComponent::mouseDrag (const juce::MouseEvent& e)
{
    toParent (e, &juce::Component::mouseDrag);
}

void QNTransparentComponent::mouseUp (const juce::MouseEvent& e)
{
    toParent (e, &juce::Component::mouseUp);
}

void QNTransparentComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    toParent (e, &juce::Component::mouseDoubleClick);
}
