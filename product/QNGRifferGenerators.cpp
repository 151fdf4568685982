/*
 * Sets up one riffer on the parameter table's riff and drives it from parameter rows. Settings
 * rows are copied into the riffer's fields, the sync row makes it take the riff's grid again, and
 * the play row adds it to or removes it from the instrument's clocks. The constructor puts a
 * built-in riff in the table, wire adds the links and handlers, and loadDefaultRiff then tries the
 * default file and brings the riffer up to date with the rows.
 */
#include "QNGRifferGenerators.h"
#include "QNErrorLine.h"

#include "LocalAppInfo.h"
#include "QNGRowHandler.h"
#include "QNGuardedXml.h"
#include "LocalParameters.h"
#include "QNInstrument.h"
#include "QNParamBool.h"
#include "QNPluginController.h"
#include "QNPluginExtAPI.h"
#include "QNRiffFile.h"
#include "StartOnHostBeats.h"

#include <algorithm>
#include <iostream>

// The table receives the address of the riffer member, so this object must stay alive while the
// table's pointer is in use.
QNGRifferGenerators::QNGRifferGenerators (QNGParameterList& p, QNInstrument& inst, QNPluginExtAPI& a)
    : riffer (&inst, &a, &p.live().riff, nullptr, inst.midiChannelMap), params (p), instrument (inst), api (a)
{
    params.live().riffer = &riffer;
    // Mode 0 exports by channel; 1 stands for the setting being off.
    riffer.exportChannelMode = params.userSettings().midiExportByChannel ? 0 : 1;
    riffer.exportStringForce = params.userSettings().riffExportStringForce;
    riffer.exportHumanise = params.userSettings().riffExportHumanise;

    auto* info = LocalAppInfo::getInstance();
    params.live().defaultRiff = QNRiff();
    params.live().defaultRiff.path = info->getRiffPath();
    params.live().defaultRiff.name = "Default";

    params.live().riff = makeBuiltInRiff();
    // The built-in notes take the default record's path and name, so the table's riff and the
    // default record carry the same identity.
    params.live().riff.path = params.live().defaultRiff.path;
    params.live().riff.name = params.live().defaultRiff.name;
}

QNRiff QNGRifferGenerators::makeBuiltInRiff()
{
    QNRiff riff;
    riff.author = "Norvik";
    riff.measures = 1;
    riff.timeSignature = 2;
    riff.quantize = 2;
    riff.tempo = 120;
    riff.type = 0;

    // Eighth notes on every beat, on the high E string: E, G, A, B.
    struct Step { int string, fret, begin; };
    // At this quantize a beat has four steps, so begins of 0, 4, 8 and 12 fall on the four beats
    // of the measure.
    for (const auto& s : { Step { 5, 0, 0 }, Step { 5, 3, 4 }, Step { 5, 5, 8 }, Step { 5, 7, 12 } })
    {
        auto* note = riff.noteLists[(size_t) s.string].add (new QNRiffNote());
        note->kind = 0;
        note->string = s.string;
        note->fret = s.fret;
        note->begin = s.begin;
        note->end = s.begin + 1;
        note->velocity = 100;
    }

    riff.setSaveState (true);
    return riff;
}

//==============================================================================
void QNGRifferGenerators::wire (const int* openStringNotes, QNStrummer& strummer, QNPluginController& controller)
{
    riffer.openStringNotes = openStringNotes;
    riffer.strummer = &strummer;
    // The lambda holds a reference to the controller, which must therefore outlive the riffer's
    // use of the hook.
    riffer.raiseUpdateFlag = [&controller] (int flag) { controller.raiseUpdateFlag (flag); };
    registerHandlers();
}

namespace
{
/** The stored value of a row as the riffer's whole-number settings take it. */
int whole (QNGParameterList& params, QNGRow row)
{
    // The cast drops the fraction: 1.9 becomes 1.
    return (int) params.getParameter (row);
}
} // namespace

