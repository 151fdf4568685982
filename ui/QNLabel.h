#pragma once

#include "QNImageControl.h"

/** A text label on an optional background picture that shows a value between a
    fixed prefix and suffix. Its inline editor (when an owner makes it editable)
    takes only "-0123456789.", shows the bare value, and runs editorValueChanged
    before every commit so that subclasses can validate the entry.
    Threading: message thread. */
class QNLabel : public juce::Label,
                public QNImageControl
{
public:
    /** suffix is appended to every value; data/size give the optional background
        (null data or size <= 0 for none). Not editable, Helvetica 8.5, centred. */
    QNLabel (const juce::String& suffix, const juce::String& text, const char* data, int size);
    ~QNLabel() override;

    /** Shows prefix + text + suffix; valueText keeps text. */
    void setText (const juce::String& text, juce::NotificationType notification);

    /** Hook run before each commit of the editor; empty here. */
    virtual void editorValueChanged (juce::TextEditor&);

    void paint (juce::Graphics&) override;

    juce::String prefix;
    juce::String suffix;
    juce::String valueText;

protected:
    void editorShown (juce::TextEditor*) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNLabel)
};
