// The real main window under an X server (Xvfb): sizes of the window and of
// its parts at each stage, X screenshots of the whole screen (the plug-in
// editor is an X window of its own), kept as PNG files and checked for
// content. Run through xvfb-run; the pictures go to QUADREL_SHOTS_DIR.

#include "quadrel/QuadrelTestSupport.h"
#include "QuadrelTestPaths.h"
#include "QNFileChooserWindow.h"
#include "QNHostPrompts.h"
#include "PluginsThumbnailView.h"
#include "QuadrelMainWindow.h"
#include "TopLevelWindowLog.h"
#include "XChildWindows.h"
#include "XScreenshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace quadrel;
using namespace quadrel::test;

namespace
{
juce::File shotsFolder()
{
    const char* dir = std::getenv ("QUADREL_SHOTS_DIR");
    juce::File folder = dir != nullptr ? juce::File (dir) : juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("quadrel-gui-shots");
    folder.createDirectory();
    return folder;
}

/** Takes an X screenshot of the whole screen, keeps it as name.png and returns it. */
juce::Image screenshot (const juce::String& name)
{
    const auto image = grabXScreen();
    const auto png = shotsFolder().getChildFile (name + ".png");
    png.deleteFile();
    if (image.isValid())
        if (auto out = png.createOutputStream())
            juce::PNGImageFormat().writeImageToStream (image, *out);
    return image;
}

/** The number of distinct colours inside area, on a coarse grid. */
int distinctColours (const juce::Image& image, juce::Rectangle<int> area)
{
    std::set<juce::uint32> colours;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); y += 3)
        for (int x = area.getX(); x < area.getRight(); x += 3)
            colours.insert (image.getPixelAt (x, y).getARGB());
    return (int) colours.size();
}

/** Screenshots until area shows at least minColours colours (the X server
    may not have drawn the latest paint yet), at most a few times. */
juce::Image settledShot (const juce::String& name, juce::Rectangle<int> area, int minColours)
{
    juce::Image shot;
    for (int attempt = 0; attempt < 6; ++attempt)
    {
        shot = screenshot (name);
        if (distinctColours (shot, area) > minColours)
            break;
        pumpFor (250);
    }
    return shot;
}

juce::Component* byId (juce::Component& root, const juce::String& id)
{
    if (root.getComponentID() == id)
        return &root;
    for (auto* child : root.getChildren())
        if (auto* found = byId (*child, id))
            return found;
    return nullptr;
}

/** Bounds of a component by ID, relative to another. */
juce::Rectangle<int> boundsOf (juce::Component& root, const juce::String& id)
{
    auto* c = byId (root, id);
    return c == nullptr ? juce::Rectangle<int>() : root.getLocalArea (c->getParentComponent(), c->getBounds());
}

/** Counts command invocations. */
struct CommandSpy : juce::ApplicationCommandManagerListener
{
    void applicationCommandInvoked (const juce::ApplicationCommandTarget::InvocationInfo& info) override { ids.add (info.commandID); }
    void applicationCommandListChanged() override {}
    juce::Array<juce::CommandID> ids;
};

class QuadrelGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TempRoot::clear();
        const juce::File binary (QUADREL_TEST_TONE_BINARY);
        ASSERT_TRUE (binary.existsAsFile());
        const auto plugins = TempRoot::get().getChildFile ("plugins");
        for (auto [file, name] : { std::pair { "AZC.vst", "Norvik Cedar" }, std::pair { "AZS.vst", "Norvik Spruce" },
                                   std::pair { "EZA.vst", "Norvik Amberline" }, std::pair { "MTI.vst", "Norvik Iron" } })
            bundles.add (makeBundle (plugins, file, makePlist (name), binary).getFullPathName());
        writePluginsPath (plugins.getFullPathName());
        QNHostMainComponent::getSettingsFolder().createDirectory();
        juce::PropertiesFile audio (QNHostMainComponent::getAudioSettingsOptions());
        auto setup = juce::parseXML ("<DEVICESETUP deviceType=\"Null\" audioOutputDeviceName=\"Null Output\"/>");
        audio.setValue ("audioSetup", setup.get());
        ASSERT_TRUE (audio.saveIfNeeded());
        settings.setStorageParameters (QNHostMainComponent::getHostSettingsOptions());
    }

    void TearDown() override
    {
        window.reset();
        menu.reset();
        ::unsetenv ("QUADREL_TONE_EDITOR");
    }

    /** Opens the window and waits for the scan to list that many plug-ins. */
    void open (int installed = 4)
    {
        menu = std::make_unique<QNMenuBarModel> (commands);
        window = std::make_unique<QuadrelMainWindow> (settings, commands, menu.get());
        ASSERT_TRUE (pumpUntil ([&] { return window->isOnDesktop() && window->getPeer() != nullptr; }));
        ASSERT_TRUE (pumpUntil ([&] { return host().pluginManager.getLists()->pluginPaths.size() == installed; }));
        pumpFor (300);
    }

    QNHostMainComponent& host() { return window->getHost(); }

    bool load (int bundle)
    {
        if (! host().insertPlugin (bundles[bundle]))
            return false;
        if (! pumpUntil ([&] { return ! host().isLoading(); }))
            return false;
        pumpFor (400); // the page adds the editor 250 ms after the layout
        return host().editorPanel->getEditor() != nullptr;
    }

    juce::Rectangle<int> windowArea() const { return window->getScreenBounds(); }
    static constexpr int bar = QuadrelMainWindow::menuBarHeight;

    juce::ApplicationProperties settings;
    juce::ApplicationCommandManager commands;
    std::unique_ptr<QNMenuBarModel> menu;
    std::unique_ptr<QuadrelMainWindow> window;
    juce::StringArray bundles;
};

TEST_F (QuadrelGui, StartUpLoadedEditorPagesAndHiddenRows)
{
    open();
    EXPECT_EQ (window->getWidth(), 1569);
    EXPECT_EQ (window->getHeight(), 742 + bar);
    auto& content = host();
    EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, bar, 1569, 742));
    EXPECT_EQ (boundsOf (content, "topBar"), juce::Rectangle<int> (0, 0, 1569, 36));
    EXPECT_EQ (boundsOf (content, "browser"), juce::Rectangle<int> (4, 38, 296, 700));
    EXPECT_EQ (boundsOf (content, "editorPanel"), juce::Rectangle<int> (303, 38, 1262, 610));
    EXPECT_EQ (boundsOf (content, "infoRow"), juce::Rectangle<int> (303, 651, 648, 87));
    EXPECT_EQ (boundsOf (content, "keyboard"), juce::Rectangle<int> (952, 651, 613, 87));
    EXPECT_EQ (boundsOf (content, "recordButton"), juce::Rectangle<int> (1569 - 36 - 66, 3, 32, 32));
    EXPECT_EQ (boundsOf (content, "keyA"), juce::Rectangle<int> (952 + 67, 651 + 46, 33, 34));

    auto shot = settledShot ("startup", windowArea(), 40);
    ASSERT_TRUE (shot.isValid());
    EXPECT_GT (distinctColours (shot, windowArea()), 40);

    // A loaded editor: the window follows its size, the editor sits centred in the page.
    ASSERT_TRUE (load (0));
    EXPECT_EQ (window->getWidth(), 900 + 14 + 7 + 296);
    EXPECT_EQ (window->getHeight(), 500 - 9 + 151 + bar);
    const auto page = boundsOf (content, "editorPanel");
    EXPECT_EQ (page, juce::Rectangle<int> (303, 38, 910, 510));
    auto* editor = content.editorPanel->getEditor();
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (5, 5, 900, 500));
    EXPECT_TRUE (editor->isShowing());
    const auto editorOnScreen = editor->getScreenBounds();
    shot = settledShot ("editor", editorOnScreen, 20);
    EXPECT_GT (distinctColours (shot, editorOnScreen), 20); // the editor's own drawing is on screen
    EXPECT_GT (distinctColours (shot, boundsOf (content, "infoRow") + content.getScreenPosition()), 4);

    // The list view.
    content.browser->listTab->triggerClick();
    pumpFor (200);
    shot = settledShot ("list", content.browser->getScreenBounds(), 10);
    EXPECT_GT (distinctColours (shot, content.browser->getScreenBounds()), 10);

    // The settings page.
    content.topBar->tabButtons[1]->triggerClick();
    pumpFor (300);
    EXPECT_TRUE (content.settingsPage->isShowing());
    EXPECT_FALSE (editor->isShowing());
    const auto settingsPage = boundsOf (content, "settingsPage");
    EXPECT_EQ (boundsOf (content, "audioTypeBox").getX() - settingsPage.getX(),
               settingsPage.getWidth() - settingsPage.getWidth() / 2 + (settingsPage.getWidth() / 2 > 470 ? (settingsPage.getWidth() / 2 - 470) / 2 : 0) + 96);
    shot = settledShot ("settings", content.settingsPage->getScreenBounds(), 10);
    EXPECT_GT (distinctColours (shot, content.settingsPage->getScreenBounds()), 10);
    content.topBar->tabButtons[0]->triggerClick();
    pumpFor (300);

    // Browser and info row hidden: the window shrinks to the editor.
    content.topBar->browserToggle->triggerClick();
    pumpFor (300);
    content.topBar->keyboardToggle->triggerClick();
    pumpFor (600);
    EXPECT_EQ (window->getWidth(), 900 + 14 + 7);
    EXPECT_EQ (window->getHeight(), 500 - 9 + 62 + bar);
    EXPECT_FALSE (content.keyboard->isVisible());
    shot = settledShot ("hidden", windowArea(), 20);
    EXPECT_GT (distinctColours (shot, windowArea()), 20);
}

