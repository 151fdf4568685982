#pragma once

/** The numbers the guitar's control module and its collaborators share:
    articulation ids as the parameter table stores them, the user-interface
    update flags the module raises, standard tuning and the highest fret. */
struct QNGCtrlIds
{
    /** Articulation ids as the parameter table stores them. */
    enum Articulation
    {
        artSus = 86,
        artNH = 87,
        artPM = 88,
        artSusPM = 89,
        artSIO = 90,
        artLS = 91,
        artHP = 92
    };

    /** Update flags of the user interface that the module raises. */
    enum UpdateFlag
    {
        flagStrumStop = 2,
        flagPatternStop = 3,
        flagArpeggio = 4,
        flagNotes = 14,
        flagArticulation = 15,
        flagPosition = 16,
        flagForcedString = 17,
        flagPositionPending = 18
    };

    /** Open-string notes of standard tuning, lowest string first. */
    static constexpr int standardOpenNotes[6] = { 40, 45, 50, 55, 59, 64 };
    /** Highest fret. */
    static constexpr int maxFret = 22;
};
