#include "circuit/Ch1V1a.h"
#include "circuit/Ch1V2a.h"
#include "circuit/Ch3V2a.h"
#include "circuit/PairedRun.h"
#include "circuit/QNAmpStateGenerator.h"
#include "circuit/QNTriodeTableFile.h"

#include <gtest/gtest.h>

#include <array>
#include <complex>
#include <cstring>
#include <limits>

// Inside a namespace of its own: the circuit names would otherwise meet other
// tests' names wherever this file is compiled together with them.
namespace TriodeStageTests
{
using namespace MesaDouble3CH;

namespace
{

    /** Zero input for n samples; the largest |output| seen. */
    template <typename Stage>
    double restLevel (Stage& stage, int n)
    {
        double worst = 0.0;
        for (int k = 0; k < n; ++k)
        {
            stage.setInput (0.0);
            stage.cycle();
            worst = std::max (worst, std::abs (stage.output()));
        }
        return worst;
    }

    std::unique_ptr<juce::XmlElement> triodeElement (const juce::String& variant, int rate)
    {
        auto doc = juce::parseXML (embeddedSnapshot (variant, rate));
        if (doc == nullptr)
            return nullptr;
        return std::make_unique<juce::XmlElement> (*doc->getFirstChildElement());
    }
} // namespace

TEST (TriodeStages, NamesAndPortResistances)
{
    Ch1V2aCln cln44 (44100.0f), cln48 (48000.0f);
    Ch1V2aPsh psh44 (44100.0f), psh48 (48000.0f);
    EXPECT_EQ (cln44.tree.name, "Ch1V2a");
    EXPECT_EQ (psh44.getSolver().name, "v2a_ch1_dualrectifier_ipsolver");
    EXPECT_EQ (psh44.getTriode().name, "dualrectifier.v2a.ch1");
    EXPECT_DOUBLE_EQ (cln44.Vsrc->R, 475000.0);
    EXPECT_NEAR (cln44.pk->R, 0.750448, 5e-7);
    EXPECT_NEAR (cln48.pk->R, 0.689840, 5e-7);
    EXPECT_NEAR (cln44.pp->R, 80229.9, 0.05);
    EXPECT_NEAR (psh44.pp->R, 59034.7, 0.05);
    EXPECT_NEAR (cln48.pp->R, 79124.4, 0.05);
    EXPECT_NEAR (psh48.pp->R, 57800.0, 0.05);
    EXPECT_EQ (cln44.tree.cathode->Rdc, 1800.0);
    EXPECT_EQ (cln44.tree.plate->Rdc, 100000.0);

    Ch3V1a v1 (44100.0f);
    Ch3V2a v2 (44100.0f);
    EXPECT_EQ (v1.getTriode().name, "dualrectifier.v1a.ch3");
    EXPECT_EQ (v2.getSolver().name, "v2a_ch3_dualrectifier_ipsolver");
    EXPECT_NEAR (v1.ParallelAtPlate->R, 99725.0, 0.5);
    EXPECT_NEAR (v1.ParallelAtCathode->R, 104.85, 0.005);
    EXPECT_NEAR (v2.ParallelAtPlate->R, 93653.0, 0.5);
    EXPECT_EQ (v1.Ro->R, 225000.0);
    EXPECT_EQ (v1.Roc->R, 25000.0);

    Ch1V1aCln v1a (44100.0f);
    EXPECT_EQ (v1a.tree.name, "Ch1V1a");
    EXPECT_EQ (v1a.ch1ts->name, "ch1ts");
    EXPECT_EQ (v1a.getSolver().name, "v1a_ch1_dualrectifier_ipsolver");
}

TEST (TriodeStages, DocumentsHoldTheOperatingPointAtEveryRate)
{
    struct Row { const char* variant; int rate; double ak, ap, bk, bp; };
    const Row rows[] = {
        { "Ch1V1a_cln", 44100, 1.85754109851096171901, 204.57155166456757910964, 2.08733517199662443886, 183.10886299631170004432 },
        { "Ch1V2a_cln", 44100, 2.49324355631287408741, 366.60427422153935594906, 2.49532336764201323476, 144.25310332753605280232 },
        { "Ch1V2a_cln", 48000, 2.49332754213788510000, 365.07242184065410128824, 2.49523938181274074211, 145.78493238661371833587 },
        { "Ch1V2a_psh", 44100, 2.49324355631287408741, 337.23387355391491837509, 2.49532336764201323476, 173.62351519079896888798 },
        { "Ch1V2a_psh", 48000, 2.49332754213788510000, 335.52283565702271062037, 2.49523938181274074211, 175.33454902321057033987 },
        { "Ch3V2a", 44100, 2.3489883281, 385.2049873911, 2.6395787210, 125.6523987334 },
        { "Ch3V2a", 48000, 2.3501210090, 385.2047302704, 2.6384460401, 125.6526558541 },
        { "Ch3V2a", 88200, 2.3559760374, 385.2034048712, 2.6325910118, 125.6539812533 },
        { "Ch3V2a", 96000, 2.3565456153, 385.2032762665, 2.6320214338, 125.6541098580 },
    };
    for (const auto& r : rows)
    {
        auto t = triodeElement (r.variant, r.rate);
        ASSERT_NE (t, nullptr) << r.variant << " " << r.rate;
        EXPECT_NEAR (t->getDoubleAttribute ("ak"), r.ak, 1e-5 * r.ak) << r.variant << " " << r.rate;
        EXPECT_NEAR (t->getDoubleAttribute ("ap"), r.ap, 1e-5 * r.ap) << r.variant << " " << r.rate;
        EXPECT_NEAR (t->getDoubleAttribute ("bk"), r.bk, 1e-5 * r.bk) << r.variant << " " << r.rate;
        EXPECT_NEAR (t->getDoubleAttribute ("bp"), r.bp, 1e-5 * r.bp) << r.variant << " " << r.rate;
    }
    auto c96 = triodeElement ("Ch1V1a_cln", 96000);
    EXPECT_NEAR (c96->getDoubleAttribute ("ak"), 1.86351727563219426997, 1e-5);

    // Every variant and rate: the operating point, and at rest from the first sample on.
    for (int rate : QNAmpStateGenerator::rates())
    {
        Ch1V1aCln a (rate);
        Ch1V1aPsh b (rate);
        Ch1V2aCln c (rate);
        Ch1V2aPsh d (rate);
        Ch3V1a e (rate);
        Ch3V2a f (rate);
        EXPECT_NEAR (a.getTriode().voltage (1), 1.9724, 1e-4);
        EXPECT_NEAR (b.getTriode().voltage (2), 193.840, 1e-3);
        EXPECT_NEAR (c.getTriode().voltage (2), 255.43, 1e-2);
        EXPECT_NEAR (d.getTriode().voltage (1), 2.4943, 1e-4);
        EXPECT_NEAR (e.getTriode().voltage (2), 182.938, 1e-3);
        EXPECT_NEAR (f.getTriode().voltage (2), 255.4287, 1e-3);
        EXPECT_DOUBLE_EQ (e.VddAtPlate->Vs, 413.0);
        EXPECT_DOUBLE_EQ (c.vdd->Vs, 394.0);
        EXPECT_LT (restLevel (a, 256), 1e-6) << rate;
        EXPECT_LT (restLevel (b, 256), 1e-6) << rate;
        EXPECT_LT (restLevel (c, 256), 1e-6) << rate;
        EXPECT_LT (restLevel (d, 256), 1e-6) << rate;
        EXPECT_LT (restLevel (e, 256), 1e-6) << rate;
        EXPECT_LT (restLevel (f, 256), 1e-6) << rate;
    }
}

TEST (TriodeStages, SnapshotIsChosenByTheTruncatedRate)
{
    for (auto [rate, expected] : { std::pair { 44100.9, 44100 }, { 44100.0, 44100 }, { 48000.9, 48000 }, { 88200.0, 88200 },
                                   { 96000.0, 96000 }, { 32000.0, 96000 }, { 192000.0, 192000 }, { 176400.0, 176400 },
                                   { 352800.0, 352800 }, { 384000.0, 384000 }, { 128000.0, 96000 } })
        EXPECT_EQ (snapshotRateClass (rate), expected) << rate;

    Ch3V2a odd (44100.9f);
    auto t = triodeElement ("Ch3V2a", 44100);
    EXPECT_EQ (odd.getTriode().a[1], t->getDoubleAttribute ("ak"));
    Ch3V2a high (128000.0f);
    EXPECT_EQ (high.getTriode().a[2], triodeElement ("Ch3V2a", 96000)->getDoubleAttribute ("ap"));
}

TEST (TriodeStages, RestoreReadsWavesAndSeedsTheSolverFromThePlateCurrent)
{
    Ch3V2a stage (48000.0f);
    auto e = juce::parseXML ("<t ag=\"0.5\" bk=\"2\" ap=\"300\" bp=\"100\" Vp=\"7\"/>");
    stage.getTriode().set_xml_status (e.get());
    EXPECT_EQ (stage.getTriode().a[0], 0.5);
    EXPECT_EQ (stage.getTriode().b[1], 2.0);
    EXPECT_LT (stage.getSolver().i, 0.0); // current flows into the plate
    EXPECT_DOUBLE_EQ (stage.getSolver().i, (100.0 - 300.0) * 0.5 / stage.getTriode().R[2]);
}

TEST (TriodeStages, SecondStageCouplingNetworkRatios)
{
    // Small-signal ratio of the output to the plate-port voltage: the impulse
    // response of the network behind the plate, on top of its rest state.
    auto ratio = [] (auto& quiet, auto& kicked, double f) {
        const double fs = 48000.0, w = 2.0 * juce::MathConstants<double>::pi * f / fs;
        const double rest = quiet.pp->voltage();
        IdealVoltageSource s1 ("a"), s2 ("b");
        std::complex<double> h = 0.0;
        for (int n = 0; n < (1 << 17); ++n)
        {
            s1.process (*quiet.sp, rest);
            s2.process (*kicked.sp, rest + (n == 0 ? 1.0 : 0.0));
            h += (kicked.output() - quiet.output()) * std::polar (1.0, -w * n);
        }
        return std::abs (h);
    };
    struct Row { double f, clean, pushed; };
    for (const Row r : { Row { 20.0, 0.0895, 0.114 }, Row { 100.0, 0.0898, 0.356 }, Row { 1000.0, 0.114, 0.945 },
                         Row { 5000.0, 0.297, 0.975 }, Row { 10000.0, 0.402, 0.976 } })
    {
        Ch1V2aCln c1 (48000.0f), c2 (48000.0f);
        Ch1V2aPsh p1 (48000.0f), p2 (48000.0f);
        EXPECT_NEAR (ratio (c1, c2, r.f), r.clean, 0.03 * r.clean) << r.f;
        EXPECT_NEAR (ratio (p1, p2, r.f), r.pushed, 0.03 * r.pushed) << r.f;
    }
}

namespace
{
    /** A table over a stage's regions at a fifth of their resolution (quick to solve). */
    template <typename Stage>
    std::shared_ptr<QNTriodeTableHandle> coarseTable (Stage& stage, std::vector<wdf_variables_ranges_of_triodecc> ranges)
    {
        for (auto& r : ranges)
            r.kStep *= 5.0f, r.pStep *= 5.0f, r.gStep *= 5.0f;
        triodecc_ip_solver builder (&params_triodek_model::array_params_triodek_struct[0], stage.portResistances(), "b");
        juce::MemoryBlock built;
        builder.export_table (ranges, built);
        auto slot = std::make_shared<QNTriodeTableHandle>();
        slot->publish (QNTriodeTableFile::parseRegions (built.getData(), built.getSize()));
        return slot;
    }

