/*
 * Runs the strum page: it builds the strum settings itself and leaves the rest to a chord section
 * and a pattern section. Each click, slider move or box choice is offered to the sections as its
 * handler lays down, and what they do not take is written to the bound parameter through the api.
 * Load windows are kept hidden and rescanned when opened, while save windows are made anew each
 * time. Both kinds report back through change messages, which changeListenerCallback sorts by
 * source.
 */
#include "QGStrumPanelV2.h"

#include "FXStateButton.h"
#include "LocalParameters.h"
#include "QNFontInfo.h"
#include "QNGParameterRowNames.h"
#include "QNKnob.h"
#include "QNLookAndFeelV1.h"
#include "QNPluginExtAPI.h"
#include "QNChordFileWindowsV1.h"
#include "QNPrompt.h"
#include "QNSEQPatternWindowsV1.h"
#include "FXComboBox.h"
#include "engine/QNChordFile.h"
#include "engine/QNSequencer.h"
#include "QNStrumChordSection.h"
#include "QNStrumPatternSection.h"
#include "QNTextSlider.h"

#include <BinaryDataCommon.h>

// Expands to two arguments, the image data and its size, so one use fills two parameters of a
// constructor.
#define STRUM_PAGE_IMAGE(n) BinaryDataCommon::temp_binary_data_##n, BinaryDataCommon::temp_binary_data_##n##Size

namespace
{
// What makePair needs to build one knob and the text slider that shows the same parameter.
struct PairSpec
{
    QNParamRow row;
    // The step of both the knob and the text slider.
    double interval;
    const char* name;
    // An empty text means that no suffix is set.
    const char* suffix;
    // A key for juce::translate, not the text shown.
    const char* tooltip;
};

// Indexed by PairIndex like the places below, so a new entry must stand at the same position in
// both tables.
const PairSpec pairSpecs[] = {
    { QNGRow::sStrumTime, 1.0, "Strum Time", "ms", "StrumTimeC" },
    { QNGRow::sBodyResponse, 0.1, "Body Resonance", "s", "BodyResC" },
    { QNGRow::sMuteDepth, 1.0, "Mute Depth", "ms", "MuteDepthC" },
    { QNGRow::sStrokeVol, 0.1, "Strum Noise Volume", "", "StrokeVolC" },
    { QNGRow::sHumStAll, 1.0, "Strum Time Hum All", "ms", "HumStrumTimeAllC" },
    { QNGRow::sHumStEach, 1.0, "Strum Time Hum Each", "%", "HumStrumTimeEachC" },
    { QNGRow::sHumStrumVel, 1.0, "Strum Vel Hum", "", "HumStrumVelC" },
};

/** Knob and text-slider places of each pair, in PairIndex order (mute depth shares body resonance's). */
const juce::Point<int> knobPlaces[] = { { 40, 59 }, { 136, 59 }, { 136, 59 }, { 232, 59 }, { 40, 168 }, { 136, 168 }, { 232, 168 } };
} // namespace

