/*
 * Checks the triode tables from bytes to sound: table files built in memory are parsed into a tree
 * of regions, points are looked up in it through a cursor that remembers where the last one was
 * found, and a stage runs with and without a table. Two readers are covered, a lenient one that
 * keeps the whole regions it can read and a strict one that also demands a matching trailer. The
 * recurring rule is that a carried cursor is a mere shortcut: it must hit or miss as a fresh one
 * does, with the same value unless the two use different cells at a shared border.
 */
#include "circuit/Ch1V1a.h"
#include "circuit/QNTriodeTableFile.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cmath>

namespace
{
    /** A table file in memory: header, then regions of given counts, bounds and values. */
    struct FileBuilder
    {
        juce::MemoryOutputStream os;
        FileBuilder() { os.writeInt (0); }
        // Marker, counts and bounds take 4 + 12 + 24 = 40 bytes, then come 4 per value with k
        // running fastest. The callback gets indices, not coordinates. Returning the builder lets
        // regions be chained.
        FileBuilder& region (std::array<int, 3> n, std::array<float, 6> bounds, const std::function<float (int, int, int)>& v)
        {
            os.writeInt ((int) 0xfefefefe);
            for (int c : n)
                os.writeInt (c);
            for (float b : bounds)
                os.writeFloat (b);
            for (int i = 0; i < n[0]; ++i)
                for (int j = 0; j < n[1]; ++j)
                    for (int k = 0; k < n[2]; ++k)
                        os.writeFloat (v (i, j, k));
            return *this;
        }
        juce::MemoryBlock block() const { return os.getMemoryBlock(); }
    };

    float zero (int, int, int) { return 0.0f; }

    /** Three grid regions side by side (as the high-gain stages have) over
        bounds that are not exact in single precision; the value at (i, j, k)
        is i + 10 j + 100 k. */
    std::unique_ptr<interpolator3d_node> threeGridRegions()
    {
        // A value names its point within a region: 213 is i = 3, j = 1, k = 2. The regions share
        // bounds on the third axis but not steps: 20 / 8 = 2.5, then 4 / 16 = 0.25, then 2.7 / 3 =
        // 0.9.
        auto v = [] (int i, int j, int k) { return (float) (i + 10 * j + 100 * k); };
        auto bytes = FileBuilder().region ({ 5, 6, 9 }, { 1.1f, 4.2f, 382.0f, 387.0f, -22.0f, -2.0f }, v)
                         .region ({ 5, 6, 17 }, { 1.1f, 4.2f, 382.0f, 387.0f, -2.0f, 2.0f }, v)
                         .region ({ 5, 6, 4 }, { 1.1f, 4.2f, 382.0f, 387.0f, 2.0f, 4.7f }, v)
                         .block();
        return QNTriodeTableFile::parseRegions (bytes.getData(), bytes.getSize());
    }

    // The last four bytes hold the checksum of everything before them. Renewing it after a change
    // lets the change get past the checksum, so a test reaches the checks behind it. The block
    // must hold at least four bytes, or the length wraps round.
    void rewriteCrc (juce::MemoryBlock& b)
    {
        const auto crc = (juce::uint32) crc32 (0L, static_cast<const Bytef*> (b.getData()), (uInt) (b.getSize() - 4));
        juce::ByteOrder::littleEndianInt (static_cast<char*> (b.getData()) + b.getSize() - 4);
        std::memcpy (static_cast<char*> (b.getData()) + b.getSize() - 4, &crc, 4);
    }
} // namespace

