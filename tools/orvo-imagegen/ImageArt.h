#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <map>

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

/** A drawing of one frame: the frame's rectangle inside the image, its index
    and the frame count. */
using ImageArtFunction = std::function<void (juce::Graphics&, juce::Rectangle<float> frame, int frameIndex, int frameCount)>;

/** Adds the drawings of the plug-in window's header and background. */
void addEditorArt (std::map<juce::String, ImageArtFunction>& table);

/** Adds the pictures of the main page, the on-screen keyboard and the header
    fretboard. */
void addMainPageArt (std::map<juce::String, ImageArtFunction>& arts);

/** Adds the pictures of the effects page: page area, page arts, tabs,
    switches, fields, meters and the equaliser's band types. */
void addEffectsPageArt (std::map<juce::String, ImageArtFunction>& arts);

/** Adds the pictures of the preset browser, folder tree, save dialogs and
    preset bars. */
void addPresetArt (std::map<juce::String, ImageArtFunction>& arts);

/** Adds the pictures of the amplifier page: page, control bar, heads,
    cabinets, microphones and the mixer. */
void addAmpPageArt (std::map<juce::String, ImageArtFunction>& arts);

/** Adds the riff note grid's cursors, menu icons, note marks and lane strips. */
void addRiffGridArt (std::map<juce::String, ImageArtFunction>& arts);

/** Adds the riff page's pictures: page, icons, buttons, widget faces, the dice
    panel with its circle and the bend editor. */
void addRiffPageArt (std::map<juce::String, ImageArtFunction>& arts);
/** Adds the strummer page's chord map neck and pattern grid beat line. */
void addStrumPageArt (std::map<juce::String, ImageArtFunction>& arts);
/** Adds the tab page's background, captions, buttons and triplet-feel marks. */
void addTabPageArt (std::map<juce::String, ImageArtFunction>& arts);
/** Adds the settings window's title icon and page tabs. */
void addSettingsArt (std::map<juce::String, ImageArtFunction>& arts);
