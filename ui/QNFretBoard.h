#pragma once

#include "QNCtrlExt.h"
#include "QNPluginController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** A guitar neck that plays notes when clicked: hit testing of fret cells,
    note messages to the audio thread through the controller's queue, and the
    left-hand position window with its fret number and the capo mark.

    Cells come from tables in the coordinates of the window that holds the
    fretboard (origin: where the fretboard sits in that window): column edges
    fretXL/fretXR (23 columns, column 0 the open string) and seven rows of
    string boundaries fretY (row 0 at the top; the string between rows j and
    j + 1 is string 5 - j).

    A press starts one note, a drag moves it to the cell under the pointer,
    release or leaving ends it. Every note-off ends the note on the string and
    fret its note-on was sent with, even when the capo moved meanwhile; a press
    that started no note sends no note-off; a note still held when the
    fretboard goes is ended. Positions outside the tables (a hand position
    past the last fret, a sounding note on no string) are not drawn.

    Threading: message thread only. The hand position and the capo logic
    switch are atomics written on other threads (the position by the audio
    thread, the switch wherever its row changes). */
class QNFretBoard : public juce::Component
{
public:
    static constexpr int numColumns = 23;
    static constexpr int numStrings = 6;
    static constexpr int noteVelocity = 80;

    /** The tables and atomics are kept, not owned; the controller must
        outlive the fretboard. */
    QNFretBoard (const int* fretXL, const int* fretXR, const int (*fretY)[numColumns], QNPluginController& controller,
                 const std::atomic<int>* handPosition, const std::atomic<int>* capoLogicSwitch,
                 juce::Point<int> origin, int firstColumn);
    ~QNFretBoard() override;

    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    /** Draws one sounding note (fret 0..22, string 0..5). */
    virtual void drawNote (juce::Graphics&, QNCtrlExt&) = 0;

    /** Moves the capo: columns left of it no longer play. A held note still
        ends on its own fret. */
    void setCapo (int capo);
    /** The capo column presses use now. */
    virtual int capoColumn() const { return firstColumn; }

    /** The cell under a point of the fretboard: column -1 when none, string
        -1 when the column has no string there. */
    struct Cell
    {
        int column = -1;
        int string = -1;
    };
    Cell hitTest (juce::Point<int> p) const;

    /** Draws the position window, its fret number and the capo mark. */
    void paintPositionWindow (juce::Graphics&);
    /** Calls drawer for every sounding note inside the tables. */
    void forEachShownNote (const std::function<void (QNCtrlExt&)>& drawer);

    /** The centre of a cell in fretboard pixels (tests, marks). */
    juce::Point<int> cellCentre (int column, int string) const;
    /** True while a note started by the mouse sounds. */
    bool isHoldingNote() const noexcept { return heldString >= 0; }

    juce::Image edgeMark, labelPlate, capoMark;
    int edgeMarkWidth = 8, edgeMarkHeight = 8, labelPlateWidth = 20, labelPlateHeight = 20, capoMarkWidth = 9,
        capoMarkHeight = 90;
    int lastColumn = -1, lastString = -1;
    const int* fretXL;
    const int* fretXR;
    const int (*fretY)[numColumns];
    QNPluginController& controller;
    const std::atomic<int>* handPosition;
    const std::atomic<int>* capoLogicSwitch;
    const juce::Point<int> origin;
    int firstColumn = 0;

private:
    void startNote (Cell cell);
    void endNote();
    /** The note the mouse holds: string and the fret its note-on carried. */
    int heldString = -1, heldFret = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNFretBoard)
};