/** The chooser window on the screen, if one is. */
QNFileChooserWindow* shownChooser()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* w = dynamic_cast<QNFileChooserWindow*> (desktop.getComponent (i)); w != nullptr && w->isVisible())
            return w;
    return nullptr;
}

// Where the desktop has no dialog of its own, files and folders are chosen in
// our chooser window (JUCE's would overrun on some file names): a take is
// saved where it says, and the plug-ins folder is the one it chooses.
TEST_F (QuadrelGui, WithoutADesktopDialogOurChooserWindowAsksAndAnswers)
{
    QNHostPrompts::setPlatformDialogAvailable (false);
    struct Restore
    {
        ~Restore() { QNHostPrompts::setPlatformDialogAvailable (std::nullopt); }
    } restore;
    open();
    ASSERT_TRUE (load (0));

    // A take, stopped, is offered for saving.
    auto& record = *host().topBar->recordButton;
    record.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return host().player.recorder.getWritePosition() > 0; }));
    record.triggerClick();
    ASSERT_TRUE (pumpUntil ([] { return shownChooser() != nullptr; }));
    auto* saving = shownChooser();
    EXPECT_EQ (saving->getName(), "Save recording");
    auto& browser = saving->getBrowser();
    EXPECT_TRUE (browser.getNewFolderButton().isVisible());
    browser.setRoot (TempRoot::get());
    browser.getNameBox().setText ("take.wav", true);
    pumpFor (200);
    const auto area = saving->getScreenBounds();
    auto shot = settledShot ("chooser-save", area, 10);
    EXPECT_GT (distinctColours (shot, area), 10);

    // Saved into a folder made there and then (the name asked in a message
    // box with a text field).
    browser.getNewFolderButton().triggerClick();
    juce::AlertWindow* question = nullptr;
    ASSERT_TRUE (pumpUntil ([&] { return (question = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent())) != nullptr; }));
    pumpFor (200);
    shot = settledShot ("chooser-new-folder", question->getScreenBounds(), 5);
    juce::TextEditor* field = nullptr;
    for (auto* child : question->getChildren())
        if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
            field = editor;
    ASSERT_NE (field, nullptr);
    field->setText ("Takes");
    question->exitModalState (1);
    ASSERT_TRUE (pumpUntil ([&] { return browser.getRoot() == TempRoot::get().getChildFile ("Takes"); }));
    browser.getNameBox().setText ("take.wav", true);
    browser.getOkButton().triggerClick();
    const auto take = TempRoot::get().getChildFile ("Takes/take.wav");
    ASSERT_TRUE (pumpUntil ([&] { return take.existsAsFile() && shownChooser() == nullptr; }));
    EXPECT_GT (take.getSize(), 44);

    // The plug-ins folder, chosen from the settings page.
    const auto other = TempRoot::get().getChildFile ("Other");
    other.createDirectory();
    host().settingsPage->pluginsPathButton->triggerClick();
    ASSERT_TRUE (pumpUntil ([] { return shownChooser() != nullptr; }));
    auto& folders = shownChooser()->getBrowser();
    EXPECT_EQ (folders.getRoot(), TempRoot::get().getChildFile ("plugins"));
    folders.goUp();
    folders.selectRow (folders.getListedFiles().indexOf (other));
    folders.getOkButton().triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { return host().pluginManager.getPluginsPath() == other.getFullPathName(); }));
    EXPECT_EQ (shownChooser(), nullptr);

    // A chooser still open when the main window goes (the application quits
    // under it) goes with it, unanswered: left for the program's exit, it
    // crashed there, deleted after the desktop it was on.
    host().settingsPage->pluginsPathButton->triggerClick();
    ASSERT_TRUE (pumpUntil ([] { return shownChooser() != nullptr; }));
    window.reset();
    pumpFor (100);
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        EXPECT_EQ (dynamic_cast<QNFileChooserWindow*> (desktop.getComponent (i)), nullptr);
}

