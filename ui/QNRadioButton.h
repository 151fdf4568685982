#pragma once

#include "QNRadioButtonManager.h"
#include "QNStateButton.h"

/** One button of a group that stands for one value of a parameter: on when the
    parameter holds radioIndex. A click makes its value the manager's choice.
    Threading: message thread. */
class QNRadioButton : public QNStateButton
{
public:
    QNRadioButton (juce::Button::Listener* listener, QNRadioButtonManager* manager, int radioIndex, const char* data, int size,
                   QNParameterList* list, QNParamRow paramIndex, const juce::String& caption, QNStateIndicator* indicator);
    ~QNRadioButton() override;

    void mouseDown (const juce::MouseEvent&) override;
    void clicked() override;
    void update() override;

    QNRadioButtonManager* manager = nullptr;
    int radioIndex = 0;

private:
    /** The manager's choice and the members' states for a value. */
    void showValue (float v);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNRadioButton)
};
