/*
 * Builds the fixed number tables of the eight voicings and hands them out by id. Each builder
 * fills the equaliser rows, the gains before and after, four adjoining frequency bands and the
 * starting gain, then lists curves that tie a knob to one of those values at three knob positions.
 * Curves name their target by kind and row index, counted from 0, so inserting or moving an
 * equaliser row means renumbering the curves that point at it. The tables are built together on
 * the first request and only read afterwards.
 */
#include "MesaTripleTables.h"

namespace GAMP_MESATRIPLE
{
namespace
{
    // These numbers are stored as the first field of the equaliser rows, so the values themselves,
    // not only the names, are part of the table data.
    constexpr int lowShelf = 1, peak = 2, highShelf = 3, lowPass = 4;

    using K = Knob;
    using T = Target;
    using C = Clipper;

    /** Tone knobs turn from 0 over 5 to 10. */
    CurveRow tone (Knob k, Target t, int index, float y0, float y1, float y2)
    {
        // Three knob positions come first, then the three values that belong to them: with 0, 3, 9
        // the target is 0 at knob 0, 3 at 5 and 9 at 10.
        return { k, t, index, 0.0f, 5.0f, 10.0f, y0, y1, y2 };
    }

    /** The gain knob's curves, with their middle position. */
    CurveRow gain (float x1, Target t, int index, float y0, float y1, float y2)
    {
        // The calls below give y0 and y1 the same value, so the target is the same at 0 and at x1
        // and differs only at 10: -18, -18, -12 with x1 = 1.5 reads -18 at 0 and 1.5, and -12 at
        // 10.
        return { K::gain, t, index, 0.0f, x1, 10.0f, y0, y1, y2 };
    }

    /** A gain that stays put whatever the gain knob does. */
    PointsRow flat (float db) { return { 0.0f, 5.0f, 10.0f, db, db, db }; }

    // Leaves both smoothing values at 0 and the band's low-pass off, so a bandLowPass curve has no
    // place on a band made here.
    BandRow hard (float lo, float hi, float t, float in, float out)
    {
        return { lo, hi, C::hard, t, 0.0f, 0.0f, false, 0.0f, in, out };
    }

    // The low-pass is the caller's choice here; where lp is false, the callers pass 0 for lpHz.
    BandRow hardSmooth (float lo, float hi, float t, float a, float r, bool lp, float lpHz, float in, float out)
    {
        return { lo, hi, C::hardSmooth, t, a, r, lp, lpHz, in, out };
    }

    // The low-pass is switched on for every band made here, so lpHz has to be a real frequency.
    BandRow curveSmooth (float lo, float hi, float t, float a, float r, float lpHz, float in, float out)
    {
        return { lo, hi, C::curveSmooth, t, a, r, true, lpHz, in, out };
    }

    //==============================================================================
    // Channel 1: bands 20-120, 120-500, 500-3000, 3000-20000 Hz; the gain knob's middle is 2.5.

