/*
 * Turns chord keys into a current chord and applies the change to the notes that sound. chordKey()
 * copies the old chord, selects a bank slot or runs detection over the held keys, then passes old
 * and new chord to chordChanged(). That either silences and replays the strings or, for LS and HP,
 * sends the held notes to their new frets. The held keys and chordSounding carry over between key
 * presses, so each release has to reach chordKeyReleased().
 */
#include "QNGChordKeys.h"

#include "QNGHarmonicTable.h"
#include "QNGroupIds.h"

#include <algorithm>

namespace
{
using G = QNGroupIds;
} // namespace

QNCtrlMsg QNGChordKeys::fretNoteMsg (int type, int string, int fret, int velocity)
{
    QNCtrlMsg m;
    m.type = type;
    m.ext.string = string;
    m.ext.fret = fret;
    m.ext.velocity = velocity;
    return m;
}

const QNChordV1* QNGChordKeys::currentChord() const
{
    if (const auto* strummed = ctrl.strummerChord())
        return strummed;
    if (row (QNGRow::sChordMode) == 0)
        return ctrl.bankChord (juce::jlimit (0, 23, row (QNGRow::sChordIndex)));
    return ctrl.detectedChord();
}

int QNGChordKeys::arpeggioFret (int string) const
{
    const auto* chord = currentChord();
    if (chord == nullptr)
        return -1;
    const int fret = chord->frets[string];
    if (fret >= 0)
        return fret;
    // For an unplayed string the preset's arpeggio voicing is used. A "User" chord or an index
    // outside the presets has none, and the table must not be read with it.
    if (chord->type == "User" || chord->presetIndex < 0 || chord->presetIndex >= QNChordV1::numPresets)
        return -1;
    return QNChordV1::arpChordPresets()[(size_t) chord->presetIndex][(size_t) string];
}

void QNGChordKeys::chordKey (int key, int velocity)
{
    // Nothing without a parameter table (no detected chord then).
    auto* detectedSlot = ctrl.detectedChord();
    if (detectedSlot == nullptr || currentChord() == nullptr)
        return;
    // A copy, since the current chord may be the very detected slot that is overwritten below.
    const QNChordV1 previous = *currentChord();

    if (row (QNGRow::sChordMode) == 0)
    {
        ctrl.setRowValue (QNGRow::sChordIndex, (float) (key - 36));
        chordChanged (previous, *currentChord(), velocity);
        return;
    }

    // Detection: the held keys, in ascending order, name the chord.
    int at = 0;
    while (at < numHeldChordKeys && heldChordKeys[(size_t) at] < key)
        ++at;
    // A key already held is not entered twice, and a full list takes no more. Example: with 40 and
    // 47 held, key 43 gets place 1 and 47 moves up to place 2.
    if (! (at < numHeldChordKeys && heldChordKeys[(size_t) at] == key) && numHeldChordKeys < (int) heldChordKeys.size())
    {
        for (int j = numHeldChordKeys; j > at; --j)
            heldChordKeys[(size_t) j] = heldChordKeys[(size_t) j - 1];
        heldChordKeys[(size_t) at] = key;
        ++numHeldChordKeys;
    }
    auto& detected = *detectedSlot;
    QNChordV1 candidate = detected;
    candidate.detectChord (numHeldChordKeys, heldKeys(), false);
    // Detection works on a copy, so keys that name no known chord leave the last detected chord in
    // place.
    if (candidate.type != "User")
        detected = candidate;

    const int lowest = heldChordKeys[0];
    // A single key, or keys all from 48 up, stores just a pitch class: key 40 alone gives 4 in the
    // bass row, key 52 gives 4 in the treble row. Under LS a key below 48 stores the full chord
    // instead.
    if ((numHeldChordKeys == 1 || lowest >= 48) && ! (ctrl.playsLS() && key < 48))
        ctrl.setRowValue (key < 48 ? QNGRow::sDtChordBass : QNGRow::sDtChordTreble, (float) (key % 12));
    else
    {
        ctrl.setRowValue (QNGRow::sDtChordP, (float) detected.position);
        ctrl.setRowValue (QNGRow::sDtChordR, (float) detected.getRootIndex());
        ctrl.setRowValue (QNGRow::sDtChordT, (float) detected.getTypeIndex());
    }
    chordChanged (previous, detected, velocity);
}

