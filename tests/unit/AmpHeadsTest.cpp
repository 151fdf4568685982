// The four behavioural amplifier heads and the pedal slot: their knob
// curves, tone filters, distortion, aliasing, robustness and the chorus.

#include <gtest/gtest.h>

#include "QNChorus.h"
#include "support/ToneAmplitude.h"
#include "QNZuvazaAmp57D.h"
#include "QNZuvazaAmpJC120.h"
#include "QNZuvazaAmpJCM800.h"
#include "QNZuvazaAmpModule.h"
#include "QNZuvazaAmpTwinReverb.h"
#include "QNZuvazaPedalModule.h"

#include <stk/Stk.h>

#include "Butterworth.h"
#include "ORVOSoundFigures.h"

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

// Its own namespace: helpers named as in other amplifier tests compile in one
// batch with them.
namespace amp_head_tests
{

namespace
{
constexpr double twoPi = 6.283185307179586;

// Converts an amplitude ratio to decibels: 10 gives 20 dB, 0.5 gives about -6.02 dB. A ratio of 0
// gives minus infinity, which the comparisons in these tests still order correctly.
double db (double g) { return 20.0 * std::log10 (g); }
double dbOfGain (float g) { return db ((double) g); }

/** Runs a mono buffer through a block in pieces. */
void run (AmpProcessor& block, std::vector<float>& x, int piece = 256)
{
    // The last piece is cut to what is left, so the block may see an uneven final size: 72000
    // samples in pieces of 256 make 281 full pieces and one of 64. The buffer is overwritten with
    // the output.
    for (size_t done = 0; done < x.size(); done += (size_t) piece)
        block.process ((int) std::min<size_t> ((size_t) piece, x.size() - done), x.data() + done);
}

using toneamplitude::amplitudeAt;

// Takes the phase from the sample index rather than adding up steps, so long buffers do not drift
// in frequency. The wave starts at zero phase.
std::vector<float> sine (size_t n, double hz, double rate, double amplitude)
{
    std::vector<float> v (n);
    for (size_t i = 0; i < n; ++i)
        v[i] = (float) (amplitude * std::sin (twoPi * hz * (double) i / rate));
    return v;
}

/** Linear gain of a (linear) block at hz, in dB, after a settling time. */
double responseDb (AmpProcessor& block, double hz, double rate = 48000.0)
{
    // Clears what an earlier measurement left in the filter, so that the same block can be
    // measured repeatedly and in any order.
    block.reset();
    const size_t settle = (size_t) rate / 2;
    // The measured stretch is a whole number of periods, rounded to a sample and about half a
    // second or longer. At 30 Hz that is 15 periods or 24000 samples; at 125 Hz it is 63 periods
    // or 24192 samples. A cut period would leak into the amplitude reading.
    const size_t periods = (size_t) std::ceil (hz * 0.5);
    const size_t n = (size_t) std::llround ((double) periods * rate / hz);
    auto x = sine (settle + n, hz, rate, 0.1);
    run (block, x, 512);
    // Dividing by the 0.1 the sine was made with turns the output amplitude into a gain. This
    // holds only for a block whose gain does not depend on level, so distorting stages are
    // measured with thdOf instead.
    return db (amplitudeAt (x, settle, n, hz, rate) / 0.1);
}

// The buffer must not be empty, since the sum is divided by its length.
double rms (const std::vector<float>& x)
{
    double sum = 0.0;
    for (float v : x)
        sum += (double) v * v;
    return std::sqrt (sum / (double) x.size());
}

/** Harmonic distortion of a 1 kHz sine at -12 dBFS (48 kHz), as a ratio. */
double thdOf (AmpProcessor& block)
{
    const double rate = 48000.0;
    block.reset();
    // One and a half seconds at an amplitude of about 0.251. The first 24000 samples are left out
    // as settling time, and the remaining 48000 are exactly one second, in which each multiple of
    // 1 kHz completes whole cycles.
    auto x = sine (72000, 1000.0, rate, std::pow (10.0, -12.0 / 20.0));
    run (block, x);
    const double fundamental = amplitudeAt (x, 24000, 48000, 1000.0, rate);
    double harmonics = 0.0;
    // Stops at 20 kHz, below the 24 kHz half rate. Because 48000 is a multiple of 1000, harmonics
    // that fold back land on multiples of 1 kHz too (28 kHz on 20 kHz) and are counted with the
    // true ones.
    for (int k = 2; k <= 20; ++k)
        harmonics += std::pow (amplitudeAt (x, 24000, 48000, 1000.0 * k, rate), 2.0);
    return std::sqrt (harmonics) / fundamental;
}

/** A head or pedal and its knob entry point. */
struct Unit
{
    const char* name;
    // Builds a fresh unit on each call, so no measurement starts from the filter state or knob
    // positions of the one before.
    std::function<std::unique_ptr<AmpProcessor>()> make;
    /** Sets the unit's gain knob (and its other settings for a loud case). */
    std::function<void (AmpProcessor&, float)> setGain;
    // The two ends of the knob's travel. The distortion test also uses the point halfway between
    // them, so for 1 to 12 it measures at 1, 6.5 and 12.
    float minGain, maxGain;
    // How many decibels below the tone the strongest folded component must lie at full gain. It is
    // stored as a positive number and negated where it is compared.
    double aliasingDb;
    /** False where band leakage makes the harmonic ratio dip at the middle setting. */
    bool strictlyRising = true;
};

// An unchecked downcast: the unit's make and setGain must name the same class, because a mismatch
// compiles and is undefined behaviour when run.
template <typename T>
T& as (AmpProcessor& p) { return static_cast<T&> (p); }

/** A pedal alone, rated as the slot's pedals are. */
template <typename Pedal>
std::unique_ptr<AmpProcessor> makePedal()
{
    auto p = std::make_unique<Pedal>();
    // The rate must agree with the 48 kHz that the distortion and aliasing measurements assume for
    // their sines.
    p->setSampleRate (48000.0f);
    return p;
}

// Does for a complete head what makePedal does for a bare pedal, so both kinds fit the same list
// and go through the same measurements.
template <typename Head>
std::unique_ptr<AmpProcessor> makeHead()
{
    auto h = std::make_unique<Head>();
    h->setSampleRate (48000.0f);
    return h;
}

const std::vector<Unit>& units()
{
    // Built once, at the first call, and shared by the tests that loop over it. The initialisers
    // follow the order of the fields in Unit; an entry that leaves out the last one keeps
    // strictlyRising at true.
    static const std::vector<Unit> list {
        { "57 Tweed", makeHead<QNZuvazaAmp57D>,
          [] (AmpProcessor& p, float v) { as<QNZuvazaAmp57D> (p).setParam (QNZuvazaAmp57D::Gain, v); }, 1.0f, 12.0f, 36.0 },
        { "65 Twang", makeHead<QNZuvazaAmpTwinReverb>,
          [] (AmpProcessor& p, float v) { as<QNZuvazaAmpTwinReverb> (p).setParam (QNZuvazaAmpTwinReverb::Volume, v); }, 1.0f, 10.0f, 36.0 },
        { "Jazz 120 volume", makeHead<QNZuvazaAmpJC120>,
          [] (AmpProcessor& p, float v) { as<QNZuvazaAmpJC120> (p).setParam (QNZuvazaAmpJC120::Volume, v); }, 0.0f, 10.0f, 26.0 },
        { "Jazz 120 distortion", makeHead<QNZuvazaAmpJC120>,
          [] (AmpProcessor& p, float v) { as<QNZuvazaAmpJC120> (p).setParam (QNZuvazaAmpJC120::Distortion, v); }, 0.0f, 10.0f, 26.0 },
        { "Lead 800", makeHead<QNZuvazaAmpJCM800>,
          [] (AmpProcessor& p, float v) {
              as<QNZuvazaAmpJCM800> (p).setParam (QNZuvazaAmpJCM800::Preamp, v);
              // The post EQ is switched on together with the preamp knob, so this head is measured
              // with that stage in its path.
              as<QNZuvazaAmpJCM800> (p).setParam (QNZuvazaAmpJCM800::PostEQEnabled, 1.0f);
          }, 0.0f, 10.0f, 36.0, false },
        { "Deluxe", makePedal<PedalDeluxe5E3>,
          [] (AmpProcessor& p, float v) { as<PedalDeluxe5E3> (p).drive.setValue (v); }, 0.0f, 10.0f, 36.0 },
        { "Champ", makePedal<PedalChamp>,
          [] (AmpProcessor& p, float v) { as<PedalChamp> (p).drive.setValue (v); }, 0.0f, 10.0f, 26.0 },
        { "TS808", makePedal<PedalTS808>,
          [] (AmpProcessor& p, float v) { as<PedalTS808> (p).drive.setValue (v); }, 0.0f, 10.0f, 26.0, false },
        { "HM2", makePedal<PedalBossHM2>,
          [] (AmpProcessor& p, float v) { as<PedalBossHM2> (p).distortion.setValue (v); }, 0.0f, 10.0f, 26.0, false },
    };
    return list;
}

/** Lets every gain ramp and filter glide settle at the current settings. */
void settle (AmpProcessor& p)
{
    // Half a second of silence at 48 kHz. Setting a knob gives the ramps a new target, and they
    // need processed samples to get there; without this the measurement would begin in the middle
    // of a ramp.
    std::vector<float> silence (24000, 0.0f);
    run (p, silence, 512);
}
} // namespace

//==============================================================================
TEST (AmpHeads, KnobCurvesReachTheirTargets)
{
    // These checks read ramp targets and filter settings straight after setParam. Targets are used
    // rather than current gains because no audio is run here that would move a ramp to its end.
    QNZuvazaAmp57D tweed;
    EXPECT_NEAR (dbOfGain (tweed.gain.post.gain.getTargetValue()), -3.0, 1e-4);
    tweed.setParam (QNZuvazaAmp57D::Gain, 12.0f);
    EXPECT_NEAR (dbOfGain (tweed.gain.band.model->inputGain.getTargetValue()), 21.0, 1e-4);
    EXPECT_NEAR (tweed.gain.model().lowPass.frequency, 9000.0f, 0.5f);
    EXPECT_NEAR (dbOfGain (tweed.gain.post.gain.getTargetValue()), -9.0, 1e-4);
    EXPECT_NEAR (tweed.inputEQ.lowShelf.gainDb, 0.0f, 1e-4f);
    EXPECT_NEAR (tweed.inputEQ.peak.frequency, 60.0f, 0.01f);
    EXPECT_NEAR (tweed.inputEQ.peak.q, 0.3f, 1e-4f);
    EXPECT_NEAR (tweed.inputEQ.highShelf.gainDb, 5.0f, 1e-4f);
    tweed.setParam (QNZuvazaAmp57D::Tone, 1.0f);
    EXPECT_NEAR (tweed.tone.cutShelf.gainDb, -36.0f, 1e-4f);
    tweed.setParam (QNZuvazaAmp57D::Master, 12.0f);
    EXPECT_NEAR (dbOfGain (tweed.master.gainWrap.gain.getTargetValue()), 9.0, 1e-4);

    QNZuvazaAmpTwinReverb twang;
    twang.setParam (QNZuvazaAmpTwinReverb::Bright, 1.0f);
    twang.setParam (QNZuvazaAmpTwinReverb::Bass, 1.0f);
    EXPECT_NEAR (twang.inputEQ.lowShelf.frequency, 270.0f, 0.01f);
    EXPECT_NEAR (twang.inputEQ.lowShelf.gainDb, -21.0f, 1e-4f);
    twang.setParam (QNZuvazaAmpTwinReverb::Mid, 1.0f);
    EXPECT_NEAR (twang.inputEQ.peak.gainDb, -18.0f, 1e-4f);
    EXPECT_NEAR (twang.inputEQ.peak.q, 0.5f, 1e-6f);
    EXPECT_NEAR (twang.inputEQ.peak.frequency, 600.0f, 0.01f);
    twang.setParam (QNZuvazaAmpTwinReverb::Volume, 10.0f);
    EXPECT_NEAR (dbOfGain (twang.volume.lowBand.model->inputGain.getTargetValue()), 24.0, 1e-4);
    EXPECT_NEAR (dbOfGain (twang.volume.post.gain.getTargetValue()), -8.0, 1e-4);
    // Switching Bright off is followed by no knob turn, so the switch itself has to bring the EQ's
    // corner frequencies up to date for the next two checks to hold.
    twang.setParam (QNZuvazaAmpTwinReverb::Bright, 0.0f);
    EXPECT_NEAR (twang.inputEQ.lowShelf.frequency, 300.0f, 0.01f);
    EXPECT_NEAR (twang.inputEQ.highShelf.frequency, 1800.0f, 0.01f);

    QNZuvazaAmpJC120 jazz;
    jazz.setParam (QNZuvazaAmpJC120::Distortion, 10.0f);
    EXPECT_NEAR (jazz.distortion.tarel.getDriveGain(), 64.2f, 0.05f);
    EXPECT_NEAR (dbOfGain (jazz.distortion.level.gain.getTargetValue()), -9.0, 1e-4);
    EXPECT_NEAR (jazz.distortion.shelf.frequency, 5000.0f, 0.5f);
    // Halving the knob from 10 to 5 doubles the shelf's corner from 5 to 10 kHz, so less
    // distortion leaves more of the top end untouched.
    jazz.setParam (QNZuvazaAmpJC120::Distortion, 5.0f);
    EXPECT_NEAR (jazz.distortion.shelf.frequency, 10000.0f, 1.0f);
    jazz.setParam (QNZuvazaAmpJC120::Bright, 1.0f);
    jazz.setParam (QNZuvazaAmpJC120::Bass, 10.0f);
    EXPECT_NEAR (jazz.toneNetwork.lowShelf.frequency, 50.0f, 0.01f);
    EXPECT_NEAR (jazz.toneNetwork.lowShelf.gainDb, 5.0f, 1e-4f);
    // The slowest speed is a very low rate and not zero: one sweep at 0.001 Hz takes 1000 seconds,
    // against 3.3 seconds at the top of the knob.
    EXPECT_FLOAT_EQ (QNZuvazaAmpJC120::speedToFrequency (0.0f), 0.001f);
    EXPECT_FLOAT_EQ (QNZuvazaAmpJC120::speedToFrequency (10.0f), 0.3f);
    EXPECT_FLOAT_EQ (QNZuvazaAmpJC120::depthFor (10.0f), 0.3f);
    jazz.setParam (QNZuvazaAmpJC120::Depth, 10.0f);
    // Checks the path from the knob to the chorus itself, where the lines before tested the
    // mapping functions alone.
    EXPECT_FLOAT_EQ (jazz.chorus.getModDepth(), 0.3f);

    QNZuvazaAmpJCM800 lead;
    // The expected corner is the geometric mean of 40 Hz, reached at 10, and the 100 Hz at which
    // the filter test measures this shelf: the root of 4000 is 63.25. A curve linear in hertz
    // would give 70 halfway.
    lead.setParam (QNZuvazaAmpJCM800::Preamp, 6.25f);
    EXPECT_NEAR (lead.inputEQ.lowShelf.frequency, 63.2f, 0.05f);
    lead.setParam (QNZuvazaAmpJCM800::Preamp, 10.0f);
    EXPECT_NEAR (dbOfGain (lead.preamp.pre.gain.getTargetValue()), 39.0, 1e-3);
    EXPECT_NEAR (dbOfGain (lead.preamp.post.gain.getTargetValue()), -10.0, 1e-3);
    EXPECT_NEAR (lead.inputEQ.lowShelf.frequency, 40.0f, 0.01f);
    EXPECT_NEAR (lead.inputEQ.lowShelf.gainDb, -12.0f, 1e-4f);
    EXPECT_NEAR (lead.inputEQ.peak.frequency, 150.0f, 0.01f);
    EXPECT_NEAR (lead.inputEQ.lowPass.frequency, 1500.0f, 0.1f);
    EXPECT_NEAR (dbOfGain (lead.bassBoost.core.getModel().outputGain.getTargetValue()), -16.0, 1e-3);
    // Compared as a ratio because the gain is so large: 0.001 here allows an error of about 34 in
    // 33638, which an absolute tolerance in the style of the other checks would not.
    EXPECT_NEAR (lead.bassBoost.core.getModel().getDriveGain() / 33638.0f, 1.0f, 1e-3f);
    lead.setParam (QNZuvazaAmpJCM800::Presence, 0.0f);
    // One knob sets the low-pass of two stages, so both are read; a change that updates just one
    // of them is caught here.
    EXPECT_NEAR (lead.preamp.model3().lowPass.frequency, 2000.0f, 0.1f);
    EXPECT_NEAR (lead.preamp.model4().lowPass.frequency, 2000.0f, 0.1f);

    QNZuvazaPedalModule slot;
    // From 7.5 to 10 the cut-off doubles from 1500 to 3000 Hz, so the knob moves it by ratio and
    // not by equal steps in hertz.
    slot.setParam (QNZuvazaPedalModule::TS808Tone, 7.5f);
    EXPECT_NEAR (slot.ts808.tone.lowPass.frequency, 1500.0f, 0.1f);
    slot.setParam (QNZuvazaPedalModule::TS808Tone, 10.0f);
    EXPECT_NEAR (slot.ts808.tone.lowShelf.frequency, 100.0f, 0.01f);
    EXPECT_NEAR (slot.ts808.tone.lowPass.frequency, 3000.0f, 0.1f);
    slot.setParam (QNZuvazaPedalModule::ChampDrive, 10.0f);
    EXPECT_NEAR (slot.champ.drive.lowShelf.gainDb, -36.0f, 1e-4f);
    EXPECT_NEAR (slot.champ.drive.highShelf.gainDb, -30.0f, 1e-4f);
    EXPECT_NEAR (dbOfGain (slot.champ.drive.gain.gain.getTargetValue()), 27.0, 1e-3);
    EXPECT_NEAR (slot.champ.drive.tarel.getDriveGain(), 4.7292f, 1e-3f);
    // The same knob is taken back to its other end, which shows that the settings follow it
    // downwards as well and keep nothing from the position at 10.
    slot.setParam (QNZuvazaPedalModule::ChampDrive, 0.0f);
    EXPECT_NEAR (slot.champ.drive.lowShelf.gainDb, 0.0f, 1e-4f);
    EXPECT_NEAR (dbOfGain (slot.champ.drive.gain.gain.getTargetValue()), 18.0, 1e-3);
    EXPECT_NEAR (slot.champ.drive.tarel.getDriveGain(), 0.988592f, 1e-5f);
    // Pedal numbers outside 0 to 3 are held at the nearest end: 7 selects 3 and -2 selects 0.
    slot.setParam (QNZuvazaPedalModule::PedalType, 7.0f);
    EXPECT_EQ (slot.getSelectedPedal(), 3);
    slot.setParam (QNZuvazaPedalModule::PedalType, -2.0f);
    EXPECT_EQ (slot.getSelectedPedal(), 0);
}

TEST (AmpHeads, ToneFiltersMeasureTheirSettingsAtTheirFrequencies)
{
    // Peaks give their gain at the centre, shelves half their gain at the
    // corner, Butterworth sections -3.01 dB at the cut-off.
    QNZuvazaAmp57D tweed;
    QNZuvazaAmpTwinReverb twang;
    QNZuvazaAmpJC120 jazz;
    QNZuvazaAmpJCM800 lead;
    QNZuvazaPedalModule slot;
    // The filters are measured against designs at 48 kHz, and responseDb makes its sines at that
    // rate by default, so the heads and the slot must be given the same rate first.
    for (AmpProcessor* p : std::initializer_list<AmpProcessor*> { &tweed, &twang, &jazz, &lead, &slot })
        p->setSampleRate (48000.0f);
    tweed.setParam (QNZuvazaAmp57D::Tone, 1.0f);
    twang.setParam (QNZuvazaAmpTwinReverb::Bass, 10.0f);
    jazz.setParam (QNZuvazaAmpJC120::Treble, 0.0f);
    jazz.setParam (QNZuvazaAmpJC120::Distortion, 10.0f);
    lead.setParam (QNZuvazaAmpJCM800::Mid, 10.0f);

    // A second head with its knobs left as constructed, for the row that measures the high peak.
    // The first one has its treble turned to 0 and its distortion to 10.
    QNZuvazaAmpJC120 jazzAtDefaults;
    jazzAtDefaults.setSampleRate (48000.0f);
    // Rows for these sections carry a code in place of a level: lp + 3 is 1003, a third-order
    // low-pass, and hp + 4 is 2004, a fourth-order high-pass. Real levels in the table lie far
    // below 1000, so the two cannot be confused.
    constexpr double lp = 1000.0, hp = 2000.0; // Butterworth sections: compared with their design (order in the ones)
    // Each row points at a filter inside its head and measures it alone, at its own centre or
    // corner. The tone cut, for example, has a shelf gain of -36 dB at Tone 1, so -18 dB is
    // expected at its 4000 Hz corner. The heads must outlive the table.
    const struct { const char* name; QNAmpFilter* filter; double hz, expectedDb; } rows[] = {
        { "57 low shelf", &tweed.inputEQ.lowShelf, 30.0, -3.0 },
        { "57 peak", &tweed.inputEQ.peak, 50.0, 6.0 },
        { "57 low-pass", &tweed.inputEQ.lowPass, 15000.0, lp + 3 },
        { "57 tone cut", &tweed.tone.cutShelf, 4000.0, -18.0 },
        { "65 low shelf", &twang.inputEQ.lowShelf, 50.0, -9.0 },
        { "65 peak", &twang.inputEQ.peak, 450.0, -13.0 },
        { "65 high shelf", &twang.inputEQ.highShelf, 1800.0, 4.5 },
        { "65 low-pass", &twang.inputEQ.lowPass, 13000.0, lp + 4 },
        { "65 bass", &twang.bass.filter, 90.0, 9.0 },
        { "120 A", &jazz.toneNetwork.lowShelf, 125.0, -6.0 },
        { "120 B", &jazz.toneNetwork.lowPeak, 200.0, 5.0 },
        { "120 C", &jazz.toneNetwork.midPeak, 600.0, -6.0 },
        { "120 D", &jazzAtDefaults.toneNetwork.highPeak, 4400.0, 5.0 },
        { "120 E", &jazz.toneNetwork.lowPass, 20000.0, lp + 2 },
        { "120 treble cut", &jazz.treble.shelf, 3000.0, -7.5 },
        { "120 distortion shelf", &jazz.distortion.shelf, 5000.0, -4.5 },
        { "800 low shelf", &lead.inputEQ.lowShelf, 100.0, -12.0 },
        { "800 peak", &lead.inputEQ.peak, 300.0, -5.0 },
        { "800 high shelf", &lead.inputEQ.highShelf, 650.0, 6.0 },
        { "800 low-pass", &lead.inputEQ.lowPass, 3500.0, lp + 1 },
        { "800 middle", &lead.middle.peak, 1000.0, 12.0 },
        { "800 post EQ", &lead.postEQ.peak, 1500.0, 3.0 },
        { "800 boost high-pass", &lead.bassBoost.highPass, 60.0, hp + 4 },
        { "800 boost low-pass", &lead.bassBoost.lowPass, 270.0, lp + 6 },
        { "Deluxe peak", &slot.deluxe.preEQ.peak, 300.0, 15.0 },
        { "Deluxe high shelf", &slot.deluxe.preEQ.highShelf, 12000.0, -4.5 },
        { "TS808 low shelf", &slot.ts808.tone.lowShelf, 50.0, -16.5 },
        { "TS808 low-pass", &slot.ts808.tone.lowPass, 750.0, lp + 1 },
        { "HM2 high-pass", &slot.hm2.preEQ.highPass, 60.0, hp + 4 },
        { "HM2 peak", &slot.hm2.preEQ.peak, 120.0, 5.0 },
        { "HM2 high shelf", &slot.hm2.preEQ.highShelf, 2000.0, -11.0 },
        { "HM2 low-pass", &slot.hm2.preEQ.lowPass, 4000.0, lp + 3 },
    };
    for (const auto& row : rows)
    {
        double expected = row.expectedDb;
        if (expected >= lp)
        {
            // The resonance-1 design of that order at the cut-off (-3.01 dB for one pole).
            const int order = (int) std::fmod (expected, 1000.0);
            if (expected >= hp)
            {
                // The template argument is the highest order the design has room for, which is 6
                // because the bass boost's low-pass is of sixth order. A row of higher order needs
                // a larger value here and in the low-pass branch.
                Dsp::Butterworth::Design::HighPass<6> reference;
                reference.setup (order, 48000.0, row.hz, 1.0);
                // The design's response takes frequency as a fraction of the sample rate, hence
                // the division by 48000; its magnitude is then turned into decibels like the
                // measured one.
                expected = db (std::abs (reference.response (row.hz / 48000.0)));
            }
            else
            {
                Dsp::Butterworth::Design::LowPass<6> reference;
                reference.setup (order, 48000.0, row.hz, 1.0);
                expected = db (std::abs (reference.response (row.hz / 48000.0)));
            }
            if (order == 1)
            {
                // Tests the reference and not the head: one pole must give the textbook half power
                // at its cut-off. If the design were set up wrongly, this would show it before the
                // filter is blamed.
                EXPECT_NEAR (expected, -3.01, 0.01);
            }
        }
        EXPECT_NEAR (responseDb (*row.filter, row.hz), expected, 0.05) << row.name;
    }

    // A fixed EQ is the sum of its filters in dB.
    for (double hz : { 30.0, 50.0, 90.0, 15000.0 })
    {
        // Filters in series multiply their gains, so their decibels add. Each filter is measured
        // alone first and then the EQ that contains it; the reset in responseDb keeps these runs
        // from disturbing each other.
        double sum = 0.0;
        for (auto* f : { &tweed.inputEQ.lowShelf, &tweed.inputEQ.peak, &tweed.inputEQ.highShelf, &tweed.inputEQ.lowPass })
            sum += responseDb (*f, hz);
        EXPECT_NEAR (responseDb (tweed.inputEQ, hz), sum, 0.02) << hz;
    }
}

TEST (AmpHeads, DistortionRisesWithEveryGainKnob)
{
    for (const auto& unit : units())
    {
        std::vector<double> thd;
        // The three knob positions run on three separate units, in the order minimum, middle,
        // maximum, which is the order in which thd is indexed below.
        for (float v : { unit.minGain, 0.5f * (unit.minGain + unit.maxGain), unit.maxGain })
        {
            auto p = unit.make();
            unit.setGain (*p, v);
            settle (*p);
            thd.push_back (thdOf (*p));
        }
        // The two ends must differ for each unit; the steps through the middle are required only
        // where the unit is marked as strictly rising.
        EXPECT_GT (thd[2], thd[0]) << unit.name;
        if (unit.strictlyRising)
        {
            EXPECT_GT (thd[1], thd[0]) << unit.name;
            EXPECT_GT (thd[2], thd[1]) << unit.name;
        }
    }
}

// A 5 kHz tone at 48 kHz puts its true harmonics on multiples of 5 kHz, while folded ones land on
// other multiples of 1 kHz: the sixth, at 30 kHz, comes back at 18 kHz and the seventh at 13 kHz.
// That separates aliasing from wanted distortion without any reference signal.
TEST (AmpHeads, AliasingStaysBelowTheTone)
{
    const double rate = 48000.0;
    for (const auto& unit : units())
    {
        auto p = unit.make();
        unit.setGain (*p, unit.maxGain);
        settle (*p);
        p->reset();
        auto x = sine (72000, 5000.0, rate, 0.5);
        run (*p, x);
        const double tone = amplitudeAt (x, 24000, 48000, 5000.0, rate);
        // A floor below any level expected here, so that the first real reading replaces it. A bin
        // of exactly zero gives minus infinity, and the floor then stays.
        double worst = -300.0;
        for (int k = 1; k <= 20; ++k)
            if (k % 5 != 0)
                worst = std::max (worst, db (amplitudeAt (x, 24000, 48000, 1000.0 * k, rate) / tone));
        EXPECT_LE (worst, -unit.aliasingDb) << unit.name;
    }
}

namespace
{
/** Tones with their first four partials (a strong third), at 44.1 kHz. */
std::vector<float> brightTones (const std::vector<double>& hz, double seconds, double amplitude)
{
    const double rate = 44100.0;
    std::vector<float> x ((size_t) (seconds * rate), 0.0f);
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double t = (double) i / rate;
        double v = 0.0;
        // The amplitude applies to each note's fundamental, not to the sum. With the partials a
        // note can reach 2.3 times it, so five notes at 0.04 stay within 0.46. The fixed phase
        // offsets keep the wave shape, and with it the clipping, the same from run to run.
        for (double f : hz)
            v += std::sin (twoPi * f * t) + 0.5 * std::sin (2.0 * twoPi * f * t + 0.4) + 0.6 * std::sin (3.0 * twoPi * f * t + 1.1)
                 + 0.2 * std::sin (4.0 * twoPi * f * t + 2.0);
        x[i] = (float) (amplitude * v);
    }
    return x;
}

/** Level (dB RMS) and spectral centroid (Hz) of x from `from` on (a 32768-point transform). */
std::pair<double, double> levelAndCentroid (const std::vector<float>& x, size_t from)
{
    constexpr int order = 15, size = 1 << order;
    juce::dsp::FFT fft (order);
    // JUCE's frequency-only transform works in place and needs a buffer of twice the transform
    // size. The caller must supply at least 32768 samples after the starting point: 22050 + 32768
    // is 54818, which fits the 57330 samples of a 1.3 s signal.
    std::vector<float> s (2 * (size_t) size, 0.0f);
    double e = 0.0;
    for (int i = 0; i < size; ++i)
    {
        const float v = x[from + (size_t) i];
        // The level is summed from the plain samples, while the copy for the transform gets a Hann
        // window. Windowing both would lower the level reading.
        e += (double) v * v;
        s[(size_t) i] = v * (float) (0.5 - 0.5 * std::cos (twoPi * i / size));
    }
    fft.performFrequencyOnlyForwardTransform (s.data());
    double weighted = 0.0, total = 0.0;
    // Starts at bin 1 so that a constant offset does not pull the centroid down. Bins are about
    // 1.35 Hz apart, and each counts by its power rather than its amplitude.
    for (int k = 1; k < size / 2; ++k)
    {
        const double p = (double) s[(size_t) k] * s[(size_t) k];
        weighted += p * k * 44100.0 / size;
        total += p;
    }
    return { 10.0 * std::log10 (e / size), weighted / total };
}
} // namespace

