/*
 * Builds, draws and answers a message box with its own buttons and painted card. Each button
 * stores its modal result as its command ID; a click, or a key that keyPressed() turns into a
 * click, leads to buttonClicked(), which ends the modal state with that ID. The buttons must exist
 * before the constructor's closing setSize(), which lays them out through resized().
 */
#include "QNAlertWindow.h"

#include "FXClickButton.h"
#include "FXClickTextButton.h"
#include "QNImageControl.h"
#include "QNLookAndFeelWhite.h"
#include "WhiteComponent.h"

#include <BinaryDataCommon.h>

QNAlertWindow::QNAlertWindow (const juce::String& title, const juce::String& messageText, const juce::String& button1,
                              const juce::String& button2, const juce::String&, juce::MessageBoxIconType iconType,
                              int buttons, juce::Component* associatedComponent)
    : juce::AlertWindow (title, messageText, iconType, associatedComponent),
      message (messageText),
      icon (iconType == juce::MessageBoxIconType::NoIcon
                ? juce::Image()
                : QNImageControl::loadImage (BinaryDataCommon::temp_binary_data_473, BinaryDataCommon::temp_binary_data_473Size)),
      numButtons (buttons)
{
    setOpaque (false);
    setDropShadowEnabled (false);

    okButton = std::make_unique<FXClickTextButton> (this, BinaryDataCommon::temp_binary_data_537, BinaryDataCommon::temp_binary_data_537Size);
    closeButton = std::make_unique<FXClickButton> (this, BinaryDataCommon::temp_binary_data_502, BinaryDataCommon::temp_binary_data_502Size, true);
    closeButton->hoverImage = QNImageControl::loadImage (BinaryDataCommon::temp_binary_data_462, BinaryDataCommon::temp_binary_data_462Size);
    addAndMakeVisible (okButton.get());
    addAndMakeVisible (closeButton.get());
    // Two buttons are the most shown: a count of 3 still gives a first and a second, and the third
    // text is ignored.
    if (numButtons > 1)
    {
        cancelButton = std::make_unique<FXClickTextButton> (this, BinaryDataCommon::temp_binary_data_537, BinaryDataCommon::temp_binary_data_537Size);
        addAndMakeVisible (cancelButton.get());
    }

    auto setUp = [] (juce::Button& b, int commandId, int key) {
        b.setWantsKeyboardFocus (true);
        b.setMouseClickGrabsKeyboardFocus (false);
        // With no command manager the ID triggers no command; it only carries the result for
        // buttonClicked().
        b.setCommandToTrigger (nullptr, commandId, false);
        if (key != 0)
            b.addShortcut (juce::KeyPress (key));
    };
    setUp (*okButton, 1, juce::KeyPress::returnKey);
    okButton->setButtonText (button1.isNotEmpty() ? button1 : juce::translate ("OK"));
    okButton->hasTextColourOverride = true;
    okButton->textColourOverride = juce::Colour (0xff3c3c3c);
    if (cancelButton != nullptr)
    {
        setUp (*cancelButton, 0, juce::KeyPress::escapeKey);
        cancelButton->setButtonText (button2.isNotEmpty() ? button2 : juce::translate ("Cancel"));
        cancelButton->hasTextColourOverride = true;
        cancelButton->textColourOverride = juce::Colour (0xff3c3c3c);
    }
    setUp (*closeButton, cancelButton != nullptr ? 0 : 1, 0);

    setSize (460, 180);
}

QNAlertWindow::~QNAlertWindow()
{
    closeButton.reset();
    cancelButton.reset();
    okButton.reset();
}

void QNAlertWindow::lookAndFeelChanged()
{
    const int flags = getLookAndFeel().getAlertBoxWindowFlags();
    setUsingNativeTitleBar ((flags & juce::ComponentPeer::windowHasTitleBar) != 0);
    // The constructor makes the window non-opaque, and while it stays so the window's own shadow
    // is off whatever the skin asks; paint() draws one instead.
    setDropShadowEnabled (isOpaque() && (flags & juce::ComponentPeer::windowHasDropShadow) != 0);
}

void QNAlertWindow::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const auto band = WhiteComponent::makeTopBand (w);
    // The 10 pixel margin leaves room for the shadow, whose radius is 10; at 460 x 180 the card is
    // 440 x 160.
    const juce::Rectangle<int> card (10, 10, juce::jmax (0, w - 20), juce::jmax (0, h - 20));
    shadow.drawForRectangle (g, card);
    g.setColour (juce::Colour (0xfff6f6f6));
    g.fillRoundedRectangle (card.toFloat(), 6.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe8e8e8), 0.0f, 1.0f, juce::Colour (0xffd0d0d0), 0.0f, 49.0f, false));
    g.fillPath (band);
    if (icon.isValid())
        g.drawImageAt (icon, 21, 21);
    g.setFont (QNLookAndFeelWhite::getBodyFont());
    g.setColour (QNLookAndFeelWhite::textColour_);
    // At height 180 the text area spans y 70 to 127, clear of the buttons at 138. A minimum scale
    // of 0 selects JUCE's default limit for squeezing text.
    g.drawFittedText (message, 21, 70, w - 42, h - 123, juce::Justification::centred, 2, 0.0f);
}

bool QNAlertWindow::keyPressed (const juce::KeyPress& key)
{
    if (okButton->isRegisteredForShortcut (key))
    {
        okButton->triggerClick();
        return true;
    }
    if (cancelButton != nullptr && cancelButton->isRegisteredForShortcut (key))
    {
        cancelButton->triggerClick();
        return true;
    }
    // Shortcuts compare modifiers too, so Shift+Return fails the test above and is caught here by
    // its key code alone.
    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        okButton->triggerClick();
        return true;
    }
    // Serves Escape in a one-button box, where no button has it as a shortcut, and Escape with
    // modifiers.
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        exitModalState (0);
        return true;
    }
    return false;
}

void QNAlertWindow::resized()
{
    const int h = getHeight();
    // Skips a layout requested before the constructor has made the buttons.
    if (okButton == nullptr)
        return;
    if (cancelButton != nullptr)
    {
        okButton->setBounds (250, h - 42, 90, 20);
        cancelButton->setBounds (350, h - 42, 90, 20);
    }
    else
    {
        okButton->setBounds (350, h - 42, 90, 20);
    }
    closeButton->setBounds (getWidth() - 41, 23, 26, 26);
}

void QNAlertWindow::buttonClicked (juce::Button* button)
{
    if (button != nullptr)
        exitModalState (button->getCommandID());
}
