/*
 * Builds the pattern controls on the page and keeps them in step with the current slot, the
 * sequencer and the parameter rows. Control events come in through the handle functions, which
 * write a row, push a control message or edit the pattern and hand it over with
 * notifyPatternChanged. The display is then refreshed by patternChanged, seqSyncChanged and
 * resizeGrid, all of which find the slot through currentSlot. The host-sync state decides whether
 * tempo and grid width come from the host side or from the pattern itself, so a sync change needs
 * both seqSyncChanged and resizeGrid.
 */
#include "QNStrumPatternSection.h"

#include "ComponentList.h"
#include "FXClickButton.h"
#include "FXComboBox.h"
#include "FXLabel.h"
#include "FXStateButton.h"
#include "LocalParameters.h"
#include "QNExportClickButton.h"
#include "QNImageControl.h"
#include "QNKnob.h"
#include "QNLookAndFeelV1.h"
#include "QNMIDIClickButton.h"
#include "QNPluginExtAPI.h"
#include "QNPopUpClickButtonV1.h"
#include "QNPresetManager.h"
#include "QNRadioButton.h"
#include "QNStrumSEQMap.h"
#include "QNTextSlider.h"
#include "engine/QNCtrlMsg.h"
#include "engine/QNPluginController.h"
#include "engine/QNSequencer.h"
#include "engine/QNSharedTables.h"

#include <BinaryDataCommon.h>

// Expands to two comma-separated values, data pointer and size, so one use fills both fields of a
// Picture or two neighbouring call arguments. The number is pasted into the identifier, so it has
// to be a literal: 594 gives temp_binary_data_594 and temp_binary_data_594Size.
#define PATTERN_IMAGE(n) BinaryDataCommon::temp_binary_data_##n, BinaryDataCommon::temp_binary_data_##n##Size

namespace
{
/** Row-key pictures, top row first. */
struct Picture
{
    // Points into the embedded image data; a Picture owns nothing.
    const char* data;
    int size;
};
// The index is the grid row, shared with strumSEQNotes_ and the key positions in layOut. The image
// numbers are deliberately not in numeric order, so sorting them would put pictures on the wrong
// keys.
const Picture rowKeyPictures[] = {
    { PATTERN_IMAGE (594) }, { PATTERN_IMAGE (593) }, { PATTERN_IMAGE (592) }, { PATTERN_IMAGE (590) }, { PATTERN_IMAGE (591) },
    { PATTERN_IMAGE (601) }, { PATTERN_IMAGE (589) }, { PATTERN_IMAGE (588) }, { PATTERN_IMAGE (595) }, { PATTERN_IMAGE (596) },
    { PATTERN_IMAGE (597) }, { PATTERN_IMAGE (598) }, { PATTERN_IMAGE (599) }, { PATTERN_IMAGE (600) },
};
// Indexed by slot, 0 to 7; the constructor reads one entry for each element of slots, so the two
// lengths must agree.
const Picture slotPictures[] = {
    { PATTERN_IMAGE (576) }, { PATTERN_IMAGE (577) }, { PATTERN_IMAGE (578) }, { PATTERN_IMAGE (579) },
    { PATTERN_IMAGE (580) }, { PATTERN_IMAGE (581) }, { PATTERN_IMAGE (582) }, { PATTERN_IMAGE (583) },
};

/** The folder of a full path (up to its last slash) and the file name without extension. */
QNSEQPattern recordOf (const juce::String& fullPath)
{
    // "/a/b/Groove.v2.ext" gives path "/a/b" and name "Groove.v2": only the last dot cuts. A file
    // name without a dot is kept whole, because JUCE returns the full string when the searched
    // text is absent.
    QNSEQPattern record;
    record.path = fullPath.upToLastOccurrenceOf ("/", false, false);
    record.name = fullPath.fromLastOccurrenceOf ("/", false, false).upToLastOccurrenceOf (".", false, false);
    return record;
}
} // namespace

