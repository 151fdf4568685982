/*
 * Builds and runs the tab page and keeps its controls in step with the loaded song and the play
 * state. Input leaves by two routes: Play and the jump buttons push control messages, while the
 * other switches, the sliders and the track box write parameter rows through the API. Changes made
 * elsewhere return through changeListenerCallback, which has the affected controls read their rows
 * again. After a load the viewer is told of the song first and the track box is refilled next,
 * because the refill selects a track in the viewer.
 */
#include "QNTabPanelV1.h"

#include "FXClickButton.h"
#include "FXComboBox.h"
#include "FXStateButton.h"
#include "LocalAppInfo.h"
#include "LocalParameters.h"
#include "QGLocalPluginController.h"
#include "QNCtrlMsg.h"
#include "QNExportClickButton.h"
#include "QNGParameterRowNames.h"
#include "QNGTabGenerators.h"
#include "QNImageControl.h"
#include "QNLookAndFeelV1.h"
#include "QNPluginExtAPI.h"
#include "QNPopUpClickButtonV1.h"
#include "QNPrompt.h"
#include "QNProperty.h"
#include "QNERiffer.h"
#include "QNRiff.h"
#include "QNSequencer.h"
#include "QNTab.h"
#include "QNTabMeasureConversion.h"
#include "QNTabSong.h"
#include "QNTabViewer.h"
#include "QNTextSlider.h"

#include <BinaryDataCommon.h>

// Expands to two arguments, the data and the size of an embedded image: ORVO_TAB_IMAGE (1955)
// gives temp_binary_data_1955 and temp_binary_data_1955Size. It fits only where a call takes both
// in that order.
#define ORVO_TAB_IMAGE(n) BinaryDataCommon::temp_binary_data_##n, BinaryDataCommon::temp_binary_data_##n##Size

namespace QNTabPanelParts
{
const juce::String strumSlotTexts[8] = { "1", "2", "3", "4", "5", "6", "7", "8" };
// Left edges of the captions for swing, velHum, velProp and strumTimeProp, in that order. Each
// lies 27 pixels left of its slider in resized(), for example 83 against 110, so move a slider and
// its caption together.
constexpr int captionX[4] = { 83, 180, 948, 1045 };
} // namespace QNTabPanelParts

using namespace QNTabPanelParts;

