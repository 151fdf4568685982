#pragma once

#include "QNAutomationControl.h"

/** A control that shows a contiguous range of parameters (an effect view, an envelope
    editor): registered in the table's MultiParamControl and marked dirty by a change of
    any row of its run. The QNAutomationControl part stays unbound.

    Threading: construction, destruction and update() on the message thread; dirty is
    set from any thread.
*/
class MultiParametersAutomationControl : public QNAutomationControl
{
public:
    /** Stores list and range, subscribes listener when given and registers with the list's
        multiParamControl (nothing registered for a null list). Message thread. */
    MultiParametersAutomationControl (QNParameterList* list, QNParamRow first, QNParamRow last,
                                      juce::ChangeListener* listener);
    /** Removes every registration of the control from the list's registry (a control
        added twice is held twice), then the base destructor runs. */
    ~MultiParametersAutomationControl() override;

    /** The table whose multiParamControl holds the control; null when the registry went
        away first. */
    QNParameterList* rangeList = nullptr;
    /** The rows shown: first to last, both included. */
    QNParamRowRun rows;
};
