#pragma once

#include "QNImageControl.h"

/** A label of the dark pages with an optional picture behind its text: one
    frame drawn whole, or three frames (normal, pointer inside, editing) of the
    label's height. The text is never squeezed.
    Threading: message thread. */
class FXLabel : public juce::Label,
                public QNImageControl
{
public:
    FXLabel (const char* data, int size, const juce::String& name);
    ~FXLabel() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** True when the desktop pointer lies inside the component (0 <= x < width, 0 <= y < height). */
    static bool isPointerInside (const juce::Component&);

protected:
    void editorShown (juce::TextEditor*) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXLabel)
};
