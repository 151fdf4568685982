// Checks that the signal-chain kernel allocates nothing in its audio path once
// it is running.
//
// This file replaces the global operator new/delete of the test program with
// a malloc/free pair that counts allocations made by the thread that opened
// an AllocationCounter scope. Outside such a scope (and on every other thread)
// they behave exactly like the standard ones, so the replacement is harmless
// to the other tests of the same binary.

#include <gtest/gtest.h>

#include "QNAmpModule.h"
#include "QNClock.h"
#include "QNInstrument.h"
#include "QNBuffer.h"
#include "QNWaveHistory.h"
#include "QNDI.h"
#include "QNMicCab.h"
#include "QNRoomEffect.h"
#include "QNZuvazaAmpModule.h"

#include <atomic>
#include <functional>
#include <cstdlib>
#include <new>

namespace
{
thread_local bool countingOnThisThread = false;
std::atomic<long> allocations { 0 };

void* allocate (std::size_t size)
{
    if (countingOnThisThread)
        allocations.fetch_add (1);
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

/** Counts the allocations of the current thread while it exists. */
struct AllocationCounter
{
    AllocationCounter() { allocations = 0; countingOnThisThread = true; }
    ~AllocationCounter() { countingOnThisThread = false; }
    long count() const { return allocations.load(); }
};
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }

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
    auto made = std::make_unique<std::vector<float>> (16);
    EXPECT_GE (counter.count(), 2);
}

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
    EXPECT_TRUE (inst.clockList.empty());
}

TEST (AudioPathAllocation, AmplifierStageAllocatesNothingWhileItsSettingsChange)
{
    QNZuvazaAmpModule stage (nullptr, nullptr);
    stage.setSampleRate (48000.0f);
    stage.setEnabled (true);
    for (MixableChannel* ch : { (MixableChannel*) stage.directChannel.get(), (MixableChannel*) stage.micChannel2.get(),
                                (MixableChannel*) stage.roomChannel.get() })
        ch->setChannelOn (true);
    stage.meterOn = true;

    std::vector<float> left (256, 0.1f), right (256, -0.1f);
    float* io[2] = { left.data(), right.data() };
    for (int i = 0; i < 20; ++i)
        stage.process (256, io);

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
    };

    AllocationCounter counter;
    for (int i = 0; i < 400; ++i)
    {
        changes[(size_t) i % std::size (changes)] (i);
        stage.process (256, io);
    }
    EXPECT_EQ (counter.count(), 0);
    for (float v : left)
        ASSERT_TRUE (std::isfinite (v));
}
