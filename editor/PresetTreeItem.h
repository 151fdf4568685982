#pragma once

#include "FileTreeNode.h"
#include "PresetTreeComponentBase.h"
#include "PresetTreeItemBase.h"

class QNPresetManager;
class TreeItemComponent;

/** The row of one folder in a preset folder tree (PresetTreeComponent): built
    from the folder's node of the manager's tree, 26 pixels high, with a row
    component (TreeItemComponent) while the row is visible. Opening and
    closing, clicks and double clicks go to the tree; preset files of the kind
    dropped on the row move into its folder (the user is asked before a file
    of the same name is replaced; what could not be moved is told).
    Threading: message thread. */
class PresetTreeItem : public PresetTreeItemBase
{
public:
    PresetTreeItem (PresetTreeComponentBase& tree, const FileTreeNode& node, QNPresetManager& manager);
    ~PresetTreeItem() override;

    void itemOpennessChanged (bool isNowOpen) override;
    int getItemHeight() const override { return 26; }
    std::unique_ptr<juce::Component> createItemComponent() override;
    void paintItem (juce::Graphics&, int width, int height) override;
    void itemClicked (const juce::MouseEvent&) override;
    void itemDoubleClicked (const juce::MouseEvent&) override;
    juce::var getDragSourceDescription() override { return {}; }
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int insertIndex) override;
    bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails&) override { return false; }
    void itemDropped (const juce::DragAndDropTarget::SourceDetails&, int) override {}

    /** Fills in the hover colour of the row (its component changed hover). */
    void repaintRow() { repaintItem(); }

    PresetTreeComponentBase& ownerTree;
    /** The row component while the tree shows the row. */
    juce::Component::SafePointer<TreeItemComponent> itemComponent;
    /** The folder as the item was built from it. */
    FileTreeNode nodeCopy;

private:
    QNPresetManager& manager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetTreeItem)
};