TEST (AmpHeads, TweedAtFullGainFoldsLittleBackAndKeepsItsSound)
{
    // A sharp D6 with its first harmonics driven through the gain stage at full gain: the stage's
    // near-hard clipping makes harmonics far past 150, which must not fold back beside the
    // partials (at four times the rate they came back 58.6 dB under the strongest line, at eight
    // times 65 dB).
    {
        QNZuvazaAmp57D tweed;
        tweed.setSampleRate (44100.0f);
        tweed.setParam (QNZuvazaAmp57D::Gain, 12.0f);
        settle (tweed);
        const double hz = 1175.55;
        std::vector<float> x (79380);
        for (size_t i = 0; i < x.size(); ++i)
        {
            const double t = (double) i / 44100.0;
            x[i] = (float) (0.05 * (std::sin (twoPi * hz * t) + 0.5 * std::sin (2.0 * twoPi * hz * t + 0.4) + 0.3 * std::sin (3.0 * twoPi * hz * t + 1.1)));
        }
        run (tweed, x, 512);
        const auto lines = ORVOSoundFigures::nonHarmonicLines ({ x, 44100.0 }, hz, 0.0, 0.5, 15, 0.005, 8000.0);
        // The limit sits between the two figures given above, so a stage folding back as much as
        // at four times the rate fails, and one at eight times passes with 3 dB to spare.
        EXPECT_LT (lines.strongestDb, -62.0) << "a line at " << lines.strongestHz << " Hz";
    }

    // A chord at the default and at full gain: the level and brightness the head had when its
    // gain stage ran at four times the rate.
    struct Case
    {
        float gain;
        double levelDb, centroidHz;
    };
    // Allows half a decibel in level and 5 percent in centroid, which is about 14.5 Hz at the
    // default gain and 20.7 Hz at full gain.
    for (const Case& c : { Case { 3.5f, -21.85, 290.4 }, Case { 12.0f, -12.23, 413.4 } })
    {
        QNZuvazaAmp57D tweed;
        tweed.setSampleRate (44100.0f);
        tweed.setParam (QNZuvazaAmp57D::Gain, c.gain);
        settle (tweed);
        auto x = brightTones ({ 130.81, 164.81, 196.0, 261.63, 329.63 }, 1.3, 0.04);
        run (tweed, x, 512);
        // Leaves out the first half second, where the filters are still responding to the onset of
        // the chord.
        const auto [level, centroid] = levelAndCentroid (x, 22050);
        EXPECT_NEAR (level, c.levelDb, 0.5) << c.gain;
        EXPECT_NEAR (centroid, c.centroidHz, 0.05 * c.centroidHz) << c.gain;
    }
}

