#pragma once

#include <cstdint>
#include <vector>

/** A plucked-string model (extended Karplus-Strong) for synthesising sample
    content: a delay line one period long with a linear-phase loss filter and a
    per-period loss factor, excited by a noise burst shaped by the pick (its
    hardness and position along the string). The output is taken through a
    pickup at a position along the string (a comb that shapes the spectrum as a
    magnetic pickup does), a pickup tone filter and a guitar body resonance.

    Pitch glides (slides), touched nodes (natural harmonics), palm damping and
    soft attacks (hammer-ons) are parameters of one render.

    Threading: render is a pure function; call it from any number of threads. */
class QNPluckedString
{
public:
    /** Everything one render needs. Frequencies in Hz, times in seconds, positions
        as fractions of the string length measured from the bridge. */
    struct Params
    {
        double sampleRate = 44100.0;
        /** Fundamental of the fretted string at the start. */
        double frequency = 110.0;
        /** Fundamental at the end of a glide; 0 for none. */
        double glideTo = 0.0;
        /** When the glide starts and how long it takes. */
        double glideStart = 0.0, glideTime = 0.0;
        /** Length of the render. */
        double seconds = 1.0;
        /** Pick position (0.05 near the bridge .. 0.5 mid-string). */
        double pickPosition = 0.12;
        /** Pickup position (about 0.08 for a bridge pickup, 0.25 for a neck pickup). */
        double pickupPosition = 0.08;
        /** Cut-off of the pickup's tone filter. */
        double pickupCutoff = 5000.0;
        /** Pick hardness 0 (soft, dark) .. 1 (hard, bright). */
        double brightness = 0.7;
        /** Time for the fundamental to decay by 60 dB. */
        double decaySeconds = 4.0;
        /** Extra loss of high partials in the loop: 0 (bright) .. 1 (palm on the strings). */
        double damping = 0.3;
        /** Touched node 1/n: only partials that are multiples of n ring (1 = open pluck). */
        int harmonic = 1;
        /** Rise time of the attack (0 for a pick attack; a few ms for a hammer-on). */
        double attackSeconds = 0.0;
        /** Fade over the last part of the render; 0 for none. */
        double fadeOutSeconds = 0.05;
        /** Level of the body resonance relative to the string. */
        double bodyMix = 0.25;
        /** Peak level of the result. */
        double peak = 0.5;
        /** Seed of the excitation noise; different takes use different seeds. */
        uint32_t seed = 1;
    };

    /** Renders one mono note. */
    static std::vector<float> render (const Params& p);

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
};
