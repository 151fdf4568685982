// The parameter rows of the amplifier stage: what each change does to the
// stage, and the solo and mute rules of its four channels.

#include "LocalParameters.h"
#include "QNDI.h"
#include "QNGAmpStageHandlers.h"
#include "QNGDspSettings.h"
#include "QNGParameterRowNames.h"
#include "QNMicCab.h"
#include "QNRoomEffect.h"
#include "QNZuvazaAmpModule.h"
#include "TempRoot.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using H = QNGAmpStageHandlers;
} // namespace

// Outside the anonymous namespace: the tests derive from it.
class AmpStageHandlers : public ::testing::Test
{
protected:
    AmpStageHandlers() : settings (list), stage (&settings), handlers (list, stage)
    {
        // The handlers are registered before any row is set, so the defaults below already pass
        // through them.
        handlers.registerHandlers();
        // The table's defaults: microphone 1 plays, the others are muted.
        for (int k = 0; k < 4; ++k)
            set (QNGRow::ampCabinetMic1Mute + k, k > 0 ? 1.0f : 0.0f);
        // Raised only once the defaults are in. With it at 0, a solo or mute change leaves the
        // channels as they are, which the preparation test below relies on.
        list.prepared = 1;
    }

    /** A change made on the audio thread, where the handlers run. */
    void set (QNGRow row, float value)
    {
        // The scope closes as set returns, and the tests read the stage straight afterwards, so
        // the handler must have run by then.
        QNGParameterList::ScopedAudioCallback audio (list);
        list.setParameter (row, value);
    }

    bool flag (QNGRow row) { return list.getParameter (row) > 0.5f; }

    /** The channels' on flags: microphone 1, microphone 2, room, direct. */
    std::array<bool, 4> channelsOn() const
    {
        return { stage.micChannel1->isChannelOn(), stage.micChannel2->isChannelOn(), stage.roomChannel->isChannelOn(),
                 stage.directChannel->isChannelOn() };
    }

    // Relies on the four rows being neighbours in the order microphone 1, microphone 2, room,
    // direct. That is also the order of channelsOn, so entry 2 means the room in both arrays.
    std::array<bool, 4> flags (QNGRow firstRow)
    {
        return { flag (firstRow), flag (firstRow + 1), flag (firstRow + 2), flag (firstRow + 3) };
    }

    // The order of these members matters: settings is built from the list, the stage from the
    // settings, and the handlers from the list and the stage. Members are built in the order
    // declared and destroyed in reverse, so the handlers go before what they refer to.
    QNGParameterList list { nullptr, nullptr, nullptr };
    QNGDspSettings settings;
    QNZuvazaAmpModule stage;
    QNGAmpStageHandlers handlers;
};

TEST_F (AmpStageHandlers, StageRowsReachTheStage)
{
    set (QNGRow::ampEnabled, 1.0f);
    EXPECT_TRUE (stage.isEnabled());
    set (QNGRow::ampTypeIndex, 4.0f);
    EXPECT_EQ (stage.getAmpType(), 4);
    EXPECT_EQ (settings.ampModel(), 4) << "the model the stage reads at a new rate";

    set (QNGRow::ampCabinetMic2Index, 6.0f);
    EXPECT_EQ (stage.micChannel2->cabinet->currentIndex, 6);
    EXPECT_EQ (stage.micChannel1->cabinet->currentIndex, 1);
    set (QNGRow::ampCabinetTypeIndex, 2.0f);
    // The index combines both choices as cabinet type * 8 + microphone: type 2 gives 17 for
    // microphone 1 and 22 for microphone 2. A new cabinet type must therefore keep the microphone
    // each channel had.
    EXPECT_EQ (stage.micChannel1->cabinet->currentIndex, 2 * 8 + 1);
    EXPECT_EQ (stage.micChannel2->cabinet->currentIndex, 2 * 8 + 6);
    // No block is processed in this test, so the ramp's target is read, not its current value.
    // This cabinet and microphone call for 9 dB, a factor of about 2.82.
    EXPECT_FLOAT_EQ (stage.micChannel2->responseGain.getTargetValue(), std::pow (10.0f, 9.0f / 20.0f));
    set (QNGRow::ampCabinetMic1Index, 0.0f);
    EXPECT_FLOAT_EQ (stage.micChannel1->responseGain.getTargetValue(), std::pow (10.0f, 10.0f / 20.0f));

    set (QNGRow::ampCabinetRoomPan, -40.0f);
    // Panning left lowers only the right gain, in proportion: -40 of 100 leaves 1 - 0.4 = 0.6.
    EXPECT_FLOAT_EQ (stage.roomChannel->rightGain.getTargetValue(), 0.6f);
    set (QNGRow::ampCabinetPan, 100.0f);
    EXPECT_FLOAT_EQ (stage.leftGain.getTargetValue(), 0.0f);

    set (QNGRow::ampCabinetMic1Gain + 1, 1.5f);
    EXPECT_FLOAT_EQ (stage.micChannel2->gain.getTargetValue(), 1.5f);
    set (QNGRow::ampCabinetMaster, 0.25f);
    EXPECT_FLOAT_EQ (stage.gain.getTargetValue(), 0.25f);

    set (QNGRow::ampCabinetDiInverted, 1.0f);
    EXPECT_TRUE (stage.directChannel->inverted.load());
    // The other channel is checked as well, to catch a row that reaches the wrong one.
    EXPECT_FALSE (stage.micChannel1->inverted.load());
}

