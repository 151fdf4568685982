/*
 * Builds the plug-in window around its processor, routes clicks and change messages, and takes
 * everything apart in a fixed order. A click on a page tab goes to the page table, while the
 * settings and sample editor tabs open or close separate desktop windows that ask to be closed
 * through a change message. A running load disables the window, and either the processor's message
 * or the timer enables it again. Pages are built by the table through the registered lambdas, so
 * code that reaches into a page first checks that it exists. The destructor cuts the refresh
 * sources off before it removes what they act on.
 */
#include "PluginEditor.h"

#include "QGStrumPanelV2.h"
#include "QNAutomationWindowV1.h"
#include "QNPrompt.h"

#include "QNSampleEditorWindowV1.h"
#include "QNSettingsPanelV1.h"
#include "QNGFretBoard.h"

#include "LocalAppInfo.h"
#include "PluginProcessor.h"
#include "QNGEditorFlags.h"
#include "QNRiffPanelV3.h"
#include "QNTabPanelV1.h"
#include "QNGParameterRowNames.h"
#include "QNImageControl.h"
#include "QNLookAndFeelV1.h"
#include "QNLookAndFeelWhite.h"
#include "QNParam.h"
#include "QNProperty.h"
#include "QNUpdateCheck.h"
#include "UncoveredAreaWatch.h"

#include <BinaryDataCommon.h>
#include <BinaryDataLocal.h>

const juce::Rectangle<int> OrvoAudioProcessorEditor::fretBoardBound_ { 233, 147, 824, 135 };

const int OrvoAudioProcessorEditor::strManX_[6] = { 1128, 1128, 1128, 1128, 1128, 1128 };
const int OrvoAudioProcessorEditor::strManY_[6] = { 173, 186, 199, 213, 226, 239 };

// Both text tables share one index, tuner * 3 + step. Tuner 1 lowered by 2 gives 1 * 3 + 2 = 5,
// which is "String: 5A Tuner: -2" here and "Pitch: G1(43)" in the second table, two below the open
// 45.
const char* const OrvoAudioProcessorEditor::tunerTexts1_[18] = {
    "String: 6E Tuner: 0", "String: 6E Tuner: -1", "String: 6E Tuner: -2",
    "String: 5A Tuner: 0", "String: 5A Tuner: -1", "String: 5A Tuner: -2",
    "String: 4D Tuner: 0", "String: 4D Tuner: -1", "String: 4D Tuner: -2",
    "String: 3G Tuner: 0", "String: 3G Tuner: -1", "String: 3G Tuner: -2",
    "String: 2B Tuner: 0", "String: 2B Tuner: -1", "String: 2B Tuner: -2",
    "String: 1E Tuner: 0", "String: 1E Tuner: -1", "String: 1E Tuner: -2",
};

const char* const OrvoAudioProcessorEditor::tunerTexts2_[18] = {
    "Pitch: E1(40)", "Pitch: D#1(39)", "Pitch: D1(38)",
    "Pitch: A1(45)", "Pitch: G#1(44)", "Pitch: G1(43)",
    "Pitch: D2(50)", "Pitch: C#2(49)", "Pitch: C2(48)",
    "Pitch: G2(55)", "Pitch: F#2(54)", "Pitch: F2(53)",
    "Pitch: B2(59)", "Pitch: A#2(58)", "Pitch: A2(57)",
    "Pitch: E3(64)", "Pitch: D#3(63)", "Pitch: D3(62)",
};

namespace
{
/** Counts the window present with the controller; true for the member that keeps it. */
bool countPresent (OrvoAudioProcessor& processor)
{
    // Called from the initialiser list. Members are initialised in declaration order, so the place
    // of countedPresent ahead of header makes this run before the header is built on the
    // processor. The returned true only gives that member a value.
    processor.getController().editorOpening();
    return true;
}
} // namespace

