/*
 * Adds showing and hiding the companions to a knob whose step is fixed at 1, whatever step the
 * caller passes.
 */
#include "QNTuner.h"

QNTuner::QNTuner (juce::Slider::Listener* listener, double, const char* data, int size, QNParameterList* list, QNParamRow index)
    : QNKnob (listener, 1.0, data, size, list, index)
{
    setMouseDragSensitivity (20);
}

QNTuner::~QNTuner() = default;

void QNTuner::mouseDown (const juce::MouseEvent& e)
{
    QNKnob::mouseDown (e);
    for (auto* c : companions)
        c->setVisible (true);
    sendChangeMessage();
}

void QNTuner::mouseUp (const juce::MouseEvent& e)
{
    // Goes straight to juce::Slider, bypassing QNKnob, unlike the press.
    juce::Slider::mouseUp (e);
    for (auto* c : companions)
        c->setVisible (false);
}
