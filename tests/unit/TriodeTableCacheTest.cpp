/*
 * Runs the table cache against real folders under a temporary root: a test requests tables, waits
 * for the builder to go idle, then checks the handles, the counters and what lies on disk. A
 * request hands back its handle without waiting for the build, and get() on it is null until a
 * table is published. Every test first clears a folder name of its own, so files from earlier runs
 * or other tests can't affect it.
 */
#include "circuit/Ch3V2a.h"
#include "circuit/QNTriodeTableCache.h"
#include "circuit/QNTriodeTableFile.h"
#include "TempRoot.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    // The last group holds lower bound, upper bound and step for three axes: 1.1 to 4.2 by 0.2,
    // 382 to 387 by 1, -2 to 2 by 0.5. That is under a thousand points, a short build.
    QNTriodeTableCache::Request smallRequest (int rate = 48000)
    {
        return { "test.lktable.dat", rate, { 10.0, 104.03, 93000.0 }, { { 1.1f, 4.2f, 0.2f, 382.0f, 387.0f, 1.0f, -2.0f, 2.0f, 0.5f } } };
    }

    /** A table of millions of points: long enough to be caught mid-build. */
    QNTriodeTableCache::Request bigRequest()
    {
        // 1.7 to 2.1 by 0.01 gives 41 points, 170 to 225 by 0.1 gives 551 and -1 to 1 by 0.01
        // gives 201: about 4.5 million together.
        return { "big.lktable.dat", 44100, { 1.0, 104.85, 93000.0 }, { { 1.7f, 2.1f, 0.01f, 170.0f, 225.0f, 0.1f, -1.0f, 1.0f, 0.01f } } };
    }

    // The path comes back cleared but not created, so a test can tell whether the cache made the
    // folder.
    juce::File freshFolder (const char* name)
    {
        auto f = TempRoot::get().getChildFile (name);
        f.deleteRecursively();
        return f;
    }

    int temporaries (const juce::File& folder)
    {
        return folder.findChildFiles (juce::File::findFiles, true, "*.tmp-*").size();
    }

    // Uses the strict reader with the request's own rate and resistances, so a whole file solved
    // for another circuit counts as invalid too.
    bool validFile (const juce::File& file, const QNTriodeTableCache::Request& r)
    {
        juce::MemoryBlock b;
        juce::String error;
        return file.loadFileAsData (b)
               && QNTriodeTableFile::parseCacheFile (b.getData(), b.getSize(),
                                                    { r.rate, r.portResistances[0], r.portResistances[1], r.portResistances[2] }, error)
                      != nullptr;
    }
} // namespace

TEST (TriodeTableCache, BuildsWritesSharesAndReloadsByRate)
{
    const auto folder = freshFolder ("tables-share");
    const auto r = smallRequest();
    {
        // Scoped so that this cache is gone before the next block: the second one can then get the
        // table from the file alone, not from memory.
        QNTriodeTableCache cache (folder);
        auto first = cache.request (r);
        std::vector<std::shared_ptr<QNTriodeTableHandle>> others;
        for (int n = 0; n < 7; ++n)
            others.push_back (cache.request (r));
        ASSERT_TRUE (cache.waitUntilIdle (20000));
        ASSERT_NE (first->get(), nullptr);
        for (auto& o : others)
            EXPECT_EQ (o.get(), first.get()); // eight holders, one table
        EXPECT_EQ (cache.counters().built, 1);
        EXPECT_EQ (cache.fileFor (r), folder.getChildFile ("48000/test.lktable.dat"));
        EXPECT_TRUE (validFile (cache.fileFor (r), r));
    }
    {
        QNTriodeTableCache cache (folder);
        auto again = cache.request (r);
        auto otherRate = cache.request (smallRequest (44100));
        ASSERT_TRUE (cache.waitUntilIdle (20000));
        EXPECT_NE (again->get(), nullptr);
        EXPECT_NE (otherRate->get(), nullptr);
        EXPECT_EQ (cache.counters().loaded, 1);
        EXPECT_EQ (cache.counters().built, 1); // the other rate is its own file
        EXPECT_TRUE (folder.getChildFile ("44100/test.lktable.dat").existsAsFile());
    }
}

