#pragma once

#include "QNAutomationControl.h"
#include "QNSimpleStateButton.h"

/** A strip of image toggles that picks one choice: choosing another sets index
    and sends a change message; any choice hides the strip. The first picture
    sets the layout (each child its width and half its height, one pixel apart).
    Threading: message thread. */
class QNImageIndexButton : public juce::Button,
                           public juce::Button::Listener,
                           public QNAutomationControl
{
public:
    /** One (data, size) pair per choice. */
    QNImageIndexButton (const std::vector<std::pair<const char*, int>>& choices, QNParameterList* list = nullptr, QNParamRow paramIndex = {});
    ~QNImageIndexButton() override;

    void setVisible (bool) override;
    void resized() override;
    void update() override;
    void buttonClicked (juce::Button*) override;

    juce::OwnedArray<QNSimpleStateButton> choices;
    int choiceCount = 0;
    std::vector<juce::Image> choiceImages;
    int index = 0;

protected:
    void paintButton (juce::Graphics&, bool, bool) override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNImageIndexButton)
};
