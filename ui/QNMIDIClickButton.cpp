/*
 * Turns the press and release of the button into note events pushed through the controller.
 * owedNote carries the sounding note from press to release, and destruction, disablement and the
 * next press settle it by the same route.
 */
#include "QNMIDIClickButton.h"

#include "engine/QNPluginController.h"

QNMIDIClickButton::QNMIDIClickButton (QNPluginController* pluginController, int noteNumber, const char* data, int size)
    : QNClickButton (nullptr, data, size, {}), controller (pluginController), note (noteNumber)
{
}

QNMIDIClickButton::~QNMIDIClickButton()
{
    releaseOwedNote();
}

bool QNMIDIClickButton::push (juce::uint8 status, int noteNumber)
{
    // Without a controller the push counts as refused, so a press then owes no note-off.
    if (controller == nullptr)
        return false;
    QNMidiEvent e;
    e.numBytes = 3;
    e.status = status;
    e.channel = (juce::uint8) channel;
    e.data1 = (juce::uint8) (noteNumber & 0x7f);
    e.data2 = (juce::uint8) velocity;
    e.frameOffset = -1;
    e.tailWord = 0;
    e.tailInt = -1;
    return controller->pushMidiEvent (e);
}

void QNMIDIClickButton::releaseOwedNote()
{
    if (owedNote < 0)
        return;
    // A refused note-off stays owed and is tried again at the next release,
    // disablement or destruction.
    if (push (0x80, owedNote))
        owedNote = -1;
}

void QNMIDIClickButton::mouseDown (const juce::MouseEvent& e)
{
    QNClickButton::mouseDown (e);
    // An earlier refused note-off is retried first; while it stays owed no new note starts, since
    // owedNote holds just one.
    releaseOwedNote();
    if (owedNote < 0 && isEnabled() && push (0x90, note & 0x7f))
        owedNote = note & 0x7f;
}

void QNMIDIClickButton::mouseUp (const juce::MouseEvent& e)
{
    QNClickButton::mouseUp (e);
    releaseOwedNote();
}

void QNMIDIClickButton::enablementChanged()
{
    QNClickButton::enablementChanged();
    if (! isEnabled())
        releaseOwedNote();
}
