#pragma once

#include "QNHostImageControl.h"

namespace quadrel
{
/** A push button drawn from a two-frame picture (the lower frame while held
    or lit), with an optional text. Threading: message thread. */
class QNHostClickButton : public juce::Button,
                      public QNHostImageControl
{
public:
    /** A button with an empty name; listener may be null. */
    QNHostClickButton (juce::Button::Listener* listener, const void* imageData, int imageSize, const juce::String& text);

    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

    /** Draws the lower frame as if held (keys sounding from the computer keyboard). */
    bool lit = false;
    /** The text's justification flags. */
    int textJustification = juce::Justification::centred;
};
} // namespace quadrel
