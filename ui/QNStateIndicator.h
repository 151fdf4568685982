#pragma once

#include "QNImageControl.h"

/** An image lamp: the lower frame of its strip while lit, the upper one while
    dark. A press on it changes nothing.
    Threading: message thread. */
class QNStateIndicator : public juce::Component,
                         public QNImageControl
{
public:
    QNStateIndicator (const char* data, int size);
    ~QNStateIndicator() override;

    /** Set by the owner or a bound toggle, which then repaints the lamp. */
    bool lit = false;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNStateIndicator)
};