std::span<const QNGRowHandler<QNGRifferGenerators>> QNGRifferGenerators::handlerTable()
{
    using Self = QNGRifferGenerators;
    using List = QNGParameterList;
    using R = QNGRow;
    using U = QNGRowUse;
    constexpr int atomics = List::gateAudioThreadSafe;
    // Passed for the settings and sync rows but not for the play row, whose handler changes the
    // instrument's clocks and belongs to the audio thread.
    constexpr bool calling = true;

    static constexpr QNGRowHandler<Self> table[] = {
        // Plain atomics: they act where they are changed.
        { R::rMetronome, U::onOff(), [] (Self& s, QNGRow r, int) { s.riffer.metronomeOn = whole (s.params, r) != 0; }, atomics,
          calling },
        { R::rSwing, U::wholeIn (0, 100), [] (Self& s, QNGRow r, int) { s.riffer.swing = whole (s.params, r); }, atomics, calling },
        { R::rVelHum, U::wholeIn (0, 50), [] (Self& s, QNGRow r, int) { s.riffer.velocityHumanise = whole (s.params, r); }, atomics,
          calling },
        // Proportions in tens of percent: 0 .. 9 is 10 % .. 100 %.
        { R::rVelProp, U::wholeIn (0, 9), [] (Self& s, QNGRow r, int) { s.riffer.velocityProportion = 10 * whole (s.params, r) + 10; },
          atomics, calling },
        { R::rInsertVel, U::wholeIn (1, 127), [] (Self& s, QNGRow r, int) { s.riffer.insertVelocity = whole (s.params, r); }, atomics,
          calling },
        { R::rDuration, U::wholeIn (0, 9), [] (Self& s, QNGRow r, int) { s.riffer.durationProportion = 10 * whole (s.params, r) + 10; },
          atomics, calling },
        // One metronome sound so far.
        { R::rMetronomeSnd, U::choice (1), [] (Self& s, QNGRow r, int) { s.riffer.metronomeSound = whole (s.params, r); }, atomics,
          calling },
        { R::rMetronomeVel, U::wholeIn (1, 127), [] (Self& s, QNGRow r, int) { s.riffer.metronomeVelocity = whole (s.params, r); },
          atomics, calling },

        // The grid comes from the edited riff, which lives on the message thread: the
        // handler runs where the change is made (the pages and the state loader).
        { R::rSyncToggle, U::onOff(), [] (Self& s, QNGRow, int) { s.applyRiffGrid(); }, List::gateNone, calling },

        { R::rPlayToggle, U::onOff(), [] (Self& s, QNGRow r, int) { s.playRiff (s.params.getParameter (r) > 0.5f); },
          List::gatePrepared | List::gateNotLoading },
    };
    return table;
}

void QNGRifferGenerators::registerHandlers()
{
    registerRowHandlers (params, *this, handlerTable());
}

// Reads the toggle and the tempo itself instead of taking them as arguments, so start-up can call
// it without any row having changed.
void QNGRifferGenerators::applyRiffGrid()
{
    riffer.applySync (params.getParameter (QNGRow::rSyncToggle) > 0.5f, params.bpm.load());
}

