/*
 * Sizes the stacked list groups, selects the host's current plug-in and draws the lines between
 * groups.
 */
#include "PluginsListView.h"

#include "QNHostMainComponent.h"

namespace quadrel
{
PluginsListView::PluginsListView (QNHostMainComponent* host, QNPluginManager* manager) : PluginGroupsView (host, manager)
{
    const bool any = ! groups.isEmpty() || ! unusableGroups.isEmpty() || ! notInstalledGroups.isEmpty();
    // The top margin of 10 and the gap of 20 must match those given to stackGroups in resized, or
    // the groups no longer fit the height.
    setSize (288, any ? 10 + stackedHeight (20) + 10 + captionsHeight() : 20);

    if (host != nullptr)
        radio.selectPath (host->currentDescription.fileOrIdentifier);
}

void PluginsListView::resized()
{
    stackGroups (14, 10, 20);
}

void PluginsListView::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff2e2e2e));
    // Each line lies halfway down the 20 pixel gap; the last group of a set gets none.
    for (const auto* set : allGroups())
        for (int i = 0; i + 1 < set->size(); ++i)
            g.fillRect (14, (*set)[i]->getBottom() + 10, juce::jmax (0, getWidth() - 24), 1);

    paintCaptions (g, 14, 30);
}
} // namespace quadrel
