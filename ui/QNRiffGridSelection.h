#pragma once

#include "QNRiffGridModel.h"

#include <unordered_set>
#include <utility>
#include <vector>

/** A set of riff notes held by identity (QNRiffNote::Id), never by address:
    the riff's notes come and go (edits, undo, drops, loads), and a note the
    riff no longer holds simply drops out when the set is resolved.

    The set's order is the grid's selection order, computed when it is read:
    begin step, then lane, so a note whose begin changes moves in the order
    without upsetting the set.

    Threading: message thread. */
class QNRiffGridSelection
{
public:
    bool contains (QNRiffNote::Id id) const noexcept;
    /** Adds an id (no effect when present or 0). */
    void add (QNRiffNote::Id id);
    void remove (QNRiffNote::Id id);
    /** Adds an absent id, removes a present one. */
    void toggle (QNRiffNote::Id id);
    void clear() noexcept
    {
        ids.clear();
        members.clear();
    }
    bool empty() const noexcept { return ids.empty(); }
    int size() const noexcept { return (int) ids.size(); }
    /** Replaces one id by another in place (when the first is present). */
    void replace (QNRiffNote::Id from, QNRiffNote::Id to);

    /** The ids, in the order they were added. */
    const std::vector<QNRiffNote::Id>& getIds() const noexcept { return ids; }

    /** The notes of the set that the riff holds, in selection order (begin step,
        lane, then their order in the lane's list). */
    std::vector<QNRiffNote*> resolve (const QNRiffGridModel& model) const;

    /** The same with each note's lane. */
    std::vector<std::pair<QNRiffNote*, int>> resolveWithLanes (const QNRiffGridModel& model) const;

    /** Drops the ids the riff no longer holds. */
    void prune (const QNRiffGridModel& model);

    /** True when the set holds a note with this begin and lane. */
    bool holdsPlace (const QNRiffGridModel& model, int begin, int lane) const;


private:
    /** The ids in the order they were added, and the same as a set. */
    std::vector<QNRiffNote::Id> ids;
    std::unordered_set<QNRiffNote::Id> members;
};
