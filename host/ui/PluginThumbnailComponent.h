#pragma once

#include "PluginGroupComponent.h"
#include "PluginThumbnailItem.h"

namespace quadrel
{
/** One titled group of the thumbnail view: a grid of tiles of one class.
    Threading: message thread. */
class PluginThumbnailComponent : public PluginGroupComponent
{
public:
    /** A group of installed plug-ins, 2 columns. */
    PluginThumbnailComponent (QNHostMainComponent* host, const PluginClassifier& group,
                              RadioComponentManager<PluginItem>& radio);
    /** A group of catalogue products that are not installed or, given the
        reasons by product name, found only as broken bundles, 2 columns. */
    PluginThumbnailComponent (QNHostMainComponent* host, const NotInstalledPluginClassifier& group,
        RadioComponentManager<PluginItem>& radio, const std::map<juce::String, juce::String>* unusableReasons = nullptr);
    ~PluginThumbnailComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Sets the column count and the size that follows from it. */
    void setColumns (int count);
    /** The column count. */
    int getColumns() const noexcept { return columns; }

    /** Loads the entry's plug-in, or opens the product page of a product that is not installed. */
    void onItemClicked (const PluginItem* item);

    /** The group's tiles. */
    juce::OwnedArray<PluginThumbnailItem> entries;

private:
    void addEntry (PluginThumbnailItem* entry);

    int columns = 2;
    int pluginClass = 0;
};
} // namespace quadrel
