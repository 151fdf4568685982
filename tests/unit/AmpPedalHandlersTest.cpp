// The amplifier models' rows through the parameter table: the pedal set-up
// each model choice runs, the pre-overdrive switches and knobs, the heads'
// multi-step knobs, the channel rules of the two three-channel models, and
// the order in which a document's values win.

#include "LocalParameters.h"
#include "PluginProcessor.h"
#include "QNDI.h"
#include "QNGAmpPedalHandlers.h"
#include "QNGAmpStageHandlers.h"
#include "QNGDspSettings.h"
#include "QNGParameterRowNames.h"
#include "QNMicCab.h"
#include "QNRoomEffect.h"
#include "QNZuvazaAmpModule.h"
#include "TempRoot.h"

#include <gtest/gtest.h>

namespace
{
using R = QNGRow;
} // namespace

class AmpPedalHandlers : public ::testing::Test
{
protected:
    AmpPedalHandlers() : settings (list), stage (&settings), handlers (list, stage)
    {
        handlers.registerHandlers();
        list.prepared = 1;
    }

    /** A change made on the audio thread, where the engine work runs at once. */
    void set (QNGRow row, float value)
    {
        QNGParameterList::ScopedAudioCallback audio (list);
        list.setParameter (row, value);
    }

    float row (QNGRow r) { return list.getParameter (r); }
    bool on (QNGRow r) { return list.getParameter (r) > 0.5f; }
    QNZuvazaPedalModule& slot() { return stage.pedalModule; }

    QNGParameterList list { nullptr, nullptr, nullptr };
    QNGDspSettings settings;
    QNZuvazaAmpModule stage;
    QNGAmpStageHandlers handlers;
};

TEST_F (AmpPedalHandlers, TweedAndLeadSetUpsResetTheirPedalAndItsRows)
{
    // "57 Tweed" with its switch on: the Deluxe at 5 and 5, whatever the rows held.
    set (R::amp57DPreODEnabled, 1.0f);
    set (R::pedalDeluxDrive, 1.0f);
    set (R::pedalDeluxLevel, 2.0f);
    set (R::ampTypeIndex, 0.0f);
    EXPECT_TRUE (slot().isEnabled());
    EXPECT_EQ (slot().getSelectedPedal(), 0);
    EXPECT_EQ (slot().deluxe.drive.getValue(), 5.0f);
    EXPECT_EQ (slot().deluxe.level.getValue(), 5.0f);
    EXPECT_EQ (row (R::pedalDeluxDrive), 5.0f);
    EXPECT_EQ (row (R::pedalDeluxLevel), 5.0f);
    set (R::amp57DPreODEnabled, 0.0f);
    EXPECT_FALSE (slot().isEnabled()) << "the switch of the chosen model acts on the slot";

    // "Lead 800" chosen twice: the second choice resets the TS808 and its rows again.
    set (R::ampRock800PreODEnabled, 1.0f);
    set (R::ampTypeIndex, 3.0f);
    for (QNGRow r : { R::pedal808Tone, R::pedal808Drive, R::pedal808Level })
        set (r, 1.0f);
    slot().setParam (QNZuvazaPedalModule::TS808Level, 1.0f);
    set (R::ampTypeIndex, 3.0f);
    EXPECT_EQ (row (R::pedal808Tone), 5.0f);
    EXPECT_EQ (row (R::pedal808Drive), 10.0f);
    EXPECT_EQ (row (R::pedal808Level), 7.5f);
    EXPECT_EQ (slot().ts808.level.getValue(), 7.5f);
    EXPECT_EQ (slot().ts808.drive.getValue(), 10.0f);
    EXPECT_EQ (slot().getSelectedPedal(), 2);
    EXPECT_TRUE (slot().isEnabled());

    // "Jazz 120": no pedal, its switch off and store-only.
    set (R::ampJc120PreODEnabled, 1.0f);
    set (R::ampTypeIndex, 2.0f);
    EXPECT_FALSE (slot().isEnabled());
    EXPECT_FALSE (on (R::ampJc120PreODEnabled));
    EXPECT_EQ (slot().getSelectedPedal(), 2) << "the pedal choice stays";
    set (R::ampJc120PreODEnabled, 1.0f);
    EXPECT_FALSE (slot().isEnabled());
}

