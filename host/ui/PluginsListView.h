#pragma once

#include "PluginVListComponent.h"
#include "QNPluginManager.h"

namespace quadrel
{
/** The list view of the browser: a titled group of rows per class with
    installed plug-ins, then the groups of products that are not installed
    under the caption "Not Installed". Built once from the manager's lists;
    a rebuild replaces the whole view. Threading: message thread. */
class PluginsListView : public MouseTransparentComponent
{
public:
    /** Builds the groups from the manager's current lists and selects the host's current plug-in. */
    PluginsListView (QNHostMainComponent* host, QNPluginManager* manager);
    ~PluginsListView() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The selection group of all entries. */
    RadioComponentManager<PluginItem> radio;
    /** The groups of installed plug-ins, by ascending class. */
    juce::OwnedArray<PluginVListComponent> groups;
    /** The groups of products that are not installed, by ascending class. */
    juce::OwnedArray<PluginVListComponent> notInstalledGroups;
};
} // namespace quadrel
