#include "PluginProcessor.h"

OrvoAudioProcessor::OrvoAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

OrvoAudioProcessor::~OrvoAudioProcessor() = default;

void OrvoAudioProcessor::prepareToPlay (double, int) {}
void OrvoAudioProcessor::releaseResources() {}

void OrvoAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
}

void OrvoAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    buffer.clear();
}

const juce::String OrvoAudioProcessor::getProgramName (int) { return "Default"; }
void OrvoAudioProcessor::getStateInformation (juce::MemoryBlock&) {}
void OrvoAudioProcessor::setStateInformation (const void*, int) {}
const juce::String OrvoAudioProcessor::getInputChannelName (int i) const { return juce::String (i + 1); }
const juce::String OrvoAudioProcessor::getOutputChannelName (int i) const { return juce::String (i + 1); }

bool OrvoAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
        && (layouts.getMainInputChannelSet().isDisabled()
            || layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo());
}
