#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace quadrel
{
/** The selection group of one browser view: its entries in registration
    order, their file paths in parallel, and the one selected index (-1 for
    none). Entries register themselves; the group does not own them.
    Threading: message thread. */
template <typename Item>
class RadioComponentManager
{
public:
    /** Appends an entry and its path. */
    void add (Item* item, const juce::String& path)
    {
        items.push_back (item);
        paths.add (path);
    }

    /** Selects entry index: the previous one loses its flag; nothing when it is already selected. */
    void select (int index)
    {
        if (index == selected || index < 0 || index >= (int) items.size())
            return;
        if (selected >= 0)
            items[(size_t) selected]->setSelected (false);
        selected = index;
        items[(size_t) index]->setSelected (true);
    }

    /** Selects this entry when it is registered. */
    void select (const Item* item)
    {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == item)
                select ((int) i);
    }

    /** Selects the first entry with this exact path, when there is one. */
    void selectPath (const juce::String& path)
    {
        const int index = paths.indexOf (path, false);
        if (index >= 0)
            select (index);
    }

    /** The selected index, -1 for none. */
    int getSelectedIndex() const noexcept { return selected; }
    /** The registered entries. */
    const std::vector<Item*>& getItems() const noexcept { return items; }

private:
    std::vector<Item*> items;
    juce::StringArray paths;
    int selected = -1;
};
} // namespace quadrel
