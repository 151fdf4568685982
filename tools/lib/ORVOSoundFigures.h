#pragma once

#include <cstddef>
#include <vector>

/** What a player hears of one mono recording of a guitar note, as figures:
    the spectrum and its partials, the stiffness of the string, the decay of
    each partial and of the whole note, how periodic the attack is, the crest
    factor, how alike two takes are, and the lines that are not harmonics of
    the note (aliasing).

    The one place these figures are computed: the measurement tool reads
    generated sample databases with it, the sound-figure tests read renders
    made through the plug-in bundle. Every function is pure and takes the
    frames with their rate; times are seconds from the first frame.

    Threading: any thread. */
struct ORVOSoundFigures
{
    /** A stretch of mono frames at a rate. */
    struct Audio
    {
        const float* frames = nullptr;
        size_t size = 0;
        double rate = 48000.0;

        Audio() = default;
        Audio (const float* f, size_t n, double r) : frames (f), size (n), rate (r) {}
        Audio (const std::vector<float>& x, double r) : frames (x.data()), size (x.size()), rate (r) {}
        /** Frame of a time, clamped to the stretch. */
        size_t frameAt (double seconds) const noexcept;
        float operator[] (size_t i) const noexcept { return i < size ? frames[i] : 0.0f; }
    };

    /** dB of an amplitude ratio (−240 for 0). */
    static double db (double ratio) noexcept;

    /** Amplitude of a sinusoid of frequency hz over [from, from + seconds) (Hann-windowed). */
    static double toneLevel (const Audio& x, double hz, double from, double seconds);

    /** Magnitudes of a Hann-windowed stretch from `from`, 2^order frames (zero past the end);
        bin k is k rate / 2^order Hz. */
    static std::vector<float> spectrum (const Audio& x, double from, int order);

    /** Frequency of the strongest bin within hz ± width of a spectrum of 2^order frames, refined by
        a parabola through the log magnitudes. */
    static double peakNear (const std::vector<float>& s, double rate, int order, double hz, double width);

    /** The first frame whose magnitude reaches `share` of the peak of the whole stretch. */
    static size_t onset (const Audio& x, double share = 0.1);

    /** RMS levels in dB of consecutive windows of `window` seconds from `from`. */
    static std::vector<double> levels (const Audio& x, double from, double window);

    /** One partial: its number, frequency and amplitude. */
    struct Partial
    {
        int number = 0;
        double hz = 0.0, level = 0.0;
    };

    /** The partials of a note of fundamental f0 up to maxHz, found as spectral peaks of the 2^15
        frames from `from`: the first twelve near n f0, the stiffness fitted through them, the rest
        near where that stiffness puts them. */
    static std::vector<Partial> partials (const Audio& x, double f0, double from, double maxHz);

    /** Inharmonicity coefficient B fitted through partials 1..12 (f_n = n f sqrt (1 + B n^2)),
        leaving out partials more than 40 dB under the strongest (a notch, or noise). */
    static double inharmonicity (const std::vector<Partial>& partials);

    /** Decay in dB per second of a sinusoid at hz: a least-squares line through its levels in
        50 ms steps from `from` until it has fallen `range` dB or `to` is reached. Returns 0 when
        fewer than four steps fit. */
    static double toneDecay (const Audio& x, double hz, double from, double to, double range = 30.0);

    /** Decay rates of the partials whose frequency lies in [lo, hi) and that start no more than
        50 dB under the strongest, leaving out a partial 15 dB under a neighbour (in a comb notch):
        {hz, dB per second} pairs. */
    static std::vector<std::pair<double, double>> partialDecays (const Audio& x, double f0, double from, double to,
                                                                  double lo, double hi);

    /** Seconds for the note's level (50 ms RMS) to fall 60 dB, from the slope of a line fitted
        through its levels from `from` until it lies `range` dB under its loudest (or the stretch ends). */
    static double t60 (const Audio& x, double from, double range = 45.0);

    /** The held-note figure: the largest fall between consecutive 50 ms RMS windows while the
        level is still above −60 dB re the loudest window, and the time at which it first lies
        60 dB under (0 when it never does). */
    struct Ring
    {
        double largestDropDb = 0.0, reachesMinus60 = 0.0;
    };
    static Ring ring (const Audio& x, double from);

