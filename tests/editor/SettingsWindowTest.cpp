/*
 * Drives the settings window and its pages through their own buttons, sliders and combo boxes,
 * then compares the widget's state with the stored key, the live user settings or the parameter
 * list. The usual path is a loaded processor, a plug-in editor on it, a click on the header's
 * settings tab, and then the page taken from the open window; some tests build a window or page
 * directly to see it work without an editor. Button clicks are queued as messages and need a drain
 * before their effect can be checked, while combo and slider changes are sent synchronously.
 * Changes that travel through the controller also need a call to processGuiUpdate(), because no
 * test relies on a timer for them.
 */
#include "DisplayPage.h"
#include "LocalAppInfo.h"
#include "LocalParameters.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "QNProperty.h"
#include "QNERiffer.h"
#include "QNInstrument.h"
#include "QNSamplePool.h"
#include "QNSettingsPanelV1.h"
#include "support/ProcessorTest.h"
#include "TempRoot.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Flag = QNPluginController::UpdateFlag;
using uitest::drain;
using uitest::pumpUntil;

// Holds no state of its own: the tests share helpers here and build their own processor, editor
// and pages, so what one test opens is gone when it returns.
class SettingsWindow : public ProcessorTest
{
protected:
    // Reads the key back through QNProperty instead of asking the page, so a page that changes its
    // display without storing the choice fails. The value comes back as text, which is why
    // switches are compared with the words "true" and "false". It covers the "info" store alone;
    // the sample folder lives under "inst" and is read directly where needed.
    static juce::String stored (const char* key)
    {
        return QNProperty::readKey ("info", LocalAppInfo::getAppCode(), key).toString();
    }

    // The file behind the same "info" store that stored() reads, for the test that fills it with
    // unparsable text.
    static juce::File settingsFile() { return QNProperty::getSettingsFile ("info", LocalAppInfo::getAppCode()); }

    // Works as a toggle: it opens the window when there is none and closes it when there is one. A
    // window pointer taken before this call may therefore be dead after it.
    static void clickTab (OrvoAudioProcessorEditor& editor)
    {
        // triggerClick() only posts the click; without the drain that follows, the caller would
        // still see the window as it was before.
        editor.getHeader().getTab (QNGEditorHeader::settingsTab).triggerClick();
        drain();
    }
};

