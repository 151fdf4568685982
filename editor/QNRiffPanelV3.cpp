/*
 * Runs the riff page: it shows the current riff's header and the first selected note in a row of
 * controls, and writes the user's edits back through the grid or straight into the riff. Control
 * callbacks change the riff and call riffModified() when an edit is finished. Changes from
 * elsewhere arrive through riffChanged(), riffGridReplaced() or change messages, and refresh the
 * controls without notifications so that nothing is written back. Starting and stopping playback
 * goes to the controller as messages. The floating windows hold callbacks into the page, so they
 * are detached before they are destroyed.
 */
#include "QNRiffPanelV3.h"

#include "ComponentList.h"
#include "LocalParameters.h"
#include "PluginProcessor.h"
#include "QNERiffer.h"
#include "QNGParameterRowNames.h"
#include "QNGRiffCommands.h"
#include "QNLookAndFeelV1.h"
#include "QNPrompt.h"
#include "QNRiffDicePanelV3.h"
#include "QNRiffPageArt.h"
#include "QNSharedTables.h"
#include "QNUtility.h"
#include "WindowPlacement.h"

namespace
{
using Art = QNRiffPageArt::Id;
using Kind = QNRiffPageRules::SelectionClass;

std::unique_ptr<juce::ImageComponent> icon (int art)
{
    // The picture is drawn at its own size and lets mouse clicks pass through, so an icon never
    // blocks what lies behind it.
    auto c = std::make_unique<juce::ImageComponent>();
    c->setImage (QNRiffPageArt::image (art), juce::RectanglePlacement::doNotResize);
    c->setInterceptsMouseClicks (false, false);
    return c;
}

std::unique_ptr<FXComboBox> box (QNRiffPanelV3* page, int art, const juce::String& tip = {})
{
    const auto r = QNRiffPageArt::resource (art);
    // A null list and the row "none" leave the box without a plugin parameter: it edits the riff,
    // and the page stores the choice in comboBoxChanged().
    auto b = std::make_unique<FXComboBox> (page, r.data, r.size, nullptr, QNGRow::none);
    if (tip.isNotEmpty())
        b->setTooltip (juce::translate (tip));
    return b;
}

template <typename Names>
void addItems (juce::ComboBox& b, const Names& names)
{
    // Ids start at 1 because JUCE uses id 0 for "nothing selected". The rest of the page relies on
    // id = index + 1, both when it selects an item and when it reads a choice.
    int id = 1;
    for (const auto& n : names)
        b.addItem (n, id++);
}

std::unique_ptr<QNTextSlider> slider (QNRiffPanelV3* page, int art, double lo, double hi, const juce::String& tip = {},
                                      const juce::String& suffix = {})
{
    const auto r = QNRiffPageArt::resource (art);
    auto s = std::make_unique<QNTextSlider> (page, 1.0, r.data, r.size, nullptr, QNGRow::none, juce::String(), false);
    // The step of 1.0 keeps values whole, which suits the casts to int in sliderValueChanged().
    s->setRange (lo, hi, 1.0);
    if (suffix.isNotEmpty())
        s->setSuffix (suffix);
    if (tip.isNotEmpty())
        s->setTooltip (juce::translate (tip));
    return s;
}

std::unique_ptr<FXClickButton> clickButton (QNRiffPanelV3* page, int art, const juce::String& tip)
{
    const auto r = QNRiffPageArt::resource (art);
    auto b = std::make_unique<FXClickButton> (page, r.data, r.size, true);
    if (tip.isNotEmpty())
        b->setTooltip (juce::translate (tip));
    return b;
}

std::unique_ptr<FXStateButton> stateButton (QNRiffPanelV3* page, int art, QNGParameterList* list, QNGRow row)
{
    const auto r = QNRiffPageArt::resource (art);
    // Unlike the combo boxes and most sliders here, these buttons may carry a parameter list and
    // row; buttonClicked() reads the row back from the button's paramIndex.
    return std::make_unique<FXStateButton> (page, r.data, r.size, list, row);
}

/** The pitch name of a MIDI note without its number: "E1". */
juce::String pitchName (int note)
{
    // A name without a bracket comes back whole.
    return QNUtility::getNoteName (note).upToFirstOccurrenceOf ("(", false, false);
}
} // namespace

const std::array<juce::String, 7>& QNRiffPanelV3::fileMenuItem_()
{
    // The empty first entry makes the array index equal the menu id, 1 to 6. The array is static,
    // so the pointer that buildToolBar() hands to the file button stays valid for as long as the
    // button lives.
    static const std::array<juce::String, 7> items { juce::String(),
                                                     QNRiffFileOperations::menuText (1),
                                                     QNRiffFileOperations::menuText (2),
                                                     QNRiffFileOperations::menuText (3),
                                                     QNRiffFileOperations::menuText (4),
                                                     QNRiffFileOperations::menuText (5),
                                                     QNRiffFileOperations::menuText (6) };
    return items;
}

QNRiffPanelV3::QNRiffPanelV3 (OrvoAudioProcessor& p)
    : processor (p),
      params (p.getParameterList()),
      riffer (*p.getParameterList().live().riffer),
      commands (p.getRiffCommands()),
      controller (p.getController()),
      gridLink (p)
{
    setLookAndFeel (&QNLookAndFeelV1::getDefault());
    backgroundImage = QNRiffPageArt::image (Art::pageBackground);
    separatorImage = QNRiffPageArt::image (Art::separator);

    // The link's callbacks are set before the viewer receives the link, so a strum click or a
    // replaced riff has somewhere to go from the start.
    gridLink.onStrum = [this] (const QNRiffNote& strum) { onRiffStrumClicked (strum); };
    gridLink.onRiffReplaced = [this] { riffGridReplaced(); };
    riffViewer = std::make_unique<QNRiffViewerV2> (this, riffer, gridLink.getAuditionOut(), gridLink,
                                                   params.userSettings().riffAutoScrollEnabled);
    // riffMap only borrows the viewer's grid. It has to be set before buildToolBar(), which takes
    // the edit menu from it, and it is cleared in the destructor before the viewer goes.
    riffMap = &riffViewer->getGrid();
    addAndMakeVisible (*riffViewer);

    riffNameLabel = std::make_unique<QNLabel> (juce::String(), juce::String(), nullptr, 0);
    riffNameLabel->setFont (juce::Font (20.0f));
    riffNameLabel->setColour (juce::Label::textColourId, juce::Colour (0xff787878));
    riffNameLabel->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*riffNameLabel);

    buildAttributeRow();

    measuresSlider = slider (this, Art::measuresField, 1, QNRiff::maxMeasures, "Measures");
    measuresSlider->setName ("measures");
    addAndMakeVisible (*measuresSlider);
    // Seventeen buttons reach 17 * 4 = 68 measures. Each is labelled with the first measure of its
    // group: k = 0 reads 1, k = 1 reads 5, k = 16 reads 65. They stay hidden until
    // onNumMeasuresChanged() shows the ones the riff needs.
    for (int k = 0; k < 17; ++k)
    {
        const auto r = QNRiffPageArt::resource (Art::measureButton);
        auto* b = measureButtons.add (new QNRadioButton (this, &measureButtonGroup, k, r.data, r.size, nullptr, QNGRow::none,
                                                         juce::String (4 * k + 1), nullptr));
        // Group 31 must differ from the tool buttons' group 30: JUCE switches off siblings that
        // share an id, so a common id would let a measure jump put out the lit tool.
        b->setRadioGroupId (31);
        b->textFont = QNLookAndFeelV1::widgetFontInfo_.getFont().withHeight (11.0f);
        b->textJustification = juce::Justification::centredLeft;
        b->textOffsetX = 4;
        b->setSize (29, 15);
        addChildComponent (b);
    }

    buildToolBar();

    // The file operations reach the page through these four hooks in order: make a new riff,
    // refresh after a change, open the load window and open the save window. They capture the
    // page, so the destructor drops this object before the grid and controls.
    fileOperations = std::make_unique<QNRiffFileOperations> (
        *this, riffer, commands, params,
        QNRiffFileOperations::Hooks { [this] { riffMap->editOperation (QNRiffGridCommands::NewRiff); },
                                      [this] { riffChanged(); }, [this] { showLoadWindow(); },
                                      [this] { showSaveWindow(); } });

    riffLoadWindow = std::make_unique<QNRiffLoadWindowV1> (this, &params);
    // The browser loads files through the riff commands. The page's refresh is separate: it
    // follows from the window's change message in changeListenerCallback().
    if (auto* content = riffLoadWindow->content.get())
        content->loadRiffFile = [this] (const juce::File& file) { return commands.loadRiffFile (file); };
    riffLoadWindow->setVisible (false);
    // Listening starts after the window has been hidden, so this first hide does not run
    // componentVisibilityChanged().
    riffLoadWindow->addComponentListener (this);

    setWantsKeyboardFocus (true);
    // All controls, the grid and the toolbar must exist by now, because these calls use them
    // without null checks. riffChanged() returns early when there is no riff, which is why
    // checkMapStatus() and syncChanged() are also called on their own.
    checkMapStatus();
    syncChanged();
    riffChanged();
    updateControlsStatus (playButton->getToggleState());
    // The size comes last because it triggers resized(), which positions all the children. It also
    // corrects the measure buttons: onNumMeasuresChanged() has just placed them with a height of
    // 0, that is at y = -70, and resized() gives them their real row.
    setSize (backgroundImage.isValid() ? backgroundImage.getWidth() : 0,
             backgroundImage.isValid() ? backgroundImage.getHeight() : 0);
}

