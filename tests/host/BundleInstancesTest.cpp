#include <gtest/gtest.h>

#include "host/HostInstall.h"
#include "host/HostedBundle.h"

#include <array>
#include <atomic>
#include <climits>
#include <thread>

// Two instances of the bundle in one process, as a host with two tracks of the
// instrument: each renders on an audio thread of its own while the host loads
// states into both that switch the sample database and the voice count. This
// is how two instances once crashed each other (one instance's state load
// rebuilt the voices while the other's loading thread did the same).

namespace
{
/** One track: an instance of the bundle and the audio thread that renders it,
    striking two keys in turn, each long before the other ends. */
struct Track
{
    static constexpr int block = 256;

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    HostedBundle::RunningHead head;
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, silentBlocks { 0 };
    /** Silent blocks count from this block on. */
    std::atomic<int> countSilenceFrom { INT_MAX };
    std::atomic<float> loudest { 0.0f };
    std::thread thread;

    explicit Track (bool offline)
    {
        juce::String error;
        plugin = HostedBundle::create (48000.0, block, error);
        if (plugin == nullptr)
        {
            ADD_FAILURE() << error;
            return;
        }
        plugin->enableAllBuses();
        plugin->setPlayHead (&head);
        plugin->setNonRealtime (offline);
        plugin->prepareToPlay (48000.0, block);
    }

    ~Track()
    {
        join();
        if (plugin != nullptr)
            plugin->releaseResources();
    }

    void start()
    {
        thread = std::thread ([this] { run(); });
    }

    void join()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
    }

    /** Waits until the track has rendered n more blocks. */
    void playOn (int n)
    {
        const int seen = blocks.load();
        while (blocks.load() < seen + n)
            std::this_thread::yield();
    }

    void run()
    {
        juce::AudioBuffer<float> buffer (std::max (2, plugin->getTotalNumOutputChannels()), block);
        juce::MidiBuffer midi;
        midi.ensureSize (256);
        for (int n = 0; ! stop.load(); ++n)
        {
            midi.clear();
            if (n % 24 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, n % 48 == 0 ? 57 : 69, (juce::uint8) 100), n % 200);
            buffer.clear();
            plugin->processBlock (buffer, midi);
            head.frame += block;
            const float level = buffer.getMagnitude (0, 0, block);
            loudest = std::max (loudest.load(), level);
            if (n >= countSilenceFrom.load() && level < 1.0e-6f)
                ++silentBlocks;
            ++blocks;
        }
    }
};

struct Setting
{
    const char* database;
    int voices;
    /** The second velocity layer's threshold (0 leaves it as it is). */
    int layer = 0;
};

juce::MemoryBlock stateOf (const Setting& s)
{
    auto text = juce::String ("<QNE_STATE><DBName Value=\"") + s.database + "\"/><Parameter Name=\"Max Voices\" Value=\""
                + juce::String (s.voices) + "\"/>";
    if (s.layer > 0)
        text << "<Layer ID=\"2\" Value=\"" << s.layer << "\"/>";
    text << "</QNE_STATE>";
    return HostedBundle::hostState (text.toStdString());
}

/** What a hosted instance saves in its state: the voice count (-1 when
    none), its database and the second velocity layer's threshold. */
int savedVoices (juce::AudioPluginInstance& plugin, juce::String& database, int* layer = nullptr)
{
    juce::MemoryBlock saved;
    plugin.getStateInformation (saved);
    const auto document = HostedBundle::pluginDocument (saved);
    if (document == nullptr)
        return -1;
    int voices = -1;
    for (auto* e : document->getChildIterator())
    {
        if (e->getStringAttribute ("Name") == "Max Voices")
            voices = e->getIntAttribute ("Value", -1);
        if (layer != nullptr && e->hasTagName ("Layer") && e->getIntAttribute ("ID") == 2)
            *layer = e->getIntAttribute ("Value", -1);
    }
    if (auto* db = document->getChildByName ("DBName"))
        database = db->getStringAttribute ("Value");
    return voices;
}
} // namespace

