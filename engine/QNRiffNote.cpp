/*
 * Defines the name tables and the riff note's operations that need more than a line: drawing ids,
 * copying under a kept id, loading preset bend curves and comparing without ids.
 */
#include "QNRiffNote.h"

const std::array<juce::String, 4> QNRiffNote::bendTypeNames_ { "No Bend", "Bend", "Bend/Release", "Release" };
const std::array<juce::String, 4> QNRiffNote::legatoNames_ { "No Legato", "Legato Slide", "Hammer-On/Pull-Off", "Slide Out" };
const std::array<juce::String, 5> QNRiffNote::vibratoTypeNames_ { "NV", "Vib Rate 1/8", "Vib Rate 1/16", "Vib Rate 1/32", "Vib Rate 1/64" };

QNRiffNote::Id QNRiffNote::makeId() noexcept
{
    static std::atomic<Id> next { 1 };
    // Relaxed order is enough, since only the uniqueness of the number matters and no other data
    // is published through it.
    return next.fetch_add (1, std::memory_order_relaxed);
}

void QNRiffNote::takeFieldsOf (const QNRiffNote& other)
{
    // The assignment overwrites id too, so it has to be saved first.
    const auto own = id;
    *this = other;
    id = own;
}

void QNRiffNote::setBendType (int type)
{
    if (type == bendType)
        return;

    bendType = type;
    bendPoints.clear();

    switch (type)
    {
        case 1:  bendPoints = { { 0.0, 0 }, { 0.5, 4 } }; break;
        // Rises a whole tone by a quarter of the note, holds until half, and is unbent again at
        // three quarters.
        case 2:  bendPoints = { { 0.0, 0 }, { 0.25, 4 }, { 0.5, 4 }, { 0.75, 0 } }; break;
        case 3:  bendPoints = { { 0.0, 4 }, { 0.5, 0 } }; break;
        // Type 0 or an unknown type leaves the curve empty.
        default: break;
    }
}

bool QNRiffNote::operator== (const QNRiffNote& o) const noexcept
{
    return kind == o.kind && velocity == o.velocity && offVelocity == o.offVelocity && begin == o.begin
        && end == o.end && articulation == o.articulation && string == o.string && fret == o.fret
        && legato == o.legato && expPos == o.expPos && bendType == o.bendType && bendPoints == o.bendPoints
        && vibrato == o.vibrato && duration == o.duration && direction == o.direction
        && strumTime == o.strumTime && chordRoot == o.chordRoot && chordType == o.chordType
        && chordPos == o.chordPos;
}