// Creates the note attribute controls and fills the fixed lists. The pitch box stays empty here,
// since its entries depend on the selected note's string and are written by checkMapStatus() and
// fillAttributes(). The order of the texts given to addItems() is the stored value, so reordering
// a list would change the meaning of existing riffs.
void QNRiffPanelV3::buildAttributeRow()
{
    pitchIcon = icon (Art::pitchIcon);
    pitchBox = box (this, Art::combo60, "Note Pitch\n*Can also be adjusted by dragging the note vertically.");
    strumDirectionBox = box (this, Art::combo60);
    addItems (*strumDirectionBox, juce::StringArray { "Down", "Up" });
    velocityIcon = icon (Art::velocityIcon);
    velocitySlider = slider (this, Art::textSlider60, 0, 127, "Note Velocity");
    offVelocityIcon = icon (Art::offVelocityIcon);
    offVelocitySlider = slider (this, Art::textSlider60, 0, 127, "Note Off Velocity");
    strumTimeIcon = icon (Art::strumTimeIcon);
    strumTimeSlider = slider (this, Art::textSlider60, 1, 1000, {}, "ms");
    articulationBox = box (this, Art::combo120, "Note Articulation");
    addItems (*articulationBox, QNERiffer::articulationNames_);
    fxTypeBox = box (this, Art::combo150, "Note Articulation");
    addItems (*fxTypeBox, QNERiffer::fxNames_);
    legatoBox = box (this, Art::combo120, "Note Legato");
    addItems (*legatoBox, juce::StringArray { "No Legato", "Legato Slide", "HO/PO", "Slide Out" });
    expressionIcon = icon (Art::expressionIcon);
    expressionSlider = slider (this, Art::textSlider60, 1, 99, "Expression Position");
    chordRootBox = box (this, Art::combo60);
    addItems (*chordRootBox, NOTE_NAMES());
    chordTypeBox = box (this, Art::combo120);
    addItems (*chordTypeBox, CHORD_TYPE_NAMES());
    // Item 31, index 30, cannot be picked from the list, but a note that already has this value
    // can still be shown, because setSelectedId() accepts disabled items. The same holds for item
    // 4 of the position box below.
    chordTypeBox->setItemEnabled (31, false);
    chordPositionBox = box (this, Art::combo60);
    addItems (*chordPositionBox, CHORD_POS_NAMES());
    chordPositionBox->setItemEnabled (4, false);
    vibratoIcon = icon (Art::vibratoIcon);
    vibratoSlider = slider (this, Art::textSlider60, 0, 100, "Note Vibrato Range");
    bendIcon = icon (Art::bendIcon);
    bendTypeBox = box (this, Art::combo120, bendTypeTip);
    addItems (*bendTypeBox, QNRiffNote::bendTypeNames_);
    bendEditorButton = clickButton (this, Art::bendEditorButton, "Open Bend Editor");
    durationIcon = icon (Art::durationIcon);
    // The grid's second modifier is the F key held (EditModifiers::fine):
    // Ctrl is the command key here.
    durationSlider = slider (this, Art::textSlider60, 1, 100, "Note Duration\n*Can also be adjusted by dragging the note's end sideways with F held.", "%");

    // The controls are added hidden; placeAttributeRow() shows the ones that fit the selection. A
    // new attribute control has to be added here, in placeAttributeRow() and in resized().
    for (auto* c : componentsOf (pitchIcon.get(), pitchBox.get(), strumDirectionBox.get(), velocityIcon.get(),
                                 velocitySlider.get(), offVelocityIcon.get(), offVelocitySlider.get(),
                                 strumTimeIcon.get(), strumTimeSlider.get(), articulationBox.get(), fxTypeBox.get(),
                                 legatoBox.get(), expressionIcon.get(), expressionSlider.get(), chordRootBox.get(),
                                 chordTypeBox.get(), chordPositionBox.get(), vibratoIcon.get(), vibratoSlider.get(),
                                 bendIcon.get(), bendTypeBox.get(), bendEditorButton.get(), durationIcon.get(),
                                 durationSlider.get()))
        addChildComponent (c);
}

