/*
 * Steps travel as snapshot pairs: record wraps the current snapshot and the new one in an action,
 * and the UndoManager later calls that action back, which ends in applySnapshot. Without a restart
 * first, the oldest state is null.
 */
#include "QNRiffHistory.h"

/** One recorded edit: the states before and after it. It is recorded after the
    edit was made, so its first perform changes nothing; a redo applies after. */
class QNRiffHistory::SnapshotAction : public juce::UndoableAction
{
public:
    SnapshotAction (QNRiffHistory& owner, Snapshot beforeEdit, Snapshot afterEdit)
        : history (owner), before (std::move (beforeEdit)), after (std::move (afterEdit))
    {
    }

    bool perform() override
    {
        if (recorded)
            history.applySnapshot (after);
        recorded = true;
        return true;
    }

    bool undo() override
    {
        history.applySnapshot (before);
        return true;
    }

    int getSizeInUnits() override
    {
        // Starting at one gives a null or empty snapshot a size too; lists of 4, 0 and 2 notes
        // give 7.
        int notes = 1;
        if (after != nullptr)
            for (const auto& list : after->noteLists)
                notes += list.size();
        return notes;
    }

private:
    QNRiffHistory& history;
    const Snapshot before, after;
    bool recorded = false;
};

QNRiffHistory::QNRiffHistory (std::function<void (const Snapshot&)> applyFunction) : apply (std::move (applyFunction))
{
}

void QNRiffHistory::restart (Snapshot initial)
{
    manager.clearUndoHistory();
    currentSnapshot = std::move (initial);
}

void QNRiffHistory::record (Snapshot after)
{
    manager.beginNewTransaction();
    // The manager owns the action and performs it at once; currentSnapshot must still hold the old
    // state here.
    manager.perform (new SnapshotAction (*this, currentSnapshot, after));
    currentSnapshot = std::move (after);
}

bool QNRiffHistory::undo()
{
    return manager.undo();
}

bool QNRiffHistory::redo()
{
    return manager.redo();
}

int QNRiffHistory::size() const
{
    // With 3 steps to undo and 2 to redo there are 6 states, and index() is 3.
    return manager.getUndoDescriptions().size() + manager.getRedoDescriptions().size() + 1;
}

int QNRiffHistory::index() const
{
    return manager.getUndoDescriptions().size();
}

void QNRiffHistory::applySnapshot (const Snapshot& snapshot)
{
    // Set before the callback, so current() already returns the new state inside it.
    currentSnapshot = snapshot;
    if (apply)
        apply (snapshot);
}
