/*
 * Turns clicks on image keys and presses on the computer keyboard into MIDI messages for the sink.
 * Both paths meet in noteOn and noteOff, which work on a key index: 0 to 10 for the white keys, 11
 * plus the slot for the upper row. The sounding array remembers the note each index started, so a
 * release does not depend on the current octave. Mouse clicks arrive through keyClicked, which
 * reads the key's lit flag; computer keys pass through heldKeys, which drops repeats and is polled
 * when a key goes up.
 */
#include "QNHostKeyboard.h"

#include "QNHostLookAndFeel.h"
#include "QuadrelRes.h"

namespace quadrel
{
const std::array<const char*, 11> QNHostKeyboard::whiteButtonText_ = { "A", "S", "D", "F", "G", "H",
                                                                       "J", "K", "L", ";", "'" };
// The position in this table matters: slot plus 11 is the key index, so the empty gaps have to
// stay. "W" in slot 1 is index 12.
const std::array<const char*, 12> QNHostKeyboard::blackButtonText_ = { "", "W", "E", "", "T", "Y",
                                                                       "U", "", "O", "P", "[", "]" };

// The brackets are left out because they change the octave and play no note; keyClicked and
// onKeyPressed treat them apart.
const std::map<juce::String, int> QNHostKeyboard::keyTextToKeyIndexMap_ = {
    { "A", 0 },  { "S", 1 },  { "D", 2 },  { "F", 3 },  { "G", 4 },  { "H", 5 },  { "J", 6 },  { "K", 7 },  { "L", 8 },
    { ";", 9 },  { "'", 10 }, { "W", 12 }, { "E", 13 }, { "T", 15 }, { "Y", 16 }, { "U", 17 }, { "O", 19 }, { "P", 20 },
};

// Has to stay below keyTextToKeyIndexMap_: its initialiser reads that map, and statics in one
// source file are initialised in the order of their definitions.
const std::map<int, int> QNHostKeyboard::keycodeToKeyIndexMap_ = [] {
    std::map<int, int> map;
    for (const auto& [text, index] : keyTextToKeyIndexMap_)
    {
        const auto c = text[0];
        map[(int) c] = index;
        // A letter's key code can come in either case, so both are entered: 65 and 97 both lead to
        // index 0.
        if (juce::CharacterFunctions::isLetter (c))
            map[(int) juce::CharacterFunctions::toLowerCase (c)] = index;
    }
    return map;
}();

// Indices 11, 14 and 18 are the gaps of the upper row. They have no entry, and noteOn ignores an
// index without one.
const std::map<int, int> QNHostKeyboard::keyIndexToNoteOffsetMap_ = {
    { 0, 0 },  { 1, 2 },  { 2, 4 },  { 3, 5 },  { 4, 7 },  { 5, 9 },  { 6, 11 },  { 7, 12 },  { 8, 14 },
    { 9, 16 }, { 10, 17 }, { 12, 1 }, { 13, 3 }, { 15, 6 }, { 16, 8 }, { 17, 10 }, { 19, 13 }, { 20, 15 },
};

namespace
{
struct Picture
{
    const char* data = nullptr;
    int size = 0;
};

Picture picture (const juce::String& id)
{
    Picture p;
    p.data = QuadrelRes::getNamedResource (id.toRawUTF8(), p.size);
    return p;
}

// The resource name carries the character code in hex: "A" is 65 and gives key_41_png, ";" gives
// key_3b_png.
Picture keyPicture (const juce::String& text)
{
    if (text.isEmpty())
        return picture ("key_gap_png");
    return picture ("key_" + juce::String::toHexString ((int) (unsigned char) text[0]) + "_png");
}

// These are positions in blackKeys, not key indices.
constexpr int octaveDownSlot = 10, octaveUpSlot = 11;
} // namespace

QNHostKeyboard::QNHostKeyboard (std::function<void (const juce::MidiMessage&)> midiSink) : sink (std::move (midiSink))
{
    setComponentID ("keyboard");
    // Silence is -1 because 0 is a valid MIDI note number.
    sounding.fill (-1);

    const auto lamp = picture ("input_toggle_png");
    inputToggle = std::make_unique<QNHostStateButton> (this, lamp.data, lamp.size, juce::String());
    inputToggle->setComponentID ("keyboardInputToggle");
    addAndMakeVisible (*inputToggle);

    const auto pedal = picture ("sustain_png");
    sustainButton = std::make_unique<QNHostStateButton> (this, pedal.data, pedal.size, juce::String());
    sustainButton->setComponentID ("sustainButton");
    addAndMakeVisible (*sustainButton);

    auto onKey = [this] (QNKeyboardButton* key) { keyClicked (key); };
    // The gaps become buttons too, so that a slot number is also the position in blackKeys. They
    // get an empty callback and never reach keyClicked.
    for (int slot = 0; slot < (int) blackButtonText_.size(); ++slot)
    {
        const juce::String text (blackButtonText_[(size_t) slot]);
        const auto image = keyPicture (text);
        auto* key = blackKeys.add (new QNKeyboardButton (nullptr, image.data, image.size, text,
                                                         text.isEmpty() ? std::function<void (QNKeyboardButton*)>() : onKey));
        addAndMakeVisible (key);
    }
    for (const auto* text : whiteButtonText_)
    {
        const auto image = keyPicture (text);
        auto* key = whiteKeys.add (new QNKeyboardButton (nullptr, image.data, image.size, text, onKey));
        key->setComponentID (juce::String ("key") + text);
        addAndMakeVisible (key);
    }

    const auto octaveImage = picture ("octave_bg_png");
    octaveSlider = std::make_unique<QNRectSlider> (this, -2.0, 6.0, 1.0, octaveImage.data, octaveImage.size, false);
    // Has to agree with the starting value of octave, since nothing is notified here.
    octaveSlider->setValue (2.0, juce::dontSendNotification);
    octaveSlider->setComponentID ("octaveSlider");
    addAndMakeVisible (*octaveSlider);

    // A note-on with velocity 0 is a note-off: the box starts at 1.
    const auto velocityImage = picture ("velocity_bg_png");
    velocitySlider = std::make_unique<QNRectSlider> (this, 1.0, 127.0, 1.0, velocityImage.data, velocityImage.size, false);
    velocitySlider->setValue (90.0, juce::dontSendNotification);
    velocitySlider->setComponentID ("velocitySlider");
    addAndMakeVisible (*velocitySlider);

    setLookAndFeel (&QNHostLookAndFeel::getDefault());
}

QNHostKeyboard::~QNHostKeyboard()
{
    setLookAndFeel (nullptr);
}

void QNHostKeyboard::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff4b4b4b));
    g.drawRect (0, 0, 515, 87, 1);
    g.setColour (juce::Colour (0xff3c3c3c));
    g.fillRect (1, 1, 513, 85);
}

