/*
 * Works out which beats of a measure belong together and stores the result in the measure itself.
 * beamMeasure first takes the tuplet runs by their plain ticks, then calls beamByQuantize with
 * growing quanta counted in real ticks; both pass index ranges to beamBeats, which adds the links.
 * The beamed flags on the beats carry over between passes, so a later pass only fills the gaps
 * left by earlier ones. Nothing is cleared first: a second beamMeasure call would append the
 * tuplet groups again.
 */
#include "QNTabBeaming.h"

#include <algorithm>

namespace
{
    int beatTicks (const QNTabMeasure& m, int i) { return m.beats[(size_t) i].getDuration().getTicks(); }
    int beatPlainTicks (const QNTabMeasure& m, int i) { return m.beats[(size_t) i].getDuration().getPlainTicks(); }

    bool canBeam (const QNTabMeasure& m, int i) { return m.beats[(size_t) i].hasNotes() && beatTicks (m, i) < 960; }
}

void QNTabBeaming::beamBeats (QNTabMeasure& measure, int first, int last)
{
    auto& beats = measure.beats;
    last = std::min (last, (int) beats.size() - 1);
    int a = std::max (0, first);

    while (a < last)
    {
        int s = -1;

        for (int i = a; i < last; ++i)
        {
            if (canBeam (measure, i) && ! beats[(size_t) i].beamedToNext)
            {
                s = i;
                break;
            }
        }

        if (s < 0)
            return;

        int p = -1;

        // Beats that cannot beam are stepped over, so a note, a rest and a note give one link from
        // 0 to 2.
        for (int i = s + 1; i <= last; ++i)
        {
            if (canBeam (measure, i) && ! beats[(size_t) i].beamedFromPrevious)
            {
                p = i;
                break;
            }
        }

        if (p < 0)
            return;

        beats[(size_t) s].beamedToNext = true;
        beats[(size_t) p].beamedFromPrevious = true;
        measure.beams.push_back ({ s, p });
        const int beamIndex = (int) measure.beams.size() - 1;

        // A beat in the middle of a chain belongs to two beams; it keeps the index of the one made
        // first.
        if (beats[(size_t) s].beamIndex == -1)
            beats[(size_t) s].beamIndex = beamIndex;
        if (beats[(size_t) p].beamIndex == -1)
            beats[(size_t) p].beamIndex = beamIndex;

        if (p >= last)
            return;

        // The end of this link may start the next one, which is how a chain grows.
        a = p;
    }
}

void QNTabBeaming::beamByQuantize (QNTabMeasure& measure, int quantum)
{
    if (quantum <= 0)
        return;

    auto& beats = measure.beats;
    const int count = (int) beats.size();
    const int64_t measureStart = measure.header.start;
    const int tripletFeel = measure.header.tripletFeel;
    int h = 0;

    while (h < count - 1)
    {
        if (((int64_t) beats[(size_t) h].start - measureStart) % quantum != 0)
        {
            ++h;
            continue;
        }

        int64_t sum = beatTicks (measure, h);
        int u = h;
        bool ranOut = false;

        // At least one beat is added before the test, so a single beat that fills the quantum
        // overshoots it and forms no group.
        do
        {
            ++u;

            if (u >= count)
            {
                ranOut = true;
                break;
            }

            sum += beatTicks (measure, u);
        }
        while (sum < quantum);

        // Only an exact fill counts: at quantum 480, beats of 240 and 240 match, while 240 and 480
        // do not, and the search moves on one beat.
        if (ranOut || sum > quantum)
        {
            ++h;
            continue;
        }

        if ((quantum == 960 && tripletFeel == 1 && beatTicks (measure, h) == 480 && beatTicks (measure, u) == 480)
            || (quantum == 480 && tripletFeel == 2 && beatTicks (measure, h) == 240 && beatTicks (measure, u) == 240))
        {
            beats[(size_t) h].tripletFeelRole = 1;
            beats[(size_t) u].tripletFeelRole = 2;
        }

        // With a 480-tick denominator, the 960 pass sets triplet-feel roles without adding beams.
        if (! (quantum == 960 && measure.header.timeSignature.denominator.getTicks() == 480))
            beamBeats (measure, h, u);

        h = u + 1;
    }
}

void QNTabBeaming::beamMeasure (QNTabMeasure& measure)
{
    auto& beats = measure.beats;
    const int count = (int) beats.size();
    int i = 0;

    // A beam links two beats and every beat but the first ends at most one,
    // so one block holds every beam of the measure.
    if (count > 1)
        measure.beams.reserve (measure.beams.size() + (size_t) count - 1);

    while (i < count - 1)
    {
        const auto& d = beats[(size_t) i].getDuration();

        if (d.tupletEnters == 1)
        {
            ++i;
            continue;
        }

        // A run lasts while the tuplet ratio stays the same; a lone tuplet beat still becomes a
        // group of its own.
        int last = i;

        while (last + 1 < count
               && beats[(size_t) last + 1].getDuration().tupletEnters == d.tupletEnters
               && beats[(size_t) last + 1].getDuration().tupletTimes == d.tupletTimes)
            ++last;

        // Short spans go first so the closest beats link before wider spans join them. Three beats
        // of 480 plain ticks link 0 to 1 at 960; if each really lasts 320, a later 960 quantum
        // pass adds 1 to 2.
        for (int c : { 120, 240, 480, 960 })
        {
            int l = i;
            int64_t before = 0; // plain ticks of beats i to l - 1

            while (l < last)
            {
                // A span may start only on a multiple of c, counted in plain ticks from the start
                // of the run.
                if (before % c == 0)
                {
                    int64_t sum = 0;
                    int n = l;

                    for (; n <= last; ++n)
                    {
                        sum += beatPlainTicks (measure, n);

                        if (sum >= c)
                            break;
                    }

                    if (n <= last && sum == c)
                    {
                        beamBeats (measure, l, n);

                        for (int k = l; k <= n; ++k)
                            before += beatPlainTicks (measure, k);

                        l = n + 1;
                        continue;
                    }
                }

                before += beatPlainTicks (measure, l);
                ++l;
            }
        }

        measure.tupletGroups.push_back ({ i, last });
        i = last + 1;
    }

    const int denominatorTicks = measure.header.timeSignature.denominator.getTicks();

    if (denominatorTicks >= 120)
        for (int q = 120; q <= denominatorTicks; q *= 2)
            beamByQuantize (measure, q);

    const auto& signature = measure.header.timeSignature;

    // 1440 ticks hold three beats of 480, so these signatures beam in threes after the shorter
    // passes.
    if (signature.denominator.value == 8 && (signature.numerator == 6 || signature.numerator == 12))
    {
        beamByQuantize (measure, 1440);

        if (measure.header.tripletFeel == 1)
            beamByQuantize (measure, 960);
    }
}