TEST_F (AmpPedalHandlers, TwangPreOverdriveKnobsDriveTheChampWhateverTheModel)
{
    set (R::ampTypeIndex, 2.0f);
    struct Case
    {
        float knob, champ;
    };
    for (auto c : { Case { 1.0f, 0.0f }, Case { 10.0f, 10.0f }, Case { 5.5f, 5.0f } })
    {
        set (R::amp65TPreODDrive, c.knob);
        EXPECT_EQ (row (R::pedalChampDrive), c.champ) << c.knob;
        EXPECT_EQ (slot().champ.drive.getValue(), c.champ) << c.knob;
    }
    set (R::amp65TPreODLevel, 3.25f);
    EXPECT_EQ (row (R::pedalChampLevel), 2.5f);

    // The switch waits for its model; choosing the model takes the knobs' values.
    set (R::amp65TPreODEnabled, 1.0f);
    EXPECT_FALSE (slot().isEnabled());
    slot().setParam (QNZuvazaPedalModule::ChampDrive, 9.0f);
    set (R::ampTypeIndex, 1.0f);
    EXPECT_TRUE (slot().isEnabled());
    EXPECT_EQ (slot().getSelectedPedal(), 1);
    EXPECT_EQ (slot().champ.drive.getValue(), row (R::pedalChampDrive));
    EXPECT_EQ (slot().champ.level.getValue(), 2.5f);
}

TEST_F (AmpPedalHandlers, HeadRowsReachTheirModels)
{
    // The Lead 800's switch moves its post EQ under any model, the slot only under its own.
    set (R::ampTypeIndex, 0.0f);
    set (R::ampRock800PreODEnabled, 1.0f);
    EXPECT_FALSE (slot().isEnabled());
    EXPECT_TRUE (stage.ampJCM800.postEQSwitch.isEnabled());
    set (R::ampRock800PreODEnabled, 0.0f);
    EXPECT_FALSE (stage.ampJCM800.postEQSwitch.isEnabled());

    struct Case
    {
        QNGRow row;
        float value;
        std::function<float()> got;
        float expected;
    };
    auto& jc = stage.ampJC120;
    const Case cases[] = {
        { R::amp57DTone, 7.0f, [&] { return stage.amp57D.tone.getValue(); }, 7.0f },
        { R::amp65TVolume, 8.0f, [&] { return stage.ampTwinReverb.volume.getValue(); }, 8.0f },
        { R::amp65TBright, 1.0f, [&] { return stage.ampTwinReverb.isBright() ? 1.0f : 0.0f; }, 1.0f },
        { R::ampRock800Preamp, 6.5f, [&] { return stage.ampJCM800.preamp.getValue(); }, 6.5f },
        { R::ampJc120Bright, 1.0f, [&] { return jc.isBright() ? 1.0f : 0.0f; }, 1.0f },
        { R::ampJc120Volume, 9.0f, [&] { return jc.volume.getValue(); }, 9.0f },
        { R::ampJc120Distortion, 0.05f, [&] { return jc.driveSwitch.isEnabled() ? 1.0f : 0.0f; }, 0.0f },
        { R::ampJc120Distortion, 0.1f, [&] { return jc.driveSwitch.isEnabled() ? 1.0f : 0.0f; }, 1.0f },
        { R::ampJc120Speed, 0.0f, [&] { return jc.chorus.getModFrequency(); }, 0.001f },
        { R::ampJc120Speed, 10.0f, [&] { return jc.chorus.getModFrequency(); }, 0.3f },
        { R::ampJc120Depth, 10.0f, [&] { return jc.chorus.getModDepth(); }, 0.3f },
        { R::ampJc120Chorus, 1.0f, [&] { return jc.chorusSwitch.isEnabled() ? 1.0f : 0.0f; }, 1.0f },
        { R::ampJc120Chorus, 0.0f, [&] { return jc.chorusSwitch.isEnabled() ? 1.0f : 0.0f; }, 0.0f },
        { R::ampTripleCh2Master, 4.0f, [&] { return stage.ampTriple.head().channel2.master.getValue(); }, 4.0f },
    };
    for (const auto& c : cases)
    {
        set (c.row, c.value);
        EXPECT_NEAR (c.got(), c.expected, 1e-6f) << "row " << c.row << " = " << c.value;
    }
}

