/*
 * Keeps parameter rows, the edited chord bank and the chord map in step. Clicks and selections
 * passed in by the page are written to rows through the API, and the map is then refreshed from
 * the bank. An edit on the map runs the other way: chordEdited takes the chord from the bank to
 * the pickers and rows. The shown chord is never stored here; shownSlot works it out from the mode
 * and index rows on each call, so rows must be written before the map is refreshed.
 */
#include "QNStrumChordSection.h"

#include "ComponentList.h"
#include "FXClickButton.h"
#include "FXComboBox.h"
#include "FXStateButton.h"
#include "LocalParameters.h"
#include "QNChordMap.h"
#include "QNImageControl.h"
#include "QNIndexButton.h"
#include "QNLookAndFeelV1.h"
#include "QNParam.h"
#include "ParamControls.h"
#include "QNPluginExtAPI.h"
#include "QNPopUpIndexButton.h"
#include "QNRadioButton.h"
#include "engine/QNChordV1.h"
#include "engine/QNSharedTables.h"

#include <BinaryDataCommon.h>

// Expands to the data and size arguments of an embedded image: CHORD_IMAGE (570) becomes
// temp_binary_data_570, temp_binary_data_570Size.
#define CHORD_IMAGE(n) BinaryDataCommon::temp_binary_data_##n, BinaryDataCommon::temp_binary_data_##n##Size

const juce::String QNStrumChordSection::chordPageNames_[2] = { "1 - 12", "13 - 24" };

