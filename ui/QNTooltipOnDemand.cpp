/*
 * Pointer activity creates the window if there is none and restarts one timer; the timer running
 * out, or the pointer leaving, drops both.
 */
#include "QNTooltipOnDemand.h"

QNTooltipOnDemand::QNTooltipOnDemand (juce::Component& c, Factory factory)
    : watched (c), makeWindow (std::move (factory)), lastPointer (juce::Desktop::getMousePosition())
{
    watched.addMouseListener (this, true);
}

QNTooltipOnDemand::~QNTooltipOnDemand()
{
    watched.removeMouseListener (this);
    stopTimer();
    window.reset();
}

void QNTooltipOnDemand::pointerMoved (const juce::MouseEvent& e)
{
    const auto at = e.getScreenPosition();
    if (lastPointer == at)
        return;
    lastPointer = at;
    pointerActive();
}

void QNTooltipOnDemand::pointerActive()
{
    if (window == nullptr && makeWindow != nullptr)
        window = makeWindow();
    // Starting a running timer restarts its countdown, so the window goes only after restMs
    // without activity.
    startTimer (restMs);
}

void QNTooltipOnDemand::mouseExit (const juce::MouseEvent& e)
{
    // Moving from one child to another is an exit too: only leaving the whole
    // component lets the window go.
    if (! watched.getScreenBounds().contains (e.getScreenPosition()))
    {
        // Forgotten on leaving, so coming back at the very same point still counts as movement.
        lastPointer.reset();
        release();
    }
}

void QNTooltipOnDemand::timerCallback()
{
    release();
}

void QNTooltipOnDemand::release()
{
    stopTimer();
    window.reset();
}
