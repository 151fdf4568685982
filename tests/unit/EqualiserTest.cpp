// The equaliser: measured band responses against the responses the view
// draws, the hold and crossfade of a type change with its log lines, the solo
// filter of a bell, the make-up gain; and the spectrum history it feeds.

#include <gtest/gtest.h>

#include "QNEQV1.h"
#include "support/AudioThreadWatch.h"

#include <cmath>
#include <complex>
#include <functional>
#include <vector>

namespace
{
// Drives QNEQV1 from a single thread that plays both roles: setParam and its kin post changes as
// the building thread would, and process() or applyPendingChanges() then takes them up as the
// audio thread would. setBand0 gives the tests a settled starting point, runEq feeds signals
// through in blocks, and transitionState, the log and the output samples show what happened.
// Expected values are worked out for this rate. The spectrum tests add a third step,
// analysePending(), which turns the collected samples into frames before they are read.
constexpr float eqRate = 44100.0f;

/** Processes n samples of a signal through the equaliser in blocks of 512 (both channels alike). */
std::vector<float> runEq (QNEQV1& eq, const std::vector<float>& input)
{
    // Both channels get the same signal and only the left is returned, so a fault confined to the
    // right channel would not show here.
    std::vector<float> left = input, right = input;
    for (size_t start = 0; start < input.size(); start += 512)
    {
        // The last block may be shorter: 7639 samples make 14 blocks of 512 and one of 471.
        const size_t n = std::min<size_t> (512, input.size() - start);
        float* channels[2] = { left.data() + start, right.data() + start };
        juce::dsp::AudioBlock<float> block (channels, 2, n);
        eq.process (block);
    }
    return left;
}

std::vector<float> sine (float frequency, int n, float amplitude = 0.5f)
{
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = amplitude * std::sin (2.0f * juce::MathConstants<float>::pi * frequency * (float) i / eqRate);
    return x;
}

/** Sets band 0 up and switches the equaliser on, with the transitions played out. */
void setBand0 (QNEQV1& eq, int type, float frequency, float q, float gain, int order)
{
    eq.setParam (0, eqFrequency, frequency);
    eq.setParam (0, eqQ, q);
    eq.setParam (0, eqGain, gain);
    eq.setParam (0, eqOrder, (float) order);
    eq.setParam (0, eqType, (float) type);
    eq.init();
    eq.isOn = true;
    // 8192 samples of silence outlast a hold of 2205 plus a crossfade of 4410 (6615 together), and
    // leave the filters with no signal in their state.
    runEq (eq, std::vector<float> (8192, 0.0f));
    // Drains the lines written during set-up, so that a test counts only those its own steps
    // cause.
    eq.log.takeLines();
}
} // namespace

// Takes each filter's impulse response and evaluates its Fourier sum at the grid's angular
// frequencies, so the drawn curve is checked against what process() really does to samples.
TEST (Equaliser, MeasuredBandResponsesMatchTheDrawnCurves)
{
    struct Case
    {
        int type;
        float frequency, q, gain;
        int order;
    };
    std::vector<float> grid;
    QNEQV1::calculateAngularFreqsInLog10 (501, grid, eqRate);
    ASSERT_EQ (grid.size(), 501u);
    // The ends are 2π·20/44100 = 0.0028495 and 2π·20000/44100 = 2.84952 radians per sample, so the
    // grid runs from 20 Hz to 20 kHz.
    EXPECT_NEAR (grid[0], 0.0028495f, 1e-6f);
    EXPECT_NEAR (grid[500], 2.84952f, 1e-4f);

    for (const auto& c : { Case { 0, 120.0f, 1.0f, 0.0f, 2 }, Case { 4, 4000.0f, 1.0f, 0.0f, 2 }, Case { 1, 200.0f, 1.0f, 6.0f, 2 },
                           Case { 3, 5000.0f, 1.0f, -9.0f, 2 }, Case { 2, 1000.0f, 2.0f, 12.0f, 2 }, Case { 0, 300.0f, 1.0f, 0.0f, 5 } })
    {
        QNEQV1 eq;
        setBand0 (eq, c.type, c.frequency, c.q, c.gain, c.order);
        auto* filter = eq.bandFilters[0].get();
        std::vector<float> drawn;
        filter->calculateMagnitudeResponse (grid, drawn);

        // The impulse response is only valid from a cleared state.
        filter->reset();
        std::vector<float> h (32768, 0.0f);
        h[0] = 1.0f;
        float* channels[2] = { h.data(), nullptr };
        std::vector<float> spare (h.size(), 0.0f);
        // The second channel needs a buffer of its own: pointing it at h would filter the impulse
        // response twice.
        channels[1] = spare.data();
        filter->process ((int) h.size(), channels);

        // Every fifth point gives 101 frequencies; each costs a sum over 32768 samples.
        for (size_t k = 0; k < grid.size(); k += 5)
        {
            std::complex<double> sum;
            for (size_t i = 0; i < h.size(); ++i)
                sum += (double) h[i] * std::polar (1.0, -(double) grid[k] * (double) i);
            const double measured = 20.0 * std::log10 (std::abs (sum));
            // Points drawn at -60 dB or lower are left out, as a 0.1 dB tolerance there would
            // compare very small remainders of the sum.
            if (drawn[k] > -60.0f)
            {
                ASSERT_NEAR (measured, drawn[k], 0.1) << "type " << c.type << " point " << k;
            }
        }
    }
}

