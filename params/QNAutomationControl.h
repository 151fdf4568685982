#pragma once

#include <juce_events/juce_events.h>

#include "QNParamRow.h"

#include <atomic>
#include <functional>

class QNParameterList;
class QNParam;

/** A control of the editor that shows one parameter and is refreshed by pulling.

    Whoever changes the parameter marks the other controls of it dirty (triggerUpdate of
    the parameter's ParamControls); the controller's timer later calls checkUpdate, which
    calls update() on the dirty ones on the message thread.

    A widget binds itself in its constructor (bindToParameter or the binding
    constructor) and is unbound by this destructor. If the parameter's registry goes
    away first, it detaches the control (boundParam and paramList become null).

    Threading: construction, binding, destruction and update() on the message thread;
    dirty is an atomic set from any thread.
*/
class QNAutomationControl : public juce::ChangeBroadcaster
{
public:
    /** Creates an unbound control. */
    QNAutomationControl();
    /** Creates a control bound to the parameter of row in list (see bindToParameter). */
    QNAutomationControl (QNParameterList* list, QNParamRow row, juce::ChangeListener* listener);
    /** Removes the control from its parameter's registry. */
    ~QNAutomationControl() override;

    /** Binds the control to the parameter of row in list: stores both, clears dirty, and
        when list holds a parameter at row, registers with that parameter's controls and
        subscribes listener (when given) to the control's change messages. With a null
        list, or a row the list has no parameter for, the control stays unbound and
        is registered nowhere. A previous binding is removed first. Message thread. */
    void bindToParameter (QNParameterList* list, QNParamRow row, juce::ChangeListener* listener);

    /** Refreshes the control from the parameter's current value without sending a
        notification. Message thread. */
    virtual void update() = 0;

    /** Opens the MIDI controller assignment window for the bound parameter through the
        current opener (see setAutomationWindowOpener); nothing when unbound or when no
        opener is installed. Returns at once. Message thread. */
    void popUpAutomationWindow();

    /** What opens the MIDI controller assignment window: called with the control.
        The editor installs the real window; tests install a recorder. An empty
        function removes the opener. Message thread. */
    using AutomationWindowOpener = std::function<void (QNAutomationControl&)>;
    static void setAutomationWindowOpener (AutomationWindowOpener opener);

    /** Set by the registry's triggerUpdate, cleared by its checkUpdate. */
    std::atomic<bool> dirty { false };
    /** The bound parameter's row; none when unbound. */
    QNParamRow paramIndex;
    /** The table; null when unbound. */
    QNParameterList* paramList = nullptr;
    /** The bound parameter; null when unbound. */
    QNParam* boundParam = nullptr;

private:
    void unbind();

    JUCE_DECLARE_NON_COPYABLE (QNAutomationControl)
};
