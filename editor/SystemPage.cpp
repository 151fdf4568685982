/*
 * Sets up the page for the sample folder, tuning, voices, bend and modulation, and keeps its voice
 * and memory figures current. Slider moves are handled by the base class, while check box clicks
 * pass through buttonClicked to writeBound. The browse button opens a folder chooser instead,
 * whose result ends in applyChosenFolder. A timer drives refreshLiveFigures, which also locks the
 * voice limit while voices sound and needs the voice limit controls to exist already.
 */
#include "SystemPage.h"

#include "ComponentList.h"
#include "LocalAppInfo.h"
#include "LocalParameters.h"
#include "QNInstrument.h"
#include "QNLookAndFeelWhite.h"
#include "QNPluginExtAPI.h"
#include "QNPrompt.h"
#include "QNProperty.h"
#include "QNSamplePool.h"

#include <BinaryDataCommon.h>

namespace
{
void setUpLabel (juce::Component& page, juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centredLeft);
    label.setFont (QNLookAndFeelWhite::getBodyFont());
    label.setColour (juce::Label::textColourId, QNLookAndFeelWhite::textColour_);
    // The labels let the mouse through to the page beneath, so they do not get in the way of
    // dragging it.
    label.setInterceptsMouseClicks (false, false);
    page.addAndMakeVisible (label);
}
} // namespace

SystemPage::SystemPage (juce::Component* dragTarget, QNPluginExtAPI* apiToUse, QNGParameterList* list,
                        QNInstrument* instrumentToUse)
    : SettingsPage (dragTarget, apiToUse, list), instrument (instrumentToUse)
{

    browseButton = std::make_unique<FXClickTextButton> (this, BinaryDataCommon::temp_binary_data_924,
                                                        BinaryDataCommon::temp_binary_data_924Size);
    browseButton->setButtonText (juce::translate ("Browse"));
    browseButton->setColour (juce::TextButton::textColourOffId, QNLookAndFeelWhite::textColour_);
    browseButton->setTooltip (juce::translate ("instPathBrowseC"));
    addAndMakeVisible (*browseButton);

    setUpLabel (*this, folderLabel,
                folderText (QNProperty::readKey ("inst", LocalAppInfo::getAppCode(), "InstDir").toString()));

    // The two field makers differ only in the picture they pass: this one is for the 60 pixel wide
    // fields of the modulation group, narrowField for the 30 pixel ones beside the sliders.
    const auto wideField = [] (juce::Slider::Listener* l, QNGParameterList* pl, QNGRow row, const juce::String& name) {
        return std::make_unique<QNTextSlider> (l, 1.0, BinaryDataCommon::temp_binary_data_415,
                                               BinaryDataCommon::temp_binary_data_415Size, pl, row, name, false);
    };
    const auto narrowField = [] (juce::Slider::Listener* l, QNGParameterList* pl, QNGRow row, const juce::String& name) {
        return std::make_unique<QNTextSlider> (l, 1.0, BinaryDataCommon::temp_binary_data_413,
                                               BinaryDataCommon::temp_binary_data_413Size, pl, row, name, false);
    };
    const auto bar = [] (juce::Slider::Listener* l, QNGParameterList* pl, QNGRow row) {
        return std::make_unique<QNSliderH> (l, 1.0f, nullptr, 0, 0, pl, row);
    };
    const auto checkBox = [] (juce::Button::Listener* l, QNGParameterList* pl, QNGRow row) {
        return std::make_unique<FXStateButton> (l, BinaryDataCommon::temp_binary_data_911,
                                                BinaryDataCommon::temp_binary_data_911Size, pl, row);
    };

    // A slider and its text field are bound to the same row, so moving either writes the same
    // parameter through sliderValueChanged.
    masterTuneSlider = bar (this, list, QNGRow::masterTune);
    masterTuneSlider->setTooltip ({});
    masterTuneText = narrowField (this, list, QNGRow::masterTune, "Master Tune");
    masterTuneText->setTooltip ({});
    voiceLimitSlider = bar (this, list, QNGRow::maxVoices);
    voiceLimitText = narrowField (this, list, QNGRow::maxVoices, "Max Voices");
    voiceLimitText->alwaysShowValue = true; // locked while voices sound, still showing the limit
    setUpLabel (*this, voiceCountLabel, {});
    setUpLabel (*this, memoryLabel, {});
    bendRangeSlider = bar (this, list, QNGRow::bendRange);
    bendRangeText = narrowField (this, list, QNGRow::bendRange, "Bend Range");
    polyBend = checkBox (this, list, QNGRow::polyBenderTog);
    polyBend->setTooltip (juce::translate ("PolyBendC"));
    pedalNoise = checkBox (this, list, QNGRow::pedalNoiseTog);
    for (auto* c : componentsOf (masterTuneSlider.get(), masterTuneText.get(), voiceLimitSlider.get(),
                                 voiceLimitText.get(), bendRangeSlider.get(), bendRangeText.get(), polyBend.get(),
                                 pedalNoise.get()))
        addAndMakeVisible (c);

    // The curve has to be added before the fields below. It reaches down to y 294 + 157 = 451 and
    // they start at 443, so they overlap by 8 pixels; children added later lie in front and get
    // the mouse there.
    modCurve = std::make_unique<QNAHDSCurve> (list, api, QNGRow::sModStartTime, QNGRow::sModSustain);
    addAndMakeVisible (*modCurve);

    modTime = wideField (this, list, QNGRow::sModTime, "Mod Time");
    modTime->setSuffix ("ms");
    modTime->setTooltip (juce::translate ("ModTimeC"));
    modPitch = wideField (this, list, QNGRow::sModPitchRange, {});
    modPitch->setSuffix ("cents");
    modPitch->setTooltip ({});
    modGain = wideField (this, list, QNGRow::sModVolumeRange, {});
    modGain->setSuffix ("db");
    modGain->setTooltip ({});
    autoMod = checkBox (this, list, QNGRow::sAutoModTog);
    autoMod->setTooltip (juce::translate ("AutoModC"));
    for (auto* c : componentsOf (modTime.get(), modPitch.get(), modGain.get(), autoMod.get()))
        addAndMakeVisible (c);

    // Called once by hand because the timer first fires after 500 ms, and the two labels would
    // stay empty until then.
    refreshLiveFigures();
    startTimer (500);
}

