#pragma once

#include "QNAutomationControl.h"
#include "QNImageControl.h"
#include "QNStateIndicator.h"

/** An on/off toggle bound to a parameter (on for a value of 0.5 or more; NaN
    reads off), optionally lighting a lamp. Alt or the right button opens the
    MIDI controller window when automatable; else Ctrl sets the default when
    resets are allowed, reported to the listener as a click.
    Threading: message thread. */
class QNStateButton : public juce::ToggleButton,
                      public QNImageControl,
                      public QNAutomationControl
{
public:
    QNStateButton (juce::Button::Listener* listener, const char* data, int size, QNParameterList* list, QNParamRow index,
                   QNStateIndicator* indicator, const juce::String& caption, bool unused = false);
    ~QNStateButton() override;

    void mouseDown (const juce::MouseEvent&) override;
    void update() override;

    /** Not owned. */
    QNStateIndicator* indicator = nullptr;

protected:
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    void buttonStateChanged() override;
    /** The toggle for a parameter value. */
    static bool isOn (float v) { return v >= 0.5f; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNStateButton)
};
