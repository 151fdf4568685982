// The host's visible parts working together: the window sizes the hub
// computes, the plug-in page holding a loaded editor, page switching, drops,
// the take that a reconfiguration ends, the info row's link, the keyboard's
// notes and the settings page's device changes.

#include "QuadrelTestSupport.h"
#include "QuadrelTestPaths.h"
#include "UpdateStubServer.h"
#include "support/ScriptedPrompts.h"

#include "MidiDeviceItem.h"
#include "QNPropertyV3.h"
#include "QNUrlOpener.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace quadrel;
using namespace quadrel::test;

namespace
{
// Gives each test a cleared folder with two plug-in bundles and a host that has finished listing
// them. The bundles share one binary and differ in file name and in the product name in their
// plist. A test calls startHost first and then, if it needs a plug-in, load.
class HostWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TempRoot::clear();
        const juce::File binary (QUADREL_TEST_TONE_BINARY);
        ASSERT_TRUE (binary.existsAsFile());
        plugins = TempRoot::get().getChildFile ("plugins");
        cedar = makeBundle (plugins, "AZC.vst", makePlist ("Norvik Cedar"), binary);
        spruce = makeBundle (plugins, "AZS.vst", makePlist ("Norvik Spruce"), binary);
        // The path is stored before any host is created, because startHost waits for a new host to
        // list the two bundles without being told where they are.
        writePluginsPath (plugins.getFullPathName());

        ASSERT_TRUE (useNullAudioDevice());
        settings.setStorageParameters (QNHostMainComponent::getHostSettingsOptions());
    }

    // An environment variable outlives the test that set it, so without this the editor choice
    // would carry over into later tests in the same process.
    void TearDown() override { ::unsetenv ("QUADREL_TONE_EDITOR"); }

    std::unique_ptr<QNHostMainComponent> startHost()
    {
        auto host = std::make_unique<QNHostMainComponent> (settings);
        // Keeps the titles and drops the message texts, so tests can check which problem was
        // raised without depending on its wording.
        host->onLoadProblem = [this] (const juce::String& title, const juce::String&) { problems.add (title); };
        // The list is filled while messages are pumped, so the host is not ready when its
        // constructor returns. This is an EXPECT because gtest's ASSERT macros can't be used in a
        // function that returns a value.
        EXPECT_TRUE (pumpUntil ([&] { return host->pluginManager.getLists()->pluginPaths.size() == 2; }));
        return host;
    }

    /** Loads a bundle and lets the window follow the hub, as the main window does. */
    static bool load (QNHostMainComponent& host, const juce::File& bundle)
    {
        // The size callback is installed here and not in startHost, so a host without a load keeps
        // its own size whatever the preferred size becomes. SizesFollowWhatIsShown relies on that.
        host.onSizeChanged = [&host] { host.setSize (host.preferredSize.x, host.preferredSize.y); };
        if (! host.insertPlugin (bundle.getFullPathName()))
            return false;
        // A true result from insertPlugin means just that the load was accepted. The plug-in and
        // its editor can be used once isLoading turns false, which needs the message loop to run.
        return pumpUntil ([&] { return ! host.isLoading(); });
    }

    juce::ApplicationProperties settings;
    juce::File plugins, cedar, spruce;
    juce::StringArray problems;
};

