#pragma once

#include "ParamControlsBase.h"

#include <juce_core/juce_core.h>

#include <vector>

/** The controls bound to one parameter, in registration order; owned by the parameter.

    Threading: the list is changed only on the message thread, but walked by
    triggerUpdate on the audio thread and host threads too. Changes are copy-on-write:
    the new list is built (and the old one freed) outside the lock, and the short
    juce::SpinLock is held only to swap the two lists in; triggerUpdate holds the same
    lock just for the walk that sets the dirty flags (atomics, no allocation, no call
    into a control). Neither side can therefore block the other for longer than one
    walk or one swap, and once removeControl has returned no walk can still reach the
    removed control. checkUpdate runs on the message thread, which is the only writer,
    and so walks without the lock; update() may add or remove controls meanwhile.
*/
class ParamControls : public ParamControlsBase
{
public:
    /** Creates an empty registry. */
    ParamControls();
    /** Detaches the controls still registered (they become unbound), so that none of
        them later reaches back into a deleted registry. */
    ~ParamControls() override;

    /** Sets dirty on every registered control except source; index is ignored. Any thread. */
    void triggerUpdate (const QNAutomationControl* source, int index) override;
    /** Appends the control unless it is already registered. Message thread. */
    void addControl (QNAutomationControl* control) override;
    /** Removes the control's registration, keeping the order of the others. Message thread. */
    void removeControl (QNAutomationControl* control) override;
    /** In registration order: clears each control's mark and calls update() when it was
        set. A mark set while update() runs stays for the next pass. The size is read
        again after every update(). Message thread. */
    void checkUpdate() override;
    /** Number of registered controls. Any thread. */
    long size() override;

    /** True when the control is registered. Message thread. */
    bool contains (const QNAutomationControl* control) const;

private:
    std::vector<QNAutomationControl*> items;
    juce::SpinLock lock;

    JUCE_DECLARE_NON_COPYABLE (ParamControls)
};
