/*
 * Spreads the strings of the current chord over a short time as a strum. init collects the notes,
 * narrows them to a range by velocity, sends the stroke noise and draws the gaps; start then arms
 * the clock, and onHit sends one note per hit and waits for the next gap. The range first to last
 * and strumGaps belong together: there is one gap fewer than there are notes in the range.
 */
#include "QNStrummer.h"

#include "QNChordV1.h"
#include "QNGroupIds.h"
#include "QNInstrument.h"
#include "QNUtility.h"

#include <algorithm>

QNStrummer::QNStrummer (QNInstrument* inst) : instrument (inst)
{
    // A strum holds at most one note per string, so with this capacity reserved the refills in
    // init need no allocation.
    strumNotes.reserve (maxStrings);
    strumGaps.reserve (maxStrings);
}

void QNStrummer::setStrumNotes (Strum_Type type, std::vector<QNCtrlExt>& notes, int velocity, int& firstNote,
                                int& lastNote, QNCtrlExt& noise, bool reduce) const
{
    const auto append = [&] (int s)
    {
        if (currentChord == nullptr || currentChord->frets[s] == -1)
            return;
        QNCtrlExt e;
        e.string = s;
        e.fret = currentChord->frets[s];
        notes.push_back (e);
    };

    if (type == strumDown || type == strumDownUpper)
        for (int s = 0; s < maxStrings; ++s)
            append (s);
    else if (type == strumUp)
        for (int s = maxStrings - 1; s >= 0; --s)
            append (s);

    // notes keeps every fretted string in stroke order, so for an upstroke index 0 is the highest
    // string index. Narrowing moves only firstNote and lastNote: a strumDownUpper at velocity 50
    // over 6 notes plays indices 2 to 4, giving first = 2 and last = 5.
    const int n = (int) notes.size();
    firstNote = 0;
    lastNote = n;
    bool narrowed = false;

    if (reduce)
    {
        // Ranges a..b are inclusive: first = a, last = b + 1.
        const auto play = [&] (int a, int b)
        {
            firstNote = a;
            lastNote = b + 1;
            narrowed = true;
        };

        if (type == strumDown)
        {
            if (velocity < 64 && n >= 4)
                play (0, 2);
            else if (velocity >= 64 && velocity <= 95 && n >= 5)
                play (0, 3);
        }
        else if (type == strumDownUpper)
        {
            if (velocity < 64 && n >= 5)
                play (n - 4, n - 2);
            else if (velocity < 64 && (n == 3 || n == 4))
                play (0, n - 2);
            else if (velocity >= 64 && velocity <= 95 && n == 6)
                play (1, 4);
            else if (velocity >= 64 && velocity <= 95 && n >= 3 && n <= 5)
                play (0, n - 2);
            else if (velocity >= 96 && n >= 5)
                play (n - 4, n - 1);
        }
        else if (type == strumUp)
        {
            if (velocity < 32 && n >= 3)
                play (1, juce::jmin (n, 4) - 1);
            else if (velocity >= 32 && velocity <= 63 && n >= 4)
                play (0, 2);
            else if (velocity >= 64 && velocity <= 95 && n >= 5)
                play (0, 3);
        }
    }

    if (type == strumDown)
        noise.group = QNGroupIds::strokeNoise1;
    else if (type == strumDownUpper)
        noise.group = QNGroupIds::strokeNoise2;
    else if (type == strumUp)
        noise.group = narrowed && velocity >= 32 && velocity <= 95 ? QNGroupIds::strokeNoise3 : QNGroupIds::strokeNoise4;
}

void QNStrummer::computeGaps (int n, int gapRange, std::vector<double>& gaps)
{
    if (n < 2)
        return;
    // The gaps always add up to (n - 1) / n, whatever the random offsets, because the last one
    // takes the remainder. For n = 4 the total is 0.75: an offset of 20 gives 0.25 + 0.05 = 0.3,
    // an offset of 0 gives 0.25, and 0.2 is left. If the offsets use up the total early, the
    // remaining gaps are 0 and those notes sound together.
    const double step = 1.0 / n;
    double remaining = (n - 1) * step;
    for (int k = n - 1; k >= 1; --k)
    {
        if (k == 1)
        {
            gaps.push_back (remaining);
            break;
        }
        const int r = QNUtility::randomOffset (gapRange);
        const double t = ((double) r / 100.0) * step + step;
        if (remaining > t)
        {
            gaps.push_back (t);
            remaining -= t;
        }
        else
        {
            gaps.push_back (remaining);
            remaining = 0.0;
        }
    }
}

void QNStrummer::init (Strum_Type type, bool mute, int velocity, bool strokeNoise, bool reduce)
{
    strumNotes.clear();
    strumGaps.clear();
    strumVelocity = velocity;
    muted = mute;

    QNCtrlMsg noise;
    noise.type = QNCtrlMsg::noteOn;
    noise.ext.note = 0;
    noise.ext.velocity = velocity;
    noise.processed = true;

    setStrumNotes (type, strumNotes, velocity, first, last, noise.ext, reduce);
    current = first;

    if (instrument != nullptr)
    {
        // With no chord or a muted stroke, ringing notes are cut. The release goes out before the
        // noise so that it cannot cut the noise as well.
        if (strumNotes.empty() || muted)
        {
            QNCtrlMsg release;
            release.type = QNCtrlMsg::fastReleaseAll;
            instrument->deliver (release);
        }
        if (strokeNoise)
            instrument->deliver (noise);
    }

    computeGaps (last - first, gapHumanise.load (std::memory_order_relaxed), strumGaps);
}

void QNStrummer::start (Strum_Type type, bool mute, int velocity, bool strokeNoise, bool reduce, double durationMs,
                        double bpm, const double* inc, double startBeat)
{
    init (type, mute, velocity, strokeNoise, reduce);
    if (instrument == nullptr)
        return;

    QNInstrument::ClockStart how;
    // The unit is in milliseconds and the multiplier is beats per millisecond: at 120 bpm it is
    // 0.002, so 50 ms span 0.1 beat. The lower limit keeps the unit above zero.
    how.unit = juce::jmax (1.0, durationMs);
    how.multiplier = bpm / 60.0 / 1000.0;
    how.increment = inc;
    how.start = startBeat;
    instrument->startClock (this, how);
}

bool QNStrummer::onHit()
{
    if (strumNotes.empty() || current < first || current >= last)
        return true;

    QNCtrlMsg msg;
    msg.type = QNCtrlMsg::noteOn;
    msg.ext = strumNotes[(size_t) current];
    msg.processed = false;
    if (muted)
        msg.ext.group = QNGroupIds::palmMute.forString (msg.ext.string);
    msg.ext.generated = true;
    // The clamp keeps the randomised velocity at 1 or more, since a MIDI note-on with velocity 0
    // means note-off.
    msg.ext.velocity = juce::jlimit (1, 127, strumVelocity + QNUtility::randomOffset (velocityHumanise.load (std::memory_order_relaxed)));

    if (instrument != nullptr)
        instrument->deliver (msg);

    ++current;
    if (current >= last)
        return true;
    // Gaps are counted from the start of the range, not of strumNotes: with first = 2, current is
    // 3 after the first note and gap 0 is used. The return above keeps the last note from reading
    // past the end.
    hits += strumGaps[(size_t) (current - 1 - first)];
    return false;
}
