#pragma once

#include "QNBoundSliderListener.h"
#include "QNTab.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class FXClickButton;
class FXComboBox;
class FXStateButton;
class QGLocalPluginController;
class QNExportClickButton;
class QNGParameterList;
class QNGTabGenerators;
class QNPluginExtAPI;
class QNPopUpClickButtonV1;
struct QNTabMeasure;
class QNTabViewer;
class QNTextSlider;

/** The tab page, 1250 x 290 in the lower half of the window: the tab viewer
    over a control row of the tab player's sliders, track box, transport,
    switches and the conversions of the current measure.

    The page is a view: the song and the position belong to the tab player,
    the settings to the parameter table. Transport buttons and clicks on the
    tab queue control messages for the audio thread; the switches and sliders
    write their rows.

    Enabling follows two facts, a song loaded and the player running:
      no song: Play, To riff and To strum pattern disabled, the track box too;
      running: Load, Reload, the track box and To strum pattern disabled.
    Tempo sync is enabled exactly while Host playback is off.

    Threading: message thread only. */
class QNTabPanelV1 : public juce::Component,
                     public juce::Button::Listener,
                     public juce::ComboBox::Listener,
                     public QNBoundSliderListener,
                     public juce::ChangeListener
{
public:
    QNTabPanelV1 (juce::Image background, QNGTabGenerators& tab, QNPluginExtAPI& api, QNGParameterList& list,
                  QGLocalPluginController& controller);
    ~QNTabPanelV1() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void sliderValueChanged (juce::Slider*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** Refills the track box from the loaded song (each track's number and
        name) and selects the track of "T-Track Index". */
    void updateTabTrackBox();

    /** The most characters of a track name the track list shows. */
    static constexpr int maxTrackNameLength = 24;
    /** A song was loaded elsewhere (state restore, another instance). */
    void songLoadedOutside();
    /** Applies the enabling rules to every control. */
    void applyEnabling();

    /** Loads a file as Load does after the chooser; false (with the alert)
        when it fails. */
    bool loadFile (const juce::String& path, bool rememberFolder);
    /** The folder Load's chooser opens. */
    juce::File loadFolder() const;

    /** One follow step: the view marks the player's published place when it
        belongs to the loaded song, and scrolls to keep it in view. */
    void followPlayer();

    /** The place the view marks: the player's position in its track. */
    QNTab::Place playerPlace() const;

    /** The control row's top edge. */
    int rowTop() const noexcept { return getHeight() - 35; }

    std::unique_ptr<QNTabViewer> viewer;
    std::unique_ptr<QNTextSlider> swing, velHum, velProp, strumTimeProp;
    std::unique_ptr<FXComboBox> trackBox;
    std::unique_ptr<QNExportClickButton> dragButton;
    std::unique_ptr<FXClickButton> loadButton, reloadButton, firstButton, prevMarkerButton, prevButton;
    std::unique_ptr<FXStateButton> playButton;
    std::unique_ptr<FXClickButton> nextButton, nextMarkerButton, lastButton;
    std::unique_ptr<FXStateButton> loopButton, hostButton, syncButton;
    std::unique_ptr<FXClickButton> toRiffButton;
    std::unique_ptr<QNPopUpClickButtonV1> toStrumButton;
    std::unique_ptr<FXStateButton> fixedButton;

    /** To riff: the measure the player stands at replaces the riff's notes
        (one undo step, handed to the audio thread, the riff page told through
        its update flag); then the riff page shows. */
    void convertMeasureToRiff();
    /** To strum pattern: the measure the player stands at replaces the steps
        of pattern slot 1 ... 8 (0, a dismissed list, does nothing); the slot
        goes to the audio thread, "S-Pattern Index" selects it and the strummer
        page shows. */
    void convertMeasureToStrumPattern (int slot);

    /** Shows another page of the window by its name ("riff", "strum"); set by
        the window. */
    std::function<void (const juce::String& page)> showPage;

private:
    bool hasSong() const;
    /** The measure the player stands at in the track of "T-Track Index", and
        the one after it; null when there is none. */
    const QNTabMeasure* currentMeasure (const QNTabMeasure** next) const;
    bool isRunning() const;
    void pushType (int type);
    void showLoadFailure (const juce::String& reason);
    void applySyncEnabling();
    void applyFixedByStrum();

    juce::Image background;
    std::array<juce::Image, 4> captions;
    QNGTabGenerators& tab;
    QNPluginExtAPI& api;
    QNGParameterList& list;
    QGLocalPluginController& controller;
    /** While shown and playing, every display frame follows the player. */
    std::unique_ptr<juce::VBlankAttachment> frames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNTabPanelV1)
};
