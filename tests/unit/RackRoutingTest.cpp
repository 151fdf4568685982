#include <gtest/gtest.h>

#include "ORVOConfigurator.h"
#include "PluginProcessor.h"
#include "QNFxModuleV1.h"
#include "QNGAudioThreadBlocks.h"
#include "QNParam.h"
#include "TempRoot.h"

#include <cmath>
#include <functional>
#include <thread>

namespace
{
/** A stored value of a row that differs from its default, inside its range. */
float otherValue (QNGParameterList& list, QNGRow index)
{
    const auto& row = *QNGParameterList::getRow (index);
    auto* p = list.getParam (index);
    if (row.kind == QNParam::kindBool)
        return p->defaultValue > 0.5f ? 0.0f : 1.0f;
    if (row.kind == QNParam::kindInt)
        return (int) p->defaultValue + 1.0f <= p->max ? (float) (int) p->defaultValue + 1.0f : p->max - 1.0f;
    return p->min + (p->max - p->min) * 0.37f;
}

struct RackRig
{
    RackRig()
    {
        TempRoot::clear();
        processor = std::make_unique<OrvoAudioProcessor>();
        processor->prepareToPlay (44100.0, 256);
        rack = processor->getParameterList().fxModule;
        configurator = dynamic_cast<ORVOConfigurator*> (processor->getInstrument().configurator);
    }
    QNGParameterList& list() { return processor->getParameterList(); }

    std::unique_ptr<OrvoAudioProcessor> processor;
    QNFxModuleV1* rack = nullptr;
    ORVOConfigurator* configurator = nullptr;
};
} // namespace

