/*
 * Carries out key switches: a press changes the articulation, sounds a noise, sets a row or
 * replays notes. keySwitch sends each key to its action. Noise keys answer through msg, while
 * slide-outs and repeats send their notes straight through ctrl. The repeat list outlives the
 * release of the repeat key, so pressing again replays the same notes until endRepeatedNotes or
 * reset empties it. susPmKey links a press to a later one, which is how two keys combine into one
 * articulation.
 */
#include "QNGKeySwitches.h"

#include "QNGCtrlIds.h"
#include "QNGHarmonicTable.h"
#include "QNGroupIds.h"

#include <juce_core/juce_core.h>

#include <algorithm>

namespace
{
using G = QNGroupIds;
using Ids = QNGCtrlIds;
} // namespace

void QNGKeySwitches::noiseNote (QNCtrlMsg& msg, int group, int velocity)
{
    // Starts from an empty message, so nothing the caller left in msg reaches the noise note.
    msg = QNCtrlMsg();
    msg.type = QNCtrlMsg::noteOn;
    msg.ext.note = 0;
    msg.ext.velocity = velocity;
    msg.ext.group = group;
    msg.ext.chokable = false;
    msg.processed = true;
}

void QNGKeySwitches::susOrPmKey (int key, int articulation)
{
    // With the other key of the pair held, the two make sustained palm mute.
    if (susPmKey == (key == 24 ? 26 : 24))
        ctrl.storeArticulation (Ids::artSusPM);
    else
    {
        ctrl.storeArticulation (articulation);
        // Only the first key of the pair is kept: with 24 down, pressing 26 finds susPmKey at 24,
        // stores artSusPM and leaves susPmKey at 24.
        susPmKey = key;
    }
    ctrl.flag (Ids::flagArticulation);
}

void QNGKeySwitches::keySwitch (int key, int velocity, QNCtrlMsg& msg)
{
    // Toggle keys are set by velocity, not flipped: 64 and above writes the on value, 63 and below
    // the off value, so repeating a press changes nothing.
    const bool on = velocity > 63;
    // Stopped before the switch acts, so a running slide does not carry on under the new setting.
    // For key 30 this is the whole effect.
    if (key <= 30 || key == 107)
        ctrl.stopKeyboardSlide();

    switch (key)
    {
        case 24:
            susOrPmKey (24, Ids::artSus);
            ctrl.stopStringSlides();
            break;
        case 25:
            ctrl.setForcedString (-1);
            ctrl.storeArticulation (Ids::artNH);
            ctrl.flag (Ids::flagArticulation);
            break;
        case 26: susOrPmKey (26, Ids::artPM); break;
        case 27: sioKey (velocity); break;
        case 28:
        case 29: legatoKey (key, velocity); break;
        case 30: break;
        case 89:
            // noiseToggle starts true, so the first press plays shiftNoiseA, the second
            // shiftNoiseB, and so on in turn.
            noiseNote (msg, noiseToggle ? G::shiftNoiseA : G::shiftNoiseB, velocity);
            noiseToggle = ! noiseToggle;
            break;
        case 90: noiseNote (msg, G::stringHit, velocity); break;
        case 91:
        case 92:
            ctrl.releaseAllFast();
            noiseNote (msg, key == 91 ? G::pickScrape : G::mutedStrum, velocity);
            break;
        case 93: noiseNote (msg, G::strokeNoise1, velocity); break;
        case 94: noiseNote (msg, G::strokeNoise3, velocity); break;
        case 95: noiseNote (msg, G::strokeNoise2, velocity); break;
        case 96: noiseNote (msg, G::strokeNoise4, velocity); break;
        case 97: ctrl.setRowValue (QNGRow::sStrumToggle, on ? 1.0f : 0.0f); break;
        case 98:
        case 100: repeatKeyOn (velocity); break;
        case 99: ctrl.setRowValue (QNGRow::autoLegato, on ? 2.0f : 1.0f); break;
        case 101: noiseNote (msg, G::holdNoise, velocity); break;
        case 102:
        case 103:
            noiseNote (msg, -1, velocity);
            break;
        case 104: ctrl.setRowValue (QNGRow::openStrFirst, on ? 1.0f : 0.0f); break;
        case 105: ctrl.setRowValue (QNGRow::tPlayToggle, on ? 1.0f : 0.0f); break;
        case 106: ctrl.setRowValue (QNGRow::rPlayToggle, on ? 1.0f : 0.0f); break;
        case 107: ctrl.setRowValue (QNGRow::mCapoLogicSwitch, on ? 1.0f : 0.0f); break;
        default: break;
    }
}

