#pragma once

#include <cstdint>
#include <vector>

/** A modal model of a plucked steel string on a solid-body electric guitar, for
    synthesising sample content.

    Every partial n of the string is a pair of exponentially decaying sinusoids,
    one per transverse polarisation: the polarisation parallel to the top rings
    longer, the one across it couples to the bridge and dies sooner, and the two
    differ slightly in frequency and in phase, so partials beat and decay in two
    stages. The partials are stretched by the string's stiffness
    (f_n = n f0 sqrt (1 + B n^2)) and lose energy by the string's own loss curve
    (air and the string's material: a wound string loses its highs faster than a
    plain one) plus what the bridge and the neck draw from the partials that lie
    near their resonances, which differs from note to note.

    The pick pushes the string aside for a moment (the contact, heard as a faint
    scrape) and lets go at a distance from the bridge: the string starts from a
    triangle whose corner lies at the pick (the comb of sin (n pi p) / n^2, p the
    pick's distance as a fraction of the vibrating length, so the comb's notches
    move through the partials with the fret), rounded by the width of the pick's
    force pulse (soft strokes are darker). The pick leaving the string adds a
    short burst of noise that repeats in no period, and the partials start at
    phases that differ from take to take. The magnetic pickup senses the string's
    velocity at its own distance from the bridge (a second comb) through the
    resonance of its coil and the cable. The body of a solid guitar adds nothing
    audible and is left out.

    The attack starts a few cents sharp (the stroke's tension) and settles; slides
    glide the pitch; a touched node keeps only the partials that have a node
    there; palm damping shortens every partial, the high ones most; a legato note
    can start as a string that has already rung for a while (no new stroke).

    Threading: render is a pure function; call it from any number of threads. */
class QNPluckedString
{
public:
    /** The loss of a string in dB per second at a frequency f in kHz: base + perKHz f + perKHz2 f^2
        (air, and the string's material; larger perKHz2 for wound strings), plus the bridge and
        neck: resonances placed by bridgeSeed, bridgeDepth dB per second deep at 1 kHz (less below),
        that take energy from the partials near them. */
    struct Loss
    {
        double base = 2.6, perKHz = 3.0, perKHz2 = 1.5;
        double bridgeDepth = 0.0;
        uint32_t bridgeSeed = 1;
    };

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
        /** The string's loss. */
        Loss loss;
        /** Palm on the strings: 0 none .. 1 a full palm mute. The palm rests at palmPosition and
            damps each partial by the share of its motion there: at full damping the fundamental
            of the string loses palmStrength dB per second at a palm position of 0.03 (a light
            string, which the palm holds back more, has a larger strength), partial n about n
            times as much. */
        double palmDamping = 0.0, palmPosition = 0.03, palmStrength = 20.0;
        /** The polarisation across the top: its share of the amplitude, how much faster it
            decays, and how far it lies above the other in Hz (plus a share of the frequency). */
        double crossShare = 0.35, crossDecayRatio = 1.8, crossOffsetHz = 0.45, crossDetune = 0.0012;
        /** Phase of the polarisation across the top against the other, in radians. */
        double crossPhase = 0.6;
        /** How far the partials' start phases scatter (radians; the fundamental stays); phaseSeed
            picks them (the seed when 0), so
            that the takes of one stroke can share them. */
        double phaseScatter = 0.0;
        uint32_t phaseSeed = 0;
        /** The take's place among the takes of a stroke, 0 .. 1: partial n >= 2 starts turned by a
            multiple of it (1 to 4 turns by the partial), so that the takes of a cycle of five
            spread each partial's phase around the circle against the fundamental. */
        double phaseCycle = 0.0;
        /** The pick leaving the string: a burst of band-limited noise, its peak relative to the
            peak of the note and its decay time (with a tail a quarter as loud that lasts six
            times as long: the pick sliding off). */
        double releaseNoiseLevel = 0.0, releaseNoiseSeconds = 0.003;
        /** The string's longitudinal modes, which the pluck sets ringing for a moment: the first
            one's frequency (its overtones lie near its multiples), the peak of the three together
            relative to the peak of the note, and their decay time. */
        double longitudinalHz = 0.0, longitudinalLevel = 0.0, longitudinalSeconds = 0.025;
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
        /** Seed of the take-to-take variations (phases, scrape, the release noise). */
        uint32_t seed = 1;
    };

    /** Extra decay of the closing fade in dB per second. */
    static constexpr double fadeDbPerSecond = 90.0;

    /** Renders one mono note. */
    static std::vector<float> render (const Params& p);

    /** The gain that render applies when it brings a note to its peak: the one that brings the
        first 0.1 s after the release, rendered with every partial in its plain phase and without
        the pick's noise and the longitudinal ring, to p.peak. So the takes of one stroke share
        a scale (their energy), however their phases add up. */
    static double peakGain (const Params& p);

    /** Decay rate in dB per second of a partial at frequency hz (the polarisation parallel to the
        top), palm damping included (for the partial whose number is nearest hz / frequency). */
    static double decayRate (const Params& p, double hz);

    /** How fast the note's level falls `seconds` after the release, in dB per second: the decay of
        its partials weighted by their energy then (what a loop taken there must keep falling by).
        Ignores the glide and the closing fade. */
    static double levelDecayAt (const Params& p, double seconds);

    /** The note's level (the energy of its partials) `seconds` after the release, in dB against
        its level at the release. Ignores the glide and the closing fade. */
    static double levelAt (const Params& p, double seconds);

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

    /** Frames [start, end) of a sample that repeat while its key is held, and the dB per second
        by which a voice keeps falling while it plays them. */
    struct Loop
    {
        int64_t start = 0, end = 0;
        double decayDb = 0.0;
    };

    /** Turns the tail of a rendered note into a loop that goes on decaying, so that a short
        sample rings for as long as its key is held.

        The loop starts crossfadeFrames after `from` (the frames a reader crossfades into the loop
        end lie before the loop start), spans whole periods of hz, at least minLoopSeconds, and out
        is cut at its end. From `from` the note's own decay of decayDb dB per second is undone, so
        that every pass of the loop has the same level and the reader's crossfade joins equal
        levels; the voice that plays it applies the decay again (Loop::decayDb). out must hold at
        least from + loopFrames() frames; a shorter out gets no loop (an empty result) and is left
        as it was. */
    static Loop makeDecayingLoop (std::vector<float>& out, double sampleRate, double hz, int64_t from, double decayDb,
                                  int crossfadeFrames, double minLoopSeconds);

    /** Frames needed after `from` by makeDecayingLoop. */
    static int64_t loopFrames (double sampleRate, int crossfadeFrames, double minLoopSeconds);
};
