#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QNTextSlider;

/** The inline number editor of a text slider: shows the value and the suffix,
    takes only "-0123456789.", Return or focus loss commits, Escape discards.
    Threading: message thread. */
class VLabel : public juce::Label
{
public:
    explicit VLabel (QNTextSlider* owner);
    ~VLabel() override;

    QNTextSlider* owner = nullptr;
    juce::String suffix;

protected:
    void editorShown (juce::TextEditor*) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLabel)
};
