#include "PluginProcessor.h"

// The factory function JUCE's VST3 wrapper calls to create an instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OrvoAudioProcessor();
}
