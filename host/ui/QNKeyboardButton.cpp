/*
 * Keeps a key's lit flag in step with the mouse and reports both edges through one callback, which
 * gets the key itself.
 */
#include "QNKeyboardButton.h"

namespace quadrel
{
QNKeyboardButton::QNKeyboardButton (juce::Button::Listener*, const void* imageData, int imageSize,
                                    const juce::String& text, std::function<void (QNKeyboardButton*)> onKey)
    : QNHostClickButton (nullptr, imageData, imageSize, text), callback (std::move (onKey))
{
    if (callback == nullptr)
        setMouseCursor (juce::MouseCursor::NormalCursor);
}

void QNKeyboardButton::mouseDown (const juce::MouseEvent& e)
{
    // Set before the callback runs, so that the callback meets the key in its new state.
    lit = true;
    QNHostClickButton::mouseDown (e);
    if (callback != nullptr)
        callback (this);
}

void QNKeyboardButton::mouseUp (const juce::MouseEvent& e)
{
    lit = false;
    QNHostClickButton::mouseUp (e);
    if (callback != nullptr)
        callback (this);
}

void QNKeyboardButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    if (! image.isValid())
        return;
    if (callback == nullptr)
    {
        g.drawImage (image, getLocalBounds().toFloat());
        return;
    }
    g.setOpacity (isMouseOver ? 0.75f : 1.0f);
    // JUCE stops reporting a button as down once the pointer is dragged off it; lit holds until
    // the release.
    drawFrame (g, image, isButtonDown || lit, getLocalBounds());
}
} // namespace quadrel
