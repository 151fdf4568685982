#pragma once

#include "QNBoundSliderListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class FXStateButton;
class QNGParameterList;
class QNChordFileLoadWindowV1;
class PresetSaveDialog;
class QNChordFileSaveWindowV1;
class QNKnob;
class QNSEQPatternLoadWindowV1;
class QNSEQPatternSaveWindowV1;
struct QNChordFile;
class QNPluginController;
class QNPluginExtAPI;
class QNSequencer;
class QNStrumChordSection;
class QNStrumPatternSection;
class QNTextSlider;

/** The page under the "Strummer" tab, 1250 x 290: the strum settings on the
    left, the chord bank in the middle (QNStrumChordSection) and the strum
    pattern sequencer on the right (QNStrumPatternSection). The page builds the
    strum settings itself, routes the controls' callbacks and hands the rest to
    the two sections.

    Every bound control writes its parameter through setParameterFromGUI with
    itself as the sender, inside a host gesture for slider drags; a change from
    elsewhere reaches the page as the control's change message.

    Threading: message thread. */
class QGStrumPanelV2 : public juce::Component,
                       public juce::ChangeListener,
                       public juce::Button::Listener,
                       public QNBoundSliderListener,
                       public juce::ComboBox::Listener
{
public:
    /** openNotes: the six open-string notes the chord map names, alive as long as the page. */
    QGStrumPanelV2 (juce::Image background, QNPluginExtAPI& api, QNGParameterList& list, QNPluginController& controller,
                    QNSequencer& sequencer, const int* openNotes);
    ~QGStrumPanelV2() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    /** The edited pattern was replaced (load, slot, copy, clear, playback hand-off). */
    void patternChanged();
    /** The sounding step moved. */
    void playingStepChanged();
    /** Shows the body-resonance pair with the ADSR switch off, the mute-depth pair with it on. */
    void adsrStateChanged();
    /** Applies host sync to the pattern section. */
    void seqSyncChanged();
    /** Applies the chord mode (select or detect) to the chord section. */
    void chordModeChanged();
    /** Shows the slots of the chord page. */
    void chordPageChanged();

    /** Modal callbacks of the save windows: a result above 0 is a written file. */
    static void chordSaved (int result, QGStrumPanelV2* page);
    static void patternSaved (int result, QGStrumPanelV2* page);

    /** Builds a chord bank document for a record from the bank; set by whoever builds the page. */
    std::function<std::unique_ptr<juce::XmlElement> (QNChordFile&)> makeChordsDocument;
    /** Reads a record's chord bank file into the bank; the reason when it refuses. */
    std::function<juce::String (const QNChordFile&)> loadChords;
    /** Turns the current pattern into the riff page's riff; the reason when it cannot. */
    std::function<juce::String()> patternToRiff;
    /** Shows the riff page with the riff just made; set by the window. */
    std::function<void()> showRiffPage;

    QNChordFileLoadWindowV1* getChordLoadWindow() noexcept { return chordLoadWindow.get(); }
    QNSEQPatternLoadWindowV1* getPatternLoadWindow() noexcept { return patternLoadWindow.get(); }
    QNChordFileSaveWindowV1* getChordSaveWindow() noexcept { return chordSaveWindow.get(); }
    QNSEQPatternSaveWindowV1* getPatternSaveWindow() noexcept { return patternSaveWindow.get(); }

    QNStrumChordSection& getChordSection() noexcept { return *chords; }
    QNStrumPatternSection& getPatternSection() noexcept { return *pattern; }

private:
    /** The knob and text slider of one parameter. */
    struct Pair
    {
        std::unique_ptr<QNKnob> knob;
        std::unique_ptr<QNTextSlider> text;
    };
    enum PairIndex { strumTime, bodyResponse, muteDepth, strokeVolume, humAll, humEach, humVelocity, numPairs };

    void buildStrumSettings();
    void strumStateChanged();
    void openChordLoadWindow();
    void openPatternLoadWindow();
    void openChordSaveWindow();
    void openPatternSaveWindow();
    /** Shows a window of the page on top (as the settings ask), centred on the main display's work area. */
    void present (juce::Component& window, bool keyboardFocus);
    /** Shows a save window modally with its name in edit; saved runs when it closes. */
    void presentSaveWindow (PresetSaveDialog& window, void (*saved) (int result, QGStrumPanelV2* page));

    juce::Image background;
    QNPluginExtAPI& api;
    QNGParameterList& list;
    QNPluginController& controller;

    std::unique_ptr<FXStateButton> strumToggle, strumTimeMode, adsrSwitch;
    std::array<Pair, numPairs> pairs;
    std::unique_ptr<QNStrumChordSection> chords;
    std::unique_ptr<QNStrumPatternSection> pattern;
    std::unique_ptr<QNSEQPatternLoadWindowV1> patternLoadWindow;
    std::unique_ptr<QNChordFileLoadWindowV1> chordLoadWindow;
    std::unique_ptr<QNChordFileSaveWindowV1> chordSaveWindow;
    std::unique_ptr<QNSEQPatternSaveWindowV1> patternSaveWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QGStrumPanelV2)
};