QNTabPanelV1::QNTabPanelV1 (juce::Image bg, QNGTabGenerators& tabToUse, QNPluginExtAPI& apiToUse, QNGParameterList& listToUse,
                            QGLocalPluginController& controllerToUse)
    : QNBoundSliderListener (listToUse), background (bg), tab (tabToUse), api (apiToUse), list (listToUse), controller (controllerToUse)
{
    captions = { QNImageControl::loadImage (ORVO_TAB_IMAGE (1950)), QNImageControl::loadImage (ORVO_TAB_IMAGE (1951)),
                 QNImageControl::loadImage (ORVO_TAB_IMAGE (1952)), QNImageControl::loadImage (ORVO_TAB_IMAGE (1953)) };
    setOpaque (true);

    viewer = std::make_unique<QNTabViewer> (tab.player, &controller);
    viewer->addChangeListener (this);
    viewer->isPlayerRunning = [this] { return isRunning(); };
    viewer->onDropFailed = [this] (const juce::String&, const juce::String& reason) { showLoadFailure (reason); };
    // A dropped file goes only as far as the tab loader here. The page catches up when the viewer
    // reports a change: changeListenerCallback takes over the path and refreshes the controls.
    viewer->loadFile = [this] (const juce::String& path) { return tab.loadTab (path); };
    addAndMakeVisible (*viewer);

    // The slider and toggle makers tie a control to its parameter row. sliderValueChanged and
    // buttonClicked later take the row from the control's paramIndex, so a new slider needs no
    // branch there.
    const auto slider = [this] (QNGRow row, const char* name, const juce::String& suffix) {
        auto s = std::make_unique<QNTextSlider> (this, 1.0, ORVO_TAB_IMAGE (1954), &list, row, juce::String (name), false);
        s->setSuffix (suffix);
        s->setTextColour (juce::Colours::white);
        addAndMakeVisible (*s);
        return s;
    };
    const auto click = [this] (const char* data, int size, const char* tip) {
        auto b = std::make_unique<FXClickButton> (this, data, size, true);
        b->setTooltip (juce::translate (tip));
        addAndMakeVisible (*b);
        return b;
    };
    const auto toggle = [this] (const char* data, int size, QNGRow row) {
        auto b = std::make_unique<FXStateButton> (this, data, size, &list, row);
        addAndMakeVisible (*b);
        return b;
    };

    swing = slider (QNGRow::tSwing, "Tab Swing", "ticks");
    velHum = slider (QNGRow::tVelHum, "Tab Vel Hum", {});
    trackBox = std::make_unique<FXComboBox> (this, ORVO_TAB_IMAGE (920), &list, QNGRow::tTrackIndex);
    addAndMakeVisible (*trackBox);
    dragButton = std::make_unique<QNExportClickButton> (&tab.player, ORVO_TAB_IMAGE (1973), juce::String());
    dragButton->setTooltip (juce::translate ("Drag to Host\n*Move mouse over the button on the right for tips."));
    addAndMakeVisible (*dragButton);
    loadButton = click (ORVO_TAB_IMAGE (1955), "Load Tab");
    reloadButton = click (ORVO_TAB_IMAGE (1956), "Reload Tab");
    firstButton = click (ORVO_TAB_IMAGE (1957), "Go to First Measure");
    prevMarkerButton = click (ORVO_TAB_IMAGE (1958), "Go to Previous Marker");
    prevButton = click (ORVO_TAB_IMAGE (1959), "Go to Previous Measure");
    playButton = toggle (ORVO_TAB_IMAGE (1960), QNGRow::tPlayToggle);
    nextButton = click (ORVO_TAB_IMAGE (1961), "Go to Next Measure");
    nextMarkerButton = click (ORVO_TAB_IMAGE (1962), "Go to Next Marker");
    lastButton = click (ORVO_TAB_IMAGE (1963), "Go to Last Measure");
    loopButton = toggle (ORVO_TAB_IMAGE (1964), QNGRow::tLoopToggle);
    hostButton = toggle (ORVO_TAB_IMAGE (1965), QNGRow::tPlaybackToggle);
    syncButton = toggle (ORVO_TAB_IMAGE (1966), QNGRow::tSyncToggle);
    toRiffButton = click (ORVO_TAB_IMAGE (1967), "Convert Current Measure to Riff");
    velProp = slider (QNGRow::tVelProp, "Tab Vel Proportion", "%");
    toStrumButton = std::make_unique<QNPopUpClickButtonV1> (this, ORVO_TAB_IMAGE (1968), strumSlotTexts, 8);
    toStrumButton->setTooltip (juce::translate ("Convert Current Measure to Strum Pattern"));
    addAndMakeVisible (*toStrumButton);
    strumTimeProp = slider (QNGRow::tStrumTProp, "Tab Strum Time Proportion", "%");
    fixedButton = toggle (ORVO_TAB_IMAGE (1969), QNGRow::tFixedByStrum);

    // The bound controls report parameter changes made elsewhere (automation,
    // the audio side's play state) to the page.
    for (auto* c : { static_cast<QNAutomationControl*> (playButton.get()), static_cast<QNAutomationControl*> (loopButton.get()),
                     static_cast<QNAutomationControl*> (hostButton.get()), static_cast<QNAutomationControl*> (syncButton.get()),
                     static_cast<QNAutomationControl*> (fixedButton.get()), static_cast<QNAutomationControl*> (trackBox.get()) })
        c->addChangeListener (this);

    setLookAndFeel (&QNLookAndFeelV1::getDefault());
    // Setting the size calls resized(), which dereferences the viewer and the controls without
    // checks, so this has to come after they are all built.
    setSize (background.isValid() ? background.getWidth() : 1250, background.isValid() ? background.getHeight() : 290);

    frames = std::make_unique<juce::VBlankAttachment> (this, [this] {
        if (isShowing() && isRunning())
            followPlayer();
    });

    if (hasSong())
    {
        viewer->songLoaded();
        viewer->trackSelected ((int) list.getParameter (QNGRow::tTrackIndex), playerPlace());
    }
    applyEnabling();
    updateTabTrackBox();
    applySyncEnabling();
    applyFixedByStrum();
}

QNTabPanelV1::~QNTabPanelV1()
{
    frames.reset();
    viewer->removeChangeListener (this);
    setLookAndFeel (nullptr);
}

