/*
 * Scrolls the keyboard and keeps its skin, size and labels in step. resized ends in setSkin, which
 * reloads the images, sets the viewport's y and height and resets the scroll position. The octave
 * numbers are painted by the viewport itself from key positions less the scroll offset, so a
 * scroll needs a repaint.
 */
#include "QNMidiKeyboardComponent.h"

#include "QNLookAndFeelV1.h"

QNMidiKeyboardComponent::QNMidiKeyboardComponent (const juce::String& name, std::unique_ptr<QNMidiKeyboard> kb)
    : juce::Viewport (name),
      keyboard (std::move (kb))
{
    // The false leaves deletion to the unique_ptr.
    setViewedComponent (keyboard.get(), false);
}

QNMidiKeyboardComponent::~QNMidiKeyboardComponent()
{
    // Detached before the keyboard is deleted, so the viewport holds no pointer to it.
    setViewedComponent (nullptr, false);
    keyboard.reset();
}

juce::Array<QNMidiKeyboardComponent::OctaveLabel> QNMidiKeyboardComponent::octaveLabels() const
{
    juce::Array<OctaveLabel> labels;
    const int lowest = keyboard->getRangeStart();
    const int highest = keyboard->getRangeEnd();
    const float keyWidth = keyboard->getKeyWidth();
    const float lowestStart = keyboard->getKeyPosition (lowest, keyWidth).getStart();
    // Rounds up to the next C: 24 stays 24, 25 becomes 36.
    const int firstC = ((lowest + 11) / 12) * 12;
    for (int c = firstC; c <= highest; c += 12)
    {
        const float start = keyboard->getKeyPosition (c, keyWidth).getStart();
        const int x = (int) (start - lowestStart - (float) getViewPositionX());
        labels.add ({ juce::String (c / 12 - 2), { x, getHeight() - 32, (int) keyWidth, 15 } });
    }
    return labels;
}

void QNMidiKeyboardComponent::paint (juce::Graphics& g)
{
    g.setFont (QNLookAndFeelV1::widgetFontInfo_.getFont().withHeight (14.0f));
    g.setColour (juce::Colour (0xff787878));
    for (const auto& label : octaveLabels())
        g.drawText (label.text, label.area, juce::Justification::centred, false);
}

void QNMidiKeyboardComponent::resized()
{
    keyboard->setBounds (keyboard->getX(), keyboard->getY(), getWidth(), getHeight());
    juce::Viewport::resized();
    // setSkin may set a new height and so re-enter resized; the second pass finds the bounds
    // unchanged and ends. skinChanged also replaces the keyboard size set above.
    setSkin (keyboard->keyboardSkin != nullptr ? *keyboard->keyboardSkin : 0);
}

void QNMidiKeyboardComponent::scrollBarMoved (juce::ScrollBar* bar, double newRangeStart)
{
    juce::Viewport::scrollBarMoved (bar, newRangeStart);
    repaint();
}

void QNMidiKeyboardComponent::setSkin (int skin)
{
    keyboard->skinChanged();
    if (skin >= 0 && skin <= 3)
    {
        const auto geometry = QNMidiKeyboard::geometryOf (skin);
        setBounds (getX(), geometry.viewportY, getWidth(), geometry.viewportHeight);
    }
    const int lowest = keyboard->getRangeStart();
    const int x = lowest == QNMidiKeyboard::lowestKey
                      ? 0
                      : ((QNMidiKeyboard::lowestKey - lowest) / 2 + 1) * (int) keyboard->getKeyWidth();
    setViewPosition (x, 0);
    repaint();
}