    /** One sample through the stage's own tree, element by element. */
    template <typename Stage>
    float stepOnTheTree (Stage& stage, float x)
    {
        stage.setInput (x);
        stage.cycle();
        return stage.outputSample (stage.checked (stage.output()));
    }

    /** Blocks run on working copies (alone and as a stereo pair) against the same
        stages stepped on their trees: the same samples to within rounding
        (-120 dB of the peak), through table cells and regions, beyond the table
        (the solver), a non-finite input in one channel, a non-finite state in
        one stage and a supply voltage changed between blocks. */
    template <typename Stage>
    void expectBlocksFollowTheTreeStepped (const std::vector<wdf_variables_ranges_of_triodecc>& ranges, float level)
    {
        Stage soloRef (192000.0f), solo (192000.0f), leftRef (192000.0f), rightRef (192000.0f), left (192000.0f),
            right (192000.0f);
        const auto table = coarseTable (soloRef, ranges);
        for (Stage* s : { &soloRef, &solo, &leftRef, &rightRef, &left, &right })
            s->attachTable (table);

        constexpr int n = 3000;
        std::vector<float> x (n), y (n);
        double worst = 0.0, peak = 0.0;
        for (int block = 0; block < 2; ++block)
        {
            for (int k = 0; k < n; ++k)
            {
                const double t = (block * n + k) / 192000.0;
                // A sweep that swells past the table's reach in the middle of each block.
                const double swell = k > n / 3 && k < n / 2 ? 8.0 : 1.0;
                x[(size_t) k] = (float) (level * swell * std::sin (2.0 * juce::MathConstants<double>::pi * (200.0 + 40000.0 * t) * t));
                y[(size_t) k] = (float) (0.7 * level * std::sin (2.0 * juce::MathConstants<double>::pi * 3000.0 * t));
            }
            x[100] = std::numeric_limits<float>::quiet_NaN();
            if (block == 1)
            {
                for (Stage* s : { &soloRef, &solo, &leftRef, &left })
                    s->tree.cathode->visit ([] (WDF& w) { w.a = w.b = std::numeric_limits<double>::quiet_NaN(); });
                // A supply that moves between blocks: the working copies' maps follow it
                // (the right channel's alone moves in the pair).
                if constexpr (requires { soloRef.VddAtPlate->Vs; })
                    for (Stage* s : { &soloRef, &solo, &rightRef, &right })
                        s->VddAtPlate->Vs *= 0.95;
            }

            auto soloOut = x, leftOut = x, rightOut = y;
            solo.process (n, soloOut.data());
            Stage::runPair (left, right, n, leftOut.data(), rightOut.data());
            for (int k = 0; k < n; ++k)
            {
                const float want[3] = { stepOnTheTree (soloRef, x[(size_t) k]), stepOnTheTree (leftRef, x[(size_t) k]),
                                        stepOnTheTree (rightRef, y[(size_t) k]) };
                const float got[3] = { soloOut[(size_t) k], leftOut[(size_t) k], rightOut[(size_t) k] };
                for (int c = 0; c < 3; ++c)
                {
                    peak = std::max (peak, std::abs ((double) want[c]));
                    worst = std::max (worst, std::abs ((double) got[c] - want[c]));
                    ASSERT_TRUE (std::isfinite (got[c])) << c << ", block " << block << ", sample " << k;
                }
            }
        }
        EXPECT_LE (worst, peak * 1.0e-6) << "difference " << 20.0 * std::log10 (worst / peak + 1.0e-300) << " dB";
        EXPECT_NE (left.getTriode().cursor.region, nullptr);
        EXPECT_NEAR (left.getSolver().i, leftRef.getSolver().i, 1.0e-9);
        EXPECT_NEAR (right.getTriode().b[2], rightRef.getTriode().b[2], 1.0e-9 * std::abs (rightRef.getTriode().b[2]));
    }

