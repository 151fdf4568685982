/*
 * Turns a beat of the score into key switches, notes and timed effect clocks, and ends the notes
 * of the beat before it. beatOn first settles what still sounds, then arms clocks from the
 * player's pools, and then either hands the beat to brushStroke or strikes it note by note.
 * beatOff compares the last beat with the next and stops what does not carry over. Ringing notes,
 * active clocks and string effects live in the player, so the methods share them. Only voice 0 is
 * played.
 */
#include "QNTabBeatPlayer.h"

#include "QNInstrument.h"
#include "QNParam.h"
#include "QNParameterList.h"
#include "QNStrummer.h"
#include "QNTabPlayer.h"
#include "QNUtility.h"

#include <algorithm>
#include <cmath>

// Marks the clock as taken, so the caller must go on to prepare and arm it. The shared module list
// can be full while this pool still has room.
template <typename Module, size_t N>
Module* QNTabBeatPlayer::take (std::array<Module, N>& pool) noexcept
{
    if (player.numModules >= QNTabPlayer::maxModules)
    {
        player.droppedEffects.fetch_add (1, std::memory_order_relaxed);
        return nullptr;
    }
    for (auto& m : pool)
        if (! m.taken)
        {
            m.taken = true;
            return &m;
        }
    player.droppedEffects.fetch_add (1, std::memory_order_relaxed);
    return nullptr;
}

