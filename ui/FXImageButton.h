#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A picture that can be clicked: draws its image at the origin in every
    state. Built from image data, it tells only the listeners its owner adds;
    built from a click listener alone, it is an invisible clickable area that
    tells that listener.
    Threading: message thread. */
class FXImageButton : public juce::Button
{
public:
    FXImageButton (juce::Button::Listener* listener, const char* data, int size);
    explicit FXImageButton (juce::Button::Listener* clickListener);
    ~FXImageButton() override;

    juce::Image image;

protected:
    void clicked() override;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    juce::Button::Listener* clickListener = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXImageButton)
};