QNStrumChordSection::QNStrumChordSection (juce::Component& p, QNPluginExtAPI& a, QNGParameterList& l, const int* openNotes)
    : page (p), api (a), list (l)
{
    // A page that does not implement one of these interfaces yields null here, and the controls
    // are then given null as their listener.
    auto* buttons = dynamic_cast<juce::Button::Listener*> (&page);
    auto* boxes = dynamic_cast<juce::ComboBox::Listener*> (&page);
    const auto widgetFont = QNLookAndFeelV1::widgetFontInfo_.getFont();
    const auto smallFont = widgetFont.withHeight (13.0f), displayFont = widgetFont.withHeight (19.0f);

    // The map and its viewport: only the two page buttons scroll it.
    viewport.setScrollBarsShown (false, false, false, false);
    page.addAndMakeVisible (viewport);
    auto neck = QNImageControl::loadImage (CHORD_IMAGE (570));
    // The map gets a function instead of a chord, so what it obtains follows the rows at the
    // moment of the call. The result is null when the rows name no slot.
    map = std::make_unique<QNChordMap> ([this] { return shownChord(); }, openNotes, QNChordV1::numStrings, neck);
    map->onChordEdited = [this] {
        // The mask carries one bit per slot, so slot 3 publishes 1 << 3 = 8 and leaves the other
        // chords out.
        if (const int slot = shownSlot(); slot >= 0)
            list.live().publishChords (1u << (unsigned) slot);
    };
    map->addChangeListener (this);
    // The false keeps ownership with the section; the viewport must not delete the map.
    viewport.setViewedComponent (map.get(), false);

    for (int i = 0; i < 2; ++i)
    {
        mapPages[(size_t) i] = std::make_unique<QNRadioButton> (buttons, &mapPageGroup, i, CHORD_IMAGE (572), nullptr, QNParamRow(),
                                                                juce::String(), nullptr);
        mapPages[(size_t) i]->setTooltip (juce::translate ("chordMapPageBtn" + juce::String (i) + "C"));
        page.addAndMakeVisible (*mapPages[(size_t) i]);
    }
    // Button state and group index are set together so that they agree from the start. No click is
    // sent, as the viewport already begins at its left end.
    mapPages[0]->setToggleState (true, juce::dontSendNotification);
    mapPageGroup.selectedIndex = 0;

    detectPanel.setImage (QNImageControl::loadImage (CHORD_IMAGE (567)));
    page.addChildComponent (detectPanel);

    const auto& noteNames = NOTE_NAMES();
    const auto& typeNames = CHORD_TYPE_NAMES();
    const auto& posNames = CHORD_POS_NAMES();
    // Builds one picker and adds it to the page. With display set it has no image, a larger font
    // and is disabled, so it only shows a detected value.
    const auto makePicker = [&] (QNParamRow row, const juce::String* names, int count, bool display) {
        auto picker = display ? std::make_unique<QNPopUpIndexButton> (buttons, nullptr, 0, &list, row, names, juce::String(), count)
                              : std::make_unique<QNPopUpIndexButton> (buttons, CHORD_IMAGE (573), &list, row, names, juce::String(), count);
        picker->textFont = display ? displayFont : smallFont;
        if (display)
        {
            picker->setEnabled (false);
            picker->setMouseCursor (juce::MouseCursor::NormalCursor);
        }
        page.addAndMakeVisible (*picker);
        return picker;
    };
    for (int i = 0; i < numSlots; ++i)
    {
        auto& slot = slots[(size_t) i];
        slot = std::make_unique<QNRadioButton> (buttons, &slotGroup, i, CHORD_IMAGE (565), &list, QNGRow::sChordIndex,
                                                juce::String (i + 1), nullptr);
        slot->textFont = smallFont;
        // Note names repeat every twelve slots and the number after them rises: slot 13 reads as
        // chord 14, with note name 1 and the number 2.
        slot->setTooltip ("Switch to Chord " + juce::String (i + 1) + "(Strum Mode Note " + noteNames[i % 12]
                          + juce::String (i / 12 + 1) + ")");
        page.addAndMakeVisible (*slot);
        // The rows of one kind are consecutive, so slot 5 uses sChordRoot1 + 5, sChordType1 + 5
        // and sChordPos1 + 5.
        roots[(size_t) i] = makePicker (QNGRow::sChordRoot1 + i, noteNames.begin(), noteNames.size(), false);
        types[(size_t) i] = makePicker (QNGRow::sChordType1 + i, typeNames.begin(), typeNames.size(), false);
        positions[(size_t) i] = makePicker (QNGRow::sChordPos1 + i, posNames.data(), (int) posNames.size(), false);
    }
    // A stored index outside 0 to 23 is clamped for the button group, whereas shownSlot answers -1
    // for it.
    slotGroup.selectedIndex = juce::jlimit (0, numSlots - 1, (int) list.getParameter (QNGRow::sChordIndex));
    roots[numSlots] = makePicker (QNGRow::sDtChordR, noteNames.begin(), noteNames.size(), true);
    types[numSlots] = makePicker (QNGRow::sDtChordT, typeNames.begin(), typeNames.size(), true);
    positions[numSlots] = makePicker (QNGRow::sDtChordP, posNames.data(), (int) posNames.size(), true);

    const auto& detectNames = NOTE_NAMES_DETECT();
    bass = makePicker (QNGRow::sDtChordBass, detectNames.data(), (int) detectNames.size(), true);
    bass->setTooltip (juce::translate ("ChordBassNoteC"));
    treble = makePicker (QNGRow::sDtChordTreble, detectNames.data(), (int) detectNames.size(), true);
    treble->setTooltip (juce::translate ("ChordTrebleNoteC"));
    bass->index = treble->index = (int) detectNames.size() - 1;

    mode = std::make_unique<FXStateButton> (buttons, CHORD_IMAGE (101), &list, QNGRow::sChordMode);
    mode->setTooltip (juce::translate ("ChordModeC"));
    page.addAndMakeVisible (*mode);

    transpose = std::make_unique<FXComboBox> (boxes, CHORD_IMAGE (41), &list, QNGRow::sTranspose);
    transpose->setTooltip (juce::translate ("TransposeC"));
    const auto& transposeNames = TRANSPOSE_NAMES();
    // Item ids are the row value plus one, because a combo box reserves id 0 for no selection.
    // handleBox takes the one off again.
    for (int k = 0; k < transposeNames.size(); ++k)
        transpose->addItem (transposeNames[k], k + 1);
    transpose->setSelectedId ((int) list.getParameter (QNGRow::sTranspose) + 1, juce::dontSendNotification);
    page.addChildComponent (*transpose);

    load = std::make_unique<FXClickButton> (buttons, CHORD_IMAGE (89), true);
    load->setTooltip (juce::translate ("ChordLoadC"));
    page.addChildComponent (*load);
    save = std::make_unique<FXClickButton> (buttons, CHORD_IMAGE (96), true);
    save->setTooltip (juce::translate ("ChordSaveC"));
    page.addChildComponent (*save);

    chordPage = std::make_unique<QNIndexButton> (buttons, CHORD_IMAGE (566), &list, QNGRow::sChordPage, chordPageNames_, true, 2);
    chordPage->setTooltip (juce::translate ("ChordPageC"));
    chordPage->textFont = widgetFont.withHeight (16.0f);
    chordPage->textColour = juce::Colour (0xff00b0ec);
    page.addChildComponent (*chordPage);

    // Needs the position pickers of all slots, and changes those whose chord in the bank is the
    // user's own voicing.
    for (int i = 0; i < numSlots; ++i)
        showOwnVoicing (i);
    // Comes last because it reads the mode button and sets the visibility of controls built above.
    // The page has not set onDetectMode yet, so starting in detect mode does not call it.
    chordModeChanged();
}