// Creation order matters here, because the refresh calls between the steps dereference controls:
// patternChanged needs labels, grid and tempo, while seqSyncChanged also needs the quantize and
// time-signature controls and so runs near the end. The controls become children of the page,
// which must outlive the section.
QNStrumPatternSection::QNStrumPatternSection (juce::Component& p, QNPluginExtAPI& a, QNGParameterList& l, QNPluginController& c,
                                              QNSequencer& seq)
    : page (p), api (a), list (l), controller (c), sequencer (seq)
{
    // The listener interfaces are unrelated to juce::Component, so they are found at run time. A
    // page that does not implement one yields null here.
    auto* buttons = dynamic_cast<juce::Button::Listener*> (&page);
    auto* sliders = dynamic_cast<juce::Slider::Listener*> (&page);
    auto* boxes = dynamic_cast<juce::ComboBox::Listener*> (&page);
    const auto widgetFont = QNLookAndFeelV1::widgetFontInfo_.getFont();
    const auto labelFont = widgetFont.withHeight (13.0f), valueFont = widgetFont.withHeight (14.0f);
    // A control shown on the page with its tooltip.
    const auto show = [this] (auto& control, const juce::String& tip) {
        control.setTooltip (juce::translate (tip));
        page.addAndMakeVisible (control);
    };
    // The button joins the page before its unique_ptr is returned. Moving the pointer into a
    // member leaves the button's address unchanged, so the page's child entry stays valid.
    const auto makeClick = [&] (const char* data, int size, const char* tip) {
        auto button = std::make_unique<FXClickButton> (buttons, data, size, true);
        show (*button, tip);
        return button;
    };
    // Unlike makeClick, this ties the button to a row of the parameter list, so its state can
    // follow that row.
    const auto makeToggle = [&] (const char* data, int size, QNParamRow row, const char* tip) {
        auto button = std::make_unique<FXStateButton> (buttons, data, size, &list, row);
        show (*button, tip);
        return button;
    };

    // The labels come first because the grid is given labels[1] as its readout when it is
    // constructed.
    for (auto& label : labels)
    {
        label = std::make_unique<FXLabel> (nullptr, 0, juce::String());
        label->setJustificationType (juce::Justification::centredLeft);
        label->setFont (labelFont);
        page.addAndMakeVisible (*label);
    }

    // Rows hold floats; 0.5 and above counts as on, the same threshold as for the sync row.
    const bool strumOn = list.getParameter (QNGRow::sStrumToggle) >= 0.5f;
    for (int r = 0; r < QNStrumSEQMap::numRows; ++r)
    {
        auto& key = rowKeys[(size_t) r];
        key = std::make_unique<QNMIDIClickButton> (&controller, QNStrumSEQMap::strumSEQNotes_[(size_t) r], rowKeyPictures[r].data,
                                                   rowKeyPictures[r].size);
        show (*key, "SeqIconC" + juce::String (r + 1));
    }
    // Runs only after the loop, since it touches all the row keys.
    strumStateChanged (strumOn);

    auto line = QNImageControl::loadImage (PATTERN_IMAGE (574));
    // The grid receives the address of the default velocity, not its value. handleSlider writes to
    // that same place, so no separate call passes a new velocity on.
    grid = std::make_unique<QNStrumSEQMap> (sequencer, &list.viewState().strumNoteVelocity, labels[1].get(), line);
    grid->addChangeListener (this);
    page.addAndMakeVisible (*grid);

    copy = std::make_unique<QNPopUpClickButtonV1> (buttons, PATTERN_IMAGE (104), nullptr, 8);
    show (*copy, "SeqCopyC");
    clear = makeClick (PATTERN_IMAGE (92), "SeqNewC");

    // Built without a parameter list: its value lives in the view state, set by hand below and
    // stored again by handleSlider.
    velocity = std::make_unique<QNTextSlider> (sliders, 1.0, PATTERN_IMAGE (38), nullptr, QNParamRow(), "SEQ Default Vel", false);
    velocity->setRange (0.0, 127.0, 1.0);
    show (*velocity, "SeqDefaultVelC");
    velocity->setTextFont (valueFont);
    velocity->setValue (list.viewState().strumNoteVelocity, juce::dontSendNotification);

    load = makeClick (PATTERN_IMAGE (89), "LoadPatternC");
    save = makeClick (PATTERN_IMAGE (96), "SavePatternC");
    sync = makeToggle (PATTERN_IMAGE (98), QNGRow::sSeqSyncTog, "SeqSyncC");
    toRiff = makeClick (PATTERN_IMAGE (115), "Seq2RiffC");

    tempoIcon.setImage (QNImageControl::loadImage (PATTERN_IMAGE (56)));
    tempoIcon.setEnabled (false);
    page.addAndMakeVisible (tempoIcon);
    tempo = std::make_unique<QNTextSlider> (sliders, 1.0, PATTERN_IMAGE (40), nullptr, QNParamRow(), juce::String(), false);
    // The drag sensitivity below is the span of this range, 300 - 1 = 299 pixels for 299 steps;
    // change the two together.
    tempo->setRange (1.0, 300.0, 1.0);
    // One BPM per pixel of a drag, as fine as a value can be set.
    tempo->setMouseDragSensitivity (299);
    tempo->alwaysShowValue = true;
    show (*tempo, "HostBpmC");

    exportButton = std::make_unique<QNExportClickButton> (&sequencer, PATTERN_IMAGE (105), juce::String());
    show (*exportButton, "ExportC");

    prev = makeClick (PATTERN_IMAGE (95), "SeqPrevC");
    play = makeToggle (PATTERN_IMAGE (94), QNGRow::sSeqPlayTog, "SeqPlayC");
    next = makeClick (PATTERN_IMAGE (93), "SeqNextC");

    for (int k = 0; k < (int) slots.size(); ++k)
    {
        auto& slot = slots[(size_t) k];
        // All eight buttons share slotGroup and the pattern-index row; k is the value handleClick
        // writes when the button is pressed.
        slot = std::make_unique<QNRadioButton> (buttons, &slotGroup, k, slotPictures[k].data, slotPictures[k].size, &list,
                                                QNGRow::sPatternIndex, juce::String(), nullptr);
        slot->textOffsetX = slot->textOffsetY = -1;
        show (*slot, "PatternSwitchC" + juce::String (k + 1));
    }
    // The radio group is set before the first refresh, with the row clamped to the eight slots.
    slotGroup.selectedIndex = juce::jlimit (0, 7, (int) list.getParameter (QNGRow::sPatternIndex));
    patternChanged();

    const auto makeKnob = [&] (QNParamRow row, const char* tip) {
        auto knob = std::make_unique<QNKnob> (sliders, 1.0, PATTERN_IMAGE (427), &list, row);
        show (*knob, tip);
        return knob;
    };
    swingKnob = makeKnob (QNGRow::sSeqSwing, "SeqSwingC");
    quantizeKnob = makeKnob (QNGRow::sSeqQuantize, "SeqQuanC");
    timeSigKnob = makeKnob (QNGRow::sSeqTimeSig, "SeqTimeSignC");

    velocityIcon.setImage (QNImageControl::loadImage (PATTERN_IMAGE (58)));
    page.addAndMakeVisible (velocityIcon);

    // Bound to the same row as swingKnob, so the knob and the text are two views of one value.
    swingText = std::make_unique<QNTextSlider> (sliders, 1.0, PATTERN_IMAGE (415), &list, QNGRow::sSeqSwing, "SEQ Swing", false);
    show (*swingText, "SeqSwingC");
    swingText->setTextFont (valueFont);
    swingText->setSuffix ("ticks");

    // The items argument must not exceed the size of the table passed as texts, which is indexed
    // without a check.
    const auto makeBox = [&] (QNParamRow row, const char* tip, const char* name, int items, auto&& texts) {
        auto box = std::make_unique<FXComboBox> (boxes, PATTERN_IMAGE (41), &list, row);
        box->setTooltip (juce::translate (tip));
        box->setName (name);
        for (int i = 0; i < items; ++i)
            box->addItem (texts[(size_t) i], i + 1);
        // Item ids are the row value plus one, because JUCE reserves id 0 for "nothing selected":
        // row value 3 selects id 4. handleBox subtracts the one again. No notification is sent, so
        // building the box does not write the row.
        box->setSelectedId ((int) list.getParameter (row) + 1, juce::dontSendNotification);
        page.addAndMakeVisible (*box);
        return box;
    };
    quantizeBox = makeBox (QNGRow::sSeqQuantize, "SeqQuanC", "seqQuantizeBox", 7, QUANTIZES());
    timeSigBox = makeBox (QNGRow::sSeqTimeSig, "SeqTimeSignC", "seqTimeSignatureBox", 6, TIME_SIGNATURES());

    // Needs the knobs and boxes created just above, since it enables or disables them.
    seqSyncChanged();
    updatePlayState();
}

