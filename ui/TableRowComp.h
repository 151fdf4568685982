#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QNTableListBoxV1;

/** One row of QNTableListBoxV1: paints its background and the cells without a
    component, hosts the model's cell components, and turns the mouse into the
    model's calls.
    Threading: message thread. */
class TableRowComp : public juce::Component,
                     public juce::TooltipClient
{
public:
    explicit TableRowComp (QNTableListBoxV1& owner);
    ~TableRowComp() override;

    /** Shows row (selected or not) and refreshes its cell components. */
    void update (int row, bool selected);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    juce::String getTooltip() override;

    /** The background for the current state. */
    juce::Colour backgroundColour() const;

    QNTableListBoxV1& owner;
    juce::OwnedArray<juce::Component> columnComponents;
    int row = -1;
    bool selected = false;
    bool dragging = false;
    bool selectOnMouseUp = false;

private:
    /** Selects the row as a press (or release) with the event's keys would and
        tells the model which cell was clicked. */
    void selectAndReportClick (const juce::MouseEvent& e, bool isMouseUp);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TableRowComp)
};