// Slides out the held notes above fret 2. With none that high, or nothing held, it only selects
// the slide-in-out articulation for what is played next.
void QNGKeySwitches::sioKey (int velocity)
{
    bool anyHigh = false;
    for (const auto& n : ctrl.held())
        anyHigh = anyHigh || n.absoluteFret > 2;

    if (! anyHigh)
    {
        // Positions 0 and 1 are raised to 2, or to the capo when it is at 3 or higher: capo 5
        // gives 5, capo 1 gives 2.
        if (ctrl.position() <= 1)
            ctrl.setPosition (ctrl.capo() >= 3 ? ctrl.capo() : 2);
        ctrl.storeArticulation (Ids::artSIO);
        ctrl.flag (Ids::flagArticulation);
        return;
    }

    // Every held note slides out: the low ones just stop.
    QNGCtrlCore::Notes held = ctrl.held();
    // A pass of its own over a copy: every release goes out before the first slide-out note, and
    // the loops do not depend on what releasing does to ctrl.held().
    for (const auto& n : held)
        ctrl.releaseNote (n, true);
    for (const auto& n : held)
    {
        if (n.absoluteFret <= 2)
            continue;
        const int s = juce::jlimit (0, 5, n.displayString >= 0 ? n.displayString : n.string);
        const int p = n.note + n.capoOffset;
        // The table is indexed by pitch relative to the string's tuning, starting at 43. A note
        // outside its 46 entries gets no slide-out and simply stops, as it was released above.
        const int index = p - ctrl.tuner (s) - 43;
        if (index < 0 || index >= 46)
            continue;
        int shift = QNGHarmonicTable::slideOutPitchShifts[index];
        if (s == 2 && n.absoluteFret == 22)
            shift = 1;
        if (s == 3 && n.absoluteFret == 3)
            shift = -1;
        QNCtrlMsg m;
        m.type = QNCtrlMsg::noteOn;
        m.ext = n;
        m.ext.string = s;
        m.ext.displayString = s;
        // The shift moves from the note into capoOffset, so their sum stays p: with p 60, tuner 0
        // and shift 1, capoOffset is 1, note is 59 and the fret is one lower.
        m.ext.fret = n.absoluteFret - shift;
        m.ext.capoOffset = ctrl.tuner (s) + shift;
        m.ext.note = p - m.ext.capoOffset;
        m.ext.velocity = velocity;
        m.ext.group = G::slideOut.forString (s);
        m.ext.harmonicAdd = false;
        m.processed = true;
        ctrl.sendMessage (m);
    }
    // Emptied after the loops above have sent everything, so no string still counts a note as held
    // when the articulation returns to sustain.
    ctrl.held().clear();
    ctrl.harmonics().clear();
    for (int s = 0; s < 6; ++s)
        ctrl.onString (s).clear();
    ctrl.flag (Ids::flagNotes);
    ctrl.storeArticulation (Ids::artSus);
    ctrl.flag (Ids::flagArticulation);
}

void QNGKeySwitches::legatoKey (int key, int velocity)
{
    ctrl.setFollowsPosition (velocity > 63);
    ctrl.setArticulation (key == 28 ? Ids::artLS : Ids::artHP);
}

void QNGKeySwitches::repeatKeyOn (int velocity)
{
    // Notes are gathered only when none are kept: held notes and harmonics first, and the last
    // played note if both lists are empty. If nothing has sounded yet, the list stays empty and no
    // note is sent.
    if (repeats.empty())
    {
        for (const auto& n : ctrl.held())
            repeats.push (n);
        for (const auto& n : ctrl.harmonics())
            repeats.push (n);
        if (repeats.empty() && ctrl.lastPlayedNote().string >= 0)
            repeats.push (ctrl.lastPlayedNote());
    }
    for (const auto& n : repeats)
    {
        QNCtrlMsg m;
        m.type = QNCtrlMsg::noteOn;
        m.ext = n;
        m.ext.velocity = velocity;
        m.processed = true;
        if (n.showOnFretboard)
            ctrl.showOnFretboard (m);
        ctrl.sendMessage (m);
    }
    ctrl.flag (Ids::flagNotes);
}

bool QNGKeySwitches::keySwitchUp (int key, int velocity, QNCtrlMsg& msg)
{
    if (! ((key >= 24 && key <= 30) || key >= 89))
        return false;
    if (key == 24 || key == 26)
        susPmKey = -1;
    if (key == 98 || key == 100)
    {
        // Ends the sound but keeps the list, so the next press of 98 or 100 plays the same notes
        // again.
        for (const auto& r : repeats)
            ctrl.releaseNote (r, false);
        ctrl.flag (Ids::flagNotes);
    }
    if (key == 101)
    {
        msg.type = QNCtrlMsg::noteOff;
        msg.ext.group = G::holdNoise;
        msg.ext.note = 0;
        msg.ext.velocity = velocity;
        msg.ext.chokable = false;
        msg.processed = true;
    }
    return true;
}

void QNGKeySwitches::endRepeatedNotes()
{
    // Releases come before the clear, since the list is the only record here of what to release.
    for (const auto& r : repeats)
        ctrl.releaseNote (r, false);
    repeats.clear();
}
