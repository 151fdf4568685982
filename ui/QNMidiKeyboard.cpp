/*
 * Draws and sizes the piano keys from skin images and finds the key under the pointer. skinChanged
 * loads the images by colour class and records loadedSkin, which getKeyPosition, whiteVariant and
 * drawNote then follow. When a key is painted, noteColour turns the note, colourMode and the key
 * type table into the class that picks its image. Note changes reach wakeStatePoll through the
 * listener, and the timer it starts stops itself after one pass.
 */
#include "QNMidiKeyboard.h"

#include "BinaryDataCommon.h"

// The white entries step by 20, so seven keys fill octaveWidth (140). The black entries are read
// for skin 1 only; skins 0 and 2 derive black starts from the white key to the left.
const int QNMidiKeyboard::keyPosControlKeys_[12] = { 0, 11, 20, 35, 40, 60, 71, 80, 93, 100, 115, 120 };
const int QNMidiKeyboard::keyPosBlackKeys_[12] = { 0, 12, 20, 36, 40, 60, 72, 80, 94, 100, 116, 120 };
const int QNMidiKeyboard::whiteKeyType_[12] = { 0, -1, 1, -1, 2, 0, -1, 4, -1, 5, -1, 2 };
const int QNMidiKeyboard::darkWhiteKeyType_[12] = { 0, 0, 1, 0, 2, 0, 0, 4, 0, 5, 0, 2 };

namespace
{
/** Resource numbers of the key images by skin: white classes 0..5 (the first
    of six shape variants in skins 1 and 3), black classes 0..5. */
struct SkinImages
{
    int white[6];
    int black[6];
    int variants;
};

// Variants sit at consecutive numbers: class 0 of skin 1 loads 280 to 285 for white keys and 279
// for black.
const SkinImages skinImages[4] = {
    { { 266, 265, 267, 268, 269, 270 }, { 260, 259, 261, 262, 263, 264 }, 1 },
    { { 280, 301, 308, 287, 294, 273 }, { 279, 300, 307, 286, 293, 272 }, 6 },
    { { 317, 323, 325, 319, 321, 315 }, { 316, 322, 324, 318, 320, 314 }, 1 },
    { { 334, 355, 362, 341, 348, 327 }, { 333, 354, 361, 340, 347, 326 }, 6 },
};

// An unknown number yields a null image, for which drawNote draws nothing.
juce::Image keyImage (int number)
{
    int size = 0;
    const auto name = "temp_binary_data_" + juce::String (number);
    const char* data = BinaryDataCommon::getNamedResource (name.toRawUTF8(), size);
    return data != nullptr ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
}

int skinIndex (const int* skin) noexcept
{
    const int s = skin != nullptr ? *skin : 0;
    return s >= 1 && s <= 3 ? s : 0;
}
} // namespace

QNMidiKeyboard::SkinGeometry QNMidiKeyboard::geometryOf (int skin) noexcept
{
    switch (skin)
    {
        case 1: return { 153, 133, 102, 134.0f / 204.0f, 0.65f };
        case 2: return { 156, 130, 99, 126.0f / 198.0f, 1.0f };
        case 3: return { 153, 133, 98, 126.0f / 196.0f, 0.5555556f };
        default: return { 204, 82, 43, 0.4f, 0.75f };
    }
}

QNMidiKeyboard::QNMidiKeyboard (juce::MidiKeyboardState& state, Orientation orientation, const juce::String* tooltips,
                                const std::atomic<int>* capoLogic, const int* skin, const KeyTypeTable* types)
    : juce::MidiKeyboardComponent (state, orientation),
      tooltipTexts (tooltips),
      capoLogicSwitch (capoLogic),
      keyboardSkin (skin),
      keyTypes (types),
      watchedState (state)
{
    // The state is drawn as it is at each paint; later changes start the poll.
    statePoll().stopTimer();
    watchedState.addListener (&stateWatch);
    setKeyWidth (20.0f);
    setScrollButtonsVisible (false);
    setAvailableRange (lowestKey, highestKey);
    setLowestVisibleKey (lowestKey);
    // The images carry the whole look.
    setColour (textLabelColourId, juce::Colours::black);
    setColour (whiteNoteColourId, juce::Colours::transparentBlack);
    for (int id : { (int) blackNoteColourId, (int) keySeparatorLineColourId, (int) mouseOverKeyOverlayColourId,
                    (int) keyDownOverlayColourId, (int) upDownButtonBackgroundColourId, (int) upDownButtonArrowColourId,
                    (int) shadowColourId })
        setColour (id, juce::Colours::transparentWhite);
    skinChanged();
    tooltipIndex = -1;
    colourMode = 0;
}