TEST (Equaliser, TypeChangeHoldsThenCrossfadesAndLogsItsLines)
{
    QNEQV1 eq;
    setBand0 (eq, 2, 1000.0f, 1.0f, 12.0f, 2);

    // Two free-standing filters give the expected signal on either side of the crossfade, each run
    // over the whole input from a cleared state.
    BiquadFilter oldRef (2), newRef (2);
    oldRef.prepare (Peaking, eqRate, 1000.0f, 1.0f, 12.0f);
    newRef.prepare (HighShelf, eqRate, 1000.0f, 1.0f, 12.0f);
    // 2205 samples of hold (0.05 s), 4410 of crossfade (0.1 s), then 1024 in which the new filter
    // plays alone.
    const int n = 2205 + 4410 + 1024;
    const auto input = sine (700.0f, n);
    auto oldOut = input, newOut = input;
    oldRef.processMono (n, oldOut.data());
    newRef.processMono (n, newOut.data());

    eq.setParam (0, eqType, 3.0f);
    EXPECT_EQ (eq.transitionState.load(), 0) << "the new filter waits for the audio thread";
    // Called directly, without a block, so that the state can be read and the new filter reset
    // before any sample of the hold has been played.
    eq.applyPendingChanges();
    EXPECT_EQ (eq.transitionState.load(), 1);
    // The filters were built before this block; so was the new one's state (it starts from silence too).
    eq.bandFilters[0]->reset();
    const auto out = runEq (eq, input);

    // The mix itself, samples 2205 to 6614, is not compared; only the stretches before and after
    // it are.
    for (int i = 0; i < 2205; ++i)
        ASSERT_NEAR (out[(size_t) i], oldOut[(size_t) i], 1e-4f) << i;
    for (int i = 2205 + 4410; i < n; ++i)
        ASSERT_NEAR (out[(size_t) i], newOut[(size_t) i], 1e-4f) << i;
    EXPECT_EQ (eq.transitionState.load(), 0);

    const auto lines = eq.log.takeLines();
    ASSERT_EQ (lines.size(), 3u);
    EXPECT_EQ (lines[0], "set filter type:3 for instance:0 initialized");
    EXPECT_EQ (lines[1], "updateFilter, fst:1");
    EXPECT_EQ (lines[2], "switching finished, fst:0 in Stereo mode");
}

