#pragma once

#include <juce_core/juce_core.h>

class QNRadioButton;

/** The members of one group of radio buttons and the value they picked; owned
    by the page, which reads selectedIndex in its buttonClicked.
    Threading: message thread. */
struct QNRadioButtonManager
{
    juce::Array<QNRadioButton*> buttons;
    int selectedIndex = 0;
};
