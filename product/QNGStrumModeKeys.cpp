#include "QNGStrumModeKeys.h"

#include "QNGLocalCtrlModule.h"
#include "LocalParameters.h"
#include "QNInstrument.h"
#include "QNStrummer.h"
#include "QNUtility.h"

#include <algorithm>

void QNGStrumModeKeys::strumModeNoteOn (int key, int velocity, QNCtrlMsg& msg)
{
    juce::ignoreUnused (msg);
    if (key < 36 || key > 86)
        return;

    static constexpr int patternKeys[] = { 60, 61, 63, 66, 68, 70, 73, 75 };
    for (int i = 0; i < 8; ++i)
        if (patternKeys[i] == key)
        {
            ctrl.setParam (QNGRow::sPatternIndex, (float) i);
            ctrl.setParam (QNGRow::sSeqPlayTog, 1.0f);
            ctrl.patternKey = key;
            return;
        }

    if (key <= 59)
    {
        ctrl.chordKeys.chordKey (key, velocity);
        return;
    }

    if (const int s = arpeggioString (key); s >= 0)
    {
        const int fret = ctrl.chordKeys.arpeggioFret (s);
        if (fret < 0)
            return;
        ctrl.sendFretNote (QNCtrlMsg::noteOn, s, fret, velocity);
        ctrl.flag (QNGLocalCtrlModule::flagArpeggio);
        return;
    }

    switch (key)
    {
        case 77:
            ctrl.flag (QNGLocalCtrlModule::flagStrumStop);
            ctrl.sendFastReleaseAll();
            ctrl.strumKey = key;
            return;
        case 78:
            ctrl.feedSelf (92, velocity);
            ctrl.strumKey = key;
            return;
        case 85:
            if (ctrl.params != nullptr)
                if (auto* p = ctrl.params->getParam (QNGRow::sStrumTime))
                    ctrl.setParam (QNGRow::sStrumTime, p->convertFromNormValue (1.0f - (float) velocity / 127.0f));
            return;
        case 86:
            ctrl.setParam (QNGRow::sChordMode, velocity > 63 ? 1.0f : 0.0f);
            return;
        default:
            break;
    }
    // Strum keys: down, down (upper strings), up; the same three muted.
    static constexpr int strumKeys[] = { 72, 74, 76, 79, 81, 83 };
    for (int i = 0; i < 6; ++i)
        if (strumKeys[i] == key)
        {
            if (ctrl.strummer == nullptr || ctrl.params == nullptr || ctrl.instrument == nullptr)
                return;
            const int h = std::max (0, ctrl.iparam (QNGRow::sHumStAll));
            const int draw = (int) (QNUtility::nextRandom() % (uint64_t) (2 * h + 1));
            double t = ctrl.iparam (QNGRow::sStrumTime) - h + draw;
            if (ctrl.iparam (QNGRow::sStrumTMode) == 1)
                t *= 5.0;
            ctrl.strummer->start ((QNStrummer::Strum_Type) (i % 3), i >= 3, velocity, t < 300.0, true, std::max (t, 1.0),
                             ctrl.params->bpm.load(), &ctrl.params->beatsPerFrame, ctrl.params->ppqPosition.load());
            ctrl.strumKey = key;
            return;
        }
}

void QNGStrumModeKeys::strumModeNoteOff (int key, int velocity)
{
    if (key >= 36 && key <= 59)
    {
        for (int i = 0; i < ctrl.numHeldChordKeys; ++i)
            if (ctrl.heldChordKeys[(size_t) i] == key)
            {
                for (int j = i; j + 1 < ctrl.numHeldChordKeys; ++j)
                    ctrl.heldChordKeys[(size_t) j] = ctrl.heldChordKeys[(size_t) j + 1];
                --ctrl.numHeldChordKeys;
                break;
            }
        if (ctrl.numHeldChordKeys == 0)
            ctrl.chordSounding = false;
        return;
    }
    if (const int s = arpeggioString (key); s >= 0)
    {
        const int fret = ctrl.chordKeys.arpeggioFret (s);
        if (fret >= 0)
            ctrl.sendFretNote (QNCtrlMsg::noteOff, s, fret, velocity);
        return;
    }
    if (key == ctrl.patternKey)
    {
        ctrl.setParam (QNGRow::sSeqPlayTog, 0.0f);
        ctrl.patternKey = -1;
        return;
    }
    if (key == ctrl.strumKey)
    {
        ctrl.strumKey = -1;
        if (ctrl.strummer != nullptr)
            ctrl.removeClockIfRunning (*ctrl.strummer);
        ctrl.sendType (QNCtrlMsg::releaseAll);
    }
}

int QNGStrumModeKeys::arpeggioString (int key)
{
    static constexpr int arpeggioKeys[] = { 62, 64, 65, 67, 69, 71 };
    for (int s = 0; s < 6; ++s)
        if (arpeggioKeys[s] == key)
            return s;
    return -1;
}
