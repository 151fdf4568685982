/*
 * Gives tests a processor to register parameters with: addParameter takes ownership of each one,
 * so they live as long as this object, while the overrides do nothing or return constants.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The smallest processor that can hold host parameters. */
class TestProcessor : public juce::AudioProcessor
{
public:
    /* A single stereo output, enabled from the start, and no input bus. */
    TestProcessor()
        : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
    }

    const juce::String getName() const override                    { return "Test"; }
    void prepareToPlay (double, int) override                      {}
    void releaseResources() override                               {}
    /* Leaves the buffer as it came, without clearing it to silence. */
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override                   { return 0.0; }
    bool acceptsMidi() const override                              { return true; }
    bool producesMidi() const override                             { return false; }
    /* Null agrees with hasEditor() returning false; change the two together. */
    juce::AudioProcessorEditor* createEditor() override            { return nullptr; }
    bool hasEditor() const override                                { return false; }
    /* One program, not 0, since some hosts cope badly with none. */
    int getNumPrograms() override                                  { return 1; }
    int getCurrentProgram() override                               { return 0; }
    void setCurrentProgram (int) override                          {}
    const juce::String getProgramName (int) override               { return "Default"; }
    void changeProgramName (int, const juce::String&) override     {}
    /* Writes nothing to the block, so parameter values do not survive a save and restore. */
    void getStateInformation (juce::MemoryBlock&) override         {}
    void setStateInformation (const void*, int) override           {}
};