TEST_F (HostWindow, SizesFollowWhatIsShown)
{
    auto host = startHost();
    struct Case
    {
        // The browser accounts for 296 pixels of width (1553 - 1257) and the info row for 89 of
        // height (731 - 642), which is its own 87 plus a gap of 2.
        bool browser, info;
        juce::Point<int> preferred, minimum;
    };
    // Without an editor only the sizes change; the minimum never exceeds the preferred size.
    const Case cases[] = { { true, true, { 1553, 731 }, { 1550, 731 } },
                           { false, false, { 1257, 642 }, { 1256, 642 } },
                           { true, false, { 1553, 642 }, { 1550, 642 } },
                           { false, true, { 1257, 731 }, { 1256, 731 } } };
    for (const auto& c : cases)
    {
        // The toggles flip the current state, so they are called just when the state differs from
        // the row. This keeps the table independent of the visibility left by the row before.
        if (host->browser->isVisible() != c.browser)
            host->toggleBrowser();
        if (host->infoRow->isVisible() != c.info)
            host->toggleInfoRow();
        EXPECT_EQ (host->keyboard->isVisible(), c.info);
        EXPECT_EQ (host->preferredSize, c.preferred) << c.browser << c.info;
        EXPECT_EQ (host->minimumSize, c.minimum) << c.browser << c.info;
        EXPECT_EQ (host->getWidth(), 1250); // no editor: the component keeps its size
    }

    // The layout of the parts at the preferred size with everything shown.
    host->toggleBrowser();
    // The last row left the browser hidden and the info row shown, so one toggle brings everything
    // back. The size is set by hand because no size callback is installed here.
    host->setSize (1553, 731);
    EXPECT_EQ (host->topBar->getBounds(), juce::Rectangle<int> (0, 0, 1553, 36));
    EXPECT_EQ (host->browser->getBounds(), juce::Rectangle<int> (4, 38, 296, 689));
    // The lower row fills the width right of the browser: 303 + 632 = 935, a gap of 1, then 936 +
    // 613 = 1549, which leaves a margin of 4 in 1553. The editor panel ends at the same 1549.
    EXPECT_EQ (host->infoRow->getBounds(), juce::Rectangle<int> (303, 640, 632, 87));
    EXPECT_EQ (host->keyboard->getBounds(), juce::Rectangle<int> (936, 640, 613, 87));
    EXPECT_EQ (host->editorPanel->getBounds(), juce::Rectangle<int> (303, 38, 1246, 599));
    // The top bar's controls are placed from the right edge, so the box's x follows the window
    // width: 1553 less 258 is 1295.
    EXPECT_EQ (host->topBar->tempoSlider->getBounds(), juce::Rectangle<int> (1553 - 36 - 33 - 33 - 65 - 91, 3, 60, 32));
}

TEST_F (HostWindow, LoadedEditorSitsCentredAndTheWindowFollowsIt)
{
    struct Case
    {
        const char* editorChoice;
        juce::Point<int> editorSize;
    };
    for (const auto& c : { Case { "", { 900, 500 } }, Case { "large", { 1400, 700 } } })
    {
        ::setenv ("QUADREL_TONE_EDITOR", c.editorChoice, 1);
        // Each pass builds its own host, so an editor of the first size can't influence the
        // second.
        auto host = startHost();
        ASSERT_TRUE (load (*host, cedar));
        auto* editor = host->editorPanel->getEditor();
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (juce::Point<int> (editor->getWidth(), editor->getHeight()), c.editorSize);
        // With the 900 x 500 editor this gives 900 + 317 = 1217 by 500 + 142 = 642. The 296 in the
        // width is the browser's, so the browser counts as shown.
        EXPECT_EQ (host->preferredSize, juce::Point<int> (c.editorSize.x + 14 + 7 + 296, c.editorSize.y - 9 + 151));
        EXPECT_EQ (host->getWidth(), host->preferredSize.x);

        // The editor joins the page 250 ms after the last layout, centred in it.
        ASSERT_TRUE (pumpUntil ([&] { return editor->getParentComponent() == host->editorPanel.get(); }, 2000));
        const auto panel = host->editorPanel->getLocalBounds();
        // Position is checked after the editor has joined the page, since centring is relative to
        // its parent. A page 910 wide puts a 900 wide editor at (910 - 900) / 2 = 5, and in a
        // narrower page the lower limit of 5 takes over.
        EXPECT_EQ (editor->getX(), juce::jmax (5, (panel.getWidth() - editor->getWidth()) / 2));
        EXPECT_EQ (editor->getY(), juce::jmax (5, (panel.getHeight() - editor->getHeight()) / 2));
        EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString (", ");
        EXPECT_EQ (host->infoRow->productName, "Norvik Cedar");
    }

    ::setenv ("QUADREL_TONE_EDITOR", "none", 1);
    // The passes above required the problem list to be empty, so the title found below comes from
    // this load. A plug-in without an editor still counts as loaded: load succeeds and the
    // instance is kept.
    auto host = startHost();
    ASSERT_TRUE (load (*host, cedar));
    EXPECT_EQ (host->editorPanel->getEditor(), nullptr);
    EXPECT_TRUE (problems.contains ("Couldn't create UI"));
    EXPECT_NE (host->getPluginInstance(), nullptr); // it still plays
}

