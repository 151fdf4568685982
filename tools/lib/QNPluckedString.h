#pragma once

#include <cstdint>
#include <vector>

/** A modal model of a plucked steel string on a solid-body electric guitar, for
    synthesising sample content.

    Every partial n of the string is a pair of exponentially decaying sinusoids,
    one per transverse polarisation: the polarisation parallel to the top rings
    longer, the one across it couples to the bridge and dies sooner, and the two
    differ slightly in frequency, so partials beat and decay in two stages. The
    partials are stretched by the string's stiffness (f_n = n f0 sqrt (1 + B n^2))
    and lose energy at a rate that depends on their frequency alone.

    The pick pushes the string aside for a moment (the contact, heard as a faint
    scrape) and lets go: the string starts from a triangle whose corner lies at
    the pick position (the comb of sin (n pi p) / n^2), rounded by the width of
    the pick's force pulse (soft strokes are darker). The magnetic pickup senses
    the string's velocity at its own position (a second comb) through the
    resonance of its coil and the cable. The body of a solid guitar adds nothing
    audible and is left out.

    The attack starts a few cents sharp (the stroke's tension) and settles; slides
    glide the pitch; a touched node keeps only the partials that have a node
    there; palm damping shortens every partial and the high ones most; a legato
    note can start as a string that has already rung for a while (no new stroke).

    Threading: render is a pure function; call it from any number of threads. */
class QNPluckedString
{
public:
    /** Everything one render needs. Frequencies in Hz, times in seconds, positions
        as fractions of the vibrating length measured from the bridge. */
    struct Params
    {
        double sampleRate = 44100.0;
        /** Fundamental of the fretted string at the start. */
        double frequency = 110.0;
        /** Fundamental at the end of a glide; 0 for none. */
        double glideTo = 0.0;
        /** When the glide starts (after the release) and how long it takes. */
        double glideStart = 0.0, glideTime = 0.0;
        /** Length of the render, contact included. */
        double seconds = 1.0;
        /** Time the pick rests on the string before it lets go; 0 starts with the release. */
        double contactSeconds = 0.0;
        /** Level of the contact scrape relative to the peak of the note. */
        double contactLevel = 0.01;
        /** Pick position. */
        double pickPosition = 0.088;
        /** Width of the pick's force pulse: 0.2 ms for a hard stroke .. 0.5 ms for a soft one. */
        double pickWidthSeconds = 0.3e-3;
        /** Pickup position (about 0.09 for a bridge pickup, 0.25 for a neck pickup). */
        double pickupPosition = 0.09;
        /** Resonance of the pickup with its load: frequency and quality. */
        double pickupResonance = 4000.0, pickupQ = 1.6;
        /** Stiffness of the string: the inharmonicity coefficient B. */
        double inharmonicity = 2.0e-5;
        /** Loss of a partial in dB per second: decayBase + decaySlope * its frequency. */
        double decayBase = 2.6, decaySlope = 0.0145;
        /** Palm on the strings: 0 none .. 1 a full palm mute. */
        double palmDamping = 0.0;
        /** The polarisation across the top: its share of the amplitude, how much faster it
            decays, and how far it lies above the other in Hz (plus a share of the frequency). */
        double crossShare = 0.35, crossDecayRatio = 1.8, crossOffsetHz = 0.45, crossDetune = 0.0012;
        /** Attack pitch glide: cents sharp at the release and its time constant. */
        double attackCents = 4.0, attackGlideSeconds = 0.035;
        /** Touched node 1/n: only partials that are multiples of n ring (1 = open pluck). */
        int harmonic = 1;
        /** Rise of the attack (0 for a pick stroke; a few ms for a hammer-on). */
        double attackSeconds = 0.0;
        /** The string has already rung this long when the render starts (legato). */
        double age = 0.0;
        /** Length of the closing fade (an extra decay of fadeDbPerSecond); 0 for none. */
        double fadeOutSeconds = 0.35;
        /** Peak level of the result. */
        double peak = 0.5;
        /** When above 0, the result is scaled by this gain instead of being brought to peak
            (a note that continues another takes the other's scale). */
        double gain = 0.0;
        /** Seed of the small take-to-take variations (phases, scrape). */
        uint32_t seed = 1;
    };

    /** Extra decay of the closing fade in dB per second. */
    static constexpr double fadeDbPerSecond = 90.0;

    /** Renders one mono note. */
    static std::vector<float> render (const Params& p);

    /** Decay rate in dB per second of a partial at frequency hz of a string with these parameters. */
    static double decayRate (const Params& p, double hz);

    /** Filtered-noise bursts for the noises of the instrument (fret, strum,
        release noises): band centre and width in Hz, envelope rise and decay. */
    struct NoiseParams
    {
        double sampleRate = 44100.0;
        double seconds = 0.3;
        double centre = 2000.0, centreEnd = 0.0, q = 1.0;
        double attackSeconds = 0.002, decaySeconds = 0.08;
        double peak = 0.3;
        uint32_t seed = 1;
    };

    /** Renders a band-limited noise burst (added to out, which is grown as needed). */
    static void addNoise (std::vector<float>& out, const NoiseParams& p, int64_t startFrame = 0);

    /** Adds one render into out from startFrame, scaled by gain (out grows as needed). */
    static void mix (std::vector<float>& out, const std::vector<float>& in, int64_t startFrame, float gain);

    /** Scales out so that its peak is the given level. */
    static void normalise (std::vector<float>& out, double peak);

    /** Frames [start, end) of a sample that repeat while its key is held. */
    struct Loop
    {
        int64_t start = 0, end = 0;
    };

    /** Turns the tail of a rendered note into a sustain loop, so that a short
        sample holds its note for as long as the key is down.

        From frame `from` the note fades (an extra decay on top of its own) over
        fadeSeconds until it lies floorDb under its loudest 10 ms; a note already
        quieter keeps its level. After that the string's own decay is undone, so
        every pass of the loop has the same level. The loop starts
        crossfadeFrames after the fade (the frames a reader crossfades into the
        loop end lie before the loop start), spans whole periods of hz, at least
        minLoopSeconds, and out is cut at its end. out must hold at least
        from + fadeSeconds + crossfadeFrames + 2 x minLoopSeconds frames; a
        shorter out gets no loop (an empty result) and is left as it was. */
    static Loop makeSustainLoop (std::vector<float>& out, double sampleRate, double hz, int64_t from, double floorDb,
                                 double fadeSeconds, int crossfadeFrames, double minLoopSeconds);

    /** Frames needed after `from` by makeSustainLoop. */
    static int64_t sustainLoopFrames (double sampleRate, double fadeSeconds, int crossfadeFrames,
                                      double minLoopSeconds);
};
