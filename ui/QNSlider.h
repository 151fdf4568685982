#pragma once

#include "QNSliderAndKnob.h"

/** The linear bound slider under FXSlider.
    Threading: message thread. */
class QNSlider : public QNSliderAndKnob
{
public:
    QNSlider (juce::Slider::Listener* listener, double step, const char* data, int size,
              QNParameterList* list, QNParamRow index, juce::String text1 = {}, juce::String text2 = {});
    ~QNSlider() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNSlider)
};
