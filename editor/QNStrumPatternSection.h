#pragma once

#include "QNRadioButtonManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class FXClickButton;
class FXComboBox;
class FXLabel;
class FXStateButton;
class QNExportClickButton;
class QNGParameterList;
class QNKnob;
class QNMIDIClickButton;
class QNPluginController;
class QNPluginExtAPI;
class QNPopUpClickButtonV1;
class QNRadioButton;
class QNSEQPattern;
class QNSequencer;
class QNStrumSEQMap;
class QNTextSlider;

/** The strummer page's pattern sequencer: eight pattern slots, the step grid
    with its 14 row keys and four information labels, copy and clear, play,
    host sync and tempo, swing, quantize and time signature, the default
    velocity of new steps, the pattern file buttons, the drag-to-host export
    and the conversion to a riff.

    The section writes no clock field of the sequencer: a pattern's tempo
    travels with the pattern hand-off (notifyPatternChanged), its grid with the
    time-signature and quantize rows, whose handlers apply it on the audio
    thread. An edit of the slot's pattern (grid, clear, tempo) marks the slot
    unsaved.

    The page owns the section and is the listener of its controls: it hands
    their callbacks to the handle functions.

    Threading: message thread. */
class QNStrumPatternSection : private juce::ChangeListener
{
public:
    QNStrumPatternSection (juce::Component& page, QNPluginExtAPI& api, QNGParameterList& list, QNPluginController& controller,
                           QNSequencer& sequencer);
    ~QNStrumPatternSection() override;

    /** Places the section's controls at their page bounds. */
    void layOut();
    /** Refreshes the section from the current slot: labels, tempo and grid
        (which lets go of its held note). */
    void patternChanged();
    /** Applies host sync to the tempo slider, the grid controls and label 4. */
    void seqSyncChanged();
    /** Sizes the grid to the sequencer's steps per pattern. */
    void resizeGrid();
    /** Draws, over the page's background, the columns of a full bar that lie
        past the pattern's end greyed out, with a line where the pattern ends. */
    void paintPatternEnd (juce::Graphics& g) const;
    /** The sounding step moved: repaints the grid. */
    void playingStepChanged();
    /** Enables the row keys while strum is on. */
    void strumStateChanged (bool strumOn);

    bool handleClick (juce::Button* b);
    bool handleSlider (juce::Slider* s);
    bool handleBox (juce::ComboBox* box);
    bool handleChange (juce::ChangeBroadcaster* source);

    /** Load, save: set by the page (the file windows). */
    std::function<void()> onLoad, onSave;
    /** Turns the current pattern into the riff of the riff page. */
    std::function<void()> onToRiff;
    /** Shows a refusal to the user. */
    std::function<void (const juce::String&)> onMessage;
    /** Asks a yes/no question and runs then on yes (never after the page is gone). */
    std::function<void (const juce::String& question, std::function<void()> then)> onAsk;

    /** The pattern of the current slot (null before the sequencer has slots). */
    QNSEQPattern* currentPattern() const;
    /** A pattern was written by the save window: the labels follow it and,
        while the sequencer keeps the pattern's own timing, the sequencer takes
        the saved grid and tempo with the next pattern hand-off. */
    void patternSaved();
    QNSequencer& getSequencer() noexcept { return sequencer; }

    /** The slot the rows name (0..7). */
    int currentSlot() const;
    /** Loads the previous (-1) or next (+1) file of the pattern folder into the current slot. */
    void stepFile (int direction);
    /** Copies slot from (0..7) onto the current slot. */
    void copyFrom (int from);
    /** Removes every note of the current pattern (an empty one is left alone). */
    void clearPattern();

    QNStrumSEQMap& getGrid() noexcept { return *grid; }
    juce::Label& getReadout() noexcept;
    juce::Label& getLabel (int i) noexcept;
    QNMIDIClickButton& getRowKey (int r) noexcept { return *rowKeys[(size_t) r]; }
    QNRadioButton& getSlotButton (int k) noexcept { return *slots[(size_t) k]; }
    FXClickButton& getClearButton() noexcept { return *clear; }
    QNPopUpClickButtonV1& getCopyButton() noexcept { return *copy; }
    FXStateButton& getPlayButton() noexcept { return *play; }
    FXStateButton& getSyncButton() noexcept { return *sync; }
    QNTextSlider& getTempoSlider() noexcept { return *tempo; }
    QNTextSlider& getVelocitySlider() noexcept { return *velocity; }
    FXComboBox& getTimeSignatureBox() noexcept { return *timeSigBox; }
    FXComboBox& getQuantizeBox() noexcept { return *quantizeBox; }
    FXClickButton& getLoadButton() noexcept { return *load; }
    FXClickButton& getSaveButton() noexcept { return *save; }

    /** The width of the grid with the most steps a pattern has (16). */
    static constexpr int fullBarWidth = 288;
    /** Label 4's colour while host sync is off. */
    static constexpr juce::uint32 ownTempoColour = 0xffeb9b0f;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    QNSEQPattern& slotPattern();
    void updatePlayState();
    void tempoMoved();
    void loadFile (int direction);

    juce::Component& page;
    QNPluginExtAPI& api;
    QNGParameterList& list;
    QNPluginController& controller;
    QNSequencer& sequencer;

    QNRadioButtonManager slotGroup;
    std::array<std::unique_ptr<FXLabel>, 4> labels;
    std::array<std::unique_ptr<QNMIDIClickButton>, 14> rowKeys;
    std::unique_ptr<QNStrumSEQMap> grid;
    std::unique_ptr<QNPopUpClickButtonV1> copy;
    std::unique_ptr<FXClickButton> clear;
    std::unique_ptr<QNTextSlider> velocity;
    std::unique_ptr<FXClickButton> load, save;
    std::unique_ptr<FXStateButton> sync;
    std::unique_ptr<FXClickButton> toRiff;
    juce::ImageComponent tempoIcon;
    std::unique_ptr<QNTextSlider> tempo;
    std::unique_ptr<QNExportClickButton> exportButton;
    std::unique_ptr<FXClickButton> prev;
    std::unique_ptr<FXStateButton> play;
    std::unique_ptr<FXClickButton> next;
    std::array<std::unique_ptr<QNRadioButton>, 8> slots;
    std::unique_ptr<QNKnob> swingKnob, quantizeKnob, timeSigKnob;
    juce::ImageComponent velocityIcon;
    std::unique_ptr<QNTextSlider> swingText;
    std::unique_ptr<FXComboBox> quantizeBox, timeSigBox;
    /** The step the grid shows highlighted (-1: none). */
    int shownStep = -1;
};