    /** One block of a channel pair's four stages (firstL, firstR, secondL, secondR) as
        one four-lane step, in turn, with between run between the chunks. */
    template <typename Stages, typename Between>
    void quadBlock (Stages& s, float* x, float* y, int n, Between&& between)
    {
        MixedSteppedQuad<Ch3V1a, Ch3V2a> stages (s.firstL, s.firstR, s.secondL, s.secondR);
        runInTurn ([&] (int i) { stages.stepFirstUnshaped (x[i], y[i]); },
                   [&] (int i) { stages.stepSecondUnshaped (x[i], y[i]); },
                   [&] (int i, int j) { stages.stepUnshaped (x[i], y[i], x[j], y[j]); }, between, n);
        stages.finish();
    }

    /** The same block as two stereo pairs, one per circuit. */
    template <typename Stages, typename Between>
    void pairsBlock (Stages& s, float* x, float* y, int n, Between&& between)
    {
        Ch3V1a::SteppedPair<Ch3V1a> first (s.firstL, s.firstR);
        Ch3V2a::SteppedPair<Ch3V2a> second (s.secondL, s.secondR);
        runInTurn ([&] (int i) { first.stepUnshaped (x[i], y[i]); },
                   [&] (int i) { second.stepUnshaped (x[i], y[i]); },
                   [&] (int i, int j)
                   {
                       first.stepUnshaped (x[i], y[i]);
                       second.stepUnshaped (x[j], y[j]);
                   },
                   between, n);
        first.finish();
        second.finish();
    }
} // namespace

TEST (TriodeStages, BlocksOnWorkingCopiesFollowTheTreeSampleBySample)
{
    expectBlocksFollowTheTreeStepped<Ch3V1a> (Ch3V1a::wvrsForNonRawMode_(), 0.5f);
    expectBlocksFollowTheTreeStepped<Ch3V2a> (Ch3V2a::wvrs_(), 6.0f);
    expectBlocksFollowTheTreeStepped<Ch1V2aPsh> (Ch1V2aPsh::wvrs_(), 2.0f);
}

/** The first stages of channels 2 and 3 in turn with their output curve and a
    gain between them, as the channels' mono block runs them: side by side in
    one working copy's lanes against each stage's own Stepped over the whole
    block. Blocks that cut the chunks differently, inputs beyond the table's
    reach and non-finite in the middle of a block, and a non-finite state in
    each stage before a block (the second stage's met where the two are paired
    in blocks of more than a chunk). */
TEST (TriodeStages, MixedPairInTurnGivesEachStagesOwnSamples)
{
    Ch3V1a firstProbe (192000.0f);
    Ch3V2a secondProbe (192000.0f);
    const auto firstTable = coarseTable (firstProbe, Ch3V1a::wvrsForNonRawMode_());
    const auto secondTable = coarseTable (secondProbe, Ch3V2a::wvrs_());
    constexpr int total = 1600, nanInput = 500, hugeInput = 640, firstNanState = 900, secondNanState = 1200;
    std::vector<float> x (total);
    for (int k = 0; k < total; ++k)
    {
        const double t = k / 192000.0;
        const double swell = k > 300 && k < 450 ? 8.0 : 1.0;
        x[(size_t) k] = (float) (0.5 * swell * std::sin (2.0 * juce::MathConstants<double>::pi * (300.0 + 60000.0 * t) * t));
    }
    x[nanInput] = std::numeric_limits<float>::quiet_NaN();
    x[nanInput + 1] = INFINITY;
    x[hugeInput] = 3.0e38f;

    for (const int block : { 1, 31, 32, 33, 64, 257 })
    {
        Ch3V1a firstRef (192000.0f), firstMixed (192000.0f);
        Ch3V2a secondRef (192000.0f), secondMixed (192000.0f);
        for (auto* s : { &firstRef, &firstMixed })
            s->attachTable (firstTable);
        for (auto* s : { &secondRef, &secondMixed })
            s->attachTable (secondTable);
        std::vector<float> ref = x, mixed = x, refBetween (total), mixedBetween (total);
        auto between = [] (Ch3V1a& first, float* io, float* out)
        {
            return [&first, io, out] (int from, int count)
            {
                first.shapeBlock (count, io + from);
                for (int i = from; i < from + count; ++i)
                    out[i] = io[i] *= 3.0f;
            };
        };
        for (int from = 0; from < total; from += block)
        {
            const int n = std::min (block, total - from);
            auto poison = [] (auto& stage)
            { stage.tree.plate->visit ([] (WDF& w) { w.a = w.b = std::numeric_limits<double>::quiet_NaN(); }); };
            if (from <= firstNanState && firstNanState < from + n)
            {
                poison (firstRef);
                poison (firstMixed);
            }
            if (from <= secondNanState && secondNanState < from + n)
            {
                poison (secondRef);
                poison (secondMixed);
            }
            {
                float* io = ref.data() + from;
                Ch3V1a::Stepped<Ch3V1a> first (firstRef);
                for (int i = 0; i < n; ++i)
                    first.stepUnshaped (io[i]);
                first.finish();
                between (firstRef, io, refBetween.data() + from) (0, n);
                Ch3V2a::Stepped<Ch3V2a> second (secondRef);
                for (int i = 0; i < n; ++i)
                    second.stepUnshaped (io[i]);
                second.finish();
            }
            float* io = mixed.data() + from;
            MixedSteppedPair<Ch3V1a, Ch3V2a> stages (firstMixed, secondMixed);
            runInTurn ([&] (int i) { stages.stepFirstUnshaped (io[i]); },
                       [&] (int i) { stages.stepSecondUnshaped (io[i]); },
                       [&] (int i, int j) { stages.stepUnshaped (io[i], io[j]); },
                       between (firstMixed, io, mixedBetween.data() + from), n);
            stages.finish();
        }
        double worst = 0.0, peak = 0.0;
        for (int k = 0; k < total; ++k)
            for (const auto& [want, got] : { std::pair { refBetween[(size_t) k], mixedBetween[(size_t) k] },
                                             std::pair { ref[(size_t) k], mixed[(size_t) k] } })
            {
                ASSERT_TRUE (std::isfinite (got)) << "block " << block << ", sample " << k;
                peak = std::max (peak, std::abs ((double) want));
                worst = std::max (worst, std::abs ((double) got - want));
            }
        EXPECT_LE (worst, peak * 1.0e-6) << "block " << block << ": difference "
                                         << 20.0 * std::log10 (worst / peak + 1.0e-300) << " dB";
        // Each stage met its non-finite state at the start of a block and gave 0 V there.
        const int firstAt = firstNanState - firstNanState % block, secondAt = secondNanState - secondNanState % block;
        EXPECT_EQ (mixedBetween[(size_t) firstAt], 0.0f) << block;
        EXPECT_EQ (mixed[(size_t) secondAt], 0.0f) << block;
        // The triodes end as their own Stepped leaves them: waves and solver values.
        auto expectTriodeLike = [block] (auto& got, auto& want, const char* stage)
        {
            const auto& g = got.getTriode();
            const auto& w = want.getTriode();
            auto near = [&] (double x, double y, const char* what)
            { EXPECT_NEAR (x, y, 1.0e-9 * std::max (1.0, std::abs (y))) << stage << " " << what << ", block " << block; };
            for (int n = 0; n < 3; ++n)
            {
                near (g.a[n], w.a[n], "a");
                near (g.b[n], w.b[n], "b");
            }
            const auto& gs = got.getSolver();
            const auto& ws = want.getSolver();
            near (gs.i, ws.i, "i");
            for (auto m : { &triodecc_ip_solver::Vg, &triodecc_ip_solver::Vk, &triodecc_ip_solver::Vp, &triodecc_ip_solver::Ig })
                near (gs.*m, ws.*m, "solver voltage or grid current");
        };
        expectTriodeLike (firstMixed, firstRef, "first");
        expectTriodeLike (secondMixed, secondRef, "second");
    }
}

/** The first stages of channels 2 and 3 over a stereo block, as the
    channels run them: both channels' V1a and V2a in the four lanes of one
    working copy where the two stages overlap. Each channel's samples are
    those of the two stereo pairs stepped one after the other, bit for bit,
    and those of each stage's own Stepped to within rounding. Blocks that cut
    the chunks differently, inputs non-finite and beyond the table's reach,
    and a non-finite state in one lane of each stage (the left V1a's, the
    right V2a's) while the other three lanes run on. */
TEST (TriodeStages, FourLanesInTurnGiveEachChannelsOwnSamples)
{
    Ch3V1a firstProbe (192000.0f);
    Ch3V2a secondProbe (192000.0f);
    const auto firstTable = coarseTable (firstProbe, Ch3V1a::wvrsForNonRawMode_());
    const auto secondTable = coarseTable (secondProbe, Ch3V2a::wvrs_());
    constexpr int total = 1600, firstNanState = 900, secondNanState = 1200;
    std::array<std::vector<float>, 2> in { std::vector<float> (total), std::vector<float> (total) };
    for (int k = 0; k < total; ++k)
    {
        const double t = k / 192000.0;
        const double swell = k > 300 && k < 450 ? 8.0 : 1.0;
        in[0][(size_t) k] = (float) (0.5 * swell * std::sin (2.0 * juce::MathConstants<double>::pi * (300.0 + 60000.0 * t) * t));
        in[1][(size_t) k] = (float) (0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * 2500.0 * t));
    }
    in[0][500] = std::numeric_limits<float>::quiet_NaN();
    in[1][501] = INFINITY;
    in[1][640] = 3.0e38f;