QGStrumPanelV2::QGStrumPanelV2 (juce::Image image, QNPluginExtAPI& a, QNGParameterList& l, QNPluginController& c,
                                QNSequencer& sequencer, const int* openNotes)
    : QNBoundSliderListener (l), background (std::move (image)), api (a), list (l), controller (c)
{
    // The sections come after the page's own controls, and all of them before setSize at the end.
    buildStrumSettings();
    chords = std::make_unique<QNStrumChordSection> (*this, api, list, openNotes);
    pattern = std::make_unique<QNStrumPatternSection> (*this, api, list, controller, sequencer);

    // The user may answer after the page is gone; the safe pointer then keeps the action, which
    // uses the page, from running.
    juce::Component::SafePointer<QGStrumPanelV2> self (this);
    const auto ask = [self] (const juce::String& question, std::function<void()> then) {
        QNPrompt::getCurrent().askYesNo ({}, question, [self, then] (int answer) {
            if (self != nullptr && answer == 1)
                then();
        });
    };
    // Saved chords open the browser at once. Unsaved ones need a yes first, since loading a bank
    // would replace them.
    chords->onLoad = [this, ask] {
        if (list.live().chordFile.saved)
            openChordLoadWindow();
        else
            ask ("You have unsaved chords. Do you want to proceed?", [this] { openChordLoadWindow(); });
    };
    chords->onSave = [this] { openChordSaveWindow(); };
    chords->onDetectMode = [this] {
        if (chordLoadWindow != nullptr)
            chordLoadWindow->setVisible (false);
    };
    pattern->onLoad = [this, ask] {
        // With no current pattern there is nothing to lose, so the browser opens without a
        // question.
        auto* edited = pattern->currentPattern();
        if (edited == nullptr || edited->saved)
            openPatternLoadWindow();
        else
            ask ("You have not saved current pattern. Do you want to proceed?", [this] { openPatternLoadWindow(); });
    };
    pattern->onSave = [this] { openPatternSaveWindow(); };
    pattern->onAsk = ask;
    pattern->onMessage = [] (const juce::String& text) { QNPrompt::getCurrent().showMessage ({}, text, {}); };
    pattern->onToRiff = [this] {
        // An empty text means success, and only then is the riff page shown. Without a
        // patternToRiff hook the user gets a message instead.
        const auto error = patternToRiff ? patternToRiff() : juce::String ("The riff page is not available.");
        if (error.isNotEmpty())
            QNPrompt::getCurrent().showMessage ({}, error, {});
        else if (showRiffPage)
            showRiffPage();
    };

    // The browsers live as long as the page, hidden (off the desktop) until asked for.
    patternLoadWindow = std::make_unique<QNSEQPatternLoadWindowV1> (this, list);
    // The loadChords hook is looked up when a bank is loaded, so it may be set after the page has
    // been built.
    chordLoadWindow = std::make_unique<QNChordFileLoadWindowV1> (this, list, [this] (const QNChordFile& record) {
        return loadChords ? loadChords (record) : juce::String ("Chord banks cannot be loaded here.");
    });
    // The two windows have different types; the casts give the list one common pointer type.
    for (juce::TopLevelWindow* w : { (juce::TopLevelWindow*) patternLoadWindow.get(), (juce::TopLevelWindow*) chordLoadWindow.get() })
        w->setVisible (false);

    setLookAndFeel (&QNLookAndFeelV1::getDefault());
    // Must stay last: it calls resized, which uses the buttons, the pairs and both sections
    // without null checks.
    setSize (1250, 290);
}

// The windows go first, as they were given this page as listener or callbacks that use it. The
// sections follow while the page they were built on still exists.
QGStrumPanelV2::~QGStrumPanelV2()
{
    chordSaveWindow.reset();
    patternSaveWindow.reset();
    chordLoadWindow.reset();
    patternLoadWindow.reset();
    pattern.reset();
    chords.reset();
    setLookAndFeel (nullptr);
}

