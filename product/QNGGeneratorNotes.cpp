#include "QNGGeneratorNotes.h"

#include "QNGGroupFamilies.h"
#include "QNGLocalCtrlModule.h"
#include "QNGroupIds.h"
#include "QNInstrument.h"

#include <cstdlib>

namespace
{
using G = QNGroupIds;
} // namespace

void QNGGeneratorNotes::startNote (QNCtrlMsg& msg)
{
    auto& e = msg.ext;
    const int c = ctrl.capo();
    if (e.string < 0 || e.string > 5 || e.fret < 0)
    {
        msg.type = QNCtrlMsg::nothing;
        return;
    }
    ctrl.recomputeWindow();
    const int s = e.string;
    const int relativeFret = e.fret;
    e.fret += c;
    const int a = ctrl.articulation();
    bool push = false;

    if (a == QNGLocalCtrlModule::artLS || a == QNGLocalCtrlModule::artHP)
    {
        int held = -1;
        for (int i = 0; i < ctrl.heldNotes.size(); ++i)
            if (ctrl.heldNotes[i].displayString == s)
            {
                held = i;
                break;
            }
        if (held >= 0)
        {
            const auto h = ctrl.heldNotes[held];
            auto& slide = ctrl.stringSlides[(size_t) s];
            const int diff = e.fret - h.absoluteFret;
            if (diff == 0)
            {
                ctrl.standardArticulationProcess (e);
                push = true;
            }
            else if (! slide.active && std::abs (diff) > 2 && a == QNGLocalCtrlModule::artLS)
            {
                const bool up = h.absoluteFret < e.fret;
                slide.instrument = ctrl.instrument;
                slide.string = s;
                slide.upward = up;
                slide.current = up ? h.absoluteFret + 1 - c : h.absoluteFret - 1 - c;
                slide.target = relativeFret;
                slide.velocity = h.velocity;
                slide.finalVelocity = e.velocity > 0 ? e.velocity : h.velocity;
                slide.stepTicks = (int) ((127 - std::max (e.velocity, 31)) / 96.0 * 96.0) + 16;
                ctrl.armClock (slide, QNSlideSmoother::ticksPerHit, true);
                msg.type = QNCtrlMsg::nothing;
                return;
            }
            else
            {
                e.displayString = s;
                e.absoluteFret = e.fret;
                e.group = QNGGroupFamilies::legatoGroup (s, diff > 0, h.absoluteFret, e.fret, a == QNGLocalCtrlModule::artLS);
                ctrl.stringFollowsPosition = e.velocity > 63;
                ctrl.legato.legatoCheckPos (e.fret, h);
                push = true;
            }
        }
    }
    else if (a == QNGLocalCtrlModule::artNH && e.velocity < 127)
    {
        if (relativeFret > 12 || (relativeFret != 3 && relativeFret != 5 && relativeFret != 7
                                  && relativeFret != 9 && relativeFret != 12))
        {
            msg.type = QNCtrlMsg::nothing;
            return;
        }
        const int k = (relativeFret - 3) / 2;
        e.displayString = s;
        e.absoluteFret = e.fret;
        e.string = QNGHarmonicTable::frettedStrings[5 * s + k];
        e.fret = QNGHarmonicTable::frettedFrets[5 * s + k];
        e.capoOffset = c + ctrl.tuner (s);
        e.note = QNGLocalCtrlModule::standardOpenNotes[e.string] + QNGGroupFamilies::harmonicInterval (e.fret) - 12;
        e.showOnFretboard = true;
        e.naturalHarmonic = true;
        ctrl.standardArticulationProcess (e);
        ctrl.nhPushNote (e);
        if (ctrl.instrument != nullptr)
            ctrl.instrument->idleFrameCounter = 0;
        return;
    }

    if (push)
    {
        e.note = e.fret + ctrl.openStringNotes[(size_t) s];
        if (! ctrl.standardPushNote (e, false))
            msg.type = QNCtrlMsg::nothing;
    }
    else if (! ctrl.standardNoteOn (e))
        msg.type = QNCtrlMsg::nothing;
    msg.processed = true;
    if (ctrl.instrument != nullptr)
        ctrl.instrument->idleFrameCounter = 0;
}

void QNGGeneratorNotes::endNote (QNCtrlMsg& msg)
{
    auto& e = msg.ext;
    const int c = ctrl.capo();
    const bool fast = msg.type == QNCtrlMsg::fastNoteOff;
    const int s = e.string;
    msg.type = QNCtrlMsg::nothing;
    if (s < 0 || s > 5)
        return;
    auto& slide = ctrl.stringSlides[(size_t) s];
    if (slide.target >= 0 && slide.target == e.fret)
    {
        slide.target = -1;
        e.fret = slide.upward ? slide.current - 1 : slide.current + 1;
        ctrl.removeClockIfRunning (slide);
    }
    const int absFret = e.fret + c;

    for (int i = 0; i < ctrl.harmonicNotes.size(); ++i)
        if (ctrl.harmonicNotes[i].displayString == s && ctrl.harmonicNotes[i].absoluteFret == absFret)
        {
            const auto h = ctrl.harmonicNotes[i];
            ctrl.harmonicNotes.erase (i);
            ctrl.releaseNote (h, fast);
            return;
        }

    for (int i = 0; i < ctrl.heldNotes.size(); ++i)
    {
        if (ctrl.heldNotes[i].displayString != s || ctrl.heldNotes[i].absoluteFret != absFret)
            continue;
        const auto h = ctrl.heldNotes[i];
        const int messageVelocity = e.velocity;
        const bool generatorNote = e.generated;
        e = h;
        e.velocity = (ctrl.bparam (QNGRow::autoOffVelocity) || h.velocity < messageVelocity) ? h.velocity : messageVelocity;
        ctrl.heldNotes.erase (i);
        ctrl.releaseNote (e, fast);
        if (ctrl.heldNotes.empty())
            ctrl.revertArticulationAfterRelease();
        if (! generatorNote)
        {
            ctrl.checkRelease (e, h.velocity);
            if (ctrl.heldNotes.empty() && ! ctrl.bparam (QNGRow::holdPedalTog) && ctrl.bparam (QNGRow::mFretSound) && e.velocity > 0
                && ! QNGGroupFamilies::isPalmMute (e.group))
            {
                QNCtrlMsg noise;
                noise.type = QNCtrlMsg::noteOn;
                noise.ext = e;
                noise.ext.group = G::releaseNoise;
                noise.ext.note = 0;
                noise.ext.chokable = false;
                noise.ext.showOnFretboard = false;
                noise.ext.naturalHarmonic = false;
                noise.processed = true;
                ctrl.armDelay (*ctrl.sharedDelay, noise, 50.0);
            }
        }
        break;
    }
    msg.ext = QNCtrlExt();
}