TEST (AmpHeads, SweepsStayFiniteAndBoundedThroughRateChangesAndOddBlocks)
{
    auto sweep = [] (size_t n, double rate) {
        std::vector<float> v (n);
        double phase = 0.0;
        for (size_t i = 0; i < n; ++i)
        {
            const double f = 20.0 * std::pow (1000.0, (double) i / (double) n);
            // The frequency changes with each sample, from 20 Hz towards 20 kHz, so the phase has
            // to be accumulated; computing it from the index and the current frequency would give
            // a different, faster sweep.
            phase += twoPi * f / rate;
            v[i] = (float) (0.5 * std::sin (phase));
        }
        return v;
    };
    for (const auto& unit : units())
    {
        for (int stereo = 0; stereo < 2; ++stereo)
        {
            auto p = unit.make();
            unit.setGain (*p, unit.maxGain);
            // The mono pass goes from 44.1 up to 48 kHz in blocks of 37 and the stereo pass from
            // 48 down to 44.1 kHz in blocks of 512, so the rate changes in both directions and the
            // block sizes differ widely.
            const float first = stereo ? 48000.0f : 44100.0f, second = stereo ? 44100.0f : 48000.0f;
            const int piece = stereo ? 512 : 37;
            float peak = 0.0f;
            for (float rate : { first, second })
            {
                // The second rate is set on a unit that has already been playing, without a reset
                // from the test, so whatever state is left over must not make the output blow up.
                p->setSampleRate (rate);
                auto l = sweep ((size_t) rate, rate);
                auto r = l;
                for (size_t done = 0; done < l.size(); done += (size_t) piece)
                {
                    const int n = (int) std::min<size_t> ((size_t) piece, l.size() - done);
                    float* io[2] = { l.data() + done, r.data() + done };
                    if (stereo)
                        p->process (n, io);
                    else
                        p->process (n, io[0]);
                }
                for (size_t i = 0; i < l.size(); ++i)
                {
                    ASSERT_TRUE (std::isfinite (l[i]) && std::isfinite (r[i])) << unit.name << " " << i;
                    peak = std::max ({ peak, std::abs (l[i]), std::abs (r[i]) });
                }
            }
            // 15.85 is about 24 dB above an amplitude of 1, a bound against runaway output rather
            // than a loudness target.
            EXPECT_LE (peak, 15.85f) << unit.name;
            EXPECT_GT (peak, 0.001f) << unit.name;
        }
    }
}

