/*
 * Maps the strum-mode keyboard to calls on the control module, ignoring note-ons outside keys 36
 * to 86. A note-on is matched against pattern keys first, then chord, arpeggio, control and strum
 * keys. The sounding pattern and strum keys are remembered so that their release ends what they
 * started; releasing a key that a newer one of its kind has replaced does nothing. Chord and
 * arpeggio keys keep no state here.
 */
#include "QNGStrumModeKeys.h"

#include "QNCtrlMsg.h"
#include "QNUtility.h"

#include <algorithm>

void QNGStrumModeKeys::strumModeNoteOn (int key, int velocity)
{
    if (key < 36 || key > 86)
        return;

    static constexpr int patternKeys[] = { 60, 61, 63, 66, 68, 70, 73, 75 };
    for (int i = 0; i < 8; ++i)
        if (patternKeys[i] == key)
        {
            // The pattern is chosen before play is switched on: key 66 sets index 3, then starts
            // the sequencer.
            ctrl.setRowValue (QNGRow::sPatternIndex, (float) i);
            ctrl.setRowValue (QNGRow::sSeqPlayTog, 1.0f);
            patternKey = key;
            return;
        }

    if (key <= 59)
    {
        ctrl.chordKeyDown (key, velocity);
        return;
    }

    if (const int s = arpeggioString (key); s >= 0)
    {
        const int fret = ctrl.arpeggioFret (s);
        if (fret < 0)
            return;
        ctrl.playFretNote (QNCtrlMsg::noteOn, s, fret, velocity);
        ctrl.showArpeggio();
        return;
    }

    switch (key)
    {
        case 77:
            ctrl.showStrumStop();
            ctrl.releaseAllFast();
            // Kept although it starts no strum, so that releasing key 77 also reaches stopStrum.
            strumKey = key;
            return;
        case 78:
            ctrl.feedKey (92, velocity);
            strumKey = key;
            return;
        case 85:
            ctrl.setRowNormalised (QNGRow::sStrumTime, 1.0f - (float) velocity / 127.0f);
            return;
        case 86:
            ctrl.setRowValue (QNGRow::sChordMode, velocity > 63 ? 1.0f : 0.0f);
            return;
        default:
            break;
    }
    // Strum keys: down, down (upper strings), up; the same three muted.
    static constexpr int strumKeys[] = { 72, 74, 76, 79, 81, 83 };
    for (int i = 0; i < 6; ++i)
        if (strumKeys[i] == key)
        {
            if (! ctrl.canStrum())
                return;
            const auto iparam = [this] (QNGRow r) { return (int) ctrl.rowValue (r); };
            const int h = std::max (0, iparam (QNGRow::sHumStAll));
            // The draw covers 0 to 2h, so a time of 50 with h = 10 lands in 40 to 60, or 200 to
            // 300 after the factor 5. Clamping h at 0 keeps the divisor at least 1.
            const int draw = (int) (QNUtility::nextRandom() % (uint64_t) (2 * h + 1));
            double t = iparam (QNGRow::sStrumTime) - h + draw;
            if (iparam (QNGRow::sStrumTMode) == 1)
                t *= 5.0;
            // Key 81 is index 4: type 1, muted.
            ctrl.startStrum (i % 3, i >= 3, velocity, t < 300.0, std::max (t, 1.0));
            strumKey = key;
            return;
        }
}

void QNGStrumModeKeys::strumModeNoteOff (int key, int velocity)
{
    if (key >= 36 && key <= 59)
    {
        ctrl.chordKeyUp (key);
        return;
    }
    if (const int s = arpeggioString (key); s >= 0)
    {
        const int fret = ctrl.arpeggioFret (s);
        if (fret >= 0)
            ctrl.playFretNote (QNCtrlMsg::noteOff, s, fret, velocity);
        return;
    }
    if (key == patternKey)
    {
        ctrl.setRowValue (QNGRow::sSeqPlayTog, 0.0f);
        patternKey = -1;
        return;
    }
    if (key == strumKey)
    {
        strumKey = -1;
        ctrl.stopStrum();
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
