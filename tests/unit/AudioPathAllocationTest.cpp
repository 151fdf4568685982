// Checks that the audio path allocates and frees nothing once it is running,
// from the signal-chain kernel up to the processor's whole callback, and that
// the audio thread never takes a lock another thread holds. The counters
// (support/AudioThreadWatch.h) see every allocation and free of the watched
// thread, the C library's and the FFT library's included, and every mutex it
// locks.

#include <gtest/gtest.h>

#include "ORVODatabaseGenerator.h"
#include "QNGDspSettings.h"
#include "PluginProcessor.h"
#include "QNAmpModule.h"
#include "QNClock.h"
#include "QNInstrument.h"
#include "QNBuffer.h"
#include "QNProperty.h"
#include "QNSamplePool.h"
#include "QNSystemFolders.h"
#include "QNWaveHistory.h"
#include "QNDI.h"
#include "QNMicCab.h"
#include "QNRoomEffect.h"
#include "QNZuvazaAmpModule.h"
#include "QNAmpMeterTick.h"
#include "OpaqueMeter.h"
#include "LocalParameters.h"
#include "QNGAmpStageHandlers.h"
#include "QNGAudioThreadBlocks.h"
#include "QNGParameterRowNames.h"
#include "support/AudioThreadWatch.h"
#include "support/SwitchedRack.h"
#include "TempRoot.h"
#include "QNFxModuleV1.h"
#include "SettingsInstall.h"
#include "support/StrumContent.h"
#include "TabTestWriters.h"
#include "QNGRiffGridLink.h"
#include "QNRiffMapV2.h"

#include <atomic>
#include <functional>
#include <cstdlib>
#include <mutex>
#include <new>
#include <random>
#include <set>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
 #include <sanitizer/asan_interface.h>
#endif

namespace
{
/** A two-node amplifier-like chain built from the kernel's blocks. */
struct Chain
{
    Chain()
    {
        tone.createLPF (44100.0f, 3000.0f, 1.0f, 4);
        tone.addFreqControl (&knob, GainHelperV2 (0.0f, 5.0f, 10.0f, 1000.0f, 3000.0f, 9000.0f));
        bell.frequency = bell.baseFrequency = 800.0f;
        bell.createBiquad (QNAmpFilter::peak, 44100.0f);
        bell.addGainControl (&knob, GainHelperV2 (0.0f, 5.0f, 10.0f, -6.0f, 0.0f, 6.0f));
        nodeA.addSubProcessor (&tone);
        nodeB.addSubProcessor (&bell);
        stage.addSubProcessor (&nodes);
        stage.addSubProcessor (&master);
        nodes.selectNode (0);
        stage.setSampleRate (48000.0f);
        nodes.setSampleRate (48000.0f);
        stage.setEnabled (true);
    }

    SingleValueControl knob { 5.0f };
    QNAmpFilter tone, bell;
    AmpProcessor nodeA, nodeB;
    QNOverSamplingProcessor osA { &nodeA }, osB { &nodeB };
    SwitchableNodes nodes { { &osA, &osB } };
    MasterControl master { GainHelperV2 (0.0f, 5.0f, 10.0f, -12.0f, 0.0f, 6.0f), 5.0f };
    SwitchableAmpProcessor stage;
};
} // namespace

TEST (AudioPathAllocation, SteadyStateProcessingAllocatesNothing)
{
    Chain chain;
    CircularBufferStereo line (48000.0f, 0.002f);
    line.reserveSamples (4800);
    QNWaveHistory meter (44100.0f, -70.0f, 75.0f, -70.0f);
    QNCrossFade fade (0.1f, Linear);
    fade.setSampleRate (48000.0f);
    std::vector<int> due;
    due.reserve (8);

    std::vector<float> left (512), right (512), other (512);
    float* ch[2] = { left.data(), right.data() };
    const float* otherCh[2] = { other.data(), other.data() };

    auto runBlock = [&] (int block) {
        for (int i = 0; i < 512; ++i)
        {
            left[(size_t) i] = right[(size_t) i] = 0.3f * std::sin (0.05f * (float) (block * 512 + i));
            other[(size_t) i] = 0.1f;
        }
        chain.stage.process (512, ch);
        for (int i = 0; i < 512; ++i)
            line.processSample (left[(size_t) i], right[(size_t) i]);
        if (fade.isRunning())
            fade.process (512, otherCh, ch);
        meter.checkAndInsert (512, due);
        meter.feed (left.data(), 512);
        if (! due.empty())
            meter.insert();
        meter.getValue();
    };

    for (int b = 0; b < 8; ++b)
        runBlock (b);

    AllocationCounter counter;
    for (int b = 0; b < 400; ++b)
    {
        // Knob moves, switches and fades as automation would make them.
        if (b % 50 == 10)
            chain.knob.setValue ((float) (b % 11));
        if (b % 100 == 20)
            chain.nodes.selectNode ((b / 100) % 2);
        if (b % 120 == 30)
            chain.stage.setEnabled (b % 240 != 30);
        if (b % 60 == 5)
        {
            chain.master.setValue ((float) (b % 10));
            fade.start();
            line.changeDelaySamples (96 + b);
            line.resize();
        }
        runBlock (b);
    }
    EXPECT_EQ (counter.count(), 0);

    for (float v : left)
        ASSERT_TRUE (std::isfinite (v));
}

TEST (AudioPathAllocation, TheCounterSeesAllocations)
{
    AllocationCounter counter;
    {
        auto made = std::make_unique<std::vector<float>> (16);
        EXPECT_GE (counter.count(), 2);
    }
    EXPECT_GE (counter.freed(), 2);
#if ORVO_WATCH_LOCKS
    // C allocations as well: a MIDI message longer than the bytes it holds in place.
    const juce::uint8 sysex[20] = {};
    const juce::MidiMessage message (sysex, (int) sizeof (sysex));
    EXPECT_GE (counter.count(), 3);
#endif
}