// Builds the bottom row. It needs riffMap for the edit menu and the tool tips need the
// button-to-tool table, so the constructor calls it after the viewer exists. Parameter-bound
// controls get the list and a row, the others work on the riff or the grid.
void QNRiffPanelV3::buildToolBar()
{
    auto* list = &params;
    {
        const auto r = QNRiffPageArt::resource (Art::exportButton);
        exportButton = std::make_unique<QNExportClickButton> (&riffer, r.data, r.size, juce::String());
        exportButton->setTooltip (juce::translate ("Drag to Host\n*Can also import midi by dragging inside"));
        addAndMakeVisible (*exportButton);
    }

    fileMenu.setLookAndFeel (&QNLookAndFeelV1::getDefault());
    for (int id = 1; id <= 6; ++id)
    {
        juce::PopupMenu::Item item (fileMenuItem_()[(size_t) id]);
        item.itemID = id;
        // The icon ids run in step with the menu ids: item 3 uses fileMenuIcon1 + 2 = 1792. An
        // item whose picture is not embedded simply has no icon.
        const auto strip = QNRiffPageArt::image (Art::fileMenuIcon1 + id - 1);
        if (strip.isValid())
        {
            auto picture = std::make_unique<juce::DrawableImage>();
            // The picture holds two states one above the other; the menu shows the upper half.
            picture->setImage (strip.getClippedImage ({ 0, 0, strip.getWidth(), strip.getHeight() / 2 }));
            item.image = std::move (picture);
        }
        fileMenu.addItem (std::move (item));
    }
    {
        const auto r = QNRiffPageArt::resource (Art::fileButton);
        fileButton = std::make_unique<QNPopUpClickButtonV1> (this, r.data, r.size, fileMenuItem_().data(), 7);
        fileButton->externalMenu = &fileMenu;
        fileButton->setTooltip (juce::translate ("File"));
        addAndMakeVisible (*fileButton);
    }
    {
        const auto r = QNRiffPageArt::resource (Art::editButton);
        editButton = std::make_unique<QNPopUpClickButtonV1> (this, r.data, r.size, nullptr, 0);
        // The button opens the grid's own menu rather than a copy, so the pointer is valid only
        // while the grid lives. The destructor therefore deletes editButton before riffViewer.
        editButton->externalMenu = const_cast<juce::PopupMenu*> (&riffMap->getEditMenu());
        editButton->setTooltip (juce::translate ("Edit"));
        addAndMakeVisible (*editButton);
    }
    for (int i = 0; i < 6; ++i)
    {
        const auto r = QNRiffPageArt::resource (QNRiffPageArt::toolButtonIcons[i]);
        auto* b = toolButtons.add (new FXStateButton (this, r.data, r.size, nullptr, QNGRow::none));
        // The shared group id keeps one tool lit at a time. checkMapStatus() later moves the light
        // to the tool in force, which need not be the one that was clicked.
        b->setRadioGroupId (30);
        b->setClickingTogglesState (true);
        b->setTooltip (QNRiffMapV2::editToolItem (QNRiffPageRules::toolOfButton (i)));
        addAndMakeVisible (b);
    }

    auditionButton = stateButton (this, Art::auditionButton, list, QNGRow::rFeedback);
    metronomeButton = stateButton (this, Art::metronomeButton, list, QNGRow::rMetronome);
    insertVelocityIcon = icon (Art::insertVelocityIcon);
    {
        const auto r = QNRiffPageArt::resource (Art::textSlider60);
        insertVelocitySlider = std::make_unique<QNTextSlider> (this, 1.0, r.data, r.size, list, QNGRow::rInsertVel,
                                                               juce::String(), false);
    }
    fixVelocityButton = clickButton (this, Art::fixVelocityButton,
                                     "Fix velocity of selected notes with insert velocity. (Shift + V)");
    diceButton = clickButton (this, Art::diceButton, "Open Riff Dice Window");
    legatoButton = clickButton (this, Art::legatoButton, "Legato");
    restrictButton = clickButton (this, Art::restrictButton, "Restrict");
    playButton = stateButton (this, Art::playButton, list, QNGRow::rPlayToggle);
    syncButton = stateButton (this, Art::syncButton, list, QNGRow::rSyncToggle);
    tempoIcon = icon (Art::tempoIcon);
    hostTempoLabel = std::make_unique<QNLabel> (juce::String(), juce::String(), nullptr, 0);
    hostTempoLabel->setFont (QNLookAndFeelV1::widgetFontInfo_.getFont());
    hostTempoLabel->setColour (juce::Label::textColourId, juce::Colours::white);
    hostTempoLabel->setTooltip (juce::translate ("Host BPM"));
    riffTempoSlider = slider (this, Art::textSlider60, QNRiffPageRules::minTempo, QNRiffPageRules::maxTempo, "Riff BPM");
    timeSignatureBox = box (this, Art::combo60, "Riff Time Signature");
    addItems (*timeSignatureBox, TIME_SIGNATURES());
    quantizeBox = box (this, Art::combo60, "Riff Quantize");
    addItems (*quantizeBox, QUANTIZES());

    for (auto* c : componentsOf (auditionButton.get(), metronomeButton.get(), insertVelocityIcon.get(),
                                 insertVelocitySlider.get(), fixVelocityButton.get(), diceButton.get(),
                                 legatoButton.get(), restrictButton.get(), playButton.get(), syncButton.get(),
                                 tempoIcon.get(), timeSignatureBox.get(), quantizeBox.get()))
        addAndMakeVisible (c);
    // Both tempo controls occupy the same place and start hidden; syncChanged() shows exactly one
    // of them.
    addChildComponent (*hostTempoLabel);
    addChildComponent (*riffTempoSlider);
}

// Takes the page down from the outside in: windows and file operations first, then the controls,
// and the grid last, because the edit button points at the grid's menu and several callbacks use
// riffMap. Keep this order when a member is added.
QNRiffPanelV3::~QNRiffPanelV3()
{
    // The floating windows first: they reach the riff, the rows and this page.
    if (bendEditor != nullptr)
        bendEditor->removeFromDesktop();
    if (dicePanel != nullptr)
        dicePanel->removeFromDesktop();
    bendEditor.reset();
    dicePanel.reset();
    // Windows already closed but still waiting for their delayed deletion are destroyed here; the
    // pending message finds the page gone and does nothing.
    closedWindows.clear();
    // The save window's answer is dropped with it; the browser goes with the page.
    if (riffSaveWindow != nullptr)
    {
        riffSaveWindow->onSaved = nullptr;
        riffSaveWindow->removeAllChangeListeners();
        riffSaveWindow->removeFromDesktop();
    }
    riffSaveWindow.reset();
    if (riffLoadWindow != nullptr)
    {
        // The page stops listening before the window goes, since componentVisibilityChanged()
        // would turn to the grid in the middle of the teardown.
        riffLoadWindow->removeComponentListener (this);
        riffLoadWindow->removeAllChangeListeners();
        riffLoadWindow->removeFromDesktop();
    }
    riffLoadWindow.reset();
    fileOperations.reset();

    quantizeBox.reset();
    timeSignatureBox.reset();
    riffTempoSlider.reset();
    hostTempoLabel.reset();
    tempoIcon.reset();
    syncButton.reset();
    playButton.reset();
    restrictButton.reset();
    legatoButton.reset();
    diceButton.reset();
    fixVelocityButton.reset();
    insertVelocitySlider.reset();
    insertVelocityIcon.reset();
    metronomeButton.reset();
    auditionButton.reset();
    toolButtons.clear();
    editButton.reset();
    fileButton.reset();
    // The menu is a member and outlives this body, so its look and feel is detached here.
    fileMenu.setLookAndFeel (nullptr);
    exportButton.reset();
    measureButtons.clear();
    measuresSlider.reset();
    durationSlider.reset();
    durationIcon.reset();
    bendEditorButton.reset();
    bendTypeBox.reset();
    bendIcon.reset();
    vibratoSlider.reset();
    vibratoIcon.reset();
    chordPositionBox.reset();
    chordTypeBox.reset();
    chordRootBox.reset();
    expressionSlider.reset();
    expressionIcon.reset();
    legatoBox.reset();
    fxTypeBox.reset();
    articulationBox.reset();
    strumTimeSlider.reset();
    strumTimeIcon.reset();
    offVelocitySlider.reset();
    offVelocityIcon.reset();
    velocitySlider.reset();
    velocityIcon.reset();
    strumDirectionBox.reset();
    pitchBox.reset();
    pitchIcon.reset();
    riffNameLabel.reset();
    // Cleared before the viewer is deleted, so the borrowed pointer never dangles.
    riffMap = nullptr;
    riffViewer.reset();
    // JUCE expects a component to let go of a look and feel that it does not own before either of
    // them is destroyed.
    setLookAndFeel (nullptr);
}

//==============================================================================
void QNRiffPanelV3::paint (juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.drawImageAt (backgroundImage, 0, 0);
    // The x values lie in the gaps between the button groups placed in resized(): 252, for
    // example, falls between the edit button, which ends at 242, and the first tool button at 263.
    // Moving a group means moving its separator.
    if (separatorImage.isValid())
        for (int x : { 252, 444, 651, 770, 883 })
            g.drawImageAt (separatorImage, x, getHeight() - 37);
}

