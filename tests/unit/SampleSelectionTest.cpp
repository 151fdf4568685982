/*
 * Checks how QNSamplePool chooses a take for a note: by round robin, shared counter, random draw,
 * doubling voice and velocity layer, and how group lookups hold up when databases are loaded and
 * unloaded. The fixture builds one small database and loads it once for the whole suite. Its tests
 * go through helpers that call findSample and reduce the result to a take or layer index, with -1
 * for nothing found. Since the pool is a singleton that keeps its rotation state between calls,
 * SetUp resets that state before each test, and the order of picks within a test matters.
 */
#include <gtest/gtest.h>

#include "QNSamplePool.h"
#include "QNUtility.h"
#include "unit/SampleDBFixture.h"

using namespace sampledb_test;

namespace
{
/** One database: group 82 with note 40 holding three takes, note 45 holding
    three takes, note 50 two takes, note 55 one take, note 60 four layers, note
    62 three layers and note 64 two layers (one take each); group 46 (not
    tunable) with three takes at note 0. */
class SampleSelection : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        TempRoot::clear();
        TestDB db ("T_sel");
        db.group (82, "Sus");
        db.group (46, "Noise");
        int id = 1;
        // Each call creates one cycle group under its own id, so a note with several layers
        // becomes several cycle groups at the same note. Without an explicit right edge the group
        // covers just its own note; note 40 is the exception and reaches up to 43.
        auto takes = [&] (const std::string& g, int note, int count, int layer = 0, int right = -1) {
            db.cycle (id, g == "Sus" ? 82 : 46, note, right < 0 ? note : right, layer);
            // Takes are stored with numbers from 1, while the tests compare info.cycle, which
            // counts from 0: stored take 3 is expected as index 2. Tuning is stored as off; the
            // shared-mode test turns isTunable on in the loaded samples instead.
            for (int t = 1; t <= count; ++t)
                db.sample (g, id, note, t, layer).isTuningEnabled = 0;
            ++id;
        };
        takes ("Sus", 40, 3, 0, 43);
        takes ("Sus", 45, 3);
        takes ("Sus", 50, 2);
        takes ("Sus", 55, 1);
        for (int layer = 0; layer < 4; ++layer)
            takes ("Sus", 60, 1, layer);
        for (int layer = 0; layer < 3; ++layer)
            takes ("Sus", 62, 1, layer);
        for (int layer = 0; layer < 2; ++layer)
            takes ("Sus", 64, 1, layer);
        takes ("Noise", 0, 3);
        ASSERT_EQ (QNSamplePool::getInstance()->addDB (db.finish(), "T_sel", 1000), 0);
    }

    static void TearDownTestSuite() { unloadAll ("T_sel"); }

    void SetUp() override
    {
        pool = QNSamplePool::getInstance();
        // The loaded database outlives each test, so without this reset the first pick would
        // depend on which tests ran before.
        pool->resetCycle();
        shared = 0;
    }

    /** Take index chosen for a note; -1 when nothing is found. */
    int pick (int note, int mode = 0, int group = 82, int velocity = 100, bool doubling = false,
              const QNSample* main = nullptr, int layer = -1)
    {
        QNGroup* found = nullptr;
        auto* s = pool->findSample ("T_sel", group, note, velocity, thresholds, found, mode, shared, doubling, main, layer);
        // Kept so a test can inspect the sample or pass it on as the main take. Every pick
        // overwrites it, with null when nothing is found.
        last = s;
        return s == nullptr ? -1 : s->info.cycle;
    }

    int layerOf (int note, int velocity)
    {
        QNGroup* found = nullptr;
        auto* s = pool->findSample ("T_sel", 82, note, velocity, thresholds, found, 0, shared, false, nullptr, -1);
        return s == nullptr ? -1 : s->info.velLayer;
    }

    QNSamplePool* pool = nullptr;
    // Lower bounds of the louder layers, in descending order; a velocity equal to a threshold
    // already belongs to the softer layer.
    std::vector<int> thresholds { 95, 63, 31 };
    // Counter for mode 1, owned by the caller: findSample both reads and updates it.
    int shared = 0;
    QNSample* last = nullptr;
};