#if ORVO_WATCH_LOCKS
TEST (AudioThread, TheWatcherSeesLocksAndWaits)
{
    std::mutex m;
    std::atomic<bool> held { false };
    locksTaken = 0;
    locksWaitedFor = 0;
    // The other thread lets go once the watched one is seen waiting.
    std::thread other ([&]
    {
        const std::lock_guard<std::mutex> g (m);
        held = true;
        while (locksWaitedFor.load() == 0)
            std::this_thread::yield();
    });
    while (! held.load())
        std::this_thread::yield();
    watchingLocks = true;
    m.lock();
    m.unlock();
    watchingLocks = false;
    other.join();
    EXPECT_EQ (locksTaken.load(), 1);
    EXPECT_EQ (locksWaitedFor.load(), 1);
}
#endif

TEST (AudioPathAllocation, ArmingAndEndingClocksAllocatesNothing)
{
    struct IdleClock : QNClock
    {
        bool onHit() override { return false; }
    };
    QNInstrument inst { 1, 1024, false };
    std::vector<IdleClock> clocks (40);

    AllocationCounter counter;
    for (int round = 0; round < 50; ++round)
    {
        for (auto& c : clocks)
            inst.addClock (&c);
        for (auto& c : clocks)
            inst.removeClock (&c);
    }
    EXPECT_EQ (counter.count(), 0);
    EXPECT_EQ (counter.freed(), 0);
    EXPECT_TRUE (inst.clockList.empty());
}

namespace
{
/** The stage at 48 kHz, switched on, with the direct, second microphone and
    room channels on beside the first microphone's. */
void startWithEveryChannel (QNZuvazaAmpModule& stage)
{
    stage.setSampleRate (48000.0f);
    stage.setEnabled (true);
    for (MixableChannel* ch : { (MixableChannel*) stage.directChannel.get(), (MixableChannel*) stage.micChannel2.get(),
                                (MixableChannel*) stage.roomChannel.get() })
        ch->setChannelOn (true);
}
} // namespace

TEST (AudioPathAllocation, AmplifierStageAllocatesNothingWhileItsSettingsChange)
{
    QNZuvazaAmpModule stage;
    startWithEveryChannel (stage);
    stage.meterOn = true;

    // A fresh input every block, as a host gives it: fed back in place, the
    // output would grow block by block until it overflowed.
    std::vector<float> left (256), right (256);
    float* io[2] = { left.data(), right.data() };
    auto input = [&] {
        std::fill (left.begin(), left.end(), 0.1f);
        std::fill (right.begin(), right.end(), -0.1f);
    };
    for (int i = 0; i < 20; ++i)
    {
        input();
        stage.process (256, io);
    }

    // Every setting the handlers change, made on the audio thread between blocks.
    const std::function<void (int)> changes[] = {
        [&] (int i) { stage.micChannel1->cabinet->setCabType (i % 7); stage.micChannel1->updateResponseGain(); },
        [&] (int i) { stage.micChannel2->cabinet->setMicType (i % 8); stage.micChannel2->updateResponseGain(); },
        [&] (int i) { stage.setAmpType (i % 6); },
        [&] (int i) { stage.roomChannel->setChannelOn (i % 2 == 0); },
        [&] (int i) { stage.micChannel1->setInverted (i % 2 == 0); },
        [&] (int i) { stage.micChannel2->setPan ((float) (i * 37 % 200 - 100)); },
        [&] (int i) { stage.setPan ((float) (i * 13 % 200 - 100)); },
        [&] (int i) { stage.directChannel->delayLine.changeDelayTime ((float) (i % 6) * 0.001f); },
        [&] (int i) { stage.directChannel->adjustVolume ((float) (i % 3)); },
        [&] (int i) { stage.setEnabled (i % 4 != 0); },
        [&] (int i) { stage.amp57D.setParam ((QNZuvazaAmp57D::ParamIndex) (i % 3), 1.0f + (float) (i % 12)); },
        [&] (int i) { stage.ampTwinReverb.setParam ((QNZuvazaAmpTwinReverb::ParamIndex) (i % 6), (float) (i % 11)); },
        [&] (int i) { stage.ampJC120.setParam ((QNZuvazaAmpJC120::ParamIndex) (i % 10), (float) (i % 11)); },
        [&] (int i) { stage.ampJCM800.setParam ((QNZuvazaAmpJCM800::ParamIndex) (i % 7), (float) (i % 11)); },
        [&] (int i) { stage.pedalModule.setParam ((QNZuvazaPedalModule::ParamIndex) (i % 13), (float) (i % 11)); },
    };

    AllocationCounter counter;
    for (int i = 0; i < 600; ++i)
    {
        changes[(size_t) i % std::size (changes)] (i);
        input();
        stage.process (256, io);
        for (float v : left)
            ASSERT_TRUE (std::isfinite (v) && std::abs (v) < 100.0f) << "block " << i;
    }
    EXPECT_EQ (counter.count(), 0);
    EXPECT_EQ (counter.freed(), 0);
}

/** The amplifier page's meters: the stage and its four channels metered on
    the audio thread, the page's tick reading them. Neither side takes a lock
    or allocates, also while the page starts and stops the meters. */
