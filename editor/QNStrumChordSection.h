#pragma once

#include "QNRadioButtonManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class FXClickButton;
class FXComboBox;
class FXStateButton;
class QNChordMap;
class QNChordV1;
class QNGParameterList;
class QNIndexButton;
class QNPluginExtAPI;
class QNPopUpIndexButton;
class QNRadioButton;

/** The strummer page's chord bank: the chord map in its viewport with its two
    page buttons, 24 chord slots in two pages of twelve with their root, type
    and position pickers, the detected-chord displays, the chord mode switch,
    the transpose box, the chord page button and the bank's load and save
    buttons.

    The map shows and edits the message thread's copy of the bank (the slot of
    "S-Chord Index", or the detected chord in detect mode); each edit is
    published to the audio thread at once and copied back into the slot's
    pickers and rows. A root, type or position that the tables do not know is
    never written to a row.

    The page owns the section and is the listener of its controls: it hands
    their clicks, selections and change messages to handleClick, handleBox and
    handleChange.

    Threading: message thread. */
class QNStrumChordSection : private juce::ChangeListener
{
public:
    /** Builds the controls in page order and adds them to page, whose
        listener interfaces receive their callbacks. openNotes: six MIDI notes
        of the open strings, alive as long as the section. */
    QNStrumChordSection (juce::Component& page, QNPluginExtAPI& api, QNGParameterList& list, const int* openNotes);
    ~QNStrumChordSection() override;

    /** Places the section's controls at their page bounds. */
    void layOut();

    /** Applies the chord mode: select mode shows the slots of the current
        chord page and the bank's buttons, detect mode the detected chord. */
    void chordModeChanged();
    /** Shows the twelve slots of the chord page button's page (select mode). */
    void chordPageChanged();

    /** A click on one of the section's buttons; false when b is not one. */
    bool handleClick (juce::Button* b);
    /** A selection in the transpose box; false when box is not it. */
    bool handleBox (juce::ComboBox* box);
    /** A change message of one of the section's controls (a change from
        elsewhere, or a picker's menu result); false when source is not one. */
    bool handleChange (juce::ChangeBroadcaster* source);

    /** The slot the map shows (0..24), or -1 when the rows name none. */
    int shownSlot() const;
    /** Places the map's dots from the shown chord. */
    void refreshMap();
    /** The chord map was edited: the chord's root, type and position go to
        the slot's pickers and rows. */
    void chordEdited();
    /** A bank was loaded: the pickers show their rows now rather than at the
        next refresh tick, and the map follows. */
    void bankLoaded();

    /** Asks before loading over an unsaved bank, then shows the load window.
        Set by the page; the default only opens when the bank is saved. */
    std::function<void()> onLoad;
    /** Opens the save window. */
    std::function<void()> onSave;
    /** Hides the load window (detect mode). */
    std::function<void()> onDetectMode;

    QNChordMap& getMap() noexcept { return *map; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    QNRadioButton& getSlotButton (int i) noexcept { return *slots[(size_t) i]; }
    QNPopUpIndexButton& getRootPicker (int i) noexcept { return *roots[(size_t) i]; }
    QNPopUpIndexButton& getTypePicker (int i) noexcept { return *types[(size_t) i]; }
    QNPopUpIndexButton& getPositionPicker (int i) noexcept { return *positions[(size_t) i]; }
    QNRadioButton& getMapPageButton (int i) noexcept { return *mapPages[(size_t) i]; }
    FXComboBox& getTransposeBox() noexcept { return *transpose; }
    QNIndexButton& getChordPageButton() noexcept { return *chordPage; }
    FXStateButton& getModeButton() noexcept { return *mode; }
    FXClickButton& getLoadButton() noexcept { return *load; }
    FXClickButton& getSaveButton() noexcept { return *save; }
    juce::Component& getDetectPanel() noexcept { return detectPanel; }

    /** The texts of the chord page button. */
    static const juce::String chordPageNames_[2];
    /** Number of chord slots and of slots on one chord page. */
    static constexpr int numSlots = 24, slotsPerPage = 12;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    QNChordV1* shownChord();
    bool isDetectMode() const;
    void showPage (int page);
    /** The position picker of a slot that plays the user's own voicing shows
        "User" (its row holds the preset positions only). */
    void showOwnVoicing (int slot);
    /** A picker's menu closed: applies the chosen value to its row. */
    void pickerChosen (QNPopUpIndexButton& picker, int slot);
    int slotOfPicker (const juce::Button* b) const;

    juce::Component& page;
    QNPluginExtAPI& api;
    QNGParameterList& list;

    QNRadioButtonManager slotGroup, mapPageGroup;
    juce::Viewport viewport;
    std::unique_ptr<QNChordMap> map;
    std::array<std::unique_ptr<QNRadioButton>, 2> mapPages;
    juce::ImageComponent detectPanel;
    std::array<std::unique_ptr<QNRadioButton>, numSlots> slots;
    // Element 24 of each picker row is the detected chord's display.
    std::array<std::unique_ptr<QNPopUpIndexButton>, numSlots + 1> roots, types, positions;
    std::unique_ptr<QNPopUpIndexButton> bass, treble;
    std::unique_ptr<FXStateButton> mode;
    std::unique_ptr<FXComboBox> transpose;
    std::unique_ptr<FXClickButton> load, save;
    std::unique_ptr<QNIndexButton> chordPage;

    /** The picker whose menu is open (its result arrives as a change message). */
    juce::Component::SafePointer<QNPopUpIndexButton> openPicker;
};
