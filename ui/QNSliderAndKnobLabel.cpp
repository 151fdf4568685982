/*
 * Moves one read-out between sliders and filters what is typed into it. setOwner() keeps the
 * pointers of label and slider matched by cutting the links either had to another partner;
 * editorValueChanged() checks typed text against the current owner.
 */
#include "QNSliderAndKnobLabel.h"

#include "QNControlGestures.h"
#include "QNSliderAndKnob.h"

QNSliderAndKnobLabel::~QNSliderAndKnobLabel()
{
    if (owner != nullptr && owner->valueLabel == this)
        owner->valueLabel = nullptr;
}

void QNSliderAndKnobLabel::setOwner (QNSliderAndKnob* control)
{
    if (owner != nullptr && owner->valueLabel == this)
        owner->valueLabel = nullptr;

    owner = control;
    if (control == nullptr)
    {
        // Discards a number still being typed, so that it is not committed once the owner is gone.
        hideEditor (true);
        setEditable (false, false, false);
        setText (idleText, juce::dontSendNotification);
        return;
    }

    // The control may still be shown by another label, which has to let go of it.
    if (control->valueLabel != nullptr && control->valueLabel != this)
        control->valueLabel->owner = nullptr;

    setEditable (true, false, false);
    control->valueLabel = this;
    suffix = control->getTextValueSuffix();
    setText (juce::String (control->getValue(), QNControlGestures::decimalsForStep (control->getInterval())),
             juce::dontSendNotification);
}

bool QNSliderAndKnobLabel::isWellFormedNumber (const juce::String& t)
{
    if (t.isEmpty() || ! t.containsOnly ("-0123456789."))
        return false;
    const int minus = t.length() - t.removeCharacters ("-").length();
    const int dots = t.length() - t.removeCharacters (".").length();
    if (minus > 1 || (minus == 1 && t[0] != '-') || dots > 1)
        return false;
    if (t.startsWithChar ('.') || t.endsWithChar ('.'))
        return false;
    // Of the texts that get this far, only a lone "-" has no digit.
    return t.containsAnyOf ("0123456789");
}

void QNSliderAndKnobLabel::editorValueChanged (juce::TextEditor& editor)
{
    const auto t = editor.getText();
    bool accept = owner != nullptr && isWellFormedNumber (t);

    if (accept)
    {
        const double v = t.getDoubleValue();
        // With a range of 0 to 10 and a value of 5, "7" passes, while "12" and "5" give way to the
        // shown text.
        accept = v >= owner->getMinimum() && v <= owner->getMaximum() && v != owner->getValue();
    }

    editor.setText (accept ? t : getText(), true);
}