QNStrumPatternSection::~QNStrumPatternSection()
{
    // The grid is still alive at this point; members are destroyed only after the destructor body.
    grid->removeChangeListener (this);
}

juce::Label& QNStrumPatternSection::getReadout() noexcept
{
    return *labels[1];
}

// Index 0 is the slot number, 1 the grid's readout, 2 the pattern name and 3 its timing. The index
// is not checked.
juce::Label& QNStrumPatternSection::getLabel (int i) noexcept
{
    return *labels[(size_t) i];
}

void QNStrumPatternSection::layOut()
{
    for (int i = 0; i < 4; ++i)
        labels[(size_t) i]->setBounds (964, i == 0 ? 29 : i == 1 ? 50 : i == 2 ? 83 : 102, 130, 26);
    // Keys are 15 pixels high at a pitch of 16, matching the grid's height: 14 rows of 16 make the
    // 224 set in resizeGrid.
    for (int r = 0; r < QNStrumSEQMap::numRows; ++r)
        rowKeys[(size_t) r]->setBounds (635, 26 + 16 * r, 15, 15);
    // Only the position is set here; the width depends on the time signature and belongs to
    // resizeGrid.
    grid->setTopLeftPosition (652, 26);
    exportButton->setBounds (635, 257, 26, 26);
    load->setBounds (671, 257, 26, 26);
    save->setBounds (707, 257, 26, 26);
    prev->setBounds (743, 257, 26, 26);
    play->setBounds (779, 257, 26, 26);
    next->setBounds (815, 257, 26, 26);
    sync->setBounds (851, 257, 26, 26);
    toRiff->setBounds (887, 257, 26, 26);
    tempoIcon.setBounds (958, 257, 26, 26);
    tempo->setBounds (1000, 257, 35, 26);
    clear->setBounds (1055, 257, 26, 26);
    copy->setBounds (1091, 257, 26, 26);
    velocityIcon.setBounds (1127, 257, 26, 26);
    velocity->setBounds (1154, 257, 60, 26);
    // Two rows of four: slot index 5 lands at x = 1101 + 31 = 1132, y = 84.
    for (int k = 0; k < (int) slots.size(); ++k)
        slots[(size_t) k]->setBounds (1101 + 31 * (k % 4), k < 4 ? 48 : 84, 26, 26);
    swingKnob->setBounds (964, 168, 54, 58);
    quantizeKnob->setBounds (1060, 168, 54, 58);
    timeSigKnob->setBounds (1156, 168, 54, 58);
    swingText->setBounds (962, 220, 60, 20);
    quantizeBox->setBounds (1068, 218, 60, 26);
    timeSigBox->setBounds (1164, 218, 60, 26);
}

