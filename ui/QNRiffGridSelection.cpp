#include "QNRiffGridSelection.h"

#include <algorithm>

bool QNRiffGridSelection::contains (QNRiffNote::Id id) const noexcept
{
    return std::find (ids.begin(), ids.end(), id) != ids.end();
}

void QNRiffGridSelection::add (QNRiffNote::Id id)
{
    if (id != 0 && ! contains (id))
        ids.push_back (id);
}

void QNRiffGridSelection::remove (QNRiffNote::Id id)
{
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
    const auto it = std::find (ids.begin(), ids.end(), from);

    if (it == ids.end())
        return;

    if (contains (to))
        ids.erase (it);
    else
        *it = to;
}

std::vector<QNRiffNote*> QNRiffGridSelection::resolve (const QNRiffGridModel& model) const
{
    struct Entry
    {
        QNRiffNote* note;
        int lane;
        size_t rank;
    };

    std::vector<Entry> found;

    if (ids.empty())
        return {};

    // One pass over the riff: a sorted copy of the ids answers "selected?" for each note.
    std::vector<std::pair<QNRiffNote::Id, size_t>> sorted;
    sorted.reserve (ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
        sorted.emplace_back (ids[i], i);
    std::sort (sorted.begin(), sorted.end());

    model.forEachNote ([&] (QNRiffNote& n, int lane)
    {
        const auto it = std::lower_bound (sorted.begin(), sorted.end(), std::make_pair (n.id, (size_t) 0));
        if (it != sorted.end() && it->first == n.id)
            found.push_back ({ &n, lane, it->second });
    });

    std::sort (found.begin(), found.end(), [] (const Entry& a, const Entry& b)
    {
        if (a.note->begin != b.note->begin)
            return a.note->begin < b.note->begin;
        if (a.lane != b.lane)
            return a.lane < b.lane;
        return a.rank < b.rank;
    });

    std::vector<QNRiffNote*> out;
    out.reserve (found.size());
    for (const auto& e : found)
        out.push_back (e.note);
    return out;
}

void QNRiffGridSelection::prune (const QNRiffGridModel& model)
{
    if (ids.empty())
        return;

    std::vector<QNRiffNote::Id> held;
    model.forEachNote ([&] (QNRiffNote& n, int) { held.push_back (n.id); });
    std::sort (held.begin(), held.end());
    ids.erase (std::remove_if (ids.begin(), ids.end(),
                               [&] (QNRiffNote::Id id) { return ! std::binary_search (held.begin(), held.end(), id); }),
               ids.end());
}

bool QNRiffGridSelection::holdsPlace (const QNRiffGridModel& model, int begin, int lane) const
{
    if (auto* notes = model.list (lane))
        for (auto* n : *notes)
            if (n->begin == begin && contains (n->id))
                return true;
    return false;
}