TEST_F (SampleSelection, SeparateRoundRobinsRotateWithThreeTakesAndAlternateWithTwo)
{
    std::vector<int> three, two, one;
    for (int i = 0; i < 10; ++i)
    {
        // The three notes are picked in turn on purpose: the expected sequences hold only if each
        // cycle group keeps its own counter.
        three.push_back (pick (40));
        two.push_back (pick (50));
        one.push_back (pick (55));
    }
    // With three takes each round starts one take later than the round before: 0 1 2, then 1 2 0,
    // then 2 0 1, then 0 again. No take follows itself, even across the border of two rounds.
    EXPECT_EQ (three, (std::vector<int> { 0, 1, 2, 1, 2, 0, 2, 0, 1, 0 }));
    EXPECT_EQ (two, (std::vector<int> { 0, 1, 0, 1, 0, 1, 0, 1, 0, 1 }));
    EXPECT_EQ (one, std::vector<int> (10, 0));

    // After a reset every cycle group starts again with take 0.
    pool->resetCycle();
    EXPECT_EQ (pick (40), 0);
    EXPECT_EQ (pick (50), 0);
}

TEST_F (SampleSelection, SharedModeSharesOneCounterForTunableTakesOnly)
{
    // The flag is set directly on the loaded samples and resetCycle is not what sets it, so it has
    // to be in place before the first pick in mode 1.
    for (auto& g : pool->groups)
        if (g->dbName == "T_sel" && g->groupID == 82)
            for (auto& c : g->cycleGroups)
                for (auto& s : c->samples)
                    s->info.isTunable = true;

    EXPECT_EQ (pick (40, 1), 0);
    // Note 45 has not been played yet, so its own round robin would give 0; getting 1 shows that
    // it continues the count begun by note 40.
    EXPECT_EQ (pick (45, 1), 1);
    EXPECT_EQ (pick (40, 1), 2);
    EXPECT_EQ (shared, 0);

    // A counter left at 3 is beyond the two takes of note 50; the pick falls back to take 0
    // instead of failing.
    shared = 3;
    EXPECT_EQ (pick (50, 1), 0);
    EXPECT_EQ (shared, 0);

    // A cycle group whose first take is not tunable uses its own round robin.
    shared = 1;
    EXPECT_EQ (pick (0, 1, 46), 0);
    EXPECT_EQ (pick (0, 1, 46), 1);
    EXPECT_EQ (shared, 1);
}

TEST_F (SampleSelection, RandomModeNeverRepeatsATake)
{
    // A fixed starting state makes the random draws the same on every run.
    QNUtility::setRandomState (QNUtility::initialRandomState);
    int previous = pick (40, 2);
    for (int i = 0; i < 50; ++i)
    {
        const int next = pick (40, 2);
        EXPECT_NE (next, previous);
        previous = next;
    }
    // With two takes, ruling out the previous one leaves a single choice, so random mode
    // alternates, here starting with 1 after the reset. A single take has to repeat.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (pick (50, 2), i % 2 == 0 ? 1 : 0);
    EXPECT_EQ (pick (55, 2), 0);
}

TEST_F (SampleSelection, DoublingVoiceFollowsTheMainTake)
{
    EXPECT_EQ (pick (40), 0);
    // Saved now because the next pick replaces last.
    auto* main = last;
    EXPECT_EQ (pick (40, 0, 82, 100, true, main), 2);
    EXPECT_EQ (pick (40, 0, 82, 100, true, nullptr), 1); // the next take, counter unchanged
    EXPECT_EQ (pick (40), 1);
    EXPECT_EQ (pick (50), 0);
    EXPECT_EQ (pick (50, 0, 82, 100, true, last), 1);
}

TEST_F (SampleSelection, VelocityLayersByThresholds)
{
    // Each row is note, velocity and expected layer. With three layers the lowest threshold has no
    // layer below it, so velocity 10 stays in layer 2. With two layers only 63 divides them: 80
    // gives layer 0, 63 gives layer 1.
    const std::tuple<int, int, int> cases[] = {
        { 60, 120, 0 }, { 60, 80, 1 }, { 60, 50, 2 }, { 60, 10, 3 }, // four layers
        { 62, 120, 0 }, { 62, 80, 1 }, { 62, 50, 2 }, { 62, 10, 2 }, // three layers
        { 64, 80, 0 },  { 64, 63, 1 }, { 64, 10, 1 },                // two layers: the second threshold
        { 55, 10, 0 },                                               // one layer
    };
    for (auto [note, velocity, layer] : cases)
        EXPECT_EQ (layerOf (note, velocity), layer) << note << " " << velocity;

    // An explicit layer overrides the velocity: 120 alone would select layer 0.
    EXPECT_EQ (pick (60, 0, 82, 120, false, nullptr, 3), 0);
    EXPECT_EQ (last->info.velLayer, 3);
}

