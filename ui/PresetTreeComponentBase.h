#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PresetTreeItemBase;

/** A folder tree of preset browsers: a tree view that hears from its folder
    items when one opens or closes and when one is clicked. What a folder is,
    and what a click does, belongs to the subclass.
    Threading: message thread. */
class PresetTreeComponentBase : public juce::TreeView
{
public:
    PresetTreeComponentBase() = default;
    ~PresetTreeComponentBase() override = default;

    /** An item opened or closed (item may be null). */
    virtual void itemOpennessChanged (PresetTreeItemBase* item) = 0;
    /** An item was clicked (item may be null). */
    virtual void itemClicked (PresetTreeItemBase* item) = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetTreeComponentBase)
};