/** The real dialogs, with the messages they show written down. */
struct RecordedPrompts : QNHostPrompts
{
    RecordedPrompts()
    {
        setPlatformDialogAvailable (false); // our chooser window, whatever the machine has
        setCurrent (this);
    }
    ~RecordedPrompts() override
    {
        setCurrent (nullptr);
        setPlatformDialogAvailable (std::nullopt);
    }
    void chooseSaveFile (const juce::String& title, const juce::String& pattern, std::function<void (const juce::File&)> done) override
    {
        getDefault().chooseSaveFile (title, pattern, std::move (done));
    }
    void chooseFolder (const juce::String& title, const juce::File& start, std::function<void (const juce::File&)> done) override
    {
        getDefault().chooseFolder (title, start, std::move (done));
    }
    void showMessage (const juce::String& title, const juce::String& message, std::function<void()> dismissed) override
    {
        messages.add (title + ": " + message);
        getDefault().showMessage (title, message, std::move (dismissed));
    }
    void closeChoosers() override { getDefault().closeChoosers(); }

    juce::StringArray messages;
};

/** The message box on the screen, if one is. */
juce::AlertWindow* shownMessage()
{
    return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
}

/** Types text into the chooser's name box and presses Return there, once. */
void typeIntoChooser (QNFileChooserWindow& chooser, const juce::String& text)
{
    auto& name = chooser.getBrowser().getNameBox();
    name.grabKeyboardFocus();
    name.setText (text, true);
    name.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
}

