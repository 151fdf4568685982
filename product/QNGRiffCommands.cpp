/*
 * Replaces the edited riff as a whole, by dice, MIDI import or file load, and then brings the
 * riffer, the riff page and playback in line with it. The dice and the MIDI imports work on a
 * context built by makeContext and touch the riffer's history only after the generator or importer
 * has succeeded. File loads write into the riff directly and share afterLoad. Until the riffer
 * pointer is set, normally by wire, the commands return false or a failure.
 */
#include "QNGRiffCommands.h"

#include "LocalParameters.h"
#include "QNChordV1.h"
#include "QNCtrlMsg.h"
#include "QNGRowHandler.h"
#include "QNPluginController.h"
#include "QNRiff.h"
#include "QNRiffFile.h"
#include "QNRiffMidiImport.h"
#include "QNRiffer.h"
#include "QNTabPlayer.h"

QNGRiffCommands::QNGRiffCommands (QNGParameterList& p) : params (p)
{
}

// Stores plain pointers, so the three objects must outlive the last command. The links are in
// place before the handlers are registered.
void QNGRiffCommands::wire (QNRiffer& rifferToEdit, QNPluginController& controllerToTell, const QNTabPlayer& chords)
{
    riffer = &rifferToEdit;
    controller = &controllerToTell;
    chordSource = &chords;
    registerHandlers();
}

// Converts the stored row values to the generator's units: a notes row of 0 to 16 becomes 1 to 17
// notes, and a velocity row of 3 becomes a variation of 15, with 50 as the highest.
std::span<const QNGRowHandler<QNGRiffCommands>> QNGRiffCommands::handlerTable()
{
    using Self = QNGRiffCommands;
    using U = QNGRowUse;
    constexpr int none = QNGParameterList::gateNone;
    constexpr bool calling = true;

    // Plain atomics of the generator: they act where they are changed.
    static constexpr QNGRowHandler<Self> table[] = {
        { rowDiceNotes, U::wholeIn (0, 16), [] (Self& s, QNGRow r, int) { s.dice.diceNotes = (int) s.params.getParameter (r) + 1; },
          none, calling },
        { rowDiceKey, U::choice (12), [] (Self& s, QNGRow r, int) { s.dice.setDiceScaleKey ((int) s.params.getParameter (r)); },
          none, calling },
        { rowDiceStyle, U::choice (QNDiceGenerator::numStyles),
          [] (Self& s, QNGRow r, int) { s.dice.diceStyle = (int) s.params.getParameter (r); }, none, calling },
        { rowDiceVelocity, U::wholeIn (0, 10),
          [] (Self& s, QNGRow r, int) { s.dice.diceVelocityVariation = 5 * (int) s.params.getParameter (r); }, none, calling },
        { rowDiceRecord, U::onOff(), [] (Self& s, QNGRow r, int) { s.dice.diceRecord = s.params.getParameter (r) > 0.5f; }, none,
          calling },
    };
    // The table is static, so the returned span stays valid after the call.
    return table;
}

void QNGRiffCommands::registerHandlers()
{
    registerRowHandlers (params, *this, handlerTable());
}

//==============================================================================
QNRiffEditContext QNGRiffCommands::makeContext() const
{
    QNRiffEditContext context;

    // Callers recognise this early return by a null context.riff and must test it before using the
    // context.
    if (riffer == nullptr || riffer->riff == nullptr)
        return context;

    auto* r = riffer;
    const auto& riff = *r->riff;
    context.riff = r->riff;

    // The riffer's grid follows the riff; before its first setTimeSignature the
    // riff's own grid stands in.
    context.timeSignature = r->timeSignature.load();
    context.measureSteps = r->measureSteps.load();
    context.stepTicks = r->stepTicks.load();

    // One missing value replaces all three, because signature, measure length and step length must
    // describe the same grid.
    if (context.measureSteps <= 0 || context.stepTicks <= 0)
    {
        context.timeSignature = riff.timeSignature;
        context.measureSteps = QNRiff::stepsPerMeasure (riff.timeSignature);
        context.stepTicks = QNRiff::stepTicksFor (riff.timeSignature, riff.quantize);
    }

    context.numStrings = r->numStrings;

    // Six entries are read whatever numStrings says, so the array behind the pointer must hold at
    // least six.
    if (r->openStringNotes != nullptr)
        for (int s = 0; s < 6; ++s)
            context.openStringNotes[(size_t) s] = r->openStringNotes[s];

    context.insertVelocity = r->insertVelocity.load();
    context.defaultFxArticulation = r->getDefaultFxArticulation();
    // The hook captures the riffer pointer, not this object; the context must not be used after
    // the riffer is gone.
    context.getFxNote = [r] (int type) { return r->getFxNote (type); };

    if (const auto* source = chordSource)
    {
        context.getStrummerChord = [source] (QNRiffEditContext::Chord& chord)
        {
            // One snapshot supplies frets and numbers, so they belong to the same chord. With no
            // chord held the caller's chord stays untouched.
            const auto published = source->getPublishedStrummerChord();

            if (! published.held)
                return false;

            chord.frets = published.frets;
            chord.root = published.numbers.root;
            chord.type = published.numbers.type;
            chord.position = published.numbers.position;
            return true;
        };
    }

    return context;
}

bool QNGRiffCommands::riffIsPlaying() const
{
    // The play toggle's stored value follows the riffer's active flag and, unlike
    // the flag, may be read from this thread.
    return params.getParameter (rowRiffPlay) > 0.5f;
}