int QNStrumPatternSection::currentSlot() const
{
    // The row is clamped to the stored patterns, so with eight of them a row value of 9 gives slot
    // 7. There must be at least one pattern.
    return juce::jlimit (0, (int) list.live().patterns.size() - 1, (int) list.getParameter (QNGRow::sPatternIndex));
}

QNSEQPattern& QNStrumPatternSection::slotPattern()
{
    // A reference to the stored pattern, not a copy: writing through it changes the slot itself.
    return list.live().patterns[(size_t) currentSlot()];
}

void QNStrumPatternSection::resizeGrid()
{
    // The grid the sequencer takes at its next block: the row's time signature
    // while it follows the host, the pattern's own otherwise.
    const bool followsHost = list.getParameter (QNGRow::sSeqSyncTog) >= 0.5f;
    const int signature = followsHost ? (int) list.getParameter (QNGRow::sSeqTimeSig) : slotPattern().timeSignature;
    // With 16 steps filling fullBarWidth, a step is 288 / 16 = 18 pixels wide, so 12 steps give a
    // grid of 216.
    const int width = QNStrumSEQMap::stepWidth * QNSequencer::stepsPerCycleFor (signature);
    // The greyed-out part lies on the page, outside the grid, so resizing the grid alone would
    // leave old shading behind. The whole bar is invalidated, plus two pixels for the end line.
    if (width != grid->getWidth())
        page.repaint (grid->getX(), grid->getY(), fullBarWidth + 2, grid->getHeight());
    grid->setSize (width, 224);
    grid->repaintIfChanged();
}

