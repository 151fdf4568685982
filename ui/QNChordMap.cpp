/*
 * Maps mouse positions to string and fret cells, and chord frets to dots. mouseMove stores the
 * hovered cell and mouseDown edits that stored cell, not its own event's position, so a click
 * depends on an earlier move. Edits and refreshMarks both place dots through placeMark, which
 * leaves repainting to its callers. String 0 is the lowest and is drawn at the bottom, hence the
 * reversed index in each y calculation.
 */
#include "QNChordMap.h"

#include "engine/QNChordV1.h"
#include "engine/QNUtility.h"

QNChordMap::QNChordMap (std::function<QNChordV1*()> source, const int* notes, int strings, juce::Image image)
    : background (std::move (image)), chordSource (std::move (source)), openNotes (notes),
      stringCount (juce::jlimit (1, 6, strings))
{
    stringSpacing = stringCount == 6 ? 12.0f : stringCount == 5 ? 15.0f : 17.0f;
    yOrigin = stringCount >= 5 ? 13 : 18;

    // The open-string cell, fret 1 (a little wider, it carries the nut), then
    // one cell per fret.
    fretBoundaries = { 0, 20 };
    // Left edges from fret 2 to fret 24 run 42, 62 up to 482, so fret 1 is 22 pixels wide (20 to
    // 41).
    for (int f = 2; f <= numFrets; ++f)
        fretBoundaries.push_back (42 + (f - 2) * fretPitch);

    setSize (background.isValid() ? background.getWidth() : 503, mapHeight);
}

QNChordMap::~QNChordMap() = default;

std::pair<int, int> QNChordMap::cellAt (juce::Point<int> p) const noexcept
{
    const int s = (int) stringSpacing;
    // Rows are centred on their strings, so the top row starts half a spacing above yOrigin. With
    // six strings top is 7: y 7 to 18 gives string 5, y 67 to 78 gives string 0, and anything
    // lower goes negative and becomes -1.
    const int top = yOrigin - s / 2;
    int string = -1;
    if (p.y >= top)
    {
        string = stringCount - (p.y - top) / s - 1;
        if (string < 0)
            string = -1;
    }

    int fret = -1;
    // The index in fretBoundaries is the fret. Searching from the right makes the first edge at or
    // before x the right one: x 45 passes 62 and stops at 42, fret 2. The last fret has no right
    // limit.
    if (p.x >= fretBoundaries.front())
        for (int f = (int) fretBoundaries.size() - 1; f >= 0; --f)
            if (fretBoundaries[(size_t) f] <= p.x)
            {
                fret = f;
                break;
            }
    return { string, fret };
}

void QNChordMap::mouseMove (const juce::MouseEvent& e)
{
    const auto [string, fret] = cellAt (e.getPosition());
    if (string != hoveredString || fret != hoveredFret)
    {
        hoveredString = string;
        hoveredFret = fret;
        hoverMark.visible = fret != -1 && string >= 0;
        hoverMark.x = (fret == 0 ? 2 : 4) + fret * fretPitch;
        hoverMark.y = yOrigin + (int) (stringSpacing * (float) (stringCount - 1 - string)) - 5;
        repaint();
    }

    // The shown string number counts from the highest: with six strings, index 5 reads 1 and index
    // 0 reads 6.
    if (string >= 0 && fret >= 0 && openNotes != nullptr)
        setTooltip (QNUtility::getNoteName (openNotes[string] + fret) + " String: " + juce::String (stringCount - string)
                    + " Fret: " + juce::String (fret));
}

void QNChordMap::mouseExit (const juce::MouseEvent&)
{
    // Clearing the hovered cell also makes mouseDown ignore presses until a move sets it again.
    hoverMark.visible = false;
    hoveredString = -1;
    hoveredFret = -1;
    repaint();
}

void QNChordMap::placeMark (int s, int fret)
{
    auto& mark = stringMarks[(size_t) s];
    mark.visible = fret >= 0 && fret <= numFrets;
    if (! mark.visible)
        return;
    // An open string's dot sits at x 12, fret 1 at 34 and fret 24 at 494. Taking 3 from y centres
    // the 7 pixel dot on its string.
    mark.x = dotXOffset + (fret == 0 ? 0 : fret * fretPitch + 2);
    mark.y = yOrigin + (int) ((float) (stringCount - 1 - s) * stringSpacing) - 3;
}

void QNChordMap::mouseDown (const juce::MouseEvent&)
{
    if (hoveredString < 0 || hoveredFret < 0 || ! isEnabled())
        return;
    auto* chord = chordSource ? chordSource() : nullptr;
    if (chord == nullptr || hoveredString >= QNChordV1::numStrings || openNotes == nullptr)
        return;

    auto& fret = chord->frets[hoveredString];
    // A muted string is stored as -1, which placeMark hides.
    fret = fret == hoveredFret ? -1 : hoveredFret;
    placeMark (hoveredString, fret);
    repaint();

    // The chord is brought up to date before the callback and the change message, so both find the
    // new root and type.
    chord->updateChordFromChordmap (openNotes);
    if (onChordEdited)
        onChordEdited();
    sendChangeMessage();
}

void QNChordMap::refreshMarks()
{
    const auto* chord = chordSource ? chordSource() : nullptr;
    // Strings this map does not have are passed -1, which hides their marks.
    for (int s = 0; s < (int) stringMarks.size(); ++s)
        placeMark (s, chord != nullptr && s < stringCount ? chord->frets[s] : -1);
    repaint();
}

void QNChordMap::resized()
{
    refreshMarks();
}

void QNChordMap::paintFretNumbers (juce::Graphics& g) const
{
    // Each fret's number in the strip above the neck, over the place its dots
    // take; the frets with a position mark on the neck a little brighter.
    const int height = yOrigin - 4;
    if (height < 6)
        return;
    g.setFont (juce::Font ((float) juce::jmin (10, height), juce::Font::bold));
    for (int fret = 1; fret <= numFrets; ++fret)
    {
        const bool marked = fret == 3 || fret == 5 || fret == 7 || fret == 9 || fret == 12 || fret == 15 || fret == 17 || fret == 19
                            || fret == 21 || fret == 24;
        g.setColour (juce::Colour (marked ? 0xffb8bec7 : 0xff8a919b));
        // The added 3 is half a dot's width: fret 1's dot starts at 34, so its number is centred
        // on 37.
        const int centre = dotXOffset + fret * fretPitch + 2 + 3;
        g.drawText (juce::String (fret), centre - fretPitch / 2, 0, fretPitch + 1, height, juce::Justification::centred, false);
    }
}

void QNChordMap::paint (juce::Graphics& g)
{
    if (background.isValid())
        g.drawImageAt (background, 0, yOrigin);
    paintFretNumbers (g);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xe6));
    for (int s = 0; s < stringCount; ++s)
        if (const auto& m = stringMarks[(size_t) s]; m.visible)
            g.fillEllipse ((float) m.x, (float) m.y, 7.0f, 7.0f);

    if (hoverMark.visible)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x3f));
        g.fillRect (hoverMark.x, hoverMark.y, 17, 11);
    }
}
