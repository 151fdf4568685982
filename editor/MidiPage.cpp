/*
 * Builds a settings page for MIDI output, export mode, channels, velocity thresholds and
 * sensitivity, and routes each edit to where it takes effect. The constructor shows the current
 * user settings without notifying. Clicks arrive in buttonClicked and channel choices in
 * comboBoxChanged, which update the user settings and hand the same choice to store as text.
 * Thresholds go through thresholdsChanged to the parameter list, and the auto-off switch goes to
 * the plug-in API. resized and paint must agree on a vertical shift that depends on numStrings.
 */
#include "MidiPage.h"

#include "LocalAppInfo.h"
#include "LocalParameters.h"
#include "QNImageControl.h"
#include "QNLookAndFeelWhite.h"
#include "QNPluginExtAPI.h"
#include "QNProperty.h"
#include "QNERiffer.h"

#include <BinaryDataCommon.h>

MidiPage::MidiPage (juce::Component* dragTarget, QNPluginExtAPI* apiToUse, QNGParameterList* list)
    : SettingsPage (dragTarget, apiToUse, list)
{

    midiOut = makeCheckBox (this, parameterList->userSettings().midiOutEnabled.load(),
                            "MIDI Out\n*Toggle on MIDI Out, add a midi track in project and set the input to midi out "
                            "of Norvik Orvo. Then any notes being played will be converted to midi, including those "
                            "by strum and tab.");

    for (int i = 0; i < 2; ++i)
    {
        auto& b = modeButtons[(size_t) i];
        b = std::make_unique<QNRadioButton> (this, nullptr, i, BinaryDataCommon::temp_binary_data_1907,
                                             BinaryDataCommon::temp_binary_data_1907Size, nullptr, QNParamRow(),
                                             juce::String(), nullptr);
        // Index 0 is export by channel and 1 is the other mode. Setting the state silently keeps
        // buttonClicked from storing a value that was only just read.
        b->setToggleState (parameterList->userSettings().midiExportModeIndex == i, juce::dontSendNotification);
        b->setTooltip (juce::translate (i == 0 ? "MIDIChannelModeC" : "MIDIKeySWModeC"));
        addAndMakeVisible (*b);
    }

    midiGuitar = makeCheckBox (this, parameterList->userSettings().midiZuvazaEnabled.load(), juce::translate ("MIDIZuvazaModeSwitchC"));

    invertButton = std::make_unique<FXClickTextButton> (this, BinaryDataCommon::temp_binary_data_924,
                                                        BinaryDataCommon::temp_binary_data_924Size);
    invertButton->setButtonText (juce::translate ("MIDIInvert"));
    invertButton->setColour (juce::TextButton::textColourOffId, QNLookAndFeelWhite::textColour_);
    addAndMakeVisible (*invertButton);

    for (int k = 0; k < numStrings; ++k)
    {
        auto& c = channelCombos[(size_t) k];
        c = std::make_unique<QNSimpleComboBox> (this, BinaryDataCommon::temp_binary_data_1011,
                                                BinaryDataCommon::temp_binary_data_1011Size);
        addAndMakeVisible (*c);
        c->setLookAndFeel (&QNLookAndFeelWhite::getDefault());
        c->setTooltip ({});
        for (int id = 1; id <= 16; ++id)
            c->addItem (juce::String (id), id);
        // The settings hold channels from 0 while the item ids run from 1 to 16, as a JUCE combo
        // box keeps id 0 for "nothing selected": a stored 9 selects id 10.
        c->setSelectedId (parameterList->userSettings().midiZuvazaChannels[(size_t) k].load() + 1, juce::dontSendNotification);
    }

    autoOffVelocity = std::make_unique<FXStateButton> (this, BinaryDataCommon::temp_binary_data_911,
                                                       BinaryDataCommon::temp_binary_data_911Size, list,
                                                       QNGRow::autoOffVelocity);
    autoOffVelocity->setTooltip (juce::translate ("AutoOffVelC"));
    addAndMakeVisible (*autoOffVelocity);

    // Filled before the handles and the slider are made: the loop below needs its size, and the
    // slider receives its address, so the member has to outlive the slider.
    thresholdValues = parameterList->getLayerThresholds();
    juce::Array<juce::Image> handles;
    const std::pair<const char*, int> handleImages[] = {
        { BinaryDataCommon::temp_binary_data_560, BinaryDataCommon::temp_binary_data_560Size },
        { BinaryDataCommon::temp_binary_data_561, BinaryDataCommon::temp_binary_data_561Size },
        { BinaryDataCommon::temp_binary_data_562, BinaryDataCommon::temp_binary_data_562Size },
        { BinaryDataCommon::temp_binary_data_563, BinaryDataCommon::temp_binary_data_563Size },
    };
    // The four pictures repeat, so a fifth threshold would get the first one again.
    for (size_t i = 0; i < thresholdValues.size(); ++i)
        handles.add (QNImageControl::loadImage (handleImages[i % 4].first, handleImages[i % 4].second));
    thresholds = std::make_unique<QNMultipleSlidersV1> (&thresholdValues, handles, juce::translate ("VelLayThresC"));
    thresholds->onChange = [this] { thresholdsChanged(); };
    addAndMakeVisible (*thresholds);

    // The slider and the text field below are bound to the same row, velSensitivity, as two views
    // of one value.
    sensitivitySlider = std::make_unique<QNSliderH> (this, 1.0f, nullptr, 0, 0, list, QNGRow::velSensitivity);
    sensitivitySlider->setTooltip (juce::translate ("VelSensC"));
    addAndMakeVisible (*sensitivitySlider);
    sensitivityText = std::make_unique<QNTextSlider> (this, 1.0, BinaryDataCommon::temp_binary_data_413,
                                                      BinaryDataCommon::temp_binary_data_413Size, list,
                                                      QNGRow::velSensitivity, "Velocity Sensitivity", false);
    sensitivityText->setTooltip (juce::translate ("VelSensC"));
    addAndMakeVisible (*sensitivityText);
}