bool QNTabPanelV1::hasSong() const { return tab.player.getLoadedSong() != nullptr; }

// Reads the play row, not the button's toggle state: a click on Play only queues a message, and
// the enabling follows once the button reports the row's change.
bool QNTabPanelV1::isRunning() const { return list.getParameter (QNGRow::tPlayToggle) > 0.5f; }

QNTab::Place QNTabPanelV1::playerPlace() const
{
    // Only the published word is read: the audio thread's own fields move
    // while the page draws.
    const auto place = tab.player.getPublishedPlace();
    // The generation ties a place to the song it was published for. If the place carries 4 while
    // the loaded song is 5, the start of the track is returned, so a measure index from one song
    // is not applied to another.
    if (place.generation != tab.player.getLoadedGeneration() || place.measure < 0 || place.beat < 0)
        return { 0, 0 };
    return { place.measure, place.beat };
}

void QNTabPanelV1::followPlayer()
{
    const auto place = tab.player.getPublishedPlace();
    // Unlike playerPlace(), this drops a stale place instead of replacing it with the start, so
    // the view is not thrown back to the first measure after a load. Generation 0 is turned away
    // even if the loaded generation is 0 too.
    if (place.generation == 0 || place.generation != tab.player.getLoadedGeneration())
        return;
    viewer->follow ({ place.measure, place.beat });
}

void QNTabPanelV1::paint (juce::Graphics& g)
{
    if (background.isValid())
        g.drawImageAt (background, 0, 0);
    else
        g.fillAll (juce::Colour (0xff26282c));
    for (size_t i = 0; i < captions.size(); ++i)
        if (captions[i].isValid())
            g.drawImageAt (captions[i], captionX[i], rowTop());
}

void QNTabPanelV1::resized()
{
    const int R = rowTop();
    viewer->setBounds (97, 63, 1050, 171);
    swing->setBounds (110, R, 60, 26);
    velHum->setBounds (207, R, 60, 26);
    trackBox->setBounds (278, R, 120, 26);
    // Listed in screen order, as the position in this array alone sets a button's x. Play is entry
    // 6 and lands at 408 + 36 * 6 = 624; the last of the fifteen ends at 938, ten pixels before
    // the caption at 948.
    juce::Component* row[] = { dragButton.get(), loadButton.get(), reloadButton.get(), firstButton.get(), prevMarkerButton.get(),
                               prevButton.get(), playButton.get(), nextButton.get(), nextMarkerButton.get(), lastButton.get(),
                               loopButton.get(), hostButton.get(), syncButton.get(), toRiffButton.get(), toStrumButton.get() };
    for (int i = 0; i < (int) std::size (row); ++i)
        row[i]->setBounds (408 + 36 * i, R, 26, 26);
    velProp->setBounds (975, R, 60, 26);
    strumTimeProp->setBounds (1072, R, 60, 26);
    fixedButton->setBounds (1142, R, 26, 26);
}

void QNTabPanelV1::applyEnabling()
{
    // Both facts are read once per call, so this has to run again after a load and after a change
    // of the play row. The jump buttons are not handled here; buttonClicked() checks for a song
    // before it sends their messages.
    const bool song = hasSong(), running = isRunning();
    loadButton->setEnabled (! running);
    reloadButton->setEnabled (! running);
    playButton->setEnabled (song);
    toRiffButton->setEnabled (song);
    toStrumButton->setEnabled (song && ! running);
    trackBox->setEnabled (song && ! running);
}

void QNTabPanelV1::applySyncEnabling()
{
    // Rows hold floats and the switches write 0 or 1, so 0.5 tells off from on without an exact
    // comparison.
    syncButton->setEnabled (list.getParameter (QNGRow::tPlaybackToggle) < 0.5f);
}

void QNTabPanelV1::applyFixedByStrum()
{
    strumTimeProp->setActive (list.getParameter (QNGRow::tFixedByStrum) < 0.5f);
    strumTimeProp->repaint();
}

void QNTabPanelV1::pushType (int type)
{
    // Play and the jumps are described by their type alone, so measure and beat are set to -1
    // rather than naming a place.
    QNCtrlMsg msg;
    msg.type = type;
    msg.ext.tabMeasure = -1;
    msg.ext.tabBeat = -1;
    controller.pushCtrlMsg (msg);
}