// Lays out two rows: the attributes at y = 23 and the toolbar 35 pixels above the bottom. Several
// controls deliberately share a place, such as pitch and strum direction at 149, or note-off
// velocity, strum time and FX type from 316, because visibilityFor() never shows them together.
// Check that table before moving or adding a control.
void QNRiffPanelV3::resized()
{
    const int h = getHeight();
    riffNameLabel->setBounds (0, 11, 1250, 40);
    riffViewer->setTopLeftPosition (viewerX, viewerY);

    const int y = 23;
    pitchIcon->setBounds (122, y, 26, 26);
    pitchBox->setBounds (149, y, 60, 26);
    strumDirectionBox->setBounds (149, y, 60, 26);
    velocityIcon->setBounds (219, y, 26, 26);
    velocitySlider->setBounds (246, y, 60, 26);
    offVelocityIcon->setBounds (316, y, 26, 26);
    offVelocitySlider->setBounds (343, y, 60, 26);
    strumTimeIcon->setBounds (316, y, 26, 26);
    strumTimeSlider->setBounds (343, y, 60, 26);
    fxTypeBox->setBounds (316, y, 150, 26);
    durationIcon->setBounds (413, y, 26, 26);
    durationSlider->setBounds (440, y, 60, 26);
    // These two boxes move with the selection, so their x is taken from the same functions that
    // placeAttributeRow() uses; otherwise a resize would put them back in the wrong place.
    articulationBox->setBounds (QNRiffPageRules::articulationBoxX (selectionClass()), y, 120, 26);
    legatoBox->setBounds (QNRiffPageRules::legatoBoxX (selectionClass()), y, 120, 26);
    chordRootBox->setBounds (673, y, 60, 26);
    chordTypeBox->setBounds (743, y, 120, 26);
    chordPositionBox->setBounds (873, y, 60, 26);
    // The right half of the row follows the legato box of a free string note.
    expressionIcon->setBounds (640 + 120 + 10, y, 26, 26);
    expressionSlider->setBounds (expressionIcon->getRight() + 1, y, 60, 26);
    vibratoIcon->setBounds (expressionSlider->getRight() + 10, y, 26, 26);
    vibratoSlider->setBounds (vibratoIcon->getRight() + 1, y, 60, 26);
    bendIcon->setBounds (vibratoSlider->getRight() + 10, y, 26, 26);
    bendTypeBox->setBounds (bendIcon->getRight() + 1, y, 120, 26);
    bendEditorButton->setBounds (bendTypeBox->getRight() + 6, y, 26, 26);

    measuresSlider->setBounds (48, h - 70, 30, 15);
    // Only y is set here. The x of these buttons depends on the number of measures and belongs to
    // onNumMeasuresChanged().
    for (auto* b : measureButtons)
        b->setTopLeftPosition (b->getX(), measuresSlider->getY());

    const int ty = h - 35;
    exportButton->setBounds (144, ty, 26, 26);
    fileButton->setBounds (180, ty, 26, 26);
    editButton->setBounds (216, ty, 26, 26);
    for (int i = 0; i < toolButtons.size(); ++i)
        toolButtons[i]->setBounds (263 + 29 * i, ty, 26, 26);
    auditionButton->setBounds (455, ty, 26, 26);
    metronomeButton->setBounds (491, ty, 26, 26);
    insertVelocityIcon->setBounds (527, ty, 26, 26);
    insertVelocitySlider->setBounds (554, ty, 60, 26);
    fixVelocityButton->setBounds (615, ty, 26, 26);
    diceButton->setBounds (662, ty, 26, 26);
    legatoButton->setBounds (698, ty, 26, 26);
    restrictButton->setBounds (734, ty, 26, 26);
    playButton->setBounds (791, ty, 26, 26);
    syncButton->setBounds (837, ty, 26, 26);
    tempoIcon->setBounds (894, ty, 26, 26);
    hostTempoLabel->setBounds (921, ty, 60, 26);
    riffTempoSlider->setBounds (921, ty, 60, 26);
    timeSignatureBox->setBounds (984, ty, 60, 26);
    quantizeBox->setBounds (1047, ty, 60, 26);
}

void QNRiffPanelV3::visibilityChanged()
{
    // Shown by its tab: the grid takes the keys (its shortcuts, then the page's).
    if (! isVisible())
        return;
    // The focus is taken in a later message, when the page may have been deleted or hidden again.
    // That is why the callback holds a SafePointer and checks once more that the page is showing.
    juce::Component::SafePointer<QNRiffPanelV3> page (this);
    juce::MessageManager::callAsync ([page] {
        if (page != nullptr && page->isShowing() && page->riffMap != nullptr)
            page->riffMap->grabKeyboardFocus();
    });
}

// Handles the page's shortcuts by calling the same paths as the buttons, so a key and a click have
// the same effect. The key code is turned to upper case first, which makes the letter comparisons
// independent of the case delivered.
bool QNRiffPanelV3::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const int code = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode());
    if (mods.isCommandDown() && code == 'N' && mods.isShiftDown())
        fileOperation (QNRiffFileOperations::newRiff);
    else if (mods.isCommandDown() && code == 'O')
        fileOperation (QNRiffFileOperations::load);
    else if (mods.isCommandDown() && code == 'S')
        fileOperation (mods.isShiftDown() ? QNRiffFileOperations::saveAs : QNRiffFileOperations::save);
    else if (code == juce::KeyPress::spaceKey)
        playButton->setToggleState (! playButton->getToggleState(), juce::sendNotificationSync);
    else if (code == 'V' && mods.isShiftDown() && ! mods.isCommandDown())
        buttonClicked (fixVelocityButton.get());
    // Every key stops here: none reaches the host.
    return true;
}

//==============================================================================
QNRiffPageRules::SelectionClass QNRiffPanelV3::selectionClass() const
{
    // The first selected note stands for the whole selection: its class decides which controls
    // appear and its values fill them, even when notes of other classes are selected too.
    const auto selected = riffMap->getCommands().selectedWithLanes();
    if (selected.empty() || riffer.riff == nullptr)
        return Kind::nothing;
    return QNRiffPageRules::classify (*riffer.riff, selected.front().first, selected.front().second);
}

// Shows the controls of one note class and hides all the others. The class comes in as an
// argument, and the last two lines move the articulation and legato boxes, whose x depends on it;
// the y of 23 must match the row in resized().
void QNRiffPanelV3::placeAttributeRow (Kind kind)
{
    const auto v = QNRiffPageRules::visibilityFor (kind);
    riffNameLabel->setVisible (v.nameLabel);
    pitchIcon->setVisible (v.pitchIcon);
    pitchBox->setVisible (v.pitchBox);
    strumDirectionBox->setVisible (v.strumDirectionBox);
    velocitySlider->setVisible (v.velocity);
    velocityIcon->setVisible (v.velocity);
    offVelocitySlider->setVisible (v.offVelocity);
    offVelocityIcon->setVisible (v.offVelocity);
    strumTimeSlider->setVisible (v.strumTime);
    strumTimeIcon->setVisible (v.strumTime);
    articulationBox->setVisible (v.articulationBox);
    fxTypeBox->setVisible (v.fxTypeBox);
    legatoBox->setVisible (v.legatoBox);
    expressionSlider->setVisible (v.expression);
    expressionIcon->setVisible (v.expression);
    chordRootBox->setVisible (v.chordBoxes);
    chordTypeBox->setVisible (v.chordBoxes);
    chordPositionBox->setVisible (v.chordBoxes);
    vibratoSlider->setVisible (v.vibrato);
    vibratoIcon->setVisible (v.vibrato);
    bendTypeBox->setVisible (v.bend);
    bendIcon->setVisible (v.bend);
    bendEditorButton->setVisible (v.bend);
    durationSlider->setVisible (v.duration);
    durationIcon->setVisible (v.duration);
    articulationBox->setTopLeftPosition (QNRiffPageRules::articulationBoxX (kind), 23);
    legatoBox->setTopLeftPosition (QNRiffPageRules::legatoBoxX (kind), 23);
}

// Brings the attribute row, the tool buttons and the riff name in line with the grid's selection.
// It runs after each selection message and at the end of both refresh methods. The order inside
// matters: visibility is settled first, then the pitch list is rebuilt, and only then are the
// note's values filled in.
void QNRiffPanelV3::checkMapStatus()
{
    const auto selected = riffMap->getCommands().selectedWithLanes();
    const auto kind = selectionClass();
    placeAttributeRow (kind);

    if (pitchBox->isVisible())
    {
        // The list is rebuilt with plain fret numbers, fret 0 having id 1. Clearing also loses the
        // selected entry; fillAttributes() replaces the numbers by pitch names and selects the
        // note's fret again.
        pitchBox->clear (juce::dontSendNotification);
        for (int fret = 0; fret <= QNRiffGridCommands::maxFret; ++fret)
            pitchBox->addItem (juce::String (fret), fret + 1);
    }

    const bool editable = riffMap->isEditingEnabled();
    const bool noteSelected = kind != Kind::nothing;
    // Legato index 3 is "Slide Out", the choice for which the position can be set. The class is
    // tested first because selected may be empty, and front() must not be called then.
    expressionSlider->setActive (kind == Kind::freeString && selected.front().first->legato >= 3 && editable);
    for (auto* b : { fixVelocityButton.get(), legatoButton.get(), restrictButton.get() })
        b->setEnabled (noteSelected && editable);
    // Setting one button on switches off the others of its radio group, and without a notification
    // the grid's tool is not chosen again.
    if (auto* lit = toolButtons[QNRiffPageRules::buttonOfTool (riffMap->getEffectiveTool())])
        lit->setToggleState (true, juce::dontSendNotification);
    if (riffer.riff != nullptr)
        riffNameLabel->setText (riffer.riff->name, juce::dontSendNotification);

    if (noteSelected)
        fillAttributes (*selected.front().first, kind);
    else
        retargetBendEditor();
}