TEST_F (AmpPedalHandlers, MetalTrebleChannelRules)
{
    struct Case
    {
        int channel;
        QNGRow modeRow;
        float mode;
        bool slotOn;
        int pedal; // -1: the pedal choice is not checked
        bool enabledRow;
        int typeRow;
    };
    set (R::ampTriplePreODType, 2.0f);
    set (R::ampTypeIndex, 4.0f);
    const Case cases[] = {
        { 0, R::ampTripleCh1Mode, 1.0f, false, -1, false, 2 }, // channel 1 clean: off
        { 2, R::ampTripleCh3Mode, 1.0f, true, 2, true, 2 },    // channel 3 vintage: TS808
        { 1, R::ampTripleCh2Mode, 0.0f, true, 3, true, 3 },    // channel 2 modern: Boss HM2
        { 1, R::ampTripleCh2Mode, 2.0f, false, -1, false, 3 }, // channel 2 raw: off
        { 0, R::ampTripleCh1Mode, 0.0f, true, 2, true, 2 },    // channel 1 pushed: TS808
    };
    for (const auto& c : cases)
    {
        set (c.modeRow, c.mode);
        set (R::ampTripleChannelIndex, (float) c.channel);
        EXPECT_EQ (slot().isEnabled(), c.slotOn) << c.channel << " " << c.mode;
        if (c.pedal >= 0)
        {
            EXPECT_EQ (slot().getSelectedPedal(), c.pedal) << c.channel << " " << c.mode;
        }
        EXPECT_EQ (on (R::ampTriplePreODEnabled), c.enabledRow) << c.channel << " " << c.mode;
        EXPECT_EQ (row (R::ampTriplePreODType), (float) c.typeRow) << c.channel << " " << c.mode;
        EXPECT_EQ (stage.ampTriple.getChannel(), c.channel);
    }
    EXPECT_EQ (row (R::pedal808Level), 5.0f) << "the channel rules' TS808 level";
    EXPECT_EQ (slot().ts808.level.getValue(), 5.0f);
    EXPECT_EQ (row (R::pedalHm2Dist), 10.0f);
    EXPECT_EQ (slot().hm2.distortion.getValue(), 10.0f);

    // The Boss HM2 rows change only through the rules.
    list.setParameter (R::pedalHm2Dist, 3.0f);
    EXPECT_EQ (row (R::pedalHm2Dist), 10.0f);

    // The model's own switch and type rows act while it is chosen...
    set (R::ampTriplePreODEnabled, 0.0f);
    EXPECT_FALSE (slot().isEnabled());
    set (R::ampTriplePreODType, 3.0f);
    EXPECT_EQ (slot().getSelectedPedal(), 3);

    // ...and with another model chosen, channel and mode changes leave the slot and those rows alone.
    set (R::ampTypeIndex, 2.0f);
    set (R::ampTriplePreODType, 2.0f);
    set (R::ampTripleCh2Mode, 0.0f);
    set (R::ampTripleChannelIndex, 1.0f);
    set (R::ampTriplePreODEnabled, 0.0f);
    EXPECT_FALSE (slot().isEnabled());
    EXPECT_EQ (row (R::ampTriplePreODType), 2.0f);
    EXPECT_EQ (slot().getSelectedPedal(), 3);

    // A voicing beyond its channel's voicings is held to the last one.
    set (R::ampTripleCh1Mode, 5.0f);
    EXPECT_EQ (stage.ampTriple.getChannelMode (0), 1);
}

