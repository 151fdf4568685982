#include "DisplayPage.h"
#include "LocalAppInfo.h"
#include "LocalParameters.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "QNProperty.h"
#include "QNSettingsPanelV1.h"
#include "support/TempRoot.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Flag = QNPluginController::UpdateFlag;
using uitest::drain;
using uitest::pumpUntil;

class SettingsWindow : public ::testing::Test
{
protected:
    void SetUp() override { TempRoot::clear(); }

    static std::unique_ptr<OrvoAudioProcessor> loadedProcessor()
    {
        auto p = std::make_unique<OrvoAudioProcessor>();
        p->waitForLoad();
        return p;
    }

    static juce::String stored (const char* key)
    {
        return QNProperty::readKey ("info", LocalAppInfo::getAppCode(), key).toString();
    }

    static juce::File settingsFile() { return QNProperty::getSettingsFile ("info", LocalAppInfo::getAppCode()); }

    static void clickTab (OrvoAudioProcessorEditor& editor)
    {
        editor.getHeader().getTab (QNGEditorHeader::settingsTab).triggerClick();
        drain();
    }
};

TEST_F (SettingsWindow, LaysOutItsTabsAndPagesAndSwitchesPages)
{
    auto p = loadedProcessor();
    QNSettingsPanelV1 window (&*p, &p->getParameterList(), &p->getInstrument(), &p->getController());
    EXPECT_EQ (window.getBounds().getWidth(), 620);
    EXPECT_EQ (window.getBounds().getHeight(), 605);

    const juce::Rectangle<int> expected[] = { { 129, 22, 27, 27 }, { 176, 22, 27, 27 }, { 223, 22, 27, 27 },
                                              { 270, 22, 27, 27 }, { 317, 22, 27, 27 }, { 364, 22, 27, 27 } };
    for (int i = 0; i < QNSettingsPanelV1::numPages; ++i)
    {
        EXPECT_EQ (window.getTab (i).getBounds(), expected[i]) << i;
        EXPECT_EQ (window.getPage (i).getBounds(),
                   juce::Rectangle<int> (11, 60, 598, i == QNSettingsPanelV1::systemPage ? 523 : 493)) << i;
        // The child order is the page order.
        EXPECT_EQ (window.getIndexOfChildComponent (&window.getPage (i)), i);
    }
    EXPECT_EQ (window.getCloseButton().getBounds(), juce::Rectangle<int> (580, 23, 26, 26));

    const auto onlyShown = [&window] (int page) {
        for (int i = 0; i < QNSettingsPanelV1::numPages; ++i)
            if (window.getPage (i).isVisible() != (i == page) || window.getTab (i).getToggleState() != (i == page))
                return false;
        return window.getCurrentPage() == &window.getPage (page);
    };
    EXPECT_TRUE (onlyShown (QNSettingsPanelV1::systemPage));

    for (int page : { QNSettingsPanelV1::displayPage, QNSettingsPanelV1::displayPage, QNSettingsPanelV1::midiPage,
                      QNSettingsPanelV1::aboutPage, QNSettingsPanelV1::systemPage })
    {
        window.getTab (page).triggerClick();
        drain();
        EXPECT_TRUE (onlyShown (page)) << page;
    }
}

TEST_F (SettingsWindow, OneWindowPerEditorOpenedAndClosedByTheTabTheCloseButtonAndTheEditor)
{
    auto p = loadedProcessor();
    auto& list = p->getParameterList();
    list.animationsOff = true;
    auto editor = std::make_unique<OrvoAudioProcessorEditor> (*p);
    auto& tab = editor->getHeader().getTab (QNGEditorHeader::settingsTab);

    clickTab (*editor);
    auto* window = editor->getSettingsWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (window->isAlwaysOnTop()); // the default when nothing is stored
    EXPECT_TRUE (tab.getToggleState());

    // The tab again closes it.
    clickTab (*editor);
    EXPECT_EQ (editor->getSettingsWindow(), nullptr);
    EXPECT_FALSE (tab.getToggleState());

    // The close button hides at once; the editor deletes it on the message.
    list.dialogsOnTop = false;
    clickTab (*editor);
    window = editor->getSettingsWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_FALSE (window->isAlwaysOnTop());
    window->getCloseButton().triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { return editor->getSettingsWindow() == nullptr; }));
    EXPECT_FALSE (tab.getToggleState());

    // An editor that goes takes its window along.
    clickTab (*editor);
    ASSERT_NE (editor->getSettingsWindow(), nullptr);
    juce::Component::SafePointer<juce::Component> open (editor->getSettingsWindow());
    editor.reset();
    EXPECT_EQ (open.getComponent(), nullptr);
}

