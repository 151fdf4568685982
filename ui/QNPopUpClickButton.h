#pragma once

#include "QNClickButton.h"

/** A push button that opens a menu and remembers the chosen item: items 1 ...
    itemCount with the item texts (or the numbers 1 ... itemCount), or the
    owner's external menu. The menu opens through the prompt (QNPrompt); when
    it closes, chosenItem holds the chosen id (0 when dismissed) and then the
    listener is told, so it reads the answer in its buttonClicked.
    Threading: message thread. */
class QNPopUpClickButton : public QNClickButton
{
public:
    QNPopUpClickButton (juce::Button::Listener* listener, const char* data, int size,
                        const juce::String* itemTexts, int itemCount);
    ~QNPopUpClickButton() override;

    const juce::String* itemTexts = nullptr;
    int itemCount = 0;
    int chosenItem = -1;
    /** Not owned; when set, shown instead of the built menu. */
    juce::PopupMenu* externalMenu = nullptr;

protected:
    void clicked() override;

private:
    juce::Button::Listener* menuListener = nullptr;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNPopUpClickButton)
};
