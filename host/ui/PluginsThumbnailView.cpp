#include "PluginsThumbnailView.h"

#include "QNHostMainComponent.h"
#include "QNHostLookAndFeel.h"

namespace quadrel
{
PluginsThumbnailView::PluginsThumbnailView (QNHostMainComponent* host, QNPluginManager* manager)
{
    const auto lists = manager->getLists();
    for (const auto& classifier : lists->installedGroups)
        addAndMakeVisible (groups.add (new PluginThumbnailComponent (host, classifier, radio)));
    for (const auto& classifier : lists->notInstalledGroups)
        addAndMakeVisible (notInstalledGroups.add (new PluginThumbnailComponent (host, classifier, radio)));

    setSize (288, contentHeight());

    if (host != nullptr)
        radio.selectPath (host->currentDescription.fileOrIdentifier);
}

PluginsThumbnailView::~PluginsThumbnailView()
{
    for (auto* set : { &notInstalledGroups, &groups })
        for (int i = set->size(); --i >= 0;)
            set->remove (i);
}

int PluginsThumbnailView::contentHeight() const
{
    int height = 7;
    for (const auto* set : { &groups, &notInstalledGroups })
        for (auto* group : *set)
            height += group->getHeight() + 16;
    return height + (notInstalledGroups.isEmpty() ? 0 : 30);
}

void PluginsThumbnailView::resized()
{
    int y = 6;
    for (auto* group : groups)
    {
        group->setTopLeftPosition (9, y);
        y += group->getHeight() + 16;
    }
    y += 30;
    for (auto* group : notInstalledGroups)
    {
        group->setTopLeftPosition (9, y);
        y += group->getHeight() + 16;
    }
}

void PluginsThumbnailView::fitTo (int viewportWidth)
{
    const int columns = juce::jmax (2, (viewportWidth - 21) / 135);
    for (const auto* set : { &groups, &notInstalledGroups })
        for (auto* group : *set)
            if (group->getColumns() != columns)
                group->setColumns (columns);

    const auto* first = ! groups.isEmpty() ? groups[0] : (! notInstalledGroups.isEmpty() ? notInstalledGroups[0] : nullptr);
    if (first == nullptr)
        setSize (0, 0);
    else
        setSize (first->getWidth() + 9, contentHeight());
}

void PluginsThumbnailView::paint (juce::Graphics& g)
{
    if (notInstalledGroups.isEmpty())
        return;
    g.setColour (juce::Colour (0xffb4b4b4));
    g.setFont (QNHostLookAndFeel::defaultFont (14.0f));
    g.drawText ("Not Installed", 9, notInstalledGroups[0]->getY() - 26, 200, 18, juce::Justification::centredLeft, true);
}
} // namespace quadrel