// Copies the note's values into the controls shown for its class. Everything is set without
// notification; otherwise filling the controls would run the edit callbacks and write the values
// into the whole selection. For string notes it expects the pitch list that checkMapStatus() has
// just rebuilt.
void QNRiffPanelV3::fillAttributes (const QNRiffNote& n, Kind kind)
{
    auto selectIndex = [] (juce::ComboBox& b, int index) {
        // An index outside the list selects id 0, which leaves the box blank instead of showing a
        // wrong entry.
        b.setSelectedId (index >= 0 && index < b.getNumItems() ? index + 1 : 0, juce::dontSendNotification);
    };

    velocitySlider->setValue (n.velocity, juce::dontSendNotification);
    if (kind == Kind::freeString || kind == Kind::strummedString)
    {
        offVelocitySlider->setValue (n.offVelocity, juce::dontSendNotification);
        selectIndex (*articulationBox, n.articulation);
        selectIndex (*legatoBox, n.legato);
        vibratoSlider->setValue (n.vibrato, juce::dontSendNotification);
        expressionSlider->setValue (n.expPos, juce::dontSendNotification);
        selectIndex (*bendTypeBox, n.bendType);
        durationSlider->setValue (n.duration, juce::dontSendNotification);
        // Only string notes retarget the bend editor. With a strum or FX note selected, an open
        // editor stays on the note it had.
        retargetBendEditor();

        // An open string bends only with the poly bender: the bend box is
        // greyed for it and its tooltip says so.
        const bool unbent = n.fret == 0 && params.getParameter (QNGRow::polyBenderTog) < 0.5f;
        bendTypeBox->setAlpha (unbent ? 0.5f : 1.0f);
        bendTypeBox->setTooltip (juce::translate (unbent ? openStringBendTip : bendTypeTip));

        const int lane = riffMap->getModel().laneOf (n);
        // Entry id stands for fret id - 1, so its pitch is the open string's note plus that fret:
        // with an open string at 40, id 4 is fret 3 and note 43. Without a string lane or a table
        // of open notes, the plain fret numbers remain.
        if (lane >= 0 && lane < QNRiffer::maxStrings && riffer.openStringNotes != nullptr)
            for (int id = 1; id <= pitchBox->getNumItems(); ++id)
                pitchBox->changeItemText (id, pitchName (riffer.openStringNotes[lane] + id - 1));
        // Selected after the renaming, because the box takes the text it shows from the entry at
        // the moment of selection.
        selectIndex (*pitchBox, n.fret);
    }
    else if (kind == Kind::chordStrum)
    {
        // A true direction is a downward strum, the first entry of the box.
        selectIndex (*strumDirectionBox, n.direction ? 0 : 1);
        strumTimeSlider->setValue (n.strumTime, juce::dontSendNotification);
        selectIndex (*articulationBox, n.articulation);
        selectIndex (*legatoBox, n.legato);
        selectIndex (*chordRootBox, n.chordRoot);
        selectIndex (*chordTypeBox, n.chordType);
        selectIndex (*chordPositionBox, n.chordPos);
    }
    else if (kind == Kind::fx)
        selectIndex (*fxTypeBox, n.articulation);
}

// Locks note editing during playback and unlocks it afterwards. Measures, tempo, time signature
// and quantize are left as they are. The combo boxes are switched whether or not they are visible,
// so the right state is in place when a later selection shows them.
void QNRiffPanelV3::updateControlsStatus (bool playing)
{
    const bool editable = ! playing;
    for (auto* c : componentsOf (pitchBox.get(), strumDirectionBox.get(), articulationBox.get(), fxTypeBox.get(),
                                 legatoBox.get(), bendTypeBox.get(), chordRootBox.get(), chordTypeBox.get(),
                                 chordPositionBox.get(), bendEditorButton.get()))
        c->setEnabled (editable);
    for (auto* s : { velocitySlider.get(), offVelocitySlider.get(), strumTimeSlider.get(), vibratoSlider.get(),
                     durationSlider.get() })
        s->setActive (editable);

    const auto selected = riffMap->getSelectedNotes();
    const bool noteSelected = ! selected.empty();
    // noteSelected stands before front() on purpose: the list may be empty.
    expressionSlider->setActive (editable && noteSelected && selected.front()->kind == 0 && selected.front()->legato >= 3);
    for (auto* b : { fixVelocityButton.get(), legatoButton.get(), restrictButton.get() })
        b->setEnabled (noteSelected && editable);
    // The grid keeps this flag, and checkMapStatus() reads it back when the selection changes, so
    // the controls stay locked while the riff plays.
    riffMap->setEditingEnabled (editable);
}

void QNRiffPanelV3::syncChanged()
{
    // The host's tempo is only displayed, while the riff's own can be edited, so the label
    // replaces the slider when sync is on.
    const bool sync = params.getParameter (QNGRow::rSyncToggle) >= 0.5f;
    hostTempoLabel->setVisible (sync);
    riffTempoSlider->setVisible (! sync);
    showHostTempo();
}

void QNRiffPanelV3::showHostTempo()
{
    // The cast cuts off decimals: a host tempo of 128.7 reads 128.
    hostTempoLabel->setText (juce::String ((int) params.bpm.load()), juce::dontSendNotification);
}

// Shows one jump button per group of four measures and spreads them over the width. With 9
// measures there are 3 buttons at x = 87, 450 and 813; with 4 or fewer there are none.
void QNRiffPanelV3::onNumMeasuresChanged()
{
    const int measures = riffer.riff != nullptr ? riffer.riff->measures : 1;
    const auto layout = QNRiffPageRules::measureButtonsFor (measures);
    if (layout.count == 0)
    {
        for (auto* b : measureButtons)
        {
            b->setVisible (false);
            b->setToggleState (false, juce::dontSendNotification);
        }
        // The remembered count must go back to 0 too, or a later riff needing the same number of
        // buttons would take the early return below and leave them hidden.
        measureButtonGroup.selectedIndex = 0;
        shownMeasureButtons = 0;
        return;
    }
    // Going from 9 to 12 measures still takes 3 buttons, so their places and the lit one stay as
    // they are.
    if (layout.count == shownMeasureButtons)
        return;
    shownMeasureButtons = layout.count;
    for (int i = 0; i < measureButtons.size(); ++i)
    {
        auto* b = measureButtons[i];
        b->setToggleState (false, juce::dontSendNotification);
        b->setTopLeftPosition (QNRiffPageRules::firstMeasureButtonX + layout.spacing * i, getHeight() - 70);
        b->setVisible (i < layout.count);
    }
    measureButtonGroup.selectedIndex = 0;
}

void QNRiffPanelV3::resizeGrid()
{
    riffViewer->resizeGrid();
}

// Copies the riff's own settings into the header controls. The stored indices start at 0 and the
// box ids at 1. Notifications stay off, since a reported quantize choice would open the question
// in quantizeChosen().
void QNRiffPanelV3::showRiffHeader (const QNRiff& riff)
{
    riffNameLabel->setText (riff.name, juce::dontSendNotification);
    measuresSlider->setValue (riff.measures, juce::dontSendNotification);
    riffTempoSlider->setValue (riff.tempo, juce::dontSendNotification);
    timeSignatureBox->setSelectedId (riff.timeSignature + 1, juce::dontSendNotification);
    quantizeBox->setSelectedId (riff.quantize + 1, juce::dontSendNotification);
}