void QNGRiffCommands::restartPlayingRiff()
{
    // A stopped riffer is left stopped: an edit must not start playback.
    if (controller != nullptr && riffIsPlaying())
    {
        QNCtrlMsg msg;
        msg.type = QNCtrlMsg::riffPlayOn;
        controller->pushCtrlMsg (msg);
    }
}

void QNGRiffCommands::tellRiffPage()
{
    if (controller != nullptr)
        controller->raiseUpdateFlag (QNPluginController::flagRiffChanged);
}

//==============================================================================
bool QNGRiffCommands::rollDice()
{
    auto context = makeContext();

    // The null test comes first, so the dice never see an empty context. A failed roll leaves
    // without an undo step, restart or page notice.
    if (context.riff == nullptr || ! dice.dice (context))
        return false;

    // The riff is handed over before the restart is queued, so that playback starts again on the
    // rolled notes.
    riffer->riffModified();
    restartPlayingRiff();
    tellRiffPage();
    return true;
}

juce::Result QNGRiffCommands::importMidi (const juce::String& path, int startMeasure, bool strumKeys, int fretLimit,
                                          bool halfResolution)
{
    auto context = makeContext();

    if (context.riff == nullptr)
        return juce::Result::fail ("There is no riff to import into.");

    const auto outcome = QNRiffMidiImport::convertMidiToRiff (context, path, startMeasure, strumKeys, fretLimit,
                                                              halfResolution);

    // Leaving here keeps the undo history, which riffInital below would restart.
    if (outcome.result.failed())
        return outcome.result;

    riffer->riffInital (true);
    tellRiffPage();
    return juce::Result::ok();
}

juce::Result QNGRiffCommands::importPattern (const juce::String& path, const PatternTiming& timing, int fretLimit)
{
    if (riffer == nullptr || riffer->riff == nullptr)
        return juce::Result::fail ("There is no riff to import into.");

    auto& riff = *riffer->riff;
    // Taken before the first write below, for the way back when the file is refused.
    const PatternTiming riffBefore { riff.quantize, riff.timeSignature, riff.tempo };
    const int measuresBefore = riff.measures;
    const bool hadGrid = riffer->measureSteps.load() > 0 && riffer->stepTicks.load() > 0;
    // The riffer's own values are kept apart from the riff's, since the two can differ when the
    // import begins.
    const int rifferQuantize = riffer->quantize.load();
    const int rifferSignature = riffer->timeSignature.load();

    // The import lays the notes on the riffer's grid: the grid comes first, the
    // step length from the quantize just set.
    riff.quantize = juce::jlimit (0, QNRiff::numQuantizes - 1, timing.quantize);
    riffer->setQuantize (riff.quantize);
    riff.timeSignature = timing.timeSignature;
    riff.measures = 1;
    riffer->setTimeSignature (riff.timeSignature);
    // A tempo of 0 or less is stored as 1.
    riff.tempo = juce::jmax (1, timing.tempo);

    // Starts at measure 0 with strum keys and half resolution. importMidi builds its context from
    // the grid just set, and on success also restarts the undo history and tells the page.
    const auto result = importMidi (path, 0, true, fretLimit, true);

    if (result.failed())
    {
        // Only the four fields written above are put back; the notes are the importer's concern.
        riff.quantize = riffBefore.quantize;
        riff.timeSignature = riffBefore.timeSignature;
        riff.tempo = riffBefore.tempo;
        riff.measures = measuresBefore;
        if (hadGrid)
        {
            // Quantize goes first, as above, because setting the signature derives the step length
            // from it.
            riffer->setQuantize (rifferQuantize);
            riffer->setTimeSignature (rifferSignature);
        }
    }
    return result;
}

juce::Result QNGRiffCommands::convertMidi (const juce::String& path, int startMeasure, bool strumKeys, int fretLimit)
{
    auto context = makeContext();

    if (context.riff == nullptr)
        return juce::Result::fail ("There is no riff to import into.");

    // Always at full resolution, and without riffInital, so the caller has to pass the change on
    // to the riffer.
    return QNRiffMidiImport::convertMidiToRiff (context, path, startMeasure, strumKeys, fretLimit, false).result;
}

juce::Result QNGRiffCommands::saveRiff()
{
    if (riffer == nullptr || riffer->riff == nullptr)
        return juce::Result::fail ("There is no riff to save.");

    return QNRiffFile::saveRiff (*riffer->riff);
}

juce::Result QNGRiffCommands::loadRiff (const QNRiff& record)
{
    if (riffer == nullptr || riffer->riff == nullptr)
        return juce::Result::fail ("There is no riff to load into.");

    return afterLoad (QNRiffFile::loadRiff (record, *riffer->riff));
}

juce::Result QNGRiffCommands::loadRiffFile (const juce::File& file)
{
    if (riffer == nullptr || riffer->riff == nullptr)
        return juce::Result::fail ("There is no riff to load into.");

    return afterLoad (QNRiffFile::loadRiffFile (file, *riffer->riff));
}

// Common end of both loads; a failed load passes through with nothing else done. Writing the sync
// row's own value back looks idle but runs its handler, which needs the new riff in place. The
// restart is queued last, after riff, grid and tempo have been updated.
juce::Result QNGRiffCommands::afterLoad (const juce::Result& loaded)
{
    if (loaded.failed())
        return loaded;

    riffer->riffInital (params.prepared.load() == 1);

    // The riff's grid and tempo reach the riffer through the sync row's handler.
    params.setParameter (rowRiffSync, params.getParameter (rowRiffSync));
    tellRiffPage();
    restartPlayingRiff();
    return juce::Result::ok();
}
