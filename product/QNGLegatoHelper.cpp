#include "QNGLegatoHelper.h"

#include "QNGLocalCtrlModule.h"
#include "QNGGroupFamilies.h"
#include "QNInstrument.h"

#include <algorithm>

void QNGLegatoHelper::resetPhraseRange()
{
    ctrl.phraseRange = { QNGLocalCtrlModule::maxFret, -1, 127, -1 };
}

void QNGLegatoHelper::startPhrase()
{
    ctrl.legatoPhraseStart = true;
    ctrl.legatoPhrase.clear();
    resetPhraseRange();
}

void QNGLegatoHelper::legatoCheckPos (int f, const QNCtrlExt& previous)
{
    if (! ctrl.stringFollowsPosition || previous.generated)
        return;
    const int pos = ctrl.position();
    if (ctrl.articulation() == QNGLocalCtrlModule::artHP)
    {
        if (f > ctrl.windowSpan)
            ctrl.setPosition (f - ctrl.windowSpan + pos);
        else if (f < pos)
            ctrl.setPosition (f);
    }
    else
        ctrl.setPosition (f + pos - previous.absoluteFret);
}

bool QNGLegatoHelper::legatoPhraseNote (int key, int velocity, QNCtrlMsg& msg)
{
    const bool ls = ctrl.articulation() == QNGLocalCtrlModule::artLS;

    if (ctrl.legatoPhraseStart)
    {
        ctrl.pushedPosition = ctrl.position();
        const bool sounds = ctrl.forcedString() >= 0 ? ctrl.midiStrManNoteOn (msg.ext) : ctrl.midiCapoNoteOn (msg.ext);
        msg.type = sounds ? QNCtrlMsg::noteOn : QNCtrlMsg::nothing;
        msg.processed = true;
        if (msg.ext.string >= 0 && msg.ext.absoluteFret >= 0)
        {
            if (! ctrl.phraseStartClock.active)
                ctrl.armClock (ctrl.phraseStartClock, 45.0, false);
            ctrl.legatoPhrase.push (msg.ext);
            const int pitch = msg.ext.note + msg.ext.capoOffset;
            ctrl.phraseRange[0] = std::min (ctrl.phraseRange[0], msg.ext.absoluteFret);
            ctrl.phraseRange[1] = std::max (ctrl.phraseRange[1], msg.ext.absoluteFret);
            ctrl.phraseRange[2] = std::min (ctrl.phraseRange[2], pitch);
            ctrl.phraseRange[3] = std::max (ctrl.phraseRange[3], pitch);
        }
        return true;
    }

    if (ctrl.legatoPhrase.empty() || (ls && ctrl.legatoPhrase[0].absoluteFret == 0))
        return false;

    int d = 0;
    if (key > ctrl.phraseRange[3])
        d = key - ctrl.phraseRange[3];
    else if (key < ctrl.phraseRange[2])
        d = key - ctrl.phraseRange[2];
    if (d == 0)
        return false;

    if (ctrl.phraseRange[1] + d > QNGLocalCtrlModule::maxFret || ctrl.phraseRange[0] + d < 0)
    {
        msg = QNCtrlMsg();
        ctrl.setForcedString (-1);
        return true;
    }

    if (ls && std::abs (d) > 2 && ! ctrl.monoSlide.active)
    {
        // A long move slides: one key at a time from the edge of the shape.
        const int c = ctrl.capo();
        const int edge = d > 0 ? ctrl.phraseRange[3] : ctrl.phraseRange[2];
        ctrl.monoSlide.instrument = ctrl.instrument;
        ctrl.monoSlide.string = -1;
        ctrl.monoSlide.upward = d > 0;
        ctrl.monoSlide.current = edge - c + (d > 0 ? 1 : -1);
        ctrl.monoSlide.target = key - c;
        ctrl.monoSlide.velocity = ctrl.legatoPhrase[0].velocity;
        ctrl.monoSlide.finalVelocity = ctrl.monoSlide.velocity;
        ctrl.monoSlide.stepTicks = (int) ((127 - std::max (velocity, 31)) / 96.0 * 96.0) + 16;
        ctrl.armClock (ctrl.monoSlide, QNSlideSmoother::ticksPerHit, true);
    }
    else
        moveShape (d, velocity);

    msg = QNCtrlMsg();
    ctrl.setForcedString (-1);
    return true;
}

void QNGLegatoHelper::moveShape (int d, int velocity)
{
    const bool ls = ctrl.articulation() == QNGLocalCtrlModule::artLS;
    ctrl.phraseRange[0] += d;
    ctrl.phraseRange[1] += d;
    ctrl.phraseRange[2] += d;
    ctrl.phraseRange[3] += d;

    for (int i = 0; i < ctrl.legatoPhrase.size(); ++i)
    {
        auto& n = ctrl.legatoPhrase[i];
        const int s = juce::jlimit (0, 5, n.displayString >= 0 ? n.displayString : n.string);
        const int oldFret = n.absoluteFret;
        const int newFret = oldFret + d;
        if (newFret < 0 || newFret > QNGLocalCtrlModule::maxFret)
            continue;
        QNCtrlExt e = n;
        e.string = s;
        e.fret = newFret;
        e.note = ctrl.openStringNotes[(size_t) s] + newFret;
        e.key = n.key >= 0 ? n.key + d : -1;
        e.velocity = velocity;
        e.group = QNGGroupFamilies::legatoGroup (s, d > 0, oldFret, newFret, ls);
        if (i == 0)
            legatoCheckPos (newFret, n);
        const bool sounds = ctrl.standardPushNote (e, true);
        ctrl.stringNotes[(size_t) s].push (e);
        n = e;
        if (sounds)
            ctrl.sendProcessed (QNCtrlMsg::noteOn, e);
    }
}