TEST (AmpHeads, EntryPointsIgnoreOrHoldBadValues)
{
    QNZuvazaAmp57D tweed;
    QNZuvazaAmpTwinReverb twang;
    QNZuvazaAmpJC120 jazz;
    QNZuvazaAmpJCM800 lead;
    QNZuvazaPedalModule slot;
    const float bad[] = { NAN, INFINITY, -INFINITY, -1.0e9f, 1.0e9f, -0.0f };
    for (float v : bad)
    {
        // The index runs one step past each end, from -1 to numParams, so unknown parameters are
        // tried along with bad values. The cast is needed because those two indices name no knob.
        for (int i = -1; i <= QNZuvazaAmp57D::numParams; ++i)
            tweed.setParam ((QNZuvazaAmp57D::ParamIndex) i, v);
        for (int i = -1; i <= QNZuvazaAmpTwinReverb::numParams; ++i)
            twang.setParam ((QNZuvazaAmpTwinReverb::ParamIndex) i, v);
        for (int i = -1; i <= QNZuvazaAmpJC120::numParams; ++i)
            jazz.setParam ((QNZuvazaAmpJC120::ParamIndex) i, v);
        for (int i = -1; i <= QNZuvazaAmpJCM800::numParams; ++i)
            lead.setParam ((QNZuvazaAmpJCM800::ParamIndex) i, v);
        for (int i = -1; i <= QNZuvazaPedalModule::numParams; ++i)
            slot.setParam ((QNZuvazaPedalModule::ParamIndex) i, v);
    }
    // A knob left at NaN fails these comparisons too, since no ordering with NaN is true; they
    // check more than the range.
    EXPECT_GE (tweed.gain.getValue(), 1.0f);
    EXPECT_LE (lead.preamp.getValue(), 10.0f);
    // A slot that is off hands its input through unchanged, so it has to be enabled for the loop
    // below to reach the selected pedal.
    slot.setEnabled (true);
    for (AmpProcessor* p : std::initializer_list<AmpProcessor*> { &tweed, &twang, &jazz, &lead, &slot })
    {
        auto x = sine (20000, 440.0, 44100.0, 0.5);
        run (*p, x);
        for (float s : x)
            ASSERT_TRUE (std::isfinite (s));
    }
}