// Starts, restarts or stops the riffer. The toggle's value field is written directly at the end,
// which runs no handler and so cannot call this method again.
void QNGRifferGenerators::playRiff (bool on)
{
    // A running riffer is taken out even when on is true, which turns a repeated play command into
    // a restart.
    if (riffer.active)
        instrument.removeClock (&riffer);

    // Without a grid (stepTicks of 0) a start does nothing: neither branch runs, and the toggle
    // simply takes the riffer's active state.
    if (on && riffer.stepTicks.load() > 0)
    {
        // Another thread is setting the stopped clock's grid: start at the next callback.
        if (! riffer.beginStart())
        {
            // The early return also skips the toggle update below. Writing an inactive state there
            // would make the repeated handler read a stop instead of a start.
            params.runAgainNextCallback (QNGRow::rPlayToggle);
            return;
        }

        // Kept for the stop branch, which writes both values back.
        params.live().savedPlayMode = params.getParameter (QNGRow::playMode);
        params.live().savedAutoLegato = params.getParameter (QNGRow::autoLegato);
        api.setParameterFromAudio (QNGRow::sSeqPlayTog, 0.0f);
        api.setParameterFromAudio (QNGRow::tPlayToggle, 0.0f);

        // Comes before the tempo is read, so that the tempo belongs to the riff about to play. A
        // missing riff or a tempo of 0 counts as 120.
        riffer.checkAndUpdateRiff();
        const auto* playing = riffer.getPlayingRiff();
        const int tempo = playing != nullptr && playing->tempo > 0 ? playing->tempo : 120;
        // With sync on the unit is 1; otherwise a bpm of 240 against a riff tempo of 120 gives 2.
        const double unit = params.getParameter (QNGRow::rSyncToggle) > 0.5f ? 1.0 : params.bpm.load() / tempo;

        startOnHostBeats (instrument, riffer, unit, params);
        // Closes what beginStart opened. Any return added between the two must call this as well.
        riffer.endStart();
    }
    else if (! on)
    {
        api.setParameterFromAudio (QNGRow::playMode, params.live().savedPlayMode);
        api.setParameterFromAudio (QNGRow::autoLegato, params.live().savedAutoLegato);
    }

    // The toggle tells whether the riffer really plays.
    if (auto* toggle = dynamic_cast<QNParamBool*> (params.getParam (QNGRow::rPlayToggle)))
        toggle->value = riffer.active;
}

//==============================================================================
juce::Result QNGRifferGenerators::loadRiff (const QNRiff& record)
{
    const auto result = QNRiffFile::loadRiff (record, params.live().riff);
    // A failed load skips riffInital, so history and hand-off stay as they were.
    if (result.failed())
        return result;

    // Handed over at once: before processing starts the copy waits for the first block.
    riffer.riffInital (true);
    return result;
}

void QNGRifferGenerators::loadDefaultRiff()
{
    const auto result = loadRiff (QNRiff (params.live().defaultRiff));

    if (result.failed())
    {
        // A missing file is the normal case without an installed default and stays silent; only a
        // file that exists but fails, or a path that is not a regular file, is reported.
        const auto file = QNRiffFile::getRiffFile (params.live().defaultRiff);
        if (file.existsAsFile() || QNGuardedXml::whyNotARegularFile (file).isNotEmpty())
            QNErrorLine::write ("default riff: ", result.getErrorMessage());

        // loadRiff did not get this far on failure, so the riff already in the table is handed
        // over here.
        riffer.riffInital (true);
    }

    // Must follow the load, because the grid is taken from whichever riff is now in the table.
    applyRiffGrid();

    // The settings rows take their start values.
    riffer.metronomeOn = params.getParameter (QNGRow::rMetronome) > 0.5f;
    // These lines repeat the conversions of handlerTable, since the rows' start values have not
    // passed through the handlers. A changed formula has to be changed in both places; a stored
    // proportion of 9, for example, must give 100 in each.
    riffer.swing = (int) params.getParameter (QNGRow::rSwing);
    riffer.velocityHumanise = (int) params.getParameter (QNGRow::rVelHum);
    riffer.velocityProportion = 10 * (int) params.getParameter (QNGRow::rVelProp) + 10;
    riffer.insertVelocity = (int) params.getParameter (QNGRow::rInsertVel);
    riffer.durationProportion = 10 * (int) params.getParameter (QNGRow::rDuration) + 10;
    riffer.metronomeSound = (int) params.getParameter (QNGRow::rMetronomeSnd);
    riffer.metronomeVelocity = (int) params.getParameter (QNGRow::rMetronomeVel);
}
