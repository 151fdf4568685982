#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The plain component that carries the white skin: passed as the associated
    component of JUCE's message-box functions, it makes every message box of
    the plug-in a QNAlertWindow.
    Threading: message thread. Built on first use, released with JUCE's
    shut-down objects. */
class QNAlertWindowComponentWhite : public juce::Component
{
public:
    QNAlertWindowComponentWhite();
    ~QNAlertWindowComponentWhite() override;

    static QNAlertWindowComponentWhite& getDefault();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNAlertWindowComponentWhite)
};
