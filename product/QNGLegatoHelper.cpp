/*
 * Moves a whole fretted shape when a single key is played in a legato phrase. While phraseStart is
 * set, legatoPhraseNote plays notes normally and records them in phrase and phraseRange. After
 * that, a key beyond the range shifts the shape through moveShape or starts a keyboard slide. The
 * phrase and its range must move together, as each new key is measured against the range.
 */
#include "QNGLegatoHelper.h"

#include "QNGGroupFamilies.h"
#include "QNSlideSmoother.h"

#include <juce_core/juce_core.h>

#include <algorithm>

void QNGLegatoHelper::resetPhraseRange()
{
    // Inverted limits mark an empty range, so the first note's min and max replace all four.
    phraseRange = { QNGCtrlIds::maxFret, -1, 127, -1 };
}

void QNGLegatoHelper::startPhrase()
{
    phraseStart = true;
    phrase.clear();
    resetPhraseRange();
}

void QNGLegatoHelper::legatoCheckPos (int f, const QNCtrlExt& previous)
{
    if (! ctrl.followsPosition() || previous.generated)
        return;
    const int pos = ctrl.position();
    if (ctrl.articulation() == QNGCtrlIds::artHP)
    {
        // HP moves the window just far enough to reach the fret: position 5, top 8 and fret 10
        // give 7. LS below shifts by the finger's own distance: position 5 and a move from fret 7
        // to 9 also give 7.
        if (f > ctrl.windowTop())
            ctrl.setPosition (f - ctrl.windowTop() + pos);
        else if (f < pos)
            ctrl.setPosition (f);
    }
    else
        ctrl.setPosition (f + pos - previous.absoluteFret);
}

bool QNGLegatoHelper::legatoPhraseNote (int key, int velocity, QNCtrlMsg& msg)
{
    const bool ls = ctrl.articulation() == QNGCtrlIds::artLS;

    if (phraseStart)
    {
        const bool sounds = ctrl.keyNoteOn (msg.ext);
        msg.type = sounds ? QNCtrlMsg::noteOn : QNCtrlMsg::nothing;
        msg.processed = true;
        if (msg.ext.string >= 0 && msg.ext.absoluteFret >= 0)
        {
            // Armed by the first note only, so later notes do not lengthen the time for setting
            // the shape.
            if (! phraseStartClock.active)
                ctrl.armClock (phraseStartClock, 45.0, false);
            phrase.push (msg.ext);
            const int pitch = msg.ext.note + msg.ext.capoOffset;
            phraseRange[0] = std::min (phraseRange[0], msg.ext.absoluteFret);
            phraseRange[1] = std::max (phraseRange[1], msg.ext.absoluteFret);
            phraseRange[2] = std::min (phraseRange[2], pitch);
            phraseRange[3] = std::max (phraseRange[3], pitch);
        }
        return true;
    }

    if (phrase.empty() || (ls && phrase[0].absoluteFret == 0))
        return false;

    // The distance is taken from the nearer edge: with a range of 60 to 64, key 66 gives 2, key 57
    // gives -3, and key 62 gives 0 and stays an ordinary note.
    int d = 0;
    if (key > phraseRange[3])
        d = key - phraseRange[3];
    else if (key < phraseRange[2])
        d = key - phraseRange[2];
    if (d == 0)
        return false;

    // The shape moves whole or not at all. A move off the fretboard empties msg and still returns
    // true, so the key makes no sound.
    if (phraseRange[1] + d > QNGCtrlIds::maxFret || phraseRange[0] + d < 0)
    {
        msg = QNCtrlMsg();
        ctrl.setForcedString (-1);
        return true;
    }

    auto& slide = ctrl.keyboardSlide();
    if (ls && std::abs (d) > 2 && ! slide.active)
    {
        // A long move slides: one key at a time from the edge of the shape.
        const int c = ctrl.capo();
        const int edge = d > 0 ? phraseRange[3] : phraseRange[2];
        slide.string = -1;
        slide.upward = d > 0;
        // Starts one key past the edge, without the capo: top note 64, capo 2 and key 69 run from
        // 63 to 67.
        slide.current = edge - c + (d > 0 ? 1 : -1);
        slide.target = key - c;
        slide.velocity = phrase[0].velocity;
        slide.finalVelocity = slide.velocity;
        // Harder keys slide faster: velocity 127 gives 16 ticks a step, 31 or less gives 112.
        slide.stepTicks = (int) ((127 - std::max (velocity, 31)) / 96.0 * 96.0) + 16;
        ctrl.armClock (slide, QNSlideSmoother::ticksPerHit, true);
    }
    else
        moveShape (d, velocity);

    msg = QNCtrlMsg();
    ctrl.setForcedString (-1);
    return true;
}

void QNGLegatoHelper::moveShape (int d, int velocity)
{
    const bool ls = ctrl.articulation() == QNGCtrlIds::artLS;
    phraseRange[0] += d;
    phraseRange[1] += d;
    phraseRange[2] += d;
    phraseRange[3] += d;

    for (int i = 0; i < phrase.size(); ++i)
    {
        auto& n = phrase[i];
        const int s = juce::jlimit (0, 5, n.displayString >= 0 ? n.displayString : n.string);
        const int oldFret = n.absoluteFret;
        const int newFret = oldFret + d;
        if (newFret < 0 || newFret > QNGCtrlIds::maxFret)
            continue;
        QNCtrlExt e = n;
        e.string = s;
        e.fret = newFret;
        e.note = ctrl.openStringNote (s) + newFret;
        e.key = n.key >= 0 ? n.key + d : -1;
        e.velocity = velocity;
        e.group = QNGGroupFamilies::legatoGroup (s, d > 0, oldFret, newFret, ls);
        // Only the first note moves the position, so a chord shifts it once. It needs n's old
        // fret, hence the call before n is overwritten.
        if (i == 0)
            legatoCheckPos (newFret, n);
        const bool sounds = ctrl.standardPushNote (e, true);
        ctrl.onString (s).push (e);
        n = e;
        if (sounds)
            ctrl.sendProcessed (QNCtrlMsg::noteOn, e);
    }
}