    /** Mean correlation of consecutive periods (of a fundamental f0, refined from the spectrum) in
        the `seconds` after frame `start`: 1 for a perfectly periodic attack. */
    static double periodCorrelation (const Audio& x, double f0, size_t start, double seconds = 0.04);

    /** The period a stretch repeats with: the lag in [minLag, maxLag] frames at which the
        `length` frames from x correlate best (normalised) with the frames that lag behind them,
        refined by a parabola through the correlations at its two neighbours; and that
        correlation (1 for a perfectly periodic stretch). x holds length + maxLag + 1 frames. */
    struct Period
    {
        double lag = 0.0, correlation = -2.0;
    };
    static Period period (const double* x, size_t length, int minLag, int maxLag);

    /** Peak over RMS of [from, to), in dB. */
    static double crestFactorDb (const Audio& x, double from, double to);

    /** Energy of [lo, hi) Hz re the strongest band of the same width (bands from 0 Hz), over
        [from, to), in dB. */
    static double bandShareDb (const Audio& x, double from, double to, double lo, double hi);

    /** Share of the energy above hz over 2^13 frames from `from`, in dB. */
    static double highShareDb (const Audio& x, double from, double hz = 2000.0);

    /** Spectral centroid over 2^13 frames from `from`, in Hz. */
    static double centroid (const Audio& x, double from);

    /** Largest normalised correlation of a and b over [from, from + seconds), b shifted by up to
        ±maxLag seconds. */
    static double correlation (const Audio& a, const Audio& b, double from, double seconds, double maxLag);

    /** How far the takes of one note lie apart: the largest spread in dB of the level of each of
        partials 1..10 (found in each take, from `from`) across the takes, leaving out a partial
        that lies more than 30 dB under a take's strongest (in a comb notch its level is noise). */
    static double takeSpreadDb (const std::vector<Audio>& takes, double f0, double from);

    /** The first notch of the pick (and pickup) comb: the lowest partial (3..maxPartial) that lies
        under both neighbours and at least 12 dB under the louder of them; 0 when none does. */
    static int notchPartial (const std::vector<Partial>& partials, int maxPartial);

    /** Where the first notch of the pick's comb lies, as a partial number (a fraction when it
        falls between two partials), told apart from the pickups' combs: the comb of a pluck at a
        share p of the length scales partial n by |sin (pi n p)|, and the pick's comb is in the
        takes of every pickup while each pickup's own comb is only in its own. The notch N = 1 / p
        (3..maxPartial) whose comb follows the partial levels (1..maxPartial, the spectrum's tilt
        taken out) best in the take it fits least, among the takes of one note, one from each
        pickup; 0 with no takes. */
    static double pickNotch (const std::vector<std::vector<Partial>>& takes, int maxPartial);

    /** Median distance in dB of the partials' levels (2..maxPartial) from the mean of their two
        neighbours: how far the spectrum lies from a smooth envelope. */
    static double roughnessDb (const std::vector<Partial>& partials, int maxPartial);

    /** Lines that are not harmonics of f0, over 2^order frames from `from`: the strongest such
        line and the energy outside the harmonics, both re the strongest line, in dB. A frequency
        between n f0 and the n-th partial of a string of stiffness b, widened by the tolerance (a
        share of the frequency, at least 6 bins and 25 Hz: the skirt of a partial that glides and
        decays through the window), counts as harmonic (products of a stiff string's partials lie
        there), as does everything below 40 Hz; lines above maxHz are not looked at. */
    struct Lines
    {
        double strongestDb = 0.0, energyDb = 0.0, strongestHz = 0.0;
    };
    static Lines nonHarmonicLines (const Audio& x, double f0, double b, double from, int order, double tolerance = 0.005,
                                   double maxHz = 1.0e9);

    /** The value at x of a least-squares line through the points (xs, ys); their mean when fewer
        than two points differ in x, 0 when there are none. */
    static double lineAt (const std::vector<double>& xs, const std::vector<double>& ys, double x);

    /** Median of a list (0 when empty). */
    static double median (std::vector<double> values);
};