TEST_F (SampleSelection, NothingIsFoundOutsideTheCycleGroupsStarts)
{
    QNGroup* found = nullptr;
    // Note 41 lies within the range 40 to 43, yet findSample matches only the note at which a
    // cycle group starts.
    EXPECT_EQ (pool->findSample ("T_sel", 82, 41, 100, thresholds, found, 0, shared, false, nullptr, -1), nullptr);
    EXPECT_NE (found, nullptr); // the group is reported even when no take is
    // Cleared so that the check below cannot see the group reported by the previous call.
    found = nullptr;
    EXPECT_EQ (pool->findSample ("T_sel", 81, 40, 100, thresholds, found, 0, shared, false, nullptr, -1), nullptr);
    EXPECT_EQ (found, nullptr);
    EXPECT_EQ (pool->findSample ("T_other", 82, 40, 100, thresholds, found, 0, shared, false, nullptr, -1), nullptr);
    EXPECT_EQ (pick (60, 0, 82, 100, false, nullptr, 7), -1);

    // getSample finds a take anywhere in its cycle group's range.
    int note = 42, layer = 0;
    auto* s = pool->getSample ("T_sel", "Sus", note, layer, 2);
    ASSERT_NE (s, nullptr);
    EXPECT_EQ (s->info.rootNote, 40);
    // Take indices start at 0, so 2 is the last of three takes and 3 finds nothing.
    EXPECT_EQ (pool->getSample ("T_sel", "Sus", note, layer, 3), nullptr);
    EXPECT_EQ (pool->getSample ("T_sel", "Missing", note, layer, 0), nullptr);
}

// A DatabaseRef is kept by the caller across calls, so findGroup must notice when the set of
// loaded databases has changed. Lookup by name serves as the independent answer to compare with.
TEST (SampleGroupIndex, AKeptReferenceFollowsDatabasesThatComeAndGo)
{
    auto build = [] (const std::string& name)
    {
        TestDB db (name, "index");
        db.group (82, "Sus");
        db.cycle (1, 82, 40, 40, 0);
        db.sample ("Sus", 1, 40, 1, 0);
        return db.finish();
    };
    auto* pool = QNSamplePool::getInstance();
    const auto fileA = build ("T_refA"), fileB = build ("T_refB");
    ASSERT_EQ (pool->addDB (fileA, "T_refA", 1000), 0);
    ASSERT_EQ (pool->addDB (fileB, "T_refB", 1000), 0);

    QNSamplePool::DatabaseRef refA, refB;
    EXPECT_EQ (pool->findGroup (refA, "T_refA", 82), pool->getGroupByName ("T_refA", "Sus"));
    EXPECT_EQ (pool->findGroup (refB, "T_refB", 82), pool->getGroupByName ("T_refB", "Sus"));
    EXPECT_EQ (pool->findGroup (refA, "T_refA", 81), nullptr);

    // B moves up when A goes: neither reference may point at the other's groups.
    pool->removeDB ("T_refA");
    EXPECT_EQ (pool->findGroup (refA, "T_refA", 82), nullptr);
    EXPECT_EQ (pool->findGroup (refB, "T_refB", 82), pool->getGroupByName ("T_refB", "Sus"));

    ASSERT_EQ (pool->addDB (fileA, "T_refA", 1000), 0);
    EXPECT_EQ (pool->findGroup (refA, "T_refA", 82), pool->getGroupByName ("T_refA", "Sus"));
    // The comparison above would also hold if both lookups returned null, so this confirms that
    // the group is really found again through the old reference.
    EXPECT_NE (pool->findGroup (refA, "T_refA", 82), nullptr);
    unloadAll ("T_refA");
    unloadAll ("T_refB");
}
} // namespace