void QNStrumPatternSection::paintPatternEnd (juce::Graphics& g) const
{
    // Both edges are in page coordinates. With the grid at x = 652 the full bar ends at 940; a
    // 216-pixel grid ends at 868 and leaves 72 pixels to grey out. A full-width grid draws
    // nothing.
    const int end = grid->getRight(), right = grid->getX() + fullBarWidth;
    if (end >= right)
        return;
    const auto past = juce::Rectangle<int> (end, grid->getY(), right - end, grid->getHeight());
    g.setColour (juce::Colour (0xff101215).withAlpha (0.78f));
    g.fillRect (past);
    // Gives the caller its clip region back on return. The clip is needed because the stripes
    // below run beyond the rectangle.
    juce::Graphics::ScopedSaveState kept (g);
    g.reduceClipRegion (past);
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    // Each stripe rises to the right by the full height, so the first starts one height left of
    // the area; otherwise its upper left corner would stay bare.
    for (int x = past.getX() - past.getHeight(); x < past.getRight(); x += 6)
        g.drawLine ((float) x, (float) past.getBottom(), (float) (x + past.getHeight()), (float) past.getY(), 1.0f);
    g.setColour (juce::Colour (0xffeb9b0f));
    g.fillRect (end, past.getY(), 2, past.getHeight());
}

void QNStrumPatternSection::patternChanged()
{
    // The slot the row names, whether or not the audio thread has taken it yet.
    const int k = currentSlot();
    labels[0]->setText ("SEQ#" + juce::String (k + 1), juce::dontSendNotification);
    grid->showSlot (k);
    grid->patternReplaced();

    const auto& pattern = slotPattern();
    // A leading asterisk marks a slot that differs from its file.
    labels[2]->setText (pattern.saved ? pattern.name : "*" + pattern.name, juce::dontSendNotification);
    const auto& sigs = TIME_SIGNATURES();
    const auto& quantizes = QUANTIZES();
    // An index outside the table shows "?" instead of reading past its end.
    const auto textOf = [] (const auto& table, int i) { return i >= 0 && i < (int) table.size() ? table[(size_t) i] : juce::String ("?"); };
    labels[3]->setText (textOf (sigs, pattern.timeSignature) + " | " + textOf (quantizes, pattern.quantize) + " | "
                            + juce::String (pattern.bpm),
                        juce::dontSendNotification);
    // While host sync is on the slider shows the host's tempo, so the pattern's must not overwrite
    // it. Without a notification, tempoMoved is not triggered by this refresh.
    if (sync != nullptr && ! sync->getToggleState())
        tempo->setValue (pattern.bpm, juce::dontSendNotification);
    resizeGrid();
}