    VoicingTable ch1Clean()
    {
        VoicingTable v;
        v.name = "Ch1 Clean";
        // The peak in row 4 starts at 0 dB, where it changes nothing; it is there for the presence
        // curve below, which takes it from -15 to 12 dB.
        v.preEQ = { { lowShelf, 40.0f, 0.5f, -15.0f },  { peak, 50.0f, 0.4f, 3.0f },  { peak, 600.0f, 0.4f, -5.5f },
                    { peak, 2000.0f, 0.4f, 6.5f }, { peak, 2500.0f, 1.0f, 0.0f }, { lowPass, 3800.0f, 1.0f, 0.0f } };
        v.preGain = { 0.0f, 2.5f, 10.0f, -9.0f, 3.0f, 42.0f };
        // Falls at the top while preGain climbs, to hold back the level: the two add up to -21 dB
        // at gain 0, -3 dB at 2.5 and 27 dB at 10.
        v.postGain = { 0.0f, 2.5f, 10.0f, -12.0f, -6.0f, -15.0f };
        // Clean is the one voicing with -9 as the clippers' t; the bands of the other tables use
        // -18.
        v.bands[0] = hard (20.0f, 120.0f, -9.0f, 0.0f, 0.0f);
        v.bands[1] = hardSmooth (120.0f, 500.0f, -9.0f, 0.01f, 0.1f, false, 0.0f, 0.0f, 0.0f);
        v.bands[2] = hardSmooth (500.0f, 3000.0f, -9.0f, 0.015f, 0.15f, false, 0.0f, 0.0f, 0.0f);
        v.bands[3] = hardSmooth (3000.0f, 20000.0f, -9.0f, 0.02f, 0.2f, false, 0.0f, 0.0f, 0.0f);
        v.bassBoost = false;
        v.initialGain = 3.0f;
        // Several targets have two curves, such as eqGain 0 from both gain and bass. Their values
        // at the resting positions agree there (-15 at gain 0 and 2.5, and at bass 5), so a new
        // base value in preEQ has to be carried into both curves.
        v.curves = {
            gain (2.5f, T::eqGain, 0, -15.0f, -15.0f, -4.0f),
            gain (2.5f, T::eqFrequency, 1, 50.0f, 50.0f, 80.0f),
            gain (2.5f, T::eqGain, 1, 3.0f, 3.0f, 4.5f),
            gain (2.5f, T::eqGain, 2, -5.5f, -5.5f, 0.0f),
            gain (2.5f, T::eqGain, 3, 6.5f, 6.5f, 1.0f),
            gain (2.5f, T::eqFrequency, 5, 3800.0f, 3800.0f, 2500.0f),
            gain (2.5f, T::bandInput, 0, 0.0f, 0.0f, 6.0f),
            gain (2.5f, T::bandOutput, 0, 0.0f, 0.0f, -12.0f),
            gain (2.5f, T::bandInput, 1, 0.0f, 0.0f, 3.0f),
            gain (2.5f, T::bandOutput, 2, 0.0f, 0.0f, 6.0f),
            tone (K::bass, T::eqGain, 0, -25.0f, -15.0f, -5.0f),
            tone (K::bass, T::eqGain, 1, 0.0f, 3.0f, 9.0f),
            tone (K::bass, T::bandOutput, 1, -3.0f, 0.0f, 3.0f),
            tone (K::middle, T::eqGain, 2, -17.5f, -5.5f, -6.5f),
            tone (K::treble, T::eqFrequency, 5, 2100.0f, 3800.0f, 5700.0f),
            tone (K::treble, T::bandOutput, 2, 3.0f, 6.0f, 9.0f),
            tone (K::presence, T::eqGain, 4, -15.0f, 0.0f, 12.0f),
        };
        return v;
    }

    VoicingTable ch1Pushed()
    {
        VoicingTable v;
        v.name = "Ch1 Pushed";
        // Row 2 rests at 0 dB so that the middle knob can cut and boost around it, from -9 to 9
        // dB.
        v.preEQ = { { lowShelf, 100.0f, 0.5f, -30.0f }, { peak, 150.0f, 0.5f, 3.0f },  { peak, 950.0f, 1.0f, 0.0f },
                    { peak, 2000.0f, 0.5f, 0.0f },  { peak, 2500.0f, 0.3f, 0.0f }, { lowPass, 2000.0f, 1.0f, 0.0f } };
        v.postEQ = { { peak, 1000.0f, 1.0f, -3.0f }, { highShelf, 1500.0f, 1.0f, 3.0f } };
        // The first two points both lie at knob 0, so they must carry the same value; what remains
        // is a rise from 0 dB at 0 to 42 dB at 10.
        v.preGain = { 0.0f, 0.0f, 10.0f, 0.0f, 0.0f, 42.0f };
        v.postGain = flat (-6.0f);
        v.bands[0] = hardSmooth (20.0f, 120.0f, -18.0f, 0.01f, 0.1f, true, 1000.0f, 3.0f, -6.0f);
        v.bands[1] = hardSmooth (120.0f, 500.0f, -18.0f, 0.01f, 0.1f, true, 3000.0f, 0.0f, 0.0f);
        v.bands[2] = curveSmooth (500.0f, 3000.0f, -18.0f, 0.015f, 0.15f, 9000.0f, 0.0f, 6.0f);
        v.bands[3] = curveSmooth (3000.0f, 20000.0f, -18.0f, 0.02f, 0.2f, 9000.0f, -3.0f, -3.0f);
        v.bassBoost = false;
        v.initialGain = 3.0f;
        // This is the only table that also moves a Q: at full gain the peak in row 1 goes from 150
        // to 220 Hz, from 3 to 9 dB and from Q 0.5 to 0.3, so it becomes wider as it grows.
        v.curves = {
            gain (2.5f, T::eqGain, 0, -30.0f, -30.0f, -19.0f),
            gain (2.5f, T::eqFrequency, 1, 150.0f, 150.0f, 220.0f),
            gain (2.5f, T::eqGain, 1, 3.0f, 3.0f, 9.0f),
            gain (2.5f, T::eqQ, 1, 0.5f, 0.5f, 0.3f),
            gain (2.5f, T::eqFrequency, 5, 2000.0f, 2000.0f, 1800.0f),
            tone (K::bass, T::eqGain, 0, -39.0f, -30.0f, -21.0f),
            tone (K::bass, T::eqGain, 1, 0.0f, 3.0f, 3.0f),
            tone (K::bass, T::bandOutput, 0, -12.0f, -6.0f, 0.0f),
            tone (K::middle, T::eqGain, 2, -9.0f, 0.0f, 9.0f),
            tone (K::middle, T::bandOutput, 1, -3.0f, 0.0f, 3.0f),
            tone (K::treble, T::eqFrequency, 5, 1200.0f, 2000.0f, 3000.0f),
            tone (K::treble, T::bandOutput, 2, 0.0f, 6.0f, 9.0f),
            tone (K::presence, T::bandLowPass, 2, 3000.0f, 9000.0f, 20000.0f),
            tone (K::presence, T::bandLowPass, 3, 3000.0f, 9000.0f, 20000.0f),
        };
        return v;
    }

