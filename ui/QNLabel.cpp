/*
 * Shows a decorated value but edits the bare one. setText keeps the plain text in valueText and
 * gives the base label the full string; editorShown puts the plain text back into the editor. On
 * return or loss of focus the hook sees the editor before the base label handles its text.
 */
#include "QNLabel.h"

#include "QNLookAndFeel.h"

QNLabel::QNLabel (const juce::String& suffixText, const juce::String& text, const char* data, int size)
    : juce::Label ({}, text),
      QNImageControl (data, size),
      suffix (suffixText)
{
    setLookAndFeel (&QNLookAndFeel::getDefault());
    setEditable (false, false, false);
    setFont (juce::Font ("Helvetica", 8.5f, juce::Font::plain));
    setJustificationType (juce::Justification::centred);
}

QNLabel::~QNLabel()
{
    // Drops the pointer to the shared look, which this label does not own.
    setLookAndFeel (nullptr);
}

void QNLabel::setText (const juce::String& text, juce::NotificationType notification)
{
    valueText = text;
    // With an empty prefix and the suffix " dB", the text "3.5" shows as "3.5 dB" while valueText
    // stays "3.5".
    juce::Label::setText (prefix + text + suffix, notification);
}

void QNLabel::editorValueChanged (juce::TextEditor&) {}

void QNLabel::paint (juce::Graphics& g)
{
    if (image.isValid())
        QNImageControl::drawFrame (g, image, 0, getWidth(), getHeight());
    juce::Label::paint (g);
}

void QNLabel::editorShown (juce::TextEditor* editor)
{
    if (editor == nullptr)
        return;

    editor->setLookAndFeel (&QNLookAndFeel::getDefault());
    if (image.isValid())
    {
        // Clear background and outlines let the label's picture show through while editing.
        const auto clear = juce::Colours::white.withAlpha (0.0f);
        editor->setColour (juce::TextEditor::textColourId, juce::Colour (0xffd2d2d2));
        editor->setColour (juce::TextEditor::backgroundColourId, clear);
        editor->setColour (juce::TextEditor::outlineColourId, clear);
        editor->setColour (juce::TextEditor::focusedOutlineColourId, clear);
    }
    else
    {
        editor->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xcfffffff));
        editor->setColour (juce::TextEditor::outlineColourId, juce::Colour (0xffeb9b0f));
        editor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff00b0ec));
    }
    editor->setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff316ac5));
    editor->setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    // Replaces the decorated text, whose suffix could hold characters that the filter below does
    // not admit.
    editor->setText (valueText, false);
    // The 0 sets no length limit. Only single characters are filtered, so "1-2." can still be
    // typed; checking the form is left to editorValueChanged.
    editor->setInputRestrictions (0, "-0123456789.");
    editor->setWantsKeyboardFocus (true);
    editor->setHighlightedRegion ({ 0, valueText.length() });
}

void QNLabel::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    // The hook comes first so that a correction it makes in the editor is what the base label then
    // reads.
    editorValueChanged (editor);
    juce::Label::textEditorReturnKeyPressed (editor);
}

void QNLabel::textEditorFocusLost (juce::TextEditor& editor)
{
    editorValueChanged (editor);
    juce::Label::textEditorFocusLost (editor);
}
