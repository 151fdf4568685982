#include <gtest/gtest.h>

#include "ORVODatabaseGenerator.h"
#include "PluginProcessor.h"
#include "QNProperty.h"
#include "QNStateChunk.h"
#include "support/HostAudioThread.h"
#include "SettingsInstall.h"
#include "support/SineInstall.h"
#include "TempRoot.h"

#include <atomic>
#include <thread>

// States load again and again, some switching the database, while the audio
// thread plays held notes, a strum pattern and a riff.
TEST (StateLoadThreads, StatesLoadWhileTheAudioThreadPlays)
{
    const auto folder = installFreshSines ("state-thread-sines", { "ORVOBg", "ORVONk" }, { 45, 57, 69 }, 0.3);
    ASSERT_TRUE (folder.isDirectory());
    {
        OrvoAudioProcessor p;
        p.waitForLoad();
        p.prepareToPlay (48000.0, 256);
        auto& list = p.getParameterList();

        // Two states: the second also names the other pickup's database.
        juce::MemoryBlock plain, otherPickup;
        list.setParameter (QNGRow::masterTune, 442.0f);
        auto document = list.saveState();
        for (auto* e : document->getChildWithTagNameIterator ("Parameter"))
            if (e->getStringAttribute ("Name") == "S-SEQ Play Tog" || e->getStringAttribute ("Name") == "R-Play Toggle")
                e->setAttribute ("Value", 1);
        QNStateChunk::wrap (*document, plain);
        document->getChildByName ("DBName")->setAttribute ("Value", "ORVONk");
        QNStateChunk::wrap (*document, otherPickup);

        HostAudioThread audio (p, [] (int n, juce::MidiBuffer& midi) {
            if (n % 16 == 0)
                for (int key : { 45, 57, 69 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
            if (n % 16 == 12)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
        });

        for (int i = 0; i < 12; ++i)
        {
            // The generators play again after every load.
            list.setParameter (i % 2 == 0 ? QNGRow::sSeqPlayTog : QNGRow::rPlayToggle, 1.0f);
            const auto& chunk = i % 3 == 2 ? otherPickup : plain;
            p.setStateInformation (chunk.getData(), (int) chunk.getSize());
            const int seen = audio.blocks();
            // A database load suspends processing meanwhile.
            while (audio.blocks() < seen + 4 && ! p.isThreadRunning())
                std::this_thread::yield();
        }
        p.waitForLoad();
        audio.stop();

        EXPECT_EQ (p.getLoadStatus(), "Success");
        EXPECT_EQ (list.getParameter (QNGRow::masterTune), 442.0f);
        EXPECT_EQ (p.getInstrument().tuningA4.load(), 442);
        EXPECT_GT (audio.blocks(), 12);
    }
    removeSampleSettings();
}

// A velocity layer's threshold is handed to the audio thread and the state is
// saved before the audio thread takes it over, then the audio thread plays on:
// the save and the audio thread's hand-over never touch the same value.
TEST (StateLoadThreads, LayerThresholdsSavedWhileTheAudioThreadTakesThemOver)
{
    const auto folder = installFreshSines ("layer-thread-sines", { "ORVOBg" }, { 57 }, 0.3);
    ASSERT_TRUE (folder.isDirectory());
    {
        OrvoAudioProcessor p;
        p.waitForLoad();
        p.prepareToPlay (48000.0, 256);
        auto& list = p.getParameterList();
        HostAudioThread audio (p);
        int last = 0;
        for (int i = 0; i < 16; ++i)
        {
            last = 40 + i;
            ASSERT_TRUE (list.setLayerThreshold (1, last));
            juce::MemoryBlock saved;
            p.getStateInformation (saved);
            const int seen = audio.blocks();
            while (audio.blocks() < seen + 2)
                std::this_thread::yield();
        }
        audio.stop();

        EXPECT_EQ (list.getLayerThresholds()[1], last);
        EXPECT_EQ (p.getInstrument().velocityThresholds[1], last);
    }
    removeSampleSettings();
}

// The chord bank is transposed, edited and loaded from states on the message
// thread while the audio thread strums from its own copy.
TEST (StateLoadThreads, ChordBankChangesWhileTheAudioThreadStrums)
{
    const auto folder = installFreshSines ("chord-thread-sines", { "ORVOBg" }, { 45, 57, 69 }, 0.3);
    ASSERT_TRUE (folder.isDirectory());
    {
        OrvoAudioProcessor p;
        p.waitForLoad();
        p.prepareToPlay (48000.0, 256);
        auto& list = p.getParameterList();

        // Two states with different banks: the second a fifth up, slot 3 minor.
        juce::MemoryBlock first, second;
        QNStateChunk::wrap (*list.saveState(), first);
        list.setParameter (QNGRow::sTranspose, 7.0f);
        list.setParameter (QNGRow::sChordType1 + 3, 1.0f);
        QNStateChunk::wrap (*list.saveState(), second);

        HostAudioThread audio (p, [] (int n, juce::MidiBuffer& midi) {
            if (n % 8 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36 + (n / 8) % 24, (juce::uint8) 100), 0);
            if (n % 8 == 6)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
        });

        for (int i = 0; i < 24; ++i)
        {
            list.setParameter (QNGRow::sSeqPlayTog, 1.0f);
            list.setParameter (QNGRow::sTranspose, (float) (i % 5 - 2));
            list.setParameter (QNGRow::sChordRoot1 + i % 24, (float) (i % 12));
            if (i % 4 == 3)
            {
                const auto& chunk = i % 8 == 7 ? second : first;
                p.setStateInformation (chunk.getData(), (int) chunk.getSize());
            }
            const int seen = audio.blocks();
            while (audio.blocks() < seen + 2)
                std::this_thread::yield();
        }
        p.setStateInformation (second.getData(), (int) second.getSize());
        audio.stop();

        // The next block start hands the last bank over: the audio thread's
        // chords equal the message thread's.
        list.processPendingChanges();
        EXPECT_FALSE (list.live().hasPendingChords());
        for (int s = 0; s < QNGLiveSettings::detectedChordSlot; ++s)
            EXPECT_TRUE (list.live().chordBank[(size_t) s] == list.live().editedChordBank[(size_t) s]) << "slot " << s;
        EXPECT_EQ (list.live().chordBank[3].type, list.live().editedChordBank[3].type);
        EXPECT_EQ (list.getParameter (QNGRow::sTranspose), 7.0f);
        // Each of the 24 rounds waited for two blocks: the audio thread ran throughout.
        EXPECT_GE (audio.blocks(), 48);
    }
    removeSampleSettings();
}
