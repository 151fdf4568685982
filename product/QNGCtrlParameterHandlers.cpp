#include "QNGCtrlParameterHandlers.h"

#include "LocalParameters.h"
#include "QNERiffer.h"
#include "QNGLocalCtrlModule.h"
#include "QNTabPlayer.h"


void QNGCtrlParameterHandlers::registerHandlers (QNGParameterList& params, QNGLocalCtrlModule& module)
{
    auto* list = &params;
    auto* m = &module;

    // Capo: everything sounding stops (once processing runs), the hand moves with the capo.
    params.setEngineHandler (QNGRow::mCapo, QNGRowUse::anyWhole(), [list, m] (QNGRow i)
    {
        const bool live = list->prepared.load() != 0 && ! list->loadingState.load();
        m->capoChanged (juce::jlimit (0, 11, (int) list->getParameter (i)), live);
    }, QNGParameterList::gateNone);

    // Not while the riffer or the tab player plays: stopping either switches strum mode
    // off, a tab stroke switches it on, and the switch must not reset the instrument
    // (and so stop the generator) from inside its own work.
    params.setEngineHandler (QNGRow::sStrumToggle, QNGRowUse::onOff(), [m] (QNGRow)
    {
        if ((m->riffer == nullptr || ! m->riffer->active) && (m->tabPlayer == nullptr || ! m->tabPlayer->active))
            m->strumModeChanged();
    }, QNGParameterList::gatePrepared | QNGParameterList::gateNotLoading);

    for (int s = 0; s < 6; ++s)
        params.setEngineHandler (QNGRow::str6Tuner + s, QNGRowUse::anyWhole(),
                                 [list, m, s] (QNGRow i) { m->setStringTuner (s, (int) list->getParameter (i)); },
                                 QNGParameterList::gateNone);

    params.setEngineHandler (QNGRow::mCapoLogicSwitch, QNGRowUse::anyWhole(),
                             [list, m] (QNGRow i) { m->capoLogicChanged ((int) list->getParameter (i)); },
                             QNGParameterList::gateNone);

    // Chord slots: root, type and position rebuild their chord once processing
    // runs, in the message thread's bank, which hands it to the audio thread.
    // A change from another thread (the host, chord detection on the audio
    // thread, which has put its chord in the audio bank already) rebuilds it
    // at the message thread's next tick.
    QNChordV1::initialisePresetTables();
    for (int slot = 0; slot < QNGLiveSettings::numChordSlots; ++slot)
    {
        params.live().setChord (slot);
        for (QNGRow family : { QNGRow::sChordRoot1, QNGRow::sChordType1, QNGRow::sChordPos1 })
            params.setEngineHandler (family + slot, QNGRowUse::anyWhole(), [list, slot] (QNGRow) { list->live().setChord (slot); },
                                     QNGParameterList::gatePrepared | QNGParameterList::gateNotLoading
                                         | QNGParameterList::gateMessageThread,
                                     true);
    }
}