TEST (AudioPathAllocation, AmplifierMetersTakeNoLockAndAllocateNothingOnEitherSide)
{
    QNZuvazaAmpModule stage;
    startWithEveryChannel (stage);
    AmpMeterParts parts;
    parts.stage = &stage;
    parts.channels[AmpMeterParts::microphone1] = stage.micChannel1.get();
    parts.channels[AmpMeterParts::microphone2] = stage.micChannel2.get();
    parts.channels[AmpMeterParts::room] = stage.roomChannel.get();
    parts.channels[AmpMeterParts::direct] = stage.directChannel.get();

    juce::Image background (juce::Image::ARGB, 153, 32, true), bar (juce::Image::ARGB, 153, 12, true);
    FXMeterHOpaque in (background, bar), out (background, bar);
    std::array<std::unique_ptr<FXMeterOpaque>, 5> columns;
    std::array<FXMeter*, 5> columnMeters {};
    for (size_t i = 0; i < columns.size(); ++i)
    {
        columns[i] = std::make_unique<FXMeterOpaque> (juce::Image (juce::Image::ARGB, 43, 129, true), juce::Image (juce::Image::ARGB, 3, 129, true));
        columnMeters[i] = columns[i].get();
    }
    QNAmpMeterTick tick (parts);
    tick.setStageMeters (&in, &out);
    tick.setColumnMeters (columnMeters);

    std::vector<float> left (256), right (256);
    float* io[2] = { left.data(), right.data() };
    auto block = [&] (int i) {
        std::fill (left.begin(), left.end(), 0.1f * (float) (1 + i % 5));
        std::fill (right.begin(), right.end(), -0.1f);
        stage.process (256, io);
    };
    auto start = [&] {
        stage.startMetering();
        for (auto* c : parts.channels)
            c->startMetering();
    };
    start();
    for (int i = 0; i < 20; ++i)
        block (i);

#if ORVO_WATCH_LOCKS
    locksTaken = 0;
    locksWaitedFor = 0;
    watchingLocks = true;
#endif
    AllocationCounter counter;
    int repainted = 0;
    for (int i = 0; i < 400; ++i)
    {
        block (i);
        if (i % 4 == 0)
            repainted += tick.tick (true);
        if (i % 100 == 50)
        {
            stage.stopMetering();
            for (auto* c : parts.channels)
                c->stopMetering();
            tick.showStopped();
        }
        else if (i % 100 == 60)
            start();
    }
    counter.stop();
#if ORVO_WATCH_LOCKS
    watchingLocks = false;
    EXPECT_EQ (locksTaken.load(), 0);
#endif
    EXPECT_EQ (counter.count(), 0);
    EXPECT_EQ (counter.freed(), 0);
    EXPECT_GT (repainted, 0);
    EXPECT_GT (out.leftLevel, -40.0f) << "the meters showed the signal";
}

TEST (AudioPathAllocation, AmplifierRowsAllocateNothingWhileAutomated)
{
    // Every amplifier, cabinet and pedal row moved through the parameter
    // table, on the audio thread and handed over from another, with every
    // row handler registered.
    QNGParameterList list (nullptr, nullptr, nullptr);
    QNGDspSettings settings (list);
    QNZuvazaAmpModule stage (&settings);
    QNGAmpStageHandlers handlers (list, stage);
    handlers.registerHandlers();
    stage.setSampleRate (48000.0f);
    list.prepared = 1;

    std::vector<QNGRow> rows;
    for (auto row : QNGRows::Range (QNGRow::ampEnabled, QNGRow::ampCabinetDiInverted))
        rows.push_back (row);
    for (auto row : QNGRows::Range (QNGRow::ampCabinetMic1Solo, QNGRow::pedalMt2Treble))
        rows.push_back (row);

    std::vector<float> left (256), right (256);
    float* io[2] = { left.data(), right.data() };
    auto block = [&] {
        QNGParameterList::ScopedAudioCallback audio (list);
        std::fill (left.begin(), left.end(), 0.1f);
        std::fill (right.begin(), right.end(), -0.1f);
        stage.process (256, io);
    };
    for (int i = 0; i < 20; ++i)
        block();

    AllocationCounter counter;
    for (int i = 0; i < 3 * (int) rows.size(); ++i)
    {
        const auto row = rows[(size_t) (i * 7) % rows.size()];
        auto* p = list.getParam (row);
        const float value = p->min + (p->max - p->min) * (float) (i % 5) * 0.25f;
        if (i % 2 == 0)
        {
            QNGParameterList::ScopedAudioCallback audio (list);
            list.setParameter (row, value);
        }
        else
            list.setParameter (row, value); // run at the next block
        block();
        for (float v : left)
            ASSERT_TRUE (std::isfinite (v) && std::abs (v) < 100.0f) << "row " << row;
    }
    EXPECT_EQ (counter.count(), 0);
    EXPECT_EQ (counter.freed(), 0);
}

TEST (AudioPathAllocation, AHeadBuiltWhenFirstPlayedCostsTheAudioThreadNothing)
{
    // The three-channel and the circuit-level heads chosen while playing: the
    // blocks before the head is in, and the one that takes it, neither
    // allocate nor lock.
    for (int model : { 4, 5 })
    {
        SCOPED_TRACE (model);
        QNZuvazaAmpModule stage (nullptr, QNZuvazaAmpDouble::Build::whenSelected);
        auto isBuilt = [&] { return model == 4 ? stage.ampTriple.isBuilt() : stage.ampDouble.isBuilt(); };
        stage.setEnabled (true);
        stage.setSampleRate (48000.0f);
        ASSERT_FALSE (stage.ampDouble.isBuilt());
        ASSERT_FALSE (stage.ampTriple.isBuilt());

        std::vector<float> left (256), right (256);
        float* io[2] = { left.data(), right.data() };
        int blocks = 0;
        auto block = [&] {
            for (size_t i = 0; i < left.size(); ++i)
                left[i] = right[i] = 0.3f * std::sin (0.06f * (float) (blocks * 256 + (int) i));
            stage.process (256, io);
            ++blocks;
        };
        for (int i = 0; i < 20; ++i)
            block();

        WatchedWork total { 0, 0, 0 };
        auto watched = [&] (auto&& work)
        {
            const auto w = watchWork (work);
            total.made += w.made;
            total.freed += w.freed;
            total.locks += w.locks;
        };
        watched ([&] { stage.setAmpType (model); block(); });
        for (int i = 0; i < 30000 && ! isBuilt(); ++i)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
            watched (block);
        }
        ASSERT_TRUE (isBuilt());
        float peak = 0.0f;
        for (int i = 0; i < 40; ++i)
        {
            watched (block);
            for (float v : left)
                peak = std::max (peak, std::abs (v));
        }
        EXPECT_EQ (total.made, 0);
        EXPECT_EQ (total.freed, 0);
        EXPECT_EQ (total.locks, 0);
        EXPECT_GT (peak, 1.0e-3f) << "the head plays once it is in";
    }
}

