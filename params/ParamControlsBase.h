#pragma once

#include "QNParamRow.h"

#include <vector>

class QNAutomationControl;

/** A registry of bound controls: marks them dirty when their value changed and lets the
    message thread refresh the dirty ones.

    Threading (every implementation): addControl, removeControl and checkUpdate on the
    message thread only; triggerUpdate and size on any thread (message, audio, host),
    without a lock: off the message thread a change is only noted, and the next
    checkUpdate marks the controls.
*/
class ParamControlsBase
{
public:
    /** Destructor. */
    virtual ~ParamControlsBase();

    /** Marks the registered controls concerned by a change of row dirty, except source
        (the control that made the change, or null). */
    virtual void triggerUpdate (const QNAutomationControl* source, QNParamRow row) = 0;
    /** Registers a control. */
    virtual void addControl (QNAutomationControl* control) = 0;
    /** Removes the first registration of a control; nothing when absent. */
    virtual void removeControl (QNAutomationControl* control) = 0;
    /** Refreshes every dirty control (update()) and clears every mark. */
    virtual void checkUpdate() = 0;
    /** Number of registrations. */
    virtual long size() = 0;

protected:
    /** By position, clears each control's mark and calls update() when it was set; the
        size is read again after every update(). */
    template <typename Control>
    static void updateDirty (const std::vector<Control*>& controls)
    {
        for (size_t i = 0; i < controls.size(); ++i)
        {
            auto* c = controls[i];
            if (c->dirty.exchange (false))
                c->update();
        }
    }
};
