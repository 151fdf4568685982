/*
 * Prepares the text editor that opens over a slider's number, using the slider's font and colour,
 * or the label's own when there is no owner.
 */
#include "VLabel.h"

#include "QNTextSlider.h"
#include "ui/shared/QNValueBox.h"

VLabel::VLabel (QNTextSlider* o) : juce::Label ({}, {}), owner (o) {}

VLabel::~VLabel() = default;

void VLabel::editorShown (juce::TextEditor* editor)
{
    if (editor == nullptr)
        return;
    const auto font = owner != nullptr ? owner->effectiveFont() : getFont();
    const auto colour = owner != nullptr ? owner->effectiveColour() : findColour (juce::Label::textColourId);
    QNValueBox::prepareEditor (*editor, suffix.isEmpty() ? getText() : getText() + " " + suffix, font);
    // This recolours the text already there; the colour id set next covers what is typed
    // afterwards.
    editor->applyColourToAllText (colour);
    editor->setColour (juce::TextEditor::textColourId, colour);
    const int fh = (int) font.getHeight();
    // Centres one line: a 14-pixel font in a 24-pixel editor gets indents of 7 left and 5 on top.
    editor->setIndents (fh / 2, (editor->getHeight() - fh) / 2);
    editor->selectAll();
}

void VLabel::textEditorEscapeKeyPressed (juce::TextEditor& editor)
{
    juce::Label::setText ({}, juce::dontSendNotification);
    juce::Label::textEditorEscapeKeyPressed (editor);
}
