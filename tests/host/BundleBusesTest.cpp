#include <gtest/gtest.h>

#include "host/HostInstall.h"
#include "host/HostedBundle.h"

// A host that activates only the buses the plug-in flags active (JUCE's VST3
// hosting without enableAllBuses does just that) must still hear the
// instrument: its output is active from the start.
TEST (BundleBuses, AHostThatActivatesNoBusHearsANote)
{
    HostInstall::sines();

    juce::String error;
    constexpr int block = 256;
    auto plugin = HostedBundle::create (48000.0, block, error);
    ASSERT_NE (plugin, nullptr) << error;
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 0);

    HostedBundle::RunningHead head;
    plugin->setPlayHead (&head);
    plugin->setNonRealtime (true);
    plugin->prepareToPlay (48000.0, block);
    ASSERT_TRUE (HostedBundle::waitForLoads());

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    float loudest = 0.0f;
    for (int b = 0; b < 48000 / block; ++b)
    {
        midi.clear();
        if (b == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0);
        buffer.clear();
        plugin->processBlock (buffer, midi);
        head.frame += block;
        loudest = std::max ({ loudest, buffer.getMagnitude (0, 0, block), buffer.getMagnitude (1, 0, block) });
    }
    plugin->releaseResources();
    EXPECT_GT (loudest, 1.0e-3f) << "the note is not heard";
}
