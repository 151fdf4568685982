#pragma once

#include "QNImageControl.h"

/** One string of the header fretboard: a three-frame strip cycled every 31 ms
    while the string sounds, frame 0 at rest. The timer runs only while there
    is something to animate: a string at rest wakes nobody.
    Threading: message thread. */
class QNString : public juce::Component,
                 public QNImageControl,
                 private juce::Timer
{
public:
    QNString (const char* data, int size);
    ~QNString() override;

    void paint (juce::Graphics&) override;
    /** One tick of the animation (the timer's work); at rest the timer stops. */
    void tick();
    /** Sets sounding and, when it sounds, runs the animation. */
    void setSounding (bool shouldSound);
    /** True while the animation's timer runs. */
    bool isAnimating() const { return isTimerRunning(); }

    int frame = 0;
    bool sounding = false;

private:
    void timerCallback() override { tick(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNString)
};
