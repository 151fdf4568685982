#include "QNGCtrlParameterHandlers.h"

#include "LocalParameters.h"
#include "QNGLocalCtrlModule.h"

#include <memory>

void QNGCtrlParameterHandlers::registerHandlers (QNGParameterList& params, QNGLocalCtrlModule& module)
{
    auto* list = &params;
    auto* m = &module;

    // Capo: everything sounding stops (once processing runs), the hand moves with the capo.
    params.setEngineHandler (15, [list, m] (int i)
    {
        const bool live = list->prepared.load() != 0 && ! list->loadingState.load();
        m->capoChanged (juce::jlimit (0, 11, (int) list->getParameter (i)), live);
    }, QNGParameterList::gateNone);

    params.setEngineHandler (18, [m] (int) { m->strumModeChanged(); },
                             QNGParameterList::gatePrepared | QNGParameterList::gateNotLoading);

    for (int s = 0; s < 6; ++s)
        params.setEngineHandler (300 + s, [list, m, s] (int i) { m->setStringTuner (s, (int) list->getParameter (i)); },
                                 QNGParameterList::gateNone);

    params.setEngineHandler (320, [list, m] (int i) { m->capoLogicChanged ((int) list->getParameter (i)); },
                             QNGParameterList::gateNone);

    // Chord slots: root, type and position rebuild their chord once processing runs.
    QNChordV1::initialisePresetTables();
    for (int slot = 0; slot < QNGParameterList::numChordSlots; ++slot)
    {
        params.setChord (slot);
        for (int family : { 327, 352, 377 })
            params.setEngineHandler (family + slot, [list, slot] (int) { list->setChord (slot); },
                                     QNGParameterList::gatePrepared | QNGParameterList::gateNotLoading);
    }

    // Chord index: the page of the chord map follows the selected chord.
    params.setEngineHandler (404, [list] (int i)
    {
        if ((int) list->getParameter (28) != 0)
            return;
        const int page = juce::jlimit (0, 23, (int) list->getParameter (i)) / 12;
        if (page != (int) list->getParameter (405))
            list->setParameter (405, (float) page);
    }, QNGParameterList::gatePrepared);

    // Transposition of the chord bank, one semitone at a time from the value applied before.
    auto applied = std::make_shared<int> ((int) params.getParameter (29));
    params.setEngineHandler (29, [list, applied] (int i)
    {
        const int target = (int) list->getParameter (i);
        const int old = *applied;
        *applied = target;
        if (target == old)
            return;
        const bool up = target > old;
        for (int step = 0; step < std::abs (target - old); ++step)
            for (int slot = 0; slot < 24; ++slot)
            {
                const int root = (int) list->getParameter (327 + slot);
                const int moved = up ? (root >= 11 ? 0 : root + 1) : (root <= 0 ? 11 : root - 1);
                if (auto* p = list->getParam (327 + slot))
                    p->storeValue ((float) moved);
                auto& chord = list->chordBank[(size_t) slot];
                if ((int) list->getParameter (352 + slot) == QNChordV1::userType
                    || chord.position == QNChordV1::userPosition)
                    for (auto& f : chord.frets)
                        if (f != -1)
                            f = up ? (f == 24 ? 13 : f + 1) : (f == 0 ? 11 : f - 1);
            }
        for (int slot = 0; slot < 24; ++slot)
            if ((int) list->getParameter (352 + slot) != QNChordV1::userType)
                list->setChord (slot);
    }, QNGParameterList::gatePrepared | QNGParameterList::gateNotLoading);
}
