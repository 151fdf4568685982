#pragma once

#include "QNChordFile.h"
#include "QNChordV1.h"
#include "QNGStrumFiles.h"
#include "QNSequencer.h"
#include "QNStrummer.h"

#include <array>
#include <functional>
#include <memory>
#include <span>

class QNGParameterList;
class QNInstrument;
class QNPluginController;
class QNPluginExtAPI;
template <typename Owner>
struct QNGRowHandler;

/** The strummer and the strum sequencer of one plug-in instance, with the
    handlers of the parameter rows that drive them: strum humanisation, chord
    mode, chord bank transposition, sequencer sync, swing, quantize and time
    signature, chord index, pattern index, tempo mode and sequencer play; and
    the chord bank with
    its file (".chords").

    The control module reaches both generators through pointers: it starts
    strums for the strum keys (QNStrummer::start), feeds the sequencer's key
    events through its processMidi, and calls QNSequencer::checkAndUpdatePattern
    at the start of every chunk.

    Threading: built and destroyed on the message thread; registerHandlers and
    loadDefaults there, before audio starts. The handlers run where the table
    runs engine work: on the audio thread (the humanisation and swing rows,
    plain atomics, on the thread that changes them). */
class QNGStrumGenerators
{
public:
    /** Number of chords of the bank including the detected chord (slot 24). */
    static constexpr int numChords = 25;

    QNGStrumGenerators (QNGParameterList& params, QNInstrument& instrument, QNPluginExtAPI& api);

    /** Installs the row handlers on the table. */
    void registerHandlers();
    /** The row handlers registerHandlers() installs. */
    static std::span<const QNGRowHandler<QNGStrumGenerators>> handlerTable();

    /** Installs the row handlers, then links the generators to the instance:
        the sequencer tells controller about its patterns. Starting the
        sequencer stops the riffer and the tab player through their play rows.
        Once, before audio starts. */
    void wire (QNPluginController& controller);

    /** Plays the strum the riff page asked for (controller message 17) on
        the frets the message carries: the strummer points at them only while
        it starts. Audio thread, from the controller. */
    void strumNow (const QNCtrlMsg& message);

    /** Start-up: the eight default strum patterns are loaded into their slots
        (slot 0 selected afterwards), then the generators take the state the
        parameters imply (chord, lead-in keys, grid) and every slot is handed to
        the audio thread. Missing default files leave the default records. */
    void loadDefaults();

    /** Points the strummer and the sequencer at the chord the parameters select
        and applies the grid rule; used at start-up, before audio starts. */
    void applyStartState();

    /** The chord bank the audio thread plays: the parameter table's 24 slots
        and its detected chord (slot 24). The files and the transposition work
        on the table's editedChordBank, which the table hands over to this one. */
    QNChordV1* chordBank = nullptr;
    /** Rebuilds one chord of the bank from its root, type and position rows
        (the parameter table's setChord unless replaced). */
    std::function<void (int slot)> setChord;

    /** A new "Chords" element of a bank; the caller owns it. */
    std::unique_ptr<juce::XmlElement> createChordsXml (QNChordFile& file, QNChordV1* firstChord);
    /** Writes the 24 chords of a bank as children of the open "Chords" element of w. */
    void writeChordsChildren (QNXmlWriter& w, const QNChordV1* firstChord);
    /** Applies a "Chords" element to the bank; the reason when it is bad (and then
        nothing changes), else an empty text. */
    juce::String loadChordsFromXml (juce::XmlElement* root);
    /** Applies a bank read from a "Chords" element; an empty text. */
    juce::String applyChordBank (const QNGStrumFiles::ChordBank& bank);
    /** Makes record the bank's file record and reads its folder + "/" + name +
        ".chords" into the bank; a bad or missing file changes nothing and gives
        the reason. */
    juce::String loadChords (QNChordFile record);
    /** Writes the bank to its record's file through a temporary file; the saved
        mark is set only after the write. */
    juce::String saveChords();

    /** The open-string notes with the string tuners. */
    std::array<int, 6> openStringNotes() const;
    QNStrummer strummer;
    QNSequencer sequencer;

private:
    void selectChord();
    void applyGrid();
    void rewindWithUnit();
    void playSequencer (bool on);
    void transpose (int value);
    void setLeadInKeysFromDetectedChord();

    /** The transposition the bank was last moved to ("S-Transpose"). */
    int lastTranspose = 0;
    /** The chord strumNow plays. */
    QNChordV1 auditionChord;

    QNGParameterList& params;
    QNInstrument& instrument;
    QNPluginExtAPI& api;

    JUCE_DECLARE_NON_COPYABLE (QNGStrumGenerators)
};