TEST_F (HostWindow, TabsSwitchPagesAndALoadShowsThePluginPage)
{
    auto host = startHost();
    auto& tabs = host->topBar->tabButtons;
    // triggerClick posts a message instead of calling the handler directly, so the loop has to run
    // before the result can be checked.
    tabs[1]->triggerClick();
    pumpFor (20);
    EXPECT_TRUE (host->settingsPage->isVisible());
    EXPECT_FALSE (host->editorPanel->isVisible());
    EXPECT_FALSE (tabs[0]->getToggleState());
    EXPECT_TRUE (tabs[1]->getToggleState());

    // Loading starts from the settings page on purpose: the load itself must bring the plug-in
    // page back and move the tab state with it.
    ASSERT_TRUE (load (*host, cedar));
    EXPECT_TRUE (host->editorPanel->isVisible());
    EXPECT_FALSE (host->settingsPage->isVisible());
    EXPECT_TRUE (tabs[0]->getToggleState());
    EXPECT_FALSE (tabs[1]->getToggleState());
}

TEST_F (HostWindow, DropsLoadOnlyInsideThePluginPage)
{
    auto host = startHost();
    // Fixes the layout that the drop points rely on. The plug-in page then covers x 303 to 1549
    // and y 38 to 637, so (800, 300) is inside it, (50, 300) is on the browser and (800, 700) on
    // the info row.
    host->setSize (1553, 731);
    const juce::var path (cedar.getFullPathName());
    host->itemDragMove ({ path, nullptr, { 50, 300 } });
    EXPECT_FALSE (host->editorPanel->isDropHighlighted());
    host->itemDragMove ({ path, nullptr, { 800, 300 } });
    EXPECT_TRUE (host->editorPanel->isDropHighlighted());
    host->itemDragExit ({ path, nullptr, { 800, 300 } });
    EXPECT_FALSE (host->editorPanel->isDropHighlighted());

    host->itemDropped ({ path, nullptr, { 50, 300 } }); // on the browser
    host->itemDropped ({ path, nullptr, { 800, 700 } }); // on the info row
    // Needs no pumping: an accepted drop sets the loading state before itemDropped returns, as the
    // check after the next drop shows.
    EXPECT_FALSE (host->isLoading());
    host->itemDropped ({ path, nullptr, { 800, 300 } });
    EXPECT_TRUE (host->isLoading());
    EXPECT_FALSE (host->editorPanel->isDropHighlighted());
    // The description is compared after the load has ended.
    ASSERT_TRUE (pumpUntil ([&] { return ! host->isLoading(); }));
    EXPECT_EQ (host->currentDescription.fileOrIdentifier, cedar.getFullPathName());
}

