#pragma once

#include "PluginGroupComponent.h"
#include "PluginListItem.h"

namespace quadrel
{
/** One titled group of the list view: a row per product of one class.
    Threading: message thread. */
class PluginVListComponent : public PluginGroupComponent
{
public:
    /** A group of installed plug-ins. */
    PluginVListComponent (QNHostMainComponent* host, const PluginClassifier& group, RadioComponentManager<PluginItem>& radio);
    /** A group of catalogue products that are not installed or, given the
        reasons by product name, found only as broken bundles. */
    PluginVListComponent (QNHostMainComponent* host, const NotInstalledPluginClassifier& group,
        RadioComponentManager<PluginItem>& radio, const std::map<juce::String, juce::String>* unusableReasons = nullptr);
    ~PluginVListComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Loads the entry's plug-in, or opens the product page of a product that is not installed. */
    void onItemClicked (const PluginItem* item);

    /** The group's entries. */
    juce::OwnedArray<PluginListItem> entries;
    /** The title. */
    juce::String title;

private:
    void addEntry (PluginListItem* entry);
};
} // namespace quadrel
