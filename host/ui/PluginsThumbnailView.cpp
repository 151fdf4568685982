/*
 * Stacks the thumbnail grids and refits them to the width of the viewport. fitTo sets the columns
 * of the groups first, then takes the view's own size from the result, and the size change leads
 * to resized, which stacks the grids again.
 */
#include "PluginsThumbnailView.h"

#include "QNHostMainComponent.h"

namespace quadrel
{
PluginsThumbnailView::PluginsThumbnailView (QNHostMainComponent* host, QNPluginManager* manager)
    : PluginGroupsView (host, manager)
{
    setSize (288, contentHeight());

    if (host != nullptr)
        radio.selectPath (host->currentDescription.fileOrIdentifier);
}

int PluginsThumbnailView::contentHeight() const
{
    return 7 + stackedHeight (16) + captionsHeight();
}

void PluginsThumbnailView::resized()
{
    stackGroups (9, 6, 16);
}

void PluginsThumbnailView::fitTo (int viewportWidth)
{
    // A width of 426 gives 405 / 135 = 3 columns; 288 gives 1, which is raised to 2.
    const int columns = juce::jmax (2, (viewportWidth - 21) / 135);
    for (const auto* set : allGroups())
        for (auto* group : *set)
            if (group->getColumns() != columns)
                group->setColumns (columns);

    // With equal column counts the groups are equally wide, so one group gives the width for the
    // whole view.
    const PluginThumbnailComponent* first = nullptr;
    for (const auto* set : allGroups())
        if (first == nullptr && ! set->isEmpty())
            first = (*set)[0];
    if (first == nullptr)
        setSize (0, 0);
    else
        setSize (first->getWidth() + 9, contentHeight());
}

void PluginsThumbnailView::paint (juce::Graphics& g)
{
    paintCaptions (g, 9, 26);
}
} // namespace quadrel