TEST_F (AmpStageHandlers, DirectDelayRow)
{
    struct Case
    {
        float rate, milliseconds;
        int length;
    };
    // The length is rate * milliseconds / 1000 in whole samples: 44100 * 2.5 / 1000 = 110.25 gives
    // 110. A delay of zero still has a length of 1. The second case repeats 2.5 ms at a new rate,
    // so the length must follow the rate even though the row's value stays the same.
    for (auto c : { Case { 44100.0f, 2.5f, 110 }, Case { 48000.0f, 2.5f, 120 }, Case { 48000.0f, 0.0f, 1 } })
    {
        stage.setSampleRate (c.rate);
        set (QNGRow::ampCabinetDiDelay, c.milliseconds);
        EXPECT_EQ (stage.directChannel->delayLine.getLength(), c.length) << c.rate << " " << c.milliseconds;
    }

    set (QNGRow::ampCabinetDiDelay, 2.5f);
    // Carries out the resize that the change from 0 to 2.5 ms asked for, so that a request seen
    // below could only come from the repeated value.
    stage.directChannel->delayLine.resize();
    set (QNGRow::ampCabinetDiDelay, 2.5f);
    EXPECT_FALSE (stage.directChannel->delayLine.needsResize()) << "the same delay again changes nothing";
}

TEST_F (AmpStageHandlers, SoloAndMuteRules)
{
    EXPECT_EQ (flags (QNGRow::ampCabinetMic1Mute), (std::array<bool, 4> { false, true, true, true }));
    EXPECT_EQ (channelsOn(), (std::array<bool, 4> { true, false, false, false }));
    set (QNGRow::ampCabinetMic1Mute + 2, 0.0f); // the user unmutes the room
    EXPECT_EQ (channelsOn(), (std::array<bool, 4> { true, false, true, false }));

    // Soloing microphone 1 mutes the others; releasing it restores the user's mutes.
    set (QNGRow::ampCabinetMic1Solo, 1.0f);
    // The room's switch reads muted again although the user had opened it. The rows alone can no
    // longer tell it from microphone 2, so the release has to restore from a separate memory.
    EXPECT_EQ (flags (QNGRow::ampCabinetMic1Mute), (std::array<bool, 4> { false, true, true, true }));
    EXPECT_EQ (channelsOn(), (std::array<bool, 4> { true, false, false, false }));
    set (QNGRow::ampCabinetMic1Solo, 0.0f);
    EXPECT_EQ (flags (QNGRow::ampCabinetMic1Mute), (std::array<bool, 4> { false, true, false, true }));
    EXPECT_EQ (channelsOn(), (std::array<bool, 4> { true, false, true, false }));

    // A muted channel cannot stay soloed; the other solos stay.
    set (QNGRow::ampCabinetMic1Solo, 1.0f);
    // Two solos are now held, so muting microphone 1 must drop its own solo and leave the direct
    // channel playing alone.
    set (QNGRow::ampCabinetMic1Solo + 3, 1.0f);
    set (QNGRow::ampCabinetMic1Mute, 1.0f);
    EXPECT_EQ (flags (QNGRow::ampCabinetMic1Solo), (std::array<bool, 4> { false, false, false, true }));
    EXPECT_EQ (channelsOn(), (std::array<bool, 4> { false, false, false, true }));

    // The cabinet solo plays everything and clears the mutes and their memory.
    set (QNGRow::ampCabinetSolo, 1.0f);
    EXPECT_EQ (flags (QNGRow::ampCabinetMic1Solo), (std::array<bool, 4> { true, true, true, true }));
    EXPECT_EQ (flags (QNGRow::ampCabinetMic1Mute), (std::array<bool, 4> { false, false, false, false }));
    EXPECT_FALSE (flag (QNGRow::ampCabinetMute));
    EXPECT_EQ (channelsOn(), (std::array<bool, 4> { true, true, true, true }));

    // The cabinet mute silences everything and remembers it.
    set (QNGRow::ampCabinetMute, 1.0f);
    EXPECT_EQ (flags (QNGRow::ampCabinetMic1Solo), (std::array<bool, 4> { false, false, false, false }));
    EXPECT_EQ (flags (QNGRow::ampCabinetMic1Mute), (std::array<bool, 4> { true, true, true, true }));
    EXPECT_FALSE (flag (QNGRow::ampCabinetSolo));
    // The memory is checked apart from the rows because releasing a later solo restores the mutes
    // from it.
    for (auto& m : handlers.muteMemory)
        EXPECT_TRUE (m.load());
    EXPECT_EQ (channelsOn(), (std::array<bool, 4> { false, false, false, false }));
}