TEST (TriodeTableCache, DamagedOrForeignFilesAreRebuilt)
{
    const auto folder = freshFolder ("tables-damaged");
    const auto r = smallRequest();
    {
        QNTriodeTableCache cache (folder);
        auto h = cache.request (r);
        ASSERT_TRUE (cache.waitUntilIdle (20000));
    }
    const auto file = folder.getChildFile ("48000/test.lktable.dat");
    juce::MemoryBlock good;
    ASSERT_TRUE (file.loadFileAsData (good));

    // Byte 60 is the lowest byte of a stored value, so flipping a bit there leaves a plausible
    // number that a check of the layout alone would miss.
    std::vector<std::function<void (juce::MemoryBlock&)>> damage {
        [] (auto& b) { b.setSize (b.getSize() / 2); },
        [] (auto& b) { b.append ("garbage", 7); },
        [] (auto& b) { static_cast<char*> (b.getData())[60] ^= 4; },
        [] (auto& b) { b.setSize (0); },
    };
    for (size_t d = 0; d < damage.size(); ++d)
    {
        // Damage starts from the good bytes, not the previous round's, and a new cache starts its
        // counters at zero, so built is 1 in every round.
        auto bad = good;
        damage[d](bad);
        ASSERT_TRUE (file.replaceWithData (bad.getData(), bad.getSize()));
        QNTriodeTableCache cache (folder);
        auto h = cache.request (r);
        ASSERT_TRUE (cache.waitUntilIdle (20000));
        EXPECT_NE (h->get(), nullptr) << d;
        EXPECT_EQ (cache.counters().built, 1) << d;
        EXPECT_TRUE (validFile (file, r)) << d;
    }

    // A file solved for other port resistances is not used for this circuit.
    auto other = r;
    // The last round left a valid file for r, so this resistance, 94000 against 93000, is the one
    // reason to refuse it. Name and rate are unchanged, so the new table replaces the old file.
    other.portResistances[2] = 94000.0;
    QNTriodeTableCache cache (folder);
    auto h = cache.request (other);
    ASSERT_TRUE (cache.waitUntilIdle (20000));
    EXPECT_EQ (cache.counters().built, 1);
    EXPECT_TRUE (validFile (file, other));
}

TEST (TriodeTableCache, UnwritableFolderBuildsInMemoryOnce)
{
    auto blocker = freshFolder ("tables-blocked");
    // A plain file in the parent's place makes it impossible to create the table folder below it.
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    QNTriodeTableCache cache (blocker.getChildFile ("Table"));
    const auto r = smallRequest();
    auto h = cache.request (r);
    ASSERT_TRUE (cache.waitUntilIdle (20000));
    EXPECT_NE (h->get(), nullptr);
    // With the last handle gone, a table owned by its holders alone would be lost. The cache has
    // to keep what it could not write.
    h.reset();
    auto again = cache.request (r);
    EXPECT_NE (again->get(), nullptr); // at once, from memory
    ASSERT_TRUE (cache.waitUntilIdle (20000));
    EXPECT_EQ (cache.counters().built, 1);
    EXPECT_EQ (cache.counters().written, 0);
}