// Controls are added in the order they should stack, with the strum time pair before the ADSR
// switch and the remaining pairs after it.
void QGStrumPanelV2::buildStrumSettings()
{
    const auto valueFont = QNLookAndFeelV1::widgetFontInfo_.getFont().withHeight (14.0f);

    strumToggle = std::make_unique<FXStateButton> (this, STRUM_PAGE_IMAGE (419), &list, QNGRow::sStrumToggle);
    strumToggle->setTooltip (juce::translate ("StrumModeToggleC"));
    addAndMakeVisible (*strumToggle);
    strumTimeMode = std::make_unique<FXStateButton> (this, STRUM_PAGE_IMAGE (100), &list, QNGRow::sStrumTMode);
    strumTimeMode->setTooltip (juce::translate ("StrumTimeModeC"));
    addAndMakeVisible (*strumTimeMode);

    const auto makePair = [&] (int i) {
        const auto& s = pairSpecs[i];
        auto& p = pairs[(size_t) i];
        p.knob = std::make_unique<QNKnob> (this, s.interval, STRUM_PAGE_IMAGE (427), &list, s.row);
        p.knob->setTooltip (juce::translate (s.tooltip));
        addAndMakeVisible (*p.knob);
        // Bound to the same parameter row as the knob, so the two are views of one value.
        p.text = std::make_unique<QNTextSlider> (this, s.interval, STRUM_PAGE_IMAGE (415), &list, s.row, s.name, false);
        p.text->setTooltip (juce::translate (s.tooltip));
        addAndMakeVisible (*p.text);
        p.text->setTextFont (valueFont);
        if (*s.suffix != 0)
            p.text->setSuffix (s.suffix);
    };

    makePair (strumTime);
    adsrSwitch = std::make_unique<FXStateButton> (this, STRUM_PAGE_IMAGE (102), &list, QNGRow::sAdsrSwitch);
    adsrSwitch->setTooltip (juce::translate ("StrumADSRModeC"));
    addAndMakeVisible (*adsrSwitch);
    for (int i = bodyResponse; i < numPairs; ++i)
        makePair (i);
    // Needs the switch and all pairs. It hides one of the two pairs that share a place from the
    // start.
    adsrStateChanged();
}

void QGStrumPanelV2::paint (juce::Graphics& g)
{
    // Copies the image pixel for pixel, without scaling it to the component.
    if (background.isValid())
        g.drawImage (background, 0, 0, 1250, 290, 0, 0, 1250, 290);
    if (pattern != nullptr)
        pattern->paintPatternEnd (g);
}

void QGStrumPanelV2::resized()
{
    strumToggle->setBounds (30, 257, 26, 26);
    strumTimeMode->setBounds (102, 72, 26, 26);
    adsrSwitch->setBounds (198, 72, 26, 26);
    for (int i = 0; i < numPairs; ++i)
    {
        const auto k = knobPlaces[i];
        pairs[(size_t) i].knob->setBounds (k.x, k.y, 54, 58);
        // The text is placed from the knob's corner: strum time at (40, 59) has its knob from y 59
        // to 117 and its text at (38, 111), overlapping the knob's lowest 6 pixels.
        pairs[(size_t) i].text->setBounds (k.x - 2, k.y + 52, 60, 20);
    }
    chords->layOut();
    pattern->layOut();
}

// Body resonance and mute depth share one place, so exactly one of them is shown: body resonance
// while the switch is off, mute depth while it is on. The others are not touched.
void QGStrumPanelV2::adsrStateChanged()
{
    const bool on = adsrSwitch->getToggleState();
    for (auto i : { bodyResponse, muteDepth })
    {
        // With the switch off, body resonance gives false == false and is shown, while mute depth
        // gives true == false and is hidden.
        const bool show = (i == muteDepth) == on;
        pairs[(size_t) i].knob->setVisible (show);
        pairs[(size_t) i].text->setVisible (show);
    }
}

void QGStrumPanelV2::strumStateChanged()
{
    pattern->strumStateChanged (strumToggle->getToggleState());
}

void QGStrumPanelV2::seqSyncChanged()
{
    pattern->seqSyncChanged();
}

void QGStrumPanelV2::chordModeChanged()
{
    chords->chordModeChanged();
}

void QGStrumPanelV2::chordPageChanged()
{
    chords->chordPageChanged();
}

// Also called by changeListenerCallback after the pattern browser has loaded a pattern.
void QGStrumPanelV2::patternChanged()
{
    pattern->patternChanged();
}

void QGStrumPanelV2::playingStepChanged()
{
    pattern->playingStepChanged();
}