    /** A channel pair's four stages, left then right of each circuit. */
    struct Stages
    {
        Ch3V1a firstL { 192000.0f }, firstR { 192000.0f };
        Ch3V2a secondL { 192000.0f }, secondR { 192000.0f };
    };
    auto gain = [] (Stages& s, float* x, float* y)
    {
        return [&s, x, y] (int from, int count)
        {
            s.firstL.shapeBlock (count, x + from);
            s.firstR.shapeBlock (count, y + from);
            for (int i = from; i < from + count; ++i)
                x[i] *= 3.0f, y[i] *= 3.0f;
        };
    };
    for (const int block : { 1, 31, 32, 33, 64, 257 })
    {
        Stages quad, pairs, alone;
        for (auto* s : { &quad, &pairs, &alone })
        {
            s->firstL.attachTable (firstTable);
            s->firstR.attachTable (firstTable);
            s->secondL.attachTable (secondTable);
            s->secondR.attachTable (secondTable);
        }
        auto quadOut = in, pairsOut = in, aloneOut = in;
        for (int from = 0; from < total; from += block)
        {
            const int n = std::min (block, total - from);
            auto poison = [] (auto& stage)
            { stage.tree.plate->visit ([] (WDF& w) { w.a = w.b = std::numeric_limits<double>::quiet_NaN(); }); };
            for (auto* s : { &quad, &pairs, &alone })
            {
                if (from <= firstNanState && firstNanState < from + n)
                    poison (s->firstL);
                if (from <= secondNanState && secondNanState < from + n)
                    poison (s->secondR);
            }
            float* x = quadOut[0].data() + from;
            float* y = quadOut[1].data() + from;
            quadBlock (quad, x, y, n, gain (quad, x, y));
            x = pairsOut[0].data() + from;
            y = pairsOut[1].data() + from;
            pairsBlock (pairs, x, y, n, gain (pairs, x, y));
            x = aloneOut[0].data() + from;
            y = aloneOut[1].data() + from;
            {
                Ch3V1a::Stepped<Ch3V1a> firstL (alone.firstL), firstR (alone.firstR);
                for (int i = 0; i < n; ++i)
                    firstL.stepUnshaped (x[i]), firstR.stepUnshaped (y[i]);
                firstL.finish();
                firstR.finish();
                gain (alone, x, y) (0, n);
                Ch3V2a::Stepped<Ch3V2a> secondL (alone.secondL), secondR (alone.secondR);
                for (int i = 0; i < n; ++i)
                    secondL.stepUnshaped (x[i]), secondR.stepUnshaped (y[i]);
                secondL.finish();
                secondR.finish();
            }
        }
        for (int c = 0; c < 2; ++c)
        {
            double worst = 0.0, peak = 0.0;
            for (int k = 0; k < total; ++k)
            {
                const float got = quadOut[c][(size_t) k];
                ASSERT_TRUE (std::isfinite (got)) << "block " << block << ", channel " << c << ", sample " << k;
                ASSERT_EQ (std::memcmp (&got, &pairsOut[c][(size_t) k], sizeof (float)), 0)
                    << "block " << block << ", channel " << c << ", sample " << k << ": " << got << " against "
                    << pairsOut[c][(size_t) k];
                peak = std::max (peak, std::abs ((double) aloneOut[c][(size_t) k]));
                worst = std::max (worst, std::abs ((double) got - aloneOut[c][(size_t) k]));
            }
            EXPECT_LE (worst, peak * 1.0e-6) << "block " << block << ", channel " << c << ": difference "
                                             << 20.0 * std::log10 (worst / peak + 1.0e-300) << " dB";
        }
        // The poisoned stages gave 0 V at the start of the block that met their state, in their lane alone.
        const int secondAt = secondNanState - secondNanState % block;
        EXPECT_EQ (quadOut[1][(size_t) secondAt], 0.0f) << block;
        EXPECT_NE (quadOut[0][(size_t) secondAt], 0.0f) << block;
        EXPECT_TRUE (std::isfinite (quad.firstL.tree.plate->a) && std::isfinite (quad.secondR.tree.plate->a)) << block;
        for (auto [got, want] : { std::pair { &quad.firstL, &pairs.firstL }, std::pair { &quad.firstR, &pairs.firstR } })
            EXPECT_EQ (got->getSolver().i, want->getSolver().i) << block;
        for (auto [got, want] : { std::pair { &quad.secondL, &pairs.secondL }, std::pair { &quad.secondR, &pairs.secondR } })
            EXPECT_EQ (got->getTriode().b[2], want->getTriode().b[2]) << block;
    }
}

