#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

class QNRiffEditContext;

/** The dice: fills the riff being edited with a random one-measure figure over
    one chord, either an arpeggio of single string notes (styles 0 and 1,
    "Arp1", "Arp2") or a rhythm of chord strums with their string notes (styles
    2 and 3, "Strum1", "Strum2"), and repeats that measure over the whole riff.

    The rhythm comes from fixed step weights per style and time signature, the
    notes from the chord's preset voicing and, for strums, from the strings the
    strummer's velocity window lets sound. Every draw comes from the shared
    generator (QNUtility::nextRandom), so a fixed generator state gives the same
    riff every time.

    The settings are written by the parameter dispatch from whatever thread sets
    the dice parameters, and read by dice() on the message thread: each is an
    atomic, and the key and the semitone flags that follow it change together
    under a lock that is held for a few instructions only.

    Threading: dice() and selectScaleRow() on the message thread; the setters
    and getters on any thread.
*/
class QNDiceGenerator
{
public:
    QNDiceGenerator();

    //==============================================================================
    /** Number of notes 1..17 (parameter "R-Dice Numbers" + 1); 17 draws the count. */
    std::atomic<int> diceNotes { 6 };
    /** Chord style 0..3: 0 "Arp1", 1 "Arp2", 2 "Strum1", 3 "Strum2". */
    std::atomic<int> diceStyle { 0 };
    /** +- velocity range 0..50 (parameter "R-Dice Vel Var" times 5). */
    std::atomic<int> diceVelocityVariation { 30 };
    /** Parameter "R-Dice Record"; kept for the page, the dice does not read it. */
    std::atomic<bool> diceRecord { true };

    /** The chord root as a NOTE_NAMES index (0..11). */
    int getDiceKey() const noexcept;
    /** The chosen row of the scale table; below 30 it is also a CHORD_TYPE_NAMES index. */
    int getDiceScaleIndex() const noexcept;
    /** The chosen row's name. */
    juce::String getDiceScaleName() const;
    /** The chosen row's semitone flags, rotated to the key. */
    std::array<bool, 12> getDiceScaleFlags() const noexcept;

    /** Sets the chord root. When it differs from the current key the semitone flags
        turn by the difference (flag i moves to (i + key - old key + 12) mod 12).
        Keys outside 0..11 are ignored. Any thread. */
    void setDiceScaleKey (int key);

    /** What the dice panel does when a row of the scale table is picked: takes the
        row's index, name and flags (rows 0..119; others are ignored), then turns
        the flags to the key in force. Message thread. */
    void selectScaleRow (int row);

    //==============================================================================
    /** Replaces the riff of the context with a new random figure. Returns false
        (and changes nothing) when the context has no riff, or its time signature
        or grid cannot be used. The caller records the edit (undo history and
        hand-off to the audio thread), restarts a playing riff and tells the riff
        page. Message thread. */
    bool dice (QNRiffEditContext& context);

    /** Where the dice draws from; QNUtility::nextRandom unless replaced (tests). */
    std::function<uint64_t()> nextRandom;

    //==============================================================================
    /** Step weights [style][time signature][step]; step 0 is always 0 (the first
        note is placed there by rule) and entries beyond a measure are 0. */
    static const std::array<std::array<std::array<int, 32>, 11>, 4> diceStepWeightsForZuvaza_;

    /** Weights of the note counts 1..16 when the count is drawn (sum 168). */
    static const std::array<int, 16> diceNoteCountWeights_;

    /** Number of styles. */
    static constexpr int numStyles = 4;

private:
    uint64_t draw();
    int drawStep (const std::array<int, 32>& weights, int measureSteps, const std::array<bool, 32>& taken);

    mutable juce::SpinLock keyLock;
    int diceKey = 0;
    int diceScaleIndex = 12;
    juce::String diceScaleName;
    std::array<bool, 12> diceScaleFlags {};
};
