#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "LocalParameters.h"
#include "QNMidiKeyboardState.h"
#include "QNPluginExtAPI.h"

/** The plug-in's audio processor: one per plug-in instance, created and owned
    by the host wrapper. It owns every per-instance object, answers the host's
    questions about name, buses and programs, keeps the host state, and serves
    the rest of the plug-in through QNPluginExtAPI.

    Threading: constructed and destroyed on the message thread. The audio
    callbacks run on the host's audio thread; the state calls on the message
    thread. */
class OrvoAudioProcessor : public juce::AudioProcessor,
                           public juce::Thread,
                           public QNPluginExtAPI,
                           public juce::ChangeBroadcaster
{
public:
    OrvoAudioProcessor();
    ~OrvoAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override { return "Norvik Orvo"; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    const juce::String getInputChannelName (int channelIndex) const override;
    const juce::String getOutputChannelName (int channelIndex) const override;
    bool isInputChannelStereoPair (int) const override { return true; }
    bool isOutputChannelStereoPair (int) const override { return true; }
    bool silenceInProducesSilenceOut() const override { return false; }
    bool isBusesLayoutSupported (const BusesLayout&) const override;

    //==============================================================================
    // QNPluginExtAPI
    void setParameterFromGUI (int index, float value, QNAutomationControl* source) override;
    void setParameterFromAudio (int index, float value) override;
    juce::MidiKeyboardState& getKeyboardState() override { return keyboardState; }
    bool setInstDir (const juce::String& path) override;
    void saveStateToFile (const juce::String& path) override;
    bool loadStateFromFile (const juce::String& path) override;
    void suspendAudioIO (bool suspend) override;
    bool isHostNonRealtime() override { return isNonRealtime(); }
    void updateBpm (double bpm, int timeSigDenominator) override;

    //==============================================================================
    /** The sample-loading thread. */
    void run() override;

    /** Frames preloaded of every streamed sample: the setting "BufSize", or
        16384 when it is missing or not positive. */
    int getBufSize() const noexcept { return bufSize; }

    /** The parameter table. */
    QNGParameterList& getParameterList() noexcept { return parameterList; }

    /** Frames preloaded when the setting "BufSize" is missing or not positive. */
    static constexpr int defaultBufSize = 16384;

    /** Outcome text of the last database load. */
    juce::String loadStatus;

private:
    static juce::String loadingThreadName();
    static int readStartUpSettings();
    bool hasActiveEditor();

    QNMidiKeyboardState keyboardState;
    int bufSize = defaultBufSize;
    QNGParameterList parameterList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvoAudioProcessor)
};