TEST_F (HostWindow, ALoadDuringATakeEndsItAndOffersItForSaving)
{
    ScriptedPrompts prompts;
    const auto saved = TempRoot::get().getChildFile ("take.wav");
    // The answer is queued before the take starts, because the save prompt appears in the middle
    // of the second load, where the test has no chance to respond.
    prompts.saveAnswers.add (saved);
    auto host = startHost();
    ASSERT_TRUE (load (*host, cedar));

    auto& record = *host->topBar->recordButton;
    record.triggerClick();
    pumpFor (20);
    ASSERT_TRUE (record.getToggleState());
    // Waits until samples have been written. A take ended before the first audio callback would be
    // empty, and the length check below would fail.
    ASSERT_TRUE (pumpUntil ([&] { return host->player.recorder.getWritePosition() > 0; }));

    ASSERT_TRUE (load (*host, spruce));
    EXPECT_FALSE (record.getToggleState());
    // Comparing the whole list also proves that the load asked once and raised no other prompt.
    EXPECT_EQ (prompts.asked, juce::StringArray ("Save recording"));
    ASSERT_TRUE (saved.existsAsFile());
    juce::WavAudioFormat wav;
    // createReaderFor takes ownership of the stream, hence the release. The true makes it delete
    // the stream even when no reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (saved.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_GT (reader->lengthInSamples, 0);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 16u);

    // A save that fails is reported.
    prompts.saveAnswers.add (TempRoot::get().getChildFile ("no such folder/take.wav"));
    // The first click starts another take and the second ends it, which asks for a file again. The
    // queued answer lies in a folder that doesn't exist, so the write fails and one message is
    // expected.
    record.triggerClick();
    pumpFor (20);
    record.triggerClick();
    pumpFor (20);
    EXPECT_EQ (prompts.messages.size(), 1) << prompts.messages.joinIntoString ("\n");
}

TEST_F (HostWindow, InfoLinkFollowsTheDescriptionInsideTheRow)
{
    PluginInfo row;
    row.setSize (632, 87);
    EXPECT_EQ (row.pageButton.getWidth(), 0); // nothing loaded: no link to click

    row.showProduct ("Norvik Cedar", "Short.", "https://www.norvik-instruments.example/en/pro-pd.asp?id=1101");
    // The link follows the description text: its x is the text width, rounded up, plus 64. The
    // same font and size as the row's must be used here for the numbers to match.
    const int textWidth = (int) std::ceil (QNHostLookAndFeel::defaultFont (16.0f).getStringWidthFloat ("Short."));
    EXPECT_EQ (row.pageButton.getPosition(), juce::Point<int> (textWidth + 64, 48));
    EXPECT_EQ (row.pageButton.getHeight(), 16);

    // Twenty repeats make 380 characters, far wider than the row's 632 pixels. The link must then
    // stop at the right edge instead of following the text out of the row, without moving left of
    // 64.
    row.showProduct ("Norvik Cedar", juce::String::repeatedString ("A long description ", 20), "https://x.example/");
    EXPECT_LE (row.pageButton.getRight(), row.getWidth());
    EXPECT_GE (row.pageButton.getX(), 64);

    juce::StringArray opened;
    // Replaces the real opener so that no browser starts. The lambda refers to the local list, so
    // it is removed again before that list goes out of scope.
    QNUrlOpener::setOpener ([&] (const juce::String& url) { opened.add (url); return true; });
    // Each address is shown and clicked in the same way, but just the https one may reach the
    // opener. The file and javascript addresses are dropped between the click and the opener.
    for (const char* address : { "file:///etc/passwd", "https://x.example/page", "javascript:alert(1)" })
    {
        row.showProduct ("Norvik Cedar", "Short.", address);
        row.pageButton.triggerClick();
        pumpFor (20);
    }
    QNUrlOpener::setOpener (nullptr);
    EXPECT_EQ (opened, juce::StringArray ("https://x.example/page"));
}

