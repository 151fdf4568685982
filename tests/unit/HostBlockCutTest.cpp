#include <gtest/gtest.h>

#include "HostBlockCut.h"

#include <vector>

// A block never carries more events than the plug-in's side takes: it ends before
// the frame whose events would not fit; only a larger crowd at one frame takes
// one frame, and the rest follow at the next block's start.
TEST (HostBlockCut, ABlockEndsBeforeTheEventsThatWouldNotFit)
{
    const std::vector<int64_t> frames { 0, 0, 0, 5, 5, 9, 20, 20, 20, 20 };
    const struct
    {
        size_t next;
        int64_t start, wanted;
        size_t maxEvents;
        int64_t frames;
        size_t end;
    } cases[] = {
        { 0, 0, 16, 8, 16, 6 },  // everything due fits
        { 0, 0, 16, 4, 5, 3 },   // frame 5's pair would not fit: the block ends at 5
        { 0, 0, 16, 5, 9, 5 },   // ends at 9, with both of frame 5's events
        { 3, 5, 16, 2, 4, 5 },   // from frame 5: frame 9 would be the third
        { 0, 0, 16, 2, 1, 2 },   // three at frame 0: one frame with two, the third late
        { 2, 1, 16, 2, 4, 3 },   // that late one opens the next block, ahead of frame 5
        { 6, 20, 4, 3, 1, 9 },   // four at the last frame, three fit
        { 10, 21, 8, 3, 8, 10 }, // no events left
    };
    for (const auto& c : cases)
    {
        const auto cut = HostBlockCut::next (frames, c.next, c.start, c.wanted, c.maxEvents);
        EXPECT_EQ (cut.frames, c.frames) << "from event " << c.next << " at frame " << c.start;
        EXPECT_EQ (cut.end, c.end) << "from event " << c.next << " at frame " << c.start;
    }
}
