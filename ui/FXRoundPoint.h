#pragma once

#include "QNTransparentComponent.h"

/** A draggable round point: a transparent layer that shows the top frame of
    its two-frame picture, or the bottom one while highlighted.
    Threading: message thread. */
class FXRoundPoint : public QNTransparentComponent
{
public:
    explicit FXRoundPoint (juce::Image pointImage);
    ~FXRoundPoint() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Image pointImage, normalFrame, highlightedFrame;
    bool highlighted = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXRoundPoint)
};
