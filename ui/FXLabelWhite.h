#pragma once

#include "FXLabel.h"

/** The editable name field of the white dialogs: an FXLabel in the white skin
    with black body text.
    Threading: message thread. */
class FXLabelWhite : public FXLabel
{
public:
    FXLabelWhite (juce::Label::Listener* listener, const char* data, int size);
    ~FXLabelWhite() override;

protected:
    void editorShown (juce::TextEditor*) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXLabelWhite)
};
