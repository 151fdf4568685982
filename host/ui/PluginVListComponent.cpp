#include "PluginVListComponent.h"

#include "QNHostMainComponent.h"
#include "QNHostLookAndFeel.h"
#include "QNUrlOpener.h"

namespace quadrel
{
PluginVListComponent::PluginVListComponent (QNHostMainComponent* owner, const PluginClassifier& group,
                                            RadioComponentManager<PluginItem>& radio)
    : title (getPluginClassString (group.pluginClass)), installed (true), host (owner), pluginClassifier (group)
{
    for (size_t i = 0; i < group.descriptions.size(); ++i)
        addEntry (new PluginListItem (group.properties[i].listName, group.descriptions[i].fileOrIdentifier, true, radio, host));
    setSize (250, 20 + 20 * entries.size());
}

PluginVListComponent::PluginVListComponent (QNHostMainComponent* owner, const NotInstalledPluginClassifier& group,
                                            RadioComponentManager<PluginItem>& radio)
    : title (getPluginClassString (group.pluginClass)), installed (false), host (owner), notInstalledClassifier (group)
{
    for (const auto& [name, record] : group.plugins)
        addEntry (new PluginListItem (record.listName, name, false, radio, host));
    setSize (250, 20 + 20 * entries.size());
}

PluginVListComponent::~PluginVListComponent()
{
    for (int i = entries.size(); --i >= 0;)
        entries.remove (i);
}

void PluginVListComponent::addEntry (PluginListItem* entry)
{
    entry->onDoubleClick = [this] (const PluginItem* item) { onItemClicked (item); };
    entries.add (entry);
    addAndMakeVisible (entry);
}

void PluginVListComponent::resized()
{
    for (int i = 0; i < entries.size(); ++i)
        entries[i]->setBounds (0, 20 + 20 * i, getWidth(), 20);
}

void PluginVListComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xffb4b4b4));
    g.setFont (QNHostLookAndFeel::defaultFont (16.0f));
    g.drawText (title, 0, 2, getWidth(), 16, juce::Justification::centredLeft, true);
}

void PluginVListComponent::onItemClicked (const PluginItem* item)
{
    const int index = entries.indexOf (dynamic_cast<const PluginListItem*> (item));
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
