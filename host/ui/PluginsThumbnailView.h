#pragma once

#include "PluginThumbnailComponent.h"
#include "QNPluginManager.h"

namespace quadrel
{
/** The thumbnail view of the browser: a titled grid per class with
    installed plug-ins, then the grids of products that are not installed.
    The column fits the grids to its width (fitTo). Threading: message thread. */
class PluginsThumbnailView : public MouseTransparentComponent
{
public:
    /** Builds the groups from the manager's current lists and selects the host's current plug-in. */
    PluginsThumbnailView (QNHostMainComponent* host, QNPluginManager* manager);
    ~PluginsThumbnailView() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Fits the grids to a viewport width: max(2, (width - 21) / 135) columns. */
    void fitTo (int viewportWidth);

    /** The selection group of all entries. */
    RadioComponentManager<PluginItem> radio;
    /** The groups of installed plug-ins, by ascending class. */
    juce::OwnedArray<PluginThumbnailComponent> groups;
    /** The groups of products that are not installed, by ascending class. */
    juce::OwnedArray<PluginThumbnailComponent> notInstalledGroups;

private:
    int contentHeight() const;
};
} // namespace quadrel
