/*
 * Keeps a selection of note ids in two mirrored containers: a vector that remembers the order of
 * adding and a hash set that answers membership quickly. Adding, removing and replacing must
 * change both together, since other methods read whichever suits them. To get from ids to notes
 * the code walks the riff and keeps the notes whose id is a member, so an id without a note yields
 * nothing and needs no special handling. Pruning then shrinks both containers to the ids that walk
 * still finds.
 */
#include "QNRiffGridSelection.h"

#include <algorithm>

bool QNRiffGridSelection::contains (QNRiffNote::Id id) const noexcept
{
    return members.count (id) != 0;
}

void QNRiffGridSelection::add (QNRiffNote::Id id)
{
    // The insert reports false for an id already present, which keeps duplicates out of the
    // vector; 0 is refused because it stands for no note.
    if (id != 0 && members.insert (id).second)
        ids.push_back (id);
}

void QNRiffGridSelection::remove (QNRiffNote::Id id)
{
    if (members.erase (id) != 0)
        ids.erase (std::remove (ids.begin(), ids.end(), id), ids.end());
}

void QNRiffGridSelection::toggle (QNRiffNote::Id id)
{
    if (contains (id))
        remove (id);
    else
        add (id);
}

void QNRiffGridSelection::replace (QNRiffNote::Id from, QNRiffNote::Id to)
{
    // Past this check the search for the old id below is sure to find an element to overwrite.
    if (! contains (from))
        return;

    // Writing an id that is already present would put it in the vector twice, so the old one is
    // only taken out.
    if (contains (to) || to == 0)
    {
        remove (from);
        return;
    }

    *std::find (ids.begin(), ids.end(), from) = to;
    // The vector slot was overwritten, so the position is kept: replacing 8 by 12 in 5, 8, 9 gives
    // 5, 12, 9.
    members.erase (from);
    members.insert (to);
}

std::vector<QNRiffNote*> QNRiffGridSelection::resolve (const QNRiffGridModel& model) const
{
    std::vector<QNRiffNote*> out;
    for (const auto& [note, lane] : resolveWithLanes (model))
        out.push_back (note);
    return out;
}

std::vector<std::pair<QNRiffNote*, int>> QNRiffGridSelection::resolveWithLanes (const QNRiffGridModel& model) const
{
    struct Entry
    {
        QNRiffNote* note;
        int lane;
    };

    if (ids.empty())
        return {};

    std::vector<Entry> found;
    found.reserve (ids.size());
    model.forEachNote ([&] (QNRiffNote& n, int lane)
    {
        if (members.count (n.id) != 0)
            found.push_back ({ &n, lane });
    });

    // Begin, then lane; the order within a lane's list stands for the rest.
    std::stable_sort (found.begin(), found.end(), [] (const Entry& a, const Entry& b)
    {
        // Notes at (step 4, lane 2), (step 0, lane 5), (step 4, lane 0) come out as (0, 5), (4,
        // 0), (4, 2).
        if (a.note->begin != b.note->begin)
            return a.note->begin < b.note->begin;
        return a.lane < b.lane;
    });

    std::vector<std::pair<QNRiffNote*, int>> out;
    out.reserve (found.size());
    for (const auto& e : found)
        out.emplace_back (e.note, e.lane);
    return out;
}

void QNRiffGridSelection::prune (const QNRiffGridModel& model)
{
    if (ids.empty())
        return;

    std::unordered_set<QNRiffNote::Id> held;
    model.forEachNote ([&] (QNRiffNote& n, int) { if (members.count (n.id) != 0) held.insert (n.id); });

    // The held ids are a subset of the members, so equal sizes mean that nothing has gone.
    if (held.size() == members.size())
        return;

    // This has to run before the move below, because the predicate reads the held set.
    ids.erase (std::remove_if (ids.begin(), ids.end(), [&] (QNRiffNote::Id id) { return held.count (id) == 0; }), ids.end());
    members = std::move (held);
}

bool QNRiffGridSelection::holdsPlace (const QNRiffGridModel& model, int begin, int lane) const
{
    if (auto* notes = model.list (lane))
        for (auto* n : *notes)
            if (n->begin == begin && contains (n->id))
                return true;
    return false;
}