// Every rack row reaches its effect: the light ones at the audio thread's next
// block, the ones that build something on the thread that changes them, the
// compressor's curve through the rack's worker.
TEST (RackRouting, EveryRowReachesItsEffectOnItsThread)
{
    RackRig rig;
    ASSERT_NE (rig.rack, nullptr);
    auto& rack = *rig.rack;
    auto& comp = rack.compressor;
    auto& eq = rack.eq;
    auto& delay = rack.delay;

    enum Route { audio, calling, worker };
    struct Family
    {
        QNGRow first;
        int count;
        Route route;
        std::function<double (int k)> read;
    };
    const Family families[] = {
        { QNGRow::fxCompAttackTime, 1, audio, [&] (int) { return comp.attackMs; } },
        { QNGRow::fxCompReleaseTime, 1, audio, [&] (int) { return comp.releaseMs; } },
        { QNGRow::fxCompSoftKnee, 1, worker, [&] (int) { return comp.softKnee ? 1.0 : 0.0; } },
        { QNGRow::fxCompThres, 1, worker, [&] (int) { return comp.threshold; } },
        { QNGRow::fxCompRatio, 1, worker, [&] (int) { return comp.ratio; } },
        { QNGRow::fxCompRMSDetection, 1, audio, [&] (int) { return comp.rmsDetection.load() ? 1.0 : 0.0; } },
        { QNGRow::fxCompAutoGain, 1, audio, [&] (int) { return comp.autoGain.load() ? 1.0 : 0.0; } },
        { QNGRow::fxCompAutoRelease, 1, audio, [&] (int) { return comp.autoReleaseOn.load() ? 1.0 : 0.0; } },
        { QNGRow::fxCompMakeupGain, 1, audio, [&] (int) { return comp.makeupDb; } },
        { QNGRow::fxCompCFAttackTime, 1, audio, [&] (int) { return comp.detectorAttackMs; } },
        { QNGRow::fxCompCFReleaseTime, 1, audio, [&] (int) { return comp.detectorReleaseMs; } },
        { QNGRow::fxEqToggle, 1, audio, [&] (int) { return eq.isOn.load() ? 1.0 : 0.0; } },
        { QNGRow::fxEqMakeupGain, 1, audio, [&] (int) { return eq.makeupDb; } },
        { QNGRow::fxEqFilterType1, 8, calling, [&] (int b) { return eq.bandTypes[(size_t) b].load(); } },
        { QNGRow::fxEqFreq1, 8, audio, [&] (int b) { return eq.bandFrequencies[(size_t) b].load(); } },
        { QNGRow::fxEqQ1, 8, audio, [&] (int b) { return eq.bandQs[(size_t) b].load(); } },
        { QNGRow::fxEqGain1, 8, audio, [&] (int b) { return eq.bandGains[(size_t) b].load(); } },
        { QNGRow::fxEqOrder1, 8, calling, [&] (int b) { return eq.bandOrders[(size_t) b].load(); } },
        { QNGRow::fxEqActivated1, 8, calling, [&] (int b) { return eq.bandActivated[(size_t) b].load() ? 1.0 : 0.0; } },
        { QNGRow::fxEqEnabled1, 8, calling, [&] (int b) { return eq.bandEnabled[(size_t) b].load() ? 1.0 : 0.0; } },
        { QNGRow::fxDelaySend, 1, audio, [&] (int) { return delay.outputLevel; } },
        { QNGRow::fxDelaySendReverb, 1, audio, [&] (int) { return delay.sendLevel; } },
        { QNGRow::fxDelayActivated1, 6, audio, [&] (int n) { return delay.lines[(size_t) n].activated ? 1.0 : 0.0; } },
        { QNGRow::fxDelayEnabled1, 6, audio, [&] (int n) { return delay.lines[(size_t) n].enabled ? 1.0 : 0.0; } },
        // The factors are handed to the lines at the delay's next block.
        { QNGRow::fxDelayTime1, 6, calling, [&] (int n) { delay.applyPendingChanges(); return delay.lines[(size_t) n].timeFactor; } },
        { QNGRow::fxDelayFeedback1, 6, audio, [&] (int n) { return delay.lines[(size_t) n].feedbackPercent; } },
        { QNGRow::fxDelayPan1, 6, audio, [&] (int n) { return delay.lines[(size_t) n].pan; } },
        { QNGRow::fxDelayVolumeGain1, 6, audio, [&] (int n) { return delay.lines[(size_t) n].volumeDb; } },
        { QNGRow::fxDelayHighcutEnabled1, 6, audio, [&] (int n) { return delay.lines[(size_t) n].highCutOn ? 1.0 : 0.0; } },
        { QNGRow::fxDelayLowcutEnabled1, 6, audio, [&] (int n) { return delay.lines[(size_t) n].lowCutOn ? 1.0 : 0.0; } },
        { QNGRow::fxDelayHighcutFreq1, 6, audio, [&] (int n) { return delay.lines[(size_t) n].highCutFrequency; } },
        { QNGRow::fxDelayLowcutFreq1, 6, audio, [&] (int n) { return delay.lines[(size_t) n].lowCutFrequency; } },
        { QNGRow::fxReverbToggle, 1, audio, [&] (int) { return rack.reverb.isOn() ? 1.0 : 0.0; } },
        { QNGRow::fxReverbIRType, 1, calling, [&] (int) { return rack.reverb.getResponseIndex(); } },
    };

    auto& list = rig.list();
    for (const auto& family : families)
        for (int k = 0; k < family.count; ++k)
        {
            const auto row = family.first + k;
            SCOPED_TRACE (list.getParam (row)->name);
            const double before = family.read (k);
            list.setParameter (row, otherValue (list, row));
            // Toggles are stored as 1 and 0 or -1; the effects hold a flag.
            const bool toggle = QNGParameterList::getRow (row)->kind == QNParam::kindBool;
            const double stored = toggle ? (list.getParameter (row) > 0.5f ? 1.0 : 0.0) : list.getParameter (row);
            ASSERT_NE (before, stored);
            if (family.route == calling)
                EXPECT_DOUBLE_EQ (family.read (k), stored);
            else
                EXPECT_DOUBLE_EQ (family.read (k), before) << "acted off the audio thread";
            list.processPendingChanges(); // the next block start
            if (family.route == worker)
                rack.runPendingWork();
            EXPECT_NEAR (family.read (k), stored, 1.0e-5 * std::max (1.0, std::abs (stored)));
        }

    // The reverb's response rows rebuild the response the engine plays.
    for (QNGRow row : { QNGRow::fxReverbBassGainEnabled, QNGRow::fxReverbTrebleGainEnabled, QNGRow::fxReverbSize,
                        QNGRow::fxReverbPreDelay, QNGRow::fxReverbBassGain, QNGRow::fxReverbTrebleGain })
    {
        SCOPED_TRACE (list.getParam (row)->name);
        const int loads = rack.reverb.getNumLoads();
        list.setParameter (row, otherValue (list, row));
        EXPECT_GE (rack.reverb.getNumLoads(), loads + (row >= QNGRow::fxReverbBassGain ? 0 : 1));
    }
    // The levels of the reverb set its input gain at the next block.
    for (QNGRow row : { QNGRow::fxReverbVolumeGain, QNGRow::fxReverbSend })
    {
        const float gain = rack.reverb.getInputGainTarget();
        list.setParameter (row, otherValue (list, row));
        EXPECT_EQ (rack.reverb.getInputGainTarget(), gain);
        list.processPendingChanges();
        EXPECT_NE (rack.reverb.getInputGainTarget(), gain) << QNGRows::indexOf (row);
    }
}

