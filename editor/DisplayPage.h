#pragma once

#include "SettingsPage.h"
#include "QNSimpleComboBox.h"
#include "QNSimpleStateButton.h"

#include <memory>

class QNPluginExtAPI;
class QNGParameterList;
class QNPluginController;

/** The "Display" page of the settings window: dialogs always on top,
    animations off, OpenGL off, tooltips off and the on-screen keyboard's
    skin. Each change is written at once to group "info" of the settings
    store; all but OpenGL also take effect at once through the parameter
    list's live value and, for the open editor, an update flag (1, 12, 13)
    that the controller's refresh applies. OpenGL is read by the next editor.

    The controls show the values of the moment the window opened.
    Threading: message thread. */
class DisplayPage : public SettingsPage,
                    public juce::Button::Listener,
                    public juce::ComboBox::Listener
{
public:
    /** The keyboard skins: the name shown and stored, and the skin value. */
    static const char* const keyboardSkinNames[3];
    static const int keyboardSkinIndex_[3];

    /** The skin value a stored "KBSkin" text stands for (case ignored), 1 when none. */
    static int skinForStoredName (const juce::String& name);
    /** The combo item index that shows a skin value (0 outside 1 to 3). */
    static int itemIndexForSkin (int skin);

    DisplayPage (juce::Component* dragTarget, QNPluginExtAPI* api, QNGParameterList* list, QNPluginController* controller);
    ~DisplayPage() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    juce::Button& getAlwaysOnTopToggle() { return *alwaysOnTop; }
    juce::Button& getAnimationToggle() { return *disableAnimation; }
    juce::Button& getOpenGLToggle() { return *disableOpenGL; }
    juce::Button& getTooltipToggle() { return *disableTooltips; }
    juce::ComboBox& getSkinCombo() { return *keyboardSkin; }

    /** A line under the controls when the last choice could not be stored. */
private:
    void raiseFlag (int flag);

    std::unique_ptr<QNSimpleStateButton> alwaysOnTop;
    std::unique_ptr<QNSimpleStateButton> disableAnimation;
    std::unique_ptr<QNSimpleStateButton> disableOpenGL;
    std::unique_ptr<QNSimpleStateButton> disableTooltips;
    std::unique_ptr<QNSimpleComboBox> keyboardSkin;
    QNPluginController* controller = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DisplayPage)
};