SystemPage::~SystemPage()
{
    // No callback may come once the controls that refreshLiveFigures uses are being destroyed.
    stopTimer();
}

// Two decimals are always shown: 512.5 gives "512.50MB".
juce::String SystemPage::formatMemory (double megabytes)
{
    return juce::String (megabytes, 2) + "MB";
}

// A stored value that QNProperty recognises as a marker is not shown as a path; the label stays
// empty instead.
juce::String SystemPage::folderText (const juce::String& stored)
{
    return QNProperty::isMarker (stored) ? juce::String() : stored;
}

// Starts in the shown folder only while that is an absolute path to an existing directory. An
// empty label or a folder that has since been removed leads to the user's home instead. The path
// test comes first because juce::File expects an absolute path.
juce::File SystemPage::chooserStart (const juce::String& shown)
{
    if (juce::File::isAbsolutePath (shown) && juce::File (shown).isDirectory())
        return juce::File (shown);
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

// The label follows only when setInstDir returns true, so after a refusal it still shows the
// previous folder. An empty File counts as no choice and changes nothing.
void SystemPage::applyChosenFolder (const juce::File& folder)
{
    if (folder == juce::File() || api == nullptr)
        return;
    if (api->setInstDir (folder.getFullPathName()))
        folderLabel.setText (folder.getFullPathName(), juce::dontSendNotification);
}

void SystemPage::buttonClicked (juce::Button* button)
{
    if (button == browseButton.get())
    {
        QNPrompt::FileRequest request;
        request.mode = QNPrompt::FileRequest::Mode::folder;
        request.title = "Select New Path";
        request.start = chooserStart (folderLabel.getText());
        // The page can be deleted while the chooser is open; the callback then finds a null
        // pointer and drops the choice.
        juce::Component::SafePointer<SystemPage> self (this);
        QNPrompt::getCurrent().chooseFile (request, *this, [self] (const juce::File& chosen) {
            if (self != nullptr)
                self->applyChosenFolder (chosen);
        });
        return;
    }
    // Every button but browse ends here, so a new check box needs no branch of its own as long as
    // it is bound to a row. Off is written as -1, not 0.
    writeBound (button, button->getToggleState() ? 1.0f : -1.0f);
}

void SystemPage::writeBound (juce::Component* control, float value)
{
    // A click is a whole change: the host records it inside its own gesture.
    if (api == nullptr)
        return;
    const auto row = rowOf (control);
    parameterList->beginParameterChangeGesture (row);
    // The clicked control goes along as the source of the change; the cast gives null for a
    // control that is no QNAutomationControl.
    api->setParameterFromGUI (row, value, dynamic_cast<QNAutomationControl*> (control));
    parameterList->endParameterChangeGesture (row);
}

void SystemPage::timerCallback()
{
    refreshLiveFigures();
}

void SystemPage::refreshLiveFigures()
{
    // The count is read once into a local, so the label and the lock below agree even if the
    // number changes meanwhile. Without an instrument both figures from it are 0, which leaves the
    // limit unlocked.
    const int voices = instrument != nullptr ? instrument->activeVoiceCount.load() : 0;
    const double streamed = instrument != nullptr ? (double) instrument->streamMemoryMB.load() : 0.0;
    // The memory figure is the sum of the instrument's streaming memory and the pool's own: 12.5
    // and 100.25 show as "112.75MB".
    const auto memory = formatMemory (streamed + (double) QNSamplePool::getMemoryUsage());
    if (memoryLabel.getText() != memory)
        memoryLabel.setText (memory, juce::dontSendNotification);
    const juce::String count (voices);
    if (voiceCountLabel.getText() != count)
        voiceCountLabel.setText (count, juce::dontSendNotification);

    // The voice limit changes only while nothing sounds; meanwhile both
    // controls are greyed out.
    if (voices > 0 && voiceLimitSlider->isEnabled())
    {
        // The slider's enabled state remembers which look is on, so each branch acts only on a
        // change. With counts of 0, 3, 5 and 0 on successive ticks, the controls lock at 3, are
        // left alone at 5 and unlock at the last 0.
        voiceLimitSlider->setEnabled (false);
        voiceLimitText->setActive (false);
        voiceLimitText->setAlpha (0.4f);
    }
    else if (voices == 0 && ! voiceLimitSlider->isEnabled())
    {
        voiceLimitSlider->setEnabled (true);
        voiceLimitText->setActive (true);
        voiceLimitText->setAlpha (1.0f);
    }
}

void SystemPage::resized()
{
    // Slider rows line up with their captions by their centres: the master tune slider has 54 + 13
    // = 67, its caption in paint 52 + 15 = 67. Moving a row means changing both places.
    browseButton->setBounds (390, 27, 90, 20);
    folderLabel.setBounds (69, 24, 300, 26);
    masterTuneSlider->setBounds (111, 54, 290, 26);
    masterTuneText->setBounds (410, 54, 30, 26);
    voiceLimitSlider->setBounds (111, 84, 290, 26);
    voiceLimitText->setBounds (410, 84, 30, 26);
    voiceCountLabel.setBounds (93, 119, 25, 16);
    memoryLabel.setBounds (184, 119, 80, 16);
    bendRangeSlider->setBounds (111, 174, 290, 26);
    bendRangeText->setBounds (410, 174, 30, 26);
    polyBend->setBounds (32, 209, 15, 15);
    pedalNoise->setBounds (159, 209, 15, 15);
    modCurve->setBounds (27, 294, 515, 157);
    modTime->setBounds (99, 443, 60, 26);
    // Pitch stands to the right of gain on the page, though it is created first; the captions in
    // paint follow the same order.
    modPitch->setBounds (442, 443, 60, 26);
    modGain->setBounds (271, 443, 60, 26);
    autoMod->setBounds (458, 270, 15, 15);
}

void SystemPage::paint (juce::Graphics& g)
{
    // Only "Voices" and "Memory" are set to the right, against the figure that follows: their
    // boxes end at 42 + 50 = 92 and 133 + 50 = 183, and the labels start at 93 and 184.
    paintFramesAndCaptions (g, { { 16.5f, 131.0f }, { 166.5f, 71.0f }, { 256.5f, 221.0f } },
                            { { "Path", 32, 22, 100 },
                              { "MasterTune", 32, 52, 100 },
                              { "MaxVoices", 32, 82, 100 },
                              { "Voices", 42, 112, 50, 30, true },
                              { "Memory", 133, 112, 50, 30, true },
                              { "BendRange", 32, 172, 100 },
                              { "PolyBend", 56, 202, 100 },
                              { "PedalNoise", 183, 202, 100 },
                              { "Modulation", 33, 270, 100, 15 },
                              { "AutoMod", 481, 270, 100, 15 },
                              { "ModTime", 33, 442, 100 },
                              { "ModGain", 205, 442, 100 },
                              { "ModPitch", 376, 442, 100 } });
}