MidiPage::~MidiPage()
{
    // Detaches the combos from the shared look-and-feel before they are destroyed, so none of them
    // still refers to it.
    for (auto& c : channelCombos)
        c->setLookAndFeel (nullptr);
}

// Keeps every holder of the mode in step: both buttons, the stored text, the index and flag in the
// user settings, and the riffer. The buttons change silently, otherwise each would call
// buttonClicked and come back here.
void MidiPage::setExportMode (bool byChannel)
{
    modeButtons[0]->setToggleState (byChannel, juce::dontSendNotification);
    modeButtons[1]->setToggleState (! byChannel, juce::dontSendNotification);
    store ("midiExportMode", byChannel ? "channel" : "strman");
    parameterList->userSettings().midiExportModeIndex = byChannel ? 0 : 1;
    parameterList->userSettings().midiExportByChannel = byChannel;
    // There may be no riffer; the mode then lives on in the settings alone.
    if (auto* r = parameterList->live().riffer)
        r->exportChannelMode = byChannel ? 0 : 1;
}

void MidiPage::thresholdsChanged()
{
    // Writes all thresholds on each change, as the callback does not tell which handle moved.
    for (size_t i = 0; i < thresholdValues.size(); ++i)
        parameterList->setLayerThreshold ((int) i, thresholdValues[i]);
}