// player.nextBeat must be set, while lastBeat may be null. Steps 3 and 9 read the string effects
// left by earlier beats, so step 10 may overwrite them only at the end.
void QNTabBeatPlayer::beatOn()
{
    const QNTabBeat& b = *player.nextBeat;
    const QNTabBeat* l = player.lastBeat;
    const auto& notes = b.voices[0].notes;
    const bool tied = b.notesTied != 0;
    const bool stroke = b.effect.strokeDirection != 0;
    const bool lastStrokeOrTie = l != nullptr && (l->effect.strokeDirection != 0 || l->notesTied != 0);
    const double d = QNTabPlayer::beatTicks (b) / QNTabPlayer::ticksPerQuarter;

    // 1. Pitch reset.
    if (! tied && ! player.jumped)
    {
        player.setParam (player.rows.pitchBend, player.normalisedValue (player.rows.pitchBend, 0.5f));
        player.setParam (player.rows.vibratoWheel, 0.0f);
        if (lastStrokeOrTie && ! stroke)
            player.setParam (player.rows.strumToggle, 0.0f);
    }

    // 2. Rests.
    if (notes.empty())
    {
        if (tied || player.jumped)
            return;
        if (l != nullptr && l->effect.strokeDirection != 0 && ! stroke)
            player.sendKey (92, true, 30);
        for (int slot = 0; slot < 6; ++slot)
        {
            player.stringEffects[(size_t) slot].hammer = player.stringEffects[(size_t) slot].slide = false;
            auto& ring = player.ringingNotes[(size_t) slot];
            // A note that starts a tie gets no note-off, though it leaves the list too. Slots run
            // against string numbers: slot 0 is string 6.
            if (! ring.empty() && ! ring.first()->tieOrigin)
                player.sendNote (QNCtrlMsg::noteOff, 6 - slot, ring.first()->fret, -1, -1);
            ring.clear();
        }
        return;
    }

    // 3. Strings of the new notes.
    for (const auto& n : notes)
    {
        if (n.effect.deadNote || ! QNTabPlayer::validString (n.string))
            continue;
        const int slot = QNTabPlayer::slotOf (n.string);
        auto& ring = player.ringingNotes[(size_t) slot];
        const auto& fx = player.stringEffects[(size_t) slot];
        // After a hammer or slide the earlier note is left sounding, as the new one is played
        // legato from it. A tie drops the entry without a note-off because the note goes on.
        if (! ring.empty() && ! fx.hammer && ! fx.slide)
        {
            if (! n.tie)
                player.sendNote (QNCtrlMsg::fastNoteOff, n.string, ring.first()->fret, -1, -1);
            ring.clear();
        }
        // The list keeps the note's address, so the beat must stay alive and in place while the
        // note rings.
        if (n.effect.letRing)
            ring.push (&n);
    }

    // 4. Articulation.
    if (! tied)
    {
        player.sendKey (QNTabPlayer::keySustain, true, 80);
        player.sendKey (QNTabPlayer::keySustain, false, 80);
        if (b.notesSlide && b.notesSlideType == 4)
        {
            player.sendType (QNCtrlMsg::releaseAll);
            player.sendKey (QNTabPlayer::keySlide, true, 80);
        }
        if (b.notesHarmonic)
            player.sendKey (QNTabPlayer::keyHarmonic, true, 80);
        if (b.notesPalmMute)
        {
            player.sendKey (QNTabPlayer::keyPalmMute, true, 80);
            player.sendKey (QNTabPlayer::keyPalmMute, false, 80);
        }
    }

    const double span = player.spanOf (b, player.measureIndex, player.beatIndex);

    // 5. Beat-level clocks.
    if (b.effect.tremoloBar && ! b.effect.tremoloBarPoints.empty())
        if (auto* m = take (player.bendPool))
        {
            QNTabModule::Note f;
            f.bend = true;
            // String 0 matches no real string, so beatOff finds this clock through its bend flag
            // instead.
            f.string = 0;
            f.points = &b.effect.tremoloBarPoints;
            m->prepare (player, f, &b);
            player.arm (*m, span / 1200.0);
        }
    if (b.effect.vibrato)
        if (auto* m = take (player.vibratoPool))
        {
            m->prepare (player, QNTabModule::Note {}, &b);
            m->beatVibrato = true;
            player.arm (*m, 0.005);
        }
    // The slide comes half-way through the beat up to 960 ticks, a quarter of the way from 1920,
    // and in between on a straight line: 1440 ticks give 0.5 - 0.25 * 480 / 960 = 0.375 of the
    // beat.
    const double ticksPlain = b.getDuration().getTicks();
    const double slideFactor = ticksPlain <= 960 ? 0.5 : (ticksPlain >= 1920 ? 0.25 : 0.5 - 0.25 * (ticksPlain - 960) / 960);
    if (b.notesSlide && b.notesSlideType == 2)
        if (auto* m = take (player.notePool))
        {
            QNTabModule::Note f;
            f.slideType = 2;
            m->prepare (player, f, &b);
            m->noteOnMode = true;
            player.arm (*m, slideFactor * d);
        }

    // 6. Note-level clocks.
    for (const auto& n : notes)
    {
        if (! QNTabPlayer::validString (n.string))
            continue;
        if (n.effect.bend && ! n.effect.bendPoints.empty())
            if (auto* m = take (player.bendPool))
            {
                m->prepare (player, QNTabPlayer::noteFields (n), &b);
                player.arm (*m, span / 1200.0);
            }
        if (n.effect.vibrato)
            if (auto* m = take (player.vibratoPool))
            {
                m->prepare (player, QNTabPlayer::noteFields (n), &b);
                m->beatVibrato = false;
                player.arm (*m, 0.0025);
            }
        if (n.effect.slide && n.effect.slideType == 3 && n.fret > 0 && player.capo() + n.fret <= 21)
        {
            auto f = QNTabPlayer::noteFields (n);
            f.fret = std::min (n.fret + 4, QNTabPlayer::maxFret - player.capo());
            f.slideType = 3;
            for (int k = 0; k < 2; ++k)
                if (auto* m = take (player.notePool))
                {
                    m->prepare (player, f, &b);
                    m->noteOnMode = k == 0;
                    player.arm (*m, slideFactor * d + (k == 0 ? 0.1 : 0.2));
                }
        }
    }

    // 7. Strokes.
    if (stroke)
    {
        brushStroke (b);
    }
    else
    {
        // 8. Dead-note noise.
        if (b.notesDead)
        {
            // One noise covers the beat however many of its notes are dead. Without slapping or a
            // ghost note, keys 93 to 96 rotate with the beat index: beat 6 gives 93 + 6 % 4 = 95.
            int key;
            if (b.effect.slapping)
            {
                static constexpr int slapNoise[6] = { 102, 101, 103, 89, 92, 90 };
                const int k = QNTabPlayer::validString (notes.front().string) ? QNTabPlayer::slotOf (notes.front().string) : 0;
                key = slapNoise[k];
            }
            else
                key = b.notesGhost ? 91 : 93 + player.beatIndex % 4;
            player.sendKey (key, true, player.humanise (b.notesDeadVelocity));
        }

        // 9. Sounding.
        for (const auto& n : notes)
        {
            if (n.tie || ! QNTabPlayer::validString (n.string))
                continue;
            const int slot = QNTabPlayer::slotOf (n.string);
            const auto& fx = n.effect;
            // Slide types 2 and 3 have their own clocks from steps 5 and 6, so they get none here;
            // the note itself is still struck below.
            if (! (fx.slide && (fx.slideType == 2 || fx.slideType == 3)))
            {
                if (fx.trill && ! fx.harmonic)
                    if (auto* m = take (player.trillPool))
                    {
                        m->prepare (player, QNTabPlayer::noteFields (n), &b);
                        m->upward = fx.trillFret > n.fret;
                        // The written fret sounds first. beatOff reads this flag to learn whether
                        // the trill fret is the one sounding and needs its own note-off.
                        m->upperSounding = false;
                        player.arm (*m, fx.trillDuration.getTicks() / (double) QNTabPlayer::ticksPerQuarter);
                    }
                if (fx.tremoloPicking)
                    if (auto* m = take (player.tremoloPool))
                    {
                        m->prepare (player, QNTabPlayer::noteFields (n), &b);
                        m->source = &n;
                        player.arm (*m, fx.tremoloPickingDuration.getTicks() / (double) QNTabPlayer::ticksPerQuarter);
                    }
                if (fx.staccato)
                    if (auto* m = take (player.notePool))
                    {
                        m->prepare (player, QNTabPlayer::noteFields (n), &b);
                        m->noteOnMode = false;
                        player.arm (*m, 0.0625);
                    }
            }

            // These flags belong to the previous note on this string, not to this one. They decide
            // how this note is reached, and a hammer wins over a slide.
            const auto& last = player.stringEffects[(size_t) slot];
            if (last.hammer)
                player.sendKey (QNTabPlayer::keyHammer, true, n.velocity);
            else if (last.slide && (last.slideType == 0 || last.slideType == 1))
                player.sendKey (QNTabPlayer::keyLegatoSlide, true, n.velocity);

            if (fx.slide && fx.slideType == 5 && n.fret > 0 && player.capo() + n.fret <= 21)
            {
                // The higher fret sounds now and the clock follows with the written one 0.1
                // quarter later. With capo 2 and fret 10 the sum is 12, so it starts at fret 14;
                // from a sum of 19 it starts at the highest fret.
                const int upper = player.capo() + n.fret >= 19 ? QNTabPlayer::maxFret - player.capo() : n.fret + 4;
                player.sendNote (QNCtrlMsg::noteOn, n.string, upper, player.humanise (n.velocity), -1);
                if (auto* m = take (player.notePool))
                {
                    auto f = QNTabPlayer::noteFields (n);
                    f.slideType = 5;
                    m->prepare (player, f, &b);
                    m->noteOnMode = true;
                    player.arm (*m, 0.1);
                }
            }
            else if (fx.grace)
            {
                if (fx.graceDead)
                    player.sendKey (93, true, player.humanise (fx.graceVelocity));
                else
                    player.sendNote (QNCtrlMsg::noteOn, n.string, fx.graceFret, player.humanise (fx.graceVelocity), -1);
                if (auto* m = take (player.notePool))
                {
                    auto f = QNTabPlayer::noteFields (n);
                    f.slideType = 6;
                    f.grace = true;
                    m->prepare (player, f, &b);
                    m->noteOnMode = true;
                    // The delay is in quarter notes: duration 3 gives a sixteenth note, 2 a
                    // thirty-second, anything else a sixty-fourth.
                    player.arm (*m, fx.graceDuration == 3 ? 0.25 : (fx.graceDuration == 2 ? 0.125 : 0.0625));
                }
            }
            else
                simpleNoteOn (n, n.velocity);
        }
    }

    // 10. Remember effects.
    for (const auto& n : notes)
        if (QNTabPlayer::validString (n.string))
        {
            // Strings without a note in this beat keep their earlier flags, which the next beat
            // will then see.
            auto& e = player.stringEffects[(size_t) QNTabPlayer::slotOf (n.string)];
            e.hammer = n.effect.hammer;
            e.slide = n.effect.slide;
            e.slideType = n.effect.slideType;
        }
}