//==============================================================================
namespace
{
/** Settings that point at a small sine database, and the chord bank and the
    strum pattern a new instance loads: chord 1 on two strings, a down stroke
    on every beat. */
void installAudioPathContent()
{
    auto folder = TempRoot::get().getChildFile ("audio-path-sines");
    if (! folder.getChildFile ("ORVOBg_DBConfig.cf").existsAsFile())
    {
        folder.createDirectory();
        ORVODatabaseGenerator::generateSines (folder, "ORVOBg", { 40, 52, 64, 76 }, 1.0);
    }
    installSampleSettings (folder, false, 1024);

    strumcontent::installDefaults();
}

void removeAudioPathContent()
{
    for (int i = 0; i < 4; ++i)
        QNSamplePool::getInstance()->removeDB ("ORVOBg");
    removeSampleSettings();
}

struct PlayingHead : juce::AudioPlayHead
{
    std::atomic<bool> playing { true };
    std::atomic<long> frame { 0 };
    std::atomic<double> bpm { 120.0 };
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing.load());
        info.setBpm (bpm.load());
        info.setTimeInSamples (frame.load());
        info.setPpqPosition ((double) frame.load() / 48000.0 * 2.0);
        return info;
    }
};

/** A prepared processor with the sine database and a script of blocks: key
    switches and notes, a strum pattern over a held chord, the default riff, the
    controllers the default map routes (pitch bend, 1, 7, 10, 64), the host's
    system-exclusive messages and host automation, then a host stop. The
    script's MIDI is built ahead, in buffers large enough for what the
    processor writes back. */
struct ScriptedProcessor
{
    static constexpr int blockFrames = 256;
    static constexpr int scriptBlocks = 420;

    ScriptedProcessor()
    {
        installAudioPathContent();
        processor = std::make_unique<OrvoAudioProcessor>();
        processor->waitForLoad();
        processor->prepareToPlay (48000.0, blockFrames);
        processor->setPlayHead (&head);
        events.ensureSize (8192);

        auto on = [] (int key, int velocity = 100) { return juce::MidiMessage::noteOn (1, key, (juce::uint8) velocity); };
        auto off = [] (int key) { return juce::MidiMessage::noteOff (1, key); };
        script.resize ((size_t) scriptBlocks);
        for (int b = 0; b < scriptBlocks; ++b)
        {
            auto& midi = script[(size_t) b];
            midi.ensureSize (8192);
            const int at = (b * 37) % blockFrames;
            if (b % 40 == 2)
                midi.addEvent (on (24 + (b / 40) % 6), at);             // key switch
            if (b % 40 == 3)
                midi.addEvent (off (24 + (b / 40) % 6), at);
            if (b % 25 == 5 && b < 100)
                midi.addEvent (on (52 + (b % 3), 90), at);                // played notes
            if (b % 25 == 20 && b < 100)
                midi.addEvent (off (52 + (b % 3)), at);
            if (b == 100)
            {
                midi.addEvent (on (97), 0);                               // strum mode, chord 1, pattern 1
                midi.addEvent (on (36), 0);
                midi.addEvent (on (60), 0);
            }
            if (b == 102)
                midi.addEvent (off (97), 0);
            if (b == 220)
            {
                midi.addEvent (off (60), 0);
                midi.addEvent (off (36), 0);
            }
            if (b == 230)
                midi.addEvent (on (106), 0);                              // the default riff
            if (b % 9 == 4)
            {
                midi.addEvent (juce::MidiMessage::pitchWheel (1, (b * 331) % 16384), at);
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, b % 128), at);
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 64 + b % 64), at);
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 10, (b * 5) % 128), at);
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, b % 18 < 9 ? 127 : 0), at);
            }
            if (b % 50 == 11)
            {
                // A host's system-exclusive message, longer than a juce::MidiMessage holds in place.
                const juce::uint8 sysex[] = { 0x7e, 0x7f, 0x06, 0x01, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00,
                                              0x7f, 0x00, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7f, 0x00 };
                midi.addEvent (juce::MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex)), at);
            }
        }
    }

    ~ScriptedProcessor()
    {
        processor->setPlayHead (nullptr);
        processor->releaseResources();
        processor.reset();
        removeAudioPathContent();
    }

    /** Host automation as a VST3 host delivers it, on the audio thread before the block. */
    void automate (int b)
    {
        auto& rows = processor->getParameterList().params;
        for (const int row : { 20, 35 })
            if (auto* host = rows[(size_t) row]->hostParameter; host != nullptr && b % 11 == row % 11)
                host->setValue ((float) ((b * 7) % 100) / 100.0f);
        if (! automateRack)
            return;
        // The effects rack's host rows, a few per block, and tempo changes.
        for (int row = 60; row <= 170; ++row)
            if (auto* host = rows[(size_t) row]->hostParameter; host != nullptr && b % 17 == row % 17)
                host->setValue ((float) ((b * 7 + row) % 100) / 100.0f);
        if (b % 30 == 0)
            head.bpm = b % 90 == 0 ? 120.0 : b % 90 == 30 ? 90.0 : 150.0;
    }

    /** Automates the rack's host rows and the tempo as well. */
    bool automateRack = false;

    /** Plays the script once, then stops the host transport; returns the loudest sample. */
    float playScript()
    {
        float loudest = 0.0f;
        head.playing = true;
        for (int b = 0; b < scriptBlocks; ++b)
        {
            automate (b);
            loudest = std::max (loudest, renderBlock (script[(size_t) b]));
            const auto clocks = (int) processor->getInstrument().clockList.size();
            if (b < 220)
                mostClocksWhileStrumming = std::max (mostClocksWhileStrumming, clocks);
            else
                mostClocksWhileRiffing = std::max (mostClocksWhileRiffing, clocks);
        }
        head.playing = false;
        renderBlock (silence);
        return loudest;
    }

    float renderBlock (juce::MidiBuffer& midi)
    {
        // A copy of the script's events into storage that is already large enough.
        events.clear();
        events.addEvents (midi, 0, -1, 0);
        buffer.clear();
        processor->processBlock (buffer, events);
        head.frame += blockFrames;
        return buffer.getMagnitude (0, blockFrames);
    }

    PlayingHead head;
    int mostClocksWhileStrumming = 0, mostClocksWhileRiffing = 0;
    std::unique_ptr<OrvoAudioProcessor> processor;
    std::vector<juce::MidiBuffer> script;
    juce::MidiBuffer silence, events;
    juce::AudioBuffer<float> buffer { 2, blockFrames };
};
} // namespace

