#include <gtest/gtest.h>

#include "EngineRig.h"
#include "QNChordV1.h"
#include "QNCtrlMsgDelay.h"
#include "support/QNOctaver.h"
#include "QNStateToggle.h"
#include "QNStrummer.h"

#include <algorithm>
#include <memory>

namespace
{
struct CountingClock : QNClock
{
    int hitCount = 0;
    bool onHit() override
    {
        ++hitCount;
        hits += 1.0;
        return false;
    }
};
} // namespace

TEST (BeatClock, ImmediateClocksHitAtStartOthersOnePeriodLater)
{
    const double increment = 0.25;
    CountingClock now, later;
    now.turnOn (1.0, 1.0, &increment, 0.0, true, false, true);
    later.turnOn (1.0, 1.0, &increment, 0.0, false, false, true);
    for (int f = 0; f < 4; ++f)
    {
        now.tick();
        later.tick();
    }
    // Position 1.0: the immediate clock hit at 0.25 (its first frame) and at 1.0.
    EXPECT_EQ (now.hitCount, 2);
    EXPECT_EQ (later.hitCount, 1);
}

TEST (BeatClock, HostPositionMovesClocksThatFollowIt)
{
    const double increment = 0.01;
    CountingClock ahead, behind;
    ahead.turnOn (1.0, 1.0, &increment, 10.0, false, false, true);
    behind.turnOn (1.0, 1.0, &increment, 0.0, false, false, true);
    // 2 beats ahead of a host that jumped back: the distance to the next hit stays.
    ahead.setPpqStart (8.0);
    EXPECT_DOUBLE_EQ (ahead.position, 8.0);
    EXPECT_DOUBLE_EQ (ahead.start, 8.0);
    // Behind: it catches up and fires its missed hits one per frame.
    behind.setPpqStart (3.5);
    for (int f = 0; f < 3; ++f)
        behind.tick();
    EXPECT_EQ (behind.hitCount, 3);
}

TEST (BeatClock, InstrumentTicksClocksAndDeliversDelayedNotes)
{
    ASSERT_EQ (loadEngineSines ("E_sinesMem", false, 4096), 0);
    EngineRig rig (false);
    const double beatsPerFrame = 2.0 / 44100.0; // 120 BPM
    auto* delay = new QNCtrlMsgDelay (&rig.inst);
    delay->isMessage = false;
    const uint8_t bytes[3] = { 0x90, 69, 100 };
    delay->event = QNMidiEvent::fromHostBytes (bytes, 3, -1);
    delay->turnOn (0.5, 1.0, &beatsPerFrame, 0.0, false, true, false);
    rig.inst.addClock (delay);

    bool flag = false;
    QNStateToggle toggle (&flag);
    toggle.turnOn (0.25, 1.0, &beatsPerFrame, 0.0, false, false, false);
    rig.inst.addClock (&toggle);

    const auto out = rig.render (22050);
    // Half a beat at 120 BPM is 11025 frames.
    int onset = -1;
    for (size_t i = 0; i < out.size() && onset < 0; ++i)
        if (out[i] != 0.0f)
            onset = (int) i;
    EXPECT_NEAR (onset, 11025, 2);
    EXPECT_TRUE (flag);
    EXPECT_TRUE (rig.inst.clockList.empty());
    QNSamplePool::getInstance()->removeDB ("E_sinesMem");
}

TEST (BeatClock, OctaverRisesWithoutClampAndFallsBack)
{
    EngineRig rig (false);
    const double increment = 1.0;
    QNOctaver octaver (&rig.inst);
    octaver.rising = true;
    octaver.step = 0.1;
    octaver.turnOn (1.0, 1.0, &increment, 0.0, true, false, false);
    for (int i = 0; i < 125; ++i)
        octaver.tick();
    EXPECT_NEAR (octaver.semitones, 12.1, 1e-6);
    octaver.rising = false;
    bool finished = false;
    for (int i = 0; i < 2000 && ! finished; ++i)
        finished = octaver.tick();
    EXPECT_TRUE (finished);
    EXPECT_EQ (octaver.semitones, 0.0);
    EXPECT_FLOAT_EQ (rig.inst.octaveRatio.load(), 1.0f);
}