// 200 states (30 under ThreadSanitizer), each pairing of database, voice
// limit and velocity layer in turn, loaded by the host into both instances
// while both render, one in real time and one offline (its blocks wait for
// loads); after each load the host saves that instance's state, as a host
// saving its project does, and the audio thread takes over what the state
// handed it only after the save. Neither crashes, both play on afterwards,
// and each ends with the last state it was given.
TEST (BundleInstances, TwoInstancesRenderWhileStatesSwitchDatabaseAndVoicesInBoth)
{
    HostInstall::pickupSines (16384);
    std::array<std::unique_ptr<Track>, 2> tracks { std::make_unique<Track> (false), std::make_unique<Track> (true) };
    for (auto& t : tracks)
        ASSERT_NE (t->plugin, nullptr);
    ASSERT_TRUE (HostedBundle::waitForLoads());

    const std::array<Setting, 4> settings { { { "ORVONk", 48, 70 }, { "ORVOBg", 96, 50 }, { "ORVONk", 32, 80 }, { "ORVOBg", 128, 60 } } };
    std::array<juce::MemoryBlock, 4> states;
    for (size_t k = 0; k < states.size(); ++k)
        states[k] = stateOf (settings[k]);

#if defined(__SANITIZE_THREAD__)
    constexpr int loads = 30;
#else
    constexpr int loads = 200;
#endif
    for (auto& t : tracks)
        t->start();
    // The two instances take the settings in turn, a step apart.
    auto settingOf = [] (int load) { return (size_t) ((load / 2 + load % 2) % 4); };
    for (int i = 0; i < loads; ++i)
    {
        const auto& state = states[settingOf (i)];
        auto& plugin = *tracks[(size_t) (i % 2)]->plugin;
        plugin.setStateInformation (state.getData(), (int) state.getSize());
        juce::MemoryBlock saved;
        plugin.getStateInformation (saved);
        // The audio thread takes the state over after the save has read it.
        tracks[(size_t) (i % 2)]->playOn (2);
    }
    ASSERT_TRUE (HostedBundle::waitForLoads());
    for (auto& t : tracks)
    {
        t->loudest = 0.0f;
        t->playOn (48);
        t->join();
    }

    for (int k = 0; k < 2; ++k)
    {
        SCOPED_TRACE ("instance " + std::to_string (k));
        const auto& expected = settings[settingOf (loads - 2 + k)];
        juce::String database;
        int layer = -1;
        EXPECT_EQ (savedVoices (*tracks[(size_t) k]->plugin, database, &layer), expected.voices);
        EXPECT_EQ (database, expected.database);
        EXPECT_EQ (layer, expected.layer);
        EXPECT_GT (tracks[(size_t) k]->loudest.load(), 0.01f) << "plays after the loads";
    }
}

// One instance switches its database back and forth (loading one nobody else
// holds, then giving it up again) while the other plays on from memory: not
// one of the other's blocks falls silent.
TEST (BundleInstances, ADatabaseSwitchInOneInstanceLeavesTheOtherPlaying)
{
    // Samples of 2 s, wholly in memory: the player's blocks never wait for the disk.
    HostInstall::pickupSines (131072);
    Track switching (false), playing (false);
    ASSERT_NE (switching.plugin, nullptr);
    ASSERT_NE (playing.plugin, nullptr);
    ASSERT_TRUE (HostedBundle::waitForLoads());

    const auto other = stateOf ({ "ORVONk", 64 });
    const auto same = stateOf ({ "ORVOBg", 128 });
    playing.countSilenceFrom = 8;
    playing.start();
    playing.playOn (8);
#if defined(__SANITIZE_THREAD__)
    constexpr int switches = 2;
#else
    constexpr int switches = 8;
#endif
    for (int i = 0; i < switches; ++i)
    {
        const auto& state = i % 2 == 0 ? other : same;
        switching.plugin->setStateInformation (state.getData(), (int) state.getSize());
        ASSERT_TRUE (HostedBundle::waitForLoads());
    }
    playing.playOn (8);
    playing.join();

    juce::String database;
    savedVoices (*switching.plugin, database);
    EXPECT_EQ (database, "ORVOBg");
    EXPECT_EQ (playing.silentBlocks.load(), 0) << "of " << playing.blocks.load() << " blocks";
    EXPECT_GT (playing.loudest.load(), 0.01f);
}
