/*
 * Keeps the list of controls bound to one parameter and spreads dirty marks over it. A change on
 * the owner thread marks the controls directly; a change from another thread leaves one flag,
 * which checkUpdate turns into marks before it runs updateDirty.
 */
#include "ParamControls.h"

#include "QNAutomationControl.h"

#include <algorithm>

ParamControls::ParamControls() = default;

ParamControls::~ParamControls()
{
    for (auto* c : items)
    {
        // With boundParam null, the control's own unbind later skips removeControl on this
        // registry.
        c->boundParam = nullptr;
        c->paramList = nullptr;
    }
}

void ParamControls::triggerUpdate (const QNAutomationControl* source, QNParamRow)
{
    if (juce::Thread::getCurrentThreadId() != owner)
    {
        changedElsewhere.store (true, std::memory_order_release);
        return;
    }

    for (auto* c : items)
        if (c != source)
            c->dirty.store (true);
}

void ParamControls::addControl (QNAutomationControl* control)
{
    if (control == nullptr || contains (control))
        return;
    items.push_back (control);
    count.store ((long) items.size());
}

void ParamControls::removeControl (QNAutomationControl* control)
{
    auto pos = std::find (items.begin(), items.end(), control);
    if (pos == items.end())
        return;
    items.erase (pos);
    count.store ((long) items.size());
}

void ParamControls::checkUpdate()
{
    // The flag is taken before the marking, so a change that arrives during the loop sets it again
    // for the next pass.
    if (changedElsewhere.exchange (false, std::memory_order_acquire))
        for (auto* c : items)
            c->dirty.store (true);

    updateDirty (items);
}

long ParamControls::size()
{
    return count.load();
}

bool ParamControls::contains (const QNAutomationControl* control) const
{
    return std::find (items.begin(), items.end(), control) != items.end();
}
