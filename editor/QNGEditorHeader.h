#pragma once

#include "QNBoundSliderListener.h"
#include "QNIndexButton.h"
#include "QNKnob.h"
#include "QNLabel.h"
#include "QNPick.h"
#include "QNPopupImageIndexButton.h"
#include "QNSpinner.h"
#include "QNStateButton.h"
#include "QNTextSlider.h"
#include "QNTuner.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

class OrvoAudioProcessor;
class PresetComponent;
class QNGParameterList;

/** The fixed upper part of the plug-in window: the page tabs, the sample
    database selector and its picture, the bar of the whole-instrument
    presets, the headstock with the six string
    tuners and their two texts, the pick-attack knobs and values, the place of
    the fretboard, the pick shown in strum mode, the marker of the string
    chosen in string-manual MIDI mode and the busy indicator.

    The header owns these parts and lays them out; the window adds them
    (addTo) so that their z-order is the window's. Tuners, knobs and value
    sliders write their parameters through the processor with gestures; the
    tab buttons and the selector report to the window's button listener.

    Threading: message thread. */
class QNGEditorHeader : private QNBoundSliderListener,
                        private juce::ChangeListener
{
public:
    /** The buttons of the tab row, left to right. */
    enum Tab
    {
        mainTab,
        strummerTab,
        rifferTab,
        tabTab,
        ampTab,
        fxTab,
        settingsTab,
        editorTab,
        numTabs
    };

    /** Builds every part; buttons reports tab and selector clicks. */
    QNGEditorHeader (OrvoAudioProcessor& processor, juce::Button::Listener& buttons);
    ~QNGEditorHeader() override;

    /** Adds the parts to the window, bottom to top, and the fretboard when
        there is one. */
    void addTo (juce::Component& window);
    /** Places every part at its bounds in the window. */
    void layOut();

    /** The page name a tab shows ("main", ...), empty for Settings and Editor. */
    static juce::String pageNameOf (int tab);
    /** The tab that shows a page name, -1 for none. */
    static int tabOf (const juce::String& pageName);

    /** The index of a database name among the supported ones, -1 when none. */
    static int databaseIndexOf (const std::string& name);
    /** Shows a database in the selector (its menu item ticked) and the picture. */
    void showDatabase (int index);
    /** Shows the database the instrument plays or, while it plays none (the
        last load failed), the one the instance chose: the one a new load of
        the samples would take. */
    void showProcessorDatabase();

    /** Places the string-mode marker at the slot of string s (0 lowest) and
        shows it; hides it for -1 or a string outside 0 to 5. */
    void showStringMarker (int s);

    /** How long a pick stroke takes, in milliseconds, for the strum time and
        strum time mode rows. */
    static int pickStrokeMs (int strumTime, int strumTimeMode);
    /** Glides the pick from the first to the last row (down: string 0 to 5). */
    void strokePick (bool down, int durationMs);
    /** Puts the pick at a row (0 to 5, held at the ends) at once. */
    void placePick (int row);

    /** Shows or hides the busy indicator. */
    void setBusy (bool busy);

    /** Shows the tuner texts of tuner i (0 to 5) for its current value. */
    void showTunerTexts (int i);

    /** Runs after a string tuner changed (dragged, or its row changed elsewhere). */
    std::function<void()> onTunerChanged;

    QNStateButton& getTab (int tab) { return *tabs[(size_t) tab]; }
    QNPopupImageIndexButton& getDatabaseSelector() { return *dbSelector; }
    QNIndexButton& getDatabasePicture() { return *dbPicture; }
    QNTuner& getTuner (int i) { return *tuners[(size_t) i]; }
    QNLabel& getTuningLabel() { return *tuningLabel; }
    QNLabel& getPitchLabel() { return *pitchLabel; }
    QNKnob& getPickAttackKnob() { return *pickAttackKnob; }
    QNKnob& getPickAttackHumanKnob() { return *pickAttackHumanKnob; }
    QNTextSlider& getPickAttackText() { return *pickAttackText; }
    QNTextSlider& getPickAttackHumanText() { return *pickAttackHumanText; }
    QNPick& getPick() { return *pick; }
    juce::ImageComponent& getStringMarker() { return *stringMarker; }
    juce::ImageComponent& getHeadstock() { return *headstockImage; }
    juce::ImageComponent& getStrip() { return *stripImage; }
    QNSpinner& getSpinner() { return *spinner; }
    /** The bar of the whole-instrument presets. */
    PresetComponent& getPresetBar() { return *presetBar; }
    /** The fretboard, null while the product has none. */
    juce::Component* getFretboard() { return fretBoard.get(); }

private:
    void sliderValueChanged (juce::Slider*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    int tunerIndexOf (const void* source) const;

    OrvoAudioProcessor& processor;
    QNGParameterList& paramList;

    std::unique_ptr<QNIndexButton> dbPicture;
    std::unique_ptr<QNKnob> pickAttackKnob;
    std::unique_ptr<QNTextSlider> pickAttackText;
    std::unique_ptr<QNKnob> pickAttackHumanKnob;
    std::unique_ptr<QNTextSlider> pickAttackHumanText;
    std::unique_ptr<QNLabel> tuningLabel, pitchLabel;
    std::array<std::unique_ptr<QNTuner>, 6> tuners;
    std::unique_ptr<juce::ImageComponent> headstockImage;
    std::unique_ptr<juce::Component> fretBoard;
    std::unique_ptr<QNPick> pick;
    std::unique_ptr<juce::ImageComponent> stringMarker;
    std::array<std::unique_ptr<QNStateButton>, numTabs> tabs;
    std::unique_ptr<QNPopupImageIndexButton> dbSelector;
    std::unique_ptr<PresetComponent> presetBar;
    std::unique_ptr<juce::ImageComponent> stripImage;
    std::unique_ptr<QNSpinner> spinner;

    JUCE_DECLARE_NON_COPYABLE (QNGEditorHeader)
};
