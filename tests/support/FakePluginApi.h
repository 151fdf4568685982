#pragma once

#include "QNParameterList.h"
#include "QNPluginExtAPI.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <utility>
#include <vector>

/** Plug-in services for the test rigs. Records every change made from the
    audio thread, hands every change on to a parameter table when one is set
    (as the processor does), answers whether the host renders offline and does
    nothing else. */
struct FakePluginApi : QNPluginExtAPI
{
    /** Row and value of each setParameterFromGUI call, in order. */
    std::vector<std::pair<QNParamRow, float>> guiChanges;
    /** Row and value of each setParameterFromAudio call, in order. */
    std::vector<std::pair<QNParamRow, float>> audioChanges;
    /** The table changes go to; null: none. */
    QNParameterList* table = nullptr;
    /** What isHostNonRealtime answers. */
    bool offline = true;
    juce::MidiKeyboardState keyboard;

    void setParameterFromGUI (QNParamRow row, float value, QNAutomationControl*) override
    {
        guiChanges.emplace_back (row, value);
        if (table != nullptr)
            table->setParameter (row, value);
    }
    void setParameterFromAudio (QNParamRow row, float value) override
    {
        audioChanges.emplace_back (row, value);
        if (table != nullptr)
            table->setParameter (row, value);
    }
    juce::MidiKeyboardState& getKeyboardState() override { return keyboard; }
    bool setInstDir (const juce::String&) override { return false; }
    bool saveStateToFile (const juce::String&) override { return false; }
    bool loadStateFromFile (const juce::String&) override { return false; }
    void suspendAudioIO (bool) override {}
    bool isHostNonRealtime() override { return offline; }
    void updateBpm (double, int) override {}
};
