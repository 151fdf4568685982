/*
 * Gives JUCE's table its own row components and makes Return act like a double click. The list
 * asks refreshComponentForRow for its rows and gets TableRowComp objects that know this table.
 * Return goes through keyPressed to the model's onRowDoubleClicked, and returnHeld stays set until
 * keyStateChanged sees the key up.
 */
#include "QNTableListBoxV1.h"

#include "QNLookAndFeelWhite.h"
#include "TableRowComp.h"

QNTableListBoxV1::QNTableListBoxV1 (const juce::String& name, QNTableListBoxModel* model)
    : juce::TableListBox (name, model)
{
    setWantsKeyboardFocus (true);
    // JUCE asks key listeners before a component's own keyPressed, so Return arrives here before
    // the list box handles it.
    addKeyListener (this);
    setColour (juce::ListBox::backgroundColourId, juce::Colours::white.withAlpha (0.0f));
    setRowHeight (26);
    setHeaderHeight (26);
    setMultipleSelectionEnabled (false);
    getHeader().setPopupMenuActive (false);
    getViewport()->setScrollBarsShown (true, false, true, false);
    setLookAndFeel (&QNLookAndFeelWhite::getDefault());
}

QNTableListBoxV1::~QNTableListBoxV1()
{
    removeKeyListener (this);
    setLookAndFeel (nullptr);
}

QNTableListBoxModel* QNTableListBoxV1::tableModel() const
{
    return dynamic_cast<QNTableListBoxModel*> (getModel());
}

juce::Component* QNTableListBoxV1::refreshComponentForRow (int row, bool isSelected, juce::Component* existing)
{
    auto* comp = dynamic_cast<TableRowComp*> (existing);
    // The list gives up ownership of existing, so a component of another type is deleted here
    // before its replacement is made.
    if (comp == nullptr)
    {
        delete existing;
        comp = new TableRowComp (*this);
    }
    comp->update (row, isSelected);
    return comp;
}

int QNTableListBoxV1::columnIdAtX (int x)
{
    if (x < 0)
        return 0;
    auto& header = getHeader();
    int right = 0;
    for (int i = 0; i < header.getNumColumns (true); ++i)
    {
        right += header.getColumnWidth (header.getColumnIdOfIndex (i, true));
        // A right edge belongs to the next column: with widths 100 and 50, x = 100 finds the
        // second column and x = 150 none.
        if (right > x)
            return header.getColumnIdOfIndex (i, true);
    }
    return 0;
}

bool QNTableListBoxV1::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key.getKeyCode() != juce::KeyPress::returnKey)
        return false;
    // One open per press: the repeats of a held Return are swallowed.
    if (returnHeld)
        return true;
    if (getNumSelectedRows() != 1)
        return false;
    auto* model = tableModel();
    if (model == nullptr)
        return false;
    // Set before the call, so a repeat that arrives while the row is opening is already swallowed.
    returnHeld = true;
    model->onRowDoubleClicked (getSelectedRow());
    return true;
}

bool QNTableListBoxV1::keyStateChanged (bool, juce::Component*)
{
    if (! juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::returnKey))
        returnHeld = false;
    return false;
}
