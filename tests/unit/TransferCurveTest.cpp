/*
 * Builds level curves from pivot points and compares their paths and sampled tables with values
 * from the line and cubic equations. Points form straight segments, a knee width above zero rounds
 * corners into cubics, and the tables sample the path at the collection's step. genLKTable stores
 * the linear gain for y minus x in dB, while genLKTableV1 stores y itself. The compressor class
 * and the AmpUtilities class differ in how they treat knees at the range edges and curves with
 * several knees.
 */
#include <gtest/gtest.h>

#include "QNAmpUtility.h"
#include "QNPivotPoint.h"

#include <array>
#include <cmath>

namespace
{
// Identity up to the threshold, then a slope of 1 / ratio up to x = 0. For -20 and 4 the end is
// -20 + 5 = -15. The knee width is a fraction of the 60 dB range, so a factor of 0.5 gives 30 dB.
std::unique_ptr<PivotPointCollection> compressorCurve (float threshold, float ratio, float kneeFactor)
{
    auto c = std::make_unique<PivotPointCollection> (-60.0f, 0.0f, -60.0f, 0.0f, 0.05f, 60.0f * kneeFactor);
    c->setPoints ({ { -60.0f, -60.0f }, { threshold, threshold }, { 0.0f, threshold - threshold / ratio } });
    return c;
}
} // namespace

TEST (TransferCurves, HardKneeCompressorPathAndGainTable)
{
    const auto owner = compressorCurve (-20.0f, 4.0f, 0.0f);
    auto& curve = *owner;
    const auto& path = curve.generator.path;
    ASSERT_EQ (path.size(), 3u);
    EXPECT_EQ (path[0].type, CurvePath::startPoint);
    EXPECT_EQ (std::make_pair (path[0].a, path[0].b), std::make_pair (-60.0f, -60.0f));
    EXPECT_EQ (std::make_pair (path[1].a, path[1].b), std::make_pair (-20.0f, -20.0f));
    EXPECT_EQ (path[2].type, CurvePath::lineTo);
    EXPECT_EQ (std::make_pair (path[2].a, path[2].b), std::make_pair (0.0f, -15.0f));

    const auto table = curve.genLKTable();
    // 60 / 0.05 = 1200 steps plus the entry at the start. Entry 800 is therefore x = -20, the
    // threshold, and entry 1200 is x = 0.
    ASSERT_EQ (table->values.size(), 1201u);
    EXPECT_EQ (table->values[0], 1.0);
    EXPECT_NEAR (table->values[800], 1.0, 1e-6);
    EXPECT_NEAR (table->values[1200], std::pow (10.0, -15.0 / 20.0), 1e-6);
    // On the upper line y = -20 + 0.25 * 10 = -17.5, which is 7.5 dB below x.
    EXPECT_NEAR (table->lookup (-10.0), std::pow (10.0, -7.5 / 20.0), 1e-6);
    EXPECT_EQ (table->lookup (5.0), table->values[1200]);   // held inside the table
    EXPECT_EQ (table->lookup (-100.0), table->values[0]);
}

TEST (TransferCurves, SoftKneeRunsFromMinus35ToMinus5)
{
    const auto owner = compressorCurve (-20.0f, 4.0f, 0.5f);
    auto& curve = *owner;
    ASSERT_EQ (curve.generator.knees.size(), 1u);
    const auto& k = curve.generator.knees[0];
    EXPECT_EQ (std::make_pair (k.x0, k.y0), std::make_pair (-35.0f, -35.0f));
    // The knee reaches 15 dB to either side of the threshold, and its right end lies on the upper
    // line: -20 + 0.25 * 15 = -16.25.
    EXPECT_EQ (std::make_pair (k.x1, k.y1), std::make_pair (-5.0f, -16.25f));
    const auto& cubic = curve.generator.path[2];
    EXPECT_EQ (cubic.type, CurvePath::cubicTo);
    EXPECT_EQ (std::make_pair (cubic.a, cubic.b), std::make_pair (-20.0f, -20.0f));

    const auto table = curve.genLKTable();
    // Below the knee the curve is the identity; inside it bends smoothly under the lines.
    EXPECT_NEAR (table->lookup (-40.0), 1.0, 1e-9);
    // Both control points sit on the pivot, so at the middle of the cubic x = (-35 - 120 - 5) / 8
    // = -20 and y = (-35 - 120 - 16.25) / 8, about -21.41. The gain there is about -1.41 dB,
    // inside the two bounds.
    const double atThreshold = 20.0 * std::log10 (table->lookup (-20.0));
    EXPECT_LT (atThreshold, -1.0);
    EXPECT_GT (atThreshold, -5.0);
    EXPECT_NEAR (table->values[1200], std::pow (10.0, -15.0 / 20.0), 1e-6);
    for (size_t i = 1; i < table->values.size(); ++i)
        ASSERT_LE (table->values[i], table->values[i - 1] + 1e-9) << i; // gain only falls
}

