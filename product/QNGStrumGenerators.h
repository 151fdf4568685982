#pragma once

#include "QNSequencer.h"
#include "QNStrummer.h"

class QNChordV1;
class QNGParameterList;
class QNInstrument;
class QNPluginExtAPI;

/** The strummer and the strum sequencer of one plug-in instance, with the
    handlers of the parameter rows that drive them: strum humanisation (26,
    27), chord mode (28), sequencer sync, swing, quantize and time signature
    (30 to 33), chord index (404), pattern index (406), tempo mode (407) and
    sequencer play (408).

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

    /** Start-up: the eight default strum patterns are loaded into their slots
        (slot 0 selected afterwards), then the generators take the state the
        parameters imply (chord, lead-in keys, grid) and every slot is handed to
        the audio thread. Missing default files leave the default records. */
    void loadDefaults();

    /** Points the strummer and the sequencer at the chord the parameters select
        and applies the grid rule; used at start-up, before audio starts. */
    void applyStartState();

    /** The chord bank: 24 slots and the detected chord (set by the owner of the
        bank; null until then, and then chord selection does nothing). */
    QNChordV1* chordBank = nullptr;
    /** Clocks of the other generators that the play toggles stop (may be null). */
    QNClock* rifferClock = nullptr;
    QNClock* tabClock = nullptr;

    QNStrummer strummer;
    QNSequencer sequencer;

private:
    void selectChord();
    void applyGrid();
    void rewindWithUnit();
    void playSequencer (bool on);

    QNGParameterList& params;
    QNInstrument& instrument;
    QNPluginExtAPI& api;

    JUCE_DECLARE_NON_COPYABLE (QNGStrumGenerators)
};