TEST (Equaliser, SoloedBellListensThroughItsBand)
{
    QNEQV1 eq;
    setBand0 (eq, 2, 1000.0f, 1.0f, 6.0f, 2);
    eq.setSoloInstanceIndex (0);
    eq.applyPendingChanges();
    auto* bandPass = dynamic_cast<BandPassFilter*> (eq.soloFilter.get());
    ASSERT_NE (bandPass, nullptr);
    const auto& p = bandPass->design->getParams();
    const double centre = p[bandPass->design->findParamId (Dsp::idFrequency)];
    const double width = p[bandPass->design->findParamId (Dsp::idBandwidth)];
    // The band edges are f·(√(1 + 1/(4Q²)) ∓ 1/(2Q)). For 1000 Hz and Q 1 that is 1000·(1.11803 ∓
    // 0.5), or 618.03 and 1618.03 Hz. The centre is therefore 1118.03 Hz, not the bell's own
    // frequency.
    EXPECT_NEAR (centre - width / 2.0, 618.03, 0.01);
    EXPECT_NEAR (centre + width / 2.0, 1618.03, 0.01);
    EXPECT_EQ (eq.transitionState.load(), 2);

    // A low shelf solos through a low-pass at its frequency.
    eq.setParam (0, eqFrequency, 200.0f);
    eq.setParam (0, eqType, 1.0f);
    eq.applyPendingChanges();
    EXPECT_NE (dynamic_cast<LowPassFilter*> (eq.soloFilter.get()), nullptr);
    // No block has run since the solo began, so its transition is still unplayed when this one
    // replaces it: the state goes to 3 without passing through 0.
    eq.setSoloInstanceIndex (-1);
    eq.applyPendingChanges();
    EXPECT_EQ (eq.transitionState.load(), 3);
    runEq (eq, std::vector<float> (8192, 0.0f));
    EXPECT_EQ (eq.transitionState.load(), 0);
}

TEST (Equaliser, BlocksInstallAndRetireFiltersWithoutLockAllocationOrFree)
{
    // Each change builds its filters on this thread; the blocks that install
    // them, play the transition and let the old filters go are watched as an
    // audio thread.
    struct Step
    {
        const char* what;
        std::function<void (QNEQV1&)> post;
        // The transitionState expected after the first block; 0 means the change starts no
        // transition.
        int transition;
    };
    // The order matters, as the steps share one equaliser: the solo band's type can only change
    // while solo is on, and band 1 must be on before it is switched off.
    const std::vector<Step> steps {
        { "type", [] (QNEQV1& eq) { eq.setParam (0, eqType, 3.0f); }, 1 },
        { "band switched on", [] (QNEQV1& eq) { eq.setParam (1, eqEnabled, 1.0f); eq.setParam (1, eqActivated, 1.0f); }, 0 },
        { "solo", [] (QNEQV1& eq) { eq.setSoloInstanceIndex (0); }, 2 },
        { "solo band's type", [] (QNEQV1& eq) { eq.setParam (0, eqType, 0.0f); }, 4 },
        { "solo off", [] (QNEQV1& eq) { eq.setSoloInstanceIndex (-1); }, 3 },
        { "band switched off", [] (QNEQV1& eq) { eq.setParam (1, eqActivated, 0.0f); }, 6 },
        { "new rate", [] (QNEQV1& eq) { eq.setSampleRate (48000.0f); }, 5 },
    };
    QNEQV1 eq;
    setBand0 (eq, 2, 1000.0f, 1.0f, 6.0f, 2);
    const auto input = sine (700.0f, 512);
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.post (eq);
        int firstState = -1, blocks = 0;
        // These buffers are allocated before the watch starts, so they are not counted. The blocks
        // are processed in place and never refilled; only the state and the counts are checked,
        // not the sound.
        std::vector<float> left = input, right = input;
        float* channels[2] = { left.data(), right.data() };
        juce::dsp::AudioBlock<float> block (channels, 2, left.size());
        const auto watched = watchWork ([&] {
            do
            {
                eq.process (block);
                // Read after one block of 512 samples, well inside a hold of 2205, so a transition
                // that has begun is still running. The limit of 64 blocks keeps one that never
                // ends from hanging the test.
                if (firstState < 0)
                    firstState = eq.transitionState.load();
            } while (eq.transitionState.load() != 0 && ++blocks < 64);
        });
        EXPECT_EQ (firstState, step.transition);
        EXPECT_EQ (eq.transitionState.load(), 0) << "the transition ends";
        EXPECT_EQ (watched.made, 0);
        EXPECT_EQ (watched.freed, 0);
        EXPECT_EQ (watched.locks, 0);
    }
    // What the blocks were not allowed to free is released here, outside the watch.
    eq.freeRetiredFilters();
}

