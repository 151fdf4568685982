#pragma once

#include "QNTextSlider.h"

/** The editable cell of a table column: a white-skinned text slider bound
    to no parameter that knows the table row and the column it stands in.
    Its owner sets both each time it hands the slider to the table and reads
    them when it hears the slider's changes.

    Threading: message thread. */
class RowTextSlider : public QNTextSlider
{
public:
    /** An unbound slider whose changes go to the listener; the step sets how
      many decimals it shows (1: whole numbers, 0.1: one decimal). Its value
      is 0 until it is set, row and column id are 0. */
    RowTextSlider (juce::Slider::Listener* listener, double step);
    ~RowTextSlider() override;

    /** The table row whose value the slider edits. */
    int row = 0;
    /** The table column the slider stands in. */
    int columnId = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RowTextSlider)
};