/** Collects the keyboard's messages as text: "on 48 90", "off 48", "cc 64 127". */
struct MidiLog
{
    // The returned function keeps a pointer to this log, so the log must outlive the keyboard that
    // uses it. The tests declare it first for that reason.
    std::function<void (const juce::MidiMessage&)> sink()
    {
        return [this] (const juce::MidiMessage& m)
        {
            EXPECT_EQ (m.getChannel(), 1);
            // JUCE's isNoteOn is false for a note-on with velocity 0, and isNoteOff is true for
            // it. Such a message would therefore be logged as "off", which lets the velocity test
            // notice it.
            if (m.isNoteOn())
                lines.add ("on " + juce::String (m.getNoteNumber()) + " " + juce::String (m.getVelocity()));
            else if (m.isNoteOff())
                lines.add ("off " + juce::String (m.getNoteNumber()));
            else if (m.isController())
                lines.add ("cc " + juce::String (m.getControllerNumber()) + " " + juce::String (m.getControllerValue()));
        };
    }
    // Empties the log as it returns it, so each check sees just the messages sent since the one
    // before.
    juce::String take() { return std::exchange (lines, {}).joinIntoString (", "); }
    juce::StringArray lines;
};

TEST (HostKeyboard, ComputerKeysPlayTheirNotesAndReleaseWhatTheyStarted)
{
    MidiLog log;
    QNHostKeyboard keyboard (log.sink());
    keyboard.setSize (613, 87);
    keyboard.onKeyPressed (juce::KeyPress ('a'));
    EXPECT_EQ (log.take(), ""); // keyboard input is off

    // The click is posted as a message, so the loop must run before the toggle takes effect.
    keyboard.inputToggle->triggerClick();
    pumpFor (20);
    ASSERT_TRUE (keyboard.keyboardInputEnabled);

    struct Case
    {
        std::function<void()> action;
        const char* midi;
    };
    // The steps share one keyboard and depend on their order. It starts at octave 2, where 'a'
    // gives 12 * (2 + 2) = 48. The ']' step sends nothing but raises the octave to 3, so the
    // apostrophe key plays 60 + 17 = 77, while the release that follows ']' still ends 48 and 60.
    // Tab switches controller 64, the sustain pedal, on and off in turn.
    const Case cases[] = {
        { [&] { keyboard.onKeyPressed (juce::KeyPress ('a')); }, "on 48 90" },
        { [&] { keyboard.onKeyPressed (juce::KeyPress ('a')); }, "" }, // key repeat
        { [&] { keyboard.onKeyPressed (juce::KeyPress ('K')); }, "on 60 90" },
        { [&] { keyboard.onKeyPressed (juce::KeyPress (']')); }, "" },
        { [&] { keyboard.onKeyStateChanged (false); }, "off 48, off 60" }, // released at the notes they started
        { [&] { keyboard.onKeyPressed (juce::KeyPress ('\'')); }, "on 77 90" },
        { [&] { keyboard.onKeyPressed (juce::KeyPress (juce::KeyPress::tabKey)); }, "cc 64 127" },
        { [&] { keyboard.onKeyPressed (juce::KeyPress (juce::KeyPress::tabKey)); }, "cc 64 0" },
        { [&] { keyboard.inputToggle->triggerClick(); pumpFor (20); }, "off 77" }, // input off ends held notes
    };
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        cases[i].action();
        EXPECT_EQ (log.take(), juce::String (cases[i].midi)) << "step " << i;
    }
    EXPECT_EQ (keyboard.octave, 3);
}

