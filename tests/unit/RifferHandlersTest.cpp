/*
 * Checks that parameter rows set on a whole processor end up as state in its riffer, and that a
 * stored default riff is picked up when a processor is built. Each test clears the temporary root
 * before building its processor and reaches the riffer through the live parameters. Settings rows
 * are read back straight after setParameter, while starts and stops are read after a rendered
 * block. The default-riff test renders nothing, because its results are there once the constructor
 * returns.
 */
#include <gtest/gtest.h>

#include "PluginProcessor.h"
#include "QNERiffer.h"
#include "QNRiffFile.h"
#include "TempRoot.h"

namespace
{
    /** Renders one block, so that changes made outside the callback reach the engine.
        The callback lock is held as the plug-in wrapper holds it. */
    void rifferHandlersBlock (OrvoAudioProcessor& p)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        const juce::ScopedLock sl (p.getCallbackLock());
        p.processBlock (buffer, midi);
    }
}

TEST (RifferHandlers, SettingsRowsReachTheRiffer)
{
    TempRoot::clear();
    OrvoAudioProcessor p;
    auto& params = p.getParameterList();
    auto* riffer = params.live().riffer;
    ASSERT_NE (riffer, nullptr);

    // Start values: the table's defaults.
    EXPECT_EQ (riffer->insertVelocity.load(), 80);
    EXPECT_EQ (riffer->velocityProportion.load(), 100);

    // The expected value is kept apart from the one set because some rows don't pass it through: 4
    // on rVelProp reads back as 50, and 2 on rDuration as 30.
    struct Row { QNGRow index; float value; std::function<int()> read; int expected; };
    const Row rows[] = {
        { QNGRow::rMetronome, 0.0f, [riffer] { return (int) riffer->metronomeOn.load(); }, 0 },
        { QNGRow::rSwing, 40.0f, [riffer] { return riffer->swing.load(); }, 40 },
        { QNGRow::rVelHum, 12.0f, [riffer] { return riffer->velocityHumanise.load(); }, 12 },
        { QNGRow::rVelProp, 4.0f, [riffer] { return riffer->velocityProportion.load(); }, 50 },
        { QNGRow::rInsertVel, 99.0f, [riffer] { return riffer->insertVelocity.load(); }, 99 },
        { QNGRow::rDuration, 2.0f, [riffer] { return riffer->durationProportion.load(); }, 30 },
        { QNGRow::rMetronomeVel, 33.0f, [riffer] { return riffer->metronomeVelocity.load(); }, 33 },
    };

    for (const auto& r : rows)
    {
        params.setParameter (r.index, r.value);
        EXPECT_EQ (r.read(), r.expected) << "row " << r.index;
    }

    // Host sync: the grid comes from the riff, the unit from the tempo rule.
    params.live().riff.timeSignature = 1;
    // These fields are written without telling the riffer; the grid is read back only after the
    // sync row is set below.
    params.live().riff.quantize = 3;
    params.live().riff.tempo = 60;
    params.setParameter (QNGRow::rSyncToggle, 0.0f);
    EXPECT_EQ (riffer->measureSteps.load(), 12);
    EXPECT_EQ (riffer->stepTicks.load(), 240);
    // With sync off the unit is the host tempo over the riff's 60, so 120 bpm would give 2.0.
    EXPECT_DOUBLE_EQ (riffer->unit, params.bpm.load() / 60.0);
    params.setParameter (QNGRow::rSyncToggle, 1.0f);
    EXPECT_DOUBLE_EQ (riffer->unit, 1.0);
}

TEST (RifferHandlers, PlayToggleFollowsTheRiffer)
{
    TempRoot::clear();
    OrvoAudioProcessor p;
    auto& params = p.getParameterList();
    auto* riffer = params.live().riffer;

    // Not prepared: the toggle does nothing to the engine.
    params.setParameter (QNGRow::rPlayToggle, 1.0f);
    EXPECT_FALSE (riffer->active);

    p.prepareToPlay (48000.0, 256);
    // Set before the start, so that 2 is the mode to be given back when the riffer stops.
    params.setParameter (QNGRow::playMode, 2.0f);
    params.setParameter (QNGRow::rPlayToggle, 1.0f);
    rifferHandlersBlock (p);
    EXPECT_TRUE (riffer->active);
    EXPECT_GT (params.getParameter (QNGRow::rPlayToggle), 0.5f);
    ASSERT_NE (riffer->getPlayingRiff(), nullptr);
    EXPECT_FALSE (riffer->getPlayingRiff()->noteLists[5].isEmpty());   // the built-in riff

    // Moves the mode away from 2 while the riffer runs; otherwise the check after the stop would
    // pass even if nothing was restored.
    params.setParameter (QNGRow::playMode, 0.0f);
    params.setParameter (QNGRow::rPlayToggle, 0.0f);
    rifferHandlersBlock (p);
    EXPECT_FALSE (riffer->active);
    EXPECT_LT (params.getParameter (QNGRow::rPlayToggle), 0.5f);
    EXPECT_EQ ((int) params.getParameter (QNGRow::playMode), 2);     // play mode given back

    // The sequencer's play toggle stops the riffer.
    params.setParameter (QNGRow::rPlayToggle, 1.0f);
    rifferHandlersBlock (p);
    ASSERT_TRUE (riffer->active);
    params.setParameter (QNGRow::sSeqPlayTog, 1.0f);
    rifferHandlersBlock (p);
    EXPECT_FALSE (riffer->active);
    EXPECT_LT (params.getParameter (QNGRow::rPlayToggle), 0.5f);
}

TEST (RifferHandlers, DefaultRiffFileIsLoadedAtStartUp)
{
    TempRoot::clear();
    QNRiff stored;
    {
        OrvoAudioProcessor first;
        // Copied out because the processor that owns the default riff ends with this scope.
        stored = first.getParameterList().live().defaultRiff;
    }

    // A default riff file with one FX note in 3/4.
    QNRiff riff (stored);
    // Three-four time gives 12 steps a measure, so the two measures set next make the 24 total
    // steps expected below.
    riff.timeSignature = 1;
    riff.measures = 2;
    auto* n = riff.noteLists[QNRiff::fxList].add (new QNRiffNote());
    n->kind = 1;
    n->string = 6;
    n->velocity = 90;
    n->articulation = 3;
    ASSERT_TRUE (QNRiffFile::saveRiff (riff).wasOk());

    OrvoAudioProcessor p;
    auto& params = p.getParameterList();
    EXPECT_EQ (params.live().riff.noteLists[QNRiff::fxList].size(), 1);
    // The built-in riff has notes in this list, so finding it empty shows that the file replaced
    // that riff rather than adding to it.
    EXPECT_TRUE (params.live().riff.noteLists[5].isEmpty());
    EXPECT_EQ (params.live().riffer->measureSteps.load(), 12);
    EXPECT_EQ (params.live().riffer->totalSteps.load(), 24);
    EXPECT_EQ (params.live().riffer->getHistorySize(), 1);
    EXPECT_TRUE (params.live().riff.saved);

    // A broken default file leaves the built-in riff and says nothing fatal.
    QNRiffFile::getRiffFile (stored).replaceWithText ("<Riff Measures=\"0\"/>");
    // A new processor is needed here, as the default file is read during construction.
    OrvoAudioProcessor q;
    EXPECT_FALSE (q.getParameterList().live().riff.noteLists[5].isEmpty());
}
