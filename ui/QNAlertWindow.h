#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class FXClickButton;
class FXClickTextButton;

/** The plug-in's message box, built by the white skin for JUCE's message-box
    functions: a 460 x 180 light card with its grey band, an information icon
    (none when the caller asks for no icon), the message in up to two lines,
    the first button (result 1), the second (result 0, only when two or more
    buttons are asked for) and a close button at the top right. The buttons
    read the caller's texts ("OK" and "Cancel" when a text is empty); the
    caller's title is not shown.

    Results: the first button and Return give 1, the second and Escape 0; the
    close button gives 0 when there is a second button (closing a question
    does not confirm it) and 1 for a plain message box.
    Threading: message thread; JUCE runs it modally (asynchronously) and
    deletes it. */
class QNAlertWindow : public juce::AlertWindow,
                      public juce::Button::Listener
{
public:
    QNAlertWindow (const juce::String& title, const juce::String& message, const juce::String& button1,
                   const juce::String& button2, const juce::String& button3, juce::MessageBoxIconType iconType,
                   int numButtons, juce::Component* associatedComponent);
    ~QNAlertWindow() override;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    FXClickTextButton* getOkButton() const noexcept { return okButton.get(); }
    FXClickTextButton* getCancelButton() const noexcept { return cancelButton.get(); }
    FXClickButton* getCloseButton() const noexcept { return closeButton.get(); }
    const juce::String& getMessageText() const noexcept { return message; }

private:
    std::unique_ptr<FXClickTextButton> okButton;
    std::unique_ptr<FXClickTextButton> cancelButton;
    std::unique_ptr<FXClickButton> closeButton;
    juce::String message;
    juce::DropShadow shadow { juce::Colour (0xff000000), 10, { 0, 0 } };
    juce::Image icon;
    int numButtons = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNAlertWindow)
};