TEST (HostKeyboard, OctaveLimitsVelocityAndMouseKeys)
{
    MidiLog log;
    QNHostKeyboard keyboard (log.sink());
    struct Case
    {
        int octave;
        int keyIndex;
        int note;
    };
    // A note is 12 * (octave + 2) plus the key's offset. Index 10 has offset 17, so octave 6 gives
    // 96 + 17 = 113, still within MIDI's limit of 127, and octave -2 starts at 0. Index 7 is an
    // octave above index 0, and index 12 is a semitone above it.
    for (const auto& c : { Case { 6, 10, 113 }, Case { -2, 0, 0 }, Case { 2, 0, 48 }, Case { 2, 7, 60 }, Case { 2, 12, 49 } })
    {
        keyboard.octave = c.octave;
        EXPECT_EQ (keyboard.noteFor (c.keyIndex), c.note);
    }

    // The velocity box cannot send a note-on of velocity 0.
    keyboard.octave = 2;
    // MIDI treats a note-on with velocity 0 as a note-off, so the keyboard raises it to 1. The
    // synchronous notification makes the new velocity apply before the next line plays.
    keyboard.velocitySlider->setValue (0.0, juce::sendNotificationSync);
    keyboard.noteOn (0);
    keyboard.noteOff (0);
    EXPECT_EQ (log.take(), "on 48 1, off 48");

    // A mouse-held key changed octave in between still ends its own note.
    keyboard.velocitySlider->setValue (100.0, juce::sendNotificationSync);
    auto* keyA = keyboard.whiteKeys[0];
    // keyClicked reads the key's lit flag to tell a press from a release, so the flag has to be
    // set before each call. At octave 4 this key would be note 72, yet the release must send 48,
    // the note that was started.
    keyA->lit = true;
    keyboard.keyClicked (keyA);
    keyboard.octaveSlider->setValue (4.0, juce::sendNotificationSync);
    keyA->lit = false;
    keyboard.keyClicked (keyA);
    EXPECT_EQ (log.take(), "on 48 100, off 48");

    // The octave keys stop at the ends of the range.
    auto* up = keyboard.blackKeys[11];
    for (int i = 0; i < 5; ++i)
    {
        up->lit = true;
        keyboard.keyClicked (up);
    }
    EXPECT_EQ (keyboard.octave, 6);
    EXPECT_EQ (keyboard.octaveSlider->getValue(), 6.0);
}

TEST_F (HostWindow, ShortcutsPassTheKeyboardAndFocusLossEndsNotes)
{
    auto host = startHost();
    host->keyboard->inputToggle->triggerClick();
    pumpFor (20);
    // Keys held with Ctrl or Alt are reported as not handled even while keyboard input is on, so
    // they stay available as shortcuts. A plain 'a' is consumed as a note.
    EXPECT_FALSE (host->keyPressed (juce::KeyPress ('q', juce::ModifierKeys::ctrlModifier, 0), host.get()));
    EXPECT_FALSE (host->keyPressed (juce::KeyPress ('f', juce::ModifierKeys::altModifier, 0), host.get()));
    EXPECT_TRUE (host->keyPressed (juce::KeyPress ('a'), host.get()));
    EXPECT_EQ (host->keyboard->heldKeys.size(), 1);
    // After focus is lost the key's release may go to another window, so the held notes have to
    // end here or they would sound on. The key's highlight is cleared too.
    host->focusLost (juce::Component::focusChangedDirectly);
    EXPECT_EQ (host->keyboard->heldKeys.size(), 0);
    EXPECT_FALSE (host->keyboard->whiteKeys[0]->lit);
}