    //==============================================================================
    // Channel 2: one pre-equaliser for all voicings; bands 20-150, 150-400,
    // 400-3000, 3000-20000 Hz; the gain knob's middle is 1.5.

    enum Voice
    {
        // The enumerators serve as array indices (mod 0, vin 1, raw 2) in ch2() and ch3().
        // Reordering them would silently give each voicing the numbers of another, unless every
        // per-voice array is reordered with them.
        mod,
        vin,
        raw
    };

    VoicingTable ch2 (Voice voice)
    {
        VoicingTable v;
        v.name = voice == mod ? "Ch2 Mod" : voice == vin ? "Ch2 Vin" : "Ch2 Raw";
        v.preEQ = { { lowShelf, 100.0f, 0.7f, -18.0f }, { peak, 140.0f, 0.75f, 7.0f }, { peak, 380.0f, 0.75f, -2.0f },
                    { peak, 1500.0f, 0.5f, 5.0f }, { lowPass, 1800.0f, 1.0f, 0.0f } };
        // Vin has its own pair of rows after the clippers; Mod and Raw share the other pair.
        if (voice == vin)
            v.postEQ = { { peak, 700.0f, 1.0f, -3.0f }, { highShelf, 1500.0f, 1.0f, 6.0f } };
        else
            v.postEQ = { { peak, 750.0f, 1.0f, -3.0f }, { highShelf, 2000.0f, 1.0f, 5.0f } };
        // The gain in dB at knob 10, in the order of Voice: Vin takes entry 1 and so reaches 42
        // dB.
        const float top[] = { 39.0f, 42.0f, 45.0f };
        v.preGain = { 0.0f, 0.0f, 10.0f, 0.0f, 0.0f, top[voice] };
        v.postGain = flat (voice == vin ? -5.0f : -9.0f);
        const float b1Out[] = { 0.0f, -6.0f, -3.0f };
        v.bands[0] = hardSmooth (20.0f, 150.0f, -18.0f, 0.01f, 0.1f, true, 1000.0f, -3.0f, b1Out[voice]);
        v.bands[1] = hardSmooth (150.0f, 400.0f, -18.0f, 0.01f, 0.1f, true, 3000.0f, voice == vin ? 3.0f : 0.0f, 0.0f);
        if (voice == mod)
        {
            v.bands[2] = curveSmooth (400.0f, 3000.0f, -18.0f, 0.015f, 0.15f, 9000.0f, 3.0f, 12.0f);
            v.bands[3] = hardSmooth (3000.0f, 20000.0f, -18.0f, 0.02f, 0.2f, true, 9000.0f, 0.0f, 0.0f);
        }
        else if (voice == vin)
        {
            v.bands[2] = curveSmooth (400.0f, 3000.0f, -18.0f, 0.015f, 0.15f, 9000.0f, 0.0f, 6.0f);
            v.bands[3] = curveSmooth (3000.0f, 20000.0f, -18.0f, 0.02f, 0.2f, 9000.0f, 0.0f, -3.0f);
        }
        else
        {
            v.bands[2] = hardSmooth (400.0f, 3000.0f, -18.0f, 0.015f, 0.15f, true, 6500.0f, 3.0f, 10.0f);
            v.bands[3] = hardSmooth (3000.0f, 20000.0f, -18.0f, 0.02f, 0.2f, true, 7500.0f, 0.0f, -3.0f);
        }
        // Must agree with the curves chosen at the end of this function: the voicings with the
        // boost get boostOutput curves, Raw does not.
        v.bassBoost = voice != raw;
        v.initialGain = 0.0f;
        // This assignment replaces the whole list, so the curves that depend on the voice can only
        // be appended after it. The middle knob's reach on band 1 is chosen in place: -9 to 6 dB
        // for Mod, -3 to 3 dB for the others.
        v.curves = {
            gain (1.5f, T::eqGain, 0, -18.0f, -18.0f, -12.0f),
            gain (1.5f, T::eqGain, 1, 7.0f, 7.0f, 9.0f),
            gain (1.5f, T::eqGain, 2, -2.0f, -2.0f, 0.0f),
            gain (1.5f, T::eqFrequency, 3, 1500.0f, 1500.0f, 1100.0f),
            gain (1.5f, T::eqFrequency, 4, 1800.0f, 1800.0f, 1300.0f),
            tone (K::bass, T::eqGain, 0, -26.0f, -18.0f, -15.0f),
            tone (K::bass, T::eqGain, 1, -2.0f, 7.0f, 10.0f),
            tone (K::middle, T::eqGain, 2, -11.0f, -2.0f, 4.0f),
            voice == mod ? tone (K::middle, T::bandOutput, 1, -9.0f, 0.0f, 6.0f)
                         : tone (K::middle, T::bandOutput, 1, -3.0f, 0.0f, 3.0f),
            tone (K::treble, T::eqGain, 3, 1.0f, 5.0f, 9.0f),
            tone (K::treble, T::bandOutput, 2, 8.0f, 12.0f, 16.0f),
        };
        // Presence turns the low-pass of bands 2 and 3, which is why both bands are built with it
        // switched on in every voicing of this channel. Mod opens up to 20000 Hz, the others stop
        // at 8500 and 9500 Hz.
        if (voice == mod)
        {
            v.curves.push_back (tone (K::presence, T::bandLowPass, 2, 3500.0f, 9000.0f, 20000.0f));
            v.curves.push_back (tone (K::presence, T::bandLowPass, 3, 4500.0f, 9000.0f, 20000.0f));
        }
        else
        {
            v.curves.push_back (tone (K::presence, T::bandLowPass, 2, 3500.0f, 6500.0f, 8500.0f));
            v.curves.push_back (tone (K::presence, T::bandLowPass, 3, 4500.0f, 7500.0f, 9500.0f));
        }
        // Without the boost, the bass knob works on the output of band 0 instead.
        if (voice == raw)
            v.curves.push_back (tone (K::bass, T::bandOutput, 0, -3.0f, 0.0f, 3.0f));
        else
        {
            // Written out because gain() fixes only the last position at 10, and here the middle
            // point lies there too. Both points must keep the same value, -18; the curve then runs
            // from -36 at knob 0 to -18 at knob 10.
            v.curves.push_back ({ K::gain, T::boostOutput, 0, 0.0f, 10.0f, 10.0f, -36.0f, -18.0f, -18.0f });
            v.curves.push_back (tone (K::bass, T::boostOutput, 0, -36.0f, -18.0f, -12.0f));
        }
        return v;
    }