// Full refresh after the riff has been replaced or rewritten, by the browser, the file operations,
// a dice roll or a save. The riffer and the grid are aligned with the riff before the selection is
// dropped and the sizes are computed; checkMapStatus() comes last so that it sees the final state.
// riffGridReplaced() is the lighter variant that keeps the selection.
void QNRiffPanelV3::riffChanged()
{
    auto* riff = riffer.riff;
    if (riff == nullptr)
        return;
    showRiffHeader (*riff);
    QNGRiffGridLink::alignRiffer (params);
    riffMap->riffReplaced();
    riffMap->clearSelection();
    resizeGrid();
    riffViewer->repaint();
    onNumMeasuresChanged();
    // The page's bare background takes no clicks, but its children still do.
    setInterceptsMouseClicks (false, true);

    // A bend editor whose note went with the old riff closes.
    if (bendEditor != nullptr && bendEditor->getNote() == nullptr)
        closeBendEditor();
    checkMapStatus();
}

void QNRiffPanelV3::riffGridReplaced()
{
    // Undo, redo, a new riff or a dropped file (the grid kept what it could of
    // its selection): the controls follow the riff's header.
    auto* riff = riffer.riff;
    if (riff == nullptr)
        return;
    showRiffHeader (*riff);
    resizeGrid();
    onNumMeasuresChanged();
    if (bendEditor != nullptr)
    {
        if (bendEditor->getNote() == nullptr)
            closeBendEditor();
        else
            bendEditor->repaint();
    }
    checkMapStatus();
}

void QNRiffPanelV3::fileOperation (int operation)
{
    fileOperations->run (operation);
}

void QNRiffPanelV3::followPlayback()
{
    riffViewer->followPlayback();
}

//==============================================================================
void QNRiffPanelV3::commitEdit()
{
    // Marks the end of one edit, which makes it an undo step. Call it once, after the riff holds
    // the final values.
    riffer.riffModified();
    riffViewer->repaint();
}

void QNRiffPanelV3::setBound (QNParamRow row, float value, juce::Component* sender)
{
    // The begin and end calls bracket the single change as a complete gesture, just as a drag does
    // for a slider. A sender that is not an automation control becomes null through the
    // dynamic_cast.
    params.beginParameterChangeGesture (row);
    processor.setParameterFromGUI (row, value, dynamic_cast<QNAutomationControl*> (sender));
    params.endParameterChangeGesture (row);
}

// Collects the asynchronous change messages of the grid, the riff browser, the sync and play
// buttons and the bend editor. The windows may be gone by the time a message arrives, so they are
// checked for null before they are compared.
void QNRiffPanelV3::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == riffMap)
        checkMapStatus();
    else if (riffLoadWindow != nullptr && source == riffLoadWindow.get())
        riffChanged(); // the browser read the file (or refused it and said why)
    else if (source == static_cast<juce::ChangeBroadcaster*> (static_cast<QNAutomationControl*> (syncButton.get())))
    {
        syncChanged();
        riffViewer->repaint();
    }
    else if (bendEditor != nullptr && source == static_cast<juce::ChangeBroadcaster*> (bendEditor.get()))
    {
        // Heard at once; the undo step comes when the drag ends.
        riffer.notifyRiffChanged();
        riffMap->repaint();
    }
    else if (source == static_cast<juce::ChangeBroadcaster*> (static_cast<QNAutomationControl*> (playButton.get())))
        updateControlsStatus (playButton->getToggleState());
}

// Routes button clicks. indexOf() gives -1 for a button that is not in the array, so the chain
// moves on to the next test.
void QNRiffPanelV3::buttonClicked (juce::Button* b)
{
    if (b == bendEditorButton.get())
        openBendEditor();
    else if (b == fileButton.get())
        fileOperation (fileButton->chosenItem);
    else if (b == editButton.get())
        riffMap->editOperation (editButton->chosenItem);
    else if (const int tool = toolButtons.indexOf (static_cast<FXStateButton*> (b)); tool >= 0)
    {
        // The choice is stored first, and then the grid works out which tool is in force, which
        // may differ from the chosen one.
        riffMap->setChosenTool (QNRiffPageRules::toolOfButton (tool));
        riffMap->checkEditToolState();
    }
    else if (b == fixVelocityButton.get())
    {
        // The Shift+V shortcut calls this method directly and would otherwise get past a disabled
        // button, for instance during playback or without a selection.
        if (! fixVelocityButton->isEnabled())
            return;
        const int v = (int) insertVelocitySlider->getValue();
        riffMap->setAttribute (QNRiffNote::Velocity, v, true);
        riffMap->repaint();
        // The attribute row is not refilled here, so the velocity slider is set by hand to the
        // value just written.
        velocitySlider->setValue (v, juce::dontSendNotification);
        riffer.riffModified();
    }
    else if (b == syncButton.get() || b == auditionButton.get() || b == metronomeButton.get())
    {
        auto* button = static_cast<FXStateButton*> (b);
        // The button's toggle state is the wanted new value; as a parameter it becomes 1 or 0.
        setBound (button->paramIndex, button->getToggleState() ? 1.0f : 0.0f, button);
        if (b == syncButton.get())
        {
            syncChanged();
            riffViewer->repaint();
        }
    }
    else if (b == diceButton.get())
        openDicePanel();
    else if (b == legatoButton.get())
        riffMap->editOperation (QNRiffGridCommands::Legato);
    else if (b == restrictButton.get())
        riffMap->editOperation (QNRiffGridCommands::Restrict);
    else if (b == playButton.get())
        playToggled (playButton->getToggleState());
    else if (const int i = measureButtons.indexOf (static_cast<QNRadioButton*> (b)); i >= 0)
    {
        const int measures = riffer.riff != nullptr ? riffer.riff->measures : 1;
        // Only the button that ends up lit scrolls the view, so a click reported for one that has
        // just been switched off does nothing.
        if (b->getToggleState() && measures >= 2)
            riffViewer->getViewport().setViewPosition (
                juce::roundToInt (riffMap->getWidth() * 4.0 * i / measures), 0);
    }
}

void QNRiffPanelV3::playToggled (bool on)
{
    // The button does not start playback itself: the request goes to the controller, and the page
    // reacts once the play button reports its change.
    QNCtrlMsg msg;
    msg.type = on ? QNCtrlMsg::riffPlayOn : QNCtrlMsg::riffPlayOff;
    controller.pushCtrlMsg (msg);
}

// Applies values while a slider moves, so the result is heard and seen at once, but makes no undo
// step; sliderDragEnded() does that. The measures slider has no branch here because its value
// takes effect only on release.
void QNRiffPanelV3::sliderValueChanged (juce::Slider* s)
{
    // The gesture around this change is opened in sliderDragStarted() and closed in
    // sliderDragEnded().
    if (s == insertVelocitySlider.get())
        processor.setParameterFromGUI (QNGRow::rInsertVel, (float) s->getValue(), insertVelocitySlider.get());
    else if (s == riffTempoSlider.get())
    {
        if (riffer.riff == nullptr)
            return;
        // The tempo is stored in the riff first, because applySync() is given only the sync state
        // and the host's tempo.
        riffer.riff->tempo = juce::jlimit (QNRiffPageRules::minTempo, QNRiffPageRules::maxTempo, (int) s->getValue());
        riffer.applySync (params.getParameter (QNGRow::rSyncToggle) >= 0.5f, params.bpm.load());
    }
    else if (s == velocitySlider.get())
    {
        riffMap->setAttribute (QNRiffNote::Velocity, (int) s->getValue(), false);
        riffMap->repaint();
    }
    else if (s == offVelocitySlider.get())
        riffMap->setAttribute (QNRiffNote::OffVelocity, (int) s->getValue(), false);
    else if (s == strumTimeSlider.get())
        riffMap->setAttribute (QNRiffNote::StrumTime, (int) s->getValue(), false);
    else if (s == vibratoSlider.get())
        riffMap->setAttribute (QNRiffNote::VibratoRange, (int) s->getValue(), false);
    else if (s == durationSlider.get())
        riffMap->setAttribute (QNRiffNote::Duration, (int) s->getValue(), false);
    else if (s == expressionSlider.get())
        riffMap->setAttribute (QNRiffNote::ExpressionPosition, (int) s->getValue(), false);
}

void QNRiffPanelV3::sliderDragStarted (juce::Slider* s)
{
    if (s == insertVelocitySlider.get())
        params.beginParameterChangeGesture (QNGRow::rInsertVel);
}

