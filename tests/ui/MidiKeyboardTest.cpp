/*
 * Checks a QNMidiKeyboard from both sides: mouse moves and presses go in through a MouseDriver
 * window, and note changes go in through the shared MidiKeyboardState. The rig owns the keyboard
 * together with the data it was built on. The tests then read back the tooltip, the held notes and
 * the polling flag.
 */
#include <gtest/gtest.h>

#include "QNMidiKeyboard.h"
#include "UiTestSupport.h"

#include <array>
#include <memory>

namespace
{
struct MouseKeyboardRig
{
    MouseKeyboardRig()
    {
        // The text carries the MIDI note number, so a tooltip tells which key it came from: index
        // 0 holds "tip " plus lowestKey.
        for (int i = 0; i < QNMidiKeyboard::numKeys; ++i)
            tips[(size_t) i] = "tip " + juce::String (i + QNMidiKeyboard::lowestKey);
        keyboard = std::make_unique<QNMidiKeyboard> (state, juce::MidiKeyboardComponent::horizontalKeyboard, tips.data(), &capoLogic,
                                                     &skin, &types);
    }

    /** Where the key of a note is, in the window's coordinates. */
    juce::Point<int> keyAt (uitest::MouseDriver& driver, int note, int y)
    {
        // Four pixels in from the key's left edge, so the point lies on the key and not on its
        // border.
        return driver.window.getLocalPoint (keyboard.get(), juce::Point<int> ((int) keyboard->getKeyStartPosition (note) + 4, y));
    }

    juce::MidiKeyboardState state;
    std::atomic<int> capoLogic { 0 };
    int skin = 1;
    QNMidiKeyboard::KeyTypeTable types;
    std::array<juce::String, QNMidiKeyboard::numKeys> tips;
    // Declared last, so it is destroyed before the state and the tables it was given by reference
    // or pointer.
    std::unique_ptr<QNMidiKeyboard> keyboard;
};
} // namespace

TEST (MidiKeyboard, TheKeyUnderThePointerGivesItsTooltipAndNoKeyGivesNone)
{
    MouseKeyboardRig rig;
    uitest::MouseDriver driver (*rig.keyboard);
    for (auto [note, y] : { std::pair { 24, 10 }, { 60, 10 }, { 61, 10 }, { 107, 90 } })
    {
        driver.move (rig.keyAt (driver, note, y));
        EXPECT_EQ (rig.keyboard->getTooltip(), "tip " + juce::String (note));
    }
    // The top of B is under the black key A#.
    driver.move (rig.keyAt (driver, 107, 10));
    EXPECT_EQ (rig.keyboard->getTooltip(), "tip 106");
    // Below the black keys the column of C sharp belongs to C.
    driver.move (rig.keyAt (driver, 61, 95));
    EXPECT_EQ (rig.keyboard->getTooltip(), "tip 60");
    // Off the keyboard the last key stays; a table without entries shows nothing.
    driver.move ({ 2, 2 });
    EXPECT_EQ (rig.keyboard->getTooltip(), "tip 60");
    rig.keyboard->setTooltipTable (nullptr, 0);
    EXPECT_EQ (rig.keyboard->getTooltip(), "");
}

TEST (MidiKeyboard, ANoteHeldByTheMouseEndsWhenTheKeyboardGoes)
{
    MouseKeyboardRig rig;
    {
        uitest::MouseDriver driver (*rig.keyboard);
        driver.press (rig.keyAt (driver, 62, 90));
        ASSERT_TRUE (rig.state.isNoteOn (1, 62));
        driver.window.removeAllChildren();
        // The button is never released: the note has to end through the keyboard's removal and
        // destruction alone.
        rig.keyboard.reset();
    }
    EXPECT_FALSE (rig.state.isNoteOn (1, 62));
}

TEST (MidiKeyboard, TheStateIsPolledOnlyBetweenANoteChangeAndItsDrawing)
{
    MouseKeyboardRig rig;
    EXPECT_FALSE (rig.keyboard->isPollingState());
    for (bool on : { true, false })
    {
        if (on)
            rig.state.noteOn (1, 64, 1.0f);
        else
            rig.state.noteOff (1, 64, 0.0f);
        EXPECT_TRUE (rig.keyboard->isPollingState());
        rig.keyboard->timerCallback();
        EXPECT_FALSE (rig.keyboard->isPollingState());
    }
}