//==============================================================================
TEST (PedalSlot, OffIsBitIdenticalAndHm2ToneKnobsDoNothing)
{
    QNZuvazaPedalModule slot;
    slot.setSampleRate (48000.0f);
    // 0.2 s at 48 kHz, twice the length of the fade, so one run of this buffer after a switch
    // change takes in the whole fade and the next run is fully settled.
    const auto in = sine (9600, 220.0, 48000.0, 0.5);

    auto x = in;
    run (slot, x);
    EXPECT_EQ (x, in) << "off from the start";

    slot.setEnabled (true);
    x = in;
    run (slot, x);
    EXPECT_NE (x, in);
    slot.setEnabled (false);
    // This output is thrown away because it holds the fade. Only the buffer after it can be
    // compared with the input bit for bit.
    x = in;
    run (slot, x); // the fade out (0.1 s)
    x = in;
    run (slot, x);
    EXPECT_EQ (x, in) << "off after its fade";

    // HM2 bass and treble reach nothing.
    QNZuvazaPedalModule a, b;
    // Both slots get identical settings in the same order, so the two knobs turned on one of them
    // are the only difference. That makes exact equality a fair demand.
    for (auto* s : { &a, &b })
    {
        s->setSampleRate (48000.0f);
        s->selectPedal (3);
        s->setEnabled (true);
    }
    b.setParam (QNZuvazaPedalModule::HM2Bass, 10.0f);
    b.setParam (QNZuvazaPedalModule::HM2Treble, 7.0f);
    auto ya = in, yb = in;
    run (a, ya);
    run (b, yb);
    EXPECT_EQ (ya, yb);
}

