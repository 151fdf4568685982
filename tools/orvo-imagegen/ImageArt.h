#pragma once

#include <juce_graphics/juce_graphics.h>

/** One image of the manifest: where it goes, its size and frame layout, and
    the drawing that fills it. */
struct ImageEntry
{
    juce::String nameSpace;
    int id = 0;
    int width = 0;
    int height = 0;
    int frames = 1;
    juce::String art;
};

/** Draws the art of an entry into a new ARGB image of the entry's size, one
    frame after the other from the top; an unknown art name gives an empty
    image (the caller reports it). Pure drawing: the same entry always gives
    the same pixels. */
juce::Image drawImageEntry (const ImageEntry& entry, bool& knownArt);

/** Parses the manifest text; false with a message naming the line when a line
    is malformed. */
bool parseManifest (const juce::String& text, juce::Array<ImageEntry>& entries, juce::String& error);
