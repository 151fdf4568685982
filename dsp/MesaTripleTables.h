#pragma once

#include <vector>

/** The "Metal Treble" head's sub-paths as data: every filter, band, gain
    curve and knob attachment of one sub-path in one table, read by the one
    builder in MesaTripleVoicing. */
namespace GAMP_MESATRIPLE
{
    /** The knobs of a channel that act inside a sub-path (the master acts on the channel). */
    enum class Knob
    {
        gain,
        bass,
        middle,
        treble,
        presence
    };

    /** What a knob curve drives; the index names the filter or the band (from 0). */
    enum class Target
    {
        eqFrequency, ///< pre-equaliser filter frequency (logarithmic)
        eqGain,      ///< pre-equaliser filter gain (dB)
        eqQ,         ///< pre-equaliser filter Q (logarithmic)
        bandInput,   ///< band model input gain (dB)
        bandOutput,  ///< band model output gain (dB)
        bandLowPass, ///< smoothing low-pass frequency of the band's clipper (logarithmic)
        boostOutput  ///< output gain of the bass boost's saturation (dB)
    };

    /** One equaliser element: a shelf or peak biquad (QNAmpFilter kinds 1 to 3)
        or the order-2 Butterworth low-pass (kind 4, Q and gain not used). */
    struct FilterRow
    {
        int kind;
        float hz, q, gainDb;
    };

    /** The clipper model of a band. */
    enum class Clipper
    {
        hard,        ///< CMHKModel
        hardSmooth,  ///< CMHKModelARSmooth
        curveSmooth  ///< CMModelARSmooth
    };

    /** One band of the gain stage: its edges, its clipper with the clipper's
        constructor values, and the model's base input and output gains. */
    struct BandRow
    {
        float lowHz, highHz;
        Clipper clipper;
        float thresholdDb, attackMs, releaseMs;
        bool lowPassOn;
        float lowPassHz;
        float inputDb, outputDb;
    };

    /** A knob curve: knob, target, target index, then x0, x1, x2 and y0, y1, y2. */
    struct CurveRow
    {
        Knob knob;
        Target target;
        int index;
        float x0, x1, x2, y0, y1, y2;
    };

    /** A three-point curve given by its points (the gain stage's pre- and post-gain). */
    struct PointsRow
    {
        float x0, x1, x2, y0, y1, y2;
    };

    /** Everything one sub-path is built from. */
    struct VoicingTable
    {
        const char* name;
        std::vector<FilterRow> preEQ, postEQ;
        PointsRow preGain, postGain;
        BandRow bands[4];
        bool bassBoost;
        /** The gain knob's position at construction. */
        float initialGain;
        std::vector<CurveRow> curves;
    };

    /** The eight sub-paths. */
    enum class VoicingId
    {
        ch1Pushed,
        ch1Clean,
        ch2Mod,
        ch2Vin,
        ch2Raw,
        ch3Mod,
        ch3Vin,
        ch3Raw,
        count
    };

    /** The table of a sub-path (built once, on first use). */
    const VoicingTable& voicingTable (VoicingId id);
} // namespace GAMP_MESATRIPLE
