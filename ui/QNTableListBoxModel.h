#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The model of every table of the plug-in: JUCE's table model plus the row's
    open action. The row component fills the row background itself, so the
    default paintRowBackground draws nothing.
    Threading: message thread. */
class QNTableListBoxModel : public juce::TableListBoxModel
{
public:
    ~QNTableListBoxModel() override = default;

    void paintRowBackground (juce::Graphics&, int, int, int, bool) override {}

    /** Opens the row (double click, or Return on the one selected row). */
    virtual void onRowDoubleClicked (int row) = 0;
};