TEST_F (AmpStageHandlers, SoloAndMuteWaitForPreparationAndForAStateToFinish)
{
    list.prepared = 0;
    set (QNGRow::ampCabinetMic1Solo + 1, 1.0f);
    set (QNGRow::ampCabinetMic1Mute + 2, 0.0f);
    EXPECT_EQ (channelsOn(), (std::array<bool, 4> { true, false, false, false })) << "nothing before preparation";
    EXPECT_FALSE (handlers.muteMemory[2]) << "but the mute memory follows";
    EXPECT_TRUE (flag (QNGRow::ampCabinetMic1Mute + 3)) << "and no other switch moves";

    // A state document: the rows are stored while it is applied, the channels follow at the next block.
    list.prepared = 1;
    auto state = list.saveState();
    // Edits a single row of the saved document. Microphone 2 is still soloed in it and the room is
    // unmuted, both from the changes made above.
    for (auto* p : state->getChildIterator())
        if (p->getStringAttribute ("Name") == "AMP-Cabinet DI Mute")
            p->setAttribute ("Value", "0");
    list.loadState (*state);
    // The loaded row already says unmuted, but no audio callback has run yet, so the channel must
    // still be off.
    EXPECT_FALSE (stage.directChannel->isChannelOn());
    {
        // An empty callback is enough to bring the channels in line with the stored rows.
        QNGParameterList::ScopedAudioCallback audio (list);
    }
    // Microphone 2 was never unmuted and plays through its solo, while the others play through
    // their cleared mutes. The loaded solo does not mute them, as a solo switched by the user
    // would.
    EXPECT_EQ (channelsOn(), (std::array<bool, 4> { true, true, true, true }));
}

TEST_F (AmpStageHandlers, SettingsChangeFromAnotherThreadWhileAudioRuns)
{
    // Run under the sanitizer builds: the message thread changes every mixer
    // setting and the models' rows while the audio thread processes the stage.
    stage.setSampleRate (48000.0f);
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        std::vector<float> left (256), right (256);
        float* io[2] = { left.data(), right.data() };
        for (int i = 0; ! stop.load() || i < 8; ++i)
        {
            // Opened anew for each block, so changes from the other thread are taken in between
            // blocks and not in the middle of one.
            QNGParameterList::ScopedAudioCallback callback (list);
            for (int k = 0; k < 256; ++k)
                left[(size_t) k] = right[(size_t) k] = 0.2f * std::sin (0.03f * (float) (i * 256 + k));
            stage.process (256, io);
            ++blocks;
        }
        QNGParameterList::ScopedAudioCallback last (list); // what came after the last block
    });

    const QNGRow rows[] = { QNGRow::ampCabinetTypeIndex, QNGRow::ampCabinetMic1Index, QNGRow::ampCabinetMic2Index, QNGRow::ampCabinetMic1Gain,     QNGRow::ampCabinetMic1Gain + 2,
                         QNGRow::ampCabinetMic1Pan,     QNGRow::ampCabinetPan, QNGRow::ampCabinetMic1Inverted, QNGRow::ampCabinetDiInverted, QNGRow::ampCabinetMic1Solo,
                         QNGRow::ampCabinetMic1Mute + 1, QNGRow::ampCabinetSolo, QNGRow::ampCabinetMute, QNGRow::ampCabinetDiDelay, QNGRow::ampEnabled,
                         // The models' rows and the pedal set-ups they run.
                         QNGRow::ampTypeIndex, QNGRow::amp57DPreODEnabled, QNGRow::amp65TPreODDrive,
                         QNGRow::ampJc120Distortion, QNGRow::ampJc120Speed, QNGRow::ampRock800PreODEnabled,
                         QNGRow::ampTripleChannelIndex, QNGRow::ampTripleCh3Mode, QNGRow::ampDoubleChannelIndex,
                         QNGRow::ampDoubleCh3Mode, QNGRow::ampTriplePreODEnabled, QNGRow::ampTriplePreODType };
    // 27 rows and five values share no common factor, so every row meets all of 0, 0.5, 1, 1.5 and
    // 2 within 135 steps. With 30 rows each would be stuck on a single value.
    for (int i = 0; i < 600; ++i)
    {
        const QNGRow row = rows[(size_t) i % std::size (rows)];
        list.setParameter (row, (float) (i % 5) * 0.5f);
        if (i % 50 == 0)
            std::this_thread::yield();
    }
    // All 600 changes may be done before the audio thread has even started, so the test waits for
    // 20 blocks to be processed before it stops the loop.
    while (blocks.load() < 20)
        std::this_thread::yield();
    stop = true;
    audio.join();
    // This holds because of the order above: the changes end before stop is set, the audio thread
    // opens one more callback after its loop, and join waits for that to close.
    EXPECT_FALSE (list.hasPendingChanges());
}