TEST (TriodeTables, RegionReaderEdgeCases)
{
    // A header without regions gives an empty tree, not a null pointer.
    const auto headerOnly = FileBuilder().block();
    EXPECT_TRUE (QNTriodeTableFile::parseRegions (headerOnly.getData(), headerOnly.getSize())->empty());

    const auto one = FileBuilder().region ({ 2, 2, 2 }, { 0, 1, 0, 1, 0, 1 }, zero).block();
    // 4 bytes of header, 40 of marker, counts and bounds, and 8 values of 4 bytes: 4 + 40 + 32 =
    // 76.
    EXPECT_EQ (one.getSize(), 76u);
    EXPECT_EQ (QNTriodeTableFile::parseRegions (one.getData(), one.getSize())->regionCount(), 1);

    auto two = FileBuilder().region ({ 2, 2, 2 }, { 0, 1, 0, 1, 0, 1 }, zero).region ({ 2, 2, 2 }, { 0, 1, 0, 1, 1, 2 }, zero).block();
    size_t stop = 0;
    // Three bytes short, the second region is dropped as a whole, and stop reports where the last
    // complete one ended, at byte 76.
    auto cut = QNTriodeTableFile::parseRegions (two.getData(), two.getSize() - 3, &stop);
    EXPECT_EQ (cut->regionCount(), 1);
    EXPECT_EQ (stop, 76u);

    // The same bounds twice: one region, the later values.
    auto twice = FileBuilder().region ({ 2, 2, 2 }, { 0, 1, 0, 1, 0, 1 }, zero)
                     .region ({ 2, 2, 2 }, { 0, 1, 0, 1, 0, 1 }, [] (int, int, int) { return -1.0f; })
                     .block();
    auto tree = QNTriodeTableFile::parseRegions (twice.getData(), twice.getSize());
    EXPECT_EQ (tree->regionCount(), 1);
    EXPECT_EQ (tree->find (0.5f, 0.5f, 0.5f)->values[0], -1.0f);

    // Counts far beyond the bytes present are refused before anything is allocated.
    auto absurd = FileBuilder().region ({ 2, 2, 2 }, { 0, 1, 0, 1, 0, 1 }, zero).block();
    // Three counts of 2^30 multiply to 2^90, which wraps to 0 even in 64 bits, so a size check on
    // the plain product would let them through. They overwrite the counts at byte 8, after header
    // and marker.
    const int huge = 0x40000000;
    for (int a = 0; a < 3; ++a)
        std::memcpy (static_cast<char*> (absurd.getData()) + 8 + 4 * a, &huge, 4);
    EXPECT_TRUE (QNTriodeTableFile::parseRegions (absurd.getData(), absurd.getSize())->empty());
}

TEST (TriodeTables, TrilinearLookUpIsExactOnLinearDataAndBordersGoToTheSolver)
{
    // Linear along each axis, so trilinear interpolation gives it back exactly but for rounding.
    // Values reach about 0.007 in size, where single-precision storage costs a few 1e-10; hence
    // the tolerance of 1e-9 below.
    auto f = [] (double k, double p, double g) { return -0.001 * (1.0 + 0.5 * k + 0.01 * p - 2.0 * g); };
    const std::array<float, 6> b { 1.5f, 2.1f, 210.0f, 275.0f, -1.0f, 1.0f };
    const std::array<int, 3> n { 7, 14, 21 };
    // Coordinate of point i on axis a, worked out in single precision from bounds and count. On
    // axis 1 the step is (275 - 210) / 13 = 5, so point 3 lies at 225.
    auto axis = [&] (int a, int i) { return b[(size_t) (2 * a)] + (float) i * ((b[(size_t) (2 * a + 1)] - b[(size_t) (2 * a)]) / (float) (n[(size_t) a] - 1)); };
    auto bytes = FileBuilder().region (n, b, [&] (int i, int j, int k) { return (float) f (axis (0, i), axis (1, j), axis (2, k)); })
                     .region ({ 7, 14, 3 }, { 1.5f, 2.1f, 210.0f, 275.0f, 1.0f, 3.0f }, zero)
                     .block();
    auto tree = QNTriodeTableFile::parseRegions (bytes.getData(), bytes.getSize());
    ASSERT_EQ (tree->regionCount(), 2);

    QNTriodeTableCursor cursor;
    juce::Random r (7);
    for (int t = 0; t < 200; ++t)
    {
        // The ranges stop short of the region's bounds, for example 1.51 to 2.09 within 1.5 to
        // 2.1, because a point on a border is refused. The fixed seed gives the same points on
        // every run.
        const double k = 1.51 + 0.58 * r.nextDouble(), p = 210.5 + 64.0 * r.nextDouble(), g = -0.99 + 1.98 * r.nextDouble();
        double i = 0.0;
        ASSERT_TRUE (tree->lookup (k, p, g, cursor, i));
        EXPECT_NEAR (i, f (k, p, g), 1e-9);
    }
    double i = 0.0;
    EXPECT_FALSE (tree->lookup (1.8, 240.0, 1.0, cursor, i));  // on the border of the two grid regions
    EXPECT_FALSE (tree->lookup (1.5, 240.0, 0.0, cursor, i));  // on the outer border
    EXPECT_FALSE (tree->lookup (1.8, 300.0, 0.0, cursor, i));  // outside
    EXPECT_TRUE (tree->lookup (1.8, 240.0, 2.0, cursor, i));

    // A cursor carried from point to point, across both regions and their
    // shared border, answers as a fresh cursor does.
    QNTriodeTableCursor carried;
    for (int t = 0; t < 400; ++t)
    {
        const double k = 1.5 + 0.6 * r.nextDouble(), p = 210.0 + 65.0 * r.nextDouble();
        // Random doubles would hardly ever land on the shared border, so every 50th point is put
        // there.
        const double g = t % 50 == 0 ? 1.0 : -1.0 + 4.0 * r.nextDouble();
        QNTriodeTableCursor fresh;
        // Both start from the same value, so the comparison below also holds after a miss that
        // leaves the result unwritten.
        double a = -1.0, b = -1.0;
        ASSERT_EQ (tree->lookup (k, p, g, carried, a), tree->lookup (k, p, g, fresh, b)) << k << " " << p << " " << g;
        ASSERT_EQ (a, b) << k << " " << p << " " << g;
    }
    // A point that drifts as a signal does, mostly within its cell, now and then
    // into the next one along any axis, and across the border between the regions.
    for (int t = 0; t < 2000; ++t)
    {
        // The third coordinate moves by at most 1.5 * 0.003 = 0.0045 a step, against cells 0.1
        // wide in the first region, so most steps stay in their cell. Over the run it swings
        // between -0.5 and 2.5 and so crosses the border at 1.
        const double s = 0.003 * t;
        const double k = 1.8 + 0.25 * std::sin (0.7 * s), p = 242.0 + 30.0 * std::sin (1.3 * s), g = 1.0 + 1.5 * std::sin (s);
        QNTriodeTableCursor fresh;
        double a = -1.0, b = -1.0;
        ASSERT_EQ (tree->lookup (k, p, g, carried, a), tree->lookup (k, p, g, fresh, b)) << k << " " << p << " " << g;
        ASSERT_EQ (a, b) << k << " " << p << " " << g;
    }
}

