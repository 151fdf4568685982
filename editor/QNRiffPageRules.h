#pragma once

#include "QNRiff.h"

#include <juce_core/juce_core.h>

#include <array>

/** The riff page's rules that need no window: which note attribute controls
    a selection shows and where, the measure jump buttons, the tool buttons'
    tools, the rescaling of notes to a new quantize, the frets of an auditioned
    chord strum and the reading of a typed tempo.

    Threading: any thread; the functions only read or change what they are given. */
namespace QNRiffPageRules
{
/** What the first selected note is. */
enum class SelectionClass
{
    nothing,
    freeString,     ///< a string note outside every chord strum
    strummedString, ///< a string note that begins inside a chord strum's steps
    fx,
    chordStrum
};

/** The class of note (null: nothing selected) in riff; lane is its lane (0..5
    strings, 6 FX, 7 chord strum). */
SelectionClass classify (const QNRiff& riff, const QNRiffNote* note, int lane);

/** The note attribute controls shown for a class (each with its icon). */
struct Visibility
{
    bool nameLabel = false;
    bool pitchIcon = false;
    bool pitchBox = false;
    bool strumDirectionBox = false;
    bool velocity = false;
    bool offVelocity = false;
    bool strumTime = false;
    bool articulationBox = false;
    bool fxTypeBox = false;
    bool legatoBox = false;
    bool expression = false;
    bool chordBoxes = false;
    bool vibrato = false;
    bool bend = false;
    bool duration = false;
};

Visibility visibilityFor (SelectionClass kind);

/** x of the articulation box (510 for string notes, 413 otherwise) and of the
    legato box (640 free string, 543 chord strum, 219 strummed string). */
int articulationBoxX (SelectionClass kind);
int legatoBoxX (SelectionClass kind);

/** The measure jump buttons of a riff: none up to 4 measures, else one per
    group of four, spaced 1090 / count pixels from x 87 (no spacing for one). */
struct MeasureButtons
{
    int count = 0;
    int spacing = 0;
};

MeasureButtons measureButtonsFor (int measures);
/** x of the first jump button. */
constexpr int firstMeasureButtonX = 87;

/** The grid tool a tool button chooses (select, move, draw, erase, split,
    glue), and the button that lights for the tool in force (0 for the tools
    without a button). */
int toolOfButton (int button);
int buttonOfTool (int tool);

/** Rescales every note's steps from one quantize to another: toward a finer
    grid (smaller index) begins and lengths grow by 2^|old - new|, toward a
    coarser one they shrink by it (integer division, lengths at least one step).
    When the grown notes end past the riff, the riff takes the measures that
    hold them; when that would pass QNRiff::maxMeasures, nothing changes and
    the result says why. */
juce::Result rescaleForQuantize (QNRiff& riff, int oldIndex, int newIndex);

/** The six frets (lowest string first) an auditioned chord strum plays: per
    string below stringCount, the fret of the first note of that string whose
    steps hold the strum's begin when that note begins there; -1 otherwise. */
std::array<int, 6> strumFrets (const QNRiff& riff, const QNRiffNote& strum, int stringCount);

/** Lowest and highest riff tempo the page and the riff windows accept. */
constexpr int minTempo = 1;
constexpr int maxTempo = 300;

/** Reads a typed tempo as the C library's atoi would (leading blanks and a
    sign allowed, digits up to the first other character): "120bpm" gives 120.
    A text without those digits, or a tempo outside minTempo..maxTempo, is
    refused with a message. */
juce::Result parseTempo (const juce::String& text, int& tempo);
} // namespace QNRiffPageRules