TEST_F (AmpPedalHandlers, MesaDoubleChannelRules)
{
    set (R::ampTypeIndex, 5.0f);
    set (R::ampDoubleCh2Mode, 2.0f);
    set (R::ampDoubleChannelIndex, 1.0f);
    EXPECT_FALSE (slot().isEnabled());
    EXPECT_FALSE (on (R::ampDoublePreODEnabled));

    set (R::ampDoubleCh1Mode, 0.0f);
    set (R::ampDoubleChannelIndex, 0.0f);
    EXPECT_TRUE (slot().isEnabled());
    EXPECT_EQ (slot().getSelectedPedal(), 2);
    EXPECT_TRUE (on (R::ampDoublePreODEnabled));
    EXPECT_EQ (row (R::ampDoublePreODType), 2.0f);

    set (R::ampDoubleCh1Mode, 1.0f);
    EXPECT_FALSE (slot().isEnabled()) << "a mode change runs the rule too";

    // The three-channel rules side by side, including modes the rows cannot hold.
    using P = QNGAmpPedalHandlers;
    using S = P::SetUp;
    struct Rule
    {
        int channel, mode;
        S triple, mesa;
    };
    for (auto r : { Rule { 0, 2, S::off, S::ts808 }, Rule { 1, 3, S::nothing, S::off }, Rule { 2, -1, S::off, S::off },
                    Rule { 3, 0, S::nothing, S::nothing } })
    {
        EXPECT_EQ (P::channelRule (false, r.channel, r.mode), r.triple) << r.channel << " " << r.mode;
        EXPECT_EQ (P::channelRule (true, r.channel, r.mode), r.mesa) << r.channel << " " << r.mode;
    }
}

TEST_F (AmpPedalHandlers, ADocumentsLaterValueOfASetUpRowWins)
{
    // Saved: "57 Tweed" with the Deluxe's drive row at 7; then a "Metal Treble"
    // document whose own switch row is off after the channel rule set it on.
    set (R::ampTypeIndex, 0.0f);
    set (R::pedalDeluxDrive, 7.0f);
    const auto tweed = list.saveState();

    set (R::ampTypeIndex, 4.0f);
    set (R::ampTripleCh2Mode, 0.0f);
    set (R::ampTripleChannelIndex, 1.0f);
    set (R::ampTriplePreODEnabled, 0.0f);
    const auto triple = list.saveState();

    // Applied from the message thread: the rows settle in document order at once...
    set (R::pedalDeluxDrive, 1.0f);
    ASSERT_TRUE (list.loadState (*tweed));
    EXPECT_EQ (row (R::pedalDeluxDrive), 7.0f);
    {
        QNGParameterList::ScopedAudioCallback audio (list);
    }
    // ...and the pedal work follows at the next block without undoing them.
    EXPECT_EQ (row (R::pedalDeluxDrive), 7.0f);
    EXPECT_EQ (slot().deluxe.drive.getValue(), 5.0f);
    EXPECT_EQ (slot().getSelectedPedal(), 0);

    ASSERT_TRUE (list.loadState (*triple));
    {
        QNGParameterList::ScopedAudioCallback audio (list);
    }
    EXPECT_FALSE (on (R::ampTriplePreODEnabled));
    EXPECT_EQ (row (R::ampTriplePreODType), 3.0f);
    EXPECT_EQ (row (R::pedalHm2Dist), 10.0f);
    EXPECT_FALSE (slot().isEnabled());
    EXPECT_EQ (slot().getSelectedPedal(), 3);

    // The channel value arriving again runs the rule again: the slot and the
    // switch row follow the channel's voicing, not the document's switch.
    set (R::ampTripleChannelIndex, 1.0f);
    EXPECT_TRUE (on (R::ampTriplePreODEnabled));
    EXPECT_TRUE (slot().isEnabled());
    EXPECT_EQ (slot().getSelectedPedal(), 3);
}

