#pragma once

#include "QNBender.h"
#include "QNBoundSliderListener.h"
#include "QNComboBoxV1.h"
#include "QNIndexButton.h"
#include "QNKnob.h"
#include "QNMidiEvent.h"
#include "QNMidiKeyboardComponent.h"
#include "QNPeakMeterV1.h"
#include "QNStateButton.h"
#include "QNTextSlider.h"

#include <array>
#include <functional>
#include <memory>
#include <utility>

class OrvoAudioProcessor;
class QNGParameterList;

/** The "main" page: articulation buttons, the sound controls (levels, pan,
    doubling, sound and accentuate modes, capo and its logic, noise gains), the
    pitch-bend and vibrato wheels, the playing-mode controls, the on-screen
    keyboard and the output meter, 1250 x 290 pixels.

    Every bound control is written through the processor's setParameterFromGUI
    with the control as sender; slider drags open and close the parameter's
    gesture. Articulation buttons queue their key switch's note-on and
    note-off together through the controller's lock-free queue.
    checkKeyboardState keeps the articulation buttons, the keyboard's colour
    mode and its tooltip table in step with the control module (read from the
    parameter list's atomics).

    Threading: message thread only. */
class QNGMainPanel : public juce::Component,
                     public juce::ChangeListener,
                     public juce::Button::Listener,
                     public QNBoundSliderListener,
                     public juce::ComboBox::Listener
{
public:
    static constexpr int width = 1250;
    static constexpr int height = 290;
    /** Key-switch velocity of the articulation buttons. */
    static constexpr int keySwitchVelocity = 30;

    /** Tooltip keys of the noise gain controls, in parameter order. */
    static const juce::String gainSliderTooltip[3];
    /** Keyboard tooltips outside strum mode (all translation keys) and in strum
        mode (texts; the entries from strumTipsTranslatedFrom on are keys). */
    using TipTable = std::array<juce::String, QNMidiKeyboard::numKeys>;
    static const TipTable soloTips_;
    static const TipTable strumTips_;
    static constexpr int strumTipsTranslatedFrom = 77;
    /** The key types the keyboard colours its keys by. */
    static const QNMidiKeyboard::KeyTypeTable midiKeyRange_;

    explicit QNGMainPanel (OrvoAudioProcessor& processor);
    ~QNGMainPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    /** Lights the articulation buttons from the current articulation, sets the
        keyboard's colour mode and tooltip table, and repaints the keyboard. */
    void checkKeyboardState();

    /** Called with the new capo (truncated) whenever the page moves it or sees
        it change; the editor repaints its fretboard from it. */
    std::function<void (int capo)> onCapoChanged;

    /** The note-on and note-off an articulation button queues for a key
        switch: velocity 30, for immediate use. */
    static std::pair<QNMidiEvent, QNMidiEvent> keySwitchEvents (int note);

    /** The key switch of an articulation button, -1 for any other button. */
    int keySwitchOf (const juce::Button*) const noexcept;

    juce::Image background, articulationBackdrop, meterBackdrop;
    std::unique_ptr<QNStateButton> sustainButton, harmonicButton, palmMuteButton, slideInOutButton, legatoSlideButton,
        hammerOnButton;
    juce::OwnedArray<QNKnob> levelKnobs;
    juce::OwnedArray<QNTextSlider> levelTextSliders;
    std::unique_ptr<QNKnob> panKnob, doublingWidthKnob, capoKnob, vibratoWheel;
    std::unique_ptr<QNTextSlider> panText, doublingWidthText, capoText;
    std::unique_ptr<QNStateButton> doublingToggle, fretSoundToggle;
    juce::OwnedArray<QNKnob> noiseKnobs;
    juce::OwnedArray<QNTextSlider> noiseTextSliders;
    std::unique_ptr<QNBender> bender;
    std::unique_ptr<QNMidiKeyboardComponent> keyboardComponent;
    OrvoAudioProcessor& processor;
    QNGParameterList& parameters;
    std::unique_ptr<QNPeakMeterV1> meter;
    std::unique_ptr<QNStateButton> openStringFirstToggle, holdPedalToggle, strokeNoiseToggle;
    std::unique_ptr<QNIndexButton> autoLegatoButton, capoLogicButton, accentuateButton;
    std::unique_ptr<QNComboBoxV1> soundModeBox, playModeBox;

    QNMidiKeyboard& getKeyboard() noexcept { return keyboardComponent->getKeyboard(); }

private:
    void applyMicrophone2Rule();
    void capoMoved (double value);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNGMainPanel)
};