void MidiPage::buttonClicked (juce::Button* button)
{
    const bool on = button->getToggleState();
    if (button == autoOffVelocity.get())
    {
        // Off is sent as -1, not 0. Without an API the click changes nothing beyond the button.
        if (api != nullptr)
            api->setParameterFromGUI (rowOf (button), on ? 1.0f : -1.0f, autoOffVelocity.get());
    }
    else if (button == midiGuitar.get())
    {
        store ("midiZuvazaMode", on ? "true" : "false");
        parameterList->userSettings().midiZuvazaEnabled = on;
    }
    else if (button == invertButton.get())
    {
        // Copies all ids before changing any; reversing in place would read back values already
        // overwritten. With six strings, ids 1 2 3 4 5 6 become 6 5 4 3 2 1.
        std::array<int, numStrings> ids {};
        for (int k = 0; k < numStrings; ++k)
            ids[(size_t) k] = channelCombos[(size_t) k]->getSelectedId();
        // The synchronous notification runs comboBoxChanged for each combo whose id changes, and
        // that is what saves the reversed channels.
        for (int k = 0; k < numStrings; ++k)
            channelCombos[(size_t) k]->setSelectedId (ids[(size_t) (numStrings - 1 - k)], juce::sendNotificationSync);
    }
    else if (button == midiOut.get())
    {
        store ("midiOut", on ? "true" : "false");
        parameterList->userSettings().midiOutEnabled = on;
    }
    else if (button == modeButtons[0].get())
    {
        setExportMode (on);
    }
    else if (button == modeButtons[1].get())
    {
        // The second button means "not by channel", so its state is inverted: switched on, it
        // passes false.
        setExportMode (! on);
    }
}

void MidiPage::comboBoxChanged (juce::ComboBox* box)
{
    for (int k = 0; k < numStrings; ++k)
        if (box == channelCombos[(size_t) k].get())
        {
            const int index = box->getSelectedItemIndex();
            // Rejects -1, which a combo without a selection returns, so no invalid channel reaches
            // the settings.
            if (index < 0 || index > 15)
                return;
            parameterList->userSettings().midiZuvazaChannels[(size_t) k] = index;
            // The key counts strings from the other end and the text is the id, not the index.
            // With six strings, choosing channel 3 in the first combo sets midiZuvazaChannels[0]
            // to 2 and stores "3" under "midiZuvazaChannel6".
            store ("midiZuvazaChannel" + juce::String (numStrings - k), juce::String (box->getSelectedId()));
            return;
        }
}

void MidiPage::resized()
{
    midiOut->setBounds (32, 29, 15, 15);
    for (int i = 0; i < 2; ++i)
        modeButtons[(size_t) i]->setBounds (124 + 81 * i, 59, 15, 15);
    midiGuitar->setBounds (32, 89, 15, 15);
    // Six combos fit in a row; with more strings, k = 7 lands at x = 57 + 70 = 127 in the second
    // row, y = 144.
    for (int k = 0; k < numStrings; ++k)
        channelCombos[(size_t) k]->setBounds (57 + 70 * (k % 6), k < 6 ? 114 : 144, 60, 26);
    // Everything from here down hangs on the last combo. Up to six strings give 147 for this
    // button, 233 for the thresholds, 264 for the sensitivity and 299 for auto-off; a second row
    // moves them all down by 30.
    invertButton->setBounds (56, channelCombos.back()->getY() + 33, 90, 20);
    thresholds->setBounds (56, invertButton->getY() + 86, 412, 26);
    sensitivitySlider->setBounds (117, thresholds->getY() + 31, 290, 26);
    sensitivityText->setBounds (413, sensitivitySlider->getY(), 30, 26);
    autoOffVelocity->setBounds (32, sensitivitySlider->getY() + 35, 15, 15);
}

void MidiPage::paint (juce::Graphics& g)
{
    // Has to equal the distance between the two combo rows in resized (144 - 114), or the captions
    // and frames part from their controls.
    const int e = numStrings > 6 ? 30 : 0;
    paintFramesAndCaptions (g, { { 16.5f, 161.0f + (float) e }, { 196.5f + (float) e, 131.0f } },
                            { { "MIDIOut", 57, 22, 100 },
                              { "MIDIExportMode", 32, 52, 100 },
                              { "MIDIChannelMode", 142, 52, 100 },
                              { "MIDIKeySWMode", 223, 52, 100 },
                              { "MIDIZuvazaModeSwitch", 56, 82, 100 },
                              { "VelLayThres", 32, 202 + e, 200 },
                              { "VelSens", 32, 262 + e, 100 },
                              { "AutoOffVel", 56, 292 + e, 100 } });
    paintStoreMessage (g, 340);
}
