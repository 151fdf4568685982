/*
 * Draws a folder row and turns mouse input into calls on its tree item, which holds the open
 * state. A click on the arrow flips that state directly, while presses, drags and releases are
 * handed on to the component that holds the tree's rows. Double clicks go to the item itself, and
 * the pointer's entering or leaving is logged and repaints the row.
 */
#include "TreeItemComponent.h"
#include "QNErrorLine.h"

#include "PresetImages.h"
#include "PresetTreeItem.h"
#include "QNLookAndFeelWhite.h"

#include <iostream>

TreeItemComponent::TreeItemComponent (PresetTreeItem& owner)
    : item (owner), folderIcon (presetimages::treeFolder().image())
{
    openButton = std::make_unique<QNDualStateButton> (this, presetimages::treeClosed().image(), presetimages::treeOpen().image());
    // The state is set without notification because a click callback here would flip the item.
    openButton->setToggleState (item.isOpen(), juce::dontSendNotification);
    addChildComponent (*openButton);
    openButton->setVisible (item.hasSubFolders);
}

TreeItemComponent::~TreeItemComponent()
{
    openButton.reset();
}

void TreeItemComponent::resized()
{
    openButton->setTopLeftPosition (0, 0);
}

void TreeItemComponent::paint (juce::Graphics& g)
{
    // A hidden arrow still takes up its width, so names line up with and without sub-folders.
    const int x = openButton->getWidth();
    g.drawImageAt (folderIcon, x, 0);
    const auto font = QNLookAndFeelWhite::textENFontInfo_.getFont();
    g.setFont (font);
    g.setColour (QNLookAndFeelWhite::textColour_);
    const int left = x + folderIcon.getWidth();
    // The box is as wide as the name, so centring starts it at the left edge. With 160 pixels
    // left, a 90.2 pixel name gets 91 and a 300 pixel one is cut to 160.
    const int width = std::min ((int) std::ceil (font.getStringWidthFloat (item.folderName)), std::max (0, getWidth() - left));
    g.drawText (item.folderName, left, 0, width, getHeight(), juce::Justification::centred, true);
}

void TreeItemComponent::buttonClicked (juce::Button*)
{
    item.setOpen (! item.isOpen());
    openButton->repaint();
}

void TreeItemComponent::passToTree (const juce::MouseEvent& e, void (juce::Component::*handler) (const juce::MouseEvent&))
{
    // The tree view handles its rows' mouse in the component that holds them
    // (its viewport's content); the row's direct parent is only a frame that
    // ignores the mouse.
    auto* view = item.getOwnerView();
    // An item outside a tree has no view, and the event is then dropped.
    if (auto* rows = view != nullptr ? view->getViewport()->getViewedComponent() : nullptr)
        (rows->*handler) (e.getEventRelativeTo (rows));
}

void TreeItemComponent::mouseDown (const juce::MouseEvent& e)
{
    if (e.x < openButton->getWidth())
        return;
    passToTree (e, &juce::Component::mouseDown);
}

void TreeItemComponent::mouseDrag (const juce::MouseEvent& e) { passToTree (e, &juce::Component::mouseDrag); }
void TreeItemComponent::mouseUp (const juce::MouseEvent& e) { passToTree (e, &juce::Component::mouseUp); }

void TreeItemComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    item.itemDoubleClicked (e);
    repaint();
}

void TreeItemComponent::logPointer (const char* what)
{
    const auto row = item.getItemPosition (false);
    QNErrorLine::write (what, row.getX(), ",", row.getY());
}

void TreeItemComponent::mouseEnter (const juce::MouseEvent&)
{
    logPointer ("mouse enter:");
    item.repaintRow();
}

void TreeItemComponent::mouseExit (const juce::MouseEvent&)
{
    logPointer ("mouse exit:");
    item.repaintRow();
}