QNStrumChordSection::~QNStrumChordSection()
{
    // Members are destroyed in reverse order of declaration, the map before the viewport, so the
    // map is taken out of both links while it still exists.
    map->removeChangeListener (this);
    viewport.setViewedComponent (nullptr, false);
}

void QNStrumChordSection::layOut()
{
    viewport.setBounds (312, 16, 303, 78);
    mapPages[0]->setBounds (369, 95, 90, 9);
    mapPages[1]->setBounds (469, 95, 90, 9);
    for (int i = 0; i < numSlots; ++i)
    {
        // Two columns 154 apart, rows 23 apart, counted within the page. Slot 15 has k = 3, giving
        // x0 = 154 and y = 133. Slot 3 gets the very same bounds, so only the visibility set by
        // showPage keeps the two pages apart.
        const int k = i % slotsPerPage, x0 = 154 * (k % 2), y = 110 + 23 * (k / 2);
        slots[(size_t) i]->setBounds (312 + x0, y, 20, 20);
        roots[(size_t) i]->setBounds (335 + x0, y, 40, 20);
        types[(size_t) i]->setBounds (378 + x0, y, 40, 20);
        positions[(size_t) i]->setBounds (421 + x0, y, 40, 20);
    }
    // The detected-chord panel covers the area of the slots; chordModeChanged shows one or the
    // other.
    detectPanel.setBounds (312, 110, 303, 127);
    roots[numSlots]->setBounds (317, 150, 56, 65);
    types[numSlots]->setBounds (376, 150, 56, 65);
    bass->setBounds (435, 150, 56, 65);
    treble->setBounds (494, 150, 56, 65);
    positions[numSlots]->setBounds (553, 150, 56, 65);
    mode->setBounds (312, 257, 26, 26);
    transpose->setBounds (413, 257, 60, 26);
    load->setBounds (483, 257, 26, 26);
    save->setBounds (519, 257, 26, 26);
    chordPage->setBounds (555, 257, 60, 26);
}

bool QNStrumChordSection::isDetectMode() const
{
    // Reads the button, while shownSlot reads the row. The two agree only once a click on the
    // button has been written to its row.
    return mode->getToggleState();
}

int QNStrumChordSection::shownSlot() const
{
    if (list.getParameter (QNGRow::sChordMode) >= 0.5f)
        return QNGLiveSettings::detectedChordSlot;
    // The index is truncated to a whole number. The detected chord's slot is refused here, so it
    // can be reached through the mode row alone.
    const int slot = (int) list.getParameter (QNGRow::sChordIndex);
    return slot >= 0 && slot < QNGLiveSettings::detectedChordSlot ? slot : -1;
}

QNChordV1* QNStrumChordSection::shownChord()
{
    // The pointer leads straight into the edited bank, so a change made through it changes the
    // bank itself.
    const int slot = shownSlot();
    return slot >= 0 ? &list.live().editedChordBank[(size_t) slot] : nullptr;
}

void QNStrumChordSection::refreshMap()
{
    map->refreshMarks();
}

void QNStrumChordSection::showPage (int p)
{
    // Integer division gives the page: slots 0 to 11 are on page 0, 12 to 23 on page 1. Page -1
    // matches no slot and so hides them all, which detect mode relies on.
    for (int i = 0; i < numSlots; ++i)
    {
        const bool show = i / slotsPerPage == p;
        for (auto* c : componentsOf (slots[(size_t) i].get(), roots[(size_t) i].get(), types[(size_t) i].get(),
                                     positions[(size_t) i].get()))
            c->setVisible (show);
    }
}

void QNStrumChordSection::chordModeChanged()
{
    const bool detect = isDetectMode();
    map->setEnabled (! detect);
    // The page is read from its row, so a page change made during detect mode takes effect on the
    // return to select mode.
    showPage (detect ? -1 : (int) list.getParameter (QNGRow::sChordPage));
    for (auto* c : componentsOf (transpose.get(), load.get(), save.get(), chordPage.get()))
        c->setVisible (! detect);
    for (auto* c : componentsOf (&detectPanel, roots[numSlots].get(), types[numSlots].get(), positions[numSlots].get(),
                                 bass.get(), treble.get()))
        c->setVisible (detect);
    if (detect && onDetectMode)
        onDetectMode();
    refreshMap();
}

