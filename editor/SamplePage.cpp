/*
 * Builds the sample page's controls and turns their clicks into parameter changes. Clicks arrive
 * in buttonClicked, which either resets the sample pool's cycles directly or passes a value on to
 * writeRow. The three mode buttons share cycleGroup and one parameter row, while the envelope
 * curve is handed the list and the api at construction and takes no part in buttonClicked.
 * Positions in resized and caption boxes in paint are separate fixed numbers, so a control and its
 * caption have to be moved together.
 */
#include "SamplePage.h"

#include "LocalParameters.h"
#include "QNInstrument.h"
#include "QNLookAndFeelWhite.h"
#include "QNPluginExtAPI.h"
#include "QNSamplePool.h"

#include <BinaryDataCommon.h>

SamplePage::SamplePage (juce::Component* dragTarget, QNPluginExtAPI* apiToUse, QNGParameterList* list,
                        QNInstrument* instrumentToUse)
    : SettingsPage (dragTarget, apiToUse, list), instrument (instrumentToUse)
{

    extraCycles = std::make_unique<FXStateButton> (this, BinaryDataCommon::temp_binary_data_911,
                                                   BinaryDataCommon::temp_binary_data_911Size, list, QNGRow::cyclePlusTog);
    extraCycles->setTooltip (juce::translate ("CycleX3C"));
    addAndMakeVisible (*extraCycles);

    cycleReset = std::make_unique<FXClickTextButton> (this, BinaryDataCommon::temp_binary_data_924,
                                                      BinaryDataCommon::temp_binary_data_924Size);
    cycleReset->setButtonText (juce::translate ("CycleReset"));
    cycleReset->setColour (juce::TextButton::textColourOffId, QNLookAndFeelWhite::textColour_);
    addAndMakeVisible (*cycleReset);

    const char* const tips[] = { "SeparateCycleC", "RoundRobinC", "RandomC" };
    // The order of tips fixes what each index means: i numbers the button in cycleGroup and places
    // it in resized, so reordering the tips alone would mislabel the modes.
    for (int i = 0; i < 3; ++i)
    {
        auto& b = cycleModes[(size_t) i];
        b = std::make_unique<QNRadioButton> (this, &cycleGroup, i, BinaryDataCommon::temp_binary_data_1907,
                                             BinaryDataCommon::temp_binary_data_1907Size, list,
                                             QNGRow::cycleModeSwitch, juce::String(), nullptr);
        b->setTooltip (juce::translate (tips[i]));
        addAndMakeVisible (*b);
    }

    envelope = std::make_unique<QNADSRCurve> (list, api, QNGRow::mStartTime, QNGRow::mReleaseTime);
    addAndMakeVisible (*envelope);
}

SamplePage::~SamplePage() = default;

void SamplePage::buttonClicked (juce::Button* button)
{
    if (button == cycleReset.get())
    {
        // This comes before the api check, so the reset also works on a page without an api;
        // without an instrument or a pool the click does nothing.
        if (instrument != nullptr && instrument->audioModule.samplePool != nullptr)
            instrument->audioModule.samplePool->resetCycle();
        return;
    }
    if (api == nullptr)
        return;
    if (button == extraCycles.get())
    {
        // Off is written as -1, not 0.
        writeRow (QNGRow::cyclePlusTog, button->getToggleState() ? 1.0f : -1.0f);
        return;
    }
    // The group turns the old choice off with a click of its own first: only
    // the new choice writes.
    for (auto& b : cycleModes)
        if (button == b.get())
        {
            if (b->getToggleState())
                writeRow (QNGRow::cycleModeSwitch, (float) cycleGroup.selectedIndex);
            return;
        }
}

void SamplePage::writeRow (QNGRow row, float value)
{
    // A click is a whole change: the host records it inside its own gesture.
    parameterList->beginParameterChangeGesture (row);
    // api is not checked here: buttonClicked has already returned when it is null.
    api->setParameterFromGUI (row, value, nullptr);
    parameterList->endParameterChangeGesture (row);
}

void SamplePage::resized()
{
    extraCycles->setBounds (32, 89, 15, 15);
    cycleReset->setBounds (356, 56, 90, 20);
    envelope->setBounds (27, 174, 515, 157);
    // The buttons land at x 56, 156 and 256; their captions in paint start 21 pixels further
    // right, at 77, 177 and 277.
    for (int i = 0; i < 3; ++i)
        cycleModes[(size_t) i]->setBounds (56 + 100 * i, 59, 15, 15);
}

void SamplePage::paint (juce::Graphics& g)
{
    paintFramesAndCaptions (g, { { 16.5f, 101.0f }, { 136.5f, 199.0f } },
                            { { "SampleCycle", 33, 21, 100 },
                              { "SeparateCycle", 77, 52, 100 },
                              { "RoundRobinCycle", 177, 52, 100 },
                              { "RandomCycle", 277, 52, 100 },
                              { "CycleX3", 57, 82, 100 },
                              { "GlobalEnvelope", 33, 142, 200 } });
}
