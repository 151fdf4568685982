/*
 * Turns JUCE's modifier state into the editing views' own flags. current() and the one-argument
 * from() both end in the two-argument overload, which works from its arguments alone and reads no
 * live key state.
 */
#include "EditModifiers.h"

EditModifiers EditModifiers::from (const juce::ModifierKeys& mods, bool fineKeyDown)
{
    EditModifiers m;
    m.alt = mods.isAltDown();
    m.shift = mods.isShiftDown();
    m.command = mods.isCommandDown();
    m.fine = fineKeyDown;
    return m;
}

EditModifiers EditModifiers::from (const juce::ModifierKeys& mods)
{
    return from (mods, juce::KeyPress::isKeyCurrentlyDown (fineKey));
}

EditModifiers EditModifiers::current()
{
    return from (juce::ModifierKeys::getCurrentModifiers());
}

juce::String EditModifiers::commandHint()
{
    return juce::translate ("(Ctrl + ");
}

juce::String EditModifiers::deleteHint()
{
    return juce::translate ("Delete)");
}