void QNRiffPanelV3::sliderDragEnded (juce::Slider* s)
{
    if (s == insertVelocitySlider.get())
    {
        params.endParameterChangeGesture (QNGRow::rInsertVel);
        // The insert velocity is a plugin parameter and not part of the riff, so it makes no undo
        // step.
        return;
    }
    if (s == measuresSlider.get())
    {
        if (riffer.riff == nullptr)
            return;
        // Applied on release so that the grid is not rebuilt for each value passed on the way. The
        // selection is dropped before the grid takes its new size.
        riffer.riff->measures = juce::jlimit (1, QNRiff::maxMeasures, juce::roundToInt (s->getValue()));
        riffer.setTimeSignature (riffer.timeSignature.load());
        riffMap->clearSelection();
        resizeGrid();
        onNumMeasuresChanged();
        riffer.riffModified();
        return;
    }
    // One drag of an attribute or tempo slider is one undo step.
    riffer.riffModified();
}

// Stores a choice made in one of the riff's combo boxes. A choice is complete at once, unlike a
// slider drag, so each branch makes its own undo step; only the quantize box may have to wait for
// an answer first.
void QNRiffPanelV3::comboBoxChanged (juce::ComboBox* b)
{
    auto* riff = riffer.riff;
    if (riff == nullptr)
        return;
    // No selection has id 0 and gives -1 here.
    const int index = b->getSelectedId() - 1;

    if (b == timeSignatureBox.get())
    {
        if (index < 0 || index == riff->timeSignature)
            return;
        // The riff keeps the value that is saved with it and the riffer the one in use, so both
        // are set. Choosing the same signature again has already returned and makes no undo step.
        riff->timeSignature = index;
        riffer.setTimeSignature (index);
        riffMap->clearSelection();
        resizeGrid();
        commitEdit();
    }
    else if (b == quantizeBox.get())
        quantizeChosen (index);
    else if (b == bendTypeBox.get())
    {
        riffMap->setAttribute (QNRiffNote::BendType, index, false);
        if (bendEditor != nullptr)
            bendEditor->repaint();
        commitEdit();
    }
    else
    {
        // Pairs each box with the attribute it writes. The articulation and FX boxes share one
        // attribute, since an FX note keeps its type in the same field. A new attribute box needs
        // only an entry here, provided its index is the stored value.
        const std::pair<juce::ComboBox*, int> attributes[] = {
            { pitchBox.get(), QNRiffNote::Fret },           { strumDirectionBox.get(), QNRiffNote::StrumDirection },
            { articulationBox.get(), QNRiffNote::Articulation }, { fxTypeBox.get(), QNRiffNote::Articulation },
            { legatoBox.get(), QNRiffNote::LegatoType },    { chordRootBox.get(), QNRiffNote::ChordRoot },
            { chordTypeBox.get(), QNRiffNote::ChordType },  { chordPositionBox.get(), QNRiffNote::ChordPosition }
        };
        for (const auto& [control, attribute] : attributes)
            if (b == control)
            {
                if (index < 0)
                    return;
                riffMap->setAttribute (attribute, index, false);
                commitEdit();
                if (b == legatoBox.get())
                    checkMapStatus(); // the slide-out position follows the legato
                return;
            }
    }
}

// Decides whether a new quantize needs the question about note durations. The old index comes from
// the riffer, which holds the quantize in use, and travels with the question so that
// applyQuantize() can tell whether it is still current.
void QNRiffPanelV3::quantizeChosen (int newIndex)
{
    auto* riff = riffer.riff;
    const int oldIndex = riffer.quantize.load();
    if (riff == nullptr || newIndex < 0 || newIndex >= QNRiff::numQuantizes)
        return;
    if (newIndex == oldIndex)
    {
        // Choosing the current quantize again asks nothing and makes no undo step; it only writes
        // the index to both the riff and the riffer.
        applyQuantize (oldIndex, newIndex, false);
        return;
    }
    // The answer comes later, when the page may already be closed, so the callback holds a
    // SafePointer.
    juce::Component::SafePointer<QNRiffPanelV3> page (this);
    // "Yes" rescales the notes to keep their lengths in time, "No" keeps
    // their steps; either answer takes the new quantize.
    QNPrompt::getCurrent().askYesNo ({}, juce::translate ("Do you want to preserve the note durations?"),
                                     [page, oldIndex, newIndex] (int answer) {
                                         if (page != nullptr)
                                             page->applyQuantize (oldIndex, newIndex, answer == 1);
                                     });
}

// Completes a quantize change. With preserveDurations the note steps are rescaled first, and only
// if that succeeds do the riff and the riffer take the new index, so a refusal changes nothing but
// the box. The riff is fetched afresh, as it may have been replaced while the question was open.
void QNRiffPanelV3::applyQuantize (int oldIndex, int newIndex, bool preserveDurations)
{
    auto* riff = riffer.riff;
    // Another change came first while the question was open.
    if (riff == nullptr || riffer.quantize.load() != oldIndex)
        return;

    if (preserveDurations && oldIndex != newIndex)
    {
        const auto result = QNRiffPageRules::rescaleForQuantize (*riff, oldIndex, newIndex);
        if (result.failed())
        {
            // The box already shows the user's choice and has to go back to the quantize that
            // remains in force.
            quantizeBox->setSelectedId (oldIndex + 1, juce::dontSendNotification);
            QNPrompt::getCurrent().showMessage (juce::translate ("Riff Quantize"), result.getErrorMessage(), {});
            return;
        }
        // Finer steps may have lengthened the riff, so the slider follows its measure count.
        measuresSlider->setValue (riff->measures, juce::dontSendNotification);
    }
    riff->quantize = newIndex;
    riffer.setQuantize (newIndex);
    if (oldIndex != newIndex)
    {
        // The steps now stand for other lengths, so the grid takes the riff in anew before its
        // size and the jump buttons are worked out.
        riffMap->riffReplaced();
        resizeGrid();
        onNumMeasuresChanged();
        riffer.riffModified();
    }
    riffViewer->repaint();
}

//==============================================================================
void QNRiffPanelV3::onRiffStrumClicked (const QNRiffNote& strum)
{
    if (riffer.riff == nullptr)
        return;
    QNRiffer::StrumRequest request;
    // Strings that the strum does not strike carry -1.
    request.frets = QNRiffPageRules::strumFrets (*riffer.riff, strum, riffer.numStrings);
    request.downward = strum.direction;
    // The palm mute is recognised by "PM" in the articulation's short name, so renaming the
    // acronyms affects this playback.
    request.muted = riffer.getArticulationAcronym (strum.articulation).contains ("PM");
    request.velocity = strum.velocity;
    request.strumTimeMs = strum.strumTime;
    // Beats per minute become beats per millisecond: a tempo of 120 gives 0.002.
    request.tempoBeatsPerMs = riffer.riff->tempo / 60.0 / 1000.0;
    controller.pushCtrlMsg (QNRiffer::makeStrumMessage (request));
}

//==============================================================================
void QNRiffPanelV3::placeFloating (juce::Component& window, int offsetX, int offsetY)
{
    auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = isShowing() ? displays.getDisplayForRect (getScreenBounds()) : displays.getPrimaryDisplay();
    if (display == nullptr)
        display = displays.getPrimaryDisplay();
    const auto origin = isShowing() ? getScreenPosition() : juce::Point<int>();
    juce::Rectangle<int> bounds (origin.x + offsetX, origin.y + offsetY, window.getWidth(), window.getHeight());
    if (display != nullptr)
        bounds = bounds.constrainedWithin (display->userArea);
    window.setTopLeftPosition (bounds.getPosition());
}

void QNRiffPanelV3::putOnDesktop (juce::Component& window, bool onTop)
{
    window.setVisible (true);
    window.addToDesktop (juce::ComponentPeer::windowHasCloseButton);
    window.setAlwaysOnTop (onTop);
    // Raises the window without giving it the keyboard.
    window.toFront (false);
}

