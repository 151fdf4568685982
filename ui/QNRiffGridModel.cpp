/*
 * Translates between grid pixels, lanes and the note lists of the riff being edited. The note
 * lookups go through list(), which reads the riffer's current riff at each call, so a replaced
 * riff is picked up at once and a null riff simply finds nothing. Returned notes still belong to
 * their lists.
 */
#include "QNRiffGridModel.h"

bool QNRiffGridModel::isLane (int lane) const noexcept
{
    return isString (lane) || lane == QNRiffer::fxLane || lane == QNRiffer::chordLane;
}

juce::OwnedArray<QNRiffNote>* QNRiffGridModel::list (int lane) const noexcept
{
    auto* r = riff();

    if (r == nullptr)
        return nullptr;

    if (isString (lane))
        return &r->noteLists[(size_t) lane];
    if (lane == QNRiffer::fxLane)
        return &r->noteLists[(size_t) QNRiff::fxList];
    if (lane == QNRiffer::chordLane)
        return &r->noteLists[(size_t) QNRiff::chordList];
    return nullptr;
}

// Both ends of the span count: a note with begin 4 and end 6 covers steps 4, 5 and 6.
QNRiffNote* QNRiffGridModel::noteAt (int lane, int step) const noexcept
{
    if (auto* l = list (lane))
        for (auto* n : *l)
            if (n->begin <= step && step <= n->end)
                return n;

    return nullptr;
}

std::vector<int> QNRiffGridModel::lanes() const
{
    std::vector<int> out;
    for (int s = 0; s < stringCount(); ++s)
        out.push_back (s);
    out.push_back (QNRiffer::fxLane);
    out.push_back (QNRiffer::chordLane);
    return out;
}

QNRiffNote* QNRiffGridModel::find (QNRiffNote::Id id, int* lane) const noexcept
{
    // Id 0 stands for "no note".
    if (id == 0)
        return nullptr;

    // Tries all six string lanes; list() gives null for those above the current string count, so
    // their notes are not found.
    for (int l : { 0, 1, 2, 3, 4, 5, QNRiffer::fxLane, QNRiffer::chordLane })
        if (auto* notes = list (l))
            for (auto* n : *notes)
                if (n->id == id)
                {
                    if (lane != nullptr)
                        *lane = l;
                    return n;
                }

    return nullptr;
}

int QNRiffGridModel::laneOf (const QNRiffNote& note) const noexcept
{
    int lane = -1;
    return find (note.id, &lane) != nullptr ? lane : -1;
}

int QNRiffGridModel::laneAt (int y) const noexcept
{
    if (y >= rowHeight() + fxTop)
        return QNRiffer::chordLane;
    if (y > fxTop - 1)
        return QNRiffer::fxLane;
    if (y < stringsTop)
        return topString();
    // Rounding can leave pixels below the last row: with 5 strings a row is 14 high, so y 116
    // gives 4 - 71 / 14 = -1, which the limit turns into lane 0.
    return juce::jmax (0, topString() - (y - stringsTop) / rowHeight());
}

int QNRiffGridModel::bodyTop (int lane) const noexcept
{
    if (lane == QNRiffer::fxLane)
        return fxTop;
    if (lane == QNRiffer::chordLane)
        return rowHeight() + fxTop;
    return (rowHeight() - 12) / 2 + rowHeight() * (topString() - lane) + (stringCount() > 5 ? 45 : 42);
}

int QNRiffGridModel::stringLineY (int lane) const noexcept
{
    // Lies 5 pixels below bodyTop(), the middle of an 11 pixel body: with 6 strings the top lane
    // has its body at 45 and its line at 50.
    return rowHeight() / 2 + rowHeight() * (topString() - lane) + (stringCount() > 5 ? 44 : 41);
}