QNMidiKeyboard::~QNMidiKeyboard()
{
    // Unhooked first, so the note-offs sent by the clearing below no longer start the timer of a
    // keyboard being destroyed.
    watchedState.removeListener (&stateWatch);
    // Releases every note the mouse or the computer keys still hold: a key held
    // while the editor closes must not keep sounding.
    clearKeyMappings();
}

bool QNMidiKeyboard::isBlackKey (int note) noexcept
{
    return juce::MidiMessage::isMidiNoteBlack (note);
}

void QNMidiKeyboard::mouseMove (const juce::MouseEvent& e)
{
    juce::MidiKeyboardComponent::mouseMove (e);
    if (! getLocalBounds().contains (e.getPosition()))
        return;
    const int note = getNoteAndVelocityAtPosition (e.position).note;
    const int index = note - lowestKey;
    // Note 60 gives index 36; a position on no key gives a negative note and clears the index.
    tooltipIndex = note >= 0 && index >= 0 && index < numKeys ? index : -1;
}

juce::Timer& QNMidiKeyboard::statePoll() noexcept
{
    // The timer is a private base of juce::MidiKeyboardComponent; the explicit
    // conversion to an inaccessible base is the one way to reach it.
    return *(juce::Timer*) static_cast<juce::MidiKeyboardComponent*> (this);
}

void QNMidiKeyboard::wakeStatePoll()
{
    // The state's notes arrive on the message thread (see QNMidiKeyboardState);
    // the first change starts the poll, later ones are drawn by the same run.
    if (! statePoll().isTimerRunning())
        statePoll().startTimerHz (20);
}

void QNMidiKeyboard::timerCallback()
{
    // The base call compares the state with the keys as drawn and repaints the differences, so
    // several notes arriving within one interval need just one pass.
    juce::MidiKeyboardComponent::timerCallback();
    statePoll().stopTimer();
}

juce::String QNMidiKeyboard::getTooltip()
{
    if (tooltipIndex < 0 || tooltipIndex >= numKeys || tooltipTexts == nullptr)
        return {};
    const auto& text = tooltipTexts[tooltipIndex];
    if (text.isEmpty() || tooltipIndex < tooltipTranslatedFrom)
        return text;
    return juce::translate (text);
}

void QNMidiKeyboard::setTooltipTable (const juce::String* table, int translatedFrom)
{
    // The table is kept by pointer and carries no length, so it needs an entry for each of the
    // numKeys keys.
    tooltipTexts = table;
    tooltipTranslatedFrom = translatedFrom;
}

bool QNMidiKeyboard::isKeyType (KEY_TYPE type, int note) const
{
    // With no table no note belongs to a type, and noteColour then returns 5 for each key.
    if (keyTypes == nullptr || type < 0 || type >= numKeyTypes)
        return false;
    for (const auto& group : (*keyTypes)[(size_t) type])
    {
        if (type == capoKeys)
        {
            // Capo groups use only their first note: one starting at 24 covers 24 to 34, or 24 to
            // 42 with the switch on.
            const int span = capoLogicSwitch != nullptr && capoLogicSwitch->load() != 0 ? 18 : 10;
            if (note >= group.first && note <= group.first + span)
                return true;
            continue;
        }
        if (note >= group.first && note <= group.last)
            return true;
    }
    return false;
}

// The order of tests decides for notes in several types: effect keys win in each mode, and key
// switches win over the ranges outside strum mode. The result indexes the image arrays, so it must
// stay within 0 to 5.
int QNMidiKeyboard::noteColour (int note) const
{
    if (isKeyType (effectKeys, note))
        return 3;
    if (colourMode == 3)
    {
        if (isKeyType (strumKeySwitches, note))
            return 0;
        if (isKeyType (strumStrokeKeys, note))
            return 1;
        if (isKeyType (strumChordKeys, note))
            return 2;
        if (isKeyType (strumPatternKeys, note))
            return 4;
        return 5;
    }
    if (isKeyType (keySwitches, note))
        return 0;
    switch (colourMode)
    {
        case 0: return isKeyType (playableRange, note) ? 1 : 5;
        case 1: return isKeyType (harmonicRange, note) ? 1 : 5;
        case 2: return isKeyType (capoKeys, note) ? 2 : 5;
        default: return 5;
    }
}

