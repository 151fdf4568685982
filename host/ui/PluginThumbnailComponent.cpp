/*
 * Builds a grid of tiles for one plug-in class and keeps its size in step with the column count.
 * Both constructors add their tiles first and call setColumns last, because the row count comes
 * from the number of entries. A double click on a tile comes back through the callback to
 * onItemClicked, which hands the tile's index and path to openEntry.
 */
#include "PluginThumbnailComponent.h"


namespace quadrel
{
PluginThumbnailComponent::PluginThumbnailComponent (QNHostMainComponent* owner, const PluginClassifier& group,
                                                    RadioComponentManager<PluginItem>& radio)
    : PluginGroupComponent (owner, group), pluginClass (group.pluginClass)
{
    for (size_t i = 0; i < group.descriptions.size(); ++i)
    {
        // The descriptions and properties lists run in parallel: index i must name the same
        // plug-in in both.
        const auto& record = group.properties[i];
        addEntry (new PluginThumbnailItem (record.shortName, group.descriptions[i].fileOrIdentifier, true, radio, host,
                                           record.thumbnailData, record.thumbnailSize));
    }
    setColumns (2);
}

PluginThumbnailComponent::PluginThumbnailComponent (QNHostMainComponent* owner, const NotInstalledPluginClassifier& group,
                                                    RadioComponentManager<PluginItem>& radio,
                                                    const std::map<juce::String, juce::String>* unusableReasons)
    : PluginGroupComponent (owner, group, unusableReasons), pluginClass (group.pluginClass)
{
    for (const auto& [name, record] : group.plugins)
    {
        // The map key becomes the entry's filePath, and the short name is only the text shown.
        auto* entry = new PluginThumbnailItem (record.shortName, name, false, radio, host, record.thumbnailData,
                                               record.thumbnailSize);
        if (unusable)
            markUnusable (*entry);
        addEntry (entry);
    }
    setColumns (2);
}

PluginThumbnailComponent::~PluginThumbnailComponent()
{
    // Done here because the entries array is a member of this class and is gone by the time the
    // base destructor runs.
    deleteEntries (entries);
}

void PluginThumbnailComponent::addEntry (PluginThumbnailItem* entry)
{
    addEntryTo (entries, entry, [this] (const PluginItem* item) { onItemClicked (item); });
}

void PluginThumbnailComponent::setColumns (int count)
{
    columns = juce::jmax (1, count);
    // Rounds up: 5 entries in 2 columns give (5 + 1) / 2 = 3 rows, so the size becomes 264 x 439.
    const int rows = (entries.size() + columns - 1) / columns;
    setSize (135 * columns - 6, 139 * rows + 22);
}

void PluginThumbnailComponent::resized()
{
    // With 2 columns, entry 3 goes to column 1, row 1, which is x 135, y 161.
    for (int i = 0; i < entries.size(); ++i)
        entries[i]->setBounds ((i % columns) * 135, (i / columns) * 139 + 22, 129, 129);
}

void PluginThumbnailComponent::paint (juce::Graphics& g)
{
    paintHeading (g, getPluginClassString (pluginClass), 0);
}

void PluginThumbnailComponent::onItemClicked (const PluginItem* item)
{
    openEntry (entries.indexOf (dynamic_cast<const PluginThumbnailItem*> (item)), item->filePath);
}
} // namespace quadrel
