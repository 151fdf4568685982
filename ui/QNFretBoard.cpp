/*
 * Turns mouse positions into strings and frets, sends note messages through the controller, and
 * paints the hand position, the capo and the sounding notes. heldString and heldFret are set once
 * the queue has accepted a note-on, and endNote sends those same values back. lastColumn and
 * lastString hold the cell last tried, so that dragging inside one cell does nothing.
 */
#include "QNFretBoard.h"

QNFretBoard::QNFretBoard (const int* xl, const int* xr, const int (*y)[numColumns], QNPluginController& c,
                          const std::atomic<int>* position, const std::atomic<int>* capoLogic, juce::Point<int> o,
                          int capo)
    : fretXL (xl), fretXR (xr), fretY (y), controller (c), handPosition (position), capoLogicSwitch (capoLogic),
      origin (o), firstColumn (juce::jlimit (0, numColumns - 1, capo))
{
}

QNFretBoard::~QNFretBoard()
{
    endNote();
}

void QNFretBoard::setCapo (int capo)
{
    firstColumn = juce::jlimit (0, numColumns - 1, capo);
    repaint();
}

QNFretBoard::Cell QNFretBoard::hitTest (juce::Point<int> p) const
{
    Cell cell;
    // The left edge belongs to the column and the right edge does not, so touching columns share
    // no pixel.
    for (int c = 0; c < numColumns; ++c)
        if (fretXL[c] - origin.x <= p.x && p.x < fretXR[c] - origin.x)
        {
            cell.column = c;
            break;
        }
    if (cell.column < 0)
        return cell;
    for (int j = 0; j < numStrings; ++j)
        if (fretY[j][cell.column] - origin.y <= p.y && p.y < fretY[j + 1][cell.column] - origin.y)
        {
            // Rows count from the top and strings from the bottom: row 0 is string 5, row 5 is
            // string 0.
            cell.string = numStrings - 1 - j;
            break;
        }
    return cell;
}

juce::Point<int> QNFretBoard::cellCentre (int column, int string) const
{
    const int j = numStrings - 1 - string;
    return { (fretXL[column] + fretXR[column]) / 2 - origin.x, (fretY[j][column] + fretY[j + 1][column]) / 2 - origin.y };
}

void QNFretBoard::startNote (Cell cell)
{
    // Recorded before the checks, so a cell whose note-on the queue refused is not tried again by
    // each drag event inside it.
    lastColumn = cell.column;
    lastString = cell.string;
    const int capo = capoColumn();
    if (cell.string < 0 || cell.column < capo)
        return;
    QNCtrlMsg msg;
    msg.type = QNCtrlMsg::noteOn;
    msg.ext.string = cell.string;
    // Frets count from the capo: with the capo at column 3, column 5 is sent as fret 2.
    msg.ext.fret = cell.column - capo;
    msg.ext.velocity = noteVelocity;
    msg.ext.showOnFretboard = true;
    if (controller.pushCtrlMsg (msg))
    {
        heldString = cell.string;
        heldFret = msg.ext.fret;
    }
}

void QNFretBoard::endNote()
{
    lastColumn = -1;
    if (heldString < 0)
        return;
    QNCtrlMsg msg;
    msg.type = QNCtrlMsg::noteOff;
    msg.ext.string = heldString;
    msg.ext.fret = heldFret;
    msg.ext.velocity = noteVelocity;
    msg.ext.showOnFretboard = false;
    // A full queue cannot take the note-off now; the release is retried at the
    // next release gesture rather than lost.
    if (controller.pushCtrlMsg (msg))
        heldString = -1;
}

void QNFretBoard::mouseDown (const juce::MouseEvent& e)
{
    // Retries a note-off that a full queue refused earlier; otherwise nothing is held here.
    endNote();
    const auto cell = hitTest (e.getPosition());
    if (cell.column < 0)
    {
        lastColumn = lastString = -1;
        return;
    }
    startNote (cell);
}

void QNFretBoard::mouseDrag (const juce::MouseEvent& e)
{
    const auto cell = hitTest (e.getPosition());
    // Off the strings or left of the capo, the held note goes on sounding.
    if (cell.column < 0 || cell.string < 0)
        return;
    if ((cell.column == lastColumn && cell.string == lastString) || cell.column < capoColumn())
        return;
    endNote();
    startNote (cell);
}

void QNFretBoard::mouseUp (const juce::MouseEvent&)
{
    endNote();
}

void QNFretBoard::mouseExit (const juce::MouseEvent&)
{
    endNote();
}

void QNFretBoard::paintPositionWindow (juce::Graphics& g)
{
    const int capo = capoColumn();
    // Read once, because the audio thread may change it between the range check and the table
    // lookups.
    const int pos = handPosition != nullptr ? handPosition->load() : 0;
    // From position 5 the window ends at column 9 with the switch on and at 17 with it off. An end
    // past the last column leaves the whole window undrawn.
    const int right = pos + (capoLogicSwitch != nullptr && capoLogicSwitch->load() != 0 ? 4 : 12);
    const int top = fretY[0][0] - origin.y;
    if (pos >= 0 && right < numColumns)
    {
        const int markY = top + (labelPlateHeight - edgeMarkHeight) / 2 - 33;
        g.drawImageAt (edgeMark, fretXR[pos] - origin.x - edgeMarkWidth - 2, markY);
        g.drawImageAt (edgeMark, fretXR[right] - origin.x - 10, markY);
        // Centres the plate between the marks: with right edges at 100 and 300 and the default
        // widths, the marks leave 98 to 290 free and the plate starts at 184.
        const int labelX = (fretXR[pos] + fretXR[right] - edgeMarkWidth - labelPlateWidth - 4) / 2 - origin.x;
        g.drawImageAt (labelPlate, labelX, top - 33);
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font ("Helvetica", 12.0f, juce::Font::bold));
        g.drawText (juce::String (pos - capo), juce::Rectangle<int> (labelX, top + labelPlateHeight / 2 - 38, labelPlateWidth, 12),
                    juce::Justification::centred, false);
    }
    if (capo > 0 && capo < numColumns)
        g.drawImageAt (capoMark, fretXR[capo] - origin.x - 10, top - 13);
}

void QNFretBoard::forEachShownNote (const std::function<void (QNCtrlExt&)>& drawer)
{
    // Each note is a copy, so changes made by drawer do not reach the list.
    for (auto note : controller.getUiNoteList())
        if (note.showOnFretboard && note.absoluteFret >= 0 && note.absoluteFret < numColumns && note.displayString >= 0
            && note.displayString < numStrings)
            drawer (note);
}

void QNFretBoard::paint (juce::Graphics& g)
{
    paintPositionWindow (g);
    forEachShownNote ([&] (QNCtrlExt& note) { drawNote (g, note); });
}