void QNTabBeatPlayer::simpleNoteOn (const QNTabNote& n, int tabVelocity)
{
    if (n.fret < 0 || player.capo() + n.fret > QNTabPlayer::maxFret || n.effect.deadNote || ! QNTabPlayer::validString (n.string))
        return;

    QNCtrlMsg m;
    m.type = QNCtrlMsg::noteOn;
    m.ext.string = QNTabPlayer::slotOf (n.string);
    m.ext.fret = player.capo() + n.fret;
    m.ext.generated = true;
    int velocity = player.humanise (tabVelocity);

    if (player.nextBeat != nullptr)
    {
        if (player.nextBeat->effect.fadeIn)
            m.ext.extraAttack = 2.0f;
        if (player.nextBeat->effect.popping)
            m.ext.group = n.string + 30;
        if (player.nextBeat->effect.tapping && n.fret > 0)
            m.ext.group = n.string;
    }

    // Other notes stop at 126, so that 127 reaches the instrument only from the harmonic branch
    // below.
    if (n.effect.accentuated || n.effect.heavyAccentuated || velocity >= 127)
        velocity = 126;

    if (n.effect.harmonic)
    {
        // Harmonic type 0 without a capo keeps its velocity and sounds only at frets 3, 5, 7, 9
        // and 12; elsewhere the note is left out. Other types, or a capo, force 127.
        if (n.effect.harmonicType != 0 || player.capo() > 0)
            velocity = 127;
        else if (n.fret != 3 && n.fret != 5 && n.fret != 7 && n.fret != 9 && n.fret != 12)
            return;
    }
    m.ext.velocity = velocity;
    if (player.instrument != nullptr)
        player.instrument->deliver (m);
}

