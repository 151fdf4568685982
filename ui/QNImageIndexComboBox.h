#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A combo box that shows its items as images; the dark skin draws nothing for
    the text label of such a box. */
class QNImageIndexComboBox : public juce::ComboBox
{
public:
    using juce::ComboBox::ComboBox;
};
