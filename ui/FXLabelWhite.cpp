/*
 * Gives FXLabel the white skin and an editor layout of its own, with text at the left and centred
 * vertically through the indents.
 */
#include "FXLabelWhite.h"

#include "QNLookAndFeelWhite.h"

FXLabelWhite::FXLabelWhite (juce::Label::Listener* listener, const char* data, int size)
    : FXLabel (data, size, {})
{
    if (listener != nullptr)
        addListener (listener);
    setColour (juce::Label::textColourId, juce::Colours::black);
    setFont (QNLookAndFeelWhite::textENFontInfo_.getFont());
    setLookAndFeel (&QNLookAndFeelWhite::getDefault());
}

FXLabelWhite::~FXLabelWhite()
{
    setLookAndFeel (nullptr);
}

// Replaces FXLabel's version without calling it, so the centred text and fixed indents set there
// do not apply.
void FXLabelWhite::editorShown (juce::TextEditor* editor)
{
    if (editor == nullptr)
        return;
    editor->setWantsKeyboardFocus (true);
    editor->setJustification (juce::Justification::centredLeft);
    const auto font = getLookAndFeel().getLabelFont (*this);
    editor->applyColourToAllText (juce::Colours::black, true);
    editor->applyFontToAllText (font, true);
    editor->setBorder (juce::BorderSize<int> (0));
    const int fontHeight = (int) font.getHeight();
    // The top indent halves the spare height: a 24-pixel editor with a 14-pixel font gets 7 at the
    // left and 5 above.
    editor->setIndents (fontHeight / 2, (editor->getHeight() - fontHeight) / 2);
}
