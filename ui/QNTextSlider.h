#pragma once

#include "QNAutomationControl.h"
#include "QNTextSliderBase.h"
#include "ui/shared/QNValueBox.h"
#include "VLabel.h"

/** A parameter value shown as text, changed by vertical dragging (100 pixels
    for the whole range, logarithmic when asked) or typed into an inline editor
    opened by a click without movement. The listener hears drag start, value and
    drag end for every change and writes the parameter itself.

    The value delta of the last change (new minus the value at press; for a
    logarithmic drag the ratio new / value at press) is measured on the clamped
    value, and holds already while the listener hears the change. A typed entry that is not a number keeps the value.
    Threading: message thread. */
class QNTextSlider : public QNTextSliderBase,
                     public juce::Label::Listener,
                     public QNAutomationControl
{
public:
    QNTextSlider (juce::Slider::Listener* listener, double step, const char* data, int size,
                  QNParameterList* list, QNParamRow index, const juce::String& name, bool logarithmic);
    ~QNTextSlider() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void labelTextChanged (juce::Label*) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;
    void update() override;

    void setActive (bool);
    void setSuffix (const juce::String&);
    /** The shown text: the value with the step's decimals (and the suffix), or
        "--" while inactive unless alwaysShowValue. */
    juce::String displayText() const;

    /** Moves the control to another parameter (range, value and tooltip follow). */
    void rebind (QNParameterList* list, QNParamRow index, juce::ChangeListener* changeListener);

    VLabel valueLabel { this };
    QNValueBox::Drag drag;
    double valueDelta = 0.0;
    juce::Slider::Listener* listener = nullptr;
    bool logarithmic = false;
    float logMinimum = 0.0f, logMaximum = 0.0f;
    int decimals = 0;
    bool editing = false;
    bool active = true;
    bool modifierClick = false;
    bool alwaysShowValue = false;
    juce::Image backgroundImage;

private:
    void takeRangeFromParameter (double step);
    juce::String formatValue (double v) const;
    /** v as setValue would hold it: snapped to the interval and clamped to the range. */
    double constrained (double v) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNTextSlider)
};