void QNStrumPatternSection::seqSyncChanged()
{
    // Reads the button, whereas resizeGrid reads the row; handleClick therefore writes the row
    // before calling either.
    const bool s = sync->getToggleState();
    if (s)
    {
        tempo->setTooltip (juce::translate ("HostBpmC"));
        // The host tempo is cut to whole BPM, the slider's step: 127.8 shows as 127.
        tempo->setValue ((double) (int) list.bpm.load(), juce::dontSendNotification);
    }
    else
    {
        tempo->setTooltip (juce::translate ("UserBpmC"));
        tempo->setValue (list.live().patterns[(size_t) currentSlot()].bpm, juce::dontSendNotification);
    }
    tempo->setActive (! s);
    tempo->repaint();
    // These controls set the grid only while the host is followed; otherwise the pattern's own
    // values apply, so they are disabled.
    for (auto* c : componentsOf (quantizeKnob.get(), quantizeBox.get(), timeSigKnob.get(), timeSigBox.get()))
        c->setEnabled (s);
    labels[3]->setColour (juce::Label::textColourId, s ? juce::Colours::white : juce::Colour (ownTempoColour));
}

void QNStrumPatternSection::playingStepChanged()
{
    // Only the column that lost the highlight and the one that took it.
    const int step = sequencer.playingStep.load();
    if (step == shownStep)
        return;
    // Going from step 3 to 4 repaints columns 3 and 4. A value of -1 means no highlight and is
    // skipped, so starting or stopping repaints a single column.
    for (int column : { shownStep, step })
        if (column >= 0)
            grid->repaint (column * QNStrumSEQMap::stepWidth, 0, QNStrumSEQMap::stepWidth, grid->getHeight());
    // Updated last, because the loop above still needs the previous step.
    shownStep = step;
}

void QNStrumPatternSection::strumStateChanged (bool strumOn)
{
    // The keys draw no disabled face of their own: they fade while strum is off.
    for (auto& key : rowKeys)
    {
        key->setEnabled (strumOn);
        key->setAlpha (strumOn ? 1.0f : 0.4f);
    }
}

void QNStrumPatternSection::updatePlayState()
{
    // Copy and clear are disabled while playing, as both replace the content of the slot.
    const bool playing = play->getToggleState();
    copy->setEnabled (! playing);
    clear->setEnabled (! playing);
}

void QNStrumPatternSection::copyFrom (int from)
{
    const int slot = currentSlot();
    auto* target = sequencer.getPattern (slot);
    // A missing target or a source index out of range leaves the slot untouched.
    if (target == nullptr || from < 0 || from >= (int) list.live().patterns.size())
        return;
    *target = list.live().patterns[(size_t) from];
    // The changed pattern is handed to the sequencer first, then the display is rebuilt from it.
    sequencer.notifyPatternChanged (slot);
    patternChanged();
}

void QNStrumPatternSection::clearPattern()
{
    const int slot = currentSlot();
    auto* pattern = sequencer.getPattern (slot);
    // An already empty pattern returns here, so clearing it does not mark the slot unsaved.
    if (pattern == nullptr || pattern->notes.empty())
        return;
    pattern->notes.clear();
    sequencer.notifyPatternChanged (slot);
    grid->showSlot (slot);
    grid->patternReplaced();
    grid->repaint();
    // The unsaved mark is not set here: this message comes back through changeListenerCallback to
    // handleChange, which clears the saved flag and adds the asterisk. JUCE delivers it
    // asynchronously, so the mark follows shortly after.
    grid->sendChangeMessage();
}

QNSEQPattern* QNStrumPatternSection::currentPattern() const
{
    // May be null, unlike slotPattern, so callers check the result.
    return sequencer.getPattern (currentSlot());
}

