#include "QNWindowWhite.h"

#include "QNLookAndFeelWhite.h"

QNWindowWhite::QNWindowWhite (const juce::String& title, bool, bool)
    : juce::DocumentWindow (title, juce::Colour (0x00ffffff),
                            juce::DocumentWindow::closeButton | juce::DocumentWindow::maximiseButton, false)
{
    setResizable (true, false);
    for (auto* child : getChildren())
        if (dynamic_cast<juce::ResizableBorderComponent*> (child) != nullptr)
            child->setAlwaysOnTop (true);
    setOpaque (false);
    setDropShadowEnabled (false);
    setLookAndFeel (&QNLookAndFeelWhite::getDefault());
}

QNWindowWhite::~QNWindowWhite()
{
    setLookAndFeel (nullptr);
}

void QNWindowWhite::setVisible (bool shouldBeVisible)
{
    // Only a shown window has a native window: each one runs its own repaint
    // timer at the display's rate for as long as it exists, hidden or not.
    const bool topLevel = getParentComponent() == nullptr;
    if (shouldBeVisible && topLevel && ! isOnDesktop())
        juce::TopLevelWindow::addToDesktop();
    juce::DocumentWindow::setVisible (shouldBeVisible);
    if (! shouldBeVisible && topLevel && isOnDesktop())
        removeFromDesktop();
}

juce::BorderSize<int> QNWindowWhite::getBorderThickness() { return { 0, 0, 11, 11 }; }

juce::BorderSize<int> QNWindowWhite::getContentComponentBorder() { return { 0, 0, 0, 0 }; }

void QNWindowWhite::closeButtonPressed()
{
    if (juce::Component::getCurrentlyModalComponent() == this)
        exitModalState (0);
    setVisible (false);
}