// Positions count from note 0, so callers subtract the start of the lowest key to get component
// coordinates.
juce::Range<float> QNMidiKeyboard::getKeyPosition (int note, float keyWidth) const
{
    const int octave = note / 12;
    const int pc = note % 12;
    const bool black = isBlackKey (note);
    const float octaveStart = (float) (octave * octaveWidth);
    const auto geometry = geometryOf (loadedSkin);
    float start = 0.0f, length = 0.0f;
    if (loadedSkin == 3)
    {
        start = octaveStart + (float) keyPosBlackKeys_[pc];
        length = black ? 10.0f : 20.0f;
    }
    else if (loadedSkin == 1 || ! black)
    {
        start = octaveStart + (float) keyPosControlKeys_[pc];
        length = black ? keyWidth * geometry.blackWidth : keyWidth;
    }
    else
    {
        // Skins 0 and 2 centre the black key image on the right edge of the white key before it.
        // For note 61 at key width 20 that edge is 700 + 0 + 20 = 720, and a 15 pixel image would
        // start at 712. Pitch class 0 is white, so pc - 1 stays valid.
        start = octaveStart + (float) keyPosControlKeys_[pc - 1] + keyWidth;
        if (blackKeyImages[0].isValid())
            start -= (float) ((blackKeyImages[0].getWidth() + 1) / 2);
        length = keyWidth * geometry.blackWidth;
    }
    return { start, start + juce::jmax (0.0f, length) };
}

juce::String QNMidiKeyboard::getWhiteNoteText (int note)
{
    // C keys alone carry text: 24 gives 0 and 60 gives 3.
    return note % 12 == 0 ? juce::String (note / 12 - 2) : juce::String();
}

int QNMidiKeyboard::whiteVariant (int note) const noexcept
{
    const int pc = note % 12;
    if (loadedSkin == 1)
        return juce::jmax (0, whiteKeyType_[pc]);
    if (loadedSkin == 3)
        return darkWhiteKeyType_[pc];
    return 0;
}

void QNMidiKeyboard::drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool,
                                    juce::Colour, juce::Colour)
{
    drawNote (note, g, area, isDown, true);
}

void QNMidiKeyboard::drawBlackNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool, juce::Colour)
{
    drawNote (note, g, area, isDown, false);
}

void QNMidiKeyboard::drawNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isWhite)
{
    // One image, class 0 in its first variant, sets the size for all keys of that colour, so the
    // other classes and variants must share its dimensions to be cut correctly.
    const juce::Image sizeImage = isWhite ? (whiteKeyImages[0].isEmpty() ? juce::Image() : whiteKeyImages[0].getReference (0))
                                          : blackKeyImages[0];
    const int w = sizeImage.isValid() ? sizeImage.getWidth() : 0;
    const int h = sizeImage.isValid() ? sizeImage.getHeight() / 2 : 0;
    const int colourClass = noteColour (note);
    juce::Image image;
    if (isWhite)
    {
        const auto& variants = whiteKeyImages[(size_t) colourClass];
        const int v = whiteVariant (note);
        if (v < variants.size())
            image = variants[v];
    }
    else
        image = blackKeyImages[(size_t) colourClass];
    if (! image.isValid() || w <= 0 || h <= 0)
        return;

    int x, y;
    if (loadedSkin == 3)
    {
        x = (int) area.getX();
        y = (int) area.getY();
    }
    else
    {
        x = (int) ((area.getWidth() - (float) w) * 0.5f + area.getX());
        y = (int) area.getY();
        if (isWhite)
            y += loadedSkin == 0 ? 20 : (loadedSkin == 2 ? 2 : 0);
    }
    // The lower half of the strip shows the held key; class 5 keeps the upper half even when down.
    const int sourceY = isDown && colourClass != 5 ? h : 0;
    g.drawImage (image, x, y, w, h, 0, sourceY, w, h);
}

void QNMidiKeyboard::skinChanged()
{
    // Emptied first because add appends: leftover variants of the previous skin would keep the low
    // indices.
    for (auto& a : whiteKeyImages)
        a.clear();
    for (auto& i : blackKeyImages)
        i = {};
    // The skin value is sampled here, so a change to it takes effect at the next call. This must
    // precede getKeyPosition below, which reads loadedSkin.
    loadedSkin = skinIndex (keyboardSkin);
    const auto& set = skinImages[loadedSkin];
    for (int c = 0; c < 6; ++c)
    {
        for (int v = 0; v < set.variants; ++v)
            whiteKeyImages[(size_t) c].add (keyImage (set.white[c] + v));
        blackKeyImages[(size_t) c] = keyImage (set.black[c]);
    }
    const auto geometry = geometryOf (loadedSkin);
    setBlackNoteLengthProportion (geometry.blackLength);
    setBlackNoteWidthProportion (geometry.blackWidth);
    const auto last = getKeyPosition (highestKey, getKeyWidth());
    const auto first = getKeyPosition (lowestKey, getKeyWidth());
    // Spans notes 24 to 107: 1260 - 280 = 980 pixels at key width 20, or seven octaves of 140.
    setBounds (getX(), getY(), juce::roundToInt (last.getEnd() - first.getStart()), geometry.keyboardHeight);
}
