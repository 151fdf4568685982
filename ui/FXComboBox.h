#pragma once

#include "QNAutomationControl.h"
#include "QNSimpleComboBox.h"

/** A picture combo box bound to a choice parameter: item id = value + 1. The
    owner adds the items and selects the current one. Ctrl resets (when
    allowed); there is no MIDI controller window on these boxes.
    Threading: message thread. */
class FXComboBox : public QNSimpleComboBox,
                   public QNAutomationControl
{
public:
    FXComboBox (juce::ComboBox::Listener* listener, const char* data, int size, QNParameterList* list, QNParamRow index);
    ~FXComboBox() override;

    void mouseDown (const juce::MouseEvent&) override;
    void update() override;

protected:
    /** Selects default + 1 with notification; false when no reset applies. */
    bool resetOnCtrl (const juce::MouseEvent&);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXComboBox)
};
