#pragma once

#include "QNParamRow.h"

/** The parameter rows the engine reads and writes.

    The engine does not own the parameter table: the product that does fills
    one of these with its rows and the values they start at, and hands it to
    the modulation control and the riffer. A row left at none is one the
    product does not have: reading it gives its start value and writing it
    does nothing.

    Threading: filled before the engine runs and never changed afterwards. */
struct QNEngineRows
{
    /** One row: its place in the product's table and the value it starts at. */
    struct Row
    {
        QNParamRow row;
        float startValue = 0.0f;
    };

    /** The manual vibrato (modulation) wheel, 0 to 1. */
    Row vibratoWheel;
    /** Modulation pitch range in cents, volume range in dB and period in ms. */
    Row modPitchRange, modVolumeRange, modTime;
    /** Automatic modulation on (above 0.5) or off. */
    Row autoModToggle;
    /** Modulation envelope: start, attack, hold and decay in ms; sustain in percent. */
    Row modStartTime, modAttackTime, modHoldTime, modDecayTime, modSustain;
    /** Auto legato mode, chord mode (1: detect), strum mode switch and the detected chord's type. */
    Row autoLegato, chordMode, strumToggle, detectedChordType;
};
