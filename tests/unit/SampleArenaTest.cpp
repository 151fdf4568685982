// The sample arena's prefault helpers run beside the thread that fills it.

#include "QNSampleArena.h"
#include "params/QNLargePages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST (SampleArena, PrefaultHelpersLeaveWrittenFramesAlone)
{
    // Filled front to back while three helpers make the pages resident from the same end, then
    // stopped half way and taken over by a smaller load: every value written stays as written.
    constexpr size_t bytes = (size_t) 24 << 20;
    QNSampleArena arena ("db", bytes);
    ASSERT_TRUE (arena.valid());
    arena.startPrefault (3);
    constexpr size_t block = 48 * 1024;
    std::vector<std::int16_t*> blocks;
    for (size_t k = 0; k < bytes / block; ++k)
    {
        auto* p = static_cast<std::int16_t*> (arena.take (block));
        ASSERT_NE (p, nullptr);
        for (size_t i = 0; i < block / 2; i += 97)
            p[i] = (std::int16_t) (k * 7 + i);
        blocks.push_back (p);
    }
    EXPECT_EQ (arena.take (block), nullptr);
    arena.stopPrefault();
    for (size_t k = 0; k < blocks.size(); ++k)
        for (size_t i = 0; i < block / 2; i += 97)
            ASSERT_EQ (blocks[k][i], (std::int16_t) (k * 7 + i)) << k << " " << i;

    arena.startPrefault (2);
    arena.reuse ("other", bytes / 2); // stops the helpers before it unmaps anything
    EXPECT_EQ (arena.getCapacity(), bytes / 2);
    auto* again = static_cast<std::int16_t*> (arena.take (block));
    ASSERT_EQ (again, blocks[0]);
    EXPECT_EQ (again[97], (std::int16_t) 97); // pages kept are not cleared
}

TEST (SampleArena, BlocksFollowEachOtherAtTheAlignment)
{
    // A 16-bit mono head of an odd number of frames with its two extra frames ends half way into a
    // float: the next block starts at the next aligned byte after it, never inside it, and a float
    // block there is aligned for floats.
    QNSampleArena arena ("db", 1 << 20);
    ASSERT_TRUE (arena.valid());
    struct Case
    {
        size_t bytes, expectedSize;
    };
    const Case cases[] = { { 32770, 32772 }, { 4, 4 }, { 32772, 32772 }, { 65546, 65548 }, { 1, 4 } };
    auto* previous = static_cast<char*> (arena.take (0));
    ASSERT_NE (previous, nullptr);
    size_t previousSize = 0;
    for (const auto& c : cases)
    {
        EXPECT_EQ (QNSampleArena::blockSize (c.bytes), c.expectedSize) << c.bytes;
        auto* p = static_cast<char*> (arena.take (c.bytes));
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p, previous + previousSize) << c.bytes;
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (p) % QNSampleArena::alignment, 0u) << c.bytes;
        previous = p;
        previousSize = c.expectedSize;
    }
    EXPECT_EQ (arena.bytesUsed(), (size_t) (32772 + 4 + 32772 + 65548 + 4));
}

TEST (SampleArena, LargeArenasStartOnALargePageAndImpossibleSizesMapNothing)
{
    // A large arena's first bytes lie on a large-page boundary, so that every whole large page of it
    // can be one; a size no system maps (a hostile sample list's sum) gives an invalid arena that
    // hands out nothing, not a short mapping that claims the whole size.
    for (const size_t bytes : { (size_t) 3 << 20, ((size_t) 5 << 20) + 4100, (size_t) 2 << 20 })
    {
        QNSampleArena arena ("db", bytes);
        ASSERT_TRUE (arena.valid()) << bytes;
        auto* first = static_cast<char*> (arena.take (4));
        ASSERT_NE (first, nullptr);
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (first) % QNLargePages::largePageBytes, 0u) << bytes;
        first[bytes - 8] = 1; // the last bytes are mapped
    }
    for (const size_t bytes : { SIZE_MAX, SIZE_MAX - 4096, (size_t) PTRDIFF_MAX })
    {
        QNSampleArena arena ("db", bytes);
        EXPECT_FALSE (arena.valid()) << bytes;
        EXPECT_EQ (arena.take (4), nullptr) << bytes;
    }
}