void QNStrumPatternSection::stepFile (int direction)
{
    auto* edited = currentPattern();
    // The question is asked only for unsaved changes. With no onAsk set, the file is loaded
    // straight away.
    if (edited != nullptr && ! edited->saved && onAsk)
        onAsk ("You have not saved current pattern. Do you want to proceed?", [this, direction] { loadFile (direction); });
    else
        loadFile (direction);
}

void QNStrumPatternSection::loadFile (int direction)
{
    auto* manager = list.files().patternPresetManager.get();
    if (manager == nullptr)
        return;
    // A negative direction means previous; everything else, zero included, means next.
    const auto [index, path] = direction < 0 ? manager->getPrevPreset() : manager->getNextPreset();
    // An empty folder lists nothing: there is no file to step to.
    if (index < 0 || path.isEmpty())
        return;
    // An empty string means success. On an error the text goes to onMessage and the labels and
    // grid are not refreshed.
    const auto error = list.live().loadPattern (recordOf (path));
    if (error.isNotEmpty())
    {
        if (onMessage)
            onMessage (error);
        return;
    }
    // Reached only once the file has loaded, so a file that failed is not marked as the one in
    // use.
    manager->usePreset (index, false);
    patternChanged();
}

void QNStrumPatternSection::patternSaved()
{
    patternChanged();
    // While following the host, tempo and time signature do not come from the pattern, so
    // refreshing the labels is enough.
    if (list.getParameter (QNGRow::sSeqSyncTog) >= 0.5f)
        return;
    // The sync row's handler takes the grid and tempo from the handed-off pattern.
    sequencer.notifyPatternChanged (currentSlot());
    // Writing the row's own value back changes nothing in it; the point is to run its handler,
    // which must come after the hand-off above.
    list.setParameter (QNGRow::sSeqSyncTog, list.getParameter (QNGRow::sSeqSyncTog));
    resizeGrid();
}

void QNStrumPatternSection::tempoMoved()
{
    const int slot = currentSlot();
    auto* pattern = sequencer.getPattern (slot);
    // With sync on the slider stands for the host's tempo, which must not end up in the pattern.
    if (pattern == nullptr || sync->getToggleState())
        return;
    // The slider's range is fixed at 1 to 300, so the value is held to the pattern's own limits
    // before it is stored.
    const int bpm = juce::jlimit (QNSEQPattern::minBpm, QNSEQPattern::maxBpm, (int) tempo->getValue());
    // An unchanged tempo neither marks the slot unsaved nor causes a hand-off.
    if (pattern->bpm == bpm)
        return;
    // The tempo reaches the audio thread with the pattern; the slot now differs from its file.
    pattern->bpm = bpm;
    pattern->saved = false;
    sequencer.notifyPatternChanged (slot);
    // The sync row's handler takes the new tempo from the handed-off pattern.
    list.setParameter (QNGRow::sSeqSyncTog, list.getParameter (QNGRow::sSeqSyncTog));
    // Also writes the limited value back to the slider, in case the drag went beyond the pattern's
    // limits.
    patternChanged();
}