/** Tables that arrive while the four lanes run (the first circuit's in the
    middle of a block, the second's in a later one, as the background builder
    publishes them): each lane takes its table at the sample the stereo pairs
    do, and every channel's samples stay those of the pairs, bit for bit. */
TEST (TriodeStages, FourLanesTakeTablesThatArriveMidBlock)
{
    Ch3V1a firstProbe (192000.0f);
    Ch3V2a secondProbe (192000.0f);
    const auto firstTable = coarseTable (firstProbe, Ch3V1a::wvrsForNonRawMode_())->shared();
    const auto secondTable = coarseTable (secondProbe, Ch3V2a::wvrs_())->shared();
    constexpr int total = 1200, firstArrives = 333, secondArrives = 790;
    std::array<std::vector<float>, 2> in { std::vector<float> (total), std::vector<float> (total) };
    for (int k = 0; k < total; ++k)
    {
        const double t = k / 192000.0;
        in[0][(size_t) k] = (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * (300.0 + 60000.0 * t) * t));
        in[1][(size_t) k] = (float) (0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * 2500.0 * t));
    }
    struct Stages
    {
        Ch3V1a firstL { 192000.0f }, firstR { 192000.0f };
        Ch3V2a secondL { 192000.0f }, secondR { 192000.0f };
        std::shared_ptr<QNTriodeTableHandle> firstSlot = std::make_shared<QNTriodeTableHandle>(),
                                             secondSlot = std::make_shared<QNTriodeTableHandle>();
        Stages()
        {
            firstL.attachTable (firstSlot);
            firstR.attachTable (firstSlot);
            secondL.attachTable (secondSlot);
            secondR.attachTable (secondSlot);
        }
    };
    for (const int block : { 1, 33, 257 })
    {
        Stages quad, pairs;
        auto quadOut = in, pairsOut = in;
        // Between the stages' chunks: the gain, and a table published once the block reaches its sample.
        auto between = [&] (Stages& s, int from, float* x, float* y)
        {
            return [&s, &firstTable, &secondTable, from, x, y] (int at, int count)
            {
                if (from + at + count > firstArrives)
                    s.firstSlot->publish (firstTable);
                if (from + at + count > secondArrives)
                    s.secondSlot->publish (secondTable);
                s.firstL.shapeBlock (count, x + at);
                s.firstR.shapeBlock (count, y + at);
                for (int i = at; i < at + count; ++i)
                    x[i] *= 3.0f, y[i] *= 3.0f;
            };
        };
        for (int from = 0; from < total; from += block)
        {
            const int n = std::min (block, total - from);
            float* x = quadOut[0].data() + from;
            float* y = quadOut[1].data() + from;
            quadBlock (quad, x, y, n, between (quad, from, x, y));
            x = pairsOut[0].data() + from;
            y = pairsOut[1].data() + from;
            pairsBlock (pairs, x, y, n, between (pairs, from, x, y));
        }
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < total; ++k)
                ASSERT_EQ (std::memcmp (&quadOut[c][(size_t) k], &pairsOut[c][(size_t) k], sizeof (float)), 0)
                    << "block " << block << ", channel " << c << ", sample " << k << ": " << quadOut[c][(size_t) k]
                    << " against " << pairsOut[c][(size_t) k];
        // Both read their tables once they arrived.
        for (auto* t : { &quad.firstL.getTriode(), &quad.secondR.getTriode() })
            EXPECT_NE (t->cursor.region, nullptr) << block;
    }
}

