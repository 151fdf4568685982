#pragma once

#include "QNAmpPictures.h"
#include "QNGParameterRowNames.h"
#include "QNIndexButton.h"
#include "QNKnob.h"
#include "QNRadioButton.h"
#include "QNRadioButtonManager.h"
#include "QNStateButton.h"
#include "QNStateIndicator.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class QNPluginExtAPI;
class QNParameterList;
class QNSliderAndKnobLabel;

/** The front panel of one amplifier model: the model's face picture with its
    knobs, switches and lamps, 1130 x 495 pixels.

    A head is built from its model's table of controls (AmpHeadControl), in
    table order, which is also the order of the arrays below and the children's
    order; resized() puts every control at its table place. Every control is
    bound to its parameter row and reports here: knobs write on every change
    and bracket drags with the host's gesture, handing the dragged knob to the
    page's shared value label (the page applies a value typed there); a
    two-state switch writes +1 for on and -1 for off; a mode button writes its
    new state index; a channel button writes its channel (the three-channel
    heads). The source of each write is the control itself, so the other
    controls of the row follow at the controller's next refresh.

    Threading: message thread only. */
class AmpHead : public juce::Component,
                public juce::Button::Listener,
                public juce::Slider::Listener,
                public juce::ChangeListener
{
public:
    /** One control of a model's front panel. */
    struct Control
    {
        enum class Kind
        {
            knob,
            toggle,
            power,
            pilotLamp,
            channelLamp,
            channelButton,
            modeButton
        };

        Kind kind = Kind::knob;
        /** The parameter row; none for lamps. */
        QNGRow row = QNGRow::none;
        juce::Rectangle<int> bounds;
        QNAmpPictures::Picture picture;
        /** Knobs: the step. */
        double interval = 0.1;
        /** Channel buttons and lamps: the channel (0 to 2). */
        int channel = -1;
        /** Knobs: the component name, which selects a knob's own frame rule. */
        const char* componentName = nullptr;
    };

    static constexpr int faceWidth = 1130;
    static constexpr int faceHeight = 495;

    /** Builds the head named name (the model's display name) from its face
        picture and its controls, bound to list and writing through api. */
    AmpHead (const juce::String& name, QNAmpPictures::Picture face, const std::vector<Control>& controls,
             QNPluginExtAPI& api, QNParameterList& list, QNSliderAndKnobLabel& valueLabel);
    ~AmpHead() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    /** The head's own controls send change messages when the controller
        refreshed them; a mode or channel button that shows another value than
        its row (a reset gesture) writes the shown value. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** The controls of model 0 to 5 (QNAmpHeadPanel's models, in its
        order): "57 Delight", "65 Twang", "Jazz 120", "Lead 800", "Metal
        Treble" and "Metal Double"; empty for any other. */
    static std::vector<Control> controlTable (int model);

    /** The table the head was built from. */
    const std::vector<Control>& getControls() const noexcept { return controls; }
    /** The control of a row (knob, switch or button), null when the head has none. */
    juce::Component* controlOf (QNParamRow row) const;

    juce::Image faceImage;
    /** The lamps first: the switches and buttons that light them go first. */
    juce::OwnedArray<QNStateIndicator> lamps;
    std::unique_ptr<QNStateIndicator> powerLamp;
    /** The channel buttons' group (three-channel heads); outlives the buttons. */
    std::unique_ptr<QNRadioButtonManager> channelManager;
    juce::OwnedArray<QNKnob> knobs;
    juce::OwnedArray<QNStateButton> buttons;
    juce::OwnedArray<QNIndexButton> modeButtons;
    std::unique_ptr<QNStateButton> powerSwitch;

protected:
    QNPluginExtAPI& api;
    QNParameterList& paramList;
    QNSliderAndKnobLabel& valueLabel;

private:
    /** Writes the channel of a clicked channel button; false for any other button. */
    bool writeChannelChoice (juce::Button*);

    /** The controls in table order, each with its table entry. */
    std::vector<std::pair<juce::Component*, const Control*>> placed;
    std::vector<Control> controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmpHead)
};
