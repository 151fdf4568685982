#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The strummer page's chord map and step grid in the states they draw, on the
    dark and on the white backdrop: add (family, name, image) for each picture. */
void shootStrumMaps (const std::function<void (const juce::String&, const juce::String&, const juce::Image&)>& add);
