/*
 * Combines two kinds of cell in one row: those the model paints and those that are components the
 * model supplies. update() brings row, selection and components in line with the model; paint()
 * then draws the columns without a component, and resized() places the components along the
 * header. The mouse handlers pass selection and dragging to the owner and clicks to the model,
 * with two flags reset at each press. Slots in columnComponents follow the visible column order,
 * so an index must mean the same column in the array and the header.
 */
#include "TableRowComp.h"

#include "QNTableListBoxV1.h"

namespace
{
// Property on a cell component holding the id of the column it was made for, since its slot alone
// cannot tell after columns move.
const juce::Identifier tableColumnIdKey ("_tableColumnId");
}

TableRowComp::TableRowComp (QNTableListBoxV1& o) : owner (o) {}

TableRowComp::~TableRowComp() = default;

void TableRowComp::update (int newRow, bool isSelected)
{
    if (newRow != row || isSelected != selected)
    {
        row = newRow;
        selected = isSelected;
        repaint();
    }

    auto* model = owner.getModel();
    // A row beyond the model's end stays usable but keeps no cell components.
    if (model == nullptr || row < 0 || row >= model->getNumRows())
    {
        columnComponents.clear();
        return;
    }

    auto& header = owner.getHeader();
    const int columns = header.getNumColumns (true);
    for (int i = 0; i < columns; ++i)
    {
        const int id = header.getColumnIdOfIndex (i, true);
        auto* existing = columnComponents[i];
        // After columns were moved or hidden the slot may hold another column's component; it is
        // deleted so that the model is never asked to reuse it for the wrong column.
        if (existing != nullptr && (int) existing->getProperties()[tableColumnIdKey] != id)
        {
            columnComponents.set (i, nullptr, true);
            existing = nullptr;
        }
        // The row owns the components: a model that returns something other than existing must
        // leave deleting it to the next step.
        auto* comp = model->refreshComponentForCell (row, id, selected, existing);
        if (comp != existing)
            columnComponents.set (i, nullptr, true); // the model dropped the old one: it goes
        // Null is stored too, which keeps later slots aligned with their columns.
        columnComponents.set (i, comp, false);
        if (comp != nullptr)
        {
            comp->getProperties().set (tableColumnIdKey, id);
            addAndMakeVisible (comp);
            const auto pos = header.getColumnPosition (i);
            comp->setBounds (pos.getX(), 0, pos.getWidth(), getHeight());
        }
    }
    while (columnComponents.size() > columns)
        columnComponents.removeLast();
}

void TableRowComp::mouseEnter (const juce::MouseEvent&) { repaint(); }
void TableRowComp::mouseExit (const juce::MouseEvent&) { repaint(); }

void TableRowComp::mouseDown (const juce::MouseEvent& e)
{
    dragging = false;
    selectOnMouseUp = false;
    if (! isEnabled())
        return;
    // A press on a selected row changes nothing until release, so several selected rows can be
    // dragged together without the press reducing the selection to one.
    if (selected)
    {
        selectOnMouseUp = true;
        return;
    }
    selectAndReportClick (e, false);
}

void TableRowComp::mouseDrag (const juce::MouseEvent& e)
{
    auto* model = owner.getModel();
    if (! isEnabled() || model == nullptr || ! e.mouseWasDraggedSinceMouseDown() || dragging)
        return;
    juce::SparseSet<int> rows;
    // A selected row drags the whole selection, another row just itself; the range is half-open,
    // so row 4 gives { 4, 5 }.
    if (selected)
        rows = owner.getSelectedRows();
    else
        rows.addRange ({ row, row + 1 });
    if (rows.isEmpty())
        return;
    const auto description = model->getDragSourceDescription (rows);
    // An empty description means the model refuses the drag; dragging stays false, so the next
    // move asks again.
    if (description.isVoid() || (description.isString() && description.toString().isEmpty()))
        return;
    dragging = true;
    owner.startDragAndDrop (e.getEventRelativeTo (&owner), rows, description, true);
}

void TableRowComp::mouseUp (const juce::MouseEvent& e)
{
    if (! selectOnMouseUp || e.mouseWasDraggedSinceMouseDown() || ! isEnabled())
        return;
    selectAndReportClick (e, true);
}

void TableRowComp::selectAndReportClick (const juce::MouseEvent& e, bool isMouseUp)
{
    owner.selectRowsBasedOnModifierKeys (row, e.mods, isMouseUp);
    const int id = owner.columnIdAtX (e.x);
    // Id 0 stands for no column: the row is selected, but no cell is reported.
    if (id != 0)
        if (auto* model = owner.getModel())
            model->cellClicked (row, id, e);
}

void TableRowComp::mouseDoubleClick (const juce::MouseEvent& e)
{
    auto* model = owner.getModel();
    if (model == nullptr)
        return;
    if (auto* m = owner.tableModel())
        m->onRowDoubleClicked (row);
    const int id = owner.columnIdAtX (e.x);
    if (id != 0)
        model->cellDoubleClicked (row, id, e);
}

juce::Colour TableRowComp::backgroundColour() const
{
    // With false, the pointer over a child component does not count as over the row.
    const bool over = isMouseOver (false);
    if (over && selected)
        return juce::Colour (0xff66d0f4);
    if (over)
        return juce::Colour (0xffd0f0fa);
    if (selected)
        return juce::Colour (0xffa2e2f6);
    return (row & 1) != 0 ? juce::Colour (0xfffafafa) : juce::Colours::white;
}

void TableRowComp::paint (juce::Graphics& g)
{
    auto* model = owner.getModel();
    if (model == nullptr)
        return;
    g.setColour (backgroundColour());
    // The lowest pixel line is left unfilled here, which sets neighbouring rows apart.
    g.fillRect (0, 0, getWidth(), getHeight() - 1);
    model->paintRowBackground (g, row, getWidth(), getHeight(), selected);

    auto& header = owner.getHeader();
    const auto clip = g.getClipBounds();
    for (int i = 0; i < header.getNumColumns (true); ++i)
    {
        if (columnComponents[i] != nullptr)
            continue;
        const auto pos = header.getColumnPosition (i).withY (0).withHeight (getHeight());
        if (pos.getX() >= clip.getRight())
            break;
        if (pos.getRight() <= clip.getX())
            continue;
        // Clip and origin are restored after each column, so the model can draw every cell from x
        // = 0.
        juce::Graphics::ScopedSaveState state (g);
        if (g.reduceClipRegion (pos))
        {
            g.setOrigin (pos.getX(), 0);
            model->paintCell (g, row, header.getColumnIdOfIndex (i, true), pos.getWidth(), getHeight(), selected);
        }
    }
}

void TableRowComp::resized()
{
    auto& header = owner.getHeader();
    for (int i = columnComponents.size(); --i >= 0;)
        if (auto* c = columnComponents[i])
        {
            const auto pos = header.getColumnPosition (i);
            c->setBounds (pos.getX(), 0, pos.getWidth(), juce::jmax (0, getHeight()));
        }
}

juce::String TableRowComp::getTooltip()
{
    const auto pos = getMouseXYRelative();
    const int id = owner.columnIdAtX (pos.x);
    if (id != 0)
        if (auto* model = owner.getModel())
            return model->getCellTooltip (row, id);
    return {};
}
