#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quadrel
{
/** A combo box drawn from a two-frame picture of the whole box: the upper
    frame (dimmed under the pointer), the lower while a button is held on it.
    Threading: message thread. */
class QNComboBox : public juce::ComboBox
{
public:
    /** listener may be null. */
    QNComboBox (juce::ComboBox::Listener* listener, const void* imageData, int imageSize);
    ~QNComboBox() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** The picture of the box. */
    juce::Image image;
};
} // namespace quadrel