void QNTabBeatPlayer::beatOff()
{
    if (player.lastBeat == nullptr)
        return;
    const QNTabBeat& l = *player.lastBeat;
    const QNTabBeat* b = player.nextBeat;
    const bool nextStroke = b != nullptr && b->effect.strokeDirection != 0;

    for (const auto& n : l.voices[0].notes)
    {
        if (n.tieOrigin || ! QNTabPlayer::validString (n.string))
            continue;
        const int slot = QNTabPlayer::slotOf (n.string);

        // 1. Clocks of earlier beats on this string, and every bend and vibrato.
        for (int i = 0; i < player.numModules;)
        {
            auto* m = player.modules[(size_t) i];
            // Clocks armed by the next beat survive, so this also holds when beatOn has already
            // run for it. Bends go whatever their string, because the pitch bend is shared by the
            // whole instrument.
            if (m->creator == b || ! (m->note.string == n.string || m->note.vibrato || m->note.bend))
            {
                ++i;
                continue;
            }
            // A trill can be stopped while its other fret sounds. That fret needs a note-off of
            // its own, as step 3 ends only the written one.
            if (auto* trill = dynamic_cast<QNTabTrillModule*> (m); trill != nullptr && trill->upperSounding)
            {
                bool held = false;
                if (b != nullptr)
                    for (const auto& o : b->voices[0].notes)
                        held = held || (o.string == n.string && o.fret == trill->note.trillFret);
                if (! held)
                    player.sendNote (QNCtrlMsg::noteOff, n.string, trill->note.trillFret, -1, -1);
            }
            // The index stays where it is: the loop relies on the release removing this clock, so
            // that position i then holds another one or lies past the end.
            player.releaseModule (i);
        }

        // 2. Notes that go on unchanged.
        bool goesOn = false;
        // A repeated note, such as string 2 fret 5 in both beats, gets no note-off even when
        // untied, as that could silence the new one. Before a stroke this exception does not
        // apply.
        if (b != nullptr && ! nextStroke)
            for (const auto& o : b->voices[0].notes)
                goesOn = goesOn
                         || (o.string == n.string && o.fret == n.fret && o.effect.harmonicData == n.effect.harmonicData
                             && ! o.effect.deadNote);
        if (goesOn)
            continue;

        // 3. The note ends unless it rings on.
        const auto& ring = player.ringingNotes[(size_t) slot];
        // A ringing note is left to beatOn, which ends it at a rest or at a new note on its
        // string.
        if (! ring.empty() && ring.first()->fret == n.fret)
            continue;
        if (n.effect.deadNote)
            continue;
        player.sendNote (QNCtrlMsg::noteOff, n.string, n.fret, -1, -1);
    }
}