TEST (TriodeTables, ARegionClaimsExactlyThePointsTheSearchGivesIt)
{
    auto tree = threeGridRegions();
    ASSERT_EQ (tree->regionCount(), 3);
    // One point well inside each region fetches its address, which the checks below compare with
    // what the search returns.
    const triodecc_d3_interpolator* regions[3] = { tree->find (2.0f, 384.0f, -10.0f), tree->find (2.0f, 384.0f, 0.0f),
                                                   tree->find (2.0f, 384.0f, 3.0f) };
    // Every bound, a few single-precision steps and half steps (values between
    // two floats, which round one way or the other) on either side of it.
    auto around = [] (double v)
    {
        std::vector<double> out;
        float f = (float) v;
        // Four steps down and then nine values up cover four floats on either side of the bound
        // and the bound itself, 36 doubles with the half steps.
        for (int s = 0; s < 4; ++s)
            f = std::nextafter (f, -INFINITY);
        for (int s = 0; s < 9; ++s, f = std::nextafter (f, INFINITY))
        {
            const double next = (double) std::nextafter (f, INFINITY);
            out.insert (out.end(), { (double) f, 0.5 * ((double) f + next), std::nextafter (0.5 * ((double) f + next), 0.0),
                                     std::nextafter (0.5 * ((double) f + next), 1e9) });
        }
        return out;
    };
    // 73 x 73 x 147 points, about 783,000. The single inner values (2, 384 and the three on the
    // grid axis) let one axis sit at a bound while the others are well inside; the rest of the
    // combinations reach edges and corners.
    const std::vector<double> cathode[] = { around (1.1), around (4.2), { 2.0 } };
    const std::vector<double> plate[] = { around (382.0), around (387.0), { 384.0 } };
    const std::vector<double> grid[] = { around (-22.0), around (-2.0), around (2.0), around (4.7), { -10.0, 0.0, 3.0 } };
    int claimed = 0, missed = 0;
    for (const auto& ks : cathode)
        for (const auto& ps : plate)
            for (const auto& gs : grid)
                for (double k : ks)
                    for (double p : ps)
                        for (double g : gs)
                        {
                            // The search takes floats while claims() takes the doubles. The two
                            // have to agree on which side of a bound a double falls once rounded,
                            // or a cursor would keep a point that the search gives to a neighbour
                            // or to none.
                            const auto* found = tree->find ((float) k, (float) p, (float) g);
                            (found != nullptr ? claimed : missed) += 1;
                            // When nothing was found, this requires all three regions to refuse
                            // the point; otherwise exactly the one found may claim it.
                            for (const auto* r : regions)
                                ASSERT_EQ (r->claims (k, p, g), r == found) << k << " " << p << " " << g;
                            // A cursor left in each region answers as a fresh one.
                            for (const double from : { -10.0, 0.0, 3.0 })
                            {
                                QNTriodeTableCursor carried, fresh;
                                double a = -1.0, b = -1.0;
                                tree->lookup (2.0, 384.0, from, carried, a);
                                // The first lookup only places the cursor; its result is wiped so
                                // that a miss in the next one compares equal to the fresh
                                // cursor's.
                                a = -1.0;
                                const bool hit = tree->lookup (k, p, g, carried, a);
                                ASSERT_EQ (hit, tree->lookup (k, p, g, fresh, b));
                                // After a miss the cursor's region is left unchecked: found is
                                // then compared with itself.
                                ASSERT_EQ (hit ? carried.region : found, found);
                                ASSERT_EQ (a, b);
                            }
                        }
    // Both sides of the bounds were met.
    EXPECT_GT (claimed, 1000);
    EXPECT_GT (missed, 1000);
    // Comparisons with NaN are false, so a bounds test written as "not below and not above" would
    // accept it.
    EXPECT_FALSE (regions[1]->claims (NAN, 384.0, 0.0));
}

