#pragma once

#include "QNAutomationControl.h"

#include <functional>

/** The plug-in window's binding to "S-Strum Toggle": registered with that
    parameter's bound controls, so the controller's refresh calls onUpdate
    after every change of it (pick shown or hidden, keyboard tooltips).
    Threading: message thread. */
class QNGStrumToggleBinding : public QNAutomationControl
{
public:
    /** Binds to the strum toggle of list; onUpdate runs at each refresh. */
    QNGStrumToggleBinding (QNParameterList& list, std::function<void()> onUpdate);
    ~QNGStrumToggleBinding() override;

    void update() override;

private:
    std::function<void()> onUpdate;

    JUCE_DECLARE_NON_COPYABLE (QNGStrumToggleBinding)
};