TEST_F (SettingsWindow, DisplayPageStoresEachChoiceAndAppliesItAtOnce)
{
    auto p = loadedProcessor();
    auto& list = p->getParameterList();
    auto editor = std::make_unique<OrvoAudioProcessorEditor> (*p);
    list.animationsOff = true;
    clickTab (*editor);
    auto* window = editor->getSettingsWindow();
    ASSERT_NE (window, nullptr);
    auto& page = window->getDisplayPage();

    // Fresh state: on top, tooltips and OpenGL on, "Control Keys"; the
    // toggles show the live values of the moment the window opened.
    EXPECT_TRUE (page.getAlwaysOnTopToggle().getToggleState());
    EXPECT_TRUE (page.getAnimationToggle().getToggleState());
    EXPECT_FALSE (page.getOpenGLToggle().getToggleState());
    EXPECT_FALSE (page.getTooltipToggle().getToggleState());
    EXPECT_EQ (page.getSkinCombo().getText(), "Control Keys");

    struct Case
    {
        juce::Button& toggle;
        const char* key;
        const char* whenOn;
        const char* whenOff;
        std::function<bool()> live;
    };
    const Case cases[] = {
        { page.getAlwaysOnTopToggle(), "DlgAlwaysOnTop", "true", "false", [&] { return list.dialogsOnTop && window->isAlwaysOnTop(); } },
        { page.getAnimationToggle(), "AnimationEnabled", "false", "true", [&] { return list.animationsOff; } },
        { page.getOpenGLToggle(), "GLEnabled", "false", "true", nullptr },
        { page.getTooltipToggle(), "TooltipEnabled", "false", "true", [&] { return list.tooltipsOff && editor->getTooltipWindow() == nullptr; } },
    };
    for (const auto& c : cases)
        for (int round = 0; round < 2; ++round)
        {
            c.toggle.triggerClick();
            drain();
            p->getController().processGuiUpdate();
            const bool on = c.toggle.getToggleState();
            EXPECT_EQ (stored (c.key), on ? c.whenOn : c.whenOff) << c.key;
            if (c.live)
                EXPECT_EQ (c.live(), on) << c.key;
        }

    page.getSkinCombo().setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_EQ (stored ("KBSkin"), "Dark Keys");
    EXPECT_EQ (list.keyboardSkin, 3);
    EXPECT_TRUE (p->getController().isUpdateFlagRaised (Flag::flagKeyboardSkin));
    EXPECT_TRUE (page.getStoreMessage().isEmpty());
}

TEST_F (SettingsWindow, KeyboardSkinNamesAndAFileThatCannotBeWritten)
{
    struct Case { const char* stored; int skin; };
    for (const auto& c : { Case { "Control Keys", 1 }, Case { "seaboard keys", 2 }, Case { "dark keys", 3 },
                           Case { "Neon", 1 }, Case { "", 1 } })
        EXPECT_EQ (DisplayPage::skinForStoredName (c.stored), c.skin) << c.stored;
    for (int skin : { -1, 0, 1, 4 })
        EXPECT_EQ (DisplayPage::itemIndexForSkin (skin), 0) << skin;

    // A settings file that does not parse is left byte for byte; the page
    // says the choice will not be remembered, and the live value applies.
    auto p = loadedProcessor();
    auto& list = p->getParameterList();
    const juce::String garbage ("not a property list <<");
    settingsFile().getParentDirectory().createDirectory();
    settingsFile().replaceWithText (garbage);
    DisplayPage page (nullptr, &*p, &list, &p->getController());
    page.getAnimationToggle().triggerClick();
    drain();
    EXPECT_TRUE (list.animationsOff);
    EXPECT_TRUE (page.getStoreMessage().isNotEmpty());
    EXPECT_EQ (settingsFile().loadFileAsString(), garbage);
}
} // namespace
