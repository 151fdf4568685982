/*
 * Gives the settings pages their common plumbing: bound sliders write parameters, settings go to
 * the store, and frames and captions are drawn in one style. A moving slider reaches
 * sliderValueChanged, which finds its row through rowOf. A failed store only records a message and
 * asks for a repaint; a page shows it by calling paintStoreMessage from its own paint.
 */
#include "SettingsPage.h"

#include "LocalAppInfo.h"
#include "LocalParameters.h"
#include "QNAutomationControl.h"
#include "QNLookAndFeelWhite.h"
#include "QNPluginExtAPI.h"
#include "QNProperty.h"

#include <BinaryDataCommon.h>

// The list must not be null, since it is dereferenced for the base class before the body runs. The
// api may be null; sliderValueChanged then writes nothing.
SettingsPage::SettingsPage (juce::Component* dragTarget, QNPluginExtAPI* apiToUse, QNGParameterList* list)
    : DraggableComponent (dragTarget), QNBoundSliderListener (*list), api (apiToUse), parameterList (list)
{
    jassert (parameterList != nullptr);
}

SettingsPage::~SettingsPage() = default;

QNParamRow SettingsPage::rowOf (juce::Component* control)
{
    auto* bound = dynamic_cast<QNAutomationControl*> (control);
    return bound != nullptr ? bound->paramIndex : QNParamRow();
}

void SettingsPage::sliderValueChanged (juce::Slider* slider)
{
    if (api != nullptr)
        api->setParameterFromGUI (rowOf (slider), (float) slider->getValue(), dynamic_cast<QNAutomationControl*> (slider));
}

std::unique_ptr<QNSimpleStateButton> SettingsPage::makeCheckBox (juce::Button::Listener* listener, bool on,
                                                                const juce::String& tooltip)
{
    auto b = std::make_unique<QNSimpleStateButton> (listener, BinaryDataCommon::temp_binary_data_911,
                                                    BinaryDataCommon::temp_binary_data_911Size);
    b->setToggleState (on, juce::dontSendNotification);
    b->setTooltip (tooltip);
    addAndMakeVisible (*b);
    return b;
}

void SettingsPage::store (const juce::String& key, const juce::String& value)
{
    const bool stored = QNProperty::setKey ("info", LocalAppInfo::getAppCode(), key, value);
    const auto message = stored ? juce::String() : juce::translate ("SettingNotStored");
    // Repaints only when the text changes. A successful write gives an empty text, so it also
    // clears the message left by an earlier failure of another key.
    if (message != storeMessage)
    {
        storeMessage = message;
        repaint();
    }
}

void SettingsPage::paintFramesAndCaptions (juce::Graphics& g, std::initializer_list<Frame> frames,
                                           std::initializer_list<Caption> captions)
{
    g.setColour (juce::Colour (0xffd4d4d4));
    // A one-pixel line centred on x 17.5 covers exactly the pixel from 17 to 18; on a whole number
    // it would blur over two. The pages' frame tops end in .5 for the same reason.
    for (const auto& f : frames)
        g.drawRoundedRectangle (17.5f, f.top, 543.0f, f.height, 3.0f, 1.0f);

    g.setColour (QNLookAndFeelWhite::textColour_);
    g.setFont (QNLookAndFeelWhite::getBodyFont());
    for (const auto& c : captions)
        g.drawText (juce::translate (c.key), c.x, c.y, c.w, c.h,
                    c.right ? juce::Justification::centredRight : juce::Justification::centredLeft, true);
}

void SettingsPage::paintStoreMessage (juce::Graphics& g, int y) const
{
    if (storeMessage.isEmpty())
        return;
    g.setColour (juce::Colour (0xffc03030));
    g.drawFittedText (storeMessage, 22, y, 540, 36, juce::Justification::centredLeft, 2);
}
