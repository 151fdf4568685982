/*
 * Fills a folder tree from the preset manager, keeps its selection in step with currentFolder, and
 * passes file drags on to the rows. Rows below a folder exist only while it is open: opening a row
 * comes back to itemOpennessChanged, which makes them, and closing deletes them. Looking up a
 * folder therefore searches the built rows first and then opens its way down. A rebuild replaces
 * every row, so no row pointer may be kept across update. Listeners read currentFolder when the
 * change message reaches them, so it is set before the message is sent.
 */
#include "PresetTreeComponent.h"

#include "PresetTreeItem.h"
#include "QNLookAndFeelWhite.h"
#include "QNPresetManager.h"

PresetTreeComponent::PresetTreeComponent (QNPresetManager& manager)
    : presetManager (&manager)
{
    getViewport()->setScrollBarsShown (true, true, true, true);
    getViewport()->setLookAndFeel (&QNLookAndFeelWhite::getDefault());
    setLookAndFeel (&QNLookAndFeelWhite::getDefault());
    setMultiSelectEnabled (false);
    setRootItemVisible (true);
    setIndentSize (9);
    // Selecting the root here sends no message; currentFolder is simply set to match it.
    buildRoot (true);
    currentFolder = manager.root.path;
}

PresetTreeComponent::~PresetTreeComponent()
{
    dragHighlight.reset();
    // The tree view holds only a plain pointer to its root, so it must let go before rootItem
    // deletes the row.
    setRootItem (nullptr);
    rootItem.reset();
    getViewport()->setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

void PresetTreeComponent::buildRoot (bool selectIt)
{
    // Detaches the old root first, because the assignment below deletes it while the tree would
    // still point to it.
    setRootItem (nullptr);
    rootItem = std::make_unique<PresetTreeItem> (*this, presetManager->root, *presetManager);
    setRootItem (rootItem.get());
    // Opening calls itemOpennessChanged, which adds the first level of folders. The root must
    // already be in the tree by then.
    rootItem->setOpen (true);
    if (selectIt)
        rootItem->setSelected (true, false, juce::dontSendNotification);
}

void PresetTreeComponent::update (bool keepSelection)
{
    const auto currentPresetFolder = presetManager->getCurrentPresetInfo().folder();
    if (keepSelection)
    {
        // The selected folder has to be read before buildRoot, which deletes the row it comes
        // from. Without a selected row the current preset's folder is used.
        auto* selected = dynamic_cast<PresetTreeItem*> (getSelectedItem (0));
        currentFolder = selected != nullptr && selected->folderPath.isNotEmpty() ? selected->folderPath : currentPresetFolder;
    }
    else
        currentFolder = currentPresetFolder.isNotEmpty() ? currentPresetFolder : presetManager->root.path;

    // The outline holds a plain pointer to a row that is about to be deleted.
    dragHighlight.reset();
    // Nothing is selected in the new tree, so selectFolder cannot stop at its early return and
    // sends its message whenever it finds a row, even for the same folder as before.
    buildRoot (false);
    selectFolder (currentFolder);
}

void PresetTreeComponent::selectFolder (const juce::String& folder)
{
    // Set before any check, so it holds the folder asked for even when no row is found.
    currentFolder = folder;
    if (auto* selected = dynamic_cast<PresetTreeItem*> (getSelectedItem (0)); selected != nullptr && selected->folderPath.equalsIgnoreCase (folder))
        return;

    PresetTreeItem* target = nullptr;
    if (rootItem != nullptr && rootItem->folderPath.equalsIgnoreCase (folder))
        target = rootItem.get();
    else if (isDirectoryInDirectory (folder, presetManager->root.path))
    {
        const auto& rootPath = presetManager->root.path;
        // Cuts off the root and the slash after it: with root "/P", "/P/A/B" is cut at 2 + 1 = 3
        // and leaves "A/B". A root of "/P/" already counts the slash and is cut at 3 as well.
        const auto relative = folder.substring (rootPath.endsWithChar ('/') ? rootPath.length() : rootPath.length() + 1);
        target = findTreeItem (rootItem.get(), relative);
        // A folder below a closed one has no row yet; opening the way down makes it.
        if (target == nullptr)
            target = openTreeItem (relative);
    }
    if (target == nullptr)
        return;
    target->setSelected (true, true, juce::dontSendNotification);
    target->repaintItem();
    scrollToKeepItemVisible (target);
    sendChangeMessage();
}

// Walks down one name at a time. For "A/B" it opens the root, finds A, opens A, finds B and
// returns B without opening it. An unknown name ends the walk with null, and the rows opened so
// far stay open.
PresetTreeItem* PresetTreeComponent::openTreeItem (const juce::String& relativePath)
{
    auto* item = rootItem.get();
    for (auto& name : juce::StringArray::fromTokens (relativePath, "/", ""))
    {
        if (item == nullptr)
            break;
        // Makes the sub-rows at once, so the loop below can search them.
        item->setOpen (true);
        PresetTreeItem* next = nullptr;
        for (int i = 0; i < item->getNumSubItems() && next == nullptr; ++i)
            if (auto* sub = dynamic_cast<PresetTreeItem*> (item->getSubItem (i)); sub != nullptr && sub->folderName.equalsIgnoreCase (name))
                next = sub;
        item = next;
    }
    return item;
}

// Searches only rows that exist and opens nothing. "A/B/C" is split into "A" and "B/C", and the
// rest is looked up below each row named A until one search succeeds.
PresetTreeItem* PresetTreeComponent::findTreeItem (PresetTreeItem* parent, const juce::String& relativePath)
{
    if (parent == nullptr)
        return nullptr;
    const int slash = relativePath.indexOfChar ('/');
    // No slash (-1) means the last name is reached. A leading slash (0) also ends here, with the
    // whole text compared as one name.
    if (slash < 1)
    {
        for (int i = 0; i < parent->getNumSubItems(); ++i)
            if (auto* sub = dynamic_cast<PresetTreeItem*> (parent->getSubItem (i)); sub != nullptr && sub->folderName.equalsIgnoreCase (relativePath))
                return sub;
        return nullptr;
    }
    const auto head = relativePath.substring (0, slash), rest = relativePath.substring (slash + 1);
    for (int i = 0; i < parent->getNumSubItems(); ++i)
        if (auto* sub = dynamic_cast<PresetTreeItem*> (parent->getSubItem (i)); sub != nullptr && sub->folderName.equalsIgnoreCase (head))
            if (auto* found = findTreeItem (sub, rest))
                return found;
    return nullptr;
}

void PresetTreeComponent::itemOpennessChanged (PresetTreeItemBase* item)
{
    if (item == nullptr)
        return;
    if (item->isOpen())
    {
        // Old rows go first, so that opening again does not list a folder twice. The tree item
        // owns the rows added below.
        item->clearSubItems();
        // A folder the manager no longer knows (its tree was rescanned
        // without this tree's update) gets no rows.
        if (auto* node = presetManager->findTreeNode (item->folderPath).second)
            for (auto& child : node->children)
                item->addSubItem (new PresetTreeItem (*this, child, *presetManager));
        return;
    }
    // When the selected row lies under the closing folder it is about to be deleted, so the
    // selection moves up to this folder first. currentFolder stays as it is and no message is
    // sent.
    if (auto* selected = dynamic_cast<PresetTreeItem*> (getSelectedItem (0));
        selected != nullptr && isDirectoryInDirectory (selected->folderPath, item->folderPath))
    {
        item->setSelected (true, false, juce::dontSendNotification);
        item->repaintItem();
    }
    item->clearSubItems();
}

// Unlike selectFolder, a click sends the message even when the folder is already the current one.
void PresetTreeComponent::itemClicked (PresetTreeItemBase* item)
{
    if (item == nullptr)
        return;
    currentFolder = item->folderPath;
    sendChangeMessage();
}

//==============================================================================
juce::TreeViewItem* PresetTreeComponent::targetAt (juce::Point<int> pointer)
{
    if (auto* item = getItemAt (pointer.y))
        return item;
    return getRootItem();
}

void PresetTreeComponent::fileDragEnter (const juce::StringArray& files, int x, int y)
{
    fileDragMove (files, x, y);
}

void PresetTreeComponent::fileDragMove (const juce::StringArray& files, int x, int y)
{
    handleDrag (files, { x, y });
}

void PresetTreeComponent::handleDrag (const juce::StringArray& files, juce::Point<int> pointer)
{
    auto* viewport = getViewport();
    const auto inViewport = viewport->getLocalPoint (this, pointer);
    // Scrolls when the pointer is within 20 pixels of an edge, by at most 10 pixels a step. This
    // comes before the row lookup because scrolling changes which row lies under the pointer.
    const bool scrolled = viewport->autoScroll (inViewport.x, inViewport.y, 20, 10);
    auto* target = targetAt (pointer);
    if (target == nullptr)
    {
        dragHighlight.reset();
        return;
    }
    // The same row needs no new check of the files, unless a scroll has moved it and the outline
    // must follow.
    if (! scrolled && dragHighlight != nullptr && dragHighlight->item == target)
        return;
    if (target->isInterestedInFileDrag (files))
        showDragHighlight ({ pointer, target });
    else
        dragHighlight.reset();
}

void PresetTreeComponent::showDragHighlight (const InsertPoint& point)
{
    beginDragAutoRepeat (100);
    if (dragHighlight == nullptr)
    {
        dragHighlight = std::make_unique<TargetGroupHighlight>();
        dragHighlight->setAlwaysOnTop (true);
        addAndMakeVisible (*dragHighlight);
    }
    dragHighlight->item = point.item;
    // The position is relative to the tree's visible area, which fits the outline as a child of
    // the tree and not of the scrolled content.
    const auto row = point.item->getItemPosition (true);
    dragHighlight->setBounds (row.getX(), row.getY(), row.getWidth(), point.item->getItemHeight());
}

void PresetTreeComponent::fileDragExit (const juce::StringArray&)
{
    dragHighlight.reset();
}

void PresetTreeComponent::filesDropped (const juce::StringArray& files, int x, int y)
{
    dragHighlight.reset();
    // The row is looked up and asked again at the drop point, without relying on the last drag
    // move.
    auto* target = targetAt ({ x, y });
    if (target != nullptr && target->isInterestedInFileDrag (files))
        target->filesDropped (files, 0);
}

void PresetTreeComponent::TargetGroupHighlight::paint (juce::Graphics& g)
{
    g.setColour (findColour (juce::TreeView::dragAndDropIndicatorColourId, true));
    // The line is 2 pixels wide and centred on its path, so an inset of 1 keeps it inside the
    // bounds.
    g.drawRoundedRectangle (1.0f, 1.0f, (float) getWidth() - 2.0f, (float) getHeight() - 2.0f, 3.0f, 2.0f);
}
