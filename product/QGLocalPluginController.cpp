/*
 * Moves work between the user interface and the audio engine, in one routine per thread. On the
 * audio thread, queued MIDI events and then queued messages are emptied and turned into notes,
 * parameter changes, a strum or a jump in the tab song. On the message thread, a timer tick runs
 * the processor's own work, then turns raised flags into editor callbacks and refreshes dirty
 * controls. The two sides meet in the queues and flags of the base class, and the callbacks and
 * transport must be set before audio starts.
 */
#include "QGLocalPluginController.h"

#include "ParamControls.h"
#include "MultiParamControl.h"
#include "QNControlModule.h"
#include "QNInstrument.h"
#include "QNParam.h"
#include "QNParameterList.h"
#include "QNPluginExtAPI.h"

// Tempo and skin first, then the note display, the pick, the strum and riff
// pages, the tab page, the database, the flags nobody acts on, the windows.
const std::array<int, QNPluginController::numUpdateFlags> QGLocalPluginController::updateOrder {
    0, 1, 14, 16, 15, 17, 18, 2, 3, 4, 5, 19, 6, 7, 24, 10, 11, 20, 21, 22, 23, 8, 9, 12, 13
};

QGLocalPluginController::QGLocalPluginController (juce::AudioProcessor& processorToUse, QNPluginExtAPI& apiToUse,
                                                  QNInstrument& instrumentToUse, QNParameterList& parametersToUse)
    : QNPluginController (processorToUse),
      api (apiToUse),
      instrument (instrumentToUse),
      parameters (parametersToUse)
{
}

QGLocalPluginController::~QGLocalPluginController()
{
    // Members of this class are destroyed before its base, so a later tick would find the update
    // actions already gone.
    stopTimer();
}

//==============================================================================
void QGLocalPluginController::processProcUpdate()
{
    // What is played here is written to the MIDI output at the start of the next block.
    instrument.chunkStartInBlock = 0;
    instrument.frameInChunk = 0;

    QNMidiEvent event;
    // MIDI is emptied before the messages, so a queued message acts on the state the MIDI events
    // have left.
    while (popMidiEvent (event))
    {
        // A new message for each event keeps one event's result out of the next.
        QNCtrlMsg msg;
        if (instrument.controlModule != nullptr)
            instrument.controlModule->processMidi (event, msg);
        instrument.convertMessageToMidi (msg);
        instrument.audioModule.configVoices (msg);
    }

    QNCtrlMsg msg;
    while (popCtrlMsg (msg))
        processQueuedMessage (msg);
}

void QGLocalPluginController::processQueuedMessage (QNCtrlMsg& msg)
{
    switch (msg.type)
    {
        case QNCtrlMsg::noteOn:
        case QNCtrlMsg::noteOff:
        case QNCtrlMsg::fastNoteOff:
        case QNCtrlMsg::releaseAll:
        case QNCtrlMsg::fastReleaseAll:
            instrument.deliver (msg);
            break;

        case QNCtrlMsg::patternPlayOn:
        case QNCtrlMsg::patternPlayOff:
            api.setParameterFromAudio (patternPlayIndex, msg.type == QNCtrlMsg::patternPlayOn ? 1.0f : 0.0f);
            break;

        case QNCtrlMsg::riffPlayOn:
        case QNCtrlMsg::riffPlayOff:
            api.setParameterFromAudio (riffPlayIndex, msg.type == QNCtrlMsg::riffPlayOn ? 1.0f : 0.0f);
            break;

        case QNCtrlMsg::strumNow:
        {
            // A strum that still sounds keeps the strummer: the request is dropped.
            if (strumBusy && strumBusy())
                break;
            // The control module forgets its sounding notes; the voices ring on
            // until the strum's own notes take over.
            QNCtrlMsg release;
            // A separate message, because msg must still carry the strum to onStrumNow.
            release.type = QNCtrlMsg::fastReleaseAll;
            // Unlike the MIDI events above, this release skips the MIDI output and the voice
            // allocator. It also comes before onStrumNow, so it cannot cut the new strum's notes.
            if (instrument.controlModule != nullptr)
                instrument.controlModule->processCtrlMsg (release);
            if (onStrumNow)
                onStrumNow (msg);
            break;
        }

        case QNCtrlMsg::tabPlayOn:
        case QNCtrlMsg::tabPlayOff:
        case QNCtrlMsg::tabJump:
        case QNCtrlMsg::tabStart:
        case QNCtrlMsg::tabPreviousMarked:
        case QNCtrlMsg::tabPreviousMeasure:
        case QNCtrlMsg::tabNextMeasure:
        case QNCtrlMsg::tabNextMarked:
        case QNCtrlMsg::tabLastMeasure:
            processTabTransport (msg);
            break;

        default:
            break;
    }
}