TEST (TransferCurves, KneesAtTheRangeEdgesAreShiftedOrClipped)
{
    // Compressor family: the knee keeps its full width, moved inside the range.
    const auto owner = compressorCurve (-50.0f, 2.0f, 0.5f);
    auto& low = *owner;
    // Centred on -50 the knee would run from -65 to -35; it moves up by 5 to start at the range
    // minimum.
    EXPECT_EQ (low.generator.knees[0].x0, -60.0f);
    EXPECT_EQ (low.generator.knees[0].x1, -30.0f);

    // Amplifier family: the end beyond the range is clipped, the other end stays.
    AmpUtilities::PivotPointCollection amp (-60.0f, 0.0f, -60.0f, 0.0f, 0.02f, 60.0f);
    amp.addPoint ({ -60.0f, -60.0f });
    amp.addPoint ({ 0.0f, -10.0f });
    amp.addPoint ({ -10.0f, -10.0f }); // sorted into the middle
    ASSERT_EQ (amp.points[1].x, -10.0f);
    ASSERT_EQ (amp.generator.knees.size(), 1u);
    // Centred on -10 the knee would run from -40 to 20; only the right end is cut, to 0.
    EXPECT_EQ (amp.generator.knees[0].x0, -40.0f);
    EXPECT_EQ (amp.generator.knees[0].x1, 0.0f);
    const auto table = amp.genLKTable();
    EXPECT_EQ (table->values.size(), 3001u);
    EXPECT_NEAR (table->values[0], 1.0, 1e-6);
    EXPECT_NEAR (table->values[3000], std::pow (10.0, -10.0 / 20.0), 1e-4);
}

TEST (TransferCurves, PointsWithEqualXMakeNoSegment)
{
    std::vector<CurveSegment> segments;
    // The first two points share x = -10, where a slope would divide by zero. The one segment
    // starts from the later of them, at y = -5.
    QNCurveGeometry::buildSegments ({ { -10.0f, -10.0f }, { -10.0f, -5.0f }, { 0.0f, 0.0f } }, segments);
    ASSERT_EQ (segments.size(), 1u);
    EXPECT_EQ (segments[0].x0, -10.0f);
    EXPECT_EQ (segments[0].y0, -5.0f);
}

TEST (TransferCurves, OverdriveValueTableAndMovedPoints)
{
    AmpUtilities::PivotPointCollection od (0.0f, 30.0f, 0.0f, 30.0f, 0.05f, 30.0f);
    od.addPoint ({ 0.0f, 0.0f });
    od.addPoint ({ 15.0f, 15.0f });
    od.addPoint ({ 30.0f, 21.0f });
    const auto table = od.genLKTableV1();
    ASSERT_EQ (table->values.size(), 601u);
    EXPECT_EQ (table->values[0], 0.0);
    EXPECT_NEAR (table->values[600], 21.0, 1e-4);
    // The knee spans the whole range: the curve sits below both lines at the pivot.
    EXPECT_LT (table->lookup (15.0), 15.0);
    // With the knee from 0 to 30, the middle of the cubic gives y = (0 + 6 * 15 + 21) / 8 =
    // 13.875.
    EXPECT_GT (table->lookup (15.0), 12.0);
    for (size_t i = 1; i < table->values.size(); ++i)
        ASSERT_GE (table->values[i], table->values[i - 1] - 1e-6);

    // Moving a point without the rebuild flag leaves the path alone.
    const auto pathBefore = od.generator.path.size();
    const auto endBefore = od.generator.path.back().b;
    // The stored point changes at once but the path keeps its old end, so a caller that passes
    // false works with a stale path until a rebuild.
    od.movePoint (2, { 30.0f, 25.0f }, false);
    EXPECT_EQ (od.points[2].y, 25.0f);
    EXPECT_EQ (od.generator.path.back().b, endBefore);
    od.movePoint (2, { 30.0f, 25.0f }, true);
    EXPECT_EQ (od.generator.path.size(), pathBefore);
    EXPECT_EQ (od.generator.path.back().b, 25.0f);
}

TEST (TransferCurves, ValueTablesHoldTheirLastValueAndGainTablesLeaveZeros)
{
    AmpUtilities::PivotPointCollection shortCurve (0.0f, 30.0f, 0.0f, 30.0f, 0.05f, 0.0f);
    shortCurve.addPoint ({ 0.0f, 0.0f });
    shortCurve.addPoint ({ 10.0f, 5.0f });
    const auto values = shortCurve.genLKTableV1();
    // The curve ends at x = 10, which is entry 10 / 0.05 = 200. Later entries have no curve above
    // them: the value table repeats 5 there, the gain table holds 0.
    EXPECT_NEAR (values->values[200], 5.0, 1e-5);
    EXPECT_EQ (values->values[600], values->values[200]);
    const auto gains = shortCurve.genLKTable();
    EXPECT_EQ (gains->values[600], 0.0);

    // A level difference below -100 dB is stored as 0.
    AmpUtilities::PivotPointCollection deep (-60.0f, 0.0f, -200.0f, 0.0f, 0.02f, 0.0f);
    deep.addPoint ({ -60.0f, -200.0f });
    deep.addPoint ({ 0.0f, -200.0f });
    const auto zeros = deep.genLKTable();
    // At x = -60 the difference is -140 dB and at x = 0 it is -200 dB, so both ends fall under the
    // limit.
    EXPECT_EQ (zeros->values[0], 0.0);
    EXPECT_EQ (zeros->values[3000], 0.0);
}

