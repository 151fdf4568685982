#include "PluginsListView.h"

#include "QNHostMainComponent.h"
#include "QNHostLookAndFeel.h"

namespace quadrel
{
PluginsListView::PluginsListView (QNHostMainComponent* host, QNPluginManager* manager)
{
    const auto lists = manager->getLists();
    int height = 0;
    for (const auto& classifier : lists->installedGroups)
    {
        auto* group = groups.add (new PluginVListComponent (host, classifier, radio));
        addAndMakeVisible (group);
        height += group->getHeight() + 20;
    }
    for (const auto& classifier : lists->notInstalledGroups)
    {
        auto* group = notInstalledGroups.add (new PluginVListComponent (host, classifier, radio));
        addAndMakeVisible (group);
        height += group->getHeight() + 20;
    }

    const bool any = ! groups.isEmpty() || ! notInstalledGroups.isEmpty();
    setSize (288, any ? 10 + height + 10 + (notInstalledGroups.isEmpty() ? 0 : 30) : 20);

    if (host != nullptr)
        radio.selectPath (host->currentDescription.fileOrIdentifier);
}

PluginsListView::~PluginsListView()
{
    for (auto* set : { &notInstalledGroups, &groups })
        for (int i = set->size(); --i >= 0;)
            set->remove (i);
}

void PluginsListView::resized()
{
    int y = 10;
    for (auto* group : groups)
    {
        group->setTopLeftPosition (14, y);
        y += group->getHeight() + 20;
    }
    y += 30;
    for (auto* group : notInstalledGroups)
    {
        group->setTopLeftPosition (14, y);
        y += group->getHeight() + 20;
    }
}

void PluginsListView::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff2e2e2e));
    for (const auto* set : { &groups, &notInstalledGroups })
        for (int i = 0; i + 1 < set->size(); ++i)
            g.fillRect (14, (*set)[i]->getBottom() + 10, juce::jmax (0, getWidth() - 24), 1);

    if (! notInstalledGroups.isEmpty())
    {
        g.setColour (juce::Colour (0xffb4b4b4));
        g.setFont (QNHostLookAndFeel::defaultFont (14.0f));
        g.drawText ("Not Installed", 14, notInstalledGroups[0]->getY() - 30, 200, 18, juce::Justification::centredLeft,
                    true);
    }
}
} // namespace quadrel