TEST_F (SettingsWindow, LaysOutItsTabsAndPagesAndSwitchesPages)
{
    auto p = loadedProcessor();
    // Built without a plug-in editor, so layout and page switching are tested apart from opening
    // and closing.
    QNSettingsPanelV1 window (&*p, &p->getParameterList(), &p->getInstrument(), &p->getController());
    EXPECT_EQ (window.getBounds().getWidth(), 620);
    EXPECT_EQ (window.getBounds().getHeight(), 605);

    // The tabs are 27 pixels square and 47 apart: tab i starts at x = 129 + 47 * i, so the last
    // one, i = 5, starts at 364.
    const juce::Rectangle<int> expected[] = { { 129, 22, 27, 27 }, { 176, 22, 27, 27 }, { 223, 22, 27, 27 },
                                              { 270, 22, 27, 27 }, { 317, 22, 27, 27 }, { 364, 22, 27, 27 } };
    for (int i = 0; i < QNSettingsPanelV1::numPages; ++i)
    {
        EXPECT_EQ (window.getTab (i).getBounds(), expected[i]) << i;
        // The system page is 30 pixels taller than the others; from y = 60 it ends at 583, still
        // inside the window's height of 605.
        EXPECT_EQ (window.getPage (i).getBounds(),
                   juce::Rectangle<int> (11, 60, 598, i == QNSettingsPanelV1::systemPage ? 523 : 493)) << i;
        // The child order is the page order.
        EXPECT_EQ (window.getIndexOfChildComponent (&window.getPage (i)), i);
    }
    EXPECT_EQ (window.getCloseButton().getBounds(), juce::Rectangle<int> (580, 23, 26, 26));

    // Three things must agree for a page to count as shown: its visibility, its tab's toggle state
    // and the window's current page pointer. The loop also rejects a second visible page or a
    // second lit tab.
    const auto onlyShown = [&window] (int page) {
        for (int i = 0; i < QNSettingsPanelV1::numPages; ++i)
            if (window.getPage (i).isVisible() != (i == page) || window.getTab (i).getToggleState() != (i == page))
                return false;
        return window.getCurrentPage() == &window.getPage (page);
    };
    EXPECT_TRUE (onlyShown (QNSettingsPanelV1::systemPage));

    // The display page comes twice in a row because a click on the tab that is already lit must
    // leave it lit and its page visible, where a plain toggle button would go off. The list ends
    // on the system page, so returning to the first page is covered too.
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
    // Set before the first click, so the window opens and closes without animation and a single
    // drain is enough for the tab's close to be complete.
    list.userSettings().animationsOff = true;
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
    // A null pointer here means the editor has given up its window, not merely hidden it.
    EXPECT_EQ (editor->getSettingsWindow(), nullptr);
    EXPECT_FALSE (tab.getToggleState());

    // The close button hides at once; the editor deletes it on the message.
    list.userSettings().dialogsOnTop = false;
    clickTab (*editor);
    window = editor->getSettingsWindow();
    ASSERT_NE (window, nullptr);
    // The setting was changed while no window was open, so this shows that a new window takes the
    // live value when it is created.
    EXPECT_FALSE (window->isAlwaysOnTop());
    window->getCloseButton().triggerClick();
    // The window can't be deleted inside its own button's callback; the deletion follows in a
    // later message, hence the wait on a condition rather than one drain.
    EXPECT_TRUE (pumpUntil ([&] { return editor->getSettingsWindow() == nullptr; }));
    EXPECT_FALSE (tab.getToggleState());

    // An editor that goes takes its window along.
    clickTab (*editor);
    ASSERT_NE (editor->getSettingsWindow(), nullptr);
    // A SafePointer becomes null when its component is deleted, so the window can be checked after
    // the editor is gone without touching freed memory.
    juce::Component::SafePointer<juce::Component> open (editor->getSettingsWindow());
    editor.reset();
    EXPECT_EQ (open.getComponent(), nullptr);
}