void QNStrumChordSection::chordPageChanged()
{
    // Showing slots now would put them on top of the detected chord.
    if (isDetectMode())
        return;
    showPage (chordPage->index);
}

int QNStrumChordSection::slotOfPicker (const juce::Button* b) const
{
    // Stops before element 24, so the detected-chord displays give -1 and are not treated as
    // pickers with a menu.
    for (int i = 0; i < numSlots; ++i)
        if (b == roots[(size_t) i].get() || b == types[(size_t) i].get() || b == positions[(size_t) i].get())
            return i;
    return -1;
}

bool QNStrumChordSection::handleClick (juce::Button* b)
{
    for (int i = 0; i < numSlots; ++i)
        if (b == slots[(size_t) i].get())
        {
            api.setParameterFromGUI (QNGRow::sChordIndex, (float) i, slots[(size_t) i].get());
            // In detect mode the map shows the detected chord whatever the index row says, so
            // there is nothing to redraw.
            if (! isDetectMode())
                refreshMap();
            return true;
        }
    if (slotOfPicker (b) >= 0)
    {
        // The menu is open now; its choice arrives as the picker's change message.
        openPicker = dynamic_cast<QNPopUpIndexButton*> (b);
        return true;
    }
    if (b == mode.get())
    {
        // The row goes first: chordModeChanged ends in refreshMap, which finds its chord through
        // the mode row and would otherwise show the one of the old mode.
        api.setParameterFromGUI (QNGRow::sChordMode, mode->getToggleState() ? 1.0f : 0.0f, mode.get());
        chordModeChanged();
        return true;
    }
    if (b == chordPage.get())
    {
        api.setParameterFromGUI (QNGRow::sChordPage, (float) chordPage->index, chordPage.get());
        chordPageChanged();
        return true;
    }
    if (b == load.get())
    {
        if (onLoad)
            onLoad();
        return true;
    }
    if (b == save.get())
    {
        if (onSave)
            onSave();
        return true;
    }
    for (int i = 0; i < 2; ++i)
        if (b == mapPages[(size_t) i].get())
        {
            // Both states are forced without messages, so a second click on the page already shown
            // leaves its button lit.
            mapPages[(size_t) (1 - i)]->setToggleState (false, juce::dontSendNotification);
            mapPages[(size_t) i]->setToggleState (true, juce::dontSendNotification);
            // The scroll of 200 is less than the viewport's width of 303, so the two views share
            // at least 103 pixels of the neck.
            viewport.setViewPosition (i == 0 ? 0 : 200, 0);
            return true;
        }
    return false;
}

void QNStrumChordSection::pickerChosen (QNPopUpIndexButton& picker, int slot)
{
    auto& position = *positions[(size_t) slot];
    const bool rootOrType = &picker == roots[(size_t) slot].get() || &picker == types[(size_t) slot].get();
    // A new root or type leaves the user's own voicing for the first preset one.
    if (rootOrType && position.index == QNChordV1::userPosition)
    {
        // Written before the root or type, so the slot already stands on preset position 0 when
        // the new value arrives.
        api.setParameterFromGUI (QNGRow::sChordPos1 + slot, 0.0f, &picker);
        position.index = 0;
        position.repaint();
    }
    api.setParameterFromGUI (picker.paramIndex, (float) picker.index, &picker);
    // A choice made for a slot that is not selected reaches its row without touching the map.
    if (slot == slotGroup.selectedIndex)
        refreshMap();
}

