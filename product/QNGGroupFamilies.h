#pragma once

#include "QNGroupIds.h"

#include <initializer_list>

/** The articulation rules' view of the sample-group families: which families
    a rule treats alike, and which family a legato move or a fretted harmonic
    plays. The ids themselves are QNGroupIds'.

    Stateless; any thread. */
struct QNGGroupFamilies
{
    using G = QNGroupIds;

    /** Hammer-ons and pull-offs (they may start late). */
    static constexpr bool isHammerOrPull (int g) noexcept { return G::hammerOn.contains (g) || G::pullOff.contains (g); }

    /** Every legato family: hammer-ons, pull-offs and both slides. */
    static constexpr bool isLegato (int g) noexcept
    {
        return isHammerOrPull (g) || G::slideDown.contains (g) || G::slideUp.contains (g);
    }

    /** The families that continue a note already ringing on their string: the
        legato families and the slide-out. */
    static constexpr bool continuesNote (int g) noexcept { return isLegato (g) || G::slideOut.contains (g); }

    /** The string index (0 to 5, as in the families' forString) of a group of a
        per-string family that sounds the string; -1 for noises and effects. */
    static constexpr int stringOf (int g) noexcept
    {
        for (const auto& f : { G::hammerOn, G::harmonic, G::harmonicAccent, G::palmMute, G::pullOff, G::sustainAccent,
                               G::slideDown, G::slideIn, G::slideOut, G::slideUp, G::sustain })
            if (f.contains (g))
                return f.last - g;
        return -1;
    }

    /** Palm-muted notes. */
    static constexpr bool isPalmMute (int g) noexcept { return G::palmMute.contains (g); }

    /** Semitones above the open string of the node of a fretted natural harmonic (3, 5, 7, 9 or 12); 0 otherwise. */
    static constexpr int harmonicInterval (int fret) noexcept
    {
        switch (fret)
        {
            case 3: return 31;
            case 5: return 24;
            case 7: return 19;
            case 9: return 28;
            case 12: return 12;
            default: return 0;
        }
    }

    /** The class of a group whose round-robin counters the cycle-plus rule keeps apart (0 to 8). */
    static constexpr int cycleClass (int g) noexcept
    {
        if (G::palmMute.contains (g)) return 1;
        if (G::harmonicAccent.contains (g)) return 2;
        if (G::sustainAccent.contains (g)) return 3;
        if (G::slideIn.contains (g)) return 4;
        if (G::hammerOn.contains (g)) return 5;
        if (G::pullOff.contains (g)) return 6;
        if (G::slideUp.contains (g)) return 7;
        if (G::slideDown.contains (g)) return 8;
        return 0;
    }

    /** The group of a legato move on string s from oldFret to newFret: a slide
        (sustain where the move starts on the open string or ends below fret 2)
        or a hammer-on / pull-off. */
    static constexpr int legatoGroup (int s, bool up, int oldFret, int newFret, bool slide) noexcept
    {
        if (slide)
        {
            if (up)
                return (oldFret == 0 || newFret < 2) ? G::sustain.forString (s) : G::slideUp.forString (s);
            return newFret == 0 ? G::sustain.forString (s) : G::slideDown.forString (s);
        }
        return (up ? G::hammerOn : G::pullOff).forString (s);
    }
};
