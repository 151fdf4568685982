#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A slider that may override the skin's text-slider font and colour.
    Threading: message thread. */
class QNTextSliderBase : public juce::Slider
{
public:
    QNTextSliderBase();
    ~QNTextSliderBase() override;

    void setTextFont (const juce::Font& f)   { font = f; fontOverride = true; repaint(); }
    void setTextColour (juce::Colour c)      { colour = c; colourOverride = true; repaint(); }

    /** The font and colour to draw with: the overrides, else the skin's (the dark
        skin or one derived from it), else a default. */
    juce::Font effectiveFont();
    juce::Colour effectiveColour();

    bool colourOverride = false;
    bool fontOverride = false;
    juce::Font font;
    juce::Colour colour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNTextSliderBase)
};
