/*
 * Ties the page's four check boxes and its skin list to the user settings. The constructor fills
 * the controls from the live settings, except the OpenGL box, which it reads from the store. From
 * then on a click or a choice goes through buttonClicked or comboBoxChanged, which update the live
 * value where there is one, store the text and then raise a flag if the open editor has to react.
 */
#include "DisplayPage.h"

#include "LocalAppInfo.h"
#include "LocalParameters.h"
#include "QNLocalisedStrings.h"
#include "QNLookAndFeelWhite.h"
#include "QNPluginController.h"
#include "QNProperty.h"

#include <BinaryDataCommon.h>

// The order is shared with keyboardSkinIndex_ and the combo items. These texts are also what gets
// stored, so after renaming one, settings saved under the old name fall back to skin 1.
const char* const DisplayPage::keyboardSkinNames[3] = { "Control Keys", "Seaboard Keys", "Dark Keys" };
const int DisplayPage::keyboardSkinIndex_[3] = { 1, 2, 3 };

int DisplayPage::skinForStoredName (const juce::String& name)
{
    for (int i = 0; i < 3; ++i)
        if (name.equalsIgnoreCase (keyboardSkinNames[i]))
            return keyboardSkinIndex_[i];
    return 1;
}

// The inverse of keyboardSkinIndex_, written out by hand: skin 3 gives item 2, skin 2 gives item
// 1, anything else item 0. A change to that table needs one here too.
int DisplayPage::itemIndexForSkin (int skin)
{
    return skin == 3 ? 2 : (skin == 2 ? 1 : 0);
}

DisplayPage::DisplayPage (juce::Component* dragTarget, QNPluginExtAPI* apiToUse, QNGParameterList* list,
                          QNPluginController* controllerToUse)
    : SettingsPage (dragTarget, apiToUse, list), controller (controllerToUse)
{
    alwaysOnTop = makeCheckBox (this, parameterList->userSettings().dialogsOnTop, "Set if pop up windows are always on top");
    disableAnimation = makeCheckBox (this, parameterList->userSettings().animationsOff, juce::translate ("DisableAniC"));
    disableTooltips = makeCheckBox (this, parameterList->userSettings().tooltipsOff, juce::translate ("DisableTtC"));

    keyboardSkin = std::make_unique<QNSimpleComboBox> (this, BinaryDataCommon::temp_binary_data_1012,
                                                       BinaryDataCommon::temp_binary_data_1012Size);
    addAndMakeVisible (*keyboardSkin);
    keyboardSkin->setLookAndFeel (&QNLookAndFeelWhite::getDefault());
    keyboardSkin->setJustificationType (juce::Justification::centredLeft);
    // Item ids start at 1 because a JUCE combo box keeps 0 for "nothing selected".
    for (int i = 0; i < 3; ++i)
        keyboardSkin->addItem (keyboardSkinNames[i], i + 1);
    // Without a notification, so that opening the page does not store the skin again.
    keyboardSkin->setSelectedItemIndex (itemIndexForSkin (parameterList->userSettings().keyboardSkin), juce::dontSendNotification);

    // Only the text "false", in any case, ticks the box; any other value leaves it clear.
    const auto gl = QNProperty::readKey ("info", LocalAppInfo::getAppCode(), "GLEnabled").toString();
    disableOpenGL = makeCheckBox (this, gl.equalsIgnoreCase ("false"), juce::translate ("DisableGLC"));
}

DisplayPage::~DisplayPage()
{
    keyboardSkin->setLookAndFeel (nullptr);
}

void DisplayPage::raiseFlag (int flag)
{
    // The controller raises a flag only while an editor is open.
    if (controller != nullptr)
        controller->raiseUpdateFlag (flag);
}

void DisplayPage::buttonClicked (juce::Button* button)
{
    const bool on = button->getToggleState();
    if (button == alwaysOnTop.get())
    {
        parameterList->userSettings().dialogsOnTop = on;
        store ("DlgAlwaysOnTop", on ? "true" : "false");
        if (auto* window = getParentComponent())
            window->setAlwaysOnTop (on);
        raiseFlag (QNPluginController::flagAlwaysOnTop);
    }
    else if (button == disableAnimation.get())
    {
        // The box says "off" but the key says "enabled", so the stored text is the opposite of the
        // tick. The OpenGL and tooltip keys work the same way.
        parameterList->userSettings().animationsOff = on;
        store ("AnimationEnabled", on ? "false" : "true");
    }
    else if (button == disableOpenGL.get())
    {
        store ("GLEnabled", on ? "false" : "true");
    }
    else if (button == disableTooltips.get())
    {
        parameterList->userSettings().tooltipsOff = on;
        store ("TooltipEnabled", on ? "false" : "true");
        raiseFlag (QNPluginController::flagTooltips);
    }
}

void DisplayPage::comboBoxChanged (juce::ComboBox* box)
{
    if (box != keyboardSkin.get())
        return;
    // The index is -1 when nothing is selected; the check also keeps the table lookup below in
    // range.
    const int index = box->getSelectedItemIndex();
    if (index < 0 || index > 2)
        return;
    parameterList->userSettings().keyboardSkin = keyboardSkinIndex_[index];
    store ("KBSkin", box->getText());
    raiseFlag (QNPluginController::flagKeyboardSkin);
}

void DisplayPage::resized()
{
    // Rows are 30 pixels apart. The captions in paint have their own coordinates, 7 pixels above
    // each box, so a moved box needs its caption moved as well.
    alwaysOnTop->setBounds (32, 29, 15, 15);
    disableAnimation->setBounds (32, 59, 15, 15);
    disableOpenGL->setBounds (32, 89, 15, 15);
    disableTooltips->setBounds (32, 119, 15, 15);
    keyboardSkin->setBounds (120, 149, 200, 26);
}

void DisplayPage::paint (juce::Graphics& g)
{
    paintFramesAndCaptions (g, { { 16.5f, 166.0f } },
                            { { "DlgOnTop", 57, 22, 300 },
                              { "DisableAni", 57, 52, 200 },
                              { "DisableGL", 57, 82, 200 },
                              { "DisableTt", 57, 112, 200 },
                              { "KBSkin", 32, 147, 200 } });
    paintStoreMessage (g, 192);
}
