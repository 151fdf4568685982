#include "ParamControls.h"

#include "QNAutomationControl.h"

#include <algorithm>

ParamControls::ParamControls() = default;

ParamControls::~ParamControls()
{
    for (auto* c : items)
    {
        c->boundParam = nullptr;
        c->paramList = nullptr;
    }
}

void ParamControls::triggerUpdate (const QNAutomationControl* source, int)
{
    const juce::SpinLock::ScopedLockType sl (lock);

    for (auto* c : items)
        if (c != source)
            c->dirty.store (true);
}

void ParamControls::addControl (QNAutomationControl* control)
{
    if (control == nullptr || contains (control))
        return;

    std::vector<QNAutomationControl*> next;
    next.reserve (items.size() + 1);
    next = items;
    next.push_back (control);

    {
        const juce::SpinLock::ScopedLockType sl (lock);
        items.swap (next);
    }
}

void ParamControls::removeControl (QNAutomationControl* control)
{
    auto pos = std::find (items.begin(), items.end(), control);

    if (pos == items.end())
        return;

    auto next = items;
    next.erase (next.begin() + (pos - items.begin()));

    {
        const juce::SpinLock::ScopedLockType sl (lock);
        items.swap (next);
    }
}

void ParamControls::checkUpdate()
{
    for (size_t i = 0; i < items.size(); ++i)
    {
        auto* c = items[i];

        if (c->dirty.exchange (false))
            c->update();
    }
}

long ParamControls::size()
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return (long) items.size();
}

bool ParamControls::contains (const QNAutomationControl* control) const
{
    return std::find (items.begin(), items.end(), control) != items.end();
}
