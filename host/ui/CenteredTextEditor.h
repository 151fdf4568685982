#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quadrel
{
/** A single-line editor that keeps itself as large as its text and centred
    in its parent. Threading: message thread. */
class CenteredTextEditor : public juce::TextEditor,
                           public juce::ComponentListener,
                           public juce::TextEditor::Listener,
                           public juce::KeyListener
{
public:
    /** Listens to its own moves and text changes. */
    explicit CenteredTextEditor (const juce::String& name);
    ~CenteredTextEditor() override;

    void textEditorTextChanged (juce::TextEditor&) override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    using juce::TextEditor::keyPressed;

    /** Sets the bounds to the text's extent, centred in the parent. */
    void centre();

private:
    bool centring = false;
};
} // namespace quadrel
