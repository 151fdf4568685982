/*
 * Maps keyboard keys to string choices, positions, natural harmonics and notes of the guitar.
 * playNoteOn tests a key in a fixed order: string choice, position choice, harmonic, legato
 * phrase, ordinary note; the first that claims it ends the search. noteOffPath looks for the key
 * plus the capo, which a note carries either in key or as the sum of note and capoOffset. It
 * releases what it finds through the control module and leaves the message itself empty.
 */
#include "QNGKeyMap.h"

#include "QNGCtrlIds.h"
#include "QNGHarmonicTable.h"
#include "QNGKeySwitches.h"
#include "QNGroupIds.h"
#include "QNLocalGroupUtility.h"
#include "QNSlideSmoother.h"

#include <juce_core/juce_core.h>

#include <algorithm>

namespace
{
using G = QNGroupIds;
using Ids = QNGCtrlIds;
} // namespace

void QNGKeyMap::playNoteOn (QNMidiEvent& event, int key, int velocity, QNCtrlMsg& msg)
{
    // string choice and the position key
    if (key >= 31 && key <= 36)
    {
        // Keys 31 to 36 stand for strings 0 to 5. Under NH the forced string is cleared instead,
        // as the harmonic table picks the string, and a pending position choice stays pending.
        ctrl.setFollowsPosition (velocity > 63);
        if (ctrl.articulation() == Ids::artNH)
            ctrl.setForcedString (-1);
        else
        {
            ctrl.setForcedString (key - 31);
            ctrl.setPositionPending (false);
        }
        return;
    }
    if (key == 37)
    {
        ctrl.setPositionPending (true);
        ctrl.setForcedString (-1);
        return;
    }
    if (key < ctrl.openStringNote (0) || key > 86 + ctrl.tuner (5))
        return;

    if (ctrl.positionPending())
    {
        const bool logic = (int) ctrl.rowValue (QNGRow::mCapoLogicSwitch) == 1;
        // A key outside the range is swallowed and the choice stays pending for the next key.
        if (key < 40 || key > (logic ? 58 : 50))
            return;
        ctrl.setPositionPending (false);
        // Key 40 without a capo is position 0. With the logic switch off and capo 3, key 45 gives
        // 8, while key 50 gives 13 and is capped at 10.
        ctrl.setPosition (std::min (key + ctrl.capo() - 40, logic ? 18 : 10));
        positionKey = key;
        QNGKeySwitches::noiseNote (msg, G::shiftNoiseA, velocity);
        return;
    }

    // MIDI guitar: the channel names the string
    if (ctrl.midiGuitarMode())
        for (int s = 0; s < 6; ++s)
            if (ctrl.midiGuitarChannel (s) == (int) event.channel)
            {
                // Key 31 + s is the key that forces string s in the first branch, and 80 lies
                // above the velocity limit of 63 tested there. This comes before the note is
                // placed, so that the choice applies to it.
                ctrl.feedKey (31 + s, 80);
                break;
            }

    const int c = ctrl.capo();
    const int shifted = key + c;
    // Only data1 is limited to the MIDI range; ext.key keeps the full sum, which the note-off
    // compares.
    event.data1 = (uint8_t) juce::jlimit (0, 127, shifted);
    msg.ext.key = shifted;
    msg.ext.velocity = velocity;

    // The capo cancels out of both bounds, leaving the 44 keys from the lowest open string upward,
    // as many as the harmonic tables hold. Velocity 127 bypasses harmonics.
    if (ctrl.articulation() == Ids::artNH && velocity <= 126 && shifted >= ctrl.openStringNote (0) + c
        && shifted <= ctrl.openStringNote (0) + c + 43 && key <= 86)
    {
        naturalHarmonicKey (shifted, velocity, msg);
        return;
    }

    if (shifted > ctrl.openStringNote (5) + Ids::maxFret)
    {
        msg = QNCtrlMsg();
        return;
    }

    const int a = ctrl.articulation();
    if ((a == Ids::artLS || a == Ids::artHP) && ctrl.legatoPhraseNote (shifted, velocity, msg))
        return;

    const bool sounds = ctrl.keyNoteOn (msg.ext);
    msg.type = sounds ? QNCtrlMsg::noteOn : QNCtrlMsg::nothing;
    msg.processed = true;
}

bool QNGKeyMap::naturalHarmonicKey (int key, int velocity, QNCtrlMsg& msg)
{
    const int c = ctrl.capo();
    // key already contains the capo, so i is the pressed key's distance above 40, with lower keys
    // held at 0.
    const int i = std::max (0, key - c - 40);
    // A string tuned down moves the table index past its end at the top of the range: no harmonic.
    if (i >= 44)
    {
        msg = QNCtrlMsg();
        return false;
    }
    const int s0 = QNGHarmonicTable::noteStrings[i];
    // The first lookup only tells which string's tuning applies; the entry itself is then read at
    // j. With string 1 tuned down by 1, i = 12 becomes j = 13.
    const int j = i - ctrl.tuner (s0);
    if (j < 0 || j >= 44)
    {
        msg = QNCtrlMsg();
        return false;
    }
    auto& e = msg.ext;
    e.string = QNGHarmonicTable::noteStrings[j];
    e.displayString = e.string;
    e.fret = QNGHarmonicTable::noteFrets[j];
    e.absoluteFret = e.fret + c;
    e.capoOffset = c + QNGHarmonicTable::notePitchShifts[j] + ctrl.tuner (e.string);
    // note and capoOffset must add up to key, because noteOffPath matches on that sum. In standard
    // tuning with capo 2, key 55 gives j = 13, capoOffset 2 + 1 = 3 and note 52.
    e.note = key - e.capoOffset;
    e.velocity = velocity;
    // These are the indices whose notePitchShifts entry is 0, so a harmonic made by shifting a
    // sample is not shown. A change to that table has to be repeated here.
    static constexpr int shown[] = { 0, 5, 7, 10, 12, 15, 16, 17, 19, 21, 22, 24, 26, 27, 29, 31, 34, 35, 36, 38, 40, 43 };
    e.showOnFretboard = std::find (std::begin (shown), std::end (shown), j) != std::end (shown) && s0 == e.string;
    e.naturalHarmonic = true;
    msg.type = QNCtrlMsg::noteOn;
    msg.processed = true;
    ctrl.standardArticulationProcess (e);
    e.followsBend = QNLocalGroupUtility::respondsToBend (e.group);
    ctrl.nhPushNote (e);
    return true;
}

