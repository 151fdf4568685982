#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A text button drawn on an image strip whose frame count follows from the
    strip and the button height: three frames (normal, hover, pressed), two
    (normal, pressed; hover dims to 75 %), or one (shown only while hovered).
    The translated text is drawn on top, at 6 px from the left and the top for
    a button named "url", else centred. Uses the white skin.
    Threading: message thread. */
class FXClickTextButton : public juce::TextButton
{
public:
    FXClickTextButton (juce::Button::Listener* listener, const char* data, int size);
    ~FXClickTextButton() override;

    juce::Image backgroundImage;
    /** When set, the text takes textColourOverride (unless pressed in the white skin). */
    bool hasTextColourOverride = false;
    juce::Colour textColourOverride { 0 };

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXClickTextButton)
};
