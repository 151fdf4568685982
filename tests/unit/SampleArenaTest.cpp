// The sample arena's prefault helpers run beside the thread that fills it; its file mappings.

#include "QNSampleArena.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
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

TEST (SampleArena, MappedRangesStayResidentAndNothingAroundThem)
{
    // A file of 64 pages, its bytes numbered; three ranges made resident (one across a page
    // boundary, one inside a page, one at the end), then the neighbours the kernel mapped with
    // them taken back: exactly the ranges' pages stay resident, and they read as the file.
    const auto page = (size_t) ::sysconf (_SC_PAGESIZE);
    const size_t size = 64 * page;
    char path[] = "/tmp/orvo-arena-XXXXXX";
    const int fd = ::mkstemp (path);
    ASSERT_GE (fd, 0);
    ::unlink (path);
    std::vector<std::uint8_t> bytes (size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = (std::uint8_t) (i * 7 + i / 251);
    ASSERT_EQ (::write (fd, bytes.data(), size), (ssize_t) size);

    QNSampleArena arena ("db", 0);
    EXPECT_EQ (arena.mapFile (&bytes, fd, (int64_t) size + 1), nullptr); // not the size the samples were checked against
    const auto* file = arena.mapFile (&bytes, fd, (int64_t) size);
    ASSERT_NE (file, nullptr);
    EXPECT_EQ (arena.mapFile (&bytes, fd, (int64_t) size), file);
    const std::pair<size_t, size_t> ranges[] = { { 10 * page - 100, 300 }, { 30 * page + 10, 20 }, { 62 * page, 2 * page } };
    for (const auto& [at, n] : ranges)
        ASSERT_TRUE (arena.populate (file + at, n));
    EXPECT_FALSE (arena.populate (file + size - 10, 20)); // outside the mapping
    arena.trimMappings();

    size_t residentKiB = 0;
    {
        std::ifstream smaps ("/proc/self/smaps");
        const auto start = reinterpret_cast<std::uintptr_t> (file);
        std::string line;
        bool inside = false;
        while (std::getline (smaps, line))
        {
            std::uintptr_t from = 0, to = 0;
            if (std::sscanf (line.c_str(), "%" SCNxPTR "-%" SCNxPTR, &from, &to) == 2 && line.find (' ') > line.find ('-'))
                inside = from == start;
            else if (inside && line.rfind ("Rss:", 0) == 0)
                residentKiB = std::stoul (line.substr (4));
        }
    }
    EXPECT_EQ (residentKiB * 1024, 5 * page);
    for (const auto& [at, n] : ranges)
        for (size_t i = at; i < at + n; ++i)
            ASSERT_EQ (file[i], bytes[i]) << i;
    ::close (fd);
}
