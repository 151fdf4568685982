/*
 * Passes its arguments to the base slider and adds an up-down cursor to match the vertical drag
 * set there.
 */
#include "QNSlider.h"

QNSlider::QNSlider (juce::Slider::Listener* listener, double step, const char* data, int size,
                    QNParameterList* list, QNParamRow index, juce::String t1, juce::String t2)
    : QNSliderAndKnob (listener, step, data, size, list, index, std::move (t1), std::move (t2))
{
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

QNSlider::~QNSlider() = default;