// A take whose save fails is kept: the message names the file the user chose,
// and once it is read the save dialog comes back for the same take, which a
// path typed with one Return and no extension then saves as a WAV file, byte
// for byte what saving it at once writes.
TEST_F (QuadrelGui, AFailedSaveKeepsTheTakeAndAsksAgain)
{
    RecordedPrompts prompts;
    open();
    ASSERT_TRUE (load (0));

    auto& record = *host().topBar->recordButton;
    record.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return host().player.recorder.getWritePosition() >= 44100 / 4; }));
    record.triggerClick();
    ASSERT_TRUE (pumpUntil ([] { return shownChooser() != nullptr; }));
    const auto atOnce = TempRoot::get().getChildFile ("at-once.wav");
    ASSERT_TRUE (host().player.recorder.writeWav (atOnce).wasOk());

    // A folder nobody may write in (root included).
    typeIntoChooser (*shownChooser(), "/proc/take");
    ASSERT_TRUE (pumpUntil ([] { return shownMessage() != nullptr; }));
    ASSERT_EQ (prompts.messages.size(), 1);
    EXPECT_TRUE (prompts.messages[0].startsWith ("Couldn't save recording: ")) << prompts.messages[0];
    EXPECT_TRUE (prompts.messages[0].contains ("\"/proc/take.wav\"")) << prompts.messages[0];
    EXPECT_FALSE (prompts.messages[0].contains ("temp")) << prompts.messages[0];
    pumpFor (200);
    settledShot ("save-failed", shownMessage()->getScreenBounds(), 3);
    EXPECT_EQ (shownChooser(), nullptr) << "the message comes first";

    // Closing the message brings the dialog back; the take is saved elsewhere.
    static_cast<juce::Component*> (shownMessage())->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (pumpUntil ([] { return shownChooser() != nullptr && shownMessage() == nullptr; }));
    EXPECT_EQ (shownChooser()->getName(), "Save recording");
    const auto folder = TempRoot::get().getChildFile ("Takes");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    typeIntoChooser (*shownChooser(), folder.getChildFile ("second try").getFullPathName());
    const auto saved = folder.getChildFile ("second try.wav");
    ASSERT_TRUE (pumpUntil ([&] { return saved.existsAsFile() && shownChooser() == nullptr; }));
    EXPECT_FALSE (folder.getChildFile ("second try").exists());
    EXPECT_EQ (prompts.messages.size(), 1);
    juce::MemoryBlock savedBytes, atOnceBytes;
    ASSERT_TRUE (saved.loadFileAsData (savedBytes) && atOnce.loadFileAsData (atOnceBytes));
    EXPECT_GT (atOnceBytes.getSize(), 44u + 4u * 44100u / 4u);
    EXPECT_TRUE (savedBytes == atOnceBytes);
}

// A bundle of the maker's that is broken (a damaged property list, no
// binary) shows as found but unusable, not as a product to buy: its tile sits
// under its own caption, dimmed, with the reason as its tooltip (the
// end-to-end script rests the pointer on one).
TEST_F (QuadrelGui, BrokenBundlesShowAsFoundButUnusableWithTheReason)
{
    const auto plugins = TempRoot::get().getChildFile ("plugins");
    makeBundle (plugins, "EZH.vst", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleName</key><str",
                juce::File (QUADREL_TEST_TONE_BINARY));
    makeBundle (plugins, "MTD.vst", makePlist ("Norvik Drop"), {}, false);
    open();

    const auto lists = host().pluginManager.getLists();
    for (const char* product : { "Norvik Hollow", "Norvik Drop" })
        for (const auto& group : lists->notInstalledGroups)
            for (const auto& pair : group.plugins)
                EXPECT_NE (pair.first, product) << "listed as not installed";

    auto* view = dynamic_cast<PluginsThumbnailView*> (host().browser->getView());
    ASSERT_NE (view, nullptr);
    std::map<juce::String, PluginItem*> unusable;
    for (auto* group : view->unusableGroups)
        for (auto* entry : group->entries)
            unusable[entry->displayText] = entry;
    ASSERT_EQ (unusable.size(), 2u);
    EXPECT_TRUE (unusable["Hollow"]->getTooltip().contains ("EZH.vst")) << unusable["Hollow"]->getTooltip();
    EXPECT_TRUE (unusable["Drop"]->getTooltip().contains ("no MTD.so")) << unusable["Drop"]->getTooltip();
    ASSERT_FALSE (view->notInstalledGroups.isEmpty());
    EXPECT_LT (view->unusableGroups.getLast()->getBottom(), view->notInstalledGroups[0]->getY());

    // The entry that says why: the section scrolled into view.
    auto* tile = unusable["Drop"];
    host().browser->viewport.setViewPosition (0, view->getLocalArea (tile, tile->getLocalBounds()).getY() - 200);
    pumpFor (100);
    settledShot ("unusable", host().browser->getScreenBounds(), 10);
}

