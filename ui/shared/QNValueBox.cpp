/*
 * Holds the steps of a value box's two gestures, dragging and typing. A drag runs press, step,
 * valueAt and finish; valueAt works from the value stored at the press, so rounding does not build
 * up between steps.
 */
#include "QNValueBox.h"

#include <cmath>

int QNValueBox::decimalsOf (double step)
{
    const auto text = juce::String (step);
    return text.containsChar ('.') ? text.fromLastOccurrenceOf (".", false, false).length() : 0;
}

void QNValueBox::setUpSlider (juce::Slider& slider)
{
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 1, 1);
    slider.setMouseDragSensitivity (100);
}

void QNValueBox::addEditorLabel (juce::Component& box, juce::Label& label, juce::Label::Listener* listener)
{
    label.setEditable (true, false, false);
    label.setWantsKeyboardFocus (true);
    label.addListener (listener);
    label.setAlwaysOnTop (true);
    label.setBorderSize (juce::BorderSize<int> (0));
    label.setJustificationType (juce::Justification::centred);
    box.addChildComponent (label);
}

void QNValueBox::prepareEditor (juce::TextEditor& editor, const juce::String& text, const juce::Font& font)
{
    // False sets the text without a change message. The font is applied further down because it
    // restyles text already present.
    editor.setText (text, false);
    editor.setInputRestrictions (0, "-0123456789.");
    editor.setWantsKeyboardFocus (true);
    editor.setJustification (juce::Justification::centred);
    editor.applyFontToAllText (font);
    editor.setBorder (juce::BorderSize<int> (0));
}

void QNValueBox::openEditor (juce::Label& label, const juce::String& text)
{
    // The text is set first because the label's editor opens with the label's current text.
    label.setText (text, juce::dontSendNotification);
    label.setVisible (true);
    label.grabKeyboardFocus();
    label.showEditor();
}

void QNValueBox::Drag::press (double value, bool logarithmic, double logAtZero)
{
    valueAtPress = value;
    if (logarithmic)
        logValueAtPress = value > 0.0 ? std::log10 (value) : logAtZero;
}

void QNValueBox::Drag::step (juce::Slider& box, juce::Slider::Listener* listener)
{
    // Only finish clears this flag, so a drag must be finished before the next one can report its
    // start.
    if (started)
        return;
    started = true;
    if (listener != nullptr)
        listener->sliderDragStarted (&box);
}

double QNValueBox::Drag::valueAt (juce::Slider& box, bool logarithmic, int dy) const
{
    // The lower limit of 1 prevents division by zero. Dragging up makes dy negative, so
    // subtracting r raises the value.
    const double r = dy / (double) juce::jmax (1, box.getMouseDragSensitivity());
    if (logarithmic)
    {
        // The range must start above 0 and not be empty. For 10 to 1000 pressed at 100, lo is 1
        // and span 2, giving proportion 0.5; 25 pixels up at sensitivity 100 makes it 0.75, so the
        // result is 10 to the power 2.5, about 316.
        const double lo = std::log10 (box.getMinimum()), span = std::log10 (box.getMaximum()) - lo;
        const double p = juce::jlimit (0.0, 1.0, (logValueAtPress - lo) / span - r);
        return std::pow (10.0, p * span + lo);
    }
    // Going through the slider's own conversion keeps any skew set on it.
    const double p = juce::jlimit (0.0, 1.0, box.valueToProportionOfLength (valueAtPress) - r);
    return box.proportionOfLengthToValue (p);
}

void QNValueBox::Drag::finish (juce::Slider& box, juce::Slider::Listener* listener)
{
    // A press released without a drag step ends here, so the listener never hears an end without a
    // start.
    if (! started)
        return;
    if (listener != nullptr)
        listener->sliderDragEnded (&box);
    started = false;
}
