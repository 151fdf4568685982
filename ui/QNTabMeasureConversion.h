#pragma once

#include "QNTabPlayer.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

class QNRiff;
struct QNRiffNote;
class QNSEQPattern;
struct QNTabMeasure;

/** Turns one measure of a tab track into riff notes or into the steps of a
    strum pattern.

    The measure's beats are walked in time order (voice 0 only), counting tab
    ticks of 960 a quarter note. A beat with a tied note, a beat shorter than
    one step and (for the riff) a beat without notes make nothing; the walk
    stops at the end of the riff, or after one 4/4 measure for a pattern.

    To a riff: each note becomes a string note on its string's list (string 1,
    the highest, on list 5); the first dead note of a beat becomes one FX note;
    a beat with a stroke and no FX note adds a chord strum of the given chord.
    A note followed by a tied beat reaches over that beat (its length with its
    triplet feel), never past the riff's last step.

    To a strum pattern: one step per beat (a rest, a muted stroke, a stroke;
    plain palm-muted strokes on their own rows), or one step per picked string,
    on the rows of QNStrumSEQMap::strumSEQNotes_, on a grid of sixteenths.

    Notes on a string outside 1..6 or on a fret the riff cannot hold (0..22)
    are left out. Velocities are the tab's dynamics mapped to the instrument's
    (QNTabPlayer::remapVelocity).

    Threading: a plain computation over values the caller owns; the caller
    keeps the measures, the riff and the pattern still while it runs. */
class QNTabMeasureConversion
{
public:
    /** The riff's step grid and the riffer's tables. */
    struct RiffGrid
    {
        /** One step in tab ticks (960 a quarter): twice the riffer's step ticks. */
        int stepTicks = 0;
        /** Steps of the whole riff. */
        int numSteps = 0;
        /** The key of each FX type 0..8. */
        std::array<int, 9> fxNotes {};
        /** The riffer's articulation of "Sus", "NH", "PM" and "SI". */
        std::array<int, 4> articulations { 0, 1, 2, 3 };
    };

    /** Articulation slots of RiffGrid::articulations. */
    enum Articulation
    {
        sustain = 0,
        naturalHarmonic,
        palmMute,
        slideIn
    };

    /** A measure and the measure after it in its track (null for the last). */
    QNTabMeasureConversion (const QNTabMeasure& measure, const QNTabMeasure* nextMeasure) noexcept;

    /** Empties the riff's note lists and writes the measure's notes. chord
        names the chord of the chord strums; a strum whose chord type is not
        known (-1) is returned, for its chord to be recognised from the
        strings under it. The riff is left without notes when the grid has no
        steps. */
    std::vector<QNRiffNote*> toRiff (QNRiff& riff, const RiffGrid& grid, QNTabPlayer::ChordNumbers chord) const;

    /** Replaces the pattern's steps with the measure's and marks it unsaved. */
    void toStrumPattern (QNSEQPattern& pattern) const;

    /** Pattern steps are sixteenths: 240 tab ticks. */
    static constexpr int patternStepTicks = 240;
    /** A pattern holds one 4/4 measure. */
    static constexpr int patternTicks = 3840;
    /** Highest fret a riff note holds. */
    static constexpr int maxRiffFret = 22;

private:
    const QNTabBeat* beatAfter (int beat) const noexcept;

    const QNTabMeasure& measure;
    const QNTabMeasure* nextMeasure;
};
