/*
 * Draws one folder row and carries out file drops on it, while opening and clicks are handed to
 * the owning tree. The tree answers an opening by adding or clearing this row's sub-rows. A drop
 * asks the manager which files are in the way, asks the user if there are some, and then has the
 * manager move the files.
 */
#include "PresetTreeItem.h"

#include "QNPresetManager.h"
#include "QNPrompt.h"
#include "TreeItemComponent.h"

#include <sys/stat.h>

PresetTreeItem::PresetTreeItem (PresetTreeComponentBase& tree, const FileTreeNode& node, QNPresetManager& m)
    : PresetTreeItemBase (node.path, ! node.children.empty()), ownerTree (tree), nodeCopy (node), manager (m)
{
}

PresetTreeItem::~PresetTreeItem()
{
    clearSubItems();
}

void PresetTreeItem::itemOpennessChanged (bool isNowOpen)
{
    ownerTree.itemOpennessChanged (this);
    // The component is null while the row is not shown. The button is set without notification, so
    // it only mirrors the state and does not trigger another change.
    if (itemComponent != nullptr && itemComponent->openButton != nullptr)
        itemComponent->openButton->setToggleState (isNowOpen, juce::dontSendNotification);
}

std::unique_ptr<juce::Component> PresetTreeItem::createItemComponent()
{
    auto component = std::make_unique<TreeItemComponent> (*this);
    // The tree view owns the component; this safe pointer turns null by itself when the component
    // is deleted.
    itemComponent = component.get();
    return component;
}

void PresetTreeItem::paintItem (juce::Graphics& g, int width, int height)
{
    if (itemComponent == nullptr)
        return;
    // Only the component itself counts: with the pointer over one of its children the row is not
    // drawn as hovered.
    const bool hover = itemComponent->isMouseOver (false);
    const bool selected = isSelected();
    g.setColour (juce::Colour (selected ? (hover ? 0xff66d0f4 : 0xffa2e2f6) : (hover ? 0xffd0f0fa : 0xffffffff)));
    g.fillRect (0, 0, width, height);
}

void PresetTreeItem::itemClicked (const juce::MouseEvent&)
{
    ownerTree.itemClicked (this);
}

void PresetTreeItem::itemDoubleClicked (const juce::MouseEvent&)
{
    setOpen (! isOpen());
}

// One regular file that the manager wants is enough, so a mixed drag is accepted. Folders fail the
// S_ISREG test.
bool PresetTreeItem::isInterestedInFileDrag (const juce::StringArray& files)
{
    for (auto& f : files)
    {
        struct stat status {};
        if (::stat (f.toRawUTF8(), &status) == 0 && S_ISREG (status.st_mode) && manager.isWantedFile (juce::File (f)))
            return true;
    }
    return false;
}

void PresetTreeItem::filesDropped (const juce::StringArray& files, int)
{
    // The manager may be asked again after the question: the item may be
    // gone by then (a rebuilt tree), the manager lives as long as the plug-in.
    auto* m = &manager;
    const auto folder = folderPath;
    // Captures copies only, so it can still run after this row has been deleted.
    auto move = [m, files, folder] (bool replace) {
        const auto failures = m->moveFiles (files, folder, replace);
        if (! failures.isEmpty())
            QNPrompt::getCurrent().showMessage ("Warning", "Not moved:\n" + failures.joinIntoString ("\n"), {});
    };
    const auto inTheWay = manager.filesInTheWay (files, folderPath);
    if (inTheWay.isEmpty())
    {
        move (false);
        return;
    }
    juce::StringArray names;
    for (auto& p : inTheWay)
        names.add (juce::File (p).getFileName());
    // The answer may come after this method has returned. Either answer runs the move: answer 0
    // passes replace as false, any other passes true.
    QNPrompt::getCurrent().askYesNo ("Warning",
                                     "The folder holds a file of the same name already, are you sure you want to replace it?\n"
                                         + names.joinIntoString ("\n"),
                                     [move] (int answer) { move (answer != 0); });
}
