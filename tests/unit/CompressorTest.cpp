// The compressor: its transfer curve and gain table, the level it settles at,
// the smoother times, and the hand-over of tables built off the audio thread.

#include <gtest/gtest.h>

#include "QNCompV1.h"

#include <cmath>

namespace
{
// The setters only leave a table pending; it becomes the current one when installPendingTable
// runs, so a test that reads the table or processes samples needs that last step.
QNCompressorV1& compressorAt (QNCompressorV1& c, float threshold, float ratio)
{
    c.setThreshold (threshold);
    c.setRatio (ratio);
    c.installPendingTable();
    return c;
}

// Compares stored path coordinates within 0.001. A point that merely lies on a segment between two
// entries does not count, and a cubic entry may match by either its first or its second pair.
bool pathPasses (const std::vector<CurvePath>& path, float x, float y)
{
    for (const auto& e : path)
        if ((std::abs (e.a - x) < 1e-3f && std::abs (e.b - y) < 1e-3f)
            || (e.type == CurvePath::cubicTo && std::abs (e.c - x) < 1e-3f && std::abs (e.d - y) < 1e-3f))
            return true;
    return false;
}
} // namespace

TEST (Compressor, CurveAndTableFollowThresholdAndRatio)
{
    QNCompressorV1 c;
    compressorAt (c, -20.0f, 4.0f);
    // The curve is the identity up to the threshold, then rises by 1/ratio: at 0 dB it reaches -20
    // + 20/4 = -15 dB. The table's last value is the gain there, -15 dB or 0.1778.
    ASSERT_EQ (c.curve.points.size(), 3u);
    EXPECT_FLOAT_EQ (c.curve.points[0].x, -60.0f);
    EXPECT_FLOAT_EQ (c.curve.points[0].y, -60.0f);
    EXPECT_FLOAT_EQ (c.curve.points[1].x, -20.0f);
    EXPECT_FLOAT_EQ (c.curve.points[1].y, -20.0f);
    EXPECT_FLOAT_EQ (c.curve.points[2].x, 0.0f);
    EXPECT_FLOAT_EQ (c.curve.points[2].y, -15.0f);

    const auto* table = c.getCurrentTable();
    ASSERT_NE (table, nullptr);
    EXPECT_EQ (table->values.size(), 1201u);
    EXPECT_NEAR (table->values.back(), 0.177828, 1e-5);
    EXPECT_NEAR (c.autoGainOffset.load(), 0.5 * -20.0 * (1.0 - 0.25), 1e-9);

    // A change within 0.01 dB builds nothing.
    EXPECT_FALSE (c.setThreshold (-20.005f));
    EXPECT_FALSE (c.hasPendingTable());

    // The soft knee spans 30 dB around the threshold; no table is built for it.
    c.setSoftKnee (true);
    EXPECT_FALSE (c.hasPendingTable());
    EXPECT_TRUE (pathPasses (c.curve.generator.path, -35.0f, -35.0f));
    // The knee runs from -35 to -5 dB; its upper end lies on the compressed line at -20 + 15/4 =
    // -16.25 dB.
    EXPECT_TRUE (pathPasses (c.curve.generator.path, -5.0f, -16.25f));
}

TEST (Compressor, OnlyTheLatestOfTwoTablesIsInstalled)
{
    QNCompressorV1 c;
    // Takes anything construction left pending, so that the two installs below concern the new
    // thresholds alone.
    c.installPendingTable();
    c.setThreshold (-30.0f);
    c.setThreshold (-10.0f);
    EXPECT_TRUE (c.installPendingTable());
    EXPECT_FALSE (c.installPendingTable());
    // -10 dB threshold, ratio 4: the top of the table is -10 + 10/4 = -7.5 dB.
    EXPECT_NEAR (20.0 * std::log10 (c.getCurrentTable()->values.back()), -7.5, 1e-3);
    c.freeRetiredTables();
}

TEST (Compressor, SquareWaveSettlesOnTheCurve)
{
    QNCompressorV1 c;
    compressorAt (c, -20.0f, 4.0f);
    c.setMakeupDb (0.0f);
    const double amplitude = std::pow (10.0, -10.0 / 20.0);
    double out = 0.0;
    for (int i = 0; i < 44100; ++i)
    {
        // The sign flips every 50 samples but the absolute value stays constant, so the detector
        // sees a steady -10 dB. The curve gives -20 + 10/4 = -17.5 dB for it.
        const double x = (i / 50) % 2 == 0 ? amplitude : -amplitude;
        out = x * c.processManualRelPeak (std::abs (x));
    }
    EXPECT_NEAR (20.0 * std::log10 (std::abs (out)), -17.5, 0.05);
}

TEST (Compressor, GainCoversTheStepInFourAttackAndTwoAndAHalfReleaseTimes)
{
    QNCompressorV1 c;
    compressorAt (c, -20.0f, 4.0f);
    // A very short detector time leaves the gain smoother as the one part that shapes the measured
    // times.
    c.setDetectorAttack (0.01f);
    c.setDetectorRelease (0.1f);
    const float attackMs = 10.0f, releaseMs = 100.0f;
    c.setAttack (attackMs);
    c.setRelease (releaseMs);
    const double fs = 44100.0, quiet = 0.001, loud = 1.0;
    const double low = c.getCurrentTable()->values.back(); // the gain at 0 dB

    for (int i = 0; i < 44100; ++i)
        c.processManualRelPeak (quiet);
    EXPECT_NEAR (c.g, 1.0, 1e-6);

    const int attackSamples = (int) std::lround (4.0 * attackMs * fs / 1000.0);
    for (int i = 0; i < attackSamples; ++i)
        c.processManualRelPeak (loud);
    const double covered = (1.0 - c.g) / (1.0 - low);
    // 1 - exp(-2.2) is about 0.89, reached after 4 x 10 ms = 1764 samples of attack and 2.5 x 100
    // ms = 11025 samples of release.
    EXPECT_NEAR (covered, 1.0 - std::exp (-2.2), 0.01);

    // The gain must settle at its low value first, since the release is measured as a share of the
    // whole step from there.
    for (int i = 0; i < 44100; ++i)
        c.processManualRelPeak (loud);
    const int releaseSamples = (int) std::lround (2.5 * releaseMs * fs / 1000.0);
    for (int i = 0; i < releaseSamples; ++i)
        c.processManualRelPeak (quiet);
    EXPECT_NEAR ((c.g - low) / (1.0 - low), 1.0 - std::exp (-2.2), 0.01);
}

TEST (Compressor, LevelsBelowTheTableAndAboveZeroDecibels)
{
    QNCompressorV1 c;
    compressorAt (c, -20.0f, 4.0f);
    c.setDetectorAttack (0.01f);
    c.setAttack (0.01f);
    c.setMakeupDb (0.0f);
    for (int i = 0; i < 4410; ++i)
        c.processManualRelPeak (0.0001); // -80 dB: below the table
    EXPECT_NEAR (c.g, 1.0, 1e-9);
    for (int i = 0; i < 44100; ++i)
        c.processManualRelPeak (4.0); // +12 dB: read as just below 0 dB
    EXPECT_NEAR (c.g, c.getCurrentTable()->values.back(), 1e-3);
}
