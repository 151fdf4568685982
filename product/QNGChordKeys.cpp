#include "QNGChordKeys.h"

#include "QNGLocalCtrlModule.h"
#include "QNGroupIds.h"
#include "LocalParameters.h"
#include "QNStrummer.h"

#include <algorithm>

namespace
{
using G = QNGroupIds;
} // namespace

const QNChordV1* QNGChordKeys::currentChord() const
{
    if (ctrl.strummer != nullptr && ctrl.strummer->currentChord != nullptr)
        return ctrl.strummer->currentChord;
    if (ctrl.params == nullptr)
        return nullptr;
    if (ctrl.iparam (QNGRow::sChordMode) == 0)
        return &ctrl.params->chordBank[(size_t) juce::jlimit (0, 23, ctrl.iparam (QNGRow::sChordIndex))];
    return &ctrl.params->chordBank[(size_t) QNGParameterList::detectedChordSlot];
}

int QNGChordKeys::arpeggioFret (int string) const
{
    const auto* chord = currentChord();
    if (chord == nullptr)
        return -1;
    const int fret = chord->frets[string];
    if (fret >= 0)
        return fret;
    if (chord->type == "User" || chord->presetIndex < 0 || chord->presetIndex >= QNChordV1::numPresets)
        return -1;
    return QNChordV1::arpChordPresets()[(size_t) chord->presetIndex][(size_t) string];
}

void QNGChordKeys::chordKey (int key, int velocity)
{
    if (ctrl.params == nullptr || currentChord() == nullptr)
        return;
    const QNChordV1 previous = *currentChord();

    if (ctrl.iparam (QNGRow::sChordMode) == 0)
    {
        ctrl.setParam (QNGRow::sChordIndex, (float) (key - 36));
        chordChanged (previous, *currentChord(), velocity);
        return;
    }

    // Detection: the held keys, in ascending order, name the chord.
    int at = 0;
    while (at < ctrl.numHeldChordKeys && ctrl.heldChordKeys[(size_t) at] < key)
        ++at;
    if (! (at < ctrl.numHeldChordKeys && ctrl.heldChordKeys[(size_t) at] == key) && ctrl.numHeldChordKeys < (int) ctrl.heldChordKeys.size())
    {
        for (int j = ctrl.numHeldChordKeys; j > at; --j)
            ctrl.heldChordKeys[(size_t) j] = ctrl.heldChordKeys[(size_t) j - 1];
        ctrl.heldChordKeys[(size_t) at] = key;
        ++ctrl.numHeldChordKeys;
    }
    auto& detected = ctrl.params->chordBank[(size_t) QNGParameterList::detectedChordSlot];
    QNChordV1 candidate = detected;
    candidate.detectChord (ctrl.numHeldChordKeys, std::span<const int> (ctrl.heldChordKeys.data(), (size_t) ctrl.numHeldChordKeys), false);
    if (candidate.type != "User")
        detected = candidate;

    const int lowest = ctrl.heldChordKeys[0];
    if ((ctrl.numHeldChordKeys == 1 || lowest >= 48) && ! (ctrl.articulation() == QNGLocalCtrlModule::artLS && key < 48))
        ctrl.setParam (key < 48 ? QNGRow::sDtChordBass : QNGRow::sDtChordTreble, (float) (key % 12));
    else
    {
        ctrl.setParam (QNGRow::sDtChordP, (float) detected.position);
        ctrl.setParam (QNGRow::sDtChordR, (float) detected.getRootIndex());
        ctrl.setParam (QNGRow::sDtChordT, (float) detected.getTypeIndex());
    }
    chordChanged (previous, detected, velocity);
}

void QNGChordKeys::sendHarmonicLayerOff (int string, int note, int velocity)
{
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
    ctrl.send (m);
}

void QNGChordKeys::chordChanged (const QNChordV1& oldChord, const QNChordV1& newChord, int velocity)
{
    const int a = ctrl.articulation();
    const bool detection = ctrl.iparam (QNGRow::sChordMode) == 1;
    const bool newIsUser = newChord.type == "User";

    if (a != QNGLocalCtrlModule::artLS && a != QNGLocalCtrlModule::artHP)
    {
        if (velocity < 64)
        {
            if (detection && newIsUser)
                return;
            for (int i = 0; i < 6; ++i)
            {
                const int fret = oldChord.frets[i];
                if (fret == -1 || fret == newChord.frets[i])
                    continue;
                ctrl.sendFretNote (QNCtrlMsg::fastNoteOff, i, fret, velocity);
                sendHarmonicLayerOff (i, fret + ctrl.openStringNotes[(size_t) i], velocity);
            }
            return;
        }
        if (detection)
        {
            if (ctrl.chordSounding)
                return;
            if (! newIsUser)
                ctrl.chordSounding = true;
        }
        ctrl.sendFastReleaseAll();
        if (! (detection && newIsUser))
            ctrl.feedSelf (89, velocity);
        return;
    }

    // LS and HP: the held notes move to the new chord as slides or hammer-ons.
    std::array<QNCtrlMsg, 12> queue;
    int queued = 0;
    for (const auto& n : ctrl.heldNotes)
    {
        const int s = n.displayString;
        if (s < 0 || s > 5 || queued + 2 > (int) queue.size())
            continue;
        const int newFret = newChord.frets[s];
        if (newFret == -1)
        {
            if (oldChord.frets[s] < 0)
                continue;
            queue[(size_t) queued++] = QNGLocalCtrlModule::fretNoteMsg (QNCtrlMsg::fastNoteOff, s, oldChord.frets[s], velocity);
        }
        else if (newFret + ctrl.capo() != n.absoluteFret)
        {
            queue[(size_t) queued++] = QNGLocalCtrlModule::fretNoteMsg (QNCtrlMsg::noteOn, s, newFret, velocity);
        }
    }
    for (int i = 0; i < queued; ++i)
    {
        auto& m = queue[(size_t) i];
        const bool off = m.type == QNCtrlMsg::fastNoteOff;
        const int s = m.ext.string, fret = m.ext.fret;
        ctrl.send (m);
        if (off)
            sendHarmonicLayerOff (s, fret + ctrl.openStringNotes[(size_t) s], velocity);
    }
}
