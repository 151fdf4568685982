#pragma once

#include "QNImageControl.h"

/** One string of the header fretboard: a three-frame strip cycled every 31 ms
    while the string sounds, frame 0 at rest.
    Threading: message thread. */
class QNString : public juce::Component,
                 public QNImageControl,
                 private juce::Timer
{
public:
    QNString (const char* data, int size);
    ~QNString() override;

    void paint (juce::Graphics&) override;
    /** One tick of the animation (the timer's work). */
    void tick();

    int frame = 0;
    bool sounding = false;

private:
    void timerCallback() override { tick(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNString)
};