TEST_F (SettingsWindow, DisplayPageStoresEachChoiceAndAppliesItAtOnce)
{
    auto p = loadedProcessor();
    auto& list = p->getParameterList();
    auto editor = std::make_unique<OrvoAudioProcessorEditor> (*p);
    // Must come before the tab click, since the page reads the live value on opening; it is why
    // the animation toggle is expected to be on below although no key is stored.
    list.userSettings().animationsOff = true;
    clickTab (*editor);
    auto* window = editor->getSettingsWindow();
    ASSERT_NE (window, nullptr);
    auto& page = window->getDisplayPage();

    // Fresh state: on top, tooltips and OpenGL on, "Control Keys"; the
    // toggles show the live values of the moment the window opened.
    EXPECT_TRUE (page.getAlwaysOnTopToggle().getToggleState());
    EXPECT_TRUE (page.getAnimationToggle().getToggleState());
    // This toggle and the ones for animation and tooltips are inverted: on means the feature is
    // off. A fresh state with OpenGL enabled therefore shows as not lit.
    EXPECT_FALSE (page.getOpenGLToggle().getToggleState());
    EXPECT_FALSE (page.getTooltipToggle().getToggleState());
    EXPECT_EQ (page.getSkinCombo().getText(), "Control Keys");

    // One toggle with the key it writes and the text expected for either state. The key of an
    // inverted toggle names the enabled feature, so whenOn is "false" there. The button is held by
    // reference and must outlive the table.
    struct Case
    {
        juce::Button& toggle;
        const char* key;
        const char* whenOn;
        const char* whenOff;
        // Tells whether the running plug-in already follows the toggle; it has to equal the toggle
        // state, not the stored text. Left empty where the test has no live value to look at, as
        // for OpenGL.
        std::function<bool()> live;
    };
    const Case cases[] = {
        { page.getAlwaysOnTopToggle(), "DlgAlwaysOnTop", "true", "false", [&] { return list.userSettings().dialogsOnTop && window->isAlwaysOnTop(); } },
        { page.getAnimationToggle(), "AnimationEnabled", "false", "true", [&] { return list.userSettings().animationsOff; } },
        { page.getOpenGLToggle(), "GLEnabled", "false", "true", nullptr },
        { page.getTooltipToggle(), "TooltipEnabled", "false", "true", [&] { return list.userSettings().tooltipsOff && editor->getTooltipWindow() == nullptr; } },
    };
    // Two rounds visit both states whatever the starting one, and leave the toggle as it was.
    // "DlgAlwaysOnTop" starts on, so it stores "false" in the first round and "true" in the
    // second.
    for (const auto& c : cases)
        for (int round = 0; round < 2; ++round)
        {
            c.toggle.triggerClick();
            drain();
            // Lets the controller deliver what the click raised, so that the window's on-top state
            // and the editor's tooltip window can be compared right after it.
            p->getController().processGuiUpdate();
            const bool on = c.toggle.getToggleState();
            EXPECT_EQ (stored (c.key), on ? c.whenOn : c.whenOff) << c.key;
            if (c.live)
            {
                EXPECT_EQ (c.live(), on) << c.key;
            }
        }

    page.getSkinCombo().setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_EQ (stored ("KBSkin"), "Dark Keys");
    // Skins count from 1 and combo items from 0, so item 2, "Dark Keys", is skin 3.
    EXPECT_EQ (list.userSettings().keyboardSkin, 3);
    // The flag is still up because processGuiUpdate() has not run since the selection.
    EXPECT_TRUE (p->getController().isUpdateFlagRaised (Flag::flagKeyboardSkin));
    EXPECT_TRUE (page.getStoreMessage().isEmpty());
}