TEST_F (HostWindow, SettingsPageAppliesExactValuesAndReadsTheDeviceBack)
{
    auto host = startHost();
    ASSERT_TRUE (load (*host, cedar));
    auto& page = *host->settingsPage;
    auto& rateBox = *page.sampleRateBox;

    ASSERT_EQ (page.rates, juce::Array<double> ({ 44100.0, 48000.0, 88200.0, 96000.0 }));
    // Item indexes count from 0, but the ids used for selection count from 1: the 88200 entry is
    // index 2 and id 3.
    EXPECT_EQ (rateBox.getItemText (2), "88.2 khz");
    EXPECT_EQ (rateBox.getSelectedId(), 1);
    // Texts round to one decimal while the stored rates stay exact, so a rate must be taken from
    // the list and not parsed from its text. The milliseconds are samples over rate: 512 / 48000
    // gives 10.67, shown as 10.7.
    EXPECT_EQ (SettingsPanel::rateText (22050.0), "22.1 khz");
    EXPECT_EQ (SettingsPanel::bufferText (128, 44100.0), "128 Samples(2.9 ms)");
    EXPECT_EQ (SettingsPanel::bufferText (512, 48000.0), "512 Samples(10.7 ms)");

    rateBox.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (host->deviceManager->getCurrentAudioDevice()->getCurrentSampleRate(), 88200.0);
    EXPECT_EQ (host->sampleRate, 88200.0);
    EXPECT_EQ (host->player.recorder.getSampleRate(), 88200.0);
    // The recorder holds 540 seconds, so its capacity in samples has to be recomputed when the
    // rate changes: 540 * 88200 = 47,628,000.
    EXPECT_EQ (host->player.recorder.getCapacity(), 540 * 88200);
    EXPECT_EQ (host->player.getCurrentProcessor(), host->getPluginInstance()); // attached again
    EXPECT_EQ (rateBox.getSelectedId(), 3);

    auto& bufferBox = *page.bufferSizeBox;
    // indexOf returns -1 for a size the device doesn't offer, which turns into id 0, the combo
    // box's id for no selection. The assertion stops the test before that is applied.
    const int wanted = page.bufferSizes.indexOf (512) + 1;
    ASSERT_GT (wanted, 0);
    bufferBox.setSelectedId (wanted, juce::sendNotificationSync);
    EXPECT_EQ (host->blockSize, 512);
    EXPECT_EQ (host->deviceManager->getCurrentAudioDevice()->getCurrentBufferSizeSamples(), 512);

    // An empty box applies nothing.
    rateBox.setSelectedId (0, juce::sendNotificationSync);
    EXPECT_EQ (host->sampleRate, 88200.0);
}

TEST_F (HostWindow, PluginsFolderIsComparedExactlyAndRescanned)
{
    ScriptedPrompts prompts;
    auto host = startHost();
    auto& page = *host->settingsPage;

    // A button text that names no folder starts the chooser at home.
    page.pluginsPathButton->setButtonText ("relative/folder");
    // The chooser's starting folder is read from the button's text, so setting the text is enough
    // to try a path that can't be used.
    page.pluginsPathButton->triggerClick();
    pumpFor (20);
    EXPECT_EQ (prompts.folderStart, juce::File::getSpecialLocation (juce::File::userHomeDirectory));

    const auto other = TempRoot::get().getChildFile ("Other");
    other.createDirectory();
    makeBundle (other, "AZC.vst", makePlist ("Norvik Cedar"), juce::File (QUADREL_TEST_TONE_BINARY));
    // Calls the handler directly, as if the chooser had returned this folder. The new path must
    // reach both the plug-in manager and the stored property.
    page.choosePluginsFolder (other);
    EXPECT_EQ (host->pluginManager.getPluginsPath(), other.getFullPathName());
    EXPECT_EQ (QNPropertyV3().readKey ("info", "Quadrel", "PluginsPath").toString(), other.getFullPathName());
    // The first folder held two bundles and this one holds one, so the changed count shows that a
    // new scan ran.
    EXPECT_TRUE (pumpUntil ([&] { return host->pluginManager.getLists()->pluginPaths.size() == 1; }));

    // A folder differing only in letter case is another folder.
    const auto upper = TempRoot::get().getChildFile ("OTHER");
    // The test never creates this folder, yet the path is taken over exactly as given and without
    // a message.
    page.choosePluginsFolder (upper);
    EXPECT_EQ (host->pluginManager.getPluginsPath(), upper.getFullPathName());
    EXPECT_TRUE (prompts.messages.isEmpty());
}

TEST_F (HostWindow, UpdateResultReachesTheSettingsPage)
{
    UpdateStubServer server (UpdateStubServer::response (200, "1.0.4"));
    auto host = startHost();
    // This second page is given the stub server's address, while the host's own page is not. The
    // two must end with different texts, which shows that each page reports its own check. The
    // server is declared first so that it outlives the page.
    SettingsPanel page (host.get(), *host->deviceManager, { server.address(), {} });
    ASSERT_TRUE (pumpUntil ([&] { return page.upgradeBtn->getButtonText().isNotEmpty(); }, 5000));
    EXPECT_EQ (page.upgradeBtn->getButtonText(), "Need Update");
    EXPECT_TRUE (pumpUntil ([&] { return host->settingsPage->upgradeBtn->getButtonText() == "Already Update"; }, 5000));
}
} // namespace

