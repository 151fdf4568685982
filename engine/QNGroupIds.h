#pragma once

/** The sample-group ids of the guitar databases.

    Most groups come in families of six, one group per string: a family's id
    for string s (0 = the highest string) is its last id minus s. The others
    are single noises and effects.

    Stateless constants; any thread. */
struct QNGroupIds
{
    /** Six consecutive ids, one per string. */
    struct Family
    {
        int first;
        int last;

        /** True when g belongs to the family. */
        constexpr bool contains (int g) const noexcept { return g >= first && g <= last; }
        /** The family's group of string s (0 to 5). */
        constexpr int forString (int s) const noexcept { return last - s; }
    };

    static constexpr Family hammerOn { 1, 6 };
    static constexpr Family harmonic { 7, 12 };
    static constexpr Family harmonicAccent { 13, 18 };
    static constexpr Family palmMute { 19, 24 };
    static constexpr Family pullOff { 25, 30 };
    static constexpr Family sustainAccent { 31, 36 };
    static constexpr Family fretRelease { 38, 43 };
    static constexpr Family slideDown { 47, 52 };
    static constexpr Family slideIn { 53, 58 };
    static constexpr Family slideOut { 60, 65 };
    static constexpr Family slideUp { 71, 76 };
    static constexpr Family sustain { 77, 82 };

    static constexpr int releaseNoise = 0;
    static constexpr int pickScrape = 37;
    static constexpr int shiftNoiseB = 44;
    static constexpr int holdNoise = 45;
    static constexpr int shiftNoiseA = 46;
    static constexpr int stringHit = 59;
    static constexpr int strokeNoise1 = 66;
    static constexpr int strokeNoise2 = 67;
    static constexpr int mutedStrum = 68;
    static constexpr int strokeNoise3 = 69;
    static constexpr int strokeNoise4 = 70;
    /** The stroke noises and the muted strum. */
    static constexpr Family strokeNoises { strokeNoise1, strokeNoise4 };
    /** Two further effect groups past the sustain family. */
    static constexpr Family extraEffects { 83, 84 };

    /** True for the noise and effect groups: no pitch bend, no modulation. */
    static constexpr bool isNoise (int g) noexcept
    {
        return g == releaseNoise || g == pickScrape || (g >= shiftNoiseB && g <= shiftNoiseA) || g == stringHit
               || strokeNoises.contains (g) || extraEffects.contains (g);
    }
};
