#include "QNTransparentComponent.h"

QNTransparentComponent::QNTransparentComponent (int width, int height)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setSize (width, height);
}

QNTransparentComponent::~QNTransparentComponent() = default;

void QNTransparentComponent::mouseMove (const juce::MouseEvent& e)
{
    if (auto* p = getParentComponent())
        p->mouseMove (e.getEventRelativeTo (p));
}

void QNTransparentComponent::mouseDown (const juce::MouseEvent& e)
{
    if (auto* p = getParentComponent())
        p->mouseDown (e.getEventRelativeTo (p));
}

void QNTransparentComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (auto* p = getParentComponent())
        p->mouseDrag (e.getEventRelativeTo (p));
}

void QNTransparentComponent::mouseUp (const juce::MouseEvent& e)
{
    if (auto* p = getParentComponent())
        p->mouseUp (e.getEventRelativeTo (p));
}

void QNTransparentComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (auto* p = getParentComponent())
        p->mouseDoubleClick (e.getEventRelativeTo (p));
}
