/*
 * A click offers the bound parameter's whole range as a menu, and the callback turns the answer
 * into index and chosen. The parameter itself is only read here; acting on the choice is left to
 * whoever receives the change message. The toggle state serves purely as the sign that the menu is
 * open, which paintButton uses to pick the frame.
 */
#include "QNPopUpIndexButton.h"

#include "QNControlGestures.h"
#include "QNParam.h"
#include "QNPrompt.h"

const juce::String QNPopUpIndexButton::boolNames_[2] = { "No", "Yes" };

QNPopUpIndexButton::QNPopUpIndexButton (juce::Button::Listener* listener, const char* data, int size, QNParameterList* list,
                                        QNParamRow paramIndex, const juce::String* names, const juce::String& p, int nameCount)
    : QNIndexButton (listener, data, size, list, paramIndex, names, true, names == boolNames_ ? 2 : nameCount),
      prefix (p)
{
    setToggleState (false, juce::dontSendNotification);
}

QNPopUpIndexButton::~QNPopUpIndexButton() = default;

void QNPopUpIndexButton::clicked()
{
    if (boundParam == nullptr)
        return;

    setToggleState (true, juce::dontSendNotification);
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    const bool isBool = stateNames == boolNames_;
    const int from = isBool ? 0 : QNControlGestures::truncate (boundParam->min);
    const int to = isBool ? 1 : QNControlGestures::truncate (boundParam->max);
    for (int v = from; v <= to; ++v)
    {
        juce::String text;
        // Values without a name show as v + 1. The "pow" replacement affects only the menu; the
        // button paints the name unchanged.
        if (stateNames != nullptr && v >= 0 && v < stateNameCount)
            text = stateNames[v].replace ("pow", "power");
        else
            text = juce::String (v + 1);
        // Ids are shifted by one to keep 0 for a dismissed menu: value 2 has id 3, and result 3
        // gives index 2 again.
        menu.addItem (v + 1, text, true, v == index);
    }

    // Becomes null if the button is deleted while the menu is open.
    juce::Component::SafePointer<QNPopUpIndexButton> self (this);
    QNPrompt::getCurrent().showMenu (menu, juce::PopupMenu::Options().withTargetComponent (this).withStandardItemHeight (15), [self] (int result) {
        if (self == nullptr)
            return;
        if (result != 0)
        {
            self->index = result - 1;
            self->chosen = true;
        }
        else
        {
            // A dismissed menu keeps the old index but still sends the message below, so receivers
            // must look at chosen first.
            self->chosen = false;
        }
        self->setToggleState (false, juce::dontSendNotification);
        self->repaint();
        self->sendChangeMessage();
    });
}

void QNPopUpIndexButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    g.setOpacity (highlighted ? 0.5f : 1.0f);
    if (image.isValid())
    {
        const int h = image.getHeight() / 2;
        drawFrame (g, image, getToggleState() ? h : 0, image.getWidth(), h);
    }
    const auto name = (stateNames != nullptr && index >= 0 && index < stateNameCount) ? stateNames[index] : juce::String (index + 1);
    g.setFont (textFont);
    // Setting the colour replaces the hover opacity set above, so the text is not dimmed with the
    // picture.
    g.setColour (textColour);
    g.drawText (prefix + name, 0, 0, getWidth(), getHeight(), juce::Justification::centred, true);
}