void QNGChordKeys::sendHarmonicLayerOff (int string, int note, int velocity)
{
    // Notes below 40 are tried an octave up: 38 becomes 50, index 10. Results outside 40 to 83
    // have no table entry and send nothing.
    const int q = note < 40 ? note + 12 : note;
    const int i = q - 40;
    if (i < 0 || i >= 44)
        return;
    QNCtrlMsg m;
    m.type = QNCtrlMsg::fastNoteOff;
    m.ext.string = string;
    m.ext.group = G::harmonic.forString (QNGHarmonicTable::noteStrings[i]);
    m.ext.note = q - QNGHarmonicTable::notePitchShifts[i];
    m.ext.capoOffset = QNGHarmonicTable::notePitchShifts[i];
    m.ext.velocity = velocity;
    m.processed = true;
    ctrl.sendMessage (m);
}

void QNGChordKeys::chordKeyReleased (int key)
{
    for (int i = 0; i < numHeldChordKeys; ++i)
        if (heldChordKeys[(size_t) i] == key)
        {
            for (int j = i; j + 1 < numHeldChordKeys; ++j)
                heldChordKeys[(size_t) j] = heldChordKeys[(size_t) j + 1];
            --numHeldChordKeys;
            break;
        }
    // Lets the next hard key strum a detected chord again.
    if (numHeldChordKeys == 0)
        chordSounding = false;
}

void QNGChordKeys::chordChanged (const QNChordV1& oldChord, const QNChordV1& newChord, int velocity)
{
    const bool detection = row (QNGRow::sChordMode) == 1;
    const bool newIsUser = newChord.type == "User";

    if (! ctrl.playsLS() && ! ctrl.playsHP())
    {
        // A soft key strikes nothing; it only ends strings whose fret changes. Old fret 3 against
        // new fret 0 is released, while 2 against 2 rings on.
        if (velocity < 64)
        {
            if (detection && newIsUser)
                return;
            for (int i = 0; i < 6; ++i)
            {
                const int fret = oldChord.frets[i];
                if (fret == -1 || fret == newChord.frets[i])
                    continue;
                ctrl.playFretNote (QNCtrlMsg::fastNoteOff, i, fret, velocity);
                sendHarmonicLayerOff (i, fret + ctrl.openStringNote (i), velocity);
            }
            return;
        }
        if (detection)
        {
            // Once a detected chord has sounded, further keys do not strike it again until all are
            // released.
            if (chordSounding)
                return;
            if (! newIsUser)
                chordSounding = true;
        }
        ctrl.releaseAllFast();
        // An unrecognised chord in detection still silences the old notes but is not played.
        if (! (detection && newIsUser))
            ctrl.feedKey (89, velocity);
        return;
    }

    // LS and HP: the held notes move to the new chord as slides or hammer-ons.
    std::array<QNCtrlMsg, 12> queue;
    int queued = 0;
    for (const auto& n : ctrl.heldNoteList())
    {
        const int s = n.displayString;
        // Stops at 11 queued messages, inside the queue's 12. Queuing first keeps the sends out of
        // the walk over the held notes.
        if (s < 0 || s > 5 || queued + 2 > (int) queue.size())
            continue;
        const int newFret = newChord.frets[s];
        if (newFret == -1)
        {
            if (oldChord.frets[s] < 0)
                continue;
            queue[(size_t) queued++] = fretNoteMsg (QNCtrlMsg::fastNoteOff, s, oldChord.frets[s], velocity);
        }
        else if (newFret + ctrl.capoFret() != n.absoluteFret)
        {
            queue[(size_t) queued++] = fretNoteMsg (QNCtrlMsg::noteOn, s, newFret, velocity);
        }
    }
    for (int i = 0; i < queued; ++i)
    {
        auto& m = queue[(size_t) i];
        const bool off = m.type == QNCtrlMsg::fastNoteOff;
        // Read before sending, because sendMessage() takes the message by reference and may change
        // it.
        const int s = m.ext.string, fret = m.ext.fret;
        ctrl.sendMessage (m);
        if (off)
            sendHarmonicLayerOff (s, fret + ctrl.openStringNote (s), velocity);
    }
}