//==============================================================================
TEST (AmpSoloMute, RulesHoldThroughTheProcessorBeforeAndAfterPreparation)
{
    TempRoot::clear();
    OrvoAudioProcessor p;
    auto& list = p.getParameterList();
    auto& stage = *list.ampModule;
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    auto flags = [&] (QNGRow first) {
        return std::array<bool, 4> { list.getParameter (first) > 0.5f, list.getParameter (first + 1) > 0.5f,
                                     list.getParameter (first + 2) > 0.5f, list.getParameter (first + 3) > 0.5f };
    };
    auto channelsOn = [&] {
        return std::array<bool, 4> { stage.micChannel1->isChannelOn(), stage.micChannel2->isChannelOn(),
                                     stage.roomChannel->isChannelOn(), stage.directChannel->isChannelOn() };
    };
    using B = std::array<bool, 4>;

    // Before preparation a solo or mute only stores itself (and the mute memory).
    const auto mutesBefore = flags (R::ampCabinetMic1Mute);
    const auto channelsBefore = channelsOn();
    list.setParameter (R::ampCabinetMic2Solo, 1.0f);
    list.setParameter (R::ampCabinetRoomMute, 0.0f);
    list.setParameter (R::ampCabinetMic2Solo, 0.0f);
    EXPECT_EQ (flags (R::ampCabinetMic1Mute), (B { mutesBefore[0], mutesBefore[1], false, mutesBefore[3] }));
    EXPECT_EQ (channelsOn(), channelsBefore);

    p.prepareToPlay (48000.0, 256);
    p.processBlock (buffer, midi);

    struct Step
    {
        QNGRow row;
        float value;
        B solos, mutes, playing;
    };
    const Step steps[] = {
        // Defaults with the room unmuted above: microphone 1 and the room play.
        { R::ampCabinetDiMute, 1.0f, { 0, 0, 0, 0 }, { 0, 1, 0, 1 }, { 1, 0, 1, 0 } },
        // A solo mutes every other channel; its release brings back the user's mutes.
        { R::ampCabinetMic1Solo, 1.0f, { 1, 0, 0, 0 }, { 0, 1, 1, 1 }, { 1, 0, 0, 0 } },
        { R::ampCabinetMic1Solo, 0.0f, { 0, 0, 0, 0 }, { 0, 1, 0, 1 }, { 1, 0, 1, 0 } },
        // A muted channel cannot stay soloed; the other solos stay.
        { R::ampCabinetMic1Solo, 1.0f, { 1, 0, 0, 0 }, { 0, 1, 1, 1 }, { 1, 0, 0, 0 } },
        { R::ampCabinetDiSolo, 1.0f, { 1, 0, 0, 1 }, { 0, 1, 1, 0 }, { 1, 0, 0, 1 } },
        { R::ampCabinetMic1Mute, 1.0f, { 0, 0, 0, 1 }, { 1, 1, 1, 0 }, { 0, 0, 0, 1 } },
        // The cabinet-wide switches.
        { R::ampCabinetSolo, 1.0f, { 1, 1, 1, 1 }, { 0, 0, 0, 0 }, { 1, 1, 1, 1 } },
        { R::ampCabinetMute, 1.0f, { 0, 0, 0, 0 }, { 1, 1, 1, 1 }, { 0, 0, 0, 0 } },
        // The cabinet mute is the memory now: a solo and its release come back to it.
        { R::ampCabinetRoomSolo, 1.0f, { 0, 0, 1, 0 }, { 1, 1, 0, 1 }, { 0, 0, 1, 0 } },
        { R::ampCabinetRoomSolo, 0.0f, { 0, 0, 0, 0 }, { 1, 1, 1, 1 }, { 0, 0, 0, 0 } },
    };
    for (const auto& s : steps)
    {
        list.setParameter (s.row, s.value);
        p.processBlock (buffer, midi);
        EXPECT_EQ (flags (R::ampCabinetMic1Solo), s.solos) << "row " << s.row << " = " << s.value;
        EXPECT_EQ (flags (R::ampCabinetMic1Mute), s.mutes) << "row " << s.row << " = " << s.value;
        EXPECT_EQ (channelsOn(), s.playing) << "row " << s.row << " = " << s.value;
    }
    EXPECT_FALSE (list.getParameter (R::ampCabinetSolo) > 0.5f) << "the cabinet mute clears the cabinet solo";
    p.releaseResources();
}
