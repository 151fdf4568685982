#pragma once

#include "FXComboBox.h"

/** A bound combo box that shows one picture per item (two frames: closed above,
    popup open below) instead of text. The box named "PlayMode" also opens the
    MIDI controller window on Alt or the right button.
    Threading: message thread. */
class QNComboBoxV1 : public FXComboBox
{
public:
    QNComboBoxV1 (juce::ComboBox::Listener* listener, const char* data, int size, QNParameterList* list, QNParamRow index);
    ~QNComboBoxV1() override;

    void addImage (const char* data, int size);
    void addImage (juce::Image);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    juce::Array<juce::Image> itemImages;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNComboBoxV1)
};