// Takes over a closed window, hides it at once and deletes it in a later message. The request to
// close usually comes from the window's own callback, and deleting it there would destroy an
// object whose code is still running.
void QNRiffPanelV3::deleteLater (std::unique_ptr<juce::Component> window)
{
    if (window == nullptr)
        return;
    window->setVisible (false);
    window->removeFromDesktop();
    closedWindows.push_back (std::move (window));
    juce::Component::SafePointer<QNRiffPanelV3> page (this);
    juce::MessageManager::callAsync ([page] {
        // This may also remove windows closed since the message was posted; nothing refers to them
        // any more, and their own messages then find an empty list.
        if (page != nullptr)
            page->closedWindows.clear();
    });
}

void QNRiffPanelV3::openDicePanel()
{
    // An existing panel is kept and only raised and moved back beside the page.
    if (dicePanel == nullptr)
    {
        dicePanel = std::make_unique<QNRiffDicePanelV3> (processor);
        dicePanel->setName ("Riff Dice");
        dicePanel->onRoll = [this] { rollDice(); };
        dicePanel->onClose = [this] { closeDicePanel(); };
        putOnDesktop (*dicePanel, params.userSettings().dialogsOnTop);
    }
    dicePanel->toFront (false);
    placeFloating (*dicePanel, dicePanelOffsetX, dicePanelOffsetY);
}

void QNRiffPanelV3::closeDicePanel()
{
    if (dicePanel == nullptr)
        return;
    dicePanel->onRoll = nullptr;
    dicePanel->onClose = nullptr;
    // The move leaves dicePanel null, so the next opening builds a new panel.
    deleteLater (std::move (dicePanel));
}

void QNRiffPanelV3::rollDice()
{
    // The page is refreshed only when the command reports that it changed the riff.
    if (commands.rollDice())
        riffChanged();
    // The click was made in the dice panel, so the page takes the keyboard back for its shortcuts.
    if (isShowing())
        grabKeyboardFocus();
}

// Gives the id of the note to be bent, or 0 when the first selected note is not a string note. An
// id rather than a pointer lets the editor find out later that its note is gone.
QNRiffNote::Id QNRiffPanelV3::bendTarget() const
{
    const auto kind = selectionClass();
    if (kind != Kind::freeString && kind != Kind::strummedString)
        return 0;
    return riffMap->getSelectedNotes().front()->id;
}

void QNRiffPanelV3::retargetBendEditor()
{
    if (bendEditor == nullptr)
        return;
    // A new target is set only for a different string note. With the same note its values may have
    // changed, and with none selected the editor keeps its note, so a repaint is enough.
    if (const auto id = bendTarget(); id != 0 && id != bendEditor->getTarget().id)
        bendEditor->setTarget ({ riffer.riff, id });
    else
        bendEditor->repaint();
}

void QNRiffPanelV3::openBendEditor()
{
    if (bendEditor != nullptr)
    {
        // The old editor can be deleted directly here, because the click came from a button on the
        // page and not from the editor itself.
        bendEditor->removeFromDesktop();
        bendEditor.reset();
    }
    const auto close = QNRiffPageArt::resource (Art::closeButton);
    const auto back = QNRiffPageArt::resource (Art::bendEditorBackground);
    bendEditor = std::make_unique<QNBendMap> (back.data, back.size, close.data, close.size,
                                              QNBendMap::Target { riffer.riff, bendTarget() });
    bendEditor->setName ("Bend Editor");
    bendEditor->addChangeListener (this);
    // Change messages during a drag only refresh sound and grid; this callback at the end of the
    // drag makes the undo step.
    bendEditor->onEditFinished = [this] { commitEdit(); };
    bendEditor->onClose = [this] { closeBendEditor(); };
    putOnDesktop (*bendEditor, params.userSettings().dialogsOnTop);
    placeFloating (*bendEditor, bendEditorOffsetX, bendEditorOffsetY);
}

void QNRiffPanelV3::closeBendEditor()
{
    if (bendEditor == nullptr)
        return;
    // The page is unhooked first, since the editor lives on until the delayed deletion and must
    // not call back in the meantime.
    bendEditor->removeChangeListener (this);
    bendEditor->onEditFinished = nullptr;
    bendEditor->onClose = nullptr;
    deleteLater (std::move (bendEditor));
}

// Brings open floating windows in line with a changed setting. The riff browser is not included,
// as it reads the setting each time it is shown.
void QNRiffPanelV3::applyWindowsOnTop()
{
    for (juce::Component* w : { (juce::Component*) bendEditor.get(), (juce::Component*) dicePanel.get() })
        if (w != nullptr)
            w->setAlwaysOnTop (params.userSettings().dialogsOnTop);
}

//==============================================================================

void QNRiffPanelV3::showLoadWindow()
{
    auto* content = riffLoadWindow != nullptr ? riffLoadWindow->content.get() : nullptr;
    if (content == nullptr)
        return;
    // The window is kept between uses, so the folder is read again to pick up files added or
    // removed since.
    content->rescan();
    riffLoadWindow->setAlwaysOnTop (params.userSettings().dialogsOnTop);
    windowplacement::centreOnMainDisplay (*riffLoadWindow);
    riffLoadWindow->showInFront();
}

void QNRiffPanelV3::showSaveWindow()
{
    auto* riff = riffer.riff;
    if (riff == nullptr)
        return;
    if (riffSaveWindow != nullptr)
    {
        // A save window left open is cut off from the page before a new one takes its place, so it
        // can no longer report a save.
        riffSaveWindow->onSaved = nullptr;
        riffSaveWindow->removeFromDesktop();
    }
    riffSaveWindow = std::make_unique<QNRiffSaveWindowV1> (nullptr, &params, *riff);
    const bool sync = params.getParameter (QNGRow::rSyncToggle) >= 0.5f;
    // The window starts with the timing in use. With sync on, that is the host's tempo cut to a
    // whole number, so 97.6 becomes 97; otherwise it is the riff's own.
    riffSaveWindow->fillFrom (riffer.timeSignature.load(), riffer.quantize.load(),
                              sync ? (int) params.bpm.load() : riff->tempo);
    juce::Component::SafePointer<QNRiffPanelV3> page (this);
    riffSaveWindow->onSaved = [page] {
        if (page != nullptr)
            page->riffSaved();
    };
    riffSaveWindow->setAlwaysOnTop (true);
    riffSaveWindow->setOpaque (false);
    riffSaveWindow->addToDesktop (juce::ComponentPeer::windowHasCloseButton);
    windowplacement::centreOnMainDisplay (*riffSaveWindow);
    riffSaveWindow->setVisible (true);
    // Unlike the floating panels, this window takes the keyboard when it opens.
    riffSaveWindow->toFront (true);
}

// Returns the keyboard to the grid after a window has closed. The page's top-level window is
// raised first and the grid asks for the focus last, so that raising the window cannot leave the
// focus on another component. A hidden page leaves the focus where it is.
void QNRiffPanelV3::takeKeysBack()
{
    if (! isShowing())
        return;
    if (auto* top = getTopLevelComponent())
        top->toFront (true);
    riffMap->grabKeyboardFocus();
}

void QNRiffPanelV3::componentVisibilityChanged (juce::Component& component)
{
    // The riff browser had the keys: once it is gone they come back to the
    // grid and the page.
    if (&component == riffLoadWindow.get() && ! component.isVisible())
        takeKeysBack();
}

void QNRiffPanelV3::riffSaved()
{
    // The save window had the keys: they come back to the grid and the page.
    takeKeysBack();
    // The save may have changed the riff's name and timing, so the page is refreshed even when
    // sync ends the method below.
    riffChanged();
    auto* riff = riffer.riff;
    if (riff == nullptr || params.getParameter (QNGRow::rSyncToggle) >= 0.5f)
        return;
    // The saved timing becomes the riffer's: grid, quantize and tempo ratio.
    riffer.setTimeSignature (riff->timeSignature);
    riffer.setQuantize (riff->quantize);
    // Sync is known to be off at this point, hence the fixed false.
    riffer.applySync (false, params.bpm.load());
    // Computed again because the time signature and quantize were set after riffChanged() had
    // sized the grid.
    resizeGrid();
    onNumMeasuresChanged();
}