TEST (TriodeTableCache, TwoBuildersOfOneFileLeaveOneValidFile)
{
    const auto folder = freshFolder ("tables-race");
    const auto r = smallRequest();
    QNTriodeTableCache a (folder), b (folder);
    auto ha = a.request (r);
    auto hb = b.request (r);
    ASSERT_TRUE (a.waitUntilIdle (20000));
    ASSERT_TRUE (b.waitUntilIdle (20000));
    EXPECT_NE (ha->get(), nullptr);
    EXPECT_NE (hb->get(), nullptr);
    EXPECT_TRUE (validFile (a.fileFor (r), r));
    EXPECT_EQ (folder.getChildFile ("48000").getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST (TriodeTableCache, DroppedAndUnloadedBuildsStopAtOnceWithoutLeftovers)
{
    const auto folder = freshFolder ("tables-stop");
    {
        QNTriodeTableCache cache (folder);
        // The returned handle dies at the end of this statement, which is what lets the cache drop
        // the build.
        cache.request (bigRequest()); // nobody holds it
        ASSERT_TRUE (cache.waitUntilIdle (5000));
        EXPECT_EQ (cache.counters().built, 0);
        EXPECT_EQ (cache.counters().dropped, 1);
    }
    std::shared_ptr<QNTriodeTableHandle> held;
    auto cache = std::make_unique<QNTriodeTableCache> (folder);
    held = cache->request (bigRequest());
    // Timing out here shows that the builder is mid-table, which the unload below relies on.
    EXPECT_FALSE (cache->waitUntilIdle (50)); // building
    // The whole table takes the builder far longer: it stops within a row.
    const testclock::Stopwatch unload;
    cache.reset();
    EXPECT_LT (unload.elapsedMs(), 1000.0);
    EXPECT_EQ (held->get(), nullptr);
    EXPECT_EQ (temporaries (folder), 0);
    EXPECT_FALSE (folder.getChildFile ("44100/big.lktable.dat").existsAsFile());
}

TEST (TriodeTableCache, AudioThreadCyclesWhileTheTableIsPublished)
{
    using namespace MesaDouble3CH;
    const auto folder = freshFolder ("tables-audio");
    QNTriodeTableCache cache (folder);
    Ch3V2a stage (48000.0f);
    requestStageTable (cache, stage, "v2a.lktable.dat",
                       { { 2.0f, 3.0f, 0.05f, 384.0f, 386.0f, 0.2f, -1.0f, 1.0f, 0.05f } });
    std::atomic<bool> done { false };
    std::thread audio ([&] {
        float block[64];
        while (! done.load())
        {
            for (int n = 0; n < 64; ++n)
                block[n] = 0.1f * (float) std::sin (n * 0.3);
            stage.process (64, block);
        }
    });
    // Kept and asserted after the join: an ASSERT that returned here would destroy a running
    // std::thread, which ends the process.
    const bool idle = cache.waitUntilIdle (20000);
    done = true;
    audio.join();
    ASSERT_TRUE (idle);
    EXPECT_NE (stage.getSolver().table(), nullptr);
    EXPECT_TRUE (folder.getChildFile ("48000/v2a.lktable.dat").existsAsFile());
}

TEST (TriodeTableCache, OnDemandParksRequestsUntilDemanded)
{
    const auto folder = freshFolder ("tables-on-demand");
    QNTriodeTableCache cache (folder);
    cache.setOnDemand (true);

    // Parked: nothing read, built or counted busy; a slot nobody holds is forgotten.
    auto wanted = cache.request (smallRequest());
    cache.request (smallRequest (44100)).reset();
    EXPECT_TRUE (cache.waitUntilIdle (0));
    EXPECT_EQ (QNTriodeTableCache::cachesBusy(), 0);
    EXPECT_EQ (wanted->get(), nullptr);
    EXPECT_FALSE (folder.exists());

    // From the audio thread: the parked request is served with the next one, which is served at once.
    std::thread audio ([&] { cache.demandFromAudioThread(); });
    // Joined before the next request so that the demand is certain to come first.
    audio.join();
    auto later = cache.request (smallRequest (88200));
    ASSERT_TRUE (cache.waitUntilIdle (20000));
    EXPECT_NE (wanted->get(), nullptr);
    EXPECT_NE (later->get(), nullptr);
    EXPECT_EQ (cache.counters().built, 2);
    EXPECT_FALSE (folder.getChildFile ("44100").exists());

    // From a preparing thread: busy as soon as demand() returns.
    QNTriodeTableCache other (folder);
    other.setOnDemand (true);
    auto parked = other.request (smallRequest (96000));
    EXPECT_TRUE (other.waitUntilIdle (0));
    other.demand();
    // The builder may finish before this line, so busy passes, and so does idle with a table. What
    // fails is idle without one, when a caller would take the wait as done and go on without its
    // table.
    EXPECT_FALSE (other.waitUntilIdle (0) && parked->get() == nullptr);
    ASSERT_TRUE (other.waitUntilIdle (20000));
    EXPECT_NE (parked->get(), nullptr);
}
