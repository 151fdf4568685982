/*
 * Ties the strum toggle row to a callback that runs on each update; with an empty callback an
 * update does nothing.
 */
#include "QNGStrumToggleBinding.h"

#include "QNGParameterRowNames.h"

QNGStrumToggleBinding::QNGStrumToggleBinding (QNParameterList& list, std::function<void()> callback)
    : QNAutomationControl (&list, QNGRow::sStrumToggle, nullptr),
      onUpdate (std::move (callback))
{
}

QNGStrumToggleBinding::~QNGStrumToggleBinding() = default;

void QNGStrumToggleBinding::update()
{
    if (onUpdate)
        onUpdate();
}