TEST (AudioPathAllocation, MesaDoubleAllocatesNothingAcrossChannelModeAndKnobChanges)
{
    QNZuvazaAmpDouble model (nullptr);
    model.setSampleRate (48000.0f);
    std::vector<float> left (256), right (256);
    float* io[2] = { left.data(), right.data() };
    auto input = [&] (int block) {
        for (size_t i = 0; i < left.size(); ++i)
            left[i] = right[i] = 0.1f * std::sin (0.07f * (float) (block * 256 + (int) i));
    };

    AllocationCounter counter;
    for (int i = 0; i < 300; ++i)
    {
        if (i % 40 == 5)
            model.setChannelIndex ((float) ((i / 40) % 3));
        if (i % 7 == 3)
            model.setMode (i % 3, (float) (i % 4));
        model.setKnob (i % 3, (QNZuvazaAmpDouble::Knob) (i % 6), (float) (i % 11));
        input (i);
        model.process (256, io);
        if (i % 2 == 0)
            model.process (256, left.data());
        ASSERT_TRUE (std::isfinite (left[0]) && std::isfinite (right[255])) << "block " << i;
    }
    EXPECT_EQ (counter.count(), 0);
    EXPECT_EQ (counter.freed(), 0);
}

TEST (AudioPathAllocation, WholeProcessorCallbackAllocatesAndFreesNothing)
{
    ScriptedProcessor rig;
    // The first pass meets every path once (lazy set-up of pages, riffs and patterns is allowed then).
    // Under the address sanitizer streaming may lag and leave the passes silent: the clocks tell
    // that the strums and the riff ran.
    rig.playScript();

    AllocationCounter counter;
    rig.playScript();
    const long made = counter.count(), freed = counter.freed();
    counter.stop();
    EXPECT_GE (rig.mostClocksWhileStrumming, 2) << "the pattern and its strums ran";
    EXPECT_GE (rig.mostClocksWhileRiffing, 1) << "the riff ran";
    EXPECT_EQ (made, 0);
    EXPECT_EQ (freed, 0);
}

// Five seconds of strumming with the amplifier stage (its cabinet convolutions)
// and the effects rack (reverb and delay) on: the whole callback allocates,
// frees and locks nothing, the convolutions' transforms included.
TEST (AudioPathAllocation, FiveSecondsOfStrummingWithStageAndRackOnAllocateAndLockNothing)
{
    ScriptedProcessor rig;
    auto& p = *rig.processor;
    for (const QNGRow row : { QNGRow::ampEnabled, QNGRow::fxBypassed, QNGRow::fxReverbToggle, QNGRow::fxDelayToggle })
        p.setParameterFromGUI (row, 1.0f, nullptr);
    // Strum mode, chord 1 and pattern 1, held.
    juce::MidiBuffer start, release;
    for (const int key : { 97, 36, 60 })
        start.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
    release.addEvent (juce::MidiMessage::noteOff (1, 97), 0);
    rig.head.playing = true;
    rig.renderBlock (start);
    rig.renderBlock (release);
    const int second = 48000 / ScriptedProcessor::blockFrames;
    for (int b = 0; b < second; ++b)
        rig.renderBlock (rig.silence);

    // Counted on an audio thread of its own, as a host's is.
    long made = -1, freed = -1, locks = 0;
    std::thread audio ([&]
    {
        const auto watched = watchWork ([&] {
            for (int b = 0; b < 5 * second; ++b)
                rig.renderBlock (rig.silence);
        });
        made = watched.made;
        freed = watched.freed;
        locks = watched.locks;
    });
    audio.join();
    EXPECT_EQ (made, 0);
    EXPECT_EQ (freed, 0);
    EXPECT_EQ (locks, 0);
    // Faster than real time streamed voices may find their data late and play
    // silence: the clocks tell that the pattern and its strums ran.
    EXPECT_GT (p.getInstrument().clockList.size(), 0u) << "the pattern still runs";
}

TEST (AudioPathAllocation, EffectsRackAutomationAndTempoChangesAllocateNothing)
{
    ScriptedProcessor rig;
    rig.automateRack = true;
    rig.playScript();

    AllocationCounter counter;
    rig.playScript();
    const long made = counter.count(), freed = counter.freed();
    counter.stop();
    EXPECT_EQ (made, 0);
    EXPECT_EQ (freed, 0);
}

TEST (AudioPathAllocation, TabPlaybackAllocatesAndFreesNothing)
{
    // A looping song of bends, tremolo bars, harmonics, slides, ties and a second
    // voice, played through the whole callback with its effect clocks and strokes.
    ScriptedProcessor rig;
    const auto file = TempRoot::get().getChildFile ("allocation.gp5");
    const auto bytes = tabtest::mixedSong (tabtest::Version::v500, 4, 1);
    file.replaceWithData (bytes.data(), bytes.size());
    ASSERT_TRUE (rig.processor->loadTabPath (file.getFullPathName()));
    rig.processor->setParameterFromGUI (QNGRow::tLoopToggle, 1.0f, nullptr);
    rig.processor->setParameterFromGUI (QNGRow::tVelHum, 20.0f, nullptr);
    rig.processor->setParameterFromGUI (QNGRow::tSwing, 10.0f, nullptr);
    rig.processor->setParameterFromGUI (QNGRow::tPlayToggle, 1.0f, nullptr);

    // One pass through the song (8 s) meets every path; the second is counted.
    const int blocks = (int) (8.0 * 48000.0 / ScriptedProcessor::blockFrames);
    rig.head.playing = true;
    for (int b = 0; b < blocks; ++b)
        rig.renderBlock (rig.silence);
    ASSERT_TRUE (rig.processor->getTabGenerators().player.active);

    AllocationCounter counter;
    for (int b = 0; b < blocks; ++b)
        rig.renderBlock (rig.silence);
    const long made = counter.count(), freed = counter.freed();
    counter.stop();
    EXPECT_TRUE (rig.processor->getTabGenerators().player.active);
    EXPECT_GT (rig.processor->getTabGenerators().player.cursorMeasure.load(), -1);
    EXPECT_EQ (made, 0);
    EXPECT_EQ (freed, 0);
}