TEST (PedalSlot, Ts808ToneInOnePassStaysWithinRoundingOfTheFiltersInTurn)
{
    // The tone's shelf and low-pass in one pass against the same filters run
    // one after the other, mono and stereo, over odd blocks and through a
    // knob turn whose low-pass glide runs them in turn.
    std::mt19937 random (12);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    for (int channels : { 1, 2 })
    {
        SCOPED_TRACE (channels);
        // Two equal filter sets fed with the same noise: one goes through process, the other has
        // its filters run one after another by processChildren.
        GPedalTS808::PreEQ fused, inTurn;
        for (auto* eq : { &fused, &inTurn })
            eq->setSampleRate (48000.0f);
        std::vector<float> a[2], b[2];
        for (int c = 0; c < 2; ++c)
        {
            a[c].resize (24000);
            for (auto& v : a[c])
                v = dist (random);
            b[c] = a[c];
        }
        double worst = 0.0, peak = 0.0;
        for (size_t done = 0, k = 0; done < a[0].size(); ++k)
        {
            // The knob turns at block 20, after 2337 samples, and on both sets before either
            // processes that block, so their glides start at the same sample.
            if (k == 20)
                for (auto* eq : { &fused, &inTurn })
                    eq->setValue (8.5f);
            // Block sizes cycle through 256, 77 and 1, which is 334 samples for three blocks. The
            // final block is cut to the 30 samples left over.
            const int n = (int) std::min<size_t> (k % 3 == 0 ? 256 : (k % 3 == 1 ? 77 : 1), a[0].size() - done);
            float* pa[2] = { a[0].data() + done, a[1].data() + done };
            float* pb[2] = { b[0].data() + done, b[1].data() + done };
            if (channels == 1)
            {
                fused.process (n, pa[0]);
                inTurn.processChildren (n, pb, 1);
            }
            else
            {
                fused.process (n, pa);
                inTurn.processChildren (n, pb, 2);
            }
            done += (size_t) n;
        }
        for (int c = 0; c < channels; ++c)
            for (size_t i = 0; i < a[c].size(); ++i)
            {
                worst = std::max (worst, std::abs ((double) a[c][i] - b[c][i]));
                peak = std::max (peak, (double) std::abs (b[c][i]));
            }
        // Guards the comparison that follows: two silent outputs would agree perfectly and prove
        // nothing.
        EXPECT_GT (peak, 0.05);
        EXPECT_LT (worst, 1.0e-6 * peak); // -120 dB
    }
}

