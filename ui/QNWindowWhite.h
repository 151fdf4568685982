#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The document window of every browser and tool window: close and maximise
    buttons drawn by the white skin, resizable from its right and bottom
    11-pixel borders, content over the whole window, hidden (not deleted) when
    closed. It is on the desktop only while shown.
    Threading: message thread. */
class QNWindowWhite : public juce::DocumentWindow
{
public:
    /** The two flags do not change the window. */
    QNWindowWhite (const juce::String& title, bool, bool);
    ~QNWindowWhite() override;

    juce::BorderSize<int> getBorderThickness() override;
    juce::BorderSize<int> getContentComponentBorder() override;
    /** Ends a modal run with 0 when the window is the foremost modal one, then hides it. */
    void closeButtonPressed() override;
    /** Puts the window on the desktop when shown, takes it off when hidden. */
    void setVisible (bool shouldBeVisible) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNWindowWhite)
};