/** The message thread's side while the audio thread plays the script: keys of
    the on-screen keyboard, queued page events, parameter changes, host
    automation from the user interface, a clock armed and ended from here, and
    the timer's work (host reports, keyboard display). */
TEST (AudioThread, NeverWaitsForALockWhileTheMessageThreadWorks)
{
    struct IdleClock : QNClock
    {
        bool onHit() override { return false; }
    } clock;
    ScriptedProcessor rig;
    auto& p = *rig.processor;
    auto& list = p.getParameterList();

#if ORVO_WATCH_LOCKS
    locksTaken = 0;
    locksWaitedFor = 0;
#endif
    std::atomic<int> pass { 0 }, rounds { 0 };
    std::atomic<long> audioAllocations { -1 };
    std::thread audio ([&]
    {
        rig.playScript();
        pass = 1;
        // The watched pass starts once the message thread is at work.
        while (rounds.load() < 20)
            std::this_thread::yield();
#if ORVO_WATCH_LOCKS
        watchingLocks = true;
#endif
        AllocationCounter counter;
        rig.playScript();
        counter.stop();
#if ORVO_WATCH_LOCKS
        watchingLocks = false;
#endif
        audioAllocations = counter.count() + counter.freed();
        pass = 2;
    });

    int round = 0;
    while (pass.load() < 2)
    {
        rounds = ++round;
        auto& keys = p.getKeyboardState();
        if (round % 2 == 0)
            keys.noteOn (1, 64 + round % 5, 0.8f);
        else
            keys.noteOff (1, 64 + (round - 1) % 5, 0.0f);
        p.getController().pushMidiEvent (QNMidiEvent::fromHostBytes (std::array<uint8_t, 3> { 0x90, 26, 90 }.data(), 3, 0));
        list.setParameter (QNGRow::rMetronome, (float) (round % 10) / 10.0f);
        if (auto* host = list.params[20]->hostParameter)
            host->setValueNotifyingHost ((float) (round % 7) / 7.0f);
        if (round % 3 == 0)
        {
            QNInstrument::ClockStart how;
            how.increment = &list.beatsPerFrame;
            how.followsHost = false;
            p.getInstrument().startClock (&clock, how);
        }
        else if (round % 3 == 2)
            p.getInstrument().removeClock (&clock);
        list.host().sendHostReports();
        static_cast<QNMidiKeyboardState&> (keys).showHostNotes();
        std::this_thread::yield();
    }
    audio.join();
    p.getInstrument().removeClock (&clock);

    EXPECT_GT (round, 10);
    EXPECT_EQ (audioAllocations.load(), 0);
#if ORVO_WATCH_LOCKS
    EXPECT_EQ (locksWaitedFor.load(), 0);
    EXPECT_EQ (locksTaken.load(), 0);
#endif
}

/** The riff note grid edits the riff while the audio thread plays it: drawn,
    moved, lengthened, erased and pasted notes, undo and redo, each handed over
    as one riff with the stops of what it removed, and the auditions through
    the controller's queues. The audio thread neither allocates nor takes a lock. */
TEST (AudioThread, RiffGridEditsWhileTheRiffPlays)
{
    ScriptedProcessor rig;
    auto& p = *rig.processor;
    auto* riffer = p.getParameterList().live().riffer;
    ASSERT_NE (riffer, nullptr);
    p.setParameterFromGUI (QNGRow::rFeedback, 1.0f, nullptr);
    p.setParameterFromGUI (QNGRow::rPlayToggle, 1.0f, nullptr);
    rig.head.playing = true;
    for (int b = 0; b < 20; ++b)
        rig.renderBlock (rig.silence);
    ASSERT_TRUE (riffer->playing.load());

    QNGRiffGridLink link (p);
    QNRiffMapV2 grid (nullptr, *riffer, link.getAuditionOut(), link, nullptr);
    grid.setSize (34 * riffer->totalSteps.load(), 165);
    auto& g = grid.getGestures();
    const EditModifiers none, shift { false, true, false, false }, cmd { false, false, true, false };

#if ORVO_WATCH_LOCKS
    locksTaken = 0;
    locksWaitedFor = 0;
#endif
    std::atomic<bool> done { false };
    std::atomic<int> rounds { 0 };
    std::atomic<long> audioAllocations { -1 };
    std::thread audio ([&]
    {
        while (rounds.load() < 2)
            std::this_thread::yield();
#if ORVO_WATCH_LOCKS
        watchingLocks = true;
#endif
        AllocationCounter counter;
        while (! done.load())
            rig.renderBlock (rig.silence);
        counter.stop();
#if ORVO_WATCH_LOCKS
        watchingLocks = false;
#endif
        audioAllocations = counter.count() + counter.freed();
    });

    for (int round = 0; round < 40; ++round)
    {
        const int step = (round * 3) % 12, lane = round % 6;
        const juce::Point<int> at (34 * step + 17, 50 + 12 * (5 - lane));
        g.mouseDown (at, none, 1, false);
        g.mouseUp (at, none);
        g.mouseDown (at, none, 2, false);                                 // draws when the cell is free
        g.mouseUp (at, none);
        g.mouseMove (at, shift);
        g.mouseDown (at, shift, 1, false);                                // moves it a step on
        g.mouseDrag (at.translated (34, 0), shift, true);
        g.mouseUp (at.translated (34, 0), shift);
        g.keyPressed (juce::KeyPress ('c'), cmd);
        g.mouseMove (at.translated (34 * 12, 0), none);
        g.keyPressed (juce::KeyPress ('v'), cmd);
        if (round % 3 == 0)
            g.keyPressed (juce::KeyPress ('z'), cmd);
        if (round % 5 == 0)
            g.keyPressed (juce::KeyPress ('z'), { false, true, true, false });
        if (round % 7 == 0)
        {
            g.keyPressed (juce::KeyPress ('a'), cmd);
            g.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey), none);
        }
        rounds = round + 1;
        std::this_thread::yield();
    }
    done = true;
    audio.join();
    grid.takeRequests();

    EXPECT_TRUE (riffer->playing.load());
    EXPECT_EQ (audioAllocations.load(), 0);
