#pragma once

#include "engine/QNRiff.h"
#include "engine/QNRiffer.h"

#include <vector>

/** The riff note grid's view of the riffer and the riff it edits: the grid's
    size in steps, the strings, the lanes and the lookups every part of the
    grid uses.

    Lanes: 0 .. strings - 1 the strings (0 the lowest), 6 the FX lane, 7 the
    chord-strum lane (the riff's list 8). The note of a lane at a step is the
    first note of that lane's list, in list order, whose span covers the step.

    Threading: message thread, like every edit of the riff. */
class QNRiffGridModel
{
public:
    /** Width of one step in pixels. */
    static constexpr int stepWidth = 34;
    /** Top of the string lanes. */
    static constexpr int stringsTop = 45;
    /** Top of the FX lane. */
    static constexpr int fxTop = 117;
    /** The ruler and marks lie above this y. */
    static constexpr int rulerBottom = 43;
    /** Height of a note's body. */
    static constexpr int noteHeight = 11;
    /** Height of the chord-strum lane. */
    static constexpr int chordLaneHeight = 12;
    /** Width of the strip one measure of lane lines is drawn in. */
    static constexpr int stripWidth = 1088;

    explicit QNRiffGridModel (QNRiffer& riffer) noexcept : riffer (riffer) {}

    /** The riffer (not owned). */
    QNRiffer& riffer;

    /** The riff being edited; may be null. */
    QNRiff* riff() const noexcept { return riffer.riff; }

    /** Steps of the whole riff (the riffer's grid). */
    int stepCount() const noexcept { return juce::jmax (0, riffer.totalSteps.load()); }
    /** Steps per measure. */
    int stepsPerMeasure() const noexcept { return juce::jmax (0, riffer.measureSteps.load()); }
    /** String lanes, 1 .. 6. */
    int stringCount() const noexcept { return juce::jlimit (1, QNRiffer::maxStrings, riffer.numStrings); }
    /** The highest string's lane. */
    int topString() const noexcept { return stringCount() - 1; }
    /** Height of a string lane: 72 / strings. */
    int rowHeight() const noexcept { return 72 / stringCount(); }
    /** True for a lane that holds notes: a string, the FX lane or the chord-strum lane. */
    bool isLane (int lane) const noexcept;
    /** True for a string lane. */
    bool isString (int lane) const noexcept { return lane >= 0 && lane < stringCount(); }

    /** The note list of a lane, or null. */
    juce::OwnedArray<QNRiffNote>* list (int lane) const noexcept;

    /** The note of a lane at a step, or null. */
    QNRiffNote* noteAt (int lane, int step) const noexcept;

    /** The note with an id, or null; lane (when given) gets its lane. */
    QNRiffNote* find (QNRiffNote::Id id, int* lane = nullptr) const noexcept;

    /** The lane a note lives in (its list's lane), or -1 when the riff does not hold it. */
    int laneOf (const QNRiffNote& note) const noexcept;

    /** Calls f (note, lane) for every note of the lanes, strings first, then FX, then chord strums. */
    template <typename Function>
    void forEachNote (Function&& f) const
    {
        for (int lane : lanes())
            if (auto* l = list (lane))
                for (auto* n : *l)
                    f (*n, lane);
    }

    /** The lanes in use, strings first. */
    std::vector<int> lanes() const;

    //==============================================================================
    /** The step under x: x / stepWidth (truncated toward zero), at most stepCount. */
    int stepAt (int x) const noexcept { return juce::jmin (x / stepWidth, stepCount()); }

    /** The lane under y, without a range test: the chord-strum lane from
        rowHeight + 117 on, the FX lane below 116, the top string above the strings. */
    int laneAt (int y) const noexcept;

    /** The top of a note body of a lane. */
    int bodyTop (int lane) const noexcept;

    /** The y of the line of a string lane. */
    int stringLineY (int lane) const noexcept;
};