    //==============================================================================
    // Channel 3: bands 20-100, 100-360, 360-1800, 1800-20000 Hz; the gain knob's middle is 1.5.

    VoicingTable ch3 (Voice voice)
    {
        VoicingTable v;
        v.name = voice == mod ? "Ch3 Mod" : voice == vin ? "Ch3 Vin" : "Ch3 Raw";
        // Each case must fill at least five preEQ rows, because rows 3 and 4 are read back further
        // down and the curves address rows 0 to 4.
        switch (voice)
        {
            case raw:
                v.preEQ = { { lowShelf, 100.0f, 0.7f, -15.0f }, { peak, 140.0f, 0.5f, 12.0f }, { peak, 500.0f, 0.75f, -2.5f },
                            { peak, 1300.0f, 0.6f, 7.5f }, { lowPass, 2200.0f, 1.0f, 0.0f } };
                v.postEQ = { { peak, 500.0f, 1.0f, 3.0f }, { highShelf, 1500.0f, 1.0f, 3.0f } };
                v.preGain = { 0.0f, 0.0f, 10.0f, 0.0f, 0.0f, 51.0f };
                v.postGain = flat (-11.0f);
                break;
            case vin:
                v.preEQ = { { lowShelf, 100.0f, 0.8f, -20.0f }, { peak, 150.0f, 0.5f, 8.5f }, { peak, 550.0f, 0.75f, -3.0f },
                            { peak, 1300.0f, 0.6f, 8.0f }, { lowPass, 2200.0f, 1.0f, 0.0f } };
                v.postEQ = { { highShelf, 1800.0f, 1.0f, 3.0f } };
                v.preGain = { 0.0f, 0.0f, 10.0f, 0.0f, 0.0f, 45.0f };
                v.postGain = flat (-9.0f);
                break;
            case mod:
                v.preEQ = { { lowShelf, 100.0f, 0.8f, -26.0f }, { peak, 120.0f, 0.5f, 8.5f }, { peak, 500.0f, 0.75f, -2.5f },
                            { peak, 1300.0f, 0.6f, 6.0f }, { lowPass, 2000.0f, 1.0f, 0.0f } };
                v.postEQ = { { highShelf, 1500.0f, 1.0f, 3.0f } };
                // Mod alone in this channel has a middle point of its own, 6 dB at 1.5; Vin and
                // Raw go from 0 dB at knob 0 straight to their top value.
                v.preGain = { 0.0f, 1.5f, 10.0f, 0.0f, 6.0f, 42.0f };
                v.postGain = flat (-9.0f);
                break;
        }
        // Indexed by voice first, then by band: Mod's band 2 is gains[0][2], with 3 dB in and 10
        // dB out.
        const struct { float in, out; } gains[3][4] = {
            { { -9.0f, -6.0f }, { -3.0f, 3.0f }, { 3.0f, 10.0f }, { 0.0f, 0.0f } }, // Mod
            { { 0.0f, -3.0f }, { 3.0f, 3.0f }, { 0.0f, 9.0f }, { 0.0f, 0.0f } },    // Vin
            { { 0.0f, 0.0f }, { 3.0f, 0.0f }, { 0.0f, 10.0f }, { 0.0f, -3.0f } },   // Raw
        };
        const auto& g = gains[voice];
        // Mod clips its lowest band without smoothing or low-pass; the other two voicings use
        // both.
        v.bands[0] = voice == mod ? hard (20.0f, 100.0f, -18.0f, g[0].in, g[0].out)
                                  : hardSmooth (20.0f, 100.0f, -18.0f, 0.01f, 0.1f, true, 1000.0f, g[0].in, g[0].out);
        v.bands[1] = hardSmooth (100.0f, 360.0f, -18.0f, 0.01f, 0.1f, true, 3000.0f, g[1].in, g[1].out);
        v.bands[2] = curveSmooth (360.0f, 1800.0f, -18.0f, 0.016f, 0.16f, 9000.0f, g[2].in, g[2].out);
        v.bands[3] = curveSmooth (1800.0f, 20000.0f, -18.0f, 0.02f, 0.2f, 9000.0f, g[3].in, g[3].out);
        v.bassBoost = voice != raw;
        v.initialGain = 10.0f;

        // Per voice: Mod, Vin, Raw.
        const float eq4Hz[] = { 900.0f, 1100.0f, 900.0f };
        const float eq4Db[][2] = { { 6.0f, 3.0f }, { 8.0f, 4.0f }, { 7.5f, 4.0f } };
        // The middle column is the value at knob 5 and repeats the gain of preEQ row 0: -26, -20
        // and -15 dB for Mod, Vin and Raw. A change to either place needs the same change in the
        // other, or the knob's centre no longer gives the table's base sound. The same holds for
        // mid2 with row 1, mid3 with row 2 and treble4 with row 3.
        const float bass[][3] = { { -36.0f, -26.0f, -18.0f }, { -30.0f, -20.0f, -12.0f }, { -25.0f, -15.0f, -7.0f } };
        const float mid2[][3] = { { 12.0f, 8.5f, 7.5f }, { 12.0f, 8.5f, 7.5f }, { 15.5f, 12.0f, 11.0f } };
        const float mid3[][3] = { { -5.5f, -2.5f, 1.5f }, { -6.0f, -3.0f, 1.0f }, { -5.5f, -2.5f, 1.5f } };
        const float midBand[][3] = { { -6.0f, 3.0f, 6.0f }, { -6.0f, 3.0f, 6.0f }, { -9.0f, 0.0f, 6.0f } };
        const float treble4[][3] = { { 3.0f, 6.0f, 9.0f }, { 5.0f, 8.0f, 11.0f }, { 4.5f, 7.5f, 10.5f } };
        const float trebleBand[][3] = { { 4.0f, 10.0f, 13.0f }, { 3.0f, 9.0f, 12.0f }, { -9.0f, -3.0f, 0.0f } };
        // Read back from the rows the switch has just filled, so the frequency curves start at
        // each voicing's own base. For Mod, row 3 goes from 1300 to 900 Hz and row 4 from 2000 to
        // 1200 Hz.
        const float eq4Base = v.preEQ[3].hz, eq5Base = v.preEQ[4].hz;

        v.curves = {
            gain (1.5f, T::eqFrequency, 3, eq4Base, eq4Base, eq4Hz[voice]),
            gain (1.5f, T::eqGain, 3, eq4Db[voice][0], eq4Db[voice][0], eq4Db[voice][1]),
            gain (1.5f, T::eqFrequency, 4, eq5Base, eq5Base, 1200.0f),
            tone (K::bass, T::eqGain, 0, bass[voice][0], bass[voice][1], bass[voice][2]),
            tone (K::middle, T::eqGain, 1, mid2[voice][0], mid2[voice][1], mid2[voice][2]),
            tone (K::middle, T::eqGain, 2, mid3[voice][0], mid3[voice][1], mid3[voice][2]),
            tone (K::middle, T::bandOutput, 1, midBand[voice][0], midBand[voice][1], midBand[voice][2]),
            tone (K::treble, T::eqGain, 3, treble4[voice][0], treble4[voice][1], treble4[voice][2]),
            tone (K::treble, T::bandOutput, 2, trebleBand[voice][0], trebleBand[voice][1], trebleBand[voice][2]),
            tone (K::presence, T::bandLowPass, 2, 3000.0f, 9000.0f, 20000.0f),
            tone (K::presence, T::bandLowPass, 3, 3000.0f, 9000.0f, 20000.0f),
        };
        // The curve starts at -2.5 dB, the base of row 2 in Mod and Raw. Vin has -3 dB there, and
        // its gain knob leaves that row alone.
        if (voice != vin)
            v.curves.push_back (gain (1.5f, T::eqGain, 2, -2.5f, -2.5f, -4.0f));
        // The same split as in channel 2: Raw, which has no boost, gets a bass curve on band 0,
        // and the others get two curves on the boost's output.
        if (voice == raw)
            v.curves.push_back (tone (K::bass, T::bandOutput, 0, -9.0f, 0.0f, 6.0f));
        else
        {
            v.curves.push_back ({ K::gain, T::boostOutput, 0, 0.0f, 10.0f, 10.0f, -36.0f, -18.0f, -18.0f });
            v.curves.push_back (tone (K::bass, T::boostOutput, 0, -36.0f, -18.0f, -12.0f));
        }
        return v;
    }
} // namespace

const VoicingTable& voicingTable (VoicingId id)
{
    // Built once, on the first call, which allocates; C++ makes concurrent first calls wait for
    // it. The order has to follow VoicingId, since the id is the index. The returned references
    // stay valid until the process ends.
    static const VoicingTable tables[] = { ch1Pushed(), ch1Clean(), ch2 (mod), ch2 (vin), ch2 (raw),
                                           ch3 (mod),   ch3 (vin),  ch3 (raw) };
    const int i = (int) id;
    // An id outside the range gets entry 0, Ch1 Pushed, instead of reading past the array; this
    // relies on count being no larger than the eight entries above.
    return tables[i >= 0 && i < (int) VoicingId::count ? i : 0];
}
} // namespace GAMP_MESATRIPLE