// A band's frequency, Q and gain set from the thread that builds filters: a
// filter built afterwards has them, and the playing one takes them at the next
// block, not from the calling thread.
TEST (Equaliser, ShapeFromTheBuildingThreadReachesNewAndPlayingFilters)
{
    QNEQV1 eq;
    setBand0 (eq, 2, 1000.0f, 1.0f, 0.0f, 2);
    // Looks bandFilters[0] up on each call, so after a type change it reads the newly installed
    // filter.
    const auto gainAt = [&eq] (float frequency)
    {
        std::vector<float> db;
        eq.bandFilters[0]->calculateMagnitudeResponse ({ 2.0f * juce::MathConstants<float>::pi * frequency / eqRate }, db);
        return db[0];
    };

    eq.setBandShape (0, 3000.0f, 1.0f, 12.0f);
    EXPECT_EQ (eq.bandFrequencies[0].load(), 3000.0f);
    EXPECT_NEAR (gainAt (3000.0f), 0.0f, 0.1f) << "the playing filter waits for the block";
    runEq (eq, std::vector<float> (8192, 0.0f));
    EXPECT_NEAR (gainAt (3000.0f), 12.0f, 0.1f);

    // A burst: shape and type on this thread, then the frequency row reaching
    // the audio thread with the value already taken.
    eq.setBandShape (0, 500.0f, 1.0f, -6.0f);
    eq.setParam (0, eqType, 1.0f);
    runEq (eq, std::vector<float> (8192, 0.0f));
    eq.setParam (0, eqFrequency, 500.0f);
    // A low shelf of -6 dB at 500 Hz cuts 40 Hz fully and leaves 8 kHz alone. A bell would leave
    // 40 Hz near 0 dB, and the earlier shape would raise it, so this proves both type and shape
    // arrived.
    EXPECT_NEAR (gainAt (40.0f), -6.0f, 0.3f);
    EXPECT_NEAR (gainAt (8000.0f), 0.0f, 0.3f);
    eq.freeRetiredFilters();
}

TEST (Equaliser, MakeupGainAndSwitchingOff)
{
    QNEQV1 eq;
    setBand0 (eq, 2, 1000.0f, 1.0f, 0.0f, 2);
    eq.setMakeupDb (-18.0f);
    const auto out = runEq (eq, std::vector<float> (512, 1.0f));
    // The band is flat at 0 dB, so only the make-up gain acts: 10^(-18/20) = 0.125893.
    EXPECT_NEAR (out[511], 0.125893f, 1e-5f);

    // Off: filtered for 2205 samples, a 0.1 s crossfade, then the equaliser stops running.
    eq.isOn = false;
    eq.startFadeOut();
    EXPECT_TRUE (eq.fadingOut.load());
    runEq (eq, std::vector<float> (2205 + 4410 + 512, 1.0f));
    EXPECT_FALSE (eq.fadingOut.load());
    const auto after = runEq (eq, std::vector<float> (512, 1.0f));
    // Exactly 1, not 0.125893: once the fade is over the make-up gain no longer applies either.
    EXPECT_EQ (after[100], 1.0f);
}

TEST (Equaliser, ParametersAreLimitedAndSmallChangesIgnored)
{
    QNEQV1 eq;
    eq.log.takeLines();
    eq.setParam (0, eqFrequency, 10.0f);
    EXPECT_EQ (eq.bandFrequencies[0].load(), 20.0f);
    eq.setParam (0, eqFrequency, 30000.0f);
    EXPECT_EQ (eq.bandFrequencies[0].load(), 20000.0f);
    // 0.05 Hz from the stored value is too small a change to be taken.
    eq.setParam (0, eqFrequency, 19999.95f);
    EXPECT_EQ (eq.bandFrequencies[0].load(), 20000.0f);
    eq.setParam (0, 9, 3.0f);
    // Four setParam calls leave two lines in the log.
    EXPECT_EQ (eq.log.takeLines().size(), 2u);
}

