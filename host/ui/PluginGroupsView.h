#pragma once

#include "MouseTransparentComponent.h"
#include "PluginItem.h"
#include "QNHostLookAndFeel.h"
#include "QNPluginManager.h"

namespace quadrel
{
class QNHostMainComponent;

/** What the browser's two views share: one group component per class with
    installed plug-ins, then one per class of products that are not
    installed, all in one selection group, stacked, with the caption
    "Not Installed" above the second kind. Built once from the manager's
    lists; a rebuild replaces the whole view.
    Group: a component made from (host, classifier, radio) of either kind.
    Threading: message thread. */
template <typename Group>
class PluginGroupsView : public MouseTransparentComponent
{
public:
    ~PluginGroupsView() override
    {
        for (auto* set : { &notInstalledGroups, &groups })
            for (int i = set->size(); --i >= 0;)
                set->remove (i);
    }

    /** The selection group of all entries. */
    RadioComponentManager<PluginItem> radio;
    /** The groups of installed plug-ins, by ascending class. */
    juce::OwnedArray<Group> groups;
    /** The groups of products that are not installed, by ascending class. */
    juce::OwnedArray<Group> notInstalledGroups;

protected:
    /** Builds the groups from the manager's current lists. */
    PluginGroupsView (QNHostMainComponent* host, QNPluginManager* manager)
    {
        const auto lists = manager->getLists();
        for (const auto& classifier : lists->installedGroups)
            addAndMakeVisible (groups.add (new Group (host, classifier, radio)));
        for (const auto& classifier : lists->notInstalledGroups)
            addAndMakeVisible (notInstalledGroups.add (new Group (host, classifier, radio)));
    }

    /** The groups' heights, each with gap added. */
    int stackedHeight (int gap) const
    {
        int height = 0;
        for (const auto* set : { &groups, &notInstalledGroups })
            for (auto* group : *set)
                height += group->getHeight() + gap;
        return height;
    }

    /** Stacks the groups at x from top, gap apart, leaving 30 pixels more
        above the groups not installed for their caption. */
    void stackGroups (int x, int top, int gap)
    {
        int y = top;
        for (auto* group : groups)
        {
            group->setTopLeftPosition (x, y);
            y += group->getHeight() + gap;
        }
        y += 30;
        for (auto* group : notInstalledGroups)
        {
            group->setTopLeftPosition (x, y);
            y += group->getHeight() + gap;
        }
    }

    /** The caption "Not Installed" at x, rise pixels above the first group not installed. */
    void paintNotInstalledCaption (juce::Graphics& g, int x, int rise) const
    {
        if (notInstalledGroups.isEmpty())
            return;
        g.setColour (juce::Colour (0xffb4b4b4));
        g.setFont (QNHostLookAndFeel::defaultFont (14.0f));
        g.drawText ("Not Installed", x, notInstalledGroups[0]->getY() - rise, 200, 18, juce::Justification::centredLeft, true);
    }
};
} // namespace quadrel
