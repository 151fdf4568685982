#pragma once

#include "ParamControlsBase.h"

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

class MultiParametersAutomationControl;

/** The range-bound controls of a parameter table, each with the range of indices it
    shows; owned by the table.

    Threading: as ParamControls. The lists (items and the parallel ranges) are changed
    only on the message thread, copy-on-write: new lists are built outside the lock and
    swapped in under a juce::SpinLock that triggerUpdate also holds just for its walk
    (the audio thread and host threads call it). checkUpdate runs on the message thread
    without the lock.
*/
class MultiParamControl : public ParamControlsBase
{
public:
    /** Creates an empty registry. */
    MultiParamControl();
    /** Detaches the controls still registered, so that none of them later reaches back
        into a deleted registry. */
    ~MultiParamControl() override;

    /** Sets dirty on every registered control except source whose range holds index
        (first <= index <= last). Any thread. */
    void triggerUpdate (const QNAutomationControl* source, int index) override;
    /** Appends a MultiParametersAutomationControl with its current range; a control added
        twice is held twice. Other controls are ignored. Message thread. */
    void addControl (QNAutomationControl* control) override;
    /** Removes the first registration of the control and its range. Message thread. */
    void removeControl (QNAutomationControl* control) override;
    /** By position: clears each control's mark and calls update() when it was set; the
        size is read again after every update(). Message thread. */
    void checkUpdate() override;
    /** Number of registrations. Any thread. */
    long size() override;

    /** Number of registrations of a control. Message thread. */
    int countOf (const QNAutomationControl* control) const;

private:
    std::vector<MultiParametersAutomationControl*> items;
    std::vector<std::pair<int, int>> ranges;
    juce::SpinLock lock;

    JUCE_DECLARE_NON_COPYABLE (MultiParamControl)
};
