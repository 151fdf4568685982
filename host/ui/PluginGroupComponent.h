#pragma once

#include "MouseTransparentComponent.h"
#include "NotInstalledPluginClassifier.h"
#include "PluginClassifier.h"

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

protected:
    /** A group of installed plug-ins. */
    PluginGroupComponent (QNHostMainComponent* host, const PluginClassifier& group);
    /** A group of catalogue products that are not installed. */
    PluginGroupComponent (QNHostMainComponent* host, const NotInstalledPluginClassifier& group);

    /** Loads the plug-in of an installed group's entry, or opens the product
        page of the entry at index of a group that is not installed. */
    void openEntry (int index, const juce::String& filePath);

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
};
} // namespace quadrel
