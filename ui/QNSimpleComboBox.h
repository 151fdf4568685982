#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A combo box whose box is only a picture: three frames of the box height
    (normal, pointer inside, pointer inside with the popup open) or two frames
    (nothing until the pointer is inside; then upper, or lower while open).
    The selected text is the box's own label, centred.
    Threading: message thread. */
class QNSimpleComboBox : public juce::ComboBox
{
public:
    QNSimpleComboBox (juce::ComboBox::Listener* listener, const char* data, int size);
    ~QNSimpleComboBox() override;

    juce::Image backgroundImage;
    bool hover = false;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    /** Draws one frame of the background plate (rows sourceY.. of the strip)
        across the box's width. */
    void drawPlate (juce::Graphics& g, int sourceY, int height);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNSimpleComboBox)
};
