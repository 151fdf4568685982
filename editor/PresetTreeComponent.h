#pragma once

#include "PresetTreeComponentBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PresetTreeItem;
class QNPresetManager;

/** The folder tree of a preset browser: one row per folder of the kind's
    tree as its manager holds it, the root folder on top, sub-folders built
    from the manager whenever a folder opens. It keeps the folder whose
    presets the browser shows (currentFolder) and sends its change message
    when the user clicks a folder and when selectFolder selects one.

    Preset files of the kind dragged from the desktop are outlined over the
    folder row under the pointer (the root's below the last row) and moved
    there when dropped (PresetTreeItem::filesDropped).

    Threading: message thread. */
class PresetTreeComponent : public PresetTreeComponentBase,
                            public juce::ChangeBroadcaster
{
public:
    explicit PresetTreeComponent (QNPresetManager& manager);
    ~PresetTreeComponent() override;

    /** Rebuilds every row from the manager with only the root and the
        folders above the one to show open, and selects the folder to show:
        the selected one (keepSelection) or the current preset's. */
    void update (bool keepSelection);

    /** Makes folder current and selects its row, opening the folders above
        it when they are closed (a folder the manager does not know has no
        row); sends the change message only when the selection moved. */
    void selectFolder (const juce::String& folder);

    /** The built row of a folder path relative to parent (folder names
        joined by "/", ignoring case), or null. */
    PresetTreeItem* findTreeItem (PresetTreeItem* parent, const juce::String& relativePath);

    /** The root folder's row. */
    PresetTreeItem* getRootPresetItem() const noexcept { return rootItem.get(); }

    /** The folder whose presets the browser shows. */
    juce::String currentFolder;

    void itemOpennessChanged (PresetTreeItemBase* item) override;
    void itemClicked (PresetTreeItemBase* item) override;

    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void itemDragEnter (const SourceDetails&) override {}
    void itemDragMove (const SourceDetails&) override {}
    void itemDragExit (const SourceDetails&) override {}
    void itemDropped (const SourceDetails&) override {}

    /** Where a drag would drop: the folder row under the pointer. */
    struct InsertPoint
    {
        juce::Point<int> pos;
        juce::TreeViewItem* item = nullptr;
    };

    /** The outline over the row a drag would drop on. */
    class TargetGroupHighlight : public juce::Component
    {
    public:
        TargetGroupHighlight() { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics&) override;
        juce::TreeViewItem* item = nullptr;
    };

    /** The outline while a drag is over a row that takes it, else null. */
    TargetGroupHighlight* getDragHighlight() const noexcept { return dragHighlight.get(); }

private:
    void handleDrag (const juce::StringArray& files, juce::Point<int> pointer);
    juce::TreeViewItem* targetAt (juce::Point<int> pointer);
    void showDragHighlight (const InsertPoint& point);
    void buildRoot (bool selectIt);
    /** Opens the rows down to a folder path relative to the root and returns
        the folder's row, or null when the manager has no such folder. */
    PresetTreeItem* openTreeItem (const juce::String& relativePath);

    QNPresetManager* presetManager;
    std::unique_ptr<PresetTreeItem> rootItem;
    std::unique_ptr<TargetGroupHighlight> dragHighlight;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetTreeComponent)
};