namespace
{
TEST (MidiInputs, ARowShowsWhatTheDeviceManagerReportsAfterASwitch)
{
    juce::AudioDeviceManager manager;
    MidiDevicesSelector list (manager);
    // The number of inputs depends on the machine, so later checks are relative to this count.
    const int rows = list.getNumRows();
    // An input that cannot be opened (it vanished after the page was built).
    list.identifiers.add ("no-such-midi-input");
    // identifiers, names and enabled are parallel lists indexed by row, so an added row needs an
    // entry in all three.
    list.names.add ("Gone");
    list.enabled.push_back (false);
    ASSERT_EQ (list.getNumRows(), rows + 1);

    // The caller owns the component returned for a cell, hence the unique_ptr.
    std::unique_ptr<juce::Component> row (list.refreshComponentForCell (rows, 1, false, nullptr));
    auto* item = dynamic_cast<MidiDeviceItem*> (row.get());
    ASSERT_NE (item, nullptr);
    item->isOn = true; // the click
    // The item already shows the new state when the list is told. The device can't be opened, so
    // both the list's entry and the item must fall back to off instead of keeping what was
    // clicked.
    list.changeListenerCallback (item);
    EXPECT_FALSE (list.enabled[(size_t) rows]);
    EXPECT_FALSE (item->isOn);
    // After the added row the valid indexes end at rows, so rows + 1 is the first one past the end
    // and yields no component.
    EXPECT_EQ (list.refreshComponentForCell (rows + 1, 1, false, nullptr), nullptr);
}
} // namespace

namespace
{
/** Runs only under tools/quadrel-jack-test.sh, which starts a JACK server on its dummy driver. */
class JackDummy : public HostWindow
{
};

TEST_F (JackDummy, ChosenOnThePageTheHostFollowsItsRate)
{
    // The skip ends the test body before a host is created, so an ordinary run passes without a
    // JACK server.
    if (std::getenv ("QUADREL_JACK_TEST") == nullptr)
        GTEST_SKIP() << "needs a JACK server (tools/quadrel-jack-test.sh)";

    auto host = startHost();
    ASSERT_TRUE (load (*host, cedar));
    auto& page = *host->settingsPage;
    int jackId = 0;
    // Looks the type up by its text and takes the id from the item, because the set of types and
    // their order depend on the system. An id of 0 means not found.
    for (int i = 0; i < page.audioTypeBox->getNumItems(); ++i)
        if (page.audioTypeBox->getItemText (i) == "JACK")
            jackId = page.audioTypeBox->getItemId (i);
    ASSERT_NE (jackId, 0);

    page.audioTypeBox->setSelectedId (jackId, juce::sendNotificationSync);
    // Fetched after the switch, since changing the type replaces the device and an earlier pointer
    // would no longer be valid.
    auto* device = host->deviceManager->getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getTypeName(), "JACK");
    // The rate and block size are dictated by the JACK server, so the host has to adopt them. The
    // recorder's capacity follows again: 540 * 48000 = 25,920,000 samples.
    EXPECT_EQ (host->sampleRate, 48000.0);
    EXPECT_EQ (host->blockSize, 256);
    EXPECT_EQ (host->player.recorder.getSampleRate(), 48000.0);
    EXPECT_EQ (host->player.recorder.getCapacity(), 540 * 48000);
    EXPECT_EQ (page.sampleRateBox->getText(), "48.0 khz");

    // Playback moves: the recorder fills from JACK's callbacks.
    host->player.recorder.start();
    // A quarter of a second is 12,000 samples. At 256 per block that takes 47 callbacks, so one
    // stray callback is not enough to pass.
    EXPECT_TRUE (pumpUntil ([&] { return host->player.recorder.getWritePosition() >= 48000 / 4; }, 5000));
    host->player.recorder.stop();
}
} // namespace
