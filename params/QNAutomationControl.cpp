/*
 * Ties an editor control to the registry of its parameter. Binding first undoes an earlier
 * binding, then stores the parameter and registers with its controls; the destructor unbinds
 * through the same unbind. The automation window goes through one opener function that all
 * controls share.
 */
#include "QNAutomationControl.h"

#include "ParamControls.h"
#include "QNParam.h"
#include "QNParameterList.h"

namespace
{
QNAutomationControl::AutomationWindowOpener& automationWindowOpener()
{
    // A function-local static is built on first use, so it does not depend on the order in which
    // static objects are constructed.
    static QNAutomationControl::AutomationWindowOpener opener;
    return opener;
}
} // namespace

QNAutomationControl::QNAutomationControl() = default;

QNAutomationControl::QNAutomationControl (QNParameterList* list, QNParamRow row, juce::ChangeListener* listener)
{
    bindToParameter (list, row, listener);
}

QNAutomationControl::~QNAutomationControl()
{
    unbind();
}

void QNAutomationControl::bindToParameter (QNParameterList* list, QNParamRow row, juce::ChangeListener* listener)
{
    unbind();

    paramIndex = row;
    paramList = list;
    dirty = false;

    if (list == nullptr)
        return;

    auto* param = list->getParam (row);

    // boundParam is still null here, so unbind and popUpAutomationWindow have nothing to act on
    // later.
    if (param == nullptr || param->controls == nullptr)
        return;

    boundParam = param;
    param->controls->addControl (this);

    if (listener != nullptr)
        addChangeListener (listener);
}

void QNAutomationControl::unbind()
{
    if (boundParam != nullptr && boundParam->controls != nullptr)
        boundParam->controls->removeControl (this);

    boundParam = nullptr;
}

void QNAutomationControl::popUpAutomationWindow()
{
    if (boundParam == nullptr)
        return;

    if (auto& opener = automationWindowOpener())
        opener (*this);
}

void QNAutomationControl::setAutomationWindowOpener (AutomationWindowOpener opener)
{
    automationWindowOpener() = std::move (opener);
}
