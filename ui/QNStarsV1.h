#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A rating of 0 to 5 stars from a six-frame strip, changed by dragging (a
    fifth of the width per star) and cleared by a right or Alt press. Every
    change the mouse makes sends one change message.
    Threading: message thread. */
class QNStarsV1 : public juce::Component,
                  public juce::ChangeBroadcaster
{
public:
    explicit QNStarsV1 (juce::ChangeListener* listener);
    ~QNStarsV1() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    juce::Image starImage;
    int rating = 0;
    int row = 0;
    int ratingAtMouseDown = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNStarsV1)
};