OrvoAudioProcessorEditor::OrvoAudioProcessorEditor (OrvoAudioProcessor& processorToUse)
    : juce::AudioProcessorEditor (processorToUse),
      orvo (processorToUse),
      paramList (processorToUse.getParameterList()),
      countedPresent (countPresent (processorToUse)),
      header (processorToUse, *this),
      openGLEnabled (readOpenGLSetting())
{
    setLookAndFeel (&QNLookAndFeelV1::getDefault());
    orvo.addChangeListener (this);

    backgroundImage = QNImageControl::loadImage (BinaryDataCommon::temp_binary_data_421, BinaryDataCommon::temp_binary_data_421Size);
    overlayImage = QNImageControl::loadImage (BinaryDataLocal::temp_binary_data_0, BinaryDataLocal::temp_binary_data_0Size);

    header.addTo (*this);

    pages = std::make_unique<QNGPageTable> (*this, paramList.viewState().currentPage, paramList.userSettings().animationsOff, openGLEnabled,
                                            &header.getTab (QNGEditorHeader::mainTab));
    pages->add ({ "main", [this] {
                     // The component moves on to the page table, which owns it from then on. The
                     // function hooks stay behind in mainPage, where showKeyboardSkin,
                     // checkKeyboardState and strumToggleChanged call them later.
                     mainPage = QNGEditorPages::makeMainPage (orvo);
                     return std::move (mainPage.component);
                 } });
    pages->add ({ "amp", [this] { return QNGEditorPages::makeAmpPage (orvo); }, true });
    pages->add ({ "riff", [this] { return std::make_unique<QNRiffPanelV3> (orvo); } });
    pages->add ({ "strum", [this] {
                     auto page = QNGEditorPages::makeStrumPage (orvo);
                     // The page comes back as a general component, so the jump to the riff page is
                     // connected only when it really is this panel type.
                     if (auto* strum = dynamic_cast<QGStrumPanelV2*> (page.get()))
                         strum->showRiffPage = [this] { showRiffPage(); };
                     return page;
                 } });
    pages->add ({ "tab", [this] {
                     auto page = QNGEditorPages::makeTabPage (orvo);
                     // The conversions end on the page that shows their result.
                     if (auto* tab = dynamic_cast<QNTabPanelV1*> (page.get()))
                         tab->showPage = [this] (const juce::String& name) { showPageOfTab (name); };
                     return page;
                 } });
    pages->add (QNGEditorPages::effectsPageEntry (orvo));
    header.onTunerChanged = [this] { tunerChanged(); };
    for (int t = 0; t < QNGEditorHeader::numTabs; ++t)
        header.getTab (t).setEnabled (pages->contains (QNGEditorHeader::pageNameOf (t)));
    // These two tabs open windows and not pages, so the page test in the loop above cannot decide
    // for them.
    header.getTab (QNGEditorHeader::settingsTab).setEnabled (true);
    header.getTab (QNGEditorHeader::editorTab).setEnabled (true);

    setSize (windowWidth, windowHeight);
    pages->open();
    // The page is already open here, so its tab is lit without a notification, which would run the
    // page switch again. A page without a tab gives a negative index and lights nothing.
    const int shownTab = QNGEditorHeader::tabOf (pages->getCurrentName());
    if (shownTab >= 0)
        header.getTab (shownTab).setToggleState (true, juce::dontSendNotification);

    orvo.showUserMessage = [] (const juce::String& text) { QNPrompt::getCurrent().showMessage ("Norvik", text, {}); };
    QNAutomationWindowV1::editorOpened();
    // Made after the pages because its callback reads both the header and the page table.
    strumBinding = std::make_unique<QNGStrumToggleBinding> (paramList, [this] { strumToggleChanged(); });
    applyTooltipSetting();

    // One check per process, on a worker thread; the About page shows the
    // answer when it comes and never waits for it.
    if (AboutPage::claimUpdateCheck())
    {
        // The callback captures nothing of the window and hands the answer to AboutPage, so it
        // does not depend on this editor.
        updateCheck = std::make_unique<QNUpdateCheck> (QNUpdateCheck::defaultServers(), LocalAppInfo::getAppCode(),
                                                       "3.5.0", [] (bool newer) { AboutPage::publishUpdateResult (newer); });
        updateCheck->start();
    }

    flags = std::make_unique<QNGEditorFlags> (orvo.getController(), *this);
    frames = std::make_unique<juce::VBlankAttachment> (this, [this] { orvo.getController().displayFrame(); });
    uncoveredAreas = std::make_unique<UncoveredAreaWatch> (*this);

    setResizable (false, false);
    if (orvo.isThreadRunning())
        setBusy (true);
}