// Both rows step by 38 pixels and the white row starts 11 further right, so white key i sits
// between upper slots i and i + 1: "A" starts at 67, the gap before it at 56 and "W" at 94.
void QNHostKeyboard::resized()
{
    const int h = getHeight();
    sustainButton->setBounds (7, 7, 44, 34);
    inputToggle->setBounds (3, h - 40, 32, 32);
    for (int i = 0; i < blackKeys.size(); ++i)
        blackKeys[i]->setBounds (56 + 38 * i, 7, 33, 34);
    for (int i = 0; i < whiteKeys.size(); ++i)
        whiteKeys[i]->setBounds (67 + 38 * i, 46, 33, 34);
    octaveSlider->setBounds (516, 0, 97, 43);
    velocitySlider->setBounds (516, 44, 97, 43);
}

void QNHostKeyboard::send (const juce::MidiMessage& message)
{
    auto m = message;
    // The MIDI collector places messages by a time in seconds on this same counter, so 1500 ms
    // becomes 1.5. The argument is const, hence the stamped copy.
    m.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
    if (sink != nullptr)
        sink (m);
}

QNKeyboardButton* QNHostKeyboard::keyFor (int keyIndex) const
{
    if (keyIndex >= 0 && keyIndex <= 10)
        return whiteKeys[keyIndex];
    // Index 12 gives slot 1, the "W" key. An index past the last slot falls through to null, which
    // callers check for.
    if (keyIndex >= 11 && keyIndex - 11 < blackKeys.size())
        return blackKeys[keyIndex - 11];
    return nullptr;
}

