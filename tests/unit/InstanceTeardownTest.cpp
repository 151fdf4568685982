#include <gtest/gtest.h>

#include "ORVODatabaseGenerator.h"
#include "PluginProcessor.h"
#include "QNDSHelper.h"
#include "QNProperty.h"
#include "QNSamplePool.h"
#include "SettingsInstall.h"
#include "support/SineInstall.h"
#include "TempRoot.h"

// Instances that play, load and go in any order leave nothing of theirs in
// the process-wide pool once the last one is gone.
TEST (InstanceTeardown, TheLastInstanceLeavesThePoolEmpty)
{
    const auto folder = installFreshSines ("teardown-sines", { "ORVOBg", "ORVONk" }, { 45, 57, 69 }, 0.5);
    ASSERT_TRUE (folder.isDirectory());

    auto* pool = QNSamplePool::getInstance();
    {
        std::vector<std::unique_ptr<OrvoAudioProcessor>> instances;
        for (int i = 0; i < 8; ++i)
            instances.push_back (std::make_unique<OrvoAudioProcessor>());
        juce::AudioBuffer<float> buffer (2, 256);
        for (auto& p : instances)
        {
            p->waitForLoad();
            ASSERT_EQ (p->getLoadStatus(), "Success");
            p->prepareToPlay (48000.0, 256);
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100), 0);
            p->processBlock (buffer, midi);
        }
        // Some switch pickups; one goes while its load runs.
        instances[2]->changeDB ("ORVONk", true);
        instances[5]->changeDB ("ORVONk", true);
        instances[5].reset();
        for (int i : { 0, 7, 3, 1, 6, 2, 4 })
        {
            ASSERT_FALSE (pool->dbInfos.empty());
            instances[(size_t) i].reset();
        }
    }
    EXPECT_TRUE (pool->dbInfos.empty());
    EXPECT_TRUE (pool->groups.empty());
    EXPECT_TRUE (pool->files.empty());
    EXPECT_FALSE (QNDSHelper::isRunning());
    removeSampleSettings();
}

// A load stopped half way leaves the pool as it was.
TEST (InstanceTeardown, AStoppedLoadLeavesNothingBehind)
{
    TempRoot::clear();
    const auto folder = TempRoot::get().getChildFile ("stopped-sines");
    ASSERT_TRUE (folder.createDirectory());
    ORVODatabaseGenerator::generateSines (folder, "ORVOBg", { 45, 50, 57, 62, 69, 74 }, 0.2);

    auto* pool = QNSamplePool::getInstance();
    const auto groupsBefore = pool->groups.size();
    const auto filesBefore = pool->files.size();
    int asked = 0;
    QNSamplePool::LoadContext context;
    context.instDir = folder.getFullPathName();
    context.cancelled = [&asked] { return ++asked > 3; };
    const auto config = folder.getChildFile ("ORVOBg_DBConfig.cf").getFullPathName();
    EXPECT_EQ (pool->addDB (config, "ORVOBg", 1024, context), QNSamplePool::loadCancelled);
    EXPECT_EQ (asked, 4);
    EXPECT_EQ (pool->groups.size(), groupsBefore);
    EXPECT_EQ (pool->files.size(), filesBefore);
    EXPECT_TRUE (pool->dbInfos.empty());

    context.cancelled = nullptr;
    ASSERT_EQ (pool->addDB (config, "ORVOBg", 1024, context), QNSamplePool::loadOK);
    pool->removeDB ("ORVOBg");
    EXPECT_TRUE (pool->dbInfos.empty());
}