OrvoAudioProcessorEditor::~OrvoAudioProcessorEditor()
{
    // First of all, nothing of the controller's refresh may reach the window,
    // and the controller's timer times its refresh again.
    frames.reset();
    uncoveredAreas.reset();
    orvo.getController().displayFramesEnded();
    flags.reset();
    // Both pop-ups live on the desktop and are not children of this window, so they are closed
    // explicitly, while the header whose tabs they switch off still exists.
    closeSettingsWindow();
    closeSampleEditorWindow();
    QNAutomationWindowV1::editorClosed (&paramList);
    endInterruptedGestures();
    orvo.getController().editorClosing();
    stopTimer();
    orvo.removeChangeListener (this);
    if (updateCheck != nullptr)
    {
        // The check object is gone before its claim is given back, so the claim is not released
        // while this check still exists.
        updateCheck.reset();
        AboutPage::releaseUpdateCheck();
    }
    orvo.showUserMessage = nullptr;
    strumBinding.reset();
    // The hooks of the main page go before the table that owns its component, so none of them
    // outlives that component.
    mainPage = {};
    pages.reset();
    tooltips.reset();
    setLookAndFeel (nullptr);
    juce::ignoreUnused (countedPresent);
}

juce::AudioProcessorEditor* OrvoAudioProcessorEditor::make (OrvoAudioProcessor& processor)
{
    return new OrvoAudioProcessorEditor (processor);
}

void OrvoAudioProcessorEditor::endInterruptedGestures()
{
    // A control taken away in the middle of a drag never hears its release.
    // The bender goes back to the middle, as on a release, and every gesture
    // still open ends, so the host does not keep a parameter touched.
    if (auto* bend = paramList.getParam (QNGRow::mPitchBend); bend != nullptr && bend->gesture.load())
        orvo.setParameterFromGUI (QNGRow::mPitchBend, 0.0f, nullptr);
    // Runs after the bender was centred, so that last value still falls inside the bender's open
    // gesture.
    for (auto row : QNGRows::hostRange())
        paramList.endParameterChangeGesture (row);
}

//==============================================================================
bool OrvoAudioProcessorEditor::readOpenGLSetting()
{
    // A missing file or key leaves OpenGL on.
    const auto value = QNProperty::readKey ("info", LocalAppInfo::getAppCode(), "GLEnabled").toString();
    // Only the word "false", in upper or lower case, switches OpenGL off: "FALSE" does, while "0"
    // or an empty value leaves it on. The result is read once per window, so a changed setting
    // takes effect with the next one.
    return ! value.equalsIgnoreCase ("false");
}

void OrvoAudioProcessorEditor::showRiffPage()
{
    // As a click on the riff tab, then the page takes the riff's header.
    auto& tab = header.getTab (QNGEditorHeader::rifferTab);
    tab.setToggleState (true, juce::dontSendNotification);
    // Called directly and not through a notification, so the switch has been made when the next
    // line asks for the riff page, even if this is its first showing.
    buttonClicked (&tab);
    if (auto* riff = getRiffPage())
        riff->riffChanged();
}

QNRiffPanelV3* OrvoAudioProcessorEditor::getRiffPage() const
{
    // The null test covers calls made while the page table does not exist, early in construction
    // or late in destruction. A page not built yet also gives null.
    return pages != nullptr ? dynamic_cast<QNRiffPanelV3*> (pages->getPage ("riff")) : nullptr;
}

void OrvoAudioProcessorEditor::showPageOfTab (const juce::String& name)
{
    // Both tests come before the tab is lit, so an unknown name leaves the lit tab and the shown
    // page as they were.
    const int t = QNGEditorHeader::tabOf (name);
    if (t < 0 || pages == nullptr || ! pages->contains (name))
        return;
    header.getTab (t).setToggleState (true, juce::dontSendNotification);
    buttonClicked (&header.getTab (t));
}