// At octave 2 "A" is 2 * 12 + 0 + 24 = 48. The octave limits of -2 and 6 give notes from 0 to 113,
// so within them the mask changes nothing. An index without an offset counts as offset 0.
int QNHostKeyboard::noteFor (int keyIndex) const
{
    const auto offset = keyIndexToNoteOffsetMap_.find (keyIndex);
    return (octave * 12 + (offset != keyIndexToNoteOffsetMap_.end() ? offset->second : 0) + 24) & 127;
}

void QNHostKeyboard::noteOn (int keyIndex)
{
    if (keyIndex < 0 || keyIndex >= (int) sounding.size() || keyIndexToNoteOffsetMap_.count (keyIndex) == 0)
        return;

    // A key that still sounds is ended first, so no note is left without its release.
    if (sounding[(size_t) keyIndex] >= 0)
        send (juce::MidiMessage::noteOff (1, sounding[(size_t) keyIndex], (juce::uint8) 80));

    const int note = noteFor (keyIndex);
    const int velocity = juce::jlimit (1, 127, (int) velocitySlider->getValue());
    send (juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity));
    // Keeps the note as sent: "A" pressed at octave 2 stores 48, and its release sends 48 even if
    // noteFor would by then return 60.
    sounding[(size_t) keyIndex] = note;

    // A key pressed with the mouse is already lit when it gets here; this lights the keys played
    // from the computer keyboard.
    if (auto* key = keyFor (keyIndex); key != nullptr && ! key->lit)
    {
        key->lit = true;
        key->repaint();
    }
}

void QNHostKeyboard::noteOff (int keyIndex)
{
    if (keyIndex < 0 || keyIndex >= (int) sounding.size())
        return;
    // The entry is cleared as it is read, so a second release of the same key sends nothing.
    if (const int note = std::exchange (sounding[(size_t) keyIndex], -1); note >= 0)
        send (juce::MidiMessage::noteOff (1, note, (juce::uint8) 80));

    if (auto* key = keyFor (keyIndex); key != nullptr && key->lit)
    {
        key->lit = false;
        key->repaint();
    }
}

// Walks sounding and not heldKeys, so notes started with the mouse end as well. The octave keys
// have no entry in sounding and are unlit separately.
void QNHostKeyboard::releaseAll()
{
    heldKeys.clear();
    for (int i = 0; i < (int) sounding.size(); ++i)
        if (sounding[(size_t) i] >= 0)
            noteOff (i);
    for (auto* key : { blackKeys[octaveDownSlot], blackKeys[octaveUpSlot] })
        if (key != nullptr && key->lit)
        {
            key->lit = false;
            key->repaint();
        }
}

// The limits match the range of octaveSlider. The slider is set without notification because
// octave already holds the new value.
void QNHostKeyboard::changeOctave (int delta)
{
    octave = juce::jlimit (-2, 6, octave + delta);
    octaveSlider->setValue (octave, juce::dontSendNotification);
    octaveSlider->repaint();
}

void QNHostKeyboard::keyClicked (QNKeyboardButton* key)
{
    // White keys are not in blackKeys, so indexOf gives -1 and they go on to the lookup by text.
    const int slot = blackKeys.indexOf (key);
    if (slot == octaveUpSlot || slot == octaveDownSlot)
    {
        if (key->lit) // mouse down
            changeOctave (slot == octaveUpSlot ? 1 : -1);
        return;
    }

    const auto found = keyTextToKeyIndexMap_.find (key->getButtonText());
    if (found == keyTextToKeyIndexMap_.end())
        return;
    if (key->lit)
        noteOn (found->second);
    else
        noteOff (found->second);
}

void QNHostKeyboard::sendSustain (bool on)
{
    // Controller 64 is the sustain pedal in the MIDI standard; 127 is fully down and 0 is up.
    send (juce::MidiMessage::controllerEvent (1, 64, on ? 127 : 0));
}

