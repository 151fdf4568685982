#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Points the product's folders (applications, settings, caches, home) at a
    temporary folder of the gallery's own, before anything reads them: the
    preset views scan and read settings there, never in the user's folders. */
void prepareGalleryFolders();

/** Deletes the folder prepareGalleryFolders made. */
void removeGalleryFolders();

/** Photographs the preset views over a small generated tree: the dark and
    white bars, the browser windows of whole-instrument and amplifier presets
    (filled, searched, sorted, with a damaged row), the folder tree opened,
    and the save dialogs. add (family, name, picture) takes each one. */
void shootPresetViews (const std::function<void (const juce::String&, const juce::String&, const juce::Image&)>& add);
