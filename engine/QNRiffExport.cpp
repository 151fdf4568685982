/*
 * Turns the edited riff into timed MIDI events on one track. renderRiffTrack validates the riff
 * and then walks it step by step; on each step it writes FX keys, bends and vibrato, strum
 * controls and key switches, and hands the string notes to exportNoteMidi for pitch, channel and
 * length. Each step has a noteTime and a keyTime one tick earlier, so that controls arrive ahead
 * of the notes. Carried between steps are the swing offsets current and pending, the last key
 * switch and the riffer's exportStrokeKey.
 */
#include "QNRiffExport.h"

#include "QNRiff.h"
#include "QNRiffer.h"
#include "QNUtility.h"

#include <cmath>

namespace
{
    /** Adds a note-on and its note-off (length ticks later) on channel 1. */
    void qnRifferAddKey (juce::MidiMessageSequence& track, int key, int velocity, double on, double off)
    {
        track.addEvent (juce::MidiMessage::noteOn (1, juce::jlimit (0, 127, key), (juce::uint8) juce::jlimit (0, 127, velocity)), on);
        track.addEvent (juce::MidiMessage::noteOff (1, juce::jlimit (0, 127, key), (juce::uint8) juce::jlimit (0, 127, velocity)), off);
    }

    /** The bend curve's value at x: logarithmic in (value + 1) between points. */
    double qnRifferBendValueAt (const std::vector<QNBendPoint>& points, double x)
    {
        // The points must not be empty. Halfway between a value of 0 and one of 3 the result is
        // exp (log (4) / 2) - 1 = 1, not 1.5; values have to lie above -1 for the logarithm.
        if (x <= points.front().position)
            return points.front().value;

        if (x >= points.back().position)
            return points.back().value;

        for (size_t i = 0; i + 1 < points.size(); ++i)
        {
            const auto& a = points[i];
            const auto& b = points[i + 1];

            if (a.position <= x && x < b.position)
            {
                if (b.position <= a.position)
                    return b.value;

                const double la = std::log (a.value + 1.0);
                const double lb = std::log (b.value + 1.0);
                return std::exp (la + (lb - la) * (x - a.position) / (b.position - a.position)) - 1.0;
            }
        }

        return points.back().value;
    }

    int qnRifferSwingDraw (int swing)
    {
        // For swing 10 the remainder is 0..20, less 10 gives -10..10, and halving toward zero
        // gives -5..5 ticks. Swing 0 gives 0 but still takes a number from the generator.
        const int sw = juce::jlimit (0, 100, swing);
        const auto draw = QNUtility::nextRandom();
        return ((int) (draw % (uint64_t) (2 * sw + 1)) - sw) / 2;
    }
}



