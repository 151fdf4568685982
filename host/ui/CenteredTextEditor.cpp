/*
 * Keeps an editor fitted to its text: the object registers as its own component and text listener,
 * and text changes, moves and key presses all lead to centre().
 */
#include "CenteredTextEditor.h"

namespace quadrel
{
CenteredTextEditor::CenteredTextEditor (const juce::String& name) : juce::TextEditor (name)
{
    addComponentListener (this);
    addListener (this);
}

CenteredTextEditor::~CenteredTextEditor()
{
    removeListener (this);
    removeComponentListener (this);
}

void CenteredTextEditor::textEditorTextChanged (juce::TextEditor&)
{
    centre();
}

void CenteredTextEditor::componentMovedOrResized (juce::Component&, bool, bool)
{
    centre();
}

bool CenteredTextEditor::keyPressed (const juce::KeyPress&, juce::Component*)
{
    centre();
    return true;
}

void CenteredTextEditor::centre()
{
    auto* parent = getParentComponent();
    // setBounds reports the move back here; one pass is enough.
    if (parent == nullptr || centring)
        return;
    const juce::ScopedValueSetter<bool> guard (centring, true);
    const int w = getTextWidth(), h = getTextHeight();
    // In a 200 x 40 parent, a 60 x 20 text gets the position (70, 10).
    setBounds (parent->getWidth() / 2 - w / 2, (parent->getHeight() - h) / 2, w, h);
}
} // namespace quadrel
