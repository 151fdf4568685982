#pragma once

#include "AmpHead.h"
#include "QNClickButton.h"
#include "QNRadioButton.h"
#include "QNRadioButtonManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QNAmpCabPanel;
class QNGParameterList;
class QNPluginExtAPI;
class QNSliderAndKnobLabel;

/** The head view of the amplifier page: the six heads, one shown at a time
    at (60, height - 495), a row of model buttons and two arrows that choose
    the model.

    The value label shows and edits only a knob of the head shown: a model
    change takes it from the head that goes.
    A choice of model (button or arrow) writes the model row with
    setParameter, slides the old head out and the new one in over 500 ms (at
    once with animations off) and preselects the model's usual cabinet in the
    cabinet view. A model row set elsewhere (a preset, the restored state)
    swaps the heads at once and leaves the cabinet alone; a value with no head
    (outside 0..5) keeps the head shown.

    Threading: message thread only. */
class QNAmpHeadPanel : public juce::Component,
                       public juce::Button::Listener,
                       public juce::ChangeListener
{
public:
    static constexpr int numModels = 6;
    static constexpr int slideMs = 500;
    static constexpr int headX = 60;

    /** The models' display names, in model order. */
    static const char* const modelNames_[numModels];

    QNAmpHeadPanel (QNPluginExtAPI& api, QNGParameterList& list, QNSliderAndKnobLabel& valueLabel, QNAmpCabPanel& cabPanel);
    ~QNAmpHeadPanel() override;

    void resized() override;
    /** The model row's captions ("MODEL" and the buttons' numbers). */
    void paint (juce::Graphics&) override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** The model whose head is shown. */
    int getCurrentModel() const noexcept { return currentModel; }
    /** A head's place when shown. */
    juce::Rectangle<int> homeOf (const AmpHead&) const;

    juce::OwnedArray<AmpHead> heads;
    std::unique_ptr<QNClickButton> prevButton, nextButton;
    /** The model buttons' group; outlives the buttons. */
    std::unique_ptr<QNRadioButtonManager> modelManager;
    juce::OwnedArray<QNRadioButton> modelButtons;

private:
    /** Shows model target, sliding forward (direction > 0) or back. */
    void changeModel (int target, int direction, bool fromArrow);
    /** Lets go of the value label when a head that is no longer shown owns
        it: typing there must not change a knob nobody sees. */
    void releaseLabelOfHiddenHeads();

    int currentModel = 0;
    QNSliderAndKnobLabel& valueLabel;
    QNGParameterList& paramList;
    QNAmpCabPanel& cabPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNAmpHeadPanel)
};
