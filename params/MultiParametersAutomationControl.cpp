/*
 * Ties a control's registration to its lifetime: the constructor enters it in the list's registry
 * and the destructor takes it out, so no pointer to a deleted control remains there.
 */
#include "MultiParametersAutomationControl.h"

#include "MultiParamControl.h"
#include "QNParameterList.h"

MultiParametersAutomationControl::MultiParametersAutomationControl (QNParameterList* list, QNParamRow first, QNParamRow last,
                                                                    juce::ChangeListener* listener)
    : rangeList (list),
      rows (QNParamRowRun::between (first, last))
{
    if (listener != nullptr)
        addChangeListener (listener);

    // addControl copies rows, so they must be set by now.
    if (rangeList != nullptr && rangeList->multiParamControl != nullptr)
        rangeList->multiParamControl->addControl (this);
}

MultiParametersAutomationControl::~MultiParametersAutomationControl()
{
    // A registry destroyed first has set rangeList to null.
    if (rangeList == nullptr || rangeList->multiParamControl == nullptr)
        return;

    auto& registry = *rangeList->multiParamControl;

    while (registry.countOf (this) > 0)
        registry.removeControl (this);
}