void OrvoAudioProcessorEditor::paint (juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.drawImageAt (backgroundImage, 0, 0);
    if (overlayImage.isValid())
        g.drawImageAt (overlayImage, 0, 0);
    if (! showsLoadFailure())
        return;

    // The alpha 0x99 is 153 of 255, so the red band lets 40 percent of the background through. The
    // text starts 20 pixels inside its left edge (324 - 304) and may reach 936, 18 short of the
    // right edge at 954.
    g.setColour (juce::Colour (0x99980000));
    g.fillRect (304, 85, 650, 60);
    const auto text = juce::translate ("LoadSamplesFailed");
    if (text.isNotEmpty())
    {
        g.setColour (juce::Colours::white);
        g.setFont (16.0f);
        g.drawMultiLineText (text, 324, 105, 612, juce::Justification::left);
    }
}

bool OrvoAudioProcessorEditor::showsLoadFailure() const
{
    // While a load runs no banner shows, whatever the status text says at that moment.
    if (orvo.isThreadRunning())
        return false;
    const auto status = orvo.getLoadStatus();
    // Before the first load ends there is no outcome to report.
    return status.isNotEmpty() && status != "Success";
}

void OrvoAudioProcessorEditor::resized()
{
    header.layOut();
}

void OrvoAudioProcessorEditor::visibilityChanged()
{
    // Catches a load that began while the window was hidden. It only ever switches busy on;
    // switching it off is left to the timer and the processor's message.
    if (orvo.isThreadRunning())
        setBusy (true);
}

void OrvoAudioProcessorEditor::parentHierarchyChanged()
{
    juce::AudioProcessorEditor::parentHierarchyChanged();
    releaseLostButtons (*this);
}

void OrvoAudioProcessorEditor::releaseLostButtons (juce::Component& window)
{
    // A window that goes away between a press and the handling of its
    // release (the host closes it while a click's work still holds the
    // message thread) never receives the release: the pointer stays down for
    // the toolkit, and the first press in the next window would be taken for
    // the middle of a drag and reach nothing. When the real buttons are up,
    // the release is delivered now; a button really held (a drag that goes
    // on into the new window) is left alone.
    auto* peer = window.getPeer();
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    // The toolkit's belief (isDragging) is compared with the real button state read from the
    // system; only when the two disagree is there a lost release. A window taken off the screen
    // has no peer to deliver it to.
    if (peer == nullptr || ! source.isDragging() || juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown())
        return;
    // The modifiers without mouse buttons are what make this event a release. The position is
    // converted because the peer expects its own coordinates.
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, peer->globalToLocal (source.getScreenPosition()),
                            juce::ModifierKeys::currentModifiers.withoutMouseButtons(), juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
}

void OrvoAudioProcessorEditor::setBusy (bool shouldBeBusy)
{
    busy = shouldBeBusy;
    header.setBusy (shouldBeBusy);
    setEnabled (! shouldBeBusy);
    if (shouldBeBusy)
        startTimer (busyCheckMs);
    else
    {
        stopTimer();
        // The end of a load decides whether the failure banner shows, so the whole window is
        // painted again.
        repaint();
    }
}

void OrvoAudioProcessorEditor::timerCallback()
{
    // The load-end message may have come while the window was hidden, or
    // before it listened: look again at every tick while busy.
    if (! orvo.isThreadRunning())
        setBusy (false);
}

void OrvoAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (settingsWindow != nullptr && source == settingsWindow.get())
    {
        // The window that sent the message is deleted here, so source must not be used afterwards;
        // hence the return at once.
        closeSettingsWindow();
        return;
    }
    if (sampleEditorWindow != nullptr && source == sampleEditorWindow.get())
    {
        closeSampleEditorWindow();
        return;
    }
    // If the timer has already ended the busy state, this message falls through to the plain
    // repaint below.
    if (source == &orvo && busy && ! orvo.isThreadRunning())
        setBusy (false);
    else if (source == &orvo)
        repaint();
}

void OrvoAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    // Relies on the tab order: the indices 0 to fxTab are the tabs with pages, the window tabs are
    // handled further down.
    for (int t = 0; t <= QNGEditorHeader::fxTab; ++t)
        if (button == &header.getTab (t))
        {
            if (! pages->show (QNGEditorHeader::pageNameOf (t)))
            {
                // The table refused the page, so the light returns to the tab of the page that is
                // still shown.
                const int shown = QNGEditorHeader::tabOf (pages->getCurrentName());
                if (shown >= 0)
                    header.getTab (shown).setToggleState (true, juce::dontSendNotification);
            }
            return;
        }

    if (button == &header.getTab (QNGEditorHeader::settingsTab))
    {
        if (settingsWindow != nullptr)
            closeSettingsWindow();
        else
            openSettingsWindow();
        return;
    }

    if (button == &header.getTab (QNGEditorHeader::editorTab))
    {
        if (sampleEditorWindow != nullptr)
        {
            // Stays on while the window asks, or stays after "No".
            header.getTab (QNGEditorHeader::editorTab).setToggleState (true, juce::dontSendNotification);
            // The window may ask first, so nothing is deleted here; when it agrees to close, its
            // change message leads to closeSampleEditorWindow.
            sampleEditorWindow->closeButtonPressed();
        }
        else
            openSampleEditorWindow();
        return;
    }

    if (button == &header.getDatabaseSelector())
    {
        const int i = header.getDatabaseSelector().getSelectedIndex();
        auto* info = LocalAppInfo::getInstance();
        if (i < 0 || i >= info->getNumSupportedDB())
            return;
        // The sample editor lists samples of the database that goes.
        closeSampleEditorWindow();
        orvo.changeDB (info->getSupportedDBName (i), true);
        header.showDatabase (i);
        // Asked after changeDB, which may start the load. If no load is running the window stays
        // enabled.
        if (orvo.isThreadRunning())
            setBusy (true);
    }
}

//==============================================================================
void OrvoAudioProcessorEditor::showKeyboardSkin()
{
    // The page may not have been built yet, and a main page may come without this hook; both cases
    // leave the skin alone.
    if (pages->getPage ("main") != nullptr && mainPage.setKeyboardSkin)
        mainPage.setKeyboardSkin (paramList.userSettings().keyboardSkin);
}

void OrvoAudioProcessorEditor::strokePick (bool down)
{
    const int strumTime = (int) paramList.getParameter (QNGRow::sStrumTime);
    const int strumTimeMode = (int) paramList.getParameter (QNGRow::sStrumTMode);
    header.strokePick (down, QNGEditorHeader::pickStrokeMs (strumTime, strumTimeMode));
}

void OrvoAudioProcessorEditor::placePickAtNewestNote()
{
    const auto& notes = orvo.getController().getUiNoteList();
    // The newest note is the last in the list, and back() on an empty list would be undefined.
    if (! notes.empty())
        header.placePick (notes.back().displayString);
}

void OrvoAudioProcessorEditor::applyTooltipSetting()
{
    if (paramList.userSettings().tooltipsOff)
    {
        tooltips.reset();
        return;
    }
    // Created only when absent, so applying the setting again while tooltips are on keeps the
    // existing display.
    if (tooltips == nullptr)
        tooltips = std::make_unique<QNTooltipOnDemand> (*this, []
        {
            // A null parent makes the tooltip a desktop window of its own, shown after the pointer
            // has rested for 1000 ms. Without a parent it inherits no look from the editor, so the
            // look is set on it directly.
            auto window = std::make_unique<juce::TooltipWindow> (nullptr, 1000);
            window->setLookAndFeel (&QNLookAndFeelWhite::getDefault());
            window->setOpaque (false);
            return window;
        });
}

void OrvoAudioProcessorEditor::repaintFretboard()
{
    // The known fretboard type updates its strings; any other component in its place is simply
    // repainted, and none at all is accepted.
    if (auto* fretBoard = dynamic_cast<QNGFretBoard*> (header.getFretboard()))
        fretBoard->updateStrings();
    else if (auto* other = header.getFretboard())
        other->repaint();
}

void OrvoAudioProcessorEditor::checkKeyboardState()
{
    if (pages->getPage ("main") != nullptr && mainPage.checkKeyboardState)
        mainPage.checkKeyboardState();
}

void OrvoAudioProcessorEditor::showStringMarker()
{
    header.showStringMarker (paramList.live().ctrlModuleKey.load());
}

void OrvoAudioProcessorEditor::showCurrentDatabase()
{
    closeSampleEditorWindow();
    header.showProcessorDatabase();
    repaint();
}

