#pragma once

#include "QNRiff.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

/** The undo history of the riff being edited, on a juce::UndoManager.

    Every state of the history is an immutable snapshot of the riff (a
    shared QNRiff that nobody changes once it is made); the audio thread is
    handed the same snapshots, so stepping through the history copies no
    snapshot. Each recorded edit is one transaction holding one action with
    the snapshots before and after it; undo and redo hand the action's
    snapshot to the owner's apply function, which makes the edited riff equal
    to it and hands it to the audio thread.

    The history counts its states as the riffer always has: restart() leaves
    one state (size 1, index 0); each record() adds one after the current
    one and drops the states that were ahead of it. An action's size is the
    number of notes of its snapshot, so a long history of large riffs drops
    its oldest steps first (never below minTransactionsKept of them).

    Threading: message thread only. */
class QNRiffHistory
{
public:
    /** An immutable state of the riff. */
    using Snapshot = std::shared_ptr<const QNRiff>;

    /** Units (notes) the history keeps before it drops its oldest steps. */
    static constexpr int maxUnitsKept = 200000;
    /** Steps always kept, whatever their size. */
    static constexpr int minTransactionsKept = 64;

    /** @param apply makes the edited riff equal to a snapshot of this history and
                     hands that snapshot to the audio thread (called by undo and redo) */
    explicit QNRiffHistory (std::function<void (const Snapshot&)> apply);

    /** Forgets every step: the snapshot becomes the only state. */
    void restart (Snapshot initial);

    /** Records one step from the current state to after, in a transaction of its own. */
    void record (Snapshot after);

    /** Steps back; false (nothing changes) at the oldest state. */
    bool undo();

    /** Steps forward; false (nothing changes) at the newest state. */
    bool redo();

    /** Number of states. */
    int size() const;

    /** Position of the current state, 0 = the oldest. */
    int index() const;

    /** The current state (null before the first restart). */
    const Snapshot& current() const noexcept { return currentSnapshot; }

    /** The undo manager the steps live in (its transactions are this history's steps). */
    juce::UndoManager& getUndoManager() noexcept { return manager; }

private:
    class SnapshotAction;

    void applySnapshot (const Snapshot& snapshot);

    std::function<void (const Snapshot&)> apply;
    juce::UndoManager manager { maxUnitsKept, minTransactionsKept };
    Snapshot currentSnapshot;

    JUCE_DECLARE_NON_COPYABLE (QNRiffHistory)
};