void QNHostKeyboard::buttonClicked (juce::Button* button)
{
    if (button == sustainButton.get())
    {
        sendSustain (sustainButton->getToggleState());
    }
    else if (button == inputToggle.get())
    {
        keyboardInputEnabled = inputToggle->getToggleState();
        // With input off, onKeyStateChanged returns at once and would miss the release of a key
        // still held, so the notes have to end here.
        if (! keyboardInputEnabled)
            releaseAll();
        if (onStateChanged != nullptr)
            onStateChanged (keyboardInputEnabled);
    }
}

void QNHostKeyboard::sliderValueChanged (juce::Slider* slider)
{
    // The velocity box needs no case here, as noteOn reads its value at each press.
    if (slider == octaveSlider.get())
        octave = juce::jlimit (-2, 6, (int) slider->getValue());
}

void QNHostKeyboard::onKeyPressed (const juce::KeyPress& key)
{
    if (! keyboardInputEnabled)
        return;

    const int code = key.getKeyCode();
    if (code == juce::KeyPress::tabKey)
    {
        const bool on = ! sustainButton->getToggleState();
        sendSustain (on);
        // The pedal message has gone out already; a notification would run buttonClicked and send
        // it again.
        sustainButton->setToggleState (on, juce::dontSendNotification);
        return;
    }
    // Handled before the repeat check and never put in heldKeys, so each repeat of a held bracket
    // moves the octave one step further, up to the limit. onKeyStateChanged finds these keys by
    // their lit flag.
    if (code == '[' || code == ']')
    {
        auto* octaveKey = blackKeys[code == '[' ? octaveDownSlot : octaveUpSlot];
        octaveKey->lit = true;
        octaveKey->repaint();
        changeOctave (code == '[' ? -1 : 1);
        return;
    }

    for (const auto& held : heldKeys)
        if (held.getKeyCode() == code)
            return; // key repeat

    const auto found = keycodeToKeyIndexMap_.find (code);
    if (found == keycodeToKeyIndexMap_.end())
        return;
    noteOn (found->second);
    heldKeys.add (key);
}

// JUCE does not say which key changed, so on a key-up every held key is polled and those no longer
// down are released.
void QNHostKeyboard::onKeyStateChanged (bool isKeyDown)
{
    if (! keyboardInputEnabled || isKeyDown)
        return;

    const auto mods = juce::ModifierKeys::getCurrentModifiersRealtime();
    const bool modifier = mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown();
    auto stillDown = [modifier] (int code)
    {
        // While a modifier is down every held key counts as released, so its note ends.
        if (modifier)
            return false;
        if (juce::KeyPress::isKeyCurrentlyDown (code))
            return true;
        const auto c = (juce::juce_wchar) code;
        // The stored code may be in the other case from the one the platform reports as down, so
        // for 97 both 65 and 97 are asked.
        if (juce::CharacterFunctions::isLetter (c))
            return juce::KeyPress::isKeyCurrentlyDown ((int) juce::CharacterFunctions::toUpperCase (c))
                   || juce::KeyPress::isKeyCurrentlyDown ((int) juce::CharacterFunctions::toLowerCase (c));
        return false;
    };

    for (auto [slot, code] : { std::pair<int, int> { octaveUpSlot, ']' }, std::pair<int, int> { octaveDownSlot, '[' } })
    {
        auto* octaveKey = blackKeys[slot];
        if (octaveKey->lit && ! stillDown (code))
        {
            octaveKey->lit = false;
            octaveKey->repaint();
        }
    }

    // The index moves on only past an entry that stays. With A, S and D held and S let go,
    // removing entry 1 brings D to position 1, where it is checked next.
    for (int i = 0; i < heldKeys.size();)
    {
        const int code = heldKeys.getReference (i).getKeyCode();
        if (stillDown (code))
        {
            ++i;
            continue;
        }
        const auto found = keycodeToKeyIndexMap_.find (code);
        if (found != keycodeToKeyIndexMap_.end())
            noteOff (found->second);
        heldKeys.remove (i);
    }
}
} // namespace quadrel
