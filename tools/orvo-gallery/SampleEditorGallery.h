#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Photographs the sample editor over a small generated sine database in
    the gallery's folder: all rows listed with a few tunes and gains set and
    a selection, and the list filtered by string. add (family, name, picture)
    takes each one. Needs prepareGalleryFolders first. */
void shootSampleEditor (const std::function<void (const juce::String&, const juce::String&, const juce::Image&)>& add);
