#pragma once

#include "MouseTransparentComponent.h"
#include "PluginItem.h"
#include "QNHostLookAndFeel.h"
#include "QNPluginManager.h"

#include <array>

namespace quadrel
{
class QNHostMainComponent;

/** What the browser's two views share: one group component per class with
    installed plug-ins, then one per class of products found only as broken
    bundles, then one per class of products that are not installed, all in
    one selection group, stacked, with the captions "Found but Unusable" and
    "Not Installed" above the second and third kind. Built once from the manager's
    lists; a rebuild replaces the whole view.
    Group: a component made from (host, classifier, radio) of either kind.
    Threading: message thread. */
template <typename Group>
class PluginGroupsView : public MouseTransparentComponent
{
public:
    ~PluginGroupsView() override
    {
        for (auto* set : { &notInstalledGroups, &unusableGroups, &groups })
            for (int i = set->size(); --i >= 0;)
                set->remove (i);
    }

    /** The selection group of all entries. */
    RadioComponentManager<PluginItem> radio;
    /** The groups of installed plug-ins, by ascending class. */
    juce::OwnedArray<Group> groups;
    /** The groups of products found only as broken bundles, by ascending class. */
    juce::OwnedArray<Group> unusableGroups;
    /** The groups of products that are not installed, by ascending class. */
    juce::OwnedArray<Group> notInstalledGroups;

protected:
    /** Builds the groups from the manager's current lists. */
    PluginGroupsView (QNHostMainComponent* host, QNPluginManager* manager)
    {
        const auto lists = manager->getLists();
        for (const auto& classifier : lists->installedGroups)
            addAndMakeVisible (groups.add (new Group (host, classifier, radio)));
        for (const auto& classifier : lists->unusableGroups)
            addAndMakeVisible (unusableGroups.add (new Group (host, classifier, radio, &lists->unusableReasons)));
        for (const auto& classifier : lists->notInstalledGroups)
            addAndMakeVisible (notInstalledGroups.add (new Group (host, classifier, radio)));
    }

    /** Every group, in the order shown. */
    std::array<const juce::OwnedArray<Group>*, 3> allGroups() const { return { &groups, &unusableGroups, &notInstalledGroups }; }

    /** The groups' heights, each with gap added. */
    int stackedHeight (int gap) const
    {
        int height = 0;
        for (const auto* set : allGroups())
            for (auto* group : *set)
                height += group->getHeight() + gap;
        return height;
    }

    /** 30 pixels for each caption shown. */
    int captionsHeight() const { return (unusableGroups.isEmpty() ? 0 : 30) + (notInstalledGroups.isEmpty() ? 0 : 30); }

    /** Stacks the groups at x from top, gap apart, leaving 30 pixels more
        above the unusable groups and above the groups not installed for
        their captions. */
    void stackGroups (int x, int top, int gap)
    {
        int y = top;
        for (const auto* set : allGroups())
        {
            if (set != &groups && ! set->isEmpty())
                y += 30;
            for (auto* group : *set)
            {
                group->setTopLeftPosition (x, y);
                y += group->getHeight() + gap;
            }
        }
    }

    /** The captions "Found but Unusable" and "Not Installed" at x, rise
        pixels above the first group of their kind. */
    void paintCaptions (juce::Graphics& g, int x, int rise) const
    {
        g.setColour (juce::Colour (0xffb4b4b4));
        g.setFont (QNHostLookAndFeel::defaultFont (14.0f));
        for (auto [set, caption] : { std::pair (&unusableGroups, "Found but Unusable"), std::pair (&notInstalledGroups, "Not Installed") })
            if (! set->isEmpty())
                g.drawText (caption, x, (*set)[0]->getY() - rise, 200, 18, juce::Justification::centredLeft, true);
    }
};
} // namespace quadrel
