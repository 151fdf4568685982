#pragma once

#include "QNRiffNote.h"

#include <juce_core/juce_core.h>

#include <array>

/** A riff: a short phrase on a step grid with six string lanes, an FX lane, a
    spare lane and a chord-strum lane, plus its metadata.

    Lists 0..5 hold the string lanes (0 = lowest string), list 6 the FX notes,
    list 7 is a spare lane that this six-string instrument leaves empty, and
    list 8 the chord strums. Every list stays sorted by begin; notes with the same
    begin keep their insertion order.

    The riff owns its notes; copies are deep. Pointers to notes stay valid while
    the note stays in its list (the lists hold the notes by pointer).

    Threading: no synchronisation of its own. The edited riff lives on the message
    thread; the audio thread only ever reads a private copy handed to it.
*/
class QNRiff
{
public:
    /** Number of note lists. */
    static constexpr int numNoteLists = 9;
    /** List index of the FX lane. */
    static constexpr int fxList = 6;
    /** List index of the spare lane. */
    static constexpr int spareList = 7;
    /** List index of the chord-strum lane. */
    static constexpr int chordList = 8;
    /** Largest number of measures a riff may have. */
    static constexpr int maxMeasures = 64;
    /** Number of time signatures (valid indices are 0..numTimeSignatures - 1). */
    static constexpr int numTimeSignatures = 11;
    /** Number of quantize steps (valid indices are 0..numQuantizes - 1). */
    static constexpr int numQuantizes = 7;

    QNRiff() = default;
    QNRiff (const QNRiff& other);
    QNRiff& operator= (const QNRiff& other);
    ~QNRiff() = default;

    /** Sets the saved flag. Saving strips every trailing "*" from the name; marking
        unsaved appends one "*" unless the name already ends with one. */
    void setSaveState (bool isSaved);

    /** Removes every note. Returns true (and marks the riff unsaved) when something
        was removed; otherwise the riff ends up marked saved and false is returned. */
    bool clear();

    /** True when every field and every note equals the other riff's. */
    bool operator== (const QNRiff& other) const;
    bool operator!= (const QNRiff& other) const { return ! operator== (other); }

    //==============================================================================
    /** Steps per measure of a time-signature index; 0 for an index outside 0..10. */
    static int stepsPerMeasure (int timeSignatureIndex) noexcept;

    /** True when the time-signature index names a triplet grid ("...Tri"). */
    static bool isTripletSignature (int timeSignatureIndex) noexcept;

    /** Length of one step in ticks of 480 per beat: 20 (triplet grids) or 30, doubled
        once per quantize level; 0 when either index is out of range. */
    static int stepTicksFor (int timeSignatureIndex, int quantizeIndex) noexcept;

    /** Steps per measure of this riff's time signature (0 when it is out of range). */
    int getMeasureSteps() const noexcept { return stepsPerMeasure (timeSignature); }

    /** measures x steps per measure, 0 when either is unusable. */
    int getTotalSteps() const noexcept;

    /** Checks every header field and note field that playback, export or the editor uses
        as a divisor or as a table index. Loaders call it before they replace the current
        riff; the message names the first problem found. */
    juce::Result validate() const;

    //==============================================================================
    /** Folder of the riff file. */
    juce::String path;
    /** Riff name; ends with one "*" while there are unsaved changes. */
    juce::String name;
    /** False after an edit, true after a save or load. */
    bool saved = true;
    /** Author text. */
    juce::String author;
    /** Index into CATEGORIES. */
    int category = 0;
    /** Number of measures, 1..maxMeasures. */
    int measures = 1;
    /** Index into TIME_SIGNATURES, 0..10. */
    int timeSignature = 2;
    /** Index into QUANTIZES, 0..6: the step size. */
    int quantize = 2;
    /** Riff tempo in beats per minute. */
    int tempo = 120;
    /** Index into NOTE_NAMES, -1 for none. */
    int key = -1;
    /** The nine note lists. */
    std::array<juce::OwnedArray<QNRiffNote>, numNoteLists> noteLists;
    /** Index into typeNames_. */
    int type = 0;
    /** Rating. */
    int rating = 0;
    /** Chord text. */
    juce::String chord;

    /** Riff type names; index = type. */
    static const std::array<juce::String, 4> typeNames_;

private:
    void copyFrom (const QNRiff& other);
};
