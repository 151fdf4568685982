#include "QNGCtrlParameterHandlers.h"

#include "LocalParameters.h"
#include "QNERiffer.h"
#include "QNGLocalCtrlModule.h"
#include "QNGRowHandler.h"
#include "QNTabPlayer.h"

std::span<const QNGRowHandler<QNGLocalCtrlModule>> QNGCtrlParameterHandlers::handlerTable()
{
    using Module = QNGLocalCtrlModule;
    using H = QNGRowHandler<Module>;
    using List = QNGParameterList;
    using R = QNGRow;
    using U = QNGRowUse;
    constexpr int slots = QNGLiveSettings::numChordSlots;
    // The chord rows rebuild their chord once processing runs, in the message
    // thread's bank, which hands it to the audio thread. A change from another
    // thread (the host, chord detection on the audio thread, which has put its
    // chord in the audio bank already) rebuilds it at the message thread's
    // next tick.
    constexpr int chordGates = List::gatePrepared | List::gateNotLoading | List::gateMessageThread;
    static constexpr auto rebuildChord = [] (Module& m, QNGRow, int slot) { m.parameters().live().setChord (slot); };

    static constexpr H table[] = {
        // Capo: everything sounding stops (once processing runs), the hand moves with the capo.
        { R::mCapo, U::wholeIn (0, 11),
          [] (Module& m, QNGRow r, int)
          {
              auto& list = m.parameters();
              const bool live = list.prepared.load() != 0 && ! list.loadingState.load();
              m.capoChanged (juce::jlimit (0, 11, (int) list.getParameter (r)), live);
          } },

        // Not while the riffer or the tab player plays: stopping either switches strum mode
        // off, a tab stroke switches it on, and the switch must not reset the instrument
        // (and so stop the generator) from inside its own work.
        { R::sStrumToggle, U::onOff(),
          [] (Module& m, QNGRow, int)
          {
              if ((m.riffer == nullptr || ! m.riffer->active) && (m.tabPlayer == nullptr || ! m.tabPlayer->active))
                  m.strumModeChanged();
          },
          List::gatePrepared | List::gateNotLoading },

        H::run (R::str6Tuner, 6, U::wholeIn (-2, 0),
                [] (Module& m, QNGRow r, int s) { m.setStringTuner (s, (int) m.parameters().getParameter (r)); }),

        { R::mCapoLogicSwitch, U::choice (2),
          [] (Module& m, QNGRow r, int) { m.capoLogicChanged ((int) m.parameters().getParameter (r)); } },

        H::run (R::sChordRoot1, slots, U::choice (12), rebuildChord, chordGates, true),
        H::run (R::sChordType1, slots, U::wholeIn (0, 30), rebuildChord, chordGates, true),
        H::run (R::sChordPos1, slots, U::wholeIn (0, 2), rebuildChord, chordGates, true),
    };
    return table;
}

void QNGCtrlParameterHandlers::registerHandlers (QNGParameterList& params, QNGLocalCtrlModule& module)
{
    jassert (&module.parameters() == &params);

    // Every chord of the bank starts from its rows.
    QNChordV1::initialisePresetTables();
    for (int slot = 0; slot < QNGLiveSettings::numChordSlots; ++slot)
        params.live().setChord (slot);

    registerRowHandlers (params, module, handlerTable());
}
