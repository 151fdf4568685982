#pragma once

#include "QNKeyboardButton.h"
#include "QNRectSlider.h"
#include "QNHostStateButton.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <map>

namespace quadrel
{
class QNHostMainComponent;

/** The host's note input: one and a half octaves of image keys played with
    the mouse or, while keyboard input is on, with the computer's letter row;
    octave and velocity boxes at the right, the sustain toggle (also Tab) and
    the keyboard-input toggle at the left. Notes go on MIDI channel 1 into the
    player's MIDI message collector.

    Every release ends the note its press started, whatever the octave did in
    between; switching keyboard input off or losing the focus ends every note
    the computer keyboard holds. Velocity is 1 to 127 (a velocity of 0 would
    be a note-off). Threading: message thread. */
class QNHostKeyboard : public juce::Component,
                       public juce::Button::Listener,
                       public juce::Slider::Listener
{
public:
    /** The texts of the white keys and of the upper row (gaps empty; "[" "]" change the octave). */
    static const std::array<const char*, 11> whiteButtonText_;
    static const std::array<const char*, 12> blackButtonText_;
    /** Key text to key index. */
    static const std::map<juce::String, int> keyTextToKeyIndexMap_;
    /** Computer key code to key index. */
    static const std::map<int, int> keycodeToKeyIndexMap_;
    /** Key index to semitones above the octave's base note. */
    static const std::map<int, int> keyIndexToNoteOffsetMap_;

    /** The MIDI messages go to sink (the player's collector in the host). */
    explicit QNHostKeyboard (std::function<void (const juce::MidiMessage&)> sink);
    ~QNHostKeyboard() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;

    /** A functional key's callback. */
    void keyClicked (QNKeyboardButton* key);
    /** Starts the note of a key index and lights its key. */
    void noteOn (int keyIndex);
    /** Ends the note that key index started and unlights its key. */
    void noteOff (int keyIndex);
    /** Ends every note the computer keyboard or the mouse holds. */
    void releaseAll();

    /** Computer keyboard input (from the main component's key listener). */
    void onKeyPressed (const juce::KeyPress& key);
    void onKeyStateChanged (bool isKeyDown);

    /** The note key index plays at the current octave. */
    int noteFor (int keyIndex) const;

    /** Called with the keyboard-input toggle's new state. */
    std::function<void (bool)> onStateChanged;

    int octave = 2;
    std::unique_ptr<QNHostStateButton> inputToggle;
    std::unique_ptr<QNRectSlider> octaveSlider, velocitySlider;
    std::unique_ptr<QNHostStateButton> sustainButton;
    juce::Array<juce::KeyPress> heldKeys;
    bool keyboardInputEnabled = false;
    juce::OwnedArray<QNKeyboardButton> blackKeys, whiteKeys;

private:
    QNKeyboardButton* keyFor (int keyIndex) const;
    void send (const juce::MidiMessage&);
    void changeOctave (int delta);
    void sendSustain (bool on);

    std::function<void (const juce::MidiMessage&)> sink;
    std::array<int, 21> sounding; // the note each key index started, -1 when silent
};
} // namespace quadrel