// Brings a load or save window to the front, centred on the primary display. The steps are ordered
// so that the window has its place and its desktop peer before it becomes visible.
void QGStrumPanelV2::present (juce::Component& window, bool keyboardFocus)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    // Falls back to the first display when none is marked as primary; with no display at all the
    // window keeps its position.
    const auto* display = displays.getPrimaryDisplay();
    if (display == nullptr && ! displays.displays.isEmpty())
        display = &displays.displays.getReference (0);
    if (auto* top = dynamic_cast<juce::TopLevelWindow*> (&window))
        top->setAlwaysOnTop (list.userSettings().dialogsOnTop);
    else
        window.setAlwaysOnTop (list.userSettings().dialogsOnTop);
    if (display != nullptr)
        window.setBounds (display->userArea.withSizeKeepingCentre (window.getWidth(), window.getHeight()));
    // Without a window manager a window made before the host's stays under
    // it: a hidden one is made anew on top.
    if (! window.isVisible() && window.isOnDesktop())
    {
        // Read before removeFromDesktop, which deletes the peer that holds the flags.
        const auto flags = window.getPeer() != nullptr ? window.getPeer()->getStyleFlags() : 0;
        window.removeFromDesktop();
        window.addToDesktop (flags);
    }
    window.setVisible (true);
    window.toFront (keyboardFocus);
}

void QGStrumPanelV2::openChordLoadWindow()
{
    if (chordLoadWindow == nullptr || chordLoadWindow->content == nullptr)
        return;
    // Done at each opening, so that files added or removed while the window was hidden are taken
    // into account.
    chordLoadWindow->content->rescan();
    present (*chordLoadWindow, true);
}

void QGStrumPanelV2::openPatternLoadWindow()
{
    if (patternLoadWindow == nullptr || patternLoadWindow->content == nullptr)
        return;
    patternLoadWindow->content->rescan();
    present (*patternLoadWindow, true);
}

// Shows a freshly made save window modally. A successful save reaches the page through the change
// message, and the end of the modal state calls saved with its result.
void QGStrumPanelV2::presentSaveWindow (PresetSaveDialog& window, void (*saved) (int, QGStrumPanelV2*))
{
    window.addChangeListener (this);
    window.addToDesktop (juce::ComponentPeer::windowHasCloseButton);
    present (window, true);
    // The window must be on the desktop by now, as beginNameEdit requires.
    window.beginNameEdit();
    // The callback gets a null page if the page has been deleted meanwhile. The window is not
    // deleted on dismissal, because the page's unique_ptr owns it.
    window.enterModalState (true, juce::ModalCallbackFunction::forComponent (saved, this));
}

void QGStrumPanelV2::openChordSaveWindow()
{
    // Without a manager for the kind there is nowhere to save, so no window is made.
    if (list.files().getPresetManager (presetChordBank) == nullptr)
        return;
    // Deletes the previous window before the next is built; the assignment alone would let both
    // exist for a moment.
    chordSaveWindow.reset();
    chordSaveWindow = std::make_unique<QNChordFileSaveWindowV1> (list, [this] (QNChordFile& record) {
        // A null document stands for nothing to write, which PresetSaveDialog::writeRecord turns
        // into a failure.
        return makeChordsDocument ? makeChordsDocument (record) : nullptr;
    });
    presentSaveWindow (*chordSaveWindow, &QGStrumPanelV2::chordSaved);
}

void QGStrumPanelV2::openPatternSaveWindow()
{
    if (list.files().getPresetManager (presetPattern) == nullptr)
        return;
    const int slot = pattern->currentSlot();
    // The tempo stored with the pattern is the host's while sync is on, otherwise the pattern's
    // own.
    const bool followsHost = list.getParameter (QNGRow::sSeqSyncTog) >= 0.5f;
    const auto& sequencer = pattern->getSequencer();
    // The cast drops any fraction: a host tempo of 120.7 is passed on as 120.
    const int tempo = followsHost ? (int) list.bpm.load() : list.live().patterns[(size_t) slot].bpm;
    patternSaveWindow.reset();
    patternSaveWindow = std::make_unique<QNSEQPatternSaveWindowV1> (list, slot, tempo, sequencer.timeSignatureIndex.load(),
                                                                    sequencer.quantizeIndex.load());
    presentSaveWindow (*patternSaveWindow, &QGStrumPanelV2::patternSaved);
}

