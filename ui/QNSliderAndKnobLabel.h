#pragma once

#include "QNLabel.h"

class QNSliderAndKnob;

/** The read-out shared by the controls of an amplifier panel: shows the value of
    its owner (the control last dragged) and, when edited, lets only a valid
    number inside the owner's range, different from its value, through to the
    commit; anything else restores the shown text.

    Label and owner refer to each other; whichever is destroyed first clears the
    other's reference.
    Threading: message thread. */
class QNSliderAndKnobLabel : public QNLabel
{
public:
    using QNLabel::QNLabel;
    ~QNSliderAndKnobLabel() override;

    /** Shows control from now on; the previous owner stops writing here. The
        label becomes editable on a single click. Null detaches: the label
        shows idleText and takes no typing until its next owner. */
    void setOwner (QNSliderAndKnob* control);

    void editorValueChanged (juce::TextEditor&) override;

    /** True when text is a plain decimal number: not empty, at most one "-" and
        only in front, at most one ".", neither first nor last, some digit. */
    static bool isWellFormedNumber (const juce::String& text);

    QNSliderAndKnob* owner = nullptr;
    /** What the label shows without an owner. */
    juce::String idleText;

private:
    friend class QNSliderAndKnob;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNSliderAndKnobLabel)
};