//==============================================================================
TEST (EqualiserSpectrum, FrameSizesHopsAndSmoothing)
{
    QNEQV1 eq;
    EXPECT_EQ (eq.interpolator.fftSize, 2048);
    // The hop is a fifteenth of a second at either rate: 44100/15 = 2940 and 48000/15 = 3200.
    EXPECT_EQ (eq.inputCollector->hop, 2940);
    EXPECT_EQ (eq.interpolator.splitBin, 232);
    EXPECT_NEAR (eq.riseCoefficient, 0.993185, 1e-6);
    EXPECT_NEAR (eq.fallCoefficient, 0.220758, 1e-6);
    eq.setSampleRate (48000.0f);
    EXPECT_EQ (eq.interpolator.fftSize, 2048);
    EXPECT_EQ (eq.inputCollector->hop, 3200);
    EXPECT_EQ (eq.interpolator.splitBin, 213);

    // The transform is planned by its first use, at the frame size in force then.
    EXPECT_EQ (eq.interpolator.fft, nullptr);
    EXPECT_EQ (eq.interpolator.transform().getSize(), 2048);
    // A transform already planned for 2048 must not survive the change: the next use gives one of
    // 4096.
    eq.setSampleRate (96000.0f);
    EXPECT_EQ (eq.interpolator.fftSize, 4096);
    EXPECT_EQ (eq.interpolator.transform().getSize(), 4096);
}

TEST (EqualiserSpectrum, SinePeaksOnItsPointAndFlatEqualiserGivesEqualSpectra)
{
    QNEQV1 eq;
    setBand0 (eq, 2, 1000.0f, 1.0f, 0.0f, 2);
    // Switched on after setBand0, so that its silence is not meant to count among the six frames.
    eq.historyEnabled = true;
    const auto input = sine (1000.0f, 2940 * 6);
    runEq (eq, input);
    eq.analysePending();
    EXPECT_EQ (eq.skippedFrames.load(), 0);

    std::vector<EQHistoryData> in (501), out (501);
    int frames = 0;
    // Reads until the queue is empty; the call that returns false leaves the last frame in both
    // arrays, and the checks below use it.
    while (eq.getHistoryData (in, out))
        ++frames;
    EXPECT_EQ (frames, 6);
    int peak = 0;
    for (int k = 0; k < 501; ++k)
        if (in[(size_t) k].amplitude > in[(size_t) peak].amplitude)
            peak = k;
    // 500 steps cover three decades from 20 Hz, so 1000 Hz falls at 500·log10(1000/20)/3 = 283.2.
    EXPECT_NEAR (peak, 283, 1);
    for (int k = 0; k < 501; ++k)
        ASSERT_NEAR (out[(size_t) k].amplitude, in[(size_t) k].amplitude, 1e-3f * std::max (1.0f, in[(size_t) k].amplitude)) << k;
    EXPECT_FALSE (eq.getHistoryData (in, out));
}

TEST (EqualiserSpectrum, QueueHoldsThirtyOneFramesAndNonFiniteFramesAreSkipped)
{
    QNEQV1 eq;
    setBand0 (eq, 2, 1000.0f, 1.0f, 0.0f, 2);
    eq.historyEnabled = true;
    const auto input = sine (440.0f, 2940 * 4);
    // Ten rounds of four hops offer 40 frames and nothing reads them, so the queue fills at 31 and
    // the rest find no room.
    for (int round = 0; round < 10; ++round)
    {
        runEq (eq, input);
        eq.analysePending();
    }
    EXPECT_EQ (eq.inputFrames.getNumReady(), 31);

    QNEQV1 broken;
    setBand0 (broken, 2, 1000.0f, 1.0f, 0.0f, 2);
    broken.historyEnabled = true;
    auto bad = input;
    bad[2000] = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> left = bad;
    float* channels[1] = { left.data() };
    // Exactly one hop, with the NaN at sample 2000 inside it, so a single frame is formed and
    // skipped. It goes straight to updateHistory rather than through process().
    juce::dsp::AudioBlock<float> block (channels, 1, 2940);
    broken.updateHistory (block, true);
    broken.analysePending();
    EXPECT_EQ (broken.skippedFrames.load(), 1);
    EXPECT_EQ (broken.inputFrames.getNumReady(), 0);
}