void QNGKeyMap::noteOffPath (QNMidiEvent& event, int key, int velocity, QNCtrlMsg& msg)
{
    msg = QNCtrlMsg();

    if (key == positionKey)
        positionKey = -1;

    if (key > 86 || key < ctrl.openStringNote (0))
        return;

    const int c = ctrl.capo();
    int k = key + c;

    auto& harmonics = ctrl.harmonics();
    // Walked from the end so that erasing skips no entry. There is no stop at the first match, and
    // the held notes are searched afterwards as well.
    for (int i = harmonics.size(); --i >= 0;)
        if (harmonics[i].note + harmonics[i].capoOffset == k)
        {
            const auto h = harmonics[i];
            harmonics.erase (i);
            ctrl.releaseNote (h, false);
        }

    auto& slide = ctrl.keyboardSlide();
    // target does not contain the capo, so it is compared with the bare key. An early release
    // moves the searches below to the key one step behind current: upward with current 62 and capo
    // 2, k becomes 63.
    if (slide.target >= 0 && slide.target == key)
    {
        slide.target = -1;
        const int last = slide.upward ? slide.current - 1 : slide.current + 1;
        event.data1 = (uint8_t) juce::jlimit (0, 127, last);
        k = last + c;
        ctrl.stopKeyboardSlide();
    }

    const bool autoOff = ctrl.rowValue (QNGRow::autoOffVelocity) > 0.5f;
    const bool guitarMode = ctrl.midiGuitarMode();
    auto& held = ctrl.held();
    for (int i = held.size(); --i >= 0;)
    {
        const auto n = held[i];
        bool match = n.key == k;
        // A note can also match by pitch when another key started it. In MIDI guitar mode such a
        // match must come from its string's own channel, as two strings can sound the same pitch.
        if (! match && n.note + n.capoOffset == k)
        {
            match = true;
            if (guitarMode && n.displayString >= 0
                && ctrl.midiGuitarChannel (n.displayString) != (int) event.channel)
                match = false;
        }
        if (! match)
            continue;
        // Taken before the erase, which changes the size.
        const bool only = held.size() == 1;
        held.erase (i);
        auto off = n;
        off.velocity = autoOff ? n.velocity : std::min (n.velocity, velocity);
        ctrl.releaseNote (off, false);
        if (only && G::slideOut.contains (n.group))
        {
            QNCtrlMsg noise;
            QNGKeySwitches::noiseNote (noise, 0, off.velocity);
            ctrl.sendMessage (noise);
        }
    }

    const int a = ctrl.articulation();
    for (int s = 0; s < 6; ++s)
    {
        auto& list = ctrl.onString (s);
        for (int i = list.size(); --i >= 0;)
        {
            const auto n = list[i];
            if (! (n.note + n.capoOffset == k || n.key == k))
                continue;
            // Letting go of the newest note returns to the one beneath it, and a size of at least
            // 2 guarantees that one exists after the erase. An older note just leaves the list.
            const bool newest = i == list.size() - 1 && list.size() >= 2;
            list.erase (i);
            if (newest && ! ctrl.legatoPhraseStarting() && (a == Ids::artLS || a == Ids::artHP))
            {
                ctrl.releaseNote (n, true);
                auto prev = list[list.size() - 1];
                const int g = n.group;
                int group = prev.group;
                // The way back reverses the move: after a hammer-on from fret 5 to 7, releasing 7
                // pulls off to 5. With other groups the earlier note keeps its own group.
                if (G::slideUp.contains (g)) group = G::slideDown.forString (s);
                else if (G::slideDown.contains (g)) group = G::slideUp.forString (s);
                else if (G::hammerOn.contains (g)) group = G::pullOff.forString (s);
                else if (G::pullOff.contains (g)) group = G::hammerOn.forString (s);
                QNCtrlExt e = prev;
                e.group = group;
                e.string = s;
                e.fret = prev.absoluteFret;
                e.note = ctrl.openStringNote (s) + prev.absoluteFret;
                e.velocity = autoOff ? prev.velocity : std::min (prev.velocity, velocity);
                ctrl.legatoCheckPos (prev.absoluteFret, n);
                if (ctrl.standardPushNote (e, true))
                    ctrl.sendProcessed (QNCtrlMsg::noteOn, e);
            }
            else if (list.empty())
                ctrl.checkRelease (n, velocity);
        }
    }
}
