#include <gtest/gtest.h>

#include "EngineRig.h"
#include "support/TestClock.h"

#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace
{
struct OfflineStreaming : ::testing::Test
{
    static void SetUpTestSuite() { ASSERT_EQ (loadEngineSines ("E_sines", true, 4096), 0); }
    static void TearDownTestSuite() { QNSamplePool::getInstance()->removeDB ("E_sines"); }
    void TearDown() override
    {
        QNDSHelper::offlineStallLimitMs_ = QNDSHelper::defaultOfflineStallLimitMs;
        QNDSHelper::passDelayMs_ = 0;
        QNDSHelper::start();
    }
};

constexpr int hungUntilTheEnd = -1;

struct Render
{
    std::vector<float> left;
    int timeouts = 0;
    int stalls = 0; // waits that ran into the stall limit
    double seconds = 0.0;
};

/** Three streamed notes rendered offline with small half-buffers (many segments). When
    stallMs > 0 the disk thread is kept from serving anything for that long from the
    render's start (a loaded machine, a slow disk), when it is hungUntilTheEnd until the
    render has returned (a hung read); stopThread ends it. */
Render renderStreamed (int stallMs, bool stopThread = false)
{
    EngineRig rig (true, 256, 8, 48000.0f);
    rig.noteOn (69, 100);
    rig.noteOn (45, 90, 100);
    rig.noteOn (57, 70, 900);
    if (stopThread)
        QNDSHelper::stop();

    std::promise<void> holding, rendered;
    std::thread stall;
    if (stallMs != 0)
    {
        stall = std::thread ([&]
                             {
                                 const std::lock_guard<std::recursive_mutex> g (QNDSHelper::getLock());
                                 holding.set_value();
                                 if (stallMs > 0)
                                     std::this_thread::sleep_for (std::chrono::milliseconds (stallMs));
                                 else
                                     rendered.get_future().wait();
                             });
        holding.get_future().wait();
    }
    Render r;
    const int before = QNDSHelper::offlineTimeouts_.load();
    const int stallsBefore = QNDSHelper::offlineStalls_.load();
    const testclock::Stopwatch watch;
    r.left = rig.render (24000, 512);
    r.seconds = watch.elapsedMs() / 1000.0;
    r.timeouts = QNDSHelper::offlineTimeouts_.load() - before;
    r.stalls = QNDSHelper::offlineStalls_.load() - stallsBefore;
    rendered.set_value();
    if (stall.joinable())
        stall.join();
    return r;
}

int firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        if (a[i] != b[i])
            return (int) i;
    return a.size() == b.size() ? -1 : (int) std::min (a.size(), b.size());
}

TEST_F (OfflineStreaming, ASlowDiskThreadDelaysTheRenderButChangesNoSample)
{
    const auto fast = renderStreamed (0);
    ASSERT_GT (peakOf (fast.left, 20000, 24000), 0.1f) << "the notes still sound from disk at the end";
    EXPECT_EQ (fast.timeouts, 0);

    // A thread that serves every pass late, and one held for longer than a short fixed wait would allow.
    QNDSHelper::passDelayMs_ = 20;
    const auto late = renderStreamed (0);
    QNDSHelper::passDelayMs_ = 0;
    const auto held = renderStreamed (6000);
    for (const auto* r : { &late, &held })
    {
        EXPECT_EQ (firstDifference (fast.left, r->left), -1);
        EXPECT_EQ (r->timeouts, 0);
    }
    EXPECT_GT (held.seconds, 5.0) << "the render waited for the data";
}

TEST_F (OfflineStreaming, AHungOrEndedDiskThreadIsCountedAndDoesNotStallEverySegment)
{
    const auto reference = renderStreamed (0);

    // Hung past the stall limit: the render plays on without the data, and says so.
    QNDSHelper::offlineStallLimitMs_ = 300;
    const auto hung = renderStreamed (hungUntilTheEnd);
    EXPECT_GE (hung.timeouts, 1);
    EXPECT_NE (firstDifference (reference.left, hung.left), -1);
    // Once one wait ran into the limit, the others end at once while the thread still serves nothing.
    EXPECT_EQ (hung.stalls, 1);

    // Ended: no wait at all.
    const auto ended = renderStreamed (0, true);
    EXPECT_GE (ended.timeouts, 1);
    EXPECT_NE (firstDifference (reference.left, ended.left), -1);
    EXPECT_EQ (ended.stalls, 0);
}
} // namespace
