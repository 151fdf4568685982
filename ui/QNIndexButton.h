#pragma once

#include "QNAutomationControl.h"
#include "QNImageControl.h"

/** A multi-state button bound to an integer parameter: shows frame `index` of its
    strip and the caption stateNames[index]; each click steps to the next value.
    The shown index is always kept inside the strip and the names table (a value
    outside them is clamped; NaN reads 0).
    Threading: message thread. */
class QNIndexButton : public juce::Button,
                      public QNImageControl,
                      public QNAutomationControl
{
public:
    /** names (not owned, may be null) holds nameCount captions. */
    QNIndexButton (juce::Button::Listener* listener, const char* data, int size, QNParameterList* list, QNParamRow paramIndex,
                   const juce::String* names, bool clickable, int nameCount = 0);
    ~QNIndexButton() override;

    void mouseUp (const juce::MouseEvent&) override;
    void clicked() override;
    void update() override;

    /** Number of values a click cycles through. */
    int valueCount() const;

    const juce::String* stateNames = nullptr;
    int stateNameCount = 0;
    int index = 0;
    juce::Image hoverImage;

protected:
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    /** index = v truncated, clamped into 0 .. valueCount() - 1. */
    void showValue (float v);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNIndexButton)
};
