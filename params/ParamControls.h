#pragma once

#include "ParamControlsBase.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <vector>

/** The controls bound to one parameter, in registration order; owned by the parameter.

    Threading: the list is changed and walked only on the thread that built the
    registry (the message thread). A change reported from any other thread (host
    automation, the audio thread's setParameterFromAudio) only sets an atomic
    changed bit: no lock, no wait, nothing the message thread can hold. The next
    checkUpdate (the controller's tick) takes the bit and marks every control
    dirty before it refreshes them. So the audio thread never waits for a page
    that is registering its controls.
*/
class ParamControls : public ParamControlsBase
{
public:
    /** Creates an empty registry owned by the calling thread. */
    ParamControls();
    /** Detaches the controls still registered (they become unbound), so that none of
        them later reaches back into a deleted registry. */
    ~ParamControls() override;

    /** On the owning thread: sets dirty on every registered control except source.
        On any other thread: sets the changed bit (the next checkUpdate marks every
        control). row is ignored. */
    void triggerUpdate (const QNAutomationControl* source, QNParamRow row) override;
    /** Appends the control unless it is already registered. Message thread. */
    void addControl (QNAutomationControl* control) override;
    /** Removes the control's registration, keeping the order of the others. Message thread. */
    void removeControl (QNAutomationControl* control) override;
    /** Takes the changed bit (marking every control when set); then, in registration
        order, clears each control's mark and calls update() when it was set. A mark
        set while update() runs stays for the next pass. The size is read again after
        every update(). Message thread. */
    void checkUpdate() override;
    /** Number of registered controls. Any thread. */
    long size() override;

    /** True when the control is registered. Message thread. */
    bool contains (const QNAutomationControl* control) const;

private:
    std::vector<QNAutomationControl*> items;
    std::atomic<long> count { 0 };
    std::atomic<bool> changedElsewhere { false };
    const juce::Thread::ThreadID owner = juce::Thread::getCurrentThreadId();

    JUCE_DECLARE_NON_COPYABLE (ParamControls)
};