void QNRiffExport::exportNoteMidi (juce::MidiMessageSequence& track, QNRiffNote& note, int string, double keyTime,
                                   double noteTime, double strumOffset, double offOffset, bool chordStart)
{
    const int str = juce::jlimit (0, QNRiffer::maxStrings - 1, string);
    const bool harmonic = riffer.getArticulationAcronym (note.articulation).contains ("NH");
    const int mode = riffer.exportChannelMode.load();

    const int pitch = harmonic ? riffer.getHarmonicNote (str, note.fret, note.velocity) : note.fret + riffer.openStringNotes[str];

    // A harmonic on a fret that has none does not sound in playback either.
    if (pitch < 0)
        return;
    // The highest string maps to stringForceBaseKey and each lower one to one key less; with six
    // strings, string 0 gets the base minus 5. The key goes out one tick ahead of its note, as
    // both carry strumOffset in this mode.
    if (mode == 1 && riffer.exportStringForce.load() && ! harmonic)
        qnRifferAddKey (track, riffer.stringForceBaseKey + str + 1 - riffer.numStrings, 30, keyTime + strumOffset,
                        keyTime + strumOffset + 60.0);

    const int channel = mode != 0 ? 1 : juce::jlimit (1, 16, riffer.channelMap[str] + 1);
    const int velocity = riffer.shapedVelocity (note.velocity & 0xff, riffer.playing.load() || riffer.exportHumanise.load());

    const bool legatoNote = note.legato == 1 || note.legato == 2;
    const double onOffset = (mode == 1 || chordStart || legatoNote) ? strumOffset : 0.0;
    track.addEvent (juce::MidiMessage::noteOn (channel, juce::jlimit (0, 127, pitch),
                                               (juce::uint8) juce::jlimit (0, 127, velocity)),
                    noteTime + onOffset);

    const int ticks = QNRiff::stepTicksFor (riffer.riff->timeSignature, riffer.riff->quantize);
    const int total = riffer.riff->getTotalSteps();
    const int e = juce::jmin (note.end + 1, total);
    double off = 0.0;

    // For a note at 4..7 and 120 ticks per step, e is 8: legato ends at 970, overlapping what
    // follows, full length at 958, and duration 50 at 720. The strum offset is not added, so a
    // later string of a strum is shortened, not shifted.
    if (legatoNote)
        off = e * ticks + 10.0;
    else if (note.legato == 3 || note.duration >= 100)
        off = e * ticks - 2.0;
    else
        off = (double) (ticks * (note.begin + (e - note.begin) * note.duration / 100));

    track.addEvent (juce::MidiMessage::noteOff (channel, juce::jlimit (0, 127, pitch),
                                                (juce::uint8) juce::jlimit (0, 127, note.offVelocity & 0xff)),
                    off + offOffset);
}

