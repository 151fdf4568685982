/*
 * A click builds a numbered menu, or takes the external one, and returns without an answer. The
 * answer arrives in the callback, which stores it before calling the listener. The base class gets
 * a null listener, so the owner's listener is called from here only after the menu closes.
 */
#include "QNPopUpClickButton.h"

#include "QNPrompt.h"

QNPopUpClickButton::QNPopUpClickButton (juce::Button::Listener* listener, const char* data, int size,
                                        const juce::String* texts, int count)
    : QNClickButton (nullptr, data, size, {}), itemTexts (texts), itemCount (juce::jmax (0, count)), menuListener (listener)
{
}

QNPopUpClickButton::~QNPopUpClickButton()
{
    *alive = false;
}

void QNPopUpClickButton::clicked()
{
    juce::PopupMenu built;
    const juce::PopupMenu* menu = externalMenu;
    auto options = juce::PopupMenu::Options().withTargetComponent (this);
    if (menu == nullptr)
    {
        built.setLookAndFeel (&getLookAndFeel());
        // Ids start at 1 because 0 means dismissed.
        for (int i = 0; i < itemCount; ++i)
            built.addItem (i + 1, itemTexts != nullptr ? itemTexts[i] : juce::String (i + 1), true, false);
        options = options.withStandardItemHeight (15);
        menu = &built;
    }
    std::weak_ptr<bool> stillHere = alive;
    // The weak pointer expires with the button, so it is tested before any member is touched.
    QNPrompt::getCurrent().showMenu (*menu, options, [this, stillHere] (int result) {
        if (stillHere.expired())
            return;
        chosenItem = result;
        if (menuListener != nullptr)
            menuListener->buttonClicked (this);
    });
}