// A load that fails leaves nothing loaded (the previous plug-in went first),
// and the window says so: no tile keeps the frame of the current plug-in and
// the info row names no product, as on the screen.
TEST_F (QuadrelGui, AFailedLoadShowsNothingLoaded)
{
    const auto broken = makeBundle (TempRoot::get().getChildFile ("plugins"), "EZS.vst", makePlist ("Norvik Sunburst"));
    open (5);
    ASSERT_TRUE (host().pluginManager.getLists()->pluginPaths.contains (broken.getFullPathName()));
    host().onLoadProblem = [] (const juce::String&, const juce::String&) {};
    ASSERT_TRUE (load (0));
    auto* view = dynamic_cast<PluginsThumbnailView*> (host().browser->getView());
    ASSERT_NE (view, nullptr);
    const auto tileOf = [&] (const juce::String& path) -> PluginItem* {
        for (auto* group : view->groups)
            for (auto* entry : group->entries)
                if (entry->filePath == path)
                    return entry;
        return nullptr;
    };
    auto* cedar = tileOf (bundles[0]);
    auto* sunburst = tileOf (broken.getFullPathName());
    ASSERT_TRUE (cedar != nullptr && sunburst != nullptr);
    const auto frameColour = [] (const juce::Image& shot, const PluginItem& tile) {
        return shot.getPixelAt (tile.getScreenX(), tile.getScreenBounds().getCentreY()).getARGB();
    };
    auto shot = settledShot ("loaded", windowArea(), 20);
    EXPECT_EQ (frameColour (shot, *cedar), 0xff00b0ecu) << "the loaded plug-in's tile is framed";
    EXPECT_TRUE (host().infoRow->productName.isNotEmpty());

    ASSERT_TRUE (host().insertPlugin (broken.getFullPathName()));
    ASSERT_TRUE (pumpUntil ([&] { return ! host().isLoading(); }));
    pumpFor (300);
    EXPECT_EQ (host().getPluginInstance(), nullptr);
    EXPECT_FALSE (cedar->isCurrent());
    EXPECT_FALSE (sunburst->isCurrent());
    EXPECT_TRUE (host().infoRow->productName.isEmpty());
    EXPECT_TRUE (host().infoRow->pageButton.getBounds().isEmpty());
    const auto row = host().infoRow->getScreenBounds();
    shot = settledShot ("load-failed", windowArea(), 20);
    EXPECT_NE (frameColour (shot, *sunburst), 0xff00b0ecu);
    EXPECT_NE (frameColour (shot, *cedar), 0xff00b0ecu);
    // Frame, face and icon only: no product name, description or link.
    EXPECT_LE (distinctColours (shot, row.withTrimmedLeft (50).reduced (4)), 1);
}

// The host's own look where JUCE's showed through: the info row's link has
// room for its whole text, message boxes wear the host's dark skin, and the
// MIDI input list scrolls no sideways and says when it has no input.
TEST_F (QuadrelGui, LinkMessagesAndMidiListInTheHostsLook)
{
    open();
    ASSERT_TRUE (load (0));
    auto& link = host().infoRow->pageButton;
    EXPECT_EQ (link.getButtonText(), "Product Page>>");
    EXPECT_GE (link.getWidth(), (int) std::ceil (link.font.getStringWidthFloat (link.getButtonText())));
    EXPECT_LE (link.getRight(), host().infoRow->getWidth());
    settledShot ("info-link", host().infoRow->getScreenBounds(), 4);

    QNHostPrompts::getDefault().showMessage ("Couldn't save recording", "A message in the host's look.");
    juce::AlertWindow* box = nullptr;
    ASSERT_TRUE (pumpUntil ([&] { return (box = shownMessage()) != nullptr && box->isShowing(); }));
    pumpFor (200);
    const auto area = box->getScreenBounds();
    auto shot = settledShot ("message-box", area, 3);
    EXPECT_EQ (shot.getPixelAt (area.getRight() - 8, area.getCentreY()).getARGB(), 0xff3c3c3cu);
    static_cast<juce::Component*> (box)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (pumpUntil ([] { return shownMessage() == nullptr; }));

    host().topBar->tabButtons[1]->triggerClick();
    pumpFor (300);
    auto& midi = *host().settingsPage->midiDevicesSelector;
    EXPECT_FALSE (midi.table.getHorizontalScrollBar().isVisible());
    if (midi.getNumRows() == 0) // the machine has no MIDI input
    {
        const auto list = midi.getScreenBounds().reduced (4);
        shot = settledShot ("midi-empty", list, 1);
        EXPECT_GT (distinctColours (shot, list), 1) << "no hint in the empty list";
    }
}

