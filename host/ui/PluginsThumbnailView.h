#pragma once

#include "PluginGroupsView.h"
#include "PluginThumbnailComponent.h"

namespace quadrel
{
/** The thumbnail view of the browser: a titled grid per class with
    installed plug-ins, then the grids of products that are not installed.
    The column fits the grids to its width (fitTo). Threading: message thread. */
class PluginsThumbnailView : public PluginGroupsView<PluginThumbnailComponent>
{
public:
    /** Builds the groups from the manager's current lists and selects the host's current plug-in. */
    PluginsThumbnailView (QNHostMainComponent* host, QNPluginManager* manager);

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Fits the grids to a viewport width: max(2, (width - 21) / 135) columns. */
    void fitTo (int viewportWidth);

private:
    int contentHeight() const;
};
} // namespace quadrel