void QGStrumPanelV2::chordSaved (int result, QGStrumPanelV2* page)
{
    // A result of 0 or less means the window closed without a save.
    if (result <= 0 || page == nullptr)
        return;
    // The key went into the file, for whoever loads it; the bank that plays
    // and the transpose box stay as they are, and the record's key stays the
    // transposition in effect (as a transposition leaves it), so that the
    // state's bank does not move the box when it is reloaded.
    auto& list = page->list;
    // Keeps the key within the twelve semitones 0 to 11, so a parameter value of 12 would be
    // stored as 11.
    list.live().chordFile.key = juce::jlimit (0, 11, (int) list.getParameter (QNGRow::sTranspose));
}

void QGStrumPanelV2::patternSaved (int result, QGStrumPanelV2* page)
{
    if (result <= 0 || page == nullptr)
        return;
    page->pattern->patternSaved();
}

// Sorts messages by sender. Windows are checked first, each with a null test since save windows
// exist only once opened; then come the page's own switches, and last the sections, with the
// pattern section asked only if the chord section declines.
void QGStrumPanelV2::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (chordLoadWindow != nullptr && source == chordLoadWindow.get())
    {
        chords->bankLoaded();
        // Box ids start at 1 while keys start at 0, so key 3 selects id 4. The box tells its
        // listeners later, after this callback has returned.
        chords->getTransposeBox().setSelectedId (list.live().chordFile.key + 1, juce::sendNotificationAsync);
        return;
    }
    if (patternLoadWindow != nullptr && source == patternLoadWindow.get())
    {
        patternChanged();
        return;
    }
    if (chordSaveWindow != nullptr && source == chordSaveWindow.get())
    {
        // The message itself means that a file was saved, so 1 is passed as the successful result.
        chordSaved (1, this);
        return;
    }
    if (patternSaveWindow != nullptr && source == patternSaveWindow.get())
    {
        patternSaved (1, this);
        return;
    }
    // The cast picks the part of the button that sends change messages. A parameter changed
    // elsewhere only refreshes the display here and is not written back.
    if (source == static_cast<QNAutomationControl*> (adsrSwitch.get()))
        adsrStateChanged();
    else if (source == static_cast<QNAutomationControl*> (strumToggle.get()))
        strumStateChanged();
    else if (! chords->handleChange (source))
        pattern->handleChange (source);
}

void QGStrumPanelV2::buttonClicked (juce::Button* b)
{
    // A section returns true for a button of its own, which ends the handling.
    if (chords->handleClick (b) || pattern->handleClick (b))
        return;
    for (auto* t : { strumToggle.get(), strumTimeMode.get(), adsrSwitch.get() })
        if (b == t)
        {
            // The button has already toggled, so its new state is what gets written. The display
            // is then refreshed directly instead of waiting for a change message.
            api.setParameterFromGUI (t->paramIndex, t->getToggleState() ? 1.0f : 0.0f, t);
            if (t == adsrSwitch.get())
                adsrStateChanged();
            else if (t == strumToggle.get())
                strumStateChanged();
            return;
        }
}

void QGStrumPanelV2::sliderValueChanged (juce::Slider* s)
{
    if (pattern->handleSlider (s))
        return;
    // Sliders that are not bound to a parameter list are ignored.
    if (auto* c = dynamic_cast<QNAutomationControl*> (s); c != nullptr && c->paramList != nullptr)
        api.setParameterFromGUI (c->paramIndex, (float) s->getValue(), c);
}

void QGStrumPanelV2::comboBoxChanged (juce::ComboBox* box)
{
    if (chords->handleBox (box) || pattern->handleBox (box))
        return;
    if (auto* c = dynamic_cast<QNAutomationControl*> (box); c != nullptr && c->paramList != nullptr)
        api.setParameterFromGUI (c->paramIndex, (float) (box->getSelectedId() - 1), c);
}

#undef STRUM_PAGE_IMAGE