// A host applies its automation on the audio thread, before the plug-in's
// callback begins. The rows whose change builds something (the reverb's
// response, an equaliser band, a delay time) then leave that work to the
// message thread's next tick while processing is real-time, which takes each
// row's latest value; offline it runs at once, as before.
TEST (RackRouting, BuildingRowsChangedOnTheAudioThreadWaitForTheMessageThreadInRealTime)
{
    for (const bool offline : { false, true })
    {
        SCOPED_TRACE (offline ? "offline" : "real-time");
        RackRig rig;
        ASSERT_NE (rig.rack, nullptr);
        rig.processor->setNonRealtime (offline);
        auto& list = rig.list();
        auto& reverb = rig.rack->reverb;
        auto& eq = rig.rack->eq;
        // Two built-in responses other than the current one.
        const int type = reverb.getResponseIndex();
        const int first = (type + 1) % 4, latest = (type + 2) % 4;
        const int loads = reverb.getNumLoads();
        const int band = eq.bandTypes[0].load();
        const float bandValue = otherValue (list, QNGRow::fxEqFilterType1);

        std::thread audio ([&]
        {
            // The processor marks its audio thread at the top of every block.
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            rig.processor->processBlock (buffer, midi);
            ASSERT_TRUE (QNGAudioThreadBlocks::isAudioThread());
            list.setParameter (QNGRow::fxReverbIRType, (float) first);
            list.setParameter (QNGRow::fxReverbIRType, (float) latest);
            list.setParameter (QNGRow::fxEqFilterType1, bandValue);
        });
        audio.join();

        if (offline)
        {
            EXPECT_EQ (reverb.getResponseIndex(), latest);
            EXPECT_GE (reverb.getNumLoads(), loads + 2);
            EXPECT_EQ (eq.bandTypes[0].load(), (int) bandValue);
        }
        else
        {
            EXPECT_EQ (reverb.getResponseIndex(), type) << "built on the audio thread";
            EXPECT_EQ (reverb.getNumLoads(), loads);
            EXPECT_EQ (eq.bandTypes[0].load(), band);
            list.runMessageThreadChanges();
            EXPECT_EQ (reverb.getResponseIndex(), latest);
            EXPECT_EQ (reverb.getNumLoads(), loads + 1) << "one build for the latest value";
            EXPECT_EQ (eq.bandTypes[0].load(), (int) bandValue);
        }
    }
}

