#pragma once

#include "QNHostClickButton.h"

#include <functional>

namespace quadrel
{
/** One key of the on-screen keyboard: lit while the mouse holds it or its
    note sounds from the computer keyboard; calls back on every press and
    release. A key without callback is a gap: it draws its whole picture and
    does nothing. Threading: message thread. */
class QNKeyboardButton : public QNHostClickButton
{
public:
    /** The listener argument is not used: the key reports through callback. */
    QNKeyboardButton (juce::Button::Listener* unused, const void* imageData, int imageSize, const juce::String& text,
                      std::function<void (QNKeyboardButton*)> callback);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

    /** Called with the key on every mouse down and up; empty for a gap. */
    std::function<void (QNKeyboardButton*)> callback;
};
} // namespace quadrel