// Returns true when the button is one handled here, even if no action was attached, and false to
// leave it to the caller.
bool QNStrumPatternSection::handleClick (juce::Button* b)
{
    for (int k = 0; k < (int) slots.size(); ++k)
        if (b == slots[(size_t) k].get())
        {
            // Written before the refresh, because patternChanged learns the slot from this row.
            api.setParameterFromGUI (QNGRow::sPatternIndex, (float) k, slots[(size_t) k].get());
            patternChanged();
            return true;
        }
    if (b == sync.get())
    {
        api.setParameterFromGUI (QNGRow::sSeqSyncTog, sync->getToggleState() ? 1.0f : 0.0f, sync.get());
        seqSyncChanged();
        resizeGrid();
        return true;
    }
    if (b == play.get())
    {
        // The audio thread turns the message into the play row and starts or
        // stops the sequencer; the button follows the row.
        QNCtrlMsg msg;
        msg.type = play->getToggleState() ? QNCtrlMsg::patternPlayOn : QNCtrlMsg::patternPlayOff;
        controller.pushCtrlMsg (msg);
        return true;
    }
    if (b == copy.get())
    {
        // Menu items count from 1: item 3 copies slot index 2. Zero or less means nothing was
        // chosen.
        if (copy->chosenItem > 0)
            copyFrom (copy->chosenItem - 1);
        return true;
    }
    if (b == clear.get())
    {
        clearPattern();
        return true;
    }
    if (b == load.get() || b == save.get())
    {
        // Binds by reference to avoid copying the function; an empty one is skipped, yet the click
        // still counts as handled.
        if (auto& action = b == load.get() ? onLoad : onSave)
            action();
        return true;
    }
    if (b == prev.get() || b == next.get())
    {
        stepFile (b == prev.get() ? -1 : 1);
        return true;
    }
    if (b == toRiff.get())
    {
        if (onToRiff)
            onToRiff();
        return true;
    }
    return false;
}

// False for the other sliders, swing and quantize among them, leaves them to the caller.
bool QNStrumPatternSection::handleSlider (juce::Slider* s)
{
    if (s == velocity.get())
    {
        list.viewState().strumNoteVelocity = (int) s->getValue();
        return true;
    }
    if (s == tempo.get())
    {
        tempoMoved();
        return true;
    }
    if (s == timeSigKnob.get())
    {
        // The row is written first because resizeGrid may read it for the new width.
        api.setParameterFromGUI (timeSigKnob->paramIndex, (float) s->getValue(), timeSigKnob.get());
        resizeGrid();
        return true;
    }
    return false;
}

bool QNStrumPatternSection::handleBox (juce::ComboBox* box)
{
    if (box != timeSigBox.get() && box != quantizeBox.get())
        return false;
    // Recovers the FXComboBox behind the plain JUCE pointer, which has no paramIndex.
    auto* c = box == timeSigBox.get() ? timeSigBox.get() : quantizeBox.get();
    // Turns the item id back into the row value, id 4 becoming 3: the reverse of the step in
    // makeBox.
    api.setParameterFromGUI (c->paramIndex, (float) (box->getSelectedId() - 1), c);
    // Quantize does not affect the number of steps, so only the time signature resizes the grid.
    if (box == timeSigBox.get())
        resizeGrid();
    return true;
}

bool QNStrumPatternSection::handleChange (juce::ChangeBroadcaster* source)
{
    // Reached for edits in the grid and for clearPattern; the label is updated directly, without
    // the full refresh of patternChanged.
    if (source == grid.get())
    {
        auto& pattern = slotPattern();
        pattern.saved = false;
        labels[2]->setText ("*" + pattern.name, juce::dontSendNotification);
        return true;
    }
    // The cast selects the QNAutomationControl base of the button, which is the address the
    // broadcaster pointer is compared with.
    if (source == static_cast<QNAutomationControl*> (sync.get()))
    {
        seqSyncChanged();
        resizeGrid();
        return true;
    }
    if (source == static_cast<QNAutomationControl*> (play.get()))
    {
        updatePlayState();
        return true;
    }
    for (auto& s : slots)
        if (source == static_cast<QNAutomationControl*> (s.get()))
        {
            patternChanged();
            return true;
        }
    // Box and knob share one row, so a change reported by either can alter the width.
    if (source == static_cast<QNAutomationControl*> (timeSigBox.get())
        || source == static_cast<QNAutomationControl*> (timeSigKnob.get()))
    {
        resizeGrid();
        return true;
    }
    return false;
}

void QNStrumPatternSection::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Serves the grid, the one broadcaster the section registers with itself; the result is of no
    // use here.
    handleChange (source);
}

#undef PATTERN_IMAGE