bool QNRiffExport::renderRiffTrack (juce::MidiMessageSequence& track)
{
    if (riffer.riff == nullptr)
        return false;

    // The shared generator advances once even for a riff without notes.
    int current = 0;
    int pending = qnRifferSwingDraw (riffer.swing.load());

    // Runs before the first event is added, so a rejected riff leaves the track untouched and its
    // reason in lastExportError.
    const auto checked = riffer.riff->validate();
    if (checked.failed())
    {
        riffer.lastExportError = checked.getErrorMessage();
        return false;
    }

    const QNRiff& r = *riffer.riff;
    const int steps = r.getMeasureSteps();
    const int total = r.getTotalSteps();
    const int ticks = QNRiff::stepTicksFor (r.timeSignature, r.quantize);
    const bool humanise = riffer.exportHumanise.load();
    const bool shape = riffer.playing.load() || humanise;
    const int strings = juce::jlimit (0, QNRiffer::maxStrings, riffer.numStrings);
    const auto& fxNotes = r.noteLists[(size_t) QNRiff::fxList];
    const auto& chords = r.noteLists[(size_t) QNRiff::chordList];
    juce::ignoreUnused (steps);

    auto covering = [] (const juce::OwnedArray<QNRiffNote>& list, int step) -> QNRiffNote*
    {
        for (auto* note : list)
            if (note->begin <= step && step <= note->end)
                return note;
        return nullptr;
    };

    int lastKeySwitch = -1;
    riffer.exportStrokeKey = 93;
    double keyTime = 0.0;

    for (int i = 0; i < total; ++i)
    {
        // With 120 ticks and no swing, the first steps fall at 1, 119 and 240. Step 0 starts at 1
        // to leave room for keyTime at 0, and takes no swing, which could push it below zero.
        const double noteTime = i == 0 ? 1.0 : (i == 1 ? ticks - 1.0 + current : (double) i * ticks + current);
        keyTime = noteTime - 1.0;
        bool noteBegan = false;

        // FX notes.
        for (auto* note : fxNotes)
        {
            if (note->begin != i)
                continue;

            noteBegan = true;
            const int key = riffer.getFxNote (note->articulation);
            const int stored = note->velocity & 0xff;
            const int velocity = riffer.shapedVelocity (stored, shape);
            track.addEvent (juce::MidiMessage::noteOn (1, juce::jlimit (0, 127, key),
                                                       (juce::uint8) juce::jlimit (0, 127, velocity)),
                            keyTime);
            track.addEvent (juce::MidiMessage::noteOff (1, juce::jlimit (0, 127, key),
                                                        (juce::uint8) juce::jlimit (0, 127, stored)),
                            (double) juce::jmin (note->end + 1, total) * ticks - 1.0 + pending);
        }

        // Chord strum at this step?
        bool chordStart = false;
        for (auto* note : chords)
            if (note->begin == i)
                chordStart = true;

        // This is the first strum in list order that covers the step, and it may have begun
        // earlier. The null test ensures that chordStart implies a valid chord, which the code
        // below relies on.
        QNRiffNote* chord = covering (chords, i);
        if (chord == nullptr)
            chordStart = false;

        if (chordStart)
            noteBegan = true;

        const bool upward = chordStart && ! chord->direction;

        struct Entry
        {
            QNRiffNote* note;
            int string;
        };

        std::vector<Entry> listA, listB;

        for (int k = 0; k < strings; ++k)
        {
            // An up stroke visits the highest string first, so the order in the lists is also the
            // play order and index times delay gives each note's offset.
            const int str = upward ? strings - 1 - k : k;

            for (auto* note : r.noteLists[(size_t) str])
            {
                if (note->begin != i)
                    continue;

                noteBegan = true;
                const double span = (double) (note->end - note->begin + 1);

                if (note->legato == 3)
                {
                    // expPos is a percentage of the note's length: a note at 4..7 with expPos 50
                    // puts the key at step 6, which is tick 720 at 120 ticks per step, plus swing.
                    const double on = (note->expPos * (note->end - i + 1) * 0.01 + i) * ticks + current;
                    qnRifferAddKey (track, 27, note->velocity & 0xff, on, on + 60.0);
                }

                if (note->bendType != 0 && ! note->bendPoints.empty())
                {
                    int lastValue = -1;
                    double lastTime = 0.0;

                    for (int j = 0; j < 1200; ++j)
                    {
                        const double x = j / 1200.0;
                        const double w = qnRifferBendValueAt (note->bendPoints, x);
                        const int wheel = juce::jlimit (0, 16383, (int) (w * 2047.0) + 8192);
                        const double time = noteTime + x * span * ticks;

                        // Of the 1200 samples the first is sent, then only those that change the
                        // wheel and lie at least 10 ticks after the last one sent, which limits
                        // the number of events.
                        if (lastValue < 0 || (wheel != lastValue && time >= lastTime + 10.0))
                        {
                            track.addEvent (juce::MidiMessage::pitchWheel (1, wheel), time);
                            lastValue = wheel;
                            lastTime = time;
                        }
                    }

                    const double centreTime = noteTime + span * ticks - 1.0;

                    if (lastValue != 8192 && centreTime != lastTime)
                        track.addEvent (juce::MidiMessage::pitchWheel (1, 8192), centreTime);
                }
                else
                {
                    // Recentres the wheel so that an earlier bend does not detune this note.
                    track.addEvent (juce::MidiMessage::pitchWheel (1, 8192), noteTime);
                }

                if (note->vibrato > 0)
                {
                    track.addEvent (juce::MidiMessage::controllerEvent (1, 1, (int) (note->vibrato * 0.01 * 127.0)),
                                    noteTime);
                    track.addEvent (juce::MidiMessage::controllerEvent (1, 1, 0), noteTime + span * ticks - 1.0);
                }

                // Legato 1 and 2 go to listB, which sounds after listA and behind a key switch of
                // its own; legato 3 stays in listA.
                if (note->legato == 1 || note->legato == 2)
                    listB.push_back ({ note, str });
                else
                    listA.push_back ({ note, str });
            }
        }

        double delay = 2.0;
        int key = -1;

        if (chordStart)
        {
            track.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), keyTime);

            bool quietStart = false;

            // Key 91 is left out when a strum without "PM" follows directly on another one and no
            // string changes fret between the two steps. A string that has a note on only one of
            // the two steps does not count as a change.
            if (chord->begin > 0 && ! listA.empty()
                && ! riffer.getArticulationAcronym (chord->articulation).contains ("PM")
                && covering (chords, chord->begin - 1) != nullptr)
            {
                bool changed = false;

                for (int str = 0; str < strings && ! changed; ++str)
                {
                    const auto* before = covering (r.noteLists[(size_t) str], chord->begin - 1);
                    const auto* now = covering (r.noteLists[(size_t) str], chord->begin);
                    changed = before != nullptr && now != nullptr && before->fret != now->fret;
                }

                quietStart = ! changed;
            }

            if (! quietStart)
                qnRifferAddKey (track, 91, 1, keyTime, keyTime + 60.0);

            // The pedal is released only when no strum covers the following step; adjoining strums
            // keep it down.
            if (covering (chords, chord->end + 1) == nullptr)
                track.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0),
                                (double) juce::jmin (chord->end + 1, total) * ticks - 1.0 + pending);

            qnRifferAddKey (track, riffer.exportStrokeKey, chord->velocity & 0xff, noteTime, noteTime + 60.0);
            riffer.exportStrokeKey = riffer.exportStrokeKey >= 96 ? 93 : riffer.exportStrokeKey + 1;

            // Spreads strumTime, in milliseconds, over the notes: 12 ms over six notes is 2 ms
            // each, and at tempo 120 with 480 ticks per beat that is 1.92 ticks. Fewer than two
            // notes count as two.
            const int count = (int) (listA.size() + listB.size());
            const int divisor = count < 2 ? 2 : count;
            delay = chord->strumTime / (double) divisor / 1000.0 * (r.tempo / 60.0) * QNRiffer::ticksPerBeat;
            key = riffer.getArticulationKeyswitch (chord->articulation, true, true);
        }
        else if (! listA.empty())
        {
            key = riffer.getArticulationKeyswitch (listA.front().note->articulation, true, true);
        }
        else if (! listB.empty())
        {
            key = riffer.getArticulationKeyswitch (listB.front().note->articulation, true, true);
        }

        if (key != -1 && key != lastKeySwitch)
        {
            // A changed key goes out one tick before keyTime, except on step 0, where that would
            // be negative. After legato key 29 without a strum it waits until 20 ticks into the
            // note; after 28 nothing is sent, yet the key is still remembered as the last one.
            if ((lastKeySwitch != 28 && lastKeySwitch != 29) || chordStart)
            {
                const double on = i > 0 ? keyTime - 1.0 : keyTime;
                const double off = i > 0 ? keyTime + 59.0 : keyTime + 60.0;
                qnRifferAddKey (track, key, 30, on, off);
            }
            else if (lastKeySwitch == 29)
            {
                qnRifferAddKey (track, key, 30, noteTime + 20.0, noteTime + 80.0);
            }

            lastKeySwitch = key;
        }

        for (size_t j = 0; j < listA.size(); ++j)
            exportNoteMidi (track, *listA[j].note, listA[j].string, keyTime, noteTime, (double) j * delay,
                            pending, chordStart);

        if (! listB.empty())
        {
            // The first legato note picks the key for the whole group. With three notes in listA
            // and a delay of 2, key and note are both moved by 6, so the key stays one tick ahead.
            // Storing it in lastKeySwitch lets the next step see that the articulation has to be
            // switched back.
            const int legatoKey = listB.front().note->legato == 2 ? 29 : 28;
            const double on = keyTime + (double) listA.size() * delay;
            qnRifferAddKey (track, legatoKey, 30, on, on + 60.0);
            lastKeySwitch = legatoKey;

            for (size_t j = 0; j < listB.size(); ++j)
                exportNoteMidi (track, *listB[j].note, listB[j].string, keyTime, noteTime,
                                (double) (listA.size() + j) * delay, pending, chordStart);
        }

        // Swing advances only in a humanised export and only after a step where something began:
        // the offset just used for the note-offs becomes the start offset of the following steps,
        // and a new one is drawn.
        if (noteBegan && humanise)
        {
            current = pending;
            pending = qnRifferSwingDraw (riffer.swing.load());
        }
    }

    // Releases the pedal at the end of the riff in any case; a track without events stays empty.
    if (track.getNumEvents() > 0)
        track.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), (double) total * ticks + current - 1.0);

    return true;
}
