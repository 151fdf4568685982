/*
 * Holds the riff page's decisions as plain functions: they classify the selected note, derive from
 * that class which controls appear and where, and do the arithmetic for measure buttons, quantize
 * changes, strum frets and typed tempos. classify() comes first, since visibilityFor() and the two
 * x functions take its result. No state is kept between calls; rescaleForQuantize() alone changes
 * the riff, and parseTempo() sets its output only on success.
 */
#include "QNRiffPageRules.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace QNRiffPageRules
{
SelectionClass classify (const QNRiff& riff, const QNRiffNote* note, int lane)
{
    if (note == nullptr)
        return SelectionClass::nothing;
    if (lane == QNRiff::fxList)
        return SelectionClass::fx;
    if (lane == 7 || note->kind == 2)
        return SelectionClass::chordStrum;
    // Both ends count: with a strum on steps 4 to 7, a note beginning at 7 is strummed and one
    // beginning at 8 is free. Where the note ends plays no part.
    for (const auto* strum : riff.noteLists[(size_t) QNRiff::chordList])
        if (strum->begin <= note->begin && note->begin <= strum->end)
            return SelectionClass::strummedString;
    return SelectionClass::freeString;
}

Visibility visibilityFor (SelectionClass kind)
{
    Visibility v;
    switch (kind)
    {
        case SelectionClass::nothing:
            v.nameLabel = true;
            break;
        case SelectionClass::freeString:
            v.pitchIcon = v.pitchBox = v.velocity = v.offVelocity = v.articulationBox = v.legatoBox = true;
            v.expression = v.vibrato = v.bend = v.duration = true;
            break;
        case SelectionClass::strummedString:
            v.pitchIcon = v.pitchBox = v.legatoBox = true;
            break;
        case SelectionClass::fx:
            v.velocity = v.fxTypeBox = true;
            break;
        case SelectionClass::chordStrum:
            v.pitchIcon = v.strumDirectionBox = v.velocity = v.strumTime = v.articulationBox = v.legatoBox = true;
            v.chordBoxes = true;
            break;
    }
    return v;
}

int articulationBoxX (SelectionClass kind)
{
    return kind == SelectionClass::freeString || kind == SelectionClass::strummedString ? 510 : 413;
}

int legatoBoxX (SelectionClass kind)
{
    switch (kind)
    {
        case SelectionClass::freeString: return 640;
        case SelectionClass::chordStrum: return 543;
        case SelectionClass::strummedString: return 219;
        default: return 640;
    }
}

MeasureButtons measureButtonsFor (int measures)
{
    MeasureButtons b;
    if (measures <= 4)
        return b;
    // Rounds up to whole groups of four: 5 measures give 2 buttons spaced 545 pixels, 9 measures
    // give 3 spaced 363.
    b.count = (measures + 3) / 4;
    b.spacing = b.count >= 2 ? 1090 / b.count : 0;
    return b;
}

int toolOfButton (int button)
{
    // buttonOfTool() must stay the inverse of this table; tools 4 and 5 have no button.
    static constexpr int tools[] = { 0, 1, 2, 3, 6, 7 };
    return button >= 0 && button < 6 ? tools[button] : 0;
}

int buttonOfTool (int tool)
{
    switch (tool)
    {
        case 1: return 1;
        case 2: return 2;
        case 3: return 3;
        case 6: return 4;
        case 7: return 5;
        default: return 0;
    }
}

juce::Result rescaleForQuantize (QNRiff& riff, int oldIndex, int newIndex)
{
    if (oldIndex == newIndex)
        return juce::Result::ok();
    // Each index step is a factor of two: going from index 3 to 1 gives f = 4, and a note on steps
    // 2 to 3 becomes 8 to 15.
    const int f = 1 << juce::jlimit (0, 16, std::abs (oldIndex - newIndex));
    const bool finer = newIndex < oldIndex;

    auto scaled = [f, finer] (const QNRiffNote& n, int& begin, int& end)
    {
        const juce::int64 length = (juce::int64) n.end - n.begin + 1;
        juce::int64 b, l;
        if (finer)
        {
            b = (juce::int64) n.begin * f;
            l = std::max<juce::int64> (1, length * f);
        }
        else
        {
            // Division drops the remainder: with f = 2, a one-step note at 5 lands on 2 and keeps
            // the minimum length of one.
            b = n.begin / f;
            l = std::max<juce::int64> (1, length / f);
        }
        const juce::int64 e = b + l - 1;
        begin = (int) std::min<juce::int64> (b, std::numeric_limits<int>::max());
        end = (int) std::min<juce::int64> (e, std::numeric_limits<int>::max());
    };

    // How long the rescaled notes make the riff.
    int lastEnd = -1;
    // This pass only measures. The notes are written further down, once the measure limit has been
    // checked, so a refusal leaves the riff untouched.
    for (const auto& list : riff.noteLists)
        for (const auto* n : list)
        {
            int b = 0, e = 0;
            scaled (*n, b, e);
            lastEnd = juce::jmax (lastEnd, e);
        }

    const int perMeasure = riff.getMeasureSteps();
    int measures = riff.measures;
    if (perMeasure > 0 && lastEnd >= measures * perMeasure)
    {
        // lastEnd is a step index: with 16 steps per measure, 15 still fits one measure, while 16
        // needs (16 + 16) / 16 = 2.
        const juce::int64 needed = ((juce::int64) lastEnd + perMeasure) / perMeasure;
        if (needed > QNRiff::maxMeasures)
            return juce::Result::fail ("The notes would need " + juce::String (needed) + " measures at the finer quantize; a riff holds at most "
                                       + juce::String (QNRiff::maxMeasures) + ".");
        measures = (int) needed;
    }

    for (auto& list : riff.noteLists)
        for (auto* n : list)
            scaled (*n, n->begin, n->end);
    riff.measures = measures;
    return juce::Result::ok();
}

std::array<int, 6> strumFrets (const QNRiff& riff, const QNRiffNote& strum, int stringCount)
{
    std::array<int, 6> frets;
    frets.fill (-1);
    for (int s = 0; s < 6 && s < stringCount; ++s)
        for (const auto* n : riff.noteLists[(size_t) s])
            if (n->begin <= strum.begin && strum.begin <= n->end)
            {
                // A note still sounding from before the strum keeps its string at -1, and the
                // search of that string ends with it.
                if (n->begin == strum.begin)
                    frets[(size_t) s] = n->fret;
                break;
            }
    return frets;
}

juce::Result parseTempo (const juce::String& text, int& tempo)
{
    auto p = text.getCharPointer();
    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = p.getAndAdvance() == '-';
    if (! juce::CharacterFunctions::isDigit (*p))
        return juce::Result::fail ("TempoNeedsDigits");
    juce::int64 value = 0;
    // Stopping at a million keeps a long row of digits from overflowing; such a value is refused
    // by the range check anyway.
    while (juce::CharacterFunctions::isDigit (*p) && value < 1000000)
        value = value * 10 + (p.getAndAdvance() - '0');
    if (negative)
        value = -value;
    if (value < minTempo || value > maxTempo)
        return juce::Result::fail ("TempoOutOfRange");
    tempo = (int) value;
    return juce::Result::ok();
}
} // namespace QNRiffPageRules