void QGLocalPluginController::processTabTransport (const QNCtrlMsg& msg)
{
    auto* tab = tabTransport;
    if (tab == nullptr || ! tab->hasSong())
        return;

    const int m = tab->getReferenceMeasure();
    const int n = tab->getNumMeasures();

    switch (msg.type)
    {
        case QNCtrlMsg::tabPlayOn:
        case QNCtrlMsg::tabPlayOff:
            api.setParameterFromAudio (tabPlayIndex, msg.type == QNCtrlMsg::tabPlayOn ? 1.0f : 0.0f);
            break;

        case QNCtrlMsg::tabJump:
            // A click on a song replaced since lands nowhere.
            if (msg.ext.tabGeneration != 0 && msg.ext.tabGeneration != tab->getSongGeneration())
                break;
            // Generation 0 skips the check above and jumps in whatever song is loaded; a message
            // of generation 3 is dropped once the song is at 4.
            tab->jumpToBeat (msg.ext.tabMeasure, msg.ext.tabBeat);
            break;

        case QNCtrlMsg::tabStart:
            tab->jumpToBeat (0, 0);
            break;

        // Searches backwards from the measure before the current one: with markers at 1, 3 and 5
        // and m = 5, it lands on 3. Without an earlier marker the position stays.
        case QNCtrlMsg::tabPreviousMarked:
            for (int i = m - 1; i >= 0; --i)
                if (tab->measureHasMarker (i))
                {
                    tab->jumpToBeat (i, 0);
                    break;
                }
            break;

        case QNCtrlMsg::tabPreviousMeasure:
            if (m > 0)
                tab->jumpToBeat (m - 1, 0);
            break;

        // Measures count from 0, so with n = 8 a step from 6 reaches 7, and at 7 nothing happens.
        case QNCtrlMsg::tabNextMeasure:
            if (m < n - 1)
                tab->jumpToBeat (m + 1, 0);
            break;

        // Mirror of the backward search: it takes the nearest marker after m, and at the last
        // measure the loop does not run.
        case QNCtrlMsg::tabNextMarked:
            for (int i = m + 1; i <= n - 1; ++i)
                if (tab->measureHasMarker (i))
                {
                    tab->jumpToBeat (i, 0);
                    break;
                }
            break;

        case QNCtrlMsg::tabLastMeasure:
            tab->jumpToBeat (n - 1, 0);
            break;

        default:
            break;
    }
}

//==============================================================================
void QGLocalPluginController::processGuiUpdate()
{
    if (onGuiTick)
        onGuiTick();
    drainSoundingNotes();

    // Flags raised while no editor is open are served on the first tick that finds one.
    if (! hasActiveEditor())
        return;

    // Each flag is tested once per pass and cleared before its action. If the action of 0 raises
    // 14, that is served in this pass; if the action of 13 raises 0, it waits for the next tick.
    for (int flag : updateOrder)
        if (takeUpdateFlag (flag))
            if (auto& action = updateActions[(size_t) flag])
                action();

    // Comes last, so controls the actions have just marked dirty are refreshed in the same tick.
    refreshDirtyControls();
}

void QGLocalPluginController::refreshDirtyControls()
{
    for (auto* p : parameters.params)
        if (p != nullptr && p->controls != nullptr)
            p->controls->checkUpdate();
    if (parameters.multiParamControl != nullptr)
        parameters.multiParamControl->checkUpdate();
}

void QGLocalPluginController::setUpdateAction (int flag, std::function<void()> action)
{
    // The cast rejects negative flags with the same comparison, as -1 becomes a huge unsigned
    // value. An action for a flag out of range is discarded.
    if ((unsigned int) flag < (unsigned int) numUpdateFlags)
        updateActions[(size_t) flag] = std::move (action);
}

void QGLocalPluginController::clearUpdateActions()
{
    // Emptying a slot also destroys what its callback captured; processGuiUpdate skips empty
    // slots.
    for (auto& action : updateActions)
        action = nullptr;
}
