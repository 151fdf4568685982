#pragma once

#include "QNIndexButton.h"

/** An index button that picks its value from a popup menu (the pressed frame
    shows while the menu is open). The listener reads chosen and index.
    Threading: message thread. */
class QNPopUpIndexButton : public QNIndexButton
{
public:
    /** names (not owned) holds nameCount captions, or is boolNames_ (two). */
    QNPopUpIndexButton (juce::Button::Listener* listener, const char* data, int size, QNParameterList* list, QNParamRow paramIndex,
                        const juce::String* names, const juce::String& prefix, int nameCount = 0);
    ~QNPopUpIndexButton() override;

    void clicked() override;

    /** "No" and "Yes". */
    static const juce::String boolNames_[2];

    juce::String prefix;
    bool chosen = false;

protected:
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNPopUpIndexButton)
};
