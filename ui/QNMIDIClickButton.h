#pragma once

#include "QNClickButton.h"

class QNPluginController;

/** A button that sounds a note while it is held: a press queues a note-on
    (velocity 80) for the audio thread through the controller, the release the
    matching note-off.

    Every note-on that was queued is matched by exactly one note-off for the
    same note, also when the button (or its page) is disabled while held, when
    the owner changes the note meanwhile, or when the button is destroyed while
    held; a note-on the queue refused owes nothing. A disabled button queues no
    note-on. All events go out on channel 0.
    Threading: message thread. */
class QNMIDIClickButton : public QNClickButton
{
public:
    /** The channel of every event the button queues. */
    static constexpr int channel = 0;
    static constexpr int velocity = 80;

    QNMIDIClickButton (QNPluginController* controller, int note, const char* data, int size);
    ~QNMIDIClickButton() override;

    QNPluginController* controller = nullptr;
    /** Its low seven bits are the MIDI note number. */
    int note = 0;

    /** True while a note-on is queued whose note-off is still owed. */
    bool isNoteOwed() const noexcept { return owedNote >= 0; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void enablementChanged() override;

private:
    bool push (juce::uint8 status, int noteNumber);
    void releaseOwedNote();

    int owedNote = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNMIDIClickButton)
};