juce::File QNTabPanelV1::loadFolder() const
{
    // The stored text may be empty, one of QNProperty's two marker strings, or a folder that no
    // longer exists; each gives the default tab folder. The absolute-path test comes before a
    // juce::File is made from the text, since JUCE asserts on relative paths.
    const auto value = QNProperty::readKey ("info", LocalAppInfo::getAppCode(), "TabPath").toString();
    const juce::File fallback (LocalAppInfo::getInstance()->getTabPath());
    if (value.isEmpty() || value == QNProperty::keyNotFound || value == QNProperty::fileNotFound
        || ! juce::File::isAbsolutePath (value) || ! juce::File (value).isDirectory())
        return fallback;
    return juce::File (value);
}

void QNTabPanelV1::showLoadFailure (const juce::String& reason)
{
    // What is wrong with the file (a FIFO, a damaged container, no playable
    // track) is said as it is; the advice to convert the tab only stands in
    // for a reason the reader did not give.
    const auto text = reason.isNotEmpty() ? reason : juce::translate ("Please convert tab to an alternative format and try again.");
    QNPrompt::getCurrent().showMessage (juce::translate ("Open Tab Failed"), text, [] {});
}

bool QNTabPanelV1::loadFile (const juce::String& path, bool rememberFolder)
{
    // A failed load returns before the page changes anything: the path Reload uses and the
    // remembered folder keep their values.
    if (! tab.loadTab (path))
    {
        showLoadFailure (tab.getLastError());
        return false;
    }
    viewer->songLoaded();
    applyEnabling();
    updateTabTrackBox();
    list.files().tabFilePath = path;
    if (rememberFolder)
        QNProperty::setKey ("info", LocalAppInfo::getAppCode(), "TabPath", juce::File (path).getParentDirectory().getFullPathName());
    return true;
}

void QNTabPanelV1::buttonClicked (juce::Button* b)
{
    if (b == loadButton.get())
    {
        QNPrompt::FileRequest request;
        request.mode = QNPrompt::FileRequest::Mode::openFile;
        request.title = juce::translate ("Load Tab");
        request.start = loadFolder();
        request.patterns = "*.gp3;*.gp4;*.gp5;*.gpx";
        // The chooser may answer after the page has been closed, so the callbacks hold a
        // SafePointer, which turns null with the page, instead of a raw this. The delayed repaint
        // tests it again because the page can also go during the 150 ms wait.
        juce::Component::SafePointer<QNTabPanelV1> self (this);
        QNPrompt::getCurrent().chooseFile (request, *this, [self] (const juce::File& chosen) {
            if (self != nullptr && chosen != juce::File())
                self->loadFile (chosen.getFullPathName(), true);
            // The chooser's window goes away after this returns; the window
            // below is drawn again once it has, so nothing of it stays behind.
            juce::Timer::callAfterDelay (150, [self] {
                if (self != nullptr)
                    if (auto* top = self->getTopLevelComponent())
                        top->repaint();
            });
        });
        return;
    }
    if (b == reloadButton.get())
    {
        if (list.files().tabFilePath.isNotEmpty())
        {
            // The track, the measure and its counters go over with the new song,
            // so the audio thread never sees the new song at another place.
            auto resume = tab.player.getResume();
            resume.track = (int) list.getParameter (QNGRow::tTrackIndex);
            if (! tab.loadTab (list.files().tabFilePath, resume))
            {
                showLoadFailure (tab.getLastError());
                return;
            }
            viewer->songLoaded();
            updateTabTrackBox();
        }
        return;
    }

    struct Jump
    {
        juce::Button* button;
        int type;
    };
    for (auto j : { Jump { firstButton.get(), QNCtrlMsg::tabStart }, Jump { prevMarkerButton.get(), QNCtrlMsg::tabPreviousMarked },
                    Jump { prevButton.get(), QNCtrlMsg::tabPreviousMeasure }, Jump { nextButton.get(), QNCtrlMsg::tabNextMeasure },
                    Jump { nextMarkerButton.get(), QNCtrlMsg::tabNextMarked }, Jump { lastButton.get(), QNCtrlMsg::tabLastMeasure } })
        if (b == j.button)
        {
            if (hasSong())
                pushType (j.type);
            return;
        }

    if (b == playButton.get())
        pushType (playButton->getToggleState() ? QNCtrlMsg::tabPlayOn : QNCtrlMsg::tabPlayOff);
    else if (b == loopButton.get() || b == hostButton.get() || b == syncButton.get() || b == fixedButton.get())
    {
        // The cast holds because the condition admits just the four FXStateButtons. The row is
        // written before the two rules run, since they read their rows back from the table.
        auto* state = static_cast<FXStateButton*> (b);
        api.setParameterFromGUI (state->paramIndex, state->getToggleState() ? 1.0f : 0.0f, state);
        applySyncEnabling();
        applyFixedByStrum();
    }
    else if (b == toRiffButton.get())
        convertMeasureToRiff();
    else if (b == toStrumButton.get())
        convertMeasureToStrumPattern (toStrumButton->chosenItem);
}