TEST (TriodeTables, ACursorMovedToANeighbouringCellAnswersAsAFreshOne)
{
    auto tree = threeGridRegions();
    ASSERT_EQ (tree->regionCount(), 3);
    // Per axis, every point of the regions' axes (a cell border, or a region's).
    const QNTriodeRegionAxes axes[] = { tree->find (2.0f, 384.5f, -10.0f)->axes, tree->find (2.0f, 384.5f, 0.0f)->axes,
                                        tree->find (2.0f, 384.5f, 3.0f)->axes };
    std::vector<double> borders[3];
    // The lists run region after region. On the first two axes, where the regions share bounds,
    // they start again at the low end; on the grid axis -2 and 2 appear twice.
    for (int a = 0; a < 3; ++a)
        for (const auto& ax : axes)
            for (int k = 0; k < ax.count[a]; ++k)
                borders[a].push_back ((double) ax.value (a, k));
    // The other axes held inside a cell, on both sides of the grid's region borders.
    const double heldAt[][3] = { { 2.2, 384.5, -2.1 }, { 3.0, 382.5, -1.9 }, { 1.5, 386.5, 2.1 }, { 4.0, 383.5, 1.9 } };
    int moves = 0;
    for (int a = 0; a < 3; ++a)
        for (const auto& held : heldAt)
            for (size_t b = 0; b < borders[a].size(); ++b)
            {
                const double border = borders[a][b];
                // Halfway to the neighbour in the list, or 0.3 outside at its ends. Where the list
                // starts again, from 4.2 to 1.1, the midpoint 2.65 makes the path jump over cells;
                // where a border is listed twice, the midpoint is the border itself.
                const double below = b > 0 ? 0.5 * (borders[a][b - 1] + border) : border - 0.3;
                const double above = b + 1 < borders[a].size() ? 0.5 * (border + borders[a][b + 1]) : border + 0.3;
                // Into the cell below the border, up across it a float step and half step at a
                // time, into the cell above, and back down again.
                std::vector<double> path { below };
                float f = (float) border;
                for (int s = 0; s < 3; ++s)
                    f = std::nextafter (f, -INFINITY);
                for (int s = 0; s < 7; ++s, f = std::nextafter (f, INFINITY))
                {
                    const double half = 0.5 * ((double) f + (double) std::nextafter (f, INFINITY));
                    path.insert (path.end(), { (double) f, std::nextafter (half, -INFINITY), half, std::nextafter (half, INFINITY) });
                }
                path.push_back (above);
                // Starts one below the last index so that the turning point isn't repeated: 30
                // points up and 29 back. Pushing an element of the same vector is allowed, even
                // when it has to grow.
                for (size_t s = path.size() - 1; s-- > 0;)
                    path.push_back (path[s]);
                QNTriodeTableCursor carried;
                for (double w : path)
                {
                    double point[3] = { held[0], held[1], held[2] };
                    point[a] = w;
                    const auto [k, p, g] = point;
                    // A copy taken before the lookup, which moves the cursor on; the cell it came
                    // from is needed to tell staying from moving.
                    const QNTriodeTableCursor before = carried;
                    QNTriodeTableCursor fresh;
                    double x = -1.0, y = -1.0;
                    const bool hit = tree->lookup (k, p, g, carried, x);
                    const auto where = [&] { return std::to_string (a) + ": " + std::to_string (w); };
                    ASSERT_EQ (hit, tree->lookup (k, p, g, fresh, y)) << where();
                    // The cursor's cell is checked after hits only, but the same cursor goes on to
                    // the next point, so coming back from a miss is tested as well.
                    if (! hit)
                        continue;
                    ASSERT_EQ (carried.region, tree->find ((float) k, (float) p, (float) g)) << where();
                    // Within its region, a cursor stays in a cell holding the point (its
                    // borders included) and otherwise moves to the cell the search gives.
                    const bool stays = before.region == carried.region && w >= before.lower[a] && w <= before.upper[a];
                    ASSERT_EQ (carried.cell[a], stays ? before.cell[a] : fresh.cell[a]) << where();
                    // Different cells interpolate from different corners and may round
                    // differently, so identical results are required only when the cells agree.
                    if (carried.cell[a] == fresh.cell[a])
                    {
                        ASSERT_EQ (x, y) << where();
                    }
                    moves += ! stays && before.region == carried.region;
                }
            }
    // Moves within a region to a neighbouring cell were met.
    EXPECT_GT (moves, 200);
}

