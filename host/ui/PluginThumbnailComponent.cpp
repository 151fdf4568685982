#include "PluginThumbnailComponent.h"

#include "QNHostMainComponent.h"
#include "QNHostLookAndFeel.h"
#include "QNUrlOpener.h"

namespace quadrel
{
PluginThumbnailComponent::PluginThumbnailComponent (QNHostMainComponent* owner, const PluginClassifier& group,
                                                    RadioComponentManager<PluginItem>& radio)
    : installed (true), host (owner), pluginClass (group.pluginClass), pluginClassifier (group)
{
    for (size_t i = 0; i < group.descriptions.size(); ++i)
    {
        const auto& record = group.properties[i];
        addEntry (new PluginThumbnailItem (record.shortName, group.descriptions[i].fileOrIdentifier, true, radio, host,
                                           record.thumbnailData, record.thumbnailSize));
    }
    setColumns (2);
}

PluginThumbnailComponent::PluginThumbnailComponent (QNHostMainComponent* owner, const NotInstalledPluginClassifier& group,
                                                    RadioComponentManager<PluginItem>& radio)
    : installed (false), host (owner), pluginClass (group.pluginClass), notInstalledClassifier (group)
{
    for (const auto& [name, record] : group.plugins)
        addEntry (new PluginThumbnailItem (record.shortName, name, false, radio, host, record.thumbnailData,
                                           record.thumbnailSize));
    setColumns (2);
}

PluginThumbnailComponent::~PluginThumbnailComponent()
{
    for (int i = entries.size(); --i >= 0;)
        entries.remove (i);
}

void PluginThumbnailComponent::addEntry (PluginThumbnailItem* entry)
{
    entry->onDoubleClick = [this] (const PluginItem* item) { onItemClicked (item); };
    entries.add (entry);
    addAndMakeVisible (entry);
}

void PluginThumbnailComponent::setColumns (int count)
{
    columns = juce::jmax (1, count);
    const int rows = (entries.size() + columns - 1) / columns;
    setSize (135 * columns - 6, 139 * rows + 22);
}

void PluginThumbnailComponent::resized()
{
    for (int i = 0; i < entries.size(); ++i)
        entries[i]->setBounds ((i % columns) * 135, (i / columns) * 139 + 22, 129, 129);
}

void PluginThumbnailComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xffb4b4b4));
    g.setFont (QNHostLookAndFeel::defaultFont (16.0f));
    g.drawText (getPluginClassString (pluginClass), 0, 0, getWidth(), 16, juce::Justification::centredLeft, true);
}

void PluginThumbnailComponent::onItemClicked (const PluginItem* item)
{
    const int index = entries.indexOf (dynamic_cast<const PluginThumbnailItem*> (item));
    if (index < 0)
        return;
    if (installed)
    {
        if (host != nullptr)
            host->insertPlugin (item->filePath);
    }
    else if ((size_t) index < notInstalledClassifier.plugins.size())
    {
        QNUrlOpener::open (notInstalledClassifier.plugins[(size_t) index].second.pageUrl);
    }
}
} // namespace quadrel
