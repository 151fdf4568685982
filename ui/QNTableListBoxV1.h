#pragma once

#include "QNTableListBoxModel.h"

/** The table of the white windows: 26-pixel rows of its own (TableRowComp)
    with striped, selected and hover backgrounds, per-cell components and
    tooltips; a double click, or Return with exactly one row selected, opens
    the row once per press (auto-repeat does not open it again).
    Threading: message thread. */
class QNTableListBoxV1 : public juce::TableListBox,
                         public juce::KeyListener
{
public:
    QNTableListBoxV1 (const juce::String& name, QNTableListBoxModel* model);
    ~QNTableListBoxV1() override;

    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    bool keyStateChanged (bool isKeyDown, juce::Component*) override;
    using juce::TableListBox::keyPressed;
    using juce::TableListBox::keyStateChanged;

    /** The id of the visible column under x (in the table's coordinates); 0 for none. */
    int columnIdAtX (int x);

    /** The model as the plug-in's table model, or null. */
    QNTableListBoxModel* tableModel() const;

private:
    bool returnHeld = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNTableListBoxV1)
};
