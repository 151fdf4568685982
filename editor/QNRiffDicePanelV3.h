#pragma once

#include "FXClickButton.h"
#include "FXComboBox.h"
#include "QNCircle.h"
#include "QNGParameterRowNames.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class OrvoAudioProcessor;
class QNGParameterList;
class QNGRiffCommands;

/** The dice panel: a small floating window (205 x 307) in which the user sets
    up the random riff generator and rolls it. Four boxes are bound to the dice
    rows (number of notes, key, style, velocity variation) and write them
    through the processor with a gesture; the template box picks a row of the
    scale table straight in the generator (selectScaleRow); the circle shows
    the generator's scale (getDiceScaleFlags), C at the top; the roll button
    rolls the dice (onRoll), the close button closes the panel (onClose, the
    owner deletes it after the click).

    The panel keeps no dice state of its own: a panel built anew shows the rows
    and the generator as they are. Dragging its background moves it, on the
    display.

    Threading: message thread. */
class QNRiffDicePanelV3 : public juce::Component,
                          public juce::ChangeListener,
                          public juce::Button::Listener,
                          public juce::ComboBox::Listener
{
public:
    static constexpr int panelWidth = 205;
    static constexpr int panelHeight = 307;
    /** Templates offered: the scale table's rows 0 to 29, the chord types. */
    static constexpr int numTemplates = 30;

    /** The texts of the boxes' items. */
    static const std::array<juce::String, 17>& numberNames_();
    static const std::array<juce::String, 4>& styleNamesZuvaza_();
    static const std::array<juce::String, 11>& velVarNames_();

    explicit QNRiffDicePanelV3 (OrvoAudioProcessor& processor);
    ~QNRiffDicePanelV3() override;

    /** Runs when the roll button was clicked. */
    std::function<void()> onRoll;
    /** Runs when the close button was clicked. */
    std::function<void()> onClose;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    std::unique_ptr<FXComboBox> notesBox, keyBox, templateBox, styleBox, velocityVariationBox;
    std::unique_ptr<QNCircle> keyCircle;
    std::unique_ptr<FXClickButton> rollButton, closeButton;

private:
    void selectByRow (FXComboBox& box, QNGRow row);

    OrvoAudioProcessor& processor;
    QNGParameterList& params;
    QNGRiffCommands& commands;
    juce::Image dicePanelImage;
    juce::ComponentDragger dragger;
    juce::ComponentBoundsConstrainer onScreen;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNRiffDicePanelV3)
};
