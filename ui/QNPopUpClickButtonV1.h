#pragma once

#include "QNPopUpClickButton.h"

/** The popup button of the pages: the faint hover overlay under its frame,
    half opacity while disabled, no dimming on hover.
    Threading: message thread. */
class QNPopUpClickButtonV1 : public QNPopUpClickButton
{
public:
    QNPopUpClickButtonV1 (juce::Button::Listener* listener, const char* data, int size,
                          const juce::String* itemTexts, int itemCount);
    ~QNPopUpClickButtonV1() override;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNPopUpClickButtonV1)
};