TEST (TriodeTables, CacheFilesAreAcceptedOnlyWhole)
{
    triodecc_ip_solver solver (&params_triodek_model::array_params_triodek_struct[0], { 1.0, 104.85, 99725.0 }, "t");
    juce::MemoryBlock bytes;
    // Bounds and steps fix the counts checked below: 0.6 / 0.1 + 1 = 7, 65 / 5 + 1 = 14 and 2 /
    // 0.25 + 1 = 9.
    ASSERT_TRUE (solver.export_table ({ { 1.5f, 2.1f, 0.1f, 210.0f, 275.0f, 5.0f, -1.0f, 1.0f, 0.25f } }, bytes));
    const QNTriodeTableFile::Trailer trailer { 44100, 1.0, 104.85, 99725.0 };
    QNTriodeTableFile::appendTrailer (bytes, trailer);

    juce::String error;
    auto tree = QNTriodeTableFile::parseCacheFile (bytes.getData(), bytes.getSize(), trailer, error);
    ASSERT_NE (tree, nullptr) << error;
    const auto* region = tree->find (1.8f, 240.0f, 0.1f);
    ASSERT_NE (region, nullptr);
    EXPECT_EQ (region->axes.count[0], 7);
    EXPECT_EQ (region->axes.count[1], 14);
    EXPECT_EQ (region->axes.count[2], 9);
    for (float v : region->values)
        EXPECT_LE (v, 0.0f);
    // The lenient reader stops at the trailer.
    EXPECT_EQ (QNTriodeTableFile::parseRegions (bytes.getData(), bytes.getSize())->regionCount(), 1);

    // True when the strict reader refuses the changed copy and also gives a reason. With fixCrc
    // the checksum matches again, so the refusal has to come from the check that the change is
    // aimed at.
    auto damaged = [&] (const std::function<void (juce::MemoryBlock&)>& change, bool fixCrc) {
        auto copy = bytes;
        change (copy);
        if (fixCrc)
            rewriteCrc (copy);
        juce::String why;
        return QNTriodeTableFile::parseCacheFile (copy.getData(), copy.getSize(), trailer, why) == nullptr && why.isNotEmpty();
    };
    auto at = [] (juce::MemoryBlock& b, size_t pos) -> char& { return static_cast<char*> (b.getData())[pos]; };
    EXPECT_TRUE (damaged ([] (auto& b) { b.setSize (b.getSize() - 1); }, false));
    EXPECT_TRUE (damaged ([] (auto& b) { b.append ("x", 1); }, false));
    EXPECT_TRUE (damaged ([&] (auto& b) { at (b, 100) ^= 0x10; }, false));
    EXPECT_TRUE (damaged ([&] (auto& b) { at (b, b.getSize() - 36) ^= 1; }, true));        // another rate
    // Byte 8 is the low byte of the first count: 7 becomes 127, which calls for far more values
    // than the file holds.
    EXPECT_TRUE (damaged ([&] (auto& b) { at (b, 8) = 0x7f; }, true));                      // absurd count
    // Values begin at byte 44, so this makes the first one positive, and the next line makes the
    // second one NaN. The exported values are all zero or less, so a positive one marks a bad
    // table.
    EXPECT_TRUE (damaged ([&] (auto& b) { const float v = 0.5f; std::memcpy (&at (b, 44), &v, 4); }, true));
    EXPECT_TRUE (damaged ([&] (auto& b) { const float v = NAN; std::memcpy (&at (b, 48), &v, 4); }, true));
    QNTriodeTableFile::Trailer other = trailer;
    // A difference of 0.5 in nearly 100000 is enough for a refusal: a table belongs to exactly the
    // resistances it was solved for.
    other.Rp = 99725.5;
    EXPECT_EQ (QNTriodeTableFile::parseCacheFile (bytes.getData(), bytes.getSize(), other, error), nullptr);
}