bool QNStrumChordSection::handleChange (juce::ChangeBroadcaster* source)
{
    if (source == map.get())
    {
        chordEdited();
        return true;
    }
    // A source that is no picker, or is a display for which slotOfPicker gives -1, passes through
    // this loop to the checks below.
    for (int i = 0; i < numSlots; ++i)
    {
        auto* picker = dynamic_cast<QNPopUpIndexButton*> (source);
        if (picker == nullptr || slotOfPicker (picker) != i)
            continue;
        // The open menu closed (the picker shows its idle frame again): a choice
        // applies, a dismissed menu changes nothing. Any other message is a
        // change from elsewhere.
        if (picker == openPicker.getComponent() && ! picker->getToggleState())
        {
            // Forgotten before the choice is applied, so the next message from this picker counts
            // as a change from elsewhere unless its menu was opened again.
            openPicker = nullptr;
            if (picker->chosen)
                pickerChosen (*picker, i);
            return true;
        }
        // A picker that followed its row shows the preset position; a slot
        // playing the user's own voicing says so.
        showOwnVoicing (i);
        refreshMap();
        return true;
    }
    // The cast names QNAutomationControl as the path to the broadcaster base, so the control can
    // be compared with source.
    if (source == static_cast<QNAutomationControl*> (mode.get()))
    {
        chordModeChanged();
        return true;
    }
    if (source == static_cast<QNAutomationControl*> (chordPage.get()))
    {
        chordPageChanged();
        return true;
    }
    for (auto& s : slots)
        if (source == static_cast<QNAutomationControl*> (s.get()))
        {
            refreshMap();
            return true;
        }
    for (auto* c : { roots[numSlots].get(), types[numSlots].get(), positions[numSlots].get(), bass.get(), treble.get() })
        if (source == static_cast<QNAutomationControl*> (c))
        {
            refreshMap();
            return true;
        }
    if (source == static_cast<QNAutomationControl*> (transpose.get()))
    {
        refreshMap();
        return true;
    }
    return false;
}

bool QNStrumChordSection::handleBox (juce::ComboBox* box)
{
    if (box != transpose.get())
        return false;
    // Turns the item id back into the row value: id 1 writes 0, id 13 writes 12.
    api.setParameterFromGUI (QNGRow::sTranspose, (float) (box->getSelectedId() - 1), transpose.get());
    refreshMap();
    return true;
}

void QNStrumChordSection::chordEdited()
{
    const int k = shownSlot();
    if (k < 0)
        return;
    auto& chord = list.live().editedChordBank[(size_t) k];
    // A full copy, taken before the first row is written, because the slot itself does not survive
    // those writes.
    const QNChordV1 edited = chord;
    // A name missing from its table gives -1. Its picker then takes -1 as index, while the row
    // keeps the value it had.
    const int root = NOTE_NAMES().indexOf (edited.root);
    const int type = CHORD_TYPE_NAMES().indexOf (edited.type);
    const int position = edited.position;

    // Each known index goes to its picker and row (every control of the row is
    // refreshed). The rows hold the preset voicings only, so the user's own
    // voicing is shown on the picker without being written.
    const auto apply = [&] (QNPopUpIndexButton& picker, QNParamRow row, int value, int rowMax) {
        picker.index = value;
        picker.repaint();
        if (value >= 0 && value <= rowMax)
            api.setParameterFromGUI (row, (float) value, nullptr);
    };
    apply (*positions[(size_t) k], QNGRow::sChordPos1 + k, position, QNChordV1::numPositions - 1);
    apply (*roots[(size_t) k], QNGRow::sChordRoot1 + k, root, QNChordV1::numRoots - 1);
    apply (*types[(size_t) k], QNGRow::sChordType1 + k, type, QNChordV1::numTypes - 1);

    // Writing the rows rebuilds the slot from the preset tables: the edited
    // frets and voicing are what the user made, so they stay.
    chord = edited;
    list.live().chordFile.saved = false;
    // Published after the edit is restored, so that what goes out is the user's chord and not the
    // preset left by the row writes.
    list.live().publishChords (1u << (unsigned) k);
    refreshMap();
}

void QNStrumChordSection::bankLoaded()
{
    // Rows without a parameter or without attached controls are skipped.
    for (int i = 0; i < numSlots; ++i)
        for (auto* picker : { roots[(size_t) i].get(), types[(size_t) i].get(), positions[(size_t) i].get() })
            if (auto* param = list.getParam (picker->paramIndex); param != nullptr && param->controls != nullptr)
                param->controls->checkUpdate();
    // Must follow the refresh above, which sets the position pickers back to the preset positions
    // in their rows and would wipe out the user entry.
    for (int i = 0; i < numSlots; ++i)
        showOwnVoicing (i);
    refreshMap();
}

void QNStrumChordSection::showOwnVoicing (int slot)
{
    // Any slot outside 0 to 23 is ignored, including the -1 for no slot and the detected chord's
    // 24. The range test comes first because the bank is indexed with slot right after it.
    if (slot < 0 || slot >= numSlots || ! list.live().editedChordBank[(size_t) slot].isOwnVoicing())
        return;
    auto& picker = *positions[(size_t) slot];
    if (picker.index != QNChordV1::userPosition)
    {
        picker.index = QNChordV1::userPosition;
        picker.repaint();
    }
}

void QNStrumChordSection::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The constructor registers this listener with the map alone; messages of the other controls
    // reach handleChange through the page.
    handleChange (source);
}

#undef CHORD_IMAGE
