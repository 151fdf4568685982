#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** Components of different types as one list, for a loop that shows, hides
    or adds them all: componentsOf (a.get(), b.get(), &c). */
template <typename... Parts>
std::array<juce::Component*, sizeof...(Parts)> componentsOf (Parts*... parts)
{
    return { static_cast<juce::Component*> (parts)... };
}
