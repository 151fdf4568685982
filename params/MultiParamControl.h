#pragma once

#include "ParamControlsBase.h"
#include "QNChangedBits.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <utility>
#include <vector>

class MultiParametersAutomationControl;

/** The range-bound controls of a parameter table, each with the run of rows it
    shows; owned by the table.

    Threading: as ParamControls. The lists (items and the parallel ranges) are changed
    and walked only on the thread that built the registry (the message thread); a
    change reported from another thread sets the changed bit of its row
    (QNChangedBits, lock-free), and the next checkUpdate marks the controls whose
    range holds it.
*/
class MultiParamControl : public ParamControlsBase
{
public:
    /** Creates an empty registry owned by the calling thread. */
    MultiParamControl();
    /** Detaches the controls still registered, so that none of them later reaches back
        into a deleted registry. */
    ~MultiParamControl() override;

    /** Sets dirty on every registered control except source whose run holds row;
        from another thread, sets the row's changed bit for the next checkUpdate. */
    void triggerUpdate (const QNAutomationControl* source, QNParamRow row) override;
    /** Appends a MultiParametersAutomationControl with its current run; a control added
        twice is held twice. Other controls are ignored. Message thread. */
    void addControl (QNAutomationControl* control) override;
    /** Removes the first registration of the control and its run. Message thread. */
    void removeControl (QNAutomationControl* control) override;
    /** Marks the controls of the rows changed elsewhere; then, by position, clears
        each control's mark and calls update() when it was set; the size is read again
        after every update(). Message thread. */
    void checkUpdate() override;
    /** Number of registrations. Any thread. */
    long size() override;

    /** Number of registrations of a control. Message thread. */
    int countOf (const QNAutomationControl* control) const;

private:
    void mark (const QNAutomationControl* source, QNParamRow row);

    std::vector<MultiParametersAutomationControl*> items;
    std::vector<QNParamRowRun> ranges;
    std::atomic<long> count { 0 };
    QNChangedBits changedElsewhere;
    const juce::Thread::ThreadID owner = juce::Thread::getCurrentThreadId();

    JUCE_DECLARE_NON_COPYABLE (MultiParamControl)
};
