#pragma once

#include "QNClock.h"
#include "QNTabBendPoint.h"

#include <vector>

class QNTabPlayer;
struct QNTabNote;

/** A small clock of the tab player that unfolds one note's effect over time:
    a delayed note-on or note-off, a trill, tremolo picking, a bend or a
    vibrato. The player takes it from its pool at a beat, arms it and ticks it
    before its own hit; the clock ends when onHit returns true, when the next
    beat stops it or when the player stops.

    The clock keeps the few note fields it plays by value and the bend curve
    by reference into the song: the song outlives every clock, because the
    player stops its clocks before it lets go of a song.

    Threading: audio thread only (inside the player's tick). */
class QNTabModule : public QNClock
{
public:
    ~QNTabModule() override = default;

    /** The fields of a note that a clock plays. */
    struct Note
    {
        int string = 1;
        int fret = -1;
        int velocity = 95;
        int slideType = 6;
        bool vibrato = false;
        bool bend = false;
        /** The note is the main note of a grace note. */
        bool grace = false;
        int graceTransition = 0;
        int trillFret = 0;
        /** Bend or tremolo-bar curve; null when there is none. */
        const std::vector<QNTabBendPoint>* points = nullptr;
    };

    /** Takes the note the clock plays and the beat that created it. */
    void prepare (QNTabPlayer& owner, const Note& n, const void* beat) noexcept
    {
        player = &owner;
        note = n;
        creator = beat;
        source = nullptr;
    }

    /** The acting clocks answer how long they stay quiet from their plain tick. */
    int quietFrames (int limit) const override { return quietFramesOf (*this, limit); }

    /** The frames before a clock with the plain tick would hit, at most limit:
        computed rather than counted, one frame short of the exact count so that
        the rounding of the repeated additions can never make it too long. */
    static int quietFramesOf (const QNClock& c, int limit) noexcept
    {
        if (! c.active || c.increment == nullptr || *c.increment <= 0.0)
            return 0;
        const double due = (c.hits + c.hitOffset) * (c.multiplier * c.unit) + c.start;
        const double frames = (due - c.position) / *c.increment - 2.0;
        if (! (frames > 0.0))
            return 0;
        return frames >= (double) limit ? limit : (int) frames;
    }

    /** The hit count: elapsed units truncated. */
    int hitCount() const noexcept { return (int) hits; }

    Note note;
    /** The beat that created the clock (identity only). */
    const void* creator = nullptr;
    /** The note in the song a re-struck clock plays; null for the others. */
    const QNTabNote* source = nullptr;
    /** Taken from the pool. */
    bool taken = false;

protected:
    QNTabPlayer* player = nullptr;
};