void QNTabPanelV1::comboBoxChanged (juce::ComboBox* box)
{
    if (box != trackBox.get() || ! hasSong() || box->getSelectedId() == 0)
        return;
    // Item ids count from 1 and the row from 0, so choosing item 3 writes 2. The id is kept in a
    // local because the last line replaces the item's text with "Track 3", and JUCE reports id 0
    // once the shown text differs from the selected item's.
    const int id = box->getSelectedId();
    api.setParameterFromGUI (QNGRow::tTrackIndex, (float) (id - 1), trackBox.get());
    viewer->trackSelected (id - 1, playerPlace());
    box->setText ("Track " + juce::String (id), juce::dontSendNotification);
}

void QNTabPanelV1::sliderValueChanged (juce::Slider* s)
{
    auto* text = static_cast<QNTextSlider*> (s);
    api.setParameterFromGUI (text->paramIndex, (float) s->getValue(), text);
}

void QNTabPanelV1::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == viewer.get())
    {
        // Stored before the refresh because songLoadedOutside() leaves the path alone; Reload then
        // follows the dropped file.
        list.files().tabFilePath = viewer->getDroppedPath();
        songLoadedOutside();
    }
    else if (source == static_cast<QNAutomationControl*> (playButton.get()))
        applyEnabling();
    else if (source == static_cast<QNAutomationControl*> (fixedButton.get()))
        applyFixedByStrum();
    else if (source == static_cast<QNAutomationControl*> (trackBox.get()))
    {
        updateTabTrackBox();
    }
    else
        applySyncEnabling();
}

void QNTabPanelV1::songLoadedOutside()
{
    viewer->songLoaded();
    applyEnabling();
    updateTabTrackBox();
}

void QNTabPanelV1::updateTabTrackBox()
{
    const auto* song = tab.player.getLoadedSong();
    if (song == nullptr)
    {
        trackBox->setEnabled (false);
        return;
    }
    trackBox->clear (juce::dontSendNotification);
    // Every track of the song is listed by number and name (a long name is
    // cut); the unplayable ones are disabled.
    for (int n = 1; n <= (int) song->tracks.size(); ++n)
    {
        auto name = QNTab::shownText (song->tracks[(size_t) n - 1].name).trim();
        // A name of 30 characters keeps at most its first 23 and gets one closing mark, so it
        // stays within the limit of 24. A blank name leaves the number alone.
        if (name.length() > maxTrackNameLength)
            name = name.substring (0, maxTrackNameLength - 1).trimEnd() + juce::String::fromUTF8 ("\xe2\x80\xa6");
        trackBox->addItem (name.isEmpty() ? juce::String (n) : juce::String (n) + "  " + name, n);
    }
    for (int n = 1; n <= (int) song->tracks.size(); ++n)
        trackBox->setItemEnabled (n, song->tracks[(size_t) n - 1].isPlayable());
    // The row may name a track the song does not have: with 3 tracks and a row of 7, the id 8 is
    // limited to 3. The selection is made without notification, so comboBoxChanged() does not run
    // and write the row again.
    const int id = juce::jlimit (1, (int) song->tracks.size(), (int) list.getParameter (QNGRow::tTrackIndex) + 1);
    trackBox->setSelectedId (id, juce::dontSendNotification);
    trackBox->setText ("Track " + juce::String (id), juce::dontSendNotification);
    viewer->trackSelected (id - 1, playerPlace());
    trackBox->setEnabled (! isRunning());
}

