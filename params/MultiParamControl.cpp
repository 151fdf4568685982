/*
 * Passes parameter changes to the controls whose rows include them. On the owner thread a change
 * marks controls at once; from another thread it only sets a bit, which checkUpdate turns into
 * marks before it updates the dirty controls. Entry i of items belongs to entry i of ranges, so
 * both change together.
 */
#include "MultiParamControl.h"

#include "MultiParametersAutomationControl.h"

#include <algorithm>

MultiParamControl::MultiParamControl() = default;

MultiParamControl::~MultiParamControl()
{
    for (auto* c : items)
        c->rangeList = nullptr;
}

void MultiParamControl::triggerUpdate (const QNAutomationControl* source, QNParamRow row)
{
    if (juce::Thread::getCurrentThreadId() != owner)
    {
        // The lists must not be walked here, since the owner thread may be changing them.
        changedElsewhere.set (row.index());
        return;
    }
    mark (source, row);
}

void MultiParamControl::mark (const QNAutomationControl* source, QNParamRow row)
{
    for (size_t i = 0; i < items.size(); ++i)
    {
        auto* c = items[i];

        if (c != source && ranges[i].positionOf (row) >= 0)
            c->dirty.store (true);
    }
}

void MultiParamControl::addControl (QNAutomationControl* control)
{
    auto* c = dynamic_cast<MultiParametersAutomationControl*> (control);

    if (c == nullptr)
        return;

    items.push_back (c);
    ranges.push_back (c->rows);
    count.store ((long) items.size());
}

void MultiParamControl::removeControl (QNAutomationControl* control)
{
    auto pos = std::find (items.begin(), items.end(), control);

    if (pos == items.end())
        return;

    // Taken before the erase, which invalidates pos.
    const auto offset = pos - items.begin();
    items.erase (pos);
    ranges.erase (ranges.begin() + offset);
    count.store ((long) items.size());
}

void MultiParamControl::checkUpdate()
{
    // The bits keep no source, so the control that caused the change is marked too.
    changedElsewhere.take ([this] (int index) {
        if (index < 0)
        {
            for (auto* c : items)
                c->dirty.store (true);
        }
        else
            mark (nullptr, QNParamRow::fromIndex (index));
    });

    updateDirty (items);
}

long MultiParamControl::size()
{
    return count.load();
}

int MultiParamControl::countOf (const QNAutomationControl* control) const
{
    return (int) std::count (items.begin(), items.end(), control);
}
