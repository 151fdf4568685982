#pragma once

#include "MouseTransparentComponent.h"
#include "NotInstalledPluginClassifier.h"
#include "PluginClassifier.h"
#include "PluginListItem.h"

namespace quadrel
{
/** One titled group of the list view: a row per product of one class.
    Threading: message thread. */
class PluginVListComponent : public MouseTransparentComponent
{
public:
    /** A group of installed plug-ins. */
    PluginVListComponent (QNHostMainComponent* host, const PluginClassifier& group, RadioComponentManager<PluginItem>& radio);
    /** A group of catalogue products that are not installed. */
    PluginVListComponent (QNHostMainComponent* host, const NotInstalledPluginClassifier& group,
                          RadioComponentManager<PluginItem>& radio);
    ~PluginVListComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Loads the entry's plug-in, or opens the product page of a product that is not installed. */
    void onItemClicked (const PluginItem* item);

    /** The group's entries. */
    juce::OwnedArray<PluginListItem> entries;
    /** The title. */
    juce::String title;
    /** False for a group of products that are not installed. */
    const bool installed;

private:
    void addEntry (PluginListItem* entry);

    QNHostMainComponent* host;
    PluginClassifier pluginClassifier;
    NotInstalledPluginClassifier notInstalledClassifier;
};
} // namespace quadrel
