#pragma once

#include "MouseTransparentComponent.h"
#include "NotInstalledPluginClassifier.h"
#include "PluginClassifier.h"
#include "PluginThumbnailItem.h"

namespace quadrel
{
/** One titled group of the thumbnail view: a grid of tiles of one class.
    Threading: message thread. */
class PluginThumbnailComponent : public MouseTransparentComponent
{
public:
    /** A group of installed plug-ins, 2 columns. */
    PluginThumbnailComponent (QNHostMainComponent* host, const PluginClassifier& group,
                              RadioComponentManager<PluginItem>& radio);
    /** A group of catalogue products that are not installed, 2 columns. */
    PluginThumbnailComponent (QNHostMainComponent* host, const NotInstalledPluginClassifier& group,
                              RadioComponentManager<PluginItem>& radio);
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
    /** False for a group of products that are not installed. */
    const bool installed;

private:
    void addEntry (PluginThumbnailItem* entry);

    QNHostMainComponent* host;
    int columns = 2;
    int pluginClass = 0;
    PluginClassifier pluginClassifier;
    NotInstalledPluginClassifier notInstalledClassifier;
};
} // namespace quadrel
