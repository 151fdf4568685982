#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <atomic>
#include <vector>

/** The on-screen keyboard of notes 24 to 107: every key drawn from an image
    whose mark tells the key's role in the current playing situation, the
    tooltip of the key under the pointer, and notes played by clicking and
    dragging (JUCE's mouse handling, into the keyboard state it is given).

    Key colour classes index both image sets: 0 blue mark, 1 plain, 2 amber
    mark, 3 green mark, 4 red mark (each a strip of the resting key above the
    held key), 5 plain with no held look. A key's class follows colourMode
    (0 normal, 1 natural harmonic selected, 2 capo setting pending, 3 strum
    mode) and the key types of the table it is given.

    Four skins (keyboardSkin 0..3) change the images and the key geometry.

    Notes the mouse or the computer keys still hold when the keyboard goes are
    released, so that no note hangs after the editor closes.

    Threading: message thread only. capoLogicSwitch may be written on any
    thread (it is read as the atomic it is). */
class QNMidiKeyboard : public juce::MidiKeyboardComponent,
                       public juce::TooltipClient
{
public:
    /** The nine key types, indices of the key type table. */
    enum KEY_TYPE
    {
        effectKeys = 0,
        keySwitches = 1,
        playableRange = 2,
        harmonicRange = 3,
        capoKeys = 4,
        strumKeySwitches = 5,
        strumStrokeKeys = 6,
        strumChordKeys = 7,
        strumPatternKeys = 8,
        numKeyTypes = 9
    };

    /** One note (last == first) or an inclusive range of notes. */
    struct KeyGroup
    {
        int first = 0;
        int last = 0;
    };

    /** The groups of every key type, ascending within a type. */
    using KeyTypeTable = std::array<std::vector<KeyGroup>, numKeyTypes>;

    static constexpr int lowestKey = 24;
    static constexpr int highestKey = 107;
    static constexpr int numKeys = highestKey - lowestKey + 1;
    /** An octave is this wide on screen, whatever the key width. */
    static constexpr int octaveWidth = 140;

    /** Key starts within an octave by pitch class: skins 0, 1 and 2, and skin 3. */
    static const int keyPosControlKeys_[12];
    static const int keyPosBlackKeys_[12];
    /** White-key shape variant by pitch class (-1 for black keys), skin 1. */
    static const int whiteKeyType_[12];
    /** The same for the dark skin (pitch classes 0 and 1 use variant 0). */
    static const int darkWhiteKeyType_[12];

    /** Geometry of a skin. */
    struct SkinGeometry
    {
        int viewportY, viewportHeight, keyboardHeight;
        float blackLength, blackWidth;
    };
    /** The geometry of a skin; any value outside 1..3 is skin 0. */
    static SkinGeometry geometryOf (int skin) noexcept;

    /** tooltips (84 entries, note 24 first), capoLogicSwitch, keyboardSkin and
        keyTypes are kept, not owned, and must outlive the keyboard. */
    QNMidiKeyboard (juce::MidiKeyboardState& state, Orientation orientation, const juce::String* tooltips,
                    const std::atomic<int>* capoLogicSwitch, const int* keyboardSkin, const KeyTypeTable* keyTypes);
    ~QNMidiKeyboard() override;

    void mouseMove (const juce::MouseEvent&) override;
    void drawWhiteNote (int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour noteFillColour) override;
    juce::String getWhiteNoteText (int note) override;
    juce::Range<float> getKeyPosition (int note, float keyWidth) const override;
    juce::String getTooltip() override;
    /** Draws the keys whose state changed, then stops: JUCE's own poll of the
        state runs 20 times a second, changed or not; here it runs only after the
        state reported a note and ends once it has drawn it. */
    void timerCallback() override;
    /** True while the poll of the state runs (a change not yet drawn). */
    bool isPollingState() noexcept { return statePoll().isTimerRunning(); }

    /** Draws one key from its image, unscaled. */
    void drawNote (int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isWhite);
    /** The key colour class 0..5 of a note in the current colour mode. */
    int noteColour (int note) const;
    /** True when the note belongs to the key type. */
    bool isKeyType (KEY_TYPE type, int note) const;
    /** Loads the images and geometry of the current skin. */
    void skinChanged();

    /** Shows another tooltip table; entries from index translatedFrom on are
        translated when shown, the others show as they are. */
    void setTooltipTable (const juce::String* table, int translatedFrom);

    static bool isBlackKey (int note) noexcept;

    /** The skin whose images are loaded. */
    int getLoadedSkin() const noexcept { return loadedSkin; }

    std::array<juce::Array<juce::Image>, 6> whiteKeyImages;
    std::array<juce::Image, 6> blackKeyImages;
    int tooltipIndex = -1;
    int colourMode = 0;
    const juce::String* tooltipTexts = nullptr;
    /** Entries of tooltipTexts from this index on are translation keys. */
    int tooltipTranslatedFrom = 0;
    const std::atomic<int>* capoLogicSwitch = nullptr;
    const int* keyboardSkin = nullptr;
    const KeyTypeTable* keyTypes = nullptr;

private:
    /** Starts the state poll when a note of the state changes. */
    struct StateWatch : juce::MidiKeyboardState::Listener
    {
        explicit StateWatch (QNMidiKeyboard& k) : keyboard (k) {}
        void handleNoteOn (juce::MidiKeyboardState*, int, int, float) override { keyboard.wakeStatePoll(); }
        void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override { keyboard.wakeStatePoll(); }
        QNMidiKeyboard& keyboard;
    };

    /** JUCE's poll of the keyboard state (a private base of the JUCE keyboard). */
    juce::Timer& statePoll() noexcept;
    void wakeStatePoll();

    juce::MidiKeyboardState& watchedState;
    StateWatch stateWatch { *this };
    int loadedSkin = 0;
    int whiteVariant (int note) const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNMidiKeyboard)
};