TEST (Jazz120Switches, DistortionAndChorusFadeInAndOutOverATenthOfASecond)
{
    // Each switch of the head run alone on noise, against the dry input and
    // the section of a twin head run directly (the wet signal). At 48 kHz a
    // fade lasts 4800 samples: it starts with the state being left and ends
    // on the state entered, linearly; after a switch-off fade the section is
    // reset, so switching on again starts it from a cleared state.
    struct Case
    {
        const char* name;
        QNZuvazaAmpJC120::ParamIndex param;
        // Knob values on either side of the point where the section switches, chosen per case:
        // distortion at 0.05 is bypassed and at 0.1 is on, the chorus at 0.9 is bypassed and at
        // 1.5 is on.
        float bypassed, on;
        // Plain function pointers, so the lambdas in the table must not capture. Taking the head
        // as an argument lets one case reach into both the head and its twin.
        SwitchableAmpProcessor& (*switchOf) (QNZuvazaAmpJC120&);
        AmpProcessor& (*sectionOf) (QNZuvazaAmpJC120&);
    };
    const Case cases[] = {
        { "distortion", QNZuvazaAmpJC120::Distortion, 0.05f, 0.1f,
          [] (QNZuvazaAmpJC120& h) -> SwitchableAmpProcessor& { return h.driveSwitch; },
          [] (QNZuvazaAmpJC120& h) -> AmpProcessor& { return h.distortion; } },
        { "chorus", QNZuvazaAmpJC120::Chorus, 0.9f, 1.5f,
          [] (QNZuvazaAmpJC120& h) -> SwitchableAmpProcessor& { return h.chorusSwitch; },
          [] (QNZuvazaAmpJC120& h) -> AmpProcessor& { return h.chorus; } },
    };
    // The switch points 2560, 10240 and 17920 are multiples of the 256-sample block, so each falls
    // on the start of a block, which the loop relies on. A fade is 18.75 blocks long and therefore
    // ends inside one, and 7680 samples leave room for it to settle.
    constexpr int fade = 4800, block = 256, on1 = 2560, off = on1 + 7680, on2 = off + 7680, total = on2 + 7680;
    std::mt19937 random (23);
    std::uniform_real_distribution<float> dist (-0.25f, 0.25f);
    std::vector<float> dry ((size_t) total);
    for (auto& v : dry)
        v = dist (random);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        QNZuvazaAmpJC120 head, twin;
        for (auto* h : { &head, &twin })
        {
            h->setSampleRate (48000.0f);
            h->setParam (c.param, c.bypassed);
        }
        EXPECT_FALSE (c.switchOf (head).isEnabled());
        // Both start as the dry signal. In wet, the blocks that the twin's section does not
        // process simply stay dry.
        std::vector<float> out = dry, wet = dry;
        for (int done = 0; done < total; done += block)
        {
            // The twin's knob moves together with the head's, so during the fade out its section
            // also runs with the bypassed setting, as the head's does.
            if (done == on1 || done == off || done == on2)
                for (auto* h : { &head, &twin })
                    h->setParam (c.param, done == off ? c.bypassed : c.on);
            c.switchOf (head).process (block, out.data() + done);
            // Brings the twin to the cleared state the head's section has after its fade out.
            // Without it the second switch-on would compare a fresh section with one that still
            // holds old samples.
            if (done == on2)
                c.sectionOf (twin).reset();
            // The twin's section runs in the blocks in which the head's does.
            if (done >= on1 && (done < off + fade || done >= on2))
                c.sectionOf (twin).process (block, wet.data() + done);
        }

        // Bypassed before the first switch; each fade's ends are exact.
        for (int i = 0; i < on1; ++i)
            ASSERT_EQ (out[(size_t) i], dry[(size_t) i]) << i;
        struct Fade
        {
            int start;
            const std::vector<float>& from;
            const std::vector<float>& to;
            int settledUntil;
        };
        // Each entry gives where a fade starts, the signals it leaves and enters, and the point up
        // to which the new state must hold. The signals are held by reference, so dry and wet must
        // not be resized while these are in use.
        for (const Fade& f : { Fade { on1, dry, wet, off }, Fade { off, wet, dry, on2 }, Fade { on2, dry, wet, total } })
        {
            SCOPED_TRACE (f.start);
            ASSERT_EQ (out[(size_t) f.start], f.from[(size_t) f.start]);
            int checked = 0;
            for (int k = 1; k < fade - 1; ++k)
            {
                const size_t i = (size_t) (f.start + k);
                // The position in the fade is recovered as the share of the way from one signal to
                // the other. Where the two nearly coincide, the division would magnify rounding,
                // so those samples are skipped.
                const double span = (double) f.to[i] - (double) f.from[i];
                if (std::abs (span) < 0.01)
                    continue;
                // The weight is k / 4799, which makes it 0 on the first sample of the fade and 1
                // on the last, k = 4799. Sample 2400 lies at about 0.5001.
                ASSERT_NEAR (((double) out[i] - (double) f.from[i]) / span, (double) k / (fade - 1), 2.0e-3) << k;
                ++checked;
            }
            EXPECT_GT (checked, 100); // the chorus is dry until its delay lines fill
            for (int i = f.start + fade - 1; i < f.settledUntil; ++i)
                ASSERT_EQ (out[(size_t) i], f.to[(size_t) i]) << i - f.start;
        }
    }
}

