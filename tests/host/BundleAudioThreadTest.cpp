#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "host/HostInstall.h"
#include "host/HostedBundle.h"
#include "support/AudioThreadWatch.h"

#include <thread>

// The bundle hosted in this process as a host hosts it (JUCE's VST3 hosting and
// the plug-in's VST3 wrapper), strumming a pattern with the amplifier stage
// (every channel) and the whole effects rack on, for five seconds on an audio
// thread of its own: that thread allocates and frees nothing, the wrapper's
// and the FFT library's work included. The one lock it takes is JUCE's own
// callback lock, which the VST3 wrapper holds around every block: one mutex,
// once per block. The equaliser takes its new filters through a queue.
TEST (BundleAudioThread, FiveSecondsOfStrummingWithStageAndRackOnAllocateNothing)
{
    HostInstall::strumGuitar();
    HostInstall::strumContent();

    juce::String error;
    constexpr int block = 256;
    auto plugin = HostedBundle::create (48000.0, block, error);
    ASSERT_NE (plugin, nullptr) << error;

    HostedBundle::RunningHead head;
    plugin->enableAllBuses();
    plugin->setPlayHead (&head);
    plugin->setNonRealtime (false);
    plugin->prepareToPlay (48000.0, block);
    // Every effect of the rack on, and every channel of the stage (both
    // cabinet microphones, the room and the direct signal) unmuted.
    const auto everythingOn = HostedBundle::hostState (
        "<QNE_STATE><DBName Value=\"ORVOBg\"/>"
        "<Parameter Name=\"FX-Comp-Toggle\" Value=\"1\"/><Parameter Name=\"FX-EQ-Toggle\" Value=\"1\"/>"
        "<Parameter Name=\"FX-Delay-Toggle\" Value=\"1\"/><Parameter Name=\"FX-Reverb-Toggle\" Value=\"1\"/>"
        "<Parameter Name=\"AMP-Enabled\" Value=\"1\"/><Parameter Name=\"AMP-Cabinet Mic2 Mute\" Value=\"-1\"/>"
        "<Parameter Name=\"AMP-Cabinet Room Mute\" Value=\"-1\"/><Parameter Name=\"AMP-Cabinet DI Mute\" Value=\"-1\"/>"
        "</QNE_STATE>");
    plugin->setStateInformation (everythingOn.getData(), (int) everythingOn.getSize());
    ASSERT_TRUE (HostedBundle::waitForLoads());
    {
        juce::MemoryBlock saved;
        plugin->getStateInformation (saved);
        const auto document = HostedBundle::pluginDocument (saved);
        ASSERT_NE (document, nullptr);
        for (auto* e : document->getChildIterator())
            if (e->getStringAttribute ("Name").endsWith ("-Toggle") && e->getStringAttribute ("Name").startsWith ("FX-"))
            {
                EXPECT_EQ (e->getStringAttribute ("Value"), "1") << e->getStringAttribute ("Name");
            }
    }

    const int second = 48000 / block;
    long made = -1, freed = -1, locks = -1;
    float loudest = 0.0f;
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (std::max (2, plugin->getTotalNumInputChannels()), block);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        auto render = [&] (int b)
        {
            midi.clear();
            // Strum mode, chord 1 and pattern 1, held.
            if (b == 0)
                for (const int key : { 97, 36, 60 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
            if (b == 1)
                midi.addEvent (juce::MidiMessage::noteOff (1, 97), 0);
            buffer.clear();
            plugin->processBlock (buffer, midi);
            head.frame += block;
            return buffer.getMagnitude (0, 0, block);
        };
        // A second to meet every path once, then five counted.
        for (int b = 0; b < second; ++b)
            render (b);
        forgetLockedMutexes();
        // The host's side of the hosting takes locks of its own: only the bundle's count.
        countLocksOnlyFrom ("Norvik Orvo.so");
        const auto watched = watchWork ([&] {
            for (int b = second; b < 6 * second; ++b)
                loudest = std::max (loudest, render (b));
        });
        made = watched.made;
        freed = watched.freed;
        locks = watched.locks;
        countLocksOnlyFrom ("no library at all");
    });
    audio.join();
    plugin->releaseResources();
    plugin.reset();

    EXPECT_EQ (made, 0);
    EXPECT_EQ (freed, 0);
    EXPECT_GT (loudest, 0.001f) << "the strums sound";
#if ORVO_WATCH_LOCKS
    EXPECT_EQ (locks, 5 * second) << "one lock a block";
    EXPECT_NE (lockedMutexes[0].load(), nullptr);
    EXPECT_EQ (lockedMutexes[1].load(), nullptr) << "a second mutex";
#endif
}