// The microphone mix: one microphone scales both channels; the second
// microphone (sound mode 0 without doubling, with a rack) adds a delayed
// copy of the right channel on the right and takes it from the left.
TEST (SoundMode, OneOrTwoMicrophonesByModeAndDoubling)
{
    RackRig rig;
    ASSERT_NE (rig.configurator, nullptr);
    auto& list = rig.list();
    const struct
    {
        float doubling, soundMode;
        bool withRack, twoMicrophones;
    } cases[] = {
        { 0.0f, 1.0f, true, false },
        { 1.0f, 0.0f, true, false },
        { 0.0f, 0.0f, false, false },
        { 0.0f, 0.0f, true, true },
    };
    const int n = 512;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("doubling ") + juce::String (c.doubling) + ", mode " + juce::String (c.soundMode)
                      + (c.withRack ? ", rack" : ", no rack"));
        list.setParameter (QNGRow::mDoublingTog, c.doubling);
        list.setParameter (QNGRow::soundMode, c.soundMode);
        rig.rack->reInit (rig.processor->getInstrument().sampleRate);
        const float m1 = list.getParameter (QNGRow::mMic1Vol);

        std::vector<std::vector<std::vector<float>>> layers (1, std::vector<std::vector<float>> (2, std::vector<float> ((size_t) n)));
        for (int f = 0; f < n; ++f)
            layers[0][0][(size_t) f] = layers[0][1][(size_t) f] = std::sin (0.05f * (float) f);
        const auto input = layers[0][0];
        rig.configurator->configSoundMode (layers, n, c.withRack ? rig.rack : nullptr, 0);

        const auto& left = layers[0][0];
        const auto& right = layers[0][1];
        float difference = 0.0f;
        for (int f = 0; f < n; ++f)
        {
            // The second microphone cancels in the sum of the channels.
            EXPECT_NEAR (left[(size_t) f] + right[(size_t) f], 2.0f * input[(size_t) f] * m1, 1.0e-5f) << f;
            difference = std::max (difference, std::abs (right[(size_t) f] - left[(size_t) f]));
        }
        if (c.twoMicrophones)
        {
            // Silent for the 2 ms of the second microphone's delay, then a stereo image.
            for (int f = 0; f < 88; ++f)
                EXPECT_NEAR (right[(size_t) f] - left[(size_t) f], 0.0f, 1.0e-6f) << f;
            EXPECT_GT (difference, 0.01f);
        }
        else
        {
            EXPECT_EQ (difference, 0.0f);
        }
    }
}

// A change of a microphone gain ramps over 0.1 s instead of stepping.
TEST (SoundMode, MicrophoneGainsRampWithoutSteps)
{
    RackRig rig;
    ASSERT_NE (rig.configurator, nullptr);
    auto& list = rig.list();
    const int rampFrames = (int) (0.1 * rig.processor->getInstrument().sampleRate);

    for (float mode : { 1.0f, 0.0f })
    {
        SCOPED_TRACE (mode == 0.0f ? "two microphones" : "one microphone");
        list.setParameter (QNGRow::mDoublingTog, 0.0f);
        list.setParameter (QNGRow::soundMode, mode);
        list.setParameter (QNGRow::mMic1Vol, 1.0f);
        list.setParameter (QNGRow::mMic2Vol, 1.0f);
        rig.rack->reInit (rig.processor->getInstrument().sampleRate);
        const int block = 256;
        auto render = [&] (std::vector<float>* left, std::vector<float>* right)
        {
            std::vector<std::vector<std::vector<float>>> layers (1, std::vector<std::vector<float>> (2, std::vector<float> ((size_t) block, 0.5f)));
            rig.configurator->configSoundMode (layers, block, rig.rack, 0);
            if (left != nullptr)
            {
                left->insert (left->end(), layers[0][0].begin(), layers[0][0].end());
                right->insert (right->end(), layers[0][1].begin(), layers[0][1].end());
            }
        };
        // Earlier gains ramp to these first.
        for (int done = 0; done < 2 * rampFrames; done += block)
            render (nullptr, nullptr);

        // A constant signal through blocks of 256 frames, gains changed after the first.
        std::vector<float> left, right;
        for (int b = 0; b * block < rampFrames + 4 * block; ++b)
        {
            if (b == 1)
            {
                list.setParameter (QNGRow::mMic1Vol, 0.25f);
                list.setParameter (QNGRow::mMic2Vol, 2.0f);
            }
            render (&left, &right);
        }

        // A step would move the output by 0.375 in one frame; the ramp moves it
        // by well under a thousandth per frame.
        float largestStep = 0.0f;
        for (const auto* channel : { &left, &right })
            for (size_t f = (size_t) block + 200; f < channel->size(); ++f)
                largestStep = std::max (largestStep, std::abs ((*channel)[f] - (*channel)[f - 1]));
        EXPECT_LT (largestStep, 1.0e-3f);
        // The first microphone's level is the mean of the channels.
        EXPECT_NEAR (0.5f * (left[(size_t) block - 1] + right[(size_t) block - 1]), 0.5f, 1.0e-5f);
        EXPECT_NEAR (0.5f * (left.back() + right.back()), 0.5f * 0.25f, 1.0e-5f);
        EXPECT_GT (std::abs (0.5f * (left[(size_t) block + 100] + right[(size_t) block + 100]) - 0.5f), 1.0e-3f)
            << "the ramp starts with the change";
    }
}
