#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** One folder row of a PresetTreeComponentBase: its name and path and
    whether it has sub-folders; it may always be opened, spans the tree's
    width and draws into the tree's left margin.
    Threading: message thread. */
class PresetTreeItemBase : public juce::TreeViewItem
{
public:
    /** folderPath: the folder's full path; its name is the text after the last
        "/" (the whole path when there is none). */
    PresetTreeItemBase (const juce::String& folderPath, bool hasSubFolders);
    ~PresetTreeItemBase() override = default;

    bool mightContainSubItems() override { return true; }
    int getItemWidth() const override { return -1; }

    juce::String folderName;
    juce::String folderPath;
    bool hasSubFolders = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetTreeItemBase)
};
