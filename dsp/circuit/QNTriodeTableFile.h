#pragma once

#include "interpolator3d_node.h"

#include <memory>

/** The plate-current table file: an int32 0, then per region the marker
    FE FE FE FE, three int32 point counts (cathode, plate, grid), six float32
    bounds (min and max per axis) and the float32 values, cathode outermost and
    grid innermost; all little-endian. Files the cache writes end with a trailer
    that the region reader stops at: "CHK1", int32 version 1, int32 rate,
    float64 port resistances (grid, cathode, plate) and the CRC-32 (zlib) of
    every byte before it.

    Readers parse from memory; the disk is touched by the caller. */
struct QNTriodeTableFile
{
    /** What a cache file is for: its rate and the port resistances it was solved with. */
    struct Trailer
    {
        int rate = 0;
        double Rg = 0.0, Rk = 0.0, Rp = 0.0;
    };

    static constexpr int trailerSize = 4 + 4 + 4 + 3 * 8 + 4;

    /** Regions read the lenient way: until the end of the data or a foreign marker;
        a region with fewer value bytes than its counts ask is dropped and ends the
        reading. Counts are bounded by the bytes left. stopOffset receives where
        reading stopped (at a marker that was not a region's, or at the end). */
    static std::unique_ptr<interpolator3d_node> parseRegions (const void* data, size_t size, size_t* stopOffset = nullptr);

    /** A cache file accepted only when whole: regions that end exactly at a trailer
        matching `expected`, a trailer that ends the data, a matching CRC, every
        count at least 2, and every value finite and <= 0 or exactly 1.0. On any
        fault nullptr, with the reason and byte position in error. */
    static std::unique_ptr<interpolator3d_node> parseCacheFile (const void* data, size_t size, const Trailer& expected,
                                                                juce::String& error);

    /** As above, the regions viewing the values inside `bytes` (kept alive by the
        tree) instead of copying them. */
    static std::unique_ptr<interpolator3d_node> parseCacheFile (std::shared_ptr<const juce::MemoryBlock> bytes,
                                                                const Trailer& expected, juce::String& error);

    /** The largest file `ranges` can give: every region filled, plus the trailer. */
    static juce::int64 maximumFileSize (const std::vector<wdf_variables_ranges_of_triodecc>& ranges);

    /** Appends the trailer for `t` to the file bytes in block. */
    static void appendTrailer (juce::MemoryBlock& block, const Trailer& t);

    /** As above, the regions viewing the values inside `data`, which `owner` keeps alive. */
    static std::unique_ptr<interpolator3d_node> parseCacheFile (const void* data, size_t size, const Trailer& expected,
                                                                juce::String& error,
                                                                const std::shared_ptr<const void>& owner);

private:
    static std::unique_ptr<interpolator3d_node> parseRegions (const void* data, size_t size, size_t* stopOffset,
                                                              const std::shared_ptr<const void>& owner);
};