TEST (TransferCurves, TheLastEntryIsWrittenWhateverTheStepRounding)
{
    // Steps whose running sum overshoots the end by more than a rounding
    // allowance still reach the entry at the x maximum.
    for (float step : { 0.05f, 0.02f, 0.1f, 0.3f, 0.07f })
    {
        PivotPointCollection c (-60.0f, 0.0f, -60.0f, 0.0f, step, 0.0f);
        c.setPoints ({ { -60.0f, -60.0f }, { -20.0f, -20.0f }, { 0.0f, -15.0f } });
        const auto table = c.genLKTable();
        // The x of the last entry depends on how the step divides the range: 60 / 0.07 is not
        // whole, so the entry may fall short of 0 or be clamped to it.
        const double lastX = std::min (-60.0 + (double) (table->values.size() - 1) * (double) step, 0.0);
        // Follows the upper line back from (0, -15) at slope 0.25, then subtracts x to get the
        // gain in dB. An entry left unwritten would be 0 and miss this value, about 0.18, by far.
        const double expected = std::pow (10.0, (-15.0 - 0.25 * (0.0 - lastX) - lastX) / 20.0);
        EXPECT_NEAR (table->values.back(), expected, 1e-5) << "step " << step;
    }
}

TEST (TransferCurves, CubicSolverFindsTheParameterOnTheCurve)
{
    // The element holds the shared control point (0, 0) and the end (10, 5). Its starting point is
    // not part of it and has to be passed separately.
    const CurvePath cubic { CurvePath::cubicTo, 0.0f, 0.0f, 10.0f, 5.0f };
    const PivotPoint start { -10.0f, -10.0f };
    EXPECT_NEAR (AmpUtilities::PivotPointCollection::solveYFromXOnCubicCurve (cubic, start, -10.0f), -10.0f, 1e-4f);
    EXPECT_NEAR (AmpUtilities::PivotPointCollection::solveYFromXOnCubicCurve (cubic, start, 10.0f), 5.0f, 1e-4f);
    // At the middle in x (u = 0.5): y = (y0 + 6 cy + y3) / 8.
    EXPECT_NEAR (AmpUtilities::PivotPointCollection::solveYFromXOnCubicCurve (cubic, start, 0.0f), -0.625f, 1e-4f);
}

TEST (TransferCurves, CompressorsRoundTheFirstKneeAmplifiersJoinOverlappingKnees)
{
    const std::vector<PivotPoint> points { { -60.0f, -60.0f }, { -40.0f, -40.0f }, { -20.0f, -30.0f }, { 0.0f, -35.0f } };
    // Flattens each element to five floats so that whole paths compare in one check; c and d are
    // read for cubics only and count as 0 otherwise.
    auto pathOf = [] (const std::vector<CurvePath>& path)
    {
        std::vector<std::array<float, 5>> elements;
        for (const auto& e : path)
            elements.push_back ({ (float) e.type, e.a, e.b, e.type == CurvePath::cubicTo ? e.c : 0.0f,
                                  e.type == CurvePath::cubicTo ? e.d : 0.0f });
        return elements;
    };
    using E = std::vector<std::array<float, 5>>;

    // Knee width 10: knees at -40 and -20, but only the first is rounded off.
    PivotPointCollection compressor (-60.0f, 0.0f, -60.0f, 0.0f, 0.05f, 10.0f);
    compressor.setPoints (points);
    ASSERT_EQ (compressor.generator.knees.size(), 2u);
    // The first knee spans -45 to -35 and ends on the slope of 0.5 at -37.5. From there one line
    // runs straight to the last point, so (-20, -30) does not appear in the path although its knee
    // is listed.
    EXPECT_EQ (pathOf (compressor.generator.path),
               (E { { 0, -60, -60, 0, 0 }, { 1, -45, -45, 0, 0 }, { 2, -40, -40, -35, -37.5f }, { 1, 0, -35, 0, 0 } }));
    // Fewer than two points leave the compressor curve as it was.
    compressor.setPoints ({ { -10.0f, -10.0f } });
    EXPECT_EQ (compressor.generator.path.size(), 4u);

    // Knee width 30: the two knees overlap and meet half-way; both are rounded off.
    AmpUtilities::PivotPointCollection amp (-60.0f, 0.0f, -60.0f, 0.0f, 0.05f, 30.0f);
    for (const auto& p : points)
        amp.addPoint ({ p.x, p.y });
    // The knees would span -55 to -25 and -35 to -5. They meet at -30, the middle of the overlap,
    // where the line between the pivots has y = -35, so the second cubic starts exactly where the
    // first ends.
    EXPECT_EQ (pathOf (amp.generator.path), (E { { 0, -60, -60, 0, 0 }, { 1, -55, -55, 0, 0 }, { 2, -40, -40, -30, -35 },
                                                 { 2, -20, -30, -5, -33.75f }, { 1, 0, -35, 0, 0 } }));
}