TEST (TriodeTables, StageSoundsTheSameWithAndWithoutItsTable)
{
    using namespace MesaDouble3CH;
    Ch1V1aCln direct (44100.0f), tabled (44100.0f);
    // Solved with the stage's own port resistances, since a table answers only for the circuit it
    // was built for.
    triodecc_ip_solver builder (&params_triodek_model::array_params_triodek_struct[0], tabled.portResistances(), "b");
    juce::MemoryBlock built;
    builder.export_table (Ch1V1aCln::wvrs_(), built);
    auto slot = std::make_shared<QNTriodeTableHandle>();
    // An export carries no trailer yet, so the lenient reader takes it. Publishing before
    // attaching means the stage has the table from its first cycle.
    slot->publish (QNTriodeTableFile::parseRegions (built.getData(), built.getSize()));
    tabled.attachTable (slot);

    // At rest, the tabled stage stays near rest: the coarse grid of this table
    // (0.04 V on the cathode wave) moves the operating point by a few mV.
    double worst = 0.0;
    for (int n = 0; n < 2000; ++n)
    {
        tabled.setInput (0.0);
        tabled.cycle();
        worst = std::max (worst, std::abs (tabled.output()));
    }
    EXPECT_LT (worst, 3e-3);

    // The tabled stage has already run 2000 cycles. A new one starts from the same state as
    // direct, so the differences below come from the table and not from the past.
    Ch1V1aCln fresh (44100.0f);
    fresh.attachTable (slot);
    double maxDiff = 0.0, maxOut = 0.0;
    int tableHits = 0;
    for (int n = 0; n < 8000; ++n)
    {
        const double t = n / 44100.0;
        // A sweep: the phase grows with t squared, so the frequency is 50 + 40000 t, from 50 Hz to
        // about 7.3 kHz over the 8000 samples.
        const double x = 0.8 * std::sin (2.0 * juce::MathConstants<double>::pi * (50.0 + 20000.0 * t) * t);
        direct.setInput (x);
        fresh.setInput (x);
        direct.cycle();
        fresh.cycle();
        // Counts the cycles that leave the cursor in a region. Without a hit the solver would do
        // all the work in both stages, and they would match without testing the table.
        tableHits += fresh.getTriode().cursor.region != nullptr;
        maxDiff = std::max (maxDiff, std::abs (direct.output() - fresh.output()));
        maxOut = std::max (maxOut, std::abs (direct.output()));
    }
    EXPECT_GT (tableHits, 0);
    // Rules out a near-silent run, in which the relative bound below would say little. With a peak
    // of 2, that bound allows a difference of 0.0006.
    EXPECT_GT (maxOut, 1.0);
    EXPECT_LT (maxDiff, 3e-4 * maxOut);
}
