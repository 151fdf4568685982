#pragma once

#include "QNLookAndFeelV1.h"

/** The skin of the effects pages' choice boxes: the dark skin, with the
    boxes' popup menus in the pages' own dark colours instead of the light
    grey of the other pages' menus, and the box's text over its whole width,
    in a smaller size when its longest item would not fit otherwise.

    Threading: message thread. The process-wide instance is built by the first
    getDefault() and released with JUCE's shut-down objects. */
class FXPageLookAndFeel : public QNLookAndFeelV1
{
public:
    FXPageLookAndFeel();
    ~FXPageLookAndFeel() override;

    /** The process-wide instance, built on first use. */
    static FXPageLookAndFeel& getDefault();

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    static constexpr juce::uint32 menuBackground_ = 0xff1c1c1e;
    static constexpr juce::uint32 menuOutline_ = 0xff494545;
    static constexpr juce::uint32 menuText_ = 0xffdcdcdc;
    static constexpr juce::uint32 menuHighlight_ = 0xff006092;
};
