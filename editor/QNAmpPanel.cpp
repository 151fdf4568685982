/*
 * Builds the amplifier page and runs its meters and value label. Changes of visibility and of the
 * stage switch lead to applyMeterRule, which has updateTimer start or stop the stage's metering
 * and the timer together. Each timer call passes one tick to meterTick. Text typed into the value
 * label goes through labelTextChanged to the knob that owns the label, and from there to the
 * parameter row.
 */
#include "QNAmpPanel.h"

#include "LocalParameters.h"
#include "PresetComponent.h"
#include "QNAmpPictures.h"
#include "QNControlGestures.h"
#include "QNFontInfo.h"
#include "QNGParameterRowNames.h"
#include "QNLookAndFeelV1.h"
#include "QNPluginExtAPI.h"

#include <optional>

// Each meter covers two strips of 12 pixels, at y 543 and 561, and lies inside the control bar, y
// 527 to 580. The constructor relies on this when it cuts the meters' backgrounds out of the bar's
// picture.
const juce::Rectangle<int> QNAmpPanel::inMeterBound_ { 10, 543, 153, 32 };
const juce::Rectangle<int> QNAmpPanel::outMeterBound_ { 1087, 543, 153, 32 };
const std::array<juce::Rectangle<int>, 4> QNAmpPanel::meterBgBounds_ { juce::Rectangle<int> { 10, 543, 153, 12 },
                                                                        { 10, 561, 153, 12 },
                                                                        { 1087, 543, 153, 12 },
                                                                        { 1087, 561, 153, 12 } };
const juce::Rectangle<int> QNAmpPanel::ctrlBarBgBound_ { 0, 527, 1250, 53 };

namespace
{
/** The typed text as a number, when it is one: the label's prefix and suffix
    (the knob's unit) may stay around it. */
std::optional<double> typedNumber (const QNSliderAndKnobLabel& label)
{
    // With the suffix "dB", the text "3.5 dB" loses its unit, is trimmed to "3.5" and gives 3.5.
    // The form is checked before conversion because getDoubleValue turns text such as "abc" into
    // 0, which would pass for a typed zero.
    auto text = label.getText().trim();
    if (label.prefix.isNotEmpty() && text.startsWith (label.prefix))
        text = text.substring (label.prefix.length()).trim();
    if (label.suffix.isNotEmpty() && text.endsWith (label.suffix))
        text = text.dropLastCharacters (label.suffix.length()).trim();
    if (! QNSliderAndKnobLabel::isWellFormedNumber (text))
        return std::nullopt;
    return text.getDoubleValue();
}
} // namespace

