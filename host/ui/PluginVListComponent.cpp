/*
 * Builds a column of text rows under a heading for one plug-in class. The constructors create the
 * rows, then set a size that follows from their number, and resized places each row below the
 * heading. A double click on a row returns through the callback to onItemClicked, which passes the
 * row's index and path to openEntry.
 */
#include "PluginVListComponent.h"


namespace quadrel
{
PluginVListComponent::PluginVListComponent (QNHostMainComponent* owner, const PluginClassifier& group,
                                            RadioComponentManager<PluginItem>& radio)
    : PluginGroupComponent (owner, group), title (getPluginClassString (group.pluginClass))
{
    for (size_t i = 0; i < group.descriptions.size(); ++i)
        addEntry (new PluginListItem (group.properties[i].listName, group.descriptions[i].fileOrIdentifier, true, radio, host));
    // Must follow the loop, since the height counts the rows: 20 for the heading plus 20 for each,
    // so 3 entries give 80.
    setSize (250, 20 + 20 * entries.size());
}

PluginVListComponent::PluginVListComponent (QNHostMainComponent* owner, const NotInstalledPluginClassifier& group,
                                            RadioComponentManager<PluginItem>& radio,
                                            const std::map<juce::String, juce::String>* unusableReasons)
    : PluginGroupComponent (owner, group, unusableReasons), title (getPluginClassString (group.pluginClass))
{
    for (const auto& [name, record] : group.plugins)
    {
        auto* entry = new PluginListItem (record.listName, name, false, radio, host);
        // A group built with reasons marks its rows, which paint then draws with a darker dot.
        if (unusable)
            markUnusable (*entry);
        addEntry (entry);
    }
    setSize (250, 20 + 20 * entries.size());
}

PluginVListComponent::~PluginVListComponent()
{
    // The rows go while their array still exists; the base destructor runs only after this class's
    // members are destroyed.
    deleteEntries (entries);
}

void PluginVListComponent::addEntry (PluginListItem* entry)
{
    addEntryTo (entries, entry, [this] (const PluginItem* item) { onItemClicked (item); });
}

void PluginVListComponent::resized()
{
    // Uses the same 20 pixel steps as the constructors' height: of 3 rows, the last spans y 60 to
    // 80 and ends at the bottom edge.
    for (int i = 0; i < entries.size(); ++i)
        entries[i]->setBounds (0, 20 + 20 * i, getWidth(), 20);
}

void PluginVListComponent::paint (juce::Graphics& g)
{
    paintHeading (g, title, 2);
}

void PluginVListComponent::onItemClicked (const PluginItem* item)
{
    // The item must not be null, as its path is read whatever the cast gives.
    openEntry (entries.indexOf (dynamic_cast<const PluginListItem*> (item)), item->filePath);
}
} // namespace quadrel
