#include "QNGKeySwitches.h"

#include "QNGLocalCtrlModule.h"
#include "QNGroupIds.h"
#include "LocalParameters.h"

#include <algorithm>

namespace
{
using G = QNGroupIds;
} // namespace

void QNGKeySwitches::noiseNote (QNCtrlMsg& msg, int group, int velocity)
{
    msg = QNCtrlMsg();
    msg.type = QNCtrlMsg::noteOn;
    msg.ext.note = 0;
    msg.ext.velocity = velocity;
    msg.ext.group = group;
    msg.ext.chokable = false;
    msg.processed = true;
}

void QNGKeySwitches::keySwitch (int key, int velocity, QNCtrlMsg& msg)
{
    const bool on = velocity > 63;
    if (key <= 30 || key == 107)
        ctrl.stopMonoSlide();

    switch (key)
    {
        case 24:
            if (ctrl.heldSusPmKey == 26)
                ctrl.storeArticulation (QNGLocalCtrlModule::artSusPM);
            else
            {
                ctrl.storeArticulation (QNGLocalCtrlModule::artSus);
                ctrl.heldSusPmKey = 24;
            }
            ctrl.flag (QNGLocalCtrlModule::flagArticulation);
            ctrl.stopStringSlides();
            break;
        case 25:
            ctrl.setForcedString (-1);
            ctrl.storeArticulation (QNGLocalCtrlModule::artNH);
            ctrl.flag (QNGLocalCtrlModule::flagArticulation);
            break;
        case 26:
            if (ctrl.heldSusPmKey == 24)
                ctrl.storeArticulation (QNGLocalCtrlModule::artSusPM);
            else
            {
                ctrl.storeArticulation (QNGLocalCtrlModule::artPM);
                ctrl.heldSusPmKey = 26;
            }
            ctrl.flag (QNGLocalCtrlModule::flagArticulation);
            break;
        case 27: sioKey (velocity); break;
        case 28:
        case 29: legatoKey (key, velocity); break;
        case 30: break;
        case 89:
            noiseNote (msg, ctrl.noiseToggle ? G::shiftNoiseA : G::shiftNoiseB, velocity);
            ctrl.noiseToggle = ! ctrl.noiseToggle;
            break;
        case 90: noiseNote (msg, G::stringHit, velocity); break;
        case 91:
        case 92:
            ctrl.sendFastReleaseAll();
            noiseNote (msg, key == 91 ? G::pickScrape : G::mutedStrum, velocity);
            break;
        case 93: noiseNote (msg, G::strokeNoise1, velocity); break;
        case 94: noiseNote (msg, G::strokeNoise3, velocity); break;
        case 95: noiseNote (msg, G::strokeNoise2, velocity); break;
        case 96: noiseNote (msg, G::strokeNoise4, velocity); break;
        case 97: ctrl.setParam (QNGRow::sStrumToggle, on ? 1.0f : 0.0f); break;
        case 98:
        case 100: repeatKeyOn (velocity); break;
        case 99: ctrl.setParam (QNGRow::autoLegato, on ? 2.0f : 1.0f); break;
        case 101: noiseNote (msg, G::holdNoise, velocity); break;
        case 102:
        case 103:
            noiseNote (msg, -1, velocity);
            break;
        case 104: ctrl.setParam (QNGRow::openStrFirst, on ? 1.0f : 0.0f); break;
        case 105: ctrl.setParam (QNGRow::tPlayToggle, on ? 1.0f : 0.0f); break;
        case 106: ctrl.setParam (QNGRow::rPlayToggle, on ? 1.0f : 0.0f); break;
        case 107: ctrl.setParam (QNGRow::mCapoLogicSwitch, on ? 1.0f : 0.0f); break;
        default: break;
    }
}

void QNGKeySwitches::sioKey (int velocity)
{
    bool anyHigh = false;
    for (const auto& n : ctrl.heldNotes)
        anyHigh = anyHigh || n.absoluteFret > 2;

    if (! anyHigh)
    {
        if (ctrl.position() <= 1)
            ctrl.setPosition (ctrl.capo() >= 3 ? ctrl.capo() : 2);
        ctrl.storeArticulation (QNGLocalCtrlModule::artSIO);
        ctrl.flag (QNGLocalCtrlModule::flagArticulation);
        return;
    }

    // Every held note slides out: the low ones just stop.
    QNGLocalCtrlModule::Notes held = ctrl.heldNotes;
    for (const auto& n : held)
        ctrl.releaseNote (n, true);
    for (const auto& n : held)
    {
        if (n.absoluteFret <= 2)
            continue;
        const int s = juce::jlimit (0, 5, n.displayString >= 0 ? n.displayString : n.string);
        const int p = n.note + n.capoOffset;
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
        m.ext.fret = n.absoluteFret - shift;
        m.ext.capoOffset = ctrl.tuner (s) + shift;
        m.ext.note = p - m.ext.capoOffset;
        m.ext.velocity = velocity;
        m.ext.group = G::slideOut.forString (s);
        m.ext.harmonicAdd = false;
        m.processed = true;
        ctrl.send (m);
    }
    ctrl.heldNotes.clear();
    ctrl.harmonicNotes.clear();
    for (auto& l : ctrl.stringNotes)
        l.clear();
    ctrl.flag (QNGLocalCtrlModule::flagNotes);
    ctrl.storeArticulation (QNGLocalCtrlModule::artSus);
    ctrl.flag (QNGLocalCtrlModule::flagArticulation);
}

void QNGKeySwitches::legatoKey (int key, int velocity)
{
    ctrl.stringFollowsPosition = velocity > 63;
    const int a = ctrl.articulation();
    if (a == QNGLocalCtrlModule::artSus || a == QNGLocalCtrlModule::artPM || a == QNGLocalCtrlModule::artSusPM || a == QNGLocalCtrlModule::artSIO)
        ctrl.savedArticulation = a;
    if (a != QNGLocalCtrlModule::artLS && a != QNGLocalCtrlModule::artHP)
        ctrl.legato.startPhrase();
    ctrl.storeArticulation (key == 28 ? QNGLocalCtrlModule::artLS : QNGLocalCtrlModule::artHP);
    ctrl.flag (QNGLocalCtrlModule::flagArticulation);
}

void QNGKeySwitches::repeatKeyOn (int velocity)
{
    if (ctrl.repeatNotes.empty())
    {
        for (const auto& n : ctrl.heldNotes)
            ctrl.repeatNotes.push (n);
        for (const auto& n : ctrl.harmonicNotes)
            ctrl.repeatNotes.push (n);
        if (ctrl.repeatNotes.empty() && ctrl.lastNote.string >= 0)
            ctrl.repeatNotes.push (ctrl.lastNote);
    }
    for (const auto& n : ctrl.repeatNotes)
    {
        QNCtrlMsg m;
        m.type = QNCtrlMsg::noteOn;
        m.ext = n;
        m.ext.velocity = velocity;
        m.processed = true;
        if (n.showOnFretboard)
            ctrl.uiNote (m);
        ctrl.send (m);
    }
    ctrl.flag (QNGLocalCtrlModule::flagNotes);
}
