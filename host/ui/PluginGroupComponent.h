#pragma once

#include "MouseTransparentComponent.h"
#include "NotInstalledPluginClassifier.h"
#include "PluginClassifier.h"
#include "PluginItem.h"

#include <map>
#include <utility>

namespace quadrel
{
class QNHostMainComponent;

/** What the plug-in browser's groups share, as a list or as tiles: the
    group's products, installed or not, and what a double click on one does.
    Threading: message thread. */
class PluginGroupComponent : public MouseTransparentComponent
{
public:
    ~PluginGroupComponent() override;

    /** False for a group of products that are not installed. */
    const bool installed;
    /** True for a group of products found only as broken bundles. */
    const bool unusable;

protected:
    /** A group of installed plug-ins. */
    PluginGroupComponent (QNHostMainComponent* host, const PluginClassifier& group);
    /** A group of catalogue products that are not installed or, given the
        reasons by product name, found only as broken bundles. */
    PluginGroupComponent (QNHostMainComponent* host, const NotInstalledPluginClassifier& group,
                          const std::map<juce::String, juce::String>* unusableReasons);

    /** Loads the plug-in of an installed group's entry, says why the product
        of an unusable group's entry cannot be used, or opens the product page
        of the entry at index of a group that is not installed. */
    void openEntry (int index, const juce::String& filePath);

    /** Why a product of an unusable group cannot be used; empty otherwise. */
    juce::String reasonFor (const juce::String& productName) const;

    /** Marks an entry of an unusable group and gives it its reason as tooltip. */
    void markUnusable (PluginItem& entry) const;

    /** The group's heading, in grey, 16 pixels high at y. */
    void paintHeading (juce::Graphics&, const juce::String& text, int y) const;

    /** Keeps entry in entries, shows it and hands a double click on it to onDoubleClick. */
    template <typename Item, typename Handler>
    void addEntryTo (juce::OwnedArray<Item>& entries, Item* entry, Handler&& onDoubleClick)
    {
        entry->onDoubleClick = std::forward<Handler> (onDoubleClick);
        entries.add (entry);
        addAndMakeVisible (entry);
    }

    /** Deletes the entries, the last one first. */
    template <typename Item>
    static void deleteEntries (juce::OwnedArray<Item>& entries)
    {
        for (int i = entries.size(); --i >= 0;)
            entries.remove (i);
    }

    QNHostMainComponent* host;

private:
    PluginClassifier pluginClassifier;
    NotInstalledPluginClassifier notInstalledClassifier;
    std::map<juce::String, juce::String> reasons;
};
} // namespace quadrel
