#pragma once

#include "QNAutomationControl.h"
#include "QNSimpleStateButton.h"

/** An image toggle bound to an on/off parameter: on for a value of 0.5 or more.
    Ctrl resets (when allowed) before Alt or the right button opens the MIDI
    controller window (when automatable).
    Threading: message thread. */
class FXStateButton : public QNSimpleStateButton,
                      public QNAutomationControl
{
public:
    FXStateButton (juce::Button::Listener* listener, const char* data, int size, QNParameterList* list, QNParamRow index, bool unused = false);
    ~FXStateButton() override;

    void mouseDown (const juce::MouseEvent&) override;
    void update() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXStateButton)
};
