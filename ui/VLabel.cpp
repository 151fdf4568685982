#include "VLabel.h"

#include "QNTextSlider.h"

VLabel::VLabel (QNTextSlider* o) : juce::Label ({}, {}), owner (o) {}

VLabel::~VLabel() = default;

void VLabel::editorShown (juce::TextEditor* editor)
{
    if (editor == nullptr)
        return;
    editor->setText (suffix.isEmpty() ? getText() : getText() + " " + suffix, false);
    editor->setInputRestrictions (0, "-0123456789.");
    editor->setWantsKeyboardFocus (true);
    editor->setJustification (juce::Justification::centred);

    const auto font = owner != nullptr ? owner->effectiveFont() : getFont();
    const auto colour = owner != nullptr ? owner->effectiveColour() : findColour (juce::Label::textColourId);
    editor->applyFontToAllText (font);
    editor->applyColourToAllText (colour);
    editor->setColour (juce::TextEditor::textColourId, colour);
    editor->setBorder (juce::BorderSize<int> (0));
    const int fh = (int) font.getHeight();
    editor->setIndents (fh / 2, (editor->getHeight() - fh) / 2);
    editor->selectAll();
}

void VLabel::textEditorEscapeKeyPressed (juce::TextEditor& editor)
{
    juce::Label::setText ({}, juce::dontSendNotification);
    juce::Label::textEditorEscapeKeyPressed (editor);
}