void OrvoAudioProcessorEditor::openSettingsWindow()
{
    settingsWindow = std::make_unique<QNSettingsPanelV1> (&orvo, &paramList, &orvo.getInstrument(), &orvo.getController());
    // Without a known display a 1600 x 1200 area stands in, which centres the window at 800, 600.
    auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr
                    ? juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea
                    : juce::Rectangle<int> (0, 0, 1600, 1200);
    settingsWindow->setCentrePosition (area.getCentre());
    settingsWindow->addToDesktop (0);
    settingsWindow->setAlwaysOnTop (paramList.userSettings().dialogsOnTop);
    settingsWindow->addChangeListener (this);
    header.getTab (QNGEditorHeader::settingsTab).setToggleState (true, juce::dontSendNotification);
    if (paramList.userSettings().animationsOff)
    {
        settingsWindow->setVisible (true);
    }
    else
    {
        // Made transparent before it becomes visible, so the window does not flash at full
        // strength ahead of the 250 ms fade.
        settingsWindow->setAlpha (0.0f);
        settingsWindow->setVisible (true);
        juce::Desktop::getInstance().getAnimator().fadeIn (settingsWindow.get(), 250);
    }
    settingsWindow->toFront (true);
}

void OrvoAudioProcessorEditor::closeSettingsWindow()
{
    // Done before the null test, so the tab goes dark even when no window is open.
    header.getTab (QNGEditorHeader::settingsTab).setToggleState (false, juce::dontSendNotification);
    if (settingsWindow == nullptr)
        return;
    // A close within the 250 ms of the fade-in would leave the animation running on a window about
    // to be deleted. The false stops it where it is, without jumping to its end.
    juce::Desktop::getInstance().getAnimator().cancelAnimation (settingsWindow.get(), false);
    settingsWindow->removeChangeListener (this);
    settingsWindow->removeFromDesktop();
    settingsWindow.reset();
}

void OrvoAudioProcessorEditor::applyAlwaysOnTop()
{
    if (settingsWindow != nullptr)
        settingsWindow->setAlwaysOnTop (paramList.userSettings().dialogsOnTop);
    if (sampleEditorWindow != nullptr)
        sampleEditorWindow->setAlwaysOnTop (paramList.userSettings().dialogsOnTop);
}

void OrvoAudioProcessorEditor::openSampleEditorWindow()
{
    sampleEditorWindow = std::make_unique<QNSampleEditorWindowV1> (&paramList, &orvo.getInstrument());
    sampleEditorWindow->addToDesktop();
    sampleEditorWindow->addChangeListener (this);
    header.getTab (QNGEditorHeader::editorTab).setToggleState (true, juce::dontSendNotification);
    sampleEditorWindow->setVisible (true);
    sampleEditorWindow->toFront (true);
}

void OrvoAudioProcessorEditor::closeSampleEditorWindow()
{
    // Callers need not check for an open window: with none, only the tab is switched off.
    header.getTab (QNGEditorHeader::editorTab).setToggleState (false, juce::dontSendNotification);
    if (sampleEditorWindow == nullptr)
        return;
    sampleEditorWindow->removeChangeListener (this);
    sampleEditorWindow->removeFromDesktop();
    sampleEditorWindow.reset();
}

void OrvoAudioProcessorEditor::strumToggleChanged()
{
    // The toggle is a float parameter, so 0.5 and above counts as on and 0.49 as off.
    const bool strum = paramList.getParameter (QNGRow::sStrumToggle) >= 0.5f;
    header.getPick().setVisible (strum);
    if (pages->getPage ("main") != nullptr)
    {
        if (mainPage.useStrumTooltips)
            mainPage.useStrumTooltips (strum);
        checkKeyboardState();
    }
}

//==============================================================================
void OrvoAudioProcessorEditor::tunerChanged()
{
    // The ruler names the strings by their open notes; the pitch box names frets.
    if (auto* riff = getRiffPage())
    {
        // Until the riff page has been shown there is nothing to refresh, and a tuning change
        // passes without effect here.
        riff->getViewer().repaint();
        riff->checkMapStatus();
    }
}