QNAmpPanel::QNAmpPanel (juce::Image picture, QNPluginExtAPI& apiToUse, QNGParameterList& list, AmpMeterParts parts)
    : background (picture),
      api (apiToUse),
      paramList (list),
      meterParts (parts),
      meterTick (parts)
{
    setOpaque (true);
    const auto plate = QNAmpPictures::valuePlate();
    valueLabel = std::make_unique<QNSliderAndKnobLabel> (juce::String(), juce::String(), plate.data, plate.size);

    // The cabinet view comes first because the head view keeps a reference to it. Both start
    // hidden, until one of the view buttons is switched on below.
    cabPanel = std::make_unique<QNAmpCabPanel> (api, list, *valueLabel, background, parts);
    addChildComponent (*cabPanel);
    headPanel = std::make_unique<QNAmpHeadPanel> (api, list, *valueLabel, *cabPanel);
    addChildComponent (*headPanel);

    const auto headPicture = QNAmpPictures::headViewButton(), cabPicture = QNAmpPictures::cabinetViewButton();
    headViewButton = std::make_unique<QNStateButton> (this, headPicture.data, headPicture.size, nullptr, QNParamRow(), nullptr, juce::String());
    cabViewButton = std::make_unique<QNStateButton> (this, cabPicture.data, cabPicture.size, nullptr, QNParamRow(), nullptr, juce::String());
    for (auto* b : { headViewButton.get(), cabViewButton.get() })
    {
        addAndMakeVisible (b);
        b->setRadioGroupId (100);
    }
    headViewButton->setTooltip (juce::translate ("AmpHeadC"));
    cabViewButton->setTooltip (juce::translate ("AmpCabC"));
    // Switching on the stored view's button notifies, so buttonClicked shows the matching view.
    // Switching off a button that is already off changes nothing and sends nothing.
    headViewButton->setToggleState (list.viewState().ampPageView == 0, juce::sendNotification);
    cabViewButton->setToggleState (list.viewState().ampPageView == 1, juce::sendNotification);

    const auto barImage = QNAmpPictures::load (QNAmpPictures::controlBar());
    controlBar.setImage (barImage);
    controlBar.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (controlBar);

    // getClippedImage shares pixels with its source, so without the copy the drawing below would
    // change the page's own background.
    auto composite = background.isValid() ? background.getClippedImage (ctrlBarBgBound_).createCopy()
                                          : juce::Image (juce::Image::ARGB, ctrlBarBgBound_.getWidth(), ctrlBarBgBound_.getHeight(), true);
    {
        // The graphics context ends with this block, so the drawing is finished before the meters'
        // pieces are cut out.
        juce::Graphics g (composite);
        if (barImage.isValid())
            g.drawImageAt (barImage, 0, 0);
        const auto strip = QNAmpPictures::load (QNAmpPictures::meterStrip());
        // Page positions become positions in the bar's picture: the strip at (10, 561) is drawn at
        // (10, 34), since the bar starts at (0, 527).
        for (auto area : meterBgBounds_)
            if (strip.isValid())
                g.drawImageAt (strip, area.getX() - ctrlBarBgBound_.getX(), area.getY() - ctrlBarBgBound_.getY());
    }
    const auto bar = QNAmpPictures::load (QNAmpPictures::meterBar());
    // The input meter's piece starts at (10, 543) minus (0, 527), that is (10, 16). Each piece is
    // copied, so the meters share no pixels with the composite.
    const auto origin = ctrlBarBgBound_.getPosition();
    inMeter = std::make_unique<FXMeterHOpaque> (composite.getClippedImage (inMeterBound_ - origin).createCopy(), bar);
    outMeter = std::make_unique<FXMeterHOpaque> (composite.getClippedImage (outMeterBound_ - origin).createCopy(), bar);
    for (auto* meter : { inMeter.get(), outMeter.get() })
    {
        meter->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (meter);
    }
    inMeter->setTooltip (juce::translate ("AmpInputC"));
    outMeter->setTooltip (juce::translate ("AmpOutputC"));

    const auto stageSwitch = QNAmpPictures::stageSwitch();
    ampSwitch = std::make_unique<FXStateButton> (this, stageSwitch.data, stageSwitch.size, &list, QNGRow::ampEnabled);
    addAndMakeVisible (*ampSwitch);
    ampSwitch->setTooltip (juce::translate ("AMPSwitchC"));

    addAndMakeVisible (*valueLabel);
    valueLabel->setLookAndFeel (&QNLookAndFeelV1::getDefault());
    valueLabel->idleText = "VALUE";
    valueLabel->setText (valueLabel->idleText, juce::dontSendNotification);
    valueLabel->setFont (QNLookAndFeelV1::widgetFontInfo_.getFont().withHeight (16.0f));
    valueLabel->setColour (juce::Label::textColourId, juce::Colour (0xffdfe6ee));
    valueLabel->addListener (this);

    meterTick.setStageMeters (inMeter.get(), outMeter.get());
    // The order follows the cabinet view's columns, with the master last, as meterTick expects. An
    // index past the end of an OwnedArray gives null, which meterTick skips.
    std::array<FXMeter*, AmpMeterParts::numChannels + 1> columns {};
    for (int i = 0; i < (int) columns.size(); ++i)
        columns[(size_t) i] = cabPanel->meters[i];
    meterTick.setColumnMeters (columns);

    // The amplifier preset bar on the control bar's preset well.
    presetBar = std::make_unique<PresetComponent> (&list, presetAmp, nullptr);
    addAndMakeVisible (*presetBar);

    // setSize calls resized, which uses the child components, so it comes after they are built.
    // Without a picture the size is left to the page's owner.
    if (background.isValid())
        setSize (background.getWidth(), background.getHeight());
    showingWatcher = std::make_unique<ShowingWatcher> (*this);
}

QNAmpPanel::~QNAmpPanel()
{
    // The timer stops first, so no tick follows once metering has ended. The label then lets go of
    // its listener, owner and look while the objects they refer to still exist.
    stopTimer();
    if (meterParts.stage != nullptr)
        meterParts.stage->stopMetering();
    for (auto* channel : meterParts.channels)
        if (channel != nullptr)
            channel->stopMetering();
    valueLabel->removeListener (this);
    valueLabel->setOwner (nullptr);
    valueLabel->setLookAndFeel (nullptr);
}

void QNAmpPanel::paint (juce::Graphics& g)
{
    if (background.isValid())
        g.drawImageAt (background, 0, 0);
}

void QNAmpPanel::resized()
{
    const int h = getHeight();
    headViewButton->setBounds (1146, 11, 27, 27);
    cabViewButton->setBounds (1193, 11, 27, 27);
    headPanel->setBounds (getLocalBounds());
    cabPanel->setBounds (getLocalBounds());
    controlBar.setBounds (ctrlBarBgBound_);
    inMeter->setBounds (inMeterBound_);
    outMeter->setBounds (outMeterBound_);
    ampSwitch->setBounds (449, h - 35, 26, 26);
    valueLabel->setBounds (775, h - 35, 120, 26);
    if (presetBar != nullptr)
        presetBar->setBounds (presetBarBounds (h));
}