#if ORVO_WATCH_LOCKS
    EXPECT_EQ (locksWaitedFor.load(), 0);
    EXPECT_EQ (locksTaken.load(), 0);
#endif
}

namespace
{
/** Blocks of a sine run through the stage on a thread of its own, as the
    audio thread runs it, counting what the thread allocates or frees;
    beforeBlock (block number) runs before each block, afterBlock (left
    channel) after it. */
class StageOnAudioThread
{
public:
    template <typename Before, typename After>
    StageOnAudioThread (QNZuvazaAmpModule& stage, int blocks, Before beforeBlock, After afterBlock)
        : thread ([this, &stage, blocks, beforeBlock, afterBlock] {
              std::vector<float> left (256), right (256);
              float* io[2] = { left.data(), right.data() };
              AllocationCounter counter;
              for (int block = 0; block < blocks; ++block)
              {
                  for (int i = 0; i < 256; ++i)
                      left[(size_t) i] = right[(size_t) i] = 0.3f * std::sin (0.05f * (float) (block * 256 + i));
                  beforeBlock (block);
                  stage.process (256, io);
                  afterBlock (left);
                  blocksDone.fetch_add (1);
              }
              counter.stop();
              allocations = counter.count() + counter.freed();
              done = true;
          })
    {
    }

    /** Waits for the last block; then what the thread allocated or freed. */
    long join()
    {
        thread.join();
        return allocations.load();
    }

    std::atomic<bool> done { false };
    std::atomic<int> blocksDone { 0 };

private:
    std::atomic<long> allocations { -1 };
    std::thread thread;
};
} // namespace

/** Knobs, switches and pedal choices of the amplifier heads and the pedal
    slot turned from another thread while the audio thread runs the stage. */
TEST (AudioThread, HeadAndPedalSettingsFromAnotherThreadWhileTheStageRuns)
{
    QNZuvazaAmpModule stage;
    stage.setSampleRate (48000.0f);
    stage.setEnabled (true);
    stage.pedalModule.setEnabled (true);

    StageOnAudioThread audio (
        stage, 300,
        [&] (int block) {
            if (block % 50 == 0)
                stage.setAmpType (block / 50 % 4);
        },
        [] (const std::vector<float>&) {});

    for (int round = 0; ! audio.done.load(); ++round)
    {
        const float v = (float) (round % 11);
        stage.amp57D.setParam ((QNZuvazaAmp57D::ParamIndex) (round % 3), 1.0f + v);
        stage.ampTwinReverb.setParam ((QNZuvazaAmpTwinReverb::ParamIndex) (round % 6), 1.0f + v * 0.9f);
        stage.ampJC120.setParam ((QNZuvazaAmpJC120::ParamIndex) (round % 10), v);
        stage.ampJCM800.setParam ((QNZuvazaAmpJCM800::ParamIndex) (round % 7), v);
        stage.pedalModule.setParam ((QNZuvazaPedalModule::ParamIndex) (round % 13), v);
        std::this_thread::yield();
    }
    EXPECT_EQ (audio.join(), 0);
}

//==============================================================================
/** "Metal Treble" through the stage: random channel, mode and knob values
    from another thread while the audio thread runs it. */
TEST (AudioThread, MetalTrebleSettingsFromAnotherThreadWhileItRuns)
{
    QNZuvazaAmpModule stage;
    stage.setSampleRate (48000.0f);
    stage.setEnabled (true);
    stage.setAmpType (4);

    std::atomic<bool> finite { true };
    StageOnAudioThread audio (stage, 150, [] (int) {}, [&finite] (const std::vector<float>& left) {
        for (float v : left)
            if (! std::isfinite (v))
                finite = false;
    });

    std::mt19937 random (23);
    std::uniform_int_distribution<int> index (-1, QNZuvazaAmpTriple::numParams);
    std::uniform_real_distribution<float> value (-2.0f, 12.0f);
    // A few changes per processed block.
    for (int seen = 0; ! audio.done.load();)
    {
        if (audio.blocksDone.load() == seen)
        {
            std::this_thread::yield();
            continue;
        }
        seen = audio.blocksDone.load();
        for (int i = 0; i < 3; ++i)
            stage.ampTriple.setParam ((QNZuvazaAmpTriple::ParamIndex) index (random), value (random));
    }
    EXPECT_EQ (audio.join(), 0);
    EXPECT_TRUE (finite.load());
}

/** Its processing and its setter allocate and free nothing, through every
    channel and mode change and knob turn. */
TEST (AudioPathAllocation, MetalTrebleProcessAndSetParamAllocateNothing)
{
    QNZuvazaAmpTriple amp;
    amp.setSampleRate (48000.0f);
    std::vector<float> left (256), right (256);
    float* io[2] = { left.data(), right.data() };
    auto block = [&] (int b) {
        for (int i = 0; i < 256; ++i)
            left[(size_t) i] = right[(size_t) i] = 0.3f * std::sin (0.05f * (float) (b * 256 + i));
        if (b % 2 == 0)
            amp.process (256, io);
        else
            amp.process (256, left.data());
    };
    block (0);

    AllocationCounter counter;
    for (int b = 1; b < 400; ++b)
    {
        amp.setParam ((QNZuvazaAmpTriple::ParamIndex) (b % QNZuvazaAmpTriple::numParams), (float) (b * 7 % 11));
        block (b);
    }
    EXPECT_EQ (counter.count(), 0);
    EXPECT_EQ (counter.freed(), 0);
}