// The main window comes up as one native window, mapped once: each one built
// and taken down again on the way would flash on the screen, and a tool that
// looks the window up meanwhile would find it gone.
TEST_F (QuadrelGui, StartsAsOneNativeWindowMappedOnce)
{
    TopLevelWindowLog log;
    open();
    const auto handle = (std::uint64_t) (juce::pointer_sized_uint) window->getPeer()->getNativeHandle();
    const auto has = [] (const std::vector<std::uint64_t>& list, std::uint64_t w) { return std::find (list.begin(), list.end(), w) != list.end(); };
    ASSERT_TRUE (pumpUntil ([&] { log.update(); return has (log.mapped, handle); }, 5000));
    pumpFor (200);
    log.update();
    int replaced = 0;
    for (auto w : log.created)
        replaced += has (log.destroyed, w) ? 1 : 0;
    EXPECT_EQ (replaced, 0) << log.created.size() << " top-level windows made";
    EXPECT_EQ (log.mapped, std::vector<std::uint64_t> { handle });
    EXPECT_TRUE (has (log.created, handle));
}

TEST_F (QuadrelGui, OversizedEditorGrowsThePage)
{
    ::setenv ("QUADREL_TONE_EDITOR", "large", 1);
    open();
    ASSERT_TRUE (load (2));
    EXPECT_EQ (window->getWidth(), 1400 + 14 + 7 + 296);
    EXPECT_EQ (window->getHeight(), 700 - 9 + 151 + bar);
    auto* editor = host().editorPanel->getEditor();
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (5, 5, 1400, 700));
    const auto shot = settledShot ("oversized", editor->getScreenBounds(), 20);
    EXPECT_GT (distinctColours (shot, editor->getScreenBounds()), 20);
}

// A plug-in whose editor runs on its own thread may put its window back in
// the parent's corner after the host placed it: the page moves it back under
// the editor, where a click or a drop on the page lands.
TEST_F (QuadrelGui, EditorWindowPutInTheCornerByThePlugInReturnsToThePage)
{
    open();
    ASSERT_TRUE (load (0));
    auto* editor = host().editorPanel->getEditor();
    auto* peer = window->getPeer();
    ASSERT_TRUE (peer != nullptr);
    const auto wanted = window->getLocalArea (editor, editor->getLocalBounds());
    const auto onPage = [&] {
        const auto children = xChildWindowBounds (peer->getNativeHandle());
        return std::find (children.begin(), children.end(), wanted) != children.end();
    };
    ASSERT_TRUE (pumpUntil (onPage));

    xMoveChildWindows (peer->getNativeHandle(), 0, 0);
    ASSERT_FALSE (onPage());
    EXPECT_TRUE (pumpUntil (onPage));
}

TEST_F (QuadrelGui, MaximiseRestoresAndQuitKeyReachesTheCommand)
{
    open();
    const auto before = window->getBounds();
    window->maximiseButtonPressed();
    pumpFor (100);
    EXPECT_TRUE (window->isMaximised());
    EXPECT_EQ (window->getWidth(), juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.getWidth());
    window->maximiseButtonPressed();
    pumpFor (100);
    EXPECT_EQ (window->getBounds(), before);

    // Ctrl+Q with keyboard input on still reaches the quit command.
    CommandSpy spy;
    commands.addListener (&spy);
    host().keyboard->inputToggle->triggerClick();
    pumpFor (50);
    const juce::KeyPress quitKey ('q', juce::ModifierKeys::commandModifier, 0);
    EXPECT_FALSE (host().keyPressed (quitKey, &host()));
    EXPECT_TRUE (commands.getKeyMappings()->keyPressed (quitKey, window.get()));
    pumpFor (50);
    commands.removeListener (&spy);
    EXPECT_TRUE (spy.ids.contains (QuadrelMainWindow::quitCommandID));

    // The menu.
    EXPECT_EQ (menu->getMenuBarNames(), juce::StringArray ("File(F)"));
    const auto items = menu->getMenuForIndex (0, "File(F)");
    juce::PopupMenu::MenuItemIterator it (items);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().text, "Quit");
    EXPECT_EQ (it.getItem().itemID, QuadrelMainWindow::quitCommandID);
}
} // namespace
