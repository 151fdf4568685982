#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The gesture shared by the value boxes of the plug-in and the host: a slider
    that shows its value as text, changes it by vertical dragging and takes a
    typed value in a hidden label's editor opened by a click without a drag.
    Threading: message thread. */
namespace QNValueBox
{
/** The decimal places a step shows: the digits after its point as
    juce::String writes it ("0.01" gives 2, "1" gives 0). */
int decimalsOf (double step);

/** Makes the slider a value box: vertical, no text box of JUCE's own, 100
    pixels of drag for the whole range. */
void setUpSlider (juce::Slider& slider);

/** Sets up the hidden label that hosts the editor over the box: editable on
    a single click, taking keyboard focus, always on top, centred and without
    a border; added to the box invisible, with the listener hearing it. */
void addEditorLabel (juce::Component& box, juce::Label& label, juce::Label::Listener* listener);

/** Readies an editor just shown over the box: the text, only "-0123456789."
    typed, keyboard focus, centred in the font, no border. */
void prepareEditor (juce::TextEditor& editor, const juce::String& text, const juce::Font& font);

/** Opens the label's editor showing text, with the keyboard focus. */
void openEditor (juce::Label& label, const juce::String& text);

/** One press, drag and release of a value box. */
struct Drag
{
    /** The press: remembers the box's value and, logarithmic, its log10
        (logAtZero for a value at or below 0). */
    void press (double value, bool logarithmic, double logAtZero);

    /** A drag step: the listener hears the drag start with the first one. */
    void step (juce::Slider& box, juce::Slider::Listener* listener);

    /** The value a drag dy pixels down from the press gives (up raises it):
        the box's proportion at the press less dy over the drag sensitivity,
        limited to 0..1. Logarithmic, the proportion is taken on the
        logarithm of the range. */
    double valueAt (juce::Slider& box, bool logarithmic, int dy) const;

    /** Ends a started drag: the listener hears the end. */
    void finish (juce::Slider& box, juce::Slider::Listener* listener);

    /** True once a drag step came after the press. */
    bool started = false;
    /** The value at the press, and its log10 for a logarithmic box. */
    double valueAtPress = 0.0;
    double logValueAtPress = 0.0;
};
} // namespace QNValueBox
