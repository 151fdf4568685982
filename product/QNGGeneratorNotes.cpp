/*
 * Turns note messages that name a string and a fret into changes of the control module's held
 * notes, harmonics and string slides. A note-on takes one of three routes by articulation: a
 * legato move from a note held on the same string, a fretted harmonic, or the ordinary note-on. A
 * note-off finds its note again by displayString and absoluteFret, so the legato and harmonic
 * routes set these to the played position. Frets arrive counted from the capo, which is added
 * before they are compared with held notes.
 */
#include "QNGGeneratorNotes.h"

#include "QNGCtrlIds.h"
#include "QNGGroupFamilies.h"
#include "QNGHarmonicTable.h"
#include "QNGroupIds.h"
#include "QNSlideSmoother.h"

#include <algorithm>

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

    if (a == QNGCtrlIds::artLS || a == QNGCtrlIds::artHP)
    {
        auto& heldNotes = ctrl.held();
        const int held = heldNotes.firstOnString (s);
        if (held >= 0)
        {
            const auto h = heldNotes[held];
            auto& slide = ctrl.stringSlide (s);
            const int diff = e.fret - h.absoluteFret;
            if (diff == 0)
            {
                ctrl.standardArticulationProcess (e);
                push = true;
            }
            else if (! slide.active && std::abs (diff) > 2 && a == QNGCtrlIds::artLS)
            {
                const bool up = h.absoluteFret < e.fret;
                slide.string = s;
                slide.upward = up;
                // Slide frets count from the capo, and current starts one fret past the held note.
                // With capo 2, a note held at absolute fret 5 and a new relative fret 7, diff is
                // 4, current is 4 and target is 7.
                slide.current = up ? h.absoluteFret + 1 - c : h.absoluteFret - 1 - c;
                slide.target = relativeFret;
                slide.velocity = h.velocity;
                slide.finalVelocity = e.velocity > 0 ? e.velocity : h.velocity;
                // A harder note gives a shorter step: 16 ticks at velocity 127, 112 at velocity 31
                // and below.
                slide.stepTicks = (int) ((127 - std::max (e.velocity, 31)) / 96.0 * 96.0) + 16;
                ctrl.armClock (slide, QNSlideSmoother::ticksPerHit, true);
                msg.type = QNCtrlMsg::nothing;
                return;
            }
            else
            {
                // Reached by HP moves of any width, by LS moves of one or two frets, and by wider
                // LS moves while this string's slide is still active.
                e.displayString = s;
                e.absoluteFret = e.fret;
                e.group = QNGGroupFamilies::legatoGroup (s, diff > 0, h.absoluteFret, e.fret, a == QNGCtrlIds::artLS);
                ctrl.setFollowsPosition (e.velocity > 63);
                ctrl.legatoCheckPos (e.fret, h);
                push = true;
            }
        }
    }
    else if (a == QNGCtrlIds::artNH && e.velocity < 127)
    {
        if (relativeFret > 12 || (relativeFret != 3 && relativeFret != 5 && relativeFret != 7
                                  && relativeFret != 9 && relativeFret != 12))
        {
            msg.type = QNCtrlMsg::nothing;
            return;
        }
        // Integer division folds the five frets onto table columns 0 to 4: fret 9 gives 3, and
        // fret 12 gives 9 / 2 = 4.
        const int k = (relativeFret - 3) / 2;
        e.displayString = s;
        e.absoluteFret = e.fret;
        // From here string and fret name the harmonic to sound, no longer the played position.
        // String 0, fret 5 has k = 1 and becomes string 1, fret 7, whose interval of 19 puts note
        // 7 above that string's standard open note. Capo and tuning stay out of note and go into
        // capoOffset.
        e.string = QNGHarmonicTable::frettedStrings[5 * s + k];
        e.fret = QNGHarmonicTable::frettedFrets[5 * s + k];
        e.capoOffset = c + ctrl.tuner (s);
        e.note = QNGCtrlIds::standardOpenNotes[e.string] + QNGGroupFamilies::harmonicInterval (e.fret) - 12;
        e.showOnFretboard = true;
        e.naturalHarmonic = true;
        ctrl.standardArticulationProcess (e);
        ctrl.nhPushNote (e);
        ctrl.markPlaying();
        return;
    }

    if (push)
    {
        e.note = e.fret + ctrl.openStringNote (s);
        if (! ctrl.standardPushNote (e, false))
            msg.type = QNCtrlMsg::nothing;
    }
    else if (! ctrl.standardNoteOn (e))
        msg.type = QNCtrlMsg::nothing;
    msg.processed = true;
    ctrl.markPlaying();
}

void QNGGeneratorNotes::endNote (QNCtrlMsg& msg)
{
    auto& e = msg.ext;
    const int c = ctrl.capo();
    // Read before type is overwritten below, since releaseNote still needs it.
    const bool fast = msg.type == QNCtrlMsg::fastNoteOff;
    const int s = e.string;
    msg.type = QNCtrlMsg::nothing;
    if (s < 0 || s > 5)
        return;
    auto& slide = ctrl.stringSlide (s);
    if (slide.target >= 0 && slide.target == e.fret)
    {
        slide.target = -1;
        // The target is let go while the slide is under way, so the note-off is redirected to the
        // fret one step behind current: an upward slide with current 6 ends fret 5. The capo is
        // added afterwards because slide frets do not contain it.
        e.fret = slide.upward ? slide.current - 1 : slide.current + 1;
        ctrl.removeClockIfRunning (slide);
    }
    const int absFret = e.fret + c;

    auto& harmonics = ctrl.harmonics();
    for (int i = 0; i < harmonics.size(); ++i)
        if (harmonics[i].displayString == s && harmonics[i].absoluteFret == absFret)
        {
            // Copied because erase removes the entry that releaseNote still needs.
            const auto h = harmonics[i];
            harmonics.erase (i);
            ctrl.releaseNote (h, fast);
            return;
        }

    auto& held = ctrl.held();
    for (int i = 0; i < held.size(); ++i)
    {
        if (held[i].displayString != s || held[i].absoluteFret != absFret)
            continue;
        const auto h = held[i];
        const int messageVelocity = e.velocity;
        const bool generatorNote = e.generated;
        // The held note replaces the message, so the release noise inherits its string and fret.
        // The message's velocity and generated flag are saved first because this assignment
        // overwrites them.
        e = h;
        // With autoOffVelocity off, the softer velocity wins: a release of 64 gives 64 for a note
        // held at 100, and 50 for one held at 50.
        e.velocity = (ctrl.rowValue (QNGRow::autoOffVelocity) > 0.5f || h.velocity < messageVelocity) ? h.velocity : messageVelocity;
        held.erase (i);
        ctrl.releaseNote (e, fast);
        if (held.empty())
            ctrl.revertArticulationAfterRelease();
        if (! generatorNote)
        {
            ctrl.checkRelease (e, h.velocity);
            if (held.empty() && ctrl.rowValue (QNGRow::holdPedalTog) <= 0.5f && ctrl.rowValue (QNGRow::mFretSound) > 0.5f && e.velocity > 0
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
                ctrl.releaseNoiseLater (noise, 50.0);
            }
        }
        break;
    }
    msg.ext = QNCtrlExt();
}