TEST_F (SettingsWindow, KeyboardSkinNamesAndAFileThatCannotBeWritten)
{
    struct Case { const char* stored; int skin; };
    // Stored names match without regard to case, and an unknown or empty name falls back to skin
    // 1, so a damaged setting still gives a usable keyboard.
    for (const auto& c : { Case { "Control Keys", 1 }, Case { "seaboard keys", 2 }, Case { "dark keys", 3 },
                           Case { "Neon", 1 }, Case { "", 1 } })
        EXPECT_EQ (DisplayPage::skinForStoredName (c.stored), c.skin) << c.stored;
    // Skin 1 really is item 0; -1, 0 and 4 lie outside the skins 1 to 3 and fall back to the same
    // item, so the combo never ends up with nothing selected.
    for (int skin : { -1, 0, 1, 4 })
        EXPECT_EQ (DisplayPage::itemIndexForSkin (skin), 0) << skin;

    // A settings file that does not parse is left byte for byte; the page
    // says the choice will not be remembered, and the live value applies.
    auto p = loadedProcessor();
    auto& list = p->getParameterList();
    const juce::String garbage ("not a property list <<");
    // The directory may not exist yet on a fresh test root, and writing the file needs it.
    settingsFile().getParentDirectory().createDirectory();
    settingsFile().replaceWithText (garbage);
    DisplayPage page (nullptr, &*p, &list, &p->getController());
    page.getAnimationToggle().triggerClick();
    drain();
    EXPECT_TRUE (list.userSettings().animationsOff);
    EXPECT_TRUE (page.getStoreMessage().isNotEmpty());
    // The unparsable file must survive: replacing it with a new list holding one key would destroy
    // whatever the user could still recover from it.
    EXPECT_EQ (settingsFile().loadFileAsString(), garbage);
}
TEST_F (SettingsWindow, SystemPageWritesItsParametersAndLocksTheVoiceLimitWhileVoicesSound)
{
    auto p = loadedProcessor();
    auto& list = p->getParameterList();
    auto editor = std::make_unique<OrvoAudioProcessorEditor> (*p);
    clickTab (*editor);
    auto* window = editor->getSettingsWindow();
    ASSERT_NE (window, nullptr);
    auto& page = window->getSystemPage();

    // Sliders write their own row; check boxes send 1.0 on and -1.0 off.
    for (juce::Slider* slider : { (juce::Slider*) &page.getMasterTuneSlider(), (juce::Slider*) &page.getModTimeText() })
    {
        const auto row = dynamic_cast<QNAutomationControl*> (slider)->paramIndex;
        const double target = slider->getMaximum() - 1.0;
        // Guards the check below: if the parameter already had the target value, the test would
        // pass even with a slider that writes nothing.
        ASSERT_NE (list.getParameter (row), (float) target);
        slider->setValue (target, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (list.getParameter (row), (float) target) << QNGRows::of (row);
    }
    for (auto* box : { &page.getPolyBendToggle(), &page.getPedalNoiseToggle(), &page.getAutoModToggle() })
    {
        const auto row = box->paramIndex;
        // On and off are told apart at 0.5, which separates the sent values 1.0 and -1.0 and also
        // takes a 0.0 as off.
        const bool before = list.getParameter (row) > 0.5f;
        box->triggerClick();
        drain();
        EXPECT_NE (list.getParameter (row) > 0.5f, before) << QNGRows::of (row);
        box->triggerClick();
        drain();
        EXPECT_EQ (list.getParameter (row) > 0.5f, before) << QNGRows::of (row);
    }

    // A change made elsewhere shows at the controller's next refresh.
    p->setParameterFromGUI (QNGRow::bendRange, 7.0f, nullptr);
    p->getController().processGuiUpdate();
    drain();
    EXPECT_EQ (page.getBendRangeText().getValue(), 7.0);

    // The voice limit is locked, drag and typing alike, while any voice sounds.
    auto& instrument = p->getInstrument();
    // The count is set by hand in place of playing notes, and refreshLiveFigures() is called
    // directly, so the check depends on neither audio nor a timer.
    instrument.activeVoiceCount = 3;
    page.refreshLiveFigures();
    EXPECT_FALSE (page.getVoiceLimitSlider().isEnabled());
    EXPECT_FALSE (page.getVoiceLimitText().active);
    EXPECT_EQ (page.getVoiceCountLabel().getText(), "3");
    // The lock has to open again by itself once the last voice ends; a page that only ever
    // disabled the controls would fail here.
    instrument.activeVoiceCount = 0;
    page.refreshLiveFigures();
    EXPECT_TRUE (page.getVoiceLimitSlider().isEnabled());
    EXPECT_TRUE (page.getVoiceLimitText().active);
    // The label shows one sum, the instrument's streaming memory plus the pool's usage, through
    // the same formatter that is checked below with fixed numbers.
    EXPECT_EQ (page.getMemoryLabel().getText(),
               SystemPage::formatMemory (instrument.streamMemoryMB.load() + QNSamplePool::getMemoryUsage()));

    // Two decimals are kept even for zero, 12.3449 gives 12.34 and not 12.35, and large values
    // stay in MB without a thousands separator.
    for (const auto& [mb, text] : { std::pair { 12.3449, "12.34MB" }, std::pair { 0.0, "0.00MB" }, std::pair { 1500.5, "1500.50MB" } })
        EXPECT_EQ (SystemPage::formatMemory (mb), text);
}

TEST_F (SettingsWindow, SystemPageFolderNeverShowsAMarkerAndKeepsItsTextWhenTheFolderIsRefused)
{
    // These markers are what a failed key lookup can leave as text; they have to turn into an
    // empty label rather than look like a folder name.
    EXPECT_EQ (SystemPage::folderText ("FileNotFound"), "");
    EXPECT_EQ (SystemPage::folderText ("KeyNotFound"), "");
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // An empty text, a marker, a relative path and an absolute path that doesn't exist give the
    // chooser no usable start, so it opens in the home directory.
    for (const char* shown : { "", "KeyNotFound", "relative/folder", "/no/such/folder/anywhere" })
        EXPECT_EQ (SystemPage::chooserStart (shown), home) << shown;

    auto p = loadedProcessor();
    auto editor = std::make_unique<OrvoAudioProcessorEditor> (*p);
    const auto folder = TempRoot::get().getChildFile ("Samples");
    ASSERT_TRUE (folder.createDirectory());
    // Stored before the tab click because the page fills its folder label when it is opened.
    ASSERT_TRUE (QNProperty::setKey ("inst", LocalAppInfo::getAppCode(), "InstDir", folder.getFullPathName()));
    clickTab (*editor);
    auto& page = editor->getSettingsWindow()->getSystemPage();
    EXPECT_EQ (page.getFolderLabel().getText(), folder.getFullPathName());

    // Choosing the folder already set is refused through the prompt; a
    // cancelled chooser changes nothing.
    uitest::ScriptedPrompt prompt;
    // One scripted answer serves the first Browse click; the second click finds none left, which
    // counts as a cancelled chooser.
    prompt.fileAnswers = { folder };
    page.getBrowseButton().triggerClick();
    drain();
    ASSERT_EQ (prompt.fileRequests.size(), 1u);
    EXPECT_EQ (prompt.fileRequests[0].start, folder);
    EXPECT_EQ (prompt.fileRequests[0].mode, QNPrompt::FileRequest::Mode::folder);
    // The single message is the refusal of the folder already in use.
    EXPECT_EQ (prompt.messages.size(), 1);
    page.getBrowseButton().triggerClick();
    drain();
    EXPECT_EQ (page.getFolderLabel().getText(), folder.getFullPathName());
    EXPECT_EQ (QNProperty::readKey ("inst", LocalAppInfo::getAppCode(), "InstDir").toString(), folder.getFullPathName());
}
TEST_F (SettingsWindow, MidiPageStoresItsSettingsAndSetsTheLiveValues)
{
    auto p = loadedProcessor();
    auto& list = p->getParameterList();
    auto editor = std::make_unique<OrvoAudioProcessorEditor> (*p);
    clickTab (*editor);
    auto& page = editor->getSettingsWindow()->getMidiPage();

    // Export mode: exactly one of the two is on after any click.
    auto& channel = page.getModeButton (0);
    auto& keySwitch = page.getModeButton (1);
    EXPECT_FALSE (channel.getToggleState());
    // With nothing stored, export by key switch ("strman", index 1) is the mode in force.
    EXPECT_TRUE (keySwitch.getToggleState());
    struct Step { juce::Button& clicked; const char* stored; int index; };
    // A click on either button flips the mode instead of choosing the clicked one: "channel"
    // clicked while on goes to "strman", and the key switch button clicked while on goes to
    // "channel".
    for (const auto& step : { Step { channel, "channel", 0 }, Step { channel, "strman", 1 },
                              Step { keySwitch, "channel", 0 }, Step { channel, "strman", 1 } })
    {
        step.clicked.triggerClick();
        drain();
        EXPECT_EQ (stored ("midiExportMode"), step.stored);
        EXPECT_EQ (list.userSettings().midiExportModeIndex, step.index);
        EXPECT_EQ (list.userSettings().midiExportByChannel, step.index == 0);
        EXPECT_NE (channel.getToggleState(), keySwitch.getToggleState());
        EXPECT_EQ (channel.getToggleState(), step.index == 0);
        // The live riffer may be absent; when there is one, its own copy of the mode must have
        // changed with the setting.
        if (list.live().riffer != nullptr)
        {
            EXPECT_EQ (list.live().riffer->exportChannelMode.load(), step.index);
        }
    }

    struct Toggle { juce::Button& box; const char* key; std::function<bool()> live; };
    for (const auto& t : { Toggle { page.getMidiOutToggle(), "midiOut", [&] { return list.userSettings().midiOutEnabled.load(); } },
                           Toggle { page.getMidiGuitarToggle(), "midiZuvazaMode", [&] { return list.userSettings().midiZuvazaEnabled.load(); } } })
        for (int round = 0; round < 2; ++round)
        {
            t.box.triggerClick();
            drain();
            EXPECT_EQ (stored (t.key), t.box.getToggleState() ? "true" : "false");
            EXPECT_EQ (t.live(), t.box.getToggleState()) << t.key;
        }

    // Invert reverses the strings' channels and rewrites all six keys.
    page.getChannelCombo (0).setSelectedId (10, juce::sendNotificationSync);
    EXPECT_EQ (stored ("midiZuvazaChannel6"), "10");
    // Combo ids are MIDI channels from 1 to 16 while the live array counts from 0, so channel 10
    // is held as 9.
    EXPECT_EQ (list.userSettings().midiZuvazaChannels[0].load(), 9);
    page.getInvertButton().triggerClick();
    drain();
    // Before the click the combos read 10, 5, 4, 3, 2, 1, and the click mirrors them. The 10 set
    // above makes the order uneven, so a mere reset to default channels would be noticed.
    const int expected[] = { 1, 2, 3, 4, 5, 10 }; // combo k is string 6 - k
    for (int k = 0; k < 6; ++k)
    {
        EXPECT_EQ (page.getChannelCombo (k).getSelectedId(), expected[k]) << k;
        EXPECT_EQ (list.userSettings().midiZuvazaChannels[(size_t) k].load(), expected[k] - 1) << k;
        // The temporary string lives until the end of the full expression, so the raw pointer
        // stays valid during the call. For k = 0 the key is "midiZuvazaChannel6".
        EXPECT_EQ (stored (("midiZuvazaChannel" + juce::String (6 - k)).toRawUTF8()), juce::String (expected[k])) << k;
    }

    auto& autoOff = page.getAutoOffToggle();
    const bool before = list.getParameter (QNGRow::autoOffVelocity) > 0.5f;
    autoOff.triggerClick();
    drain();
    EXPECT_NE (list.getParameter (QNGRow::autoOffVelocity) > 0.5f, before);

    // A threshold edit reaches the audio thread's hand-off.
    auto& bars = page.getThresholds();
    ASSERT_NE (bars.values, nullptr);
    // An instrument without velocity layers has no thresholds to edit, and then this part is
    // skipped.
    if (! bars.values->empty() && bars.onChange)
    {
        auto changed = *bars.values;
        // Lowers the last threshold by one but not below 1, which keeps the values in ascending
        // order except where it would cross its neighbour.
        changed.back() = juce::jmax (1, changed.back() - 1);
        *bars.values = changed;
        // Writing through the pointer notifies nobody; the callback is what carries the new values
        // on, as after a drag of a bar.
        bars.onChange();
        EXPECT_EQ (list.getLayerThresholds(), changed);
    }
    EXPECT_TRUE (page.getStoreMessage().isEmpty());
}
TEST_F (SettingsWindow, SamplePageCycleModesAndResetAndTheEnvelopeSteps)
{
    auto p = loadedProcessor();
    auto& list = p->getParameterList();
    auto editor = std::make_unique<OrvoAudioProcessorEditor> (*p);
    clickTab (*editor);
    auto& page = editor->getSettingsWindow()->getSamplePage();

    // The buttons always show the one whose index is the cycle mode.
    for (int mode : { 1, 2, 0, 1 })
    {
        // The sequence visits all three modes and comes back to 1, the value that the reset
        // further down must leave alone.
        page.getCycleModeButton (mode).triggerClick();
        drain();
        p->getController().processGuiUpdate();
        EXPECT_FLOAT_EQ (list.getParameter (QNGRow::cycleModeSwitch), (float) mode);
        // Checks the buttons after the controller's refresh, so they have to follow the parameter
        // and exactly one may be lit.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (page.getCycleModeButton (i).getToggleState(), i == mode) << mode << " " << i;
    }

    const bool extra = list.getParameter (QNGRow::cyclePlusTog) > 0.5f;
    page.getExtraCyclesToggle().triggerClick();
    drain();
    p->getController().processGuiUpdate();
    EXPECT_NE (list.getParameter (QNGRow::cyclePlusTog) > 0.5f, extra);
    EXPECT_NE (page.getExtraCyclesToggle().getToggleState(), extra);

    // Reset starts every rotation again and changes no parameter.
    auto* pool = p->getInstrument().audioModule.samplePool;
    ASSERT_NE (pool, nullptr);
    // Puts a non-zero count into each cycle group first; with counters already at 0 the reset
    // could do nothing and still pass.
    for (auto& g : pool->groups)
        for (auto& c : g->cycleGroups)
            c->counter.store (3);
    page.getCycleResetButton().triggerClick();
    drain();
    for (auto& g : pool->groups)
        for (auto& c : g->cycleGroups)
            EXPECT_EQ (c->counter.load(), 0);
    EXPECT_FLOAT_EQ (list.getParameter (QNGRow::cycleModeSwitch), 1.0f);

    // Sustain types in tenths of a dB, the times in whole milliseconds.
    auto& curve = page.getEnvelope();
    ASSERT_EQ (curve.valueSliders.size(), 5);
    // Slider 3 is the sustain level, the one envelope value that is not a time.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (curve.valueSliders[i]->getTextValueSuffix(), i == 3 ? "db" : "ms") << i;
    EXPECT_DOUBLE_EQ (curve.valueSliders[3]->getInterval(), 0.1);
}
TEST_F (SettingsWindow, RifferPageStoresItsSettingsAndRaisesTheRepaintOnlyWithAnEditor)
{
    auto p = loadedProcessor();
    auto& list = p->getParameterList();
    // The controller belongs to the processor and so outlives the editor in the block below; the
    // same one is used again by the page built without an editor.
    auto& controller = p->getController();
    {
        auto editor = std::make_unique<OrvoAudioProcessorEditor> (*p);
        clickTab (*editor);
        auto& page = editor->getSettingsWindow()->getRifferPage();

        struct Toggle { juce::Button& box; const char* key; std::function<bool()> live; };
        // A missing riffer counts as agreeing only while the toggle is on, since the setting
        // itself is tested first; with one present, both have to be true.
        const Toggle toggles[] = {
            { page.getExportHumanisationToggle(), "riffDoesExportHum",
              [&] { return list.userSettings().riffExportHumanise && (list.live().riffer == nullptr || list.live().riffer->exportHumanise.load()); } },
            { page.getExportStringForceToggle(), "riffDoesExportStrF",
              [&] { return list.userSettings().riffExportStringForce && (list.live().riffer == nullptr || list.live().riffer->exportStringForce.load()); } },
            { page.getAutoScrollToggle(), "riffAutoScroll", [&] { return list.userSettings().riffAutoScrollEnabled; } },
        };
        for (const auto& t : toggles)
            for (int round = 0; round < 2; ++round)
            {
                t.box.triggerClick();
                drain();
                EXPECT_EQ (stored (t.key), t.box.getToggleState() ? "true" : "false");
                EXPECT_EQ (t.live(), t.box.getToggleState()) << t.key;
            }

        // Taking a flag also lowers it, so a repaint request left from earlier can't be mistaken
        // for the one that the next selection should raise.
        controller.takeUpdateFlag (Flag::flagRiffPage);
        page.getNoteDisplayCombo().setSelectedItemIndex (5, juce::sendNotificationSync);
        EXPECT_EQ (stored ("riffNoteDisp"), "Off Velocity");
        EXPECT_EQ (list.userSettings().riffNoteDisplay, 5);
        EXPECT_TRUE (controller.takeUpdateFlag (Flag::flagRiffPage));

        auto& metronome = page.getMetronomeCombo();
        ASSERT_EQ (metronome.getNumItems(), 1);
        EXPECT_EQ (metronome.getItemText (0), "Slap");
        p->setParameterFromGUI (QNGRow::rMetronomeSnd, 0.0f, nullptr);
        // The combo has one item, and selecting an item that is already selected sends no
        // notification. Clearing the selection silently makes the next line a real change.
        metronome.setSelectedItemIndex (-1, juce::dontSendNotification);
        metronome.setSelectedItemIndex (0, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (list.getParameter (QNGRow::rMetronomeSnd), 0.0f);

        page.getSwingText().setValue (33.0, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (list.getParameter (QNGRow::rSwing), 33.0f);
    }

    // Without an editor the key and the index change, and no flag is raised.
    RifferPage page (nullptr, &*p, &list, &controller);
    controller.takeUpdateFlag (Flag::flagRiffPage);
    // The new page starts from the choice made in the window that has since closed, so index 5
    // carries over.
    EXPECT_EQ (page.getNoteDisplayCombo().getSelectedItemIndex(), 5);
    page.getNoteDisplayCombo().setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_EQ (stored ("riffNoteDisp"), "Pitch & Fret");
    EXPECT_EQ (list.userSettings().riffNoteDisplay, 2);
    EXPECT_FALSE (controller.takeUpdateFlag (Flag::flagRiffPage));
}
TEST_F (SettingsWindow, AboutPageOpensItsLinksAndShowsTheCheckWhenItArrives)
{
    std::vector<juce::String> opened;
    auto& opener = AboutPage::urlOpener();
    // The opener is shared by the pages and held here by reference, so assigning to it redirects
    // their links; the copy keeps the real one for the end.
    const auto realOpener = opener;
    // Records the address and reports success, so no browser starts during the test. The argument
    // false leaves query parameters out of the text, here and in the comparisons.
    opener = [&opened] (const juce::URL& url) { opened.push_back (url.toString (false)); return true; };

    auto p = loadedProcessor();
    AboutPage page (nullptr, &*p, &p->getParameterList());
    for (int link = AboutPage::makerSite; link < AboutPage::account; ++link)
    {
        page.getLinkButton ((AboutPage::Link) link).triggerClick();
        drain();
        // Link values start at 0 and rise by one, so after link n there must be n + 1 addresses; a
        // click that opens nothing or opens twice is caught at once.
        ASSERT_EQ (opened.size(), (size_t) link + 1);
        EXPECT_EQ (opened.back(), AboutPage::addressOf ((AboutPage::Link) link).toString (false));
        EXPECT_TRUE (opened.back().startsWith ("https://"));
        EXPECT_TRUE (AboutPage::addressOf ((AboutPage::Link) link).getDomain().endsWith (".example")) << link;
    }
    for (const char* refused : { "file:///etc/passwd", "javascript:alert(1)", "ftp://norvik.example/", "https://" })
        EXPECT_FALSE (AboutPage::openLink (juce::URL (refused))) << refused;
    opened.clear();

    // The answer reaches a page that is already open; only "newer" opens the account page.
    AboutPage::publishUpdateResult (false);
    // No drain is needed before this check: publishing updates the open page's button within the
    // call.
    EXPECT_EQ (page.getUpdateButton().getButtonText(), juce::translate ("AlreadyUpdate"));
    page.getUpdateButton().triggerClick();
    drain();
    EXPECT_TRUE (opened.empty());
    AboutPage::publishUpdateResult (true);
    EXPECT_EQ (page.getUpdateButton().getButtonText(), juce::translate ("NeedUpdate"));
    page.getUpdateButton().triggerClick();
    drain();
    ASSERT_EQ (opened.size(), 1u);
    EXPECT_EQ (opened[0], AboutPage::addressOf (AboutPage::account).toString (false));

    // A page built after the answer came shows it too, so the result has to be kept outside the
    // pages and not just sent to those open at the time.
    AboutPage later (nullptr, &*p, &p->getParameterList());
    EXPECT_EQ (later.getUpdateButton().getButtonText(), juce::translate ("NeedUpdate"));
    // The recording function refers to a vector local to this test, so it must not stay installed
    // after the vector is gone.
    opener = realOpener;
}
} // namespace
