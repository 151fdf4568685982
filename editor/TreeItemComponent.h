#pragma once

#include "QNDualStateButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PresetTreeItem;

/** The row of a folder in a preset folder tree: an open/close arrow (shown
    while the folder has sub-folders), the blue folder and the folder's name.
    A press left of the arrow's column is ignored; any other press, drag and
    release goes to the tree view's rows, which select the row and tell the
    item;
    a double click opens or closes the folder.
    Threading: message thread. */
class TreeItemComponent : public juce::Component,
                          public juce::Button::Listener
{
public:
    explicit TreeItemComponent (PresetTreeItem& item);
    ~TreeItemComponent() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The row's item; not owned. */
    PresetTreeItem& item;
    juce::Image folderIcon;
    std::unique_ptr<QNDualStateButton> openButton;

    void buttonClicked (juce::Button*) override;

private:
    void passToTree (const juce::MouseEvent&, void (juce::Component::*handler) (const juce::MouseEvent&));
    void logPointer (const char* what);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TreeItemComponent)
};
