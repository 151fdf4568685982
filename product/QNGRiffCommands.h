#pragma once

#include "QNGParameterRowNames.h"
#include "QNDiceGenerator.h"
#include "QNRiffEditContext.h"

#include <juce_core/juce_core.h>

#include <span>

class QNGParameterList;
class QNPluginController;
class QNRiff;
class QNRiffer;
class QNTabPlayer;
template <typename Owner>
struct QNGRowHandler;

/** The commands of the riff page that replace the riff being edited as a whole:
    the dice, the MIDI file import and the riff file's save and load, with the
    dice generator and the handlers of its parameter rows (48 to 52).

    Each command edits the riffer's riff on the message thread and then does
    what the riffer and the pages need: the dice records an undo step, the
    import and a load restart the undo history; the riff reaches the audio
    thread through the riffer's hand-off; a playing riffer is restarted through
    the controller's message queue (message 11); the riff page is told through
    update flag 7. Every link (riffer, chord source, controller) is a pointer that
    may still be null: a command without its riffer does nothing and says so,
    and the page notices are skipped without a controller.

    Threading: the commands on the message thread; registerHandlers there
    before audio starts. The dice rows' handlers run on the thread that
    changes the row and only write the generator's atomic settings. */
class QNGRiffCommands
{
public:
    /** The commands of the instance that owns params (kept, not owned). */
    explicit QNGRiffCommands (QNGParameterList& params);

    /** Installs the handlers of the dice rows on the parameter table. */
    void registerHandlers();
    /** The dice rows' handlers registerHandlers() installs. */
    static std::span<const QNGRowHandler<QNGRiffCommands>> handlerTable();

    /** Links the commands to the riffer, the controller and the chord source
        below, then installs the dice rows' handlers. Once, before audio starts. */
    void wire (QNRiffer& rifferToEdit, QNPluginController& controllerToTell, const QNTabPlayer& chords);

    //==============================================================================
    /** The riffer whose riff the commands edit; not owned. */
    QNRiffer* riffer = nullptr;
    /** Publishes the strummer's chord that the strum-key import reads (the
        strummer's own pointer is the audio thread's); not owned, may be null. */
    const QNTabPlayer* chordSource = nullptr;
    /** The controller that restarts a playing riff and tells the riff page; not owned, may be null. */
    QNPluginController* controller = nullptr;

    /** The dice and its settings. */
    QNDiceGenerator dice;

    //==============================================================================
    /** The riffer's riff, grid, strings and hooks as the generators see them. */
    QNRiffEditContext makeContext() const;

    /** Rolls the dice over the riff being edited, records the undo step and hands
        the riff to the audio thread. False when there is nothing to roll on. */
    bool rollDice();

    /** Imports a MIDI file into the riff being edited (see QNRiffMidiImport) and
        restarts the undo history with it. A refused file leaves the riff as it was. */
    juce::Result importMidi (const juce::String& path, int startMeasure, bool strumKeys, int fretLimit,
                             bool halfResolution);

    /** Imports a MIDI file into the riff being edited as importMidi does, but
        leaves the undo history to the caller (a file dropped on the riff grid is
        one undo step) and tells the riff page nothing. */
    juce::Result convertMidi (const juce::String& path, int startMeasure, bool strumKeys, int fretLimit);

    /** The timing a strum pattern brings into the riff. */
    struct PatternTiming
    {
        /** Quantize index, 0 .. 6. */
        int quantize = 2;
        /** Time-signature index. */
        int timeSignature = 2;
        /** Whole BPM. */
        int tempo = 120;
    };

    /** Turns a strum pattern, written as a MIDI file at path, into the riff being
        edited: the riff and the riffer take the pattern's quantize and time
        signature, the riff the tempo and one measure, then the file is imported
        with the strum keys (see importMidi). A refused file leaves the riff and
        the riffer's grid as they were. */
    juce::Result importPattern (const juce::String& path, const PatternTiming& timing, int fretLimit);

    /** Saves the riff being edited to its file (see QNRiffFile::saveRiff). */
    juce::Result saveRiff();

    /** Loads the riff file that record names into the riff being edited (see
        QNRiffFile::loadRiff). A bad file leaves the riff as it was. */
    juce::Result loadRiff (const QNRiff& record);

    /** Loads a riff file chosen by path into the riff being edited. */
    juce::Result loadRiffFile (const juce::File& file);

    //==============================================================================
    /** Parameter rows of the dice. */
    static constexpr QNGRow rowDiceNotes = QNGRow::rDiceNumbers;
    static constexpr QNGRow rowDiceKey = QNGRow::rDiceKey;
    static constexpr QNGRow rowDiceStyle = QNGRow::rDiceStyle;
    static constexpr QNGRow rowDiceVelocity = QNGRow::rDiceVelVar;
    static constexpr QNGRow rowDiceRecord = QNGRow::rDiceRecord;

    /** Parameter rows the commands read or set. */
    static constexpr QNGRow rowRiffSync = QNGRow::rSyncToggle;
    static constexpr QNGRow rowRiffPlay = QNGRow::rPlayToggle;

private:
    juce::Result afterLoad (const juce::Result& loaded);
    bool riffIsPlaying() const;
    void restartPlayingRiff();
    void tellRiffPage();

    QNGParameterList& params;

    JUCE_DECLARE_NON_COPYABLE (QNGRiffCommands)
};