// The effects rack with the display feeds of the compressor, the equaliser,
// the delay and the reverb on, while another thread reads and empties their
// rings as the pages do: the audio thread's blocks allocate nothing and wait
// for no lock.
TEST (AudioPathAllocation, EffectsRackDisplayFeedsAllocateAndWaitForNothing)
{
    SwitchedRack switched ({ QNGRow::fxCompToggle });
    auto& rows = switched.rows;
    auto& rack = switched.rack;
    rack.eq.setSampleRate (48000.0f);
    for (int b = 0; b < 2; ++b)
    {
        rack.eq.setParam (b, eqFrequency, 500.0f + 2000.0f * (float) b);
        rack.eq.setParam (b, eqActivated, 1.0f);
        rack.eq.setParam (b, eqEnabled, 1.0f);
    }
    rack.eq.isOn = true;
    rows.setParameter (QNGRow::fxDelayToggle, 1.0f);
    rack.delay.setSampleRate (48000.0);
    rack.updateBPM (120.0, 4);
    rack.delay.setNoteValue (4);
    rack.delay.setTimeFactor (0, 1);
    rack.delay.lines[0].activated = rack.delay.lines[0].enabled = true;
    rack.delay.updateInstanceNumber_();
    rack.reverb.prepareToPlay (48000.0, 512);
    rack.reverb.setResponseIndex (0);
    rack.reverb.setOn (true);
    rack.compressor.history.historyEnabled = true;
    rack.eq.historyEnabled = true;
    rack.delay.history.historyEnabled = true;
    rack.reverb.metersOn = true;
    rack.runPendingWork();

    std::atomic<bool> done { false };
    std::thread page ([&] {
        std::vector<EQHistoryData> in (1002), out (1002);
        auto& h = rack.compressor.history;
        while (! done.load())
        {
            auto& d = rack.delay.history;
            for (auto* ring : std::initializer_list<QNWaveSimple*> { &h.gainReduction, &h.inputLeft, &h.inputRight,
                                                                     &h.outputLeft, &h.outputRight, &rack.eq.leftLevels,
                                                                     &rack.eq.rightLevels, &d.inputLeft, &d.inputRight,
                                                                     &d.outputLeft, &d.outputRight, &d.sendLeft, &d.sendRight,
                                                                     &rack.reverb.meters[0], &rack.reverb.meters[1],
                                                                     &rack.reverb.meters[2], &rack.reverb.meters[3] })
                ring->getValue();
            rack.eq.getHistoryData (in, out);
            rack.compressor.history.gainReduction.discardReady();
            std::this_thread::yield();
        }
    });

    std::vector<float> left (512), right (512);
    float* io[2] = { left.data(), right.data() };
    auto block = [&] (int n) {
        for (int i = 0; i < 512; ++i)
            left[(size_t) i] = right[(size_t) i] = 0.4f * std::sin (0.03f * (float) (n * 512 + i));
        juce::dsp::AudioBlock<float> b (io, 2, 512);
        juce::dsp::ProcessContextReplacing<float> c (b);
        rack.processBlock (c);
    };
    // The reverb's engine takes its response on its own thread.
    for (int n = 0; n < 20 || (rack.reverb.getCurrentResponseSize() < 1000 && n < 100000); ++n)
    {
        block (n);
        std::this_thread::yield();
    }
    EXPECT_GE (rack.reverb.getCurrentResponseSize(), 1000);

    AllocationCounter counter;
#if ORVO_WATCH_LOCKS
    locksWaitedFor = 0;
    watchingLocks = true;
#endif
    for (int n = 0; n < 400; ++n)
        block (n);
#if ORVO_WATCH_LOCKS
    watchingLocks = false;
    EXPECT_EQ (locksWaitedFor.load(), 0);
#endif
    counter.stop();
    done = true;
    page.join();
    EXPECT_EQ (counter.count(), 0);
}

// The fixed pool the bundle's operator new serves its audio threads' small
// requests from: only marked threads and small requests are served, every
// block is handed out once until it comes back, a full pool sends the request
// on, and pointers from elsewhere are not taken back. Under the address
// sanitizer, bytes past the request and blocks given back are poisoned.
TEST (AudioThreadBlocks, MarkedThreadsTakeDistinctSmallBlocksUntilThePoolIsFull)
{
    std::thread unmarked ([] { EXPECT_EQ (QNGAudioThreadBlocks::take (8), nullptr); });
    unmarked.join();

    std::thread audio ([]
    {
        QNGAudioThreadBlocks::markAudioThread();
        EXPECT_EQ (QNGAudioThreadBlocks::take (QNGAudioThreadBlocks::blockBytes + 1), nullptr);

        std::vector<void*> taken;
        std::set<void*> distinct;
        while (void* p = QNGAudioThreadBlocks::take (8))
        {
            taken.push_back (p);
            distinct.insert (p);
            if (taken.size() > (size_t) QNGAudioThreadBlocks::numBlocks)
                break;
        }
        EXPECT_EQ (taken.size(), (size_t) QNGAudioThreadBlocks::numBlocks);
        EXPECT_EQ (distinct.size(), taken.size());

        int elsewhere = 0;
        EXPECT_FALSE (QNGAudioThreadBlocks::giveBack (&elsewhere));
        for (void* p : taken)
            EXPECT_TRUE (QNGAudioThreadBlocks::giveBack (p));

        // A block given back is taken again.
        void* again = QNGAudioThreadBlocks::take (12);
        EXPECT_EQ (distinct.count (again), 1u);
#if defined(__SANITIZE_ADDRESS__)
        auto* bytes = static_cast<char*> (again);
        EXPECT_FALSE (__asan_address_is_poisoned (bytes + 11));
        EXPECT_TRUE (__asan_address_is_poisoned (bytes + 12)) << "past the request";
        EXPECT_TRUE (__asan_address_is_poisoned (taken[1] == again ? taken[0] : taken[1])) << "given back";
#endif
        QNGAudioThreadBlocks::giveBack (again);
    });
    audio.join();
}
