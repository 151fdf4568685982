#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quadrel
{
/** The host's table list box; its owner configures it. Threading: message thread. */
class QNTableListBox : public juce::TableListBox
{
public:
    using juce::TableListBox::TableListBox;
};
} // namespace quadrel
