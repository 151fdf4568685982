#pragma once

#include "PluginGroupsView.h"
#include "PluginVListComponent.h"

namespace quadrel
{
/** The list view of the browser: a titled group of rows per class with
    installed plug-ins, then the groups of products that are not installed
    under the caption "Not Installed". Threading: message thread. */
class PluginsListView : public PluginGroupsView<PluginVListComponent>
{
public:
    /** Builds the groups from the manager's current lists and selects the host's current plug-in. */
    PluginsListView (QNHostMainComponent* host, QNPluginManager* manager);

    void paint (juce::Graphics&) override;
    void resized() override;
};
} // namespace quadrel
