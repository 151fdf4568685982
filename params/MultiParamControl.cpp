#include "MultiParamControl.h"

#include "MultiParametersAutomationControl.h"

#include <algorithm>

MultiParamControl::MultiParamControl() = default;

MultiParamControl::~MultiParamControl()
{
    for (auto* c : items)
        c->rangeList = nullptr;
}

void MultiParamControl::triggerUpdate (const QNAutomationControl* source, int index)
{
    const juce::SpinLock::ScopedLockType sl (lock);

    for (size_t i = 0; i < items.size(); ++i)
    {
        auto* c = items[i];

        if (c != source && ranges[i].first <= index && index <= ranges[i].second)
            c->dirty.store (true);
    }
}

void MultiParamControl::addControl (QNAutomationControl* control)
{
    auto* c = dynamic_cast<MultiParametersAutomationControl*> (control);

    if (c == nullptr)
        return;

    auto nextItems = items;
    auto nextRanges = ranges;
    nextItems.push_back (c);
    nextRanges.emplace_back (c->firstIndex, c->lastIndex);

    {
        const juce::SpinLock::ScopedLockType sl (lock);
        items.swap (nextItems);
        ranges.swap (nextRanges);
    }
}

void MultiParamControl::removeControl (QNAutomationControl* control)
{
    auto pos = std::find (items.begin(), items.end(), control);

    if (pos == items.end())
        return;

    const auto offset = pos - items.begin();
    auto nextItems = items;
    auto nextRanges = ranges;
    nextItems.erase (nextItems.begin() + offset);
    nextRanges.erase (nextRanges.begin() + offset);

    {
        const juce::SpinLock::ScopedLockType sl (lock);
        items.swap (nextItems);
        ranges.swap (nextRanges);
    }
}

void MultiParamControl::checkUpdate()
{
    for (size_t i = 0; i < items.size(); ++i)
    {
        auto* c = items[i];

        if (c->dirty.exchange (false))
            c->update();
    }
}

long MultiParamControl::size()
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return (long) items.size();
}

int MultiParamControl::countOf (const QNAutomationControl* control) const
{
    return (int) std::count (items.begin(), items.end(), control);
}