void QNTabBeatPlayer::brushStroke (const QNTabBeat& b)
{
    const auto& notes = b.voices[0].notes;
    const QNTabBeat* l = player.lastBeat;

    // 1. A changed chord after a stroke or tie is released first.
    if (! player.jumped && l != nullptr && (l->effect.strokeDirection != 0 || l->notesTied != 0))
    {
        // Changed means that a string used in both beats has another fret, such as 5 and then 7;
        // strings used in only one beat do not count. Let-ring in the old beat prevents the
        // release.
        bool letRing = false, changed = false;
        for (const auto& o : l->voices[0].notes)
            letRing = letRing || o.effect.letRing;
        for (const auto& n : notes)
            for (const auto& o : l->voices[0].notes)
                changed = changed || (n.string == o.string && n.fret != o.fret);
        if (! letRing && changed)
            player.sendType (QNCtrlMsg::fastReleaseAll);
    }

    // 2-5. Strum mode and the chord.
    player.setParam (player.rows.strumToggle, 1.0f);
    for (auto& f : player.strokeChord.frets)
        f = -1;
    int sum = 0;
    for (const auto& n : notes)
    {
        if (QNTabPlayer::validString (n.string) && ! n.effect.deadNote && ! n.tie)
            player.strokeChord.frets[QNTabPlayer::slotOf (n.string)] = n.fret;
        sum += player.humanise (n.velocity);
    }
    player.setParam (player.rows.detectedChordType, 30.0f);

    // 6. Strum time.
    if (player.param (player.rows.strumTimeFixed) == 0.0f)
    {
        // A stroke value of 64 or none keeps the short default. Otherwise the strum takes a share
        // of a 1/speed note: 50 percent, speed 8 and 120 bpm give 0.5 * 0.5 / 2 = 0.125 seconds.
        // Without a positive tempo, 2 beats per second are assumed.
        const int speed = b.effect.strokeValue > 0 ? b.effect.strokeValue : 64;
        double x = 0.012;
        if (speed != 64 && player.parameters != nullptr)
        {
            const double bps = player.parameters->bpm.load() / 60.0;
            x = (player.param (player.rows.strumTimeProportion) / 100.0) * (4.0 / speed) / (bps > 0.0 ? bps : 2.0);
        }
        player.setParam (player.rows.strumTime, player.normalisedValue (player.rows.strumTime, (float) juce::jlimit (0.0, 1.0, x)));
    }

    const int count = std::max (1, (int) notes.size());
    bool anyFret = false;
    for (int f : player.strokeChord.frets)
        anyFret = anyFret || f >= 0;

    // 7. Only dead or tied notes: the muted stroke noise.
    if (! anyFret)
    {
        player.sendKey (QNTabPlayer::keyMutedStroke, true, juce::jlimit (1, 127, sum / count));
        return;
    }

    // 8. Palm mute.
    if (b.notesPalmMute)
        player.sendType (QNCtrlMsg::fastReleaseAll);

    // 9-10. The strum.
    if (player.strummer != nullptr && player.instrument != nullptr)
    {
        // Read back from the parameter, so that a fixed strum time, which skips the calculation
        // above, is used too.
        const float strumMs = player.param (player.rows.strumTime);
        const int velocity = b.effect.popping ? 127 : juce::jlimit (1, 127, sum / count);
        const auto type = b.effect.strokeDirection == 2 ? QNStrummer::strumDown : QNStrummer::strumUp;
        auto* bankChord = player.strummer->currentChord;
        // The strummer is lent the beat's chord for this call only; its former pointer goes back
        // right after, so that later strums find their own chord again.
        player.strummer->currentChord = &player.strokeChord;
        const double bpm = player.parameters != nullptr ? player.parameters->bpm.load() : 120.0;
        player.strummer->start (type, false, velocity, strumMs < 300.0f, false, std::max (1.0, (double) strumMs), bpm,
                         player.increment != nullptr ? player.increment : &player.fallbackIncrement, player.position);
        player.strummer->currentChord = bankChord;
    }

    // 11. The pick animation.
    if (player.raiseUpdateFlag)
        player.raiseUpdateFlag (b.effect.strokeDirection == 2 ? QNTabPlayer::flagPickDown : QNTabPlayer::flagPickOther);
}
