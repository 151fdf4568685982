#pragma once

#include "AmpMeterParts.h"
#include "OpaqueMeter.h"
#include "QNAmpPictures.h"
#include "QNAutomationControl.h"
#include "QNClickButton.h"
#include "QNComboBoxV1.h"
#include "QNKnob.h"
#include "QNStateButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

class QNGParameterList;
class QNPluginExtAPI;
class QNSliderAndKnobLabel;

/** The cabinet view of the amplifier page: the chosen speaker cabinet, turned
    like a carousel by two arrows, with the two chosen microphones in front of
    it, and a five-column mixer (left microphone, right microphone, room,
    direct, master): a head (microphone or cabinet box, or a fixed icon), a
    label, a knob (pan; delay for the direct column), a level meter, a gain
    fader, mute and solo, and for the first four columns phase invert and gain
    link.

    Every control writes its row through setParameterFromGUI with itself as
    source; knob drags open and close the host's gesture and hand the knob to
    the page's shared value label. The direct channel's delay is written once
    at the end of a drag, and at once when it changes outside a drag (wheel,
    keys, typed value). The panel is itself a bound control of the cabinet row,
    so that a cabinet chosen anywhere turns the picture; a cabinet row outside
    0..6, or a box left without a selection, changes nothing.

    The four channels are metered only while the panel is on screen and the
    stage is on (updateMetering); hiding it, switching the stage off and the
    panel's end stop their meters and show the floor.

    Threading: message thread only. */
class QNAmpCabPanel : public juce::Component,
                      public juce::Button::Listener,
                      public juce::Slider::Listener,
                      public juce::ComboBox::Listener,
                      public juce::ChangeListener,
                      public QNAutomationControl
{
public:
    static constexpr int numCabinets = 7;
    static constexpr int numMicrophonePositions = 8;
    static constexpr int numColumns = 5;
    static constexpr int cabinetX = 162;
    static constexpr int slideMs = 500;

    enum Column
    {
        leftMicColumn = 0,
        rightMicColumn = 1,
        roomColumn = 2,
        directColumn = 3,
        masterColumn = 4
    };
    /** Positions in comboBoxes. */
    enum Box
    {
        leftMicBox = 0,
        rightMicBox = 1,
        cabinetBox = 2
    };

    /** Microphone type (row value) offered at each box position. */
    static const juce::Array<int> micMap_;
    /** Cabinet box position preselected for each amplifier model. */
    static const juce::Array<int> defaultCabMap_;
    /** The five column meters. */
    static const std::array<juce::Rectangle<int>, numColumns> meterBounds_;
    static const juce::Rectangle<int> mixerBound_;

    QNAmpCabPanel (QNPluginExtAPI& api, QNGParameterList& list, QNSliderAndKnobLabel& valueLabel, juce::Image background,
                   AmpMeterParts meters);
    ~QNAmpCabPanel() override;

    void visibilityChanged() override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    /** The cabinet row changed elsewhere: shows its picture at once. */
    void update() override;

    /** A box's selection changed: microphone pictures and labels follow. */
    void onComboBoxChanged (int box);
    /** Selects box side (0 or 1) by the microphone row and shows its picture. */
    void onMicTypeChanged (int side);
    /** Links the faders whose link buttons are on to the fader k (nothing for
        any other control). */
    void updateLinkedSliders (QNKnob* k);
    /** Meters the four channels while the panel is on screen and the stage is
        on, else stops them and shows the floor. */
    void updateMetering();

    /** The visible cabinet picture's type. */
    int getCurrentCabinet() const noexcept { return currentCabinet; }
    /** The short name the master label shows for a cabinet name: the part after the last "-". */
    static juce::String shortName (const juce::String& cabinetName);
    /** The control of a row, null when the panel has none. */
    juce::Component* controlOf (QNParamRow row) const;

    juce::OwnedArray<juce::ImageComponent> cabinetImages;
    juce::OwnedArray<juce::ImageComponent> micImages;
    std::unique_ptr<QNClickButton> prevCabinetButton, nextCabinetButton;
    juce::ImageComponent mixerBackground, roomIcon, diIcon;
    juce::OwnedArray<QNComboBoxV1> comboBoxes;
    juce::OwnedArray<juce::Label> channelLabels;
    std::unique_ptr<QNKnob> leftMicPanKnob, rightMicPanKnob, roomPanKnob, diDelayKnob, masterPanKnob;
    juce::OwnedArray<FXMeterOpaque> meters;
    std::unique_ptr<QNKnob> leftMicGainKnob, rightMicGainKnob, roomGainKnob, diGainKnob, masterGainKnob;
    std::vector<QNKnob*> panKnobs;
    std::vector<QNKnob*> gainKnobs;
    juce::OwnedArray<QNStateButton> muteButtons;
    juce::OwnedArray<QNStateButton> soloButtons;
    juce::OwnedArray<QNStateButton> invertButtons;
    juce::OwnedArray<QNStateButton> linkButtons;

private:
    void turnCabinet (int step);
    juce::Point<int> cabinetHome (const juce::Component&) const;
    void writeDelay();

    int currentCabinet = 0;
    QNPluginExtAPI& api;
    QNGParameterList& paramList;
    QNSliderAndKnobLabel& valueLabel;
    AmpMeterParts meterParts;
    /** A drag of the delay knob is running (its value is written at the end). */
    bool delayDragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNAmpCabPanel)
};
