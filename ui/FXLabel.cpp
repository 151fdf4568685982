/*
 * Paints a label's picture frame by pointer and edit state, then lets juce::Label draw the text
 * over it. Mouse entry and exit only trigger a repaint; paint() looks up the pointer itself.
 */
#include "FXLabel.h"

#include "QNLookAndFeelV1.h"

FXLabel::FXLabel (const char* data, int size, const juce::String& name)
    : juce::Label (name, {}), QNImageControl (data, size)
{
    setLookAndFeel (&QNLookAndFeelV1::getDefault());
    setMinimumHorizontalScale (1.0f);
}

FXLabel::~FXLabel()
{
    setLookAndFeel (nullptr);
}

// Converts the mouse's screen position to the component's own coordinates; a null source in
// getLocalPoint means screen space. On a label 100 pixels wide, x = 99.5 is inside and x = 100 is
// not.
bool FXLabel::isPointerInside (const juce::Component& c)
{
    const auto p = c.getLocalPoint (nullptr, juce::Desktop::getInstance().getMainMouseSource().getScreenPosition());
    return p.x >= 0.0f && p.y >= 0.0f && p.x < (float) c.getWidth() && p.y < (float) c.getHeight();
}

void FXLabel::mouseEnter (const juce::MouseEvent&) { repaint(); }
void FXLabel::mouseExit (const juce::MouseEvent&) { repaint(); }

void FXLabel::paint (juce::Graphics& g)
{
    const int frames = frameCount (image, getHeight());
    if (frames == 3)
    {
        const int fh = image.getHeight() / 3;
        // Editing takes precedence over the pointer, so the third frame stays while the editor is
        // open.
        const int frame = isBeingEdited() ? 2 : (isPointerInside (*this) ? 1 : 0);
        drawFrame (g, image, frame * fh, getWidth(), fh);
    }
    else if (frames == 1)
    {
        g.drawImageAt (image, 0, 0);
    }
    juce::Label::paint (g);
}

void FXLabel::editorShown (juce::TextEditor* editor)
{
    if (editor == nullptr)
        return;
    // Passing false fills the editor without sending a text change message.
    editor->setText (getText(), false);
    editor->setWantsKeyboardFocus (true);
    editor->setJustification (juce::Justification::centred);
    editor->applyColourToAllText (juce::Colours::black, true);
    editor->applyFontToAllText (QNLookAndFeelV1::widgetFontInfo_.getFont(), true);
    editor->setBorder (juce::BorderSize<int> (0));
    editor->setIndents (0, 4);
}