TEST (Chorus, EachInstanceSweepsAtItsOwnRate)
{
    // Two choruses at 44.1 and 48 kHz, prepared in either order, with the
    // toolkit's process-wide rate changed behind their backs: each sweeps its
    // delay with period 1 / f at its own rate. A ramp input shows the delay.
    auto periodInSeconds = [] (QNChorus& chorus, double rate) {
        chorus.setModFrequency (0.3f);
        chorus.setModDepth (0.3f);
        chorus.reset();
        // Seven seconds hold two full sweeps of 3.33 s even after the filling time is left out, so
        // at least two upward crossings are found. The ramp stays below 2 to the 24th, where a
        // float still holds each whole number exactly.
        const size_t n = (size_t) (rate * 7.0);
        std::vector<float> delay (n);
        std::vector<float> x (512);
        for (size_t done = 0; done < n; done += 512)
        {
            const size_t m = std::min<size_t> (512, n - done);
            for (size_t i = 0; i < m; ++i)
                x[i] = (float) (done + i);
            chorus.process ((int) m, x.data());
            for (size_t i = 0; i < m; ++i)
            {
                const double in = (double) (done + i);
                // The output is the input plus half the delayed signal, and on a ramp the delayed
                // signal is the input minus the delay. With input 10000 and a delay of 4242 the
                // output is 12879; twice the difference gives 5758, and 10000 - 5758 gives 4242
                // back.
                const double wet = 2.0 * ((double) x[i] - in);
                delay[done + i] = (float) (in - wet);
            }
        }
        // Upward crossings of the mean delay, after the lines have filled.
        const double mean = 6000.0 * 0.707;
        std::vector<double> crossings;
        for (size_t i = 12000; i + 1 < n; ++i)
            if (delay[i] < mean && delay[i + 1] >= mean)
                crossings.push_back ((double) i);
        // Without two crossings there is no period to measure. Returning 0 makes the caller's
        // check fail and avoids a division by zero.
        if (crossings.size() < 2)
            return 0.0;
        // Averages over the whole periods between the first and the last crossing, then turns
        // samples into seconds with the chorus's own rate.
        return (crossings.back() - crossings.front()) / (double) (crossings.size() - 1) / rate;
    };

    for (int order = 0; order < 2; ++order)
    {
        QNChorus a, b;
        if (order == 0)
        {
            a.setSampleRate (44100.0f);
            b.setSampleRate (48000.0f);
        }
        else
        {
            b.setSampleRate (48000.0f);
            a.setSampleRate (44100.0f);
        }
        {
            // The toolkit's rate is one value for the whole process, so it is changed under the
            // lock the chorus class provides. At 96000, a sweep timed by it but run at 44.1 kHz
            // would take about 7.26 s instead of 3.33 s.
            const std::lock_guard<std::mutex> guard (QNChorus::stkLock());
            stk::Stk::setSampleRate (order == 0 ? 96000.0 : 22050.0);
        }
        EXPECT_NEAR (periodInSeconds (a, 44100.0), 1.0 / 0.3, 0.01) << order;
        EXPECT_NEAR (periodInSeconds (b, 48000.0), 1.0 / 0.3, 0.01) << order;
    }
}

//==============================================================================

TEST (AmpStageHeads, EveryHeadAndEveryPedalIsHeardThroughTheStage)
{
    QNZuvazaAmpModule stage;
    stage.setSampleRate (48000.0f);
    stage.setEnabled (true);
    // 0.1 s holds exactly 22 periods of 220 Hz, so repeating the buffer gives a continuous tone
    // with no click at the joins.
    const auto tone = sine (4800, 220.0, 48000.0, 0.3);

    // Renders 0.4 s (switch changes settle and fade) and returns the last 0.1 s.
    auto render = [&] {
        std::vector<float> l, r;
        // The stage keeps its state from one pass to the next while l and r are refilled with the
        // dry tone, so just the final 0.1 s of the left channel is returned.
        for (int block = 0; block < 4; ++block)
        {
            l = tone;
            r = tone;
            float* io[2] = { l.data(), r.data() };
            for (size_t done = 0; done < l.size(); done += 480)
            {
                float* piece[2] = { io[0] + done, io[1] + done };
                stage.process (480, piece);
            }
        }
        return l;
    };
    auto differenceDb = [] (const std::vector<float>& a, const std::vector<float>& b) {
        double d = 0.0, e = 0.0;
        for (size_t i = 0; i < a.size(); ++i)
        {
            d += std::pow ((double) a[i] - b[i], 2.0);
            e += std::pow ((double) b[i], 2.0);
        }
        // The energy of the difference relative to that of b. Equal signals give minus infinity,
        // which fails the checks below; -20 dB corresponds to a difference of a tenth of the
        // amplitude. The small floor avoids dividing by zero when b is silent.
        return 10.0 * std::log10 (d / std::max (e, 1e-30));
    };

    stage.setAmpType (5); // a model without a circuit yet: passes the signal through
    // The reference for both loops. The level check after it matters because a silent reference
    // would make nearly any output count as different.
    const auto through = render();
    ASSERT_GT (rms (through), 1e-4) << "the stage is heard";
    for (int model = 0; model < 5; ++model)
    {
        stage.setAmpType (model);
        EXPECT_GT (differenceDb (render(), through), -20.0) << QNAmpModule::ampTypeStrings_[model];
    }

    stage.setAmpType (5);
    // Lets the change away from the last head fade out before a pedal is enabled. With the stage
    // passing the signal through again, what differs from the reference below comes from the
    // pedal.
    render();
    stage.pedalModule.setEnabled (true);
    for (int pedal = 0; pedal < 4; ++pedal)
    {
        stage.pedalModule.selectPedal (pedal);
        EXPECT_GT (differenceDb (render(), through), -20.0) << QNZuvazaPedalModule::pedalTypeStrings_[pedal];
    }
}

} // namespace amp_head_tests
