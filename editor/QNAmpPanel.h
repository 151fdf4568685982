#pragma once

#include "AmpMeterParts.h"
#include "OpaqueMeter.h"
#include "FXStateButton.h"
#include "QNAmpCabPanel.h"
#include "QNAmpHeadPanel.h"
#include "QNAmpMeterTick.h"
#include "QNSliderAndKnobLabel.h"
#include "QNStateButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class PresetComponent;
class QNGParameterList;
class QNPluginExtAPI;

/** The amplifier page, 1250 x 580: the head view and the cabinet view on top
    of each other (one shown, chosen by two view buttons and remembered in the
    parameter list), over a control bar with the stage's input and output
    meters, its on/off switch, the amplifier preset bar and the value label
    that every knob of both views shows its value in while dragged.

    A value typed into the label is applied here, once, to the knob that owns
    the label, inside one gesture; text that is no number changes nothing.

    The meters run only while the page is on screen and the stage is on: then
    a 50 ms tick shows the loudest level of each meter since the last tick
    (QNAmpMeterTick), also the cabinet view's columns while it shows. Leaving
    the screen, switching the stage off and the page's end stop every meter of
    the stage and show the floor; the audio thread restarts its peaks itself
    when metering resumes.

    Threading: message thread only. The meters' levels are atomics of the
    stage, read without locks. */
class QNAmpPanel : public juce::Component,
                   public juce::Button::Listener,
                   public juce::ChangeListener,
                   public juce::Label::Listener,
                   private juce::Timer
{
public:
    static const juce::Rectangle<int> inMeterBound_;
    static const juce::Rectangle<int> outMeterBound_;
    /** The channel strips: input left, input right, output left, output right. */
    static const std::array<juce::Rectangle<int>, 4> meterBgBounds_;
    static const juce::Rectangle<int> ctrlBarBgBound_;

    QNAmpPanel (juce::Image background, QNPluginExtAPI& api, QNGParameterList& list, AmpMeterParts meters);
    ~QNAmpPanel() override;

    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void labelTextChanged (juce::Label*) override;

    /** Starts (on) or stops the stage's meters, then lets the cabinet view
        follow. */
    void updateTimer (bool on);
    /** Runs the meters exactly while the page is on screen and the stage is on. */
    void applyMeterRule();
    /** True while the meter tick runs. */
    bool isMetering() const noexcept { return isTimerRunning(); }
    /** One meter tick now (what the timer does). */
    void tickMeters() { timerCallback(); }

    /** The preset bar's place, in page coordinates. */
    static juce::Rectangle<int> presetBarBounds (int pageHeight) { return { 506, pageHeight - 34, 241, 27 }; }

    std::unique_ptr<QNSliderAndKnobLabel> valueLabel;
    std::unique_ptr<QNAmpCabPanel> cabPanel;
    std::unique_ptr<QNAmpHeadPanel> headPanel;
    juce::Image background;
    std::unique_ptr<QNStateButton> headViewButton, cabViewButton;
    juce::ImageComponent controlBar;
    std::unique_ptr<FXMeterHOpaque> inMeter, outMeter;
    std::unique_ptr<FXStateButton> ampSwitch;
    /** The amplifier preset bar at presetBarBounds. */
    std::unique_ptr<PresetComponent> presetBar;

private:
    void timerCallback() override;

    /** Re-applies the meter rule when the page or a parent is shown, hidden,
        or put on or taken off the screen. */
    struct ShowingWatcher : juce::ComponentMovementWatcher
    {
        explicit ShowingWatcher (QNAmpPanel& p) : juce::ComponentMovementWatcher (&p), page (p) {}
        void componentMovedOrResized (bool, bool) override {}
        void componentPeerChanged() override { page.applyMeterRule(); }
        void componentVisibilityChanged() override { page.applyMeterRule(); }
        QNAmpPanel& page;
    };

    QNPluginExtAPI& api;
    QNGParameterList& paramList;
    AmpMeterParts meterParts;
    QNAmpMeterTick meterTick;
    std::unique_ptr<ShowingWatcher> showingWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNAmpPanel)
};