// Takes the track from its row and the measure from playerPlace(). next is cleared before the
// first return and stays null for the last measure: in a track of 40, index 39 has no successor.
// Both pointers reach into the loaded song's own storage, so do not keep them past another load.
const QNTabMeasure* QNTabPanelV1::currentMeasure (const QNTabMeasure** next) const
{
    *next = nullptr;
    const auto* song = tab.player.getLoadedSong();
    const int k = (int) list.getParameter (QNGRow::tTrackIndex);
    if (song == nullptr || k < 0 || k >= (int) song->tracks.size())
        return nullptr;
    // The published place, never the audio thread's own fields.
    const auto& measures = song->tracks[(size_t) k].measures;
    const int m = playerPlace().measure;
    // playerPlace() checks the generation and the sign but not the length of this track, so the
    // upper bound is tested here.
    if (m < 0 || m >= (int) measures.size())
        return nullptr;
    if (m + 1 < (int) measures.size())
        *next = &measures[(size_t) m + 1];
    return &measures[(size_t) m];
}

// Without a riffer or a riff this returns early and the page stays open. Otherwise the riff is
// filled or cleared first, and only then do riffModified() and the update flag announce it, so
// neither reports a half-made change.
void QNTabPanelV1::convertMeasureToRiff()
{
    auto* riffer = list.live().riffer;
    if (riffer == nullptr || riffer->riff == nullptr)
        return;
    auto& riff = *riffer->riff;

    // The riffer's grid; before its first time signature the riff's own stands in.
    QNTabMeasureConversion::RiffGrid grid;
    int stepTicks = riffer->stepTicks.load(), steps = riffer->totalSteps.load();
    if (stepTicks <= 0 || steps <= 0)
    {
        // Both values are replaced even if just one was missing, so step length and step count
        // come from the same source.
        stepTicks = QNRiff::stepTicksFor (riff.timeSignature, riff.quantize);
        steps = riff.getTotalSteps();
    }
    grid.stepTicks = 2 * stepTicks;
    grid.numSteps = steps;
    for (int t = 0; t < (int) grid.fxNotes.size(); ++t)
        grid.fxNotes[(size_t) t] = riffer->getFxNote (t);
    // The position in this list is the index into grid.articulations: the first riffer
    // articulation whose acronym equals "PM" goes to entry 2. An acronym the riffer lacks leaves
    // its entry at RiffGrid's initial value.
    const char* acronyms[] = { "Sus", "NH", "PM", "SI" };
    for (int a = 0; a < 4; ++a)
        for (int i = 0; i < riffer->getNumArticulations(); ++i)
            if (riffer->getArticulationAcronym (i) == acronyms[a])
            {
                grid.articulations[(size_t) a] = i;
                break;
            }

    const QNTabMeasure* next = nullptr;
    if (const auto* measure = currentMeasure (&next))
    {
        // The chord as the audio thread published it: the strummer's own
        // pointer moves while the page runs.
        const auto unknown = QNTabMeasureConversion (*measure, next).toRiff (riff, grid, tab.player.getPublishedChord());
        for (auto* strum : unknown)
            riffer->setChord (strum, false);
    }
    else
        riff.clear();

    riffer->riffModified();
    controller.raiseUpdateFlag (QNPluginController::flagRiffChanged);
    if (showPage)
        showPage ("riff");
}

void QNTabPanelV1::convertMeasureToStrumPattern (int slot)
{
    // Slots count from 1 and the stored patterns from 0: slot 3 edits patterns[2], and 2 is also
    // what the sequencer and the index row receive.
    if (slot < 1 || slot > (int) list.live().patterns.size())
        return;
    auto& pattern = list.live().patterns[(size_t) slot - 1];
    const QNTabMeasure* next = nullptr;
    if (const auto* measure = currentMeasure (&next))
        QNTabMeasureConversion (*measure, next).toStrumPattern (pattern);
    else
    {
        // With no measure to convert the slot is emptied, and the steps below still run, so the
        // sequencer hears of the empty pattern too.
        pattern.notes.clear();
        pattern.saved = false;
    }

    // The slot goes over even when "S-Pattern Index" names it already.
    if (list.live().sequencer != nullptr)
        list.live().sequencer->notifyPatternChanged (slot - 1);
    api.setParameterFromGUI (QNGRow::sPatternIndex, (float) (slot - 1), nullptr);
    if (showPage)
        showPage ("strum");
}

#undef ORVO_TAB_IMAGE
