#pragma once

#include "QNMidiKeyboard.h"

#include <memory>

/** The viewport of the on-screen keyboard: holds (and owns) the keyboard,
    applies the skin's geometry and draws the octave numbers under the C keys.
    Threading: message thread only. */
class QNMidiKeyboardComponent : public juce::Viewport
{
public:
    /** Takes the keyboard over; it is deleted with the viewport. */
    QNMidiKeyboardComponent (const juce::String& name, std::unique_ptr<QNMidiKeyboard> keyboard);
    ~QNMidiKeyboardComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;

    /** Reloads the keyboard's skin, places the viewport at the skin's y and
        height and scrolls the keyboard to its start. */
    void setSkin (int skin);

    QNMidiKeyboard& getKeyboard() noexcept { return *keyboard; }

    /** The octave numbers' texts and rectangles, as paint draws them. */
    struct OctaveLabel
    {
        juce::String text;
        juce::Rectangle<int> area;
    };
    juce::Array<OctaveLabel> octaveLabels() const;

private:
    std::unique_ptr<QNMidiKeyboard> keyboard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNMidiKeyboardComponent)
};