void QNAmpPanel::visibilityChanged()
{
    applyMeterRule();
}

void QNAmpPanel::buttonClicked (juce::Button* b)
{
    if (b == headViewButton.get())
    {
        headPanel->setVisible (true);
        cabPanel->setVisible (false);
        paramList.viewState().ampPageView = 0;
    }
    else if (b == cabViewButton.get())
    {
        headPanel->setVisible (false);
        cabPanel->setVisible (true);
        paramList.viewState().ampPageView = 1;
    }
    else if (b == ampSwitch.get())
    {
        // The row is written before the rule is applied, because the rule reads the row and not
        // the button. Off is written as -1.
        api.setParameterFromGUI (QNGRow::ampEnabled, ampSwitch->getToggleState() ? 1.0f : -1.0f, nullptr);
        applyMeterRule();
    }
}

void QNAmpPanel::changeListenerCallback (juce::ChangeBroadcaster* b)
{
    // The switch is bound to the stage's row, so a change of that row from elsewhere arrives here
    // and the meters follow.
    if (ampSwitch != nullptr && b == static_cast<QNAutomationControl*> (ampSwitch.get()))
        applyMeterRule();
}

void QNAmpPanel::applyMeterRule()
{
    if (ampSwitch == nullptr)
        return; // still being built
    // isShowing also needs every parent to be visible, so a page inside a hidden parent is not
    // metered. The limit of 0.5 lies between the switch's values, -1 and 1.
    updateTimer (isShowing() && paramList.getParameter (QNGRow::ampEnabled) > 0.5f);
}

void QNAmpPanel::updateTimer (bool on)
{
    auto* stage = meterParts.stage;
    if (on)
    {
        // This method also runs when metering is already on, for instance after a repeated change
        // report. The two checks keep running metering and a running timer from being started
        // again.
        if (stage != nullptr && ! stage->meterOn.load())
            stage->startMetering();
        if (! isTimerRunning())
            startTimer (juce::jmax (1, (int) (stage != nullptr ? stage->meterRate : 50.0f)));
    }
    else
    {
        // The timer stops before the floor is shown, so no later tick can put a level back on the
        // meters.
        stopTimer();
        if (stage != nullptr)
            stage->stopMetering();
        meterTick.showStopped();
    }
    // This runs in both cases, because the cabinet view decides about its channel meters itself
    // and has to look again after each change.
    cabPanel->updateMetering();
}

void QNAmpPanel::timerCallback()
{
    // Channel levels are taken only while the cabinet view is visible. The stage's levels are
    // taken on every tick.
    meterTick.tick (cabPanel->isVisible());
}

void QNAmpPanel::labelTextChanged (juce::Label* l)
{
    if (l != valueLabel.get())
        return;
    auto* owner = valueLabel->owner;
    if (owner == nullptr)
        return;
    // The number of decimals follows the knob's step. Text that is not a number is replaced with
    // the knob's present value in this form, and nothing is written.
    const auto shown = [owner] { return juce::String (owner->getValue(), QNControlGestures::decimalsForStep (owner->getInterval())); };
    const auto typed = typedNumber (*valueLabel);
    if (! typed.has_value())
    {
        valueLabel->setText (shown(), juce::dontSendNotification);
        return;
    }
    const double before = owner->getValue();
    // The slider limits the number to its range and step: on a knob from 0 to 10, typing 12 gives
    // 10. It does so silently, so its listeners do not write the row and the one write is the one
    // below.
    owner->setValue (*typed, juce::dontSendNotification);
    if (auto* knob = dynamic_cast<QNKnob*> (owner))
        knob->lastValue = knob->getValue(); // a typed value carries no linked knob along
    // The label shows the value the knob accepted, which may differ from the typed one.
    valueLabel->setText (juce::String (owner->getValue()), juce::dontSendNotification);
    // Nothing is written only if both the knob and the row already hold the value. The row holds a
    // float, so the old value is narrowed to float first; a double such as 0.1 would otherwise
    // never match.
    if (owner->getValue() == before && paramList.getParameter (owner->paramIndex) == (float) before)
        return;
    // The write sits between the start and the end of a gesture, so the host sees one complete
    // edit, as with a drag.
    paramList.beginParameterChangeGesture (owner->paramIndex);
    api.setParameterFromGUI (owner->paramIndex, (float) owner->getValue(), nullptr);
    paramList.endParameterChangeGesture (owner->paramIndex);
}