TEST (TriodeStages, ProcessShapesAndRecoversFromNonFiniteInput)
{
    Ch3V1a v1 (44100.0f);
    EXPECT_EQ (v1.shape (-31.0f), -21.0);
    EXPECT_NEAR (v1.shape (-30.0f), -21.0, 1e-4);
    EXPECT_EQ (v1.shape (0.0f), 0.0);
    const auto& curves = OutputCurves::get();
    EXPECT_EQ (v1.shape (-1.0f), -OutputCurves::read (curves.ch3V1aNeg, 1.0));
    EXPECT_EQ (v1.shape (2.0f), OutputCurves::read (curves.ch3V1aPos, 2.0));
    EXPECT_NEAR (v1.shape (30.0f), 4.0, 1e-4);
    // Past the last entry the last segment extends.
    const auto& t = curves.ch1GainPos;
    EXPECT_EQ (t.values.size(), 81u);
    EXPECT_NEAR (OutputCurves::read (t, 4.0), 2.4, 1e-5);
    EXPECT_NEAR (OutputCurves::read (curves.ch1GainNeg, 15.0), 10.0, 1e-5);
    EXPECT_EQ (curves.ch3V2aNeg.values.size(), 3001u);
    EXPECT_EQ (curves.ch3V2bPos.values.size(), 1301u);
    Ch3V2a v2 (44100.0f);
    EXPECT_FLOAT_EQ ((float) v2.shape (-29.5f), 20.0f);
    EXPECT_GT (v2.shape (-40.0f), 20.0);
    EXPECT_LE (v2.shape (-80.0f), 80.0f * 1000.0f / 1475.0f);
    EXPECT_LT (v2.shape (110.0f), -70.0);

    Ch1V2aPsh stage (44100.0f);
    float none[1] = { 3.0f };
    stage.process (0, none);
    stage.process (-1, none);
    EXPECT_EQ (none[0], 3.0f);

    float samples[64];
    for (int k = 0; k < 64; ++k)
        samples[k] = k == 3 ? std::numeric_limits<float>::quiet_NaN() : k == 4 ? INFINITY : 0.0f;
    stage.process (64, samples);
    for (float s : samples)
        EXPECT_TRUE (std::isfinite (s));
    EXPECT_NEAR (stage.getTriode().voltage (1), 2.4943, 1e-3);

    // A state that went non-finite is put back to the snapshot.
    stage.cp->a = std::numeric_limits<double>::quiet_NaN();
    float one[4] = {};
    stage.process (4, one);
    EXPECT_EQ (one[0], 0.0f);
    EXPECT_TRUE (std::isfinite (stage.cp->a));
    EXPECT_LT (std::abs (one[3]), 1e-3f);
}

TEST (TriodeStages, EmbeddedSnapshotsEqualAFreshRun)
{
    // ORVO_UPDATE_GOLDEN=1 rewrites the committed documents from this run.
    const bool update = juce::SystemStats::getEnvironmentVariable ("ORVO_UPDATE_GOLDEN", {}) == "1";
    const auto folder = juce::File (juce::SystemStats::getEnvironmentVariable ("ORVO_TEST_RESOURCES", {})).getChildFile ("ampstates");
    for (const auto& variant : QNAmpStateGenerator::variants())
        for (int rate : QNAmpStateGenerator::rates())
        {
            const auto fresh = QNAmpStateGenerator::generate (variant, rate);
            if (update && folder.isDirectory())
                folder.getChildFile (QNAmpStateGenerator::fileName (variant, rate)).replaceWithText (fresh, false, false, nullptr);
            EXPECT_EQ (embeddedSnapshot (variant, rate), fresh) << variant << " " << rate;
            EXPECT_EQ (fresh.contains ("\r\n"), variant.startsWith ("Ch1")) << variant;
        }
}
} // namespace TriodeStageTests
