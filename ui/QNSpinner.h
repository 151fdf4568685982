#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The busy indicator: a ring of twelve pale petals with a grey petal running
    round it (a step every 75 ms while visible), leaving a fading trail.
    Threading: message thread. */
class QNSpinner : public juce::Component,
                  private juce::Timer
{
public:
    QNSpinner();
    ~QNSpinner() override;

    void visibilityChanged() override;
    void paint (juce::Graphics&) override;

    /** One step of the running petal (the timer's work). */
    void step();

    /** The running petal: draws the spinner's petal path rotated. */
    class ProgressPetal : public juce::Component
    {
    public:
        ProgressPetal (juce::AffineTransform rotation, juce::Path petal);
        ~ProgressPetal() override;
        void paint (juce::Graphics&) override;

        juce::AffineTransform rotation;
        juce::Path petal;
    };

    float petalWidth = 0.0f, petalLength = 0.0f, petalX = 0.0f, petalY = 0.0f;
    juce::Path petalPath;
    int currentIndex = 0;
    juce::Array<float> angles;

private:
    void timerCallback() override;
    juce::AffineTransform rotationFor (float turns) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNSpinner)
};