TEST (BeatClock, VoicesRenderInRunsUntilTheNextHitWithTheSameResult)
{
    // A delayed note and a toggle, once with clocks that tell how long they stay quiet (the voices
    // render in runs up to each hit) and once with clocks that cannot tell (frame by frame).
    struct BlindDelay : QNCtrlMsgDelay
    {
        using QNCtrlMsgDelay::QNCtrlMsgDelay;
        int quietFrames (int) const override { return 0; }
    };
    ASSERT_EQ (loadEngineSines ("E_sinesMem", false, 4096), 0);
    const double beatsPerFrame = 2.0 / 44100.0;
    auto renderWith = [&beatsPerFrame] (bool blind, bool delayed = true)
    {
        EngineRig rig (false);
        rig.noteOn (57, 90, 100);
        const uint8_t bytes[3] = { 0x90, 69, 100 };
        if (delayed)
        {
            QNCtrlMsgDelay* delay = blind ? new BlindDelay (&rig.inst) : new QNCtrlMsgDelay (&rig.inst);
            delay->isMessage = false;
            delay->event = QNMidiEvent::fromHostBytes (bytes, 3, -1);
            delay->turnOn (0.1, 1.0, &beatsPerFrame, 0.0, false, true, false);
            rig.inst.addClock (delay);
        }
        bool flag = false;
        QNStateToggle toggle (&flag);
        toggle.turnOn (0.3, 1.0, &beatsPerFrame, 0.0, false, false, false);
        rig.inst.addClock (&toggle);
        auto out = rig.render (22050, 1000);
        EXPECT_TRUE (flag);
        EXPECT_TRUE (rig.inst.clockList.empty());
        return out;
    };
    const auto runs = renderWith (false);
    const auto frames = renderWith (true);
    EXPECT_EQ (runs, frames);
    // The delayed note starts where 0.1 beat (2205 frames) has passed by the clock's own sums.
    int hitFrame = 0;
    for (double position = beatsPerFrame; position < 0.1; position += beatsPerFrame)
        ++hitFrame;
    const auto without = renderWith (false, false);
    EXPECT_EQ (firstDifference (runs, without), hitFrame);
    EXPECT_NEAR (hitFrame, 2205, 1);
    QNSamplePool::getInstance()->removeDB ("E_sinesMem");
}

TEST (BeatClock, AStrumLetsTheVoicesRenderInRunsWithTheSameResult)
{
    // A strum over a held note, once with the strummer telling how long it stays quiet and once
    // with a strummer that cannot tell (the voices then render frame by frame).
    struct BlindStrummer : QNStrummer
    {
        using QNStrummer::QNStrummer;
        int quietFrames (int) const override { return 0; }
    };
    ASSERT_EQ (loadEngineSines ("E_sinesMem", false, 4096), 0);
    const double beatsPerFrame = 2.0 / 44100.0;
    auto renderWith = [&beatsPerFrame] (bool blind, bool strum)
    {
        EngineRig rig (false);
        rig.noteOn (57, 90, 100);
        QNChordV1 chord;
        chord.type = "User";
        const int frets[6] = { 0, 2, 2, 1, 0, 0 };
        std::copy (frets, frets + 6, chord.frets);
        std::unique_ptr<QNStrummer> strummer (blind ? new BlindStrummer (&rig.inst) : new QNStrummer (&rig.inst));
        strummer->currentChord = &chord;
        if (strum)
            strummer->start (QNStrummer::strumDown, false, 100, false, false, 300.0, 120.0, &beatsPerFrame, 0.0);
        auto out = rig.render (4000, 1000);
        // Between two strings the running strum leaves a quiet stretch (hundreds of frames).
        const int quiet = strummer->quietFrames (2000);
        if (strum && ! blind)
        {
            EXPECT_GT (quiet, 100);
        }
        const auto rest = rig.render (18050, 1000);
        out.insert (out.end(), rest.begin(), rest.end());
        EXPECT_FALSE (strummer->active);
        EXPECT_TRUE (rig.inst.clockList.empty());
        return out;
    };
    const auto runs = renderWith (false, true);
    EXPECT_EQ (runs, renderWith (true, true));
    QNSamplePool::getInstance()->removeDB ("E_sinesMem");
}
