#pragma once

#include "QNERiffer.h"

#include <span>

class QNGParameterList;
class QNInstrument;
class QNPluginController;
class QNPluginExtAPI;
class QNStrummer;
template <typename Owner>
struct QNGRowHandler;

/** The riffer of one plug-in instance with the handlers of the parameter rows
    that drive it: metronome switch, sound and velocity, swing, velocity
    humanisation and proportion, insert velocity, duration proportion, host
    tempo sync and riff play; and the start-up loading of the default
    riff.

    The control module reaches the riffer through its pointer: it calls
    QNRiffer::checkAndUpdateRiff at the start of every chunk. The riffer plays
    chord strums on the strummer it is given.

    Threading: built and destroyed on the message thread; registerHandlers,
    loadDefaultRiff and loadRiff there, before audio starts or while the user
    loads a riff. The settings rows act where they are changed (atomics); the
    play toggle runs on the audio thread. */
class QNGRifferGenerators
{
public:
    /** Builds the riffer on the table's riff; the default riff record is the
        product riff folder's "Default". */
    QNGRifferGenerators (QNGParameterList& params, QNInstrument& instrument, QNPluginExtAPI& api);

    /** Installs the row handlers on the table. */
    void registerHandlers();
    /** The row handlers registerHandlers() installs. */
    static std::span<const QNGRowHandler<QNGRifferGenerators>> handlerTable();

    /** Links the riffer to the instance (the open strings it plays, the
        strummer its chord strums play on, the controller its update flags go
        to), then installs the row handlers. Once, before audio starts. */
    void wire (const int* openStringNotes, QNStrummer& strummer, QNPluginController& controller);

    /** Loads a riff record's file into the table's riff, restarts the undo
        history and hands the riff to the audio thread (before processing starts
        the copy waits in the hand-off until the first block). A missing or bad
        file leaves the current riff as it was; the result says why. */
    juce::Result loadRiff (const QNRiff& record);

    /** Start-up: loads the default riff when its file exists (otherwise the
        table keeps the built-in riff), restarts the undo history and applies the
        riff's grid and the settings rows to the riffer. */
    void loadDefaultRiff();

    /** Takes the grid of the table's riff (time signature, quantize, measures)
        and the tempo rule of "R-Sync Toggle". Message thread, or while the
        riffer does not play. */
    void applyRiffGrid();

    /** A short riff that a new instance plays when no default riff file is
        installed: one 4/4 measure at 1/16 with an eighth note on every beat. */
    static QNRiff makeBuiltInRiff();

    /** The riffer. */
    QNERiffer riffer;

private:
    void playRiff (bool on);

    QNGParameterList& params;
    QNInstrument& instrument;
    QNPluginExtAPI& api;

    JUCE_DECLARE_NON_COPYABLE (QNGRifferGenerators)
};
