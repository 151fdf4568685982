#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The pick picture of the editor header, placed over one of six strings
    (index 0 the lowest, at the bottom). The owner writes index and moves or
    animates the picture.
    Threading: message thread. */
class QNPick : public juce::Component
{
public:
    explicit QNPick (juce::Image pickImage);
    ~QNPick() override;

    void resized() override;

    static const int pickX_[6];
    static const int pickY_[6];

    /** 0..5; values outside are held at the nearest end when placing. */
    int index = 0;
    juce::ImageComponent image;
    juce::ComponentAnimator animator;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNPick)
};
