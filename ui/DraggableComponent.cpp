/*
 * Moves a component with the mouse through a juce::ComponentDragger: the press records the grab
 * point, and drag and release events then move the target relative to it.
 */
#include "DraggableComponent.h"

DraggableComponent::DraggableComponent (juce::Component* target)
    : dragTarget (target != nullptr ? target : this)
{
}

DraggableComponent::~DraggableComponent() = default;

void DraggableComponent::mouseDown (const juce::MouseEvent& e)
{
    if (dragTarget != nullptr)
        dragger.startDraggingComponent (dragTarget, e);
}

void DraggableComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (dragTarget != nullptr)
        dragger.dragComponent (dragTarget, e, nullptr);
}

void DraggableComponent::mouseUp (const juce::MouseEvent& e)
{
    mouseDrag (e);
}
