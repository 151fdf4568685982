// The strummer page's pictures: the chord map's neck and the pattern grid's
// beat line.

#include "ImageArt.h"

namespace
{
using juce::Colour;
using juce::Graphics;
using juce::Rectangle;

/** A rosewood neck with a bone nut, nickel frets, position marks and wound
    and plain strings; strings lie every `spacing` pixels from y = 0.5, frets on
    the right edge of each 20-pixel cell (the open-string cell ends at the nut).
    The position marks are small dim diamonds set into the wood under the
    strings, so that the map's finger dots (bright discs) stand alone. */
void chordNeck (Graphics& g, Rectangle<float> r, int strings, float spacing)
{
    // Apart from the border at the end, the drawing counts from (0, 0) and takes just its size
    // from r, so r has to start at the picture's corner.
    const float w = r.getWidth(), h = r.getHeight();
    const float nutX = 20.0f, nutW = 3.0f;

    // Headstock end: dark lacquer behind the open-string cell.
    g.setGradientFill (juce::ColourGradient (Colour (0xff2a2522), 0.0f, 0.0f, Colour (0xff15120f), 0.0f, h, false));
    g.fillRect (Rectangle<float> (0.0f, 0.0f, nutX, h));

    // Fingerboard: rosewood with a soft grain and light from above.
    auto board = Rectangle<float> (nutX, 0.0f, w - nutX, h);
    g.setGradientFill (juce::ColourGradient (Colour (0xff5a3a26), 0.0f, 0.0f, Colour (0xff2e1c12), 0.0f, h, false));
    g.fillRect (board);
    // The fixed seed gives the same grain on each run. A grain line uses three draws in the order
    // height, opacity, slope; one more draw or another order changes the lines that follow.
    juce::Random grain (568);
    for (int i = 0; i < 70; ++i)
    {
        const float y = grain.nextFloat() * h;
        g.setColour (Colour (0xff1e120b).withAlpha (0.12f + 0.18f * grain.nextFloat()));
        // The right end lies up to 1.5 pixels above or below the left one, since (0..1 - 0.5) * 3
        // runs from -1.5 to 1.5.
        g.drawLine (nutX, y, w, y + (grain.nextFloat() - 0.5f) * 3.0f, 0.6f);
    }

    // Position marks at 3, 5, 7, 9, 12 (double), 15, 17, 19, 21, 24 (double).
    const auto cellCentre = [] (int fret) { return fret == 1 ? 31.0f : 42.0f + (float) (fret - 2) * 20.0f + 10.0f; };
    // Takes the centre of a mark and paints a diamond 5 wide and 6 high. The shadow goes first,
    // 0.7 pixels lower, so that the mark covers most of it and leaves a thin dark edge below.
    const auto inlay = [&] (float cx, float cy) {
        juce::Path mark;
        mark.addQuadrilateral (cx, cy - 3.0f, cx + 2.5f, cy, cx, cy + 3.0f, cx - 2.5f, cy);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillPath (mark, juce::AffineTransform::translation (0.0f, 0.7f));
        g.setColour (Colour (0xffd9cdb4).withAlpha (0.3f));
        g.fillPath (mark);
    };
    // cellCentre gives the middle between two fret wires: cell 3 lies between the wires at 62 and
    // 82, and 42 + 20 + 10 = 72. Cell 1 has its own value because it runs from the nut's left edge
    // at 20 to 42, which puts its middle at 31.
    for (int fret : { 3, 5, 7, 9, 15, 17, 19, 21 })
        inlay (cellCentre (fret), h * 0.5f);
    // The double marks sit at equal distances above and below the middle, as 0.27 and 0.73 add up
    // to 1.
    for (int fret : { 12, 24 })
    {
        inlay (cellCentre (fret), h * 0.27f);
        inlay (cellCentre (fret), h * 0.73f);
    }

    // Frets: nickel wire with a highlight.
    for (int f = 1; f <= 24; ++f)
    {
        // The first wire stands at 42, the second at 62 and the 24th at 42 + 23 * 20 = 502. These
        // positions must agree with cellCentre, or the marks drift out of the middle of their
        // cells.
        const float x = f == 1 ? 42.0f : 42.0f + (float) (f - 1) * 20.0f;
        // x grows with f, so the first wire to reach the last pixel column ends the loop. A narrow
        // picture thus simply gets fewer frets.
        if (x >= w - 1.0f)
            break;
        g.setColour (Colour (0xff6d6a66));
        g.fillRect (x - 1.0f, 0.0f, 2.0f, h);
        // The light half covers the left pixel of the two-pixel wire, which leaves the darker
        // metal showing on the right.
        g.setColour (Colour (0xffe3e1dc));
        g.fillRect (x - 1.0f, 0.0f, 1.0f, h);
    }

    // Nut: bone.
    g.setGradientFill (juce::ColourGradient (Colour (0xfff2ead8), nutX, 0.0f, Colour (0xffb8ad95), nutX + nutW, 0.0f, false));
    // The nut covers the first 3 pixels of the board, 20 to 23, and is painted before the strings
    // so that they run across it.
    g.fillRect (nutX, 0.0f, nutW, h);

    // Strings: the lowest at the bottom; wound strings darker and thicker.
    for (int s = 0; s < strings; ++s)
    {
        // String 0 gets the largest y. With six strings 12 apart it lies at 0.5 + 12 * 5 = 60.5,
        // and string 5 lies at 0.5.
        const float y = 0.5f + spacing * (float) (strings - 1 - s);
        // The thickness falls evenly from 1.8 for the lowest string to 0.8 for the highest. The
        // jmax keeps the source range from being empty with a single string, where jmap would
        // divide by zero.
        const float thick = juce::jmap ((float) s, 0.0f, (float) juce::jmax (1, strings - 1), 1.8f, 0.8f);
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillRect (0.0f, y + 0.6f, w, thick);
        // The three lowest strings are the wound ones whatever the count, so a five-string neck
        // has two plain strings and a four-string neck has one.
        g.setColour (s < 3 ? Colour (0xffc9b58a) : Colour (0xffe6e6e6));
        g.fillRect (0.0f, y - thick * 0.5f, w, thick);
    }

    // Edge binding.
    g.setColour (Colour (0xff0c0907));
    // The border comes last because the strings, frets and grain run out to the edges and would
    // paint over it.
    g.drawRect (r, 1.0f);
}
/** An engraved caption: a dark shadow under light text. */
void caption (Graphics& g, const juce::String& text, Rectangle<float> r, float size, juce::Justification j = juce::Justification::centred)
{
    // Font and colour stay set on g after the call, so code that draws after a caption has to
    // choose its own colour.
    g.setFont (juce::Font ("DejaVu Sans Condensed", size, juce::Font::bold));
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    // The last argument turns off the ellipsis: text too wide for r is not shortened with dots, so
    // the box must be wide enough for its words.
    g.drawText (text, r.translated (0.0f, 1.0f), j, false);
    g.setColour (Colour (0xffc9ced6));
    g.drawText (text, r, j, false);
}

/** A recessed well with a soft inner shadow and a lit lower edge. */
void well (Graphics& g, Rectangle<float> r, float corner)
{
    // Dark above and lighter below makes the area look sunk in; cap runs its normal gradient the
    // other way to look raised.
    g.setGradientFill (juce::ColourGradient (Colour (0xff0d0f12), 0.0f, r.getY(), Colour (0xff1b1e23), 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, corner);
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.drawRoundedRectangle (r, corner, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    // The lit line falls on the pixel row at r's bottom, which for a whole-number edge is the
    // first row below the well: a bottom of 95 lights row 95. It stops short of both ends by the
    // corner radius, so that it does not stick out past the rounding.
    g.drawHorizontalLine ((int) r.getBottom(), r.getX() + corner, r.getRight() - corner);
}


// Colours the pressed or lit frames of several controls and also the detect windows' outlines and
// parts of the tempo and velocity icons, so a change here reaches all of these.
const Colour accentBlue (0xff00b0ec);

/** A raised dark key cap: lit from above, pressed darker with a blue rim. */
void cap (Graphics& g, Rectangle<float> r, float corner, bool pressed)
{
    // The shadow reaches one pixel below r, so callers pass a rectangle that is already inset from
    // their frame.
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillRoundedRectangle (r.translated (0.0f, 1.0f), corner);
    // The pressed gradient is turned round, with its lighter end at the bottom, which makes the
    // same shape look pushed in.
    g.setGradientFill (juce::ColourGradient (Colour (pressed ? 0xff202327 : 0xff4a4e55), 0.0f, r.getY(),
                                             Colour (pressed ? 0xff33373d : 0xff25282d), 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, corner);
    g.setColour (pressed ? accentBlue.withAlpha (0.8f) : Colour (0xff0b0c0e));
    g.drawRoundedRectangle (r, corner, 1.0f);
    // A lit upper edge would contradict the pressed gradient, so the pressed cap goes without it.
    if (! pressed)
    {
        g.setColour (juce::Colours::white.withAlpha (0.18f));
        g.drawHorizontalLine ((int) r.getY() + 1, r.getX() + corner, r.getRight() - corner);
    }
}

/** A glyph path filled in light grey (blue while pressed) over a dark drop shadow. */
void glyph (Graphics& g, const juce::Path& p, bool pressed)
{
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    // The offset applies to this fill alone and leaves p as it was, so the second fill lands at
    // the glyph's true place.
    g.fillPath (p, juce::AffineTransform::translation (0.0f, 1.0f));
    g.setColour (pressed ? accentBlue : Colour (0xffd6dae0));
    g.fillPath (p);
}

// Turns a line into the closed outline of a stroke with round joins and ends. The glyph code
// paints by filling, so a bare line has to pass through here before it can be filled or joined
// with solid shapes.
juce::Path stroked (const juce::Path& p, float width)
{
    juce::Path out;
    juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (out, p);
    return out;
}

/** The glyphs of the pattern and chord bank buttons, drawn in a 26 x 26 frame. */
juce::Path buttonGlyph (const juce::String& kind, Rectangle<float> r)
{
    // Offsets count from r's top left corner and are not scaled, so a frame larger than 26 x 26
    // leaves the glyph small in its corner.
    const float x = r.getX(), y = r.getY();
    juce::Path p;
    if (kind == "load")
    {
        juce::Path f;
        f.startNewSubPath (x + 6, y + 18);
        f.lineTo (x + 6, y + 8);
        f.lineTo (x + 10, y + 8);
        f.lineTo (x + 12, y + 10);
        f.lineTo (x + 19, y + 10);
        f.lineTo (x + 19, y + 12);
        // The assignment replaces whatever p holds, so the stroked back of the folder has to come
        // before the solid front is added.
        p = stroked (f, 1.6f);
        p.addQuadrilateral (x + 8, y + 13, x + 21, y + 13, x + 19, y + 19, x + 6, y + 19);
    }
    else if (kind == "save")
    {
        p.addRoundedRectangle (x + 6, y + 6, 14, 14, 2.0f);
        // Even-odd filling leaves a point empty when two shapes cover it, so the two rectangles
        // inside the square become holes through which the key cap shows.
        p.setUsingNonZeroWinding (false);
        p.addRectangle (x + 9, y + 7, 8, 4);
        p.addRectangle (x + 9, y + 14, 8, 5);
    }
    else if (kind == "prev" || kind == "next")
    {
        const bool next = kind == "next";
        // d mirrors the triangle about cx. With x = 0, next runs from 9 to its tip at 17 with the
        // bar from 17 to 19; prev runs from 17 to its tip at 9 with the bar from 7 to 9. The bar
        // touches the tip both ways.
        const float d = next ? 1.0f : -1.0f, cx = x + 13;
        p.addTriangle (cx - 4 * d, y + 8, cx + 4 * d, y + 13, cx - 4 * d, y + 18);
        p.addRectangle (next ? cx + 4 : cx - 6, y + 8, 2, 10);
    }
    else if (kind == "play")
    {
        p.addTriangle (x + 9, y + 7, x + 19, y + 13, x + 9, y + 19);
    }
    else if (kind == "copy")
    {
        p.addRectangle (x + 6, y + 6, 10, 11);
        // With even-odd filling the second rectangle hollows out the first sheet. The third is the
        // sheet in front: over the hollow three shapes overlap and it stays solid, while over the
        // first sheet's border just two do, so that border shows as a clear line through it.
        p.setUsingNonZeroWinding (false);
        p.addRectangle (x + 7.5f, y + 7.5f, 7, 8);
        p.addRectangle (x + 10, y + 9, 10, 11);
    }
    else if (kind == "clear")
    {
        p.addRectangle (x + 8, y + 10, 10, 10);
        p.addRectangle (x + 6, y + 7, 14, 2);
        p.addRectangle (x + 11, y + 5, 4, 2);
        // The rule applies to the whole path when it is filled, not just to shapes added later.
        // Body, lid and handle touch at most along an edge, so the slots are the parts that become
        // holes.
        p.setUsingNonZeroWinding (false);
        for (int i = 0; i < 3; ++i)
            p.addRectangle (x + 9.5f + 2.8f * (float) i, y + 12, 1.2f, 6);
    }
    else if (kind == "riff")
    {
        // The note is collected in its own path because p is assigned from the stroked arrow
        // below, which would discard anything added to p earlier.
        juce::Path n;
        n.addEllipse (x + 6, y + 15, 6, 4.5f);
        n.addRectangle (x + 11, y + 6, 1.5f, 11);
        n.addTriangle (x + 12.5f, y + 6, x + 17, y + 9, x + 12.5f, y + 10);
        juce::Path a;
        a.startNewSubPath (x + 15, y + 16);
        a.lineTo (x + 20, y + 16);
        p = stroked (a, 1.5f);
        p.addTriangle (x + 21, y + 16, x + 18, y + 13.5f, x + 18, y + 18.5f);
        p.addPath (n);
    }
    // A kind that matches no branch returns an empty path, and the button then shows a bare cap.
    return p;
}

/** A 26 x 26 button with its glyph: normal above, pressed below. */
void glyphButton (Graphics& g, Rectangle<float> r, const juce::String& kind, bool pressed)
{
    // The cap is inset to leave room for its shadow, but the glyph gets the full r because its
    // offsets count from the frame's corner.
    cap (g, r.reduced (1.5f), 4.0f, pressed);
    glyph (g, buttonGlyph (kind, r), pressed);
}

/** A small engraved number or word. */
void label (Graphics& g, const juce::String& text, Rectangle<float> r, float size, Colour c)
{
    // Draws its shadow as caption does, but takes the text colour from the caller, so that a
    // pattern slot can light its number.
    g.setFont (juce::Font ("DejaVu Sans Condensed", size, juce::Font::bold));
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawText (text, r.translated (0.0f, 1.0f), juce::Justification::centred, false);
    g.setColour (c);
    g.drawText (text, r, juce::Justification::centred, false);
}

/** The pattern grid's rows, top row first: muted up, treble-down and down
    strokes, the choke and the stop, the same three strokes open, then single
    strings 1 (high) to 6 (low). */
Colour rowKeyColour (int row)
{
    // The tests build on each other: rows 0 to 2, then 3 and 4, then 5 to 7, then the rest.
    // rowKeySymbol divides the rows at the same places, and the two have to change together.
    if (row < 3)
        return Colour (0xff9a7ee0); // muted strokes: violet
    if (row < 5)
        return Colour (0xffd8503c); // choke and stop: red
    if (row < 8)
        return Colour (0xff30a8e8); // open strokes: blue
    return Colour (0xffe0a030);     // single strings: amber
}

/** The symbol of a row key in its 15 x 15 frame: an up or down arrow for a
    stroke (a short one for the stroke over the treble strings), a cross for
    the choke, a square for the stop, the string's number for a single string. */
void rowKeySymbol (Graphics& g, int row, Rectangle<float> r)
{
    // Shafts two whole pixels wide, a hair left of the cap's middle.
    const float x = r.getX(), y = r.getY(), cx = r.getX() + 7.0f;
    juce::Path p;
    // Maps both groups of strokes to 0, 1 and 2, so row 6 becomes 1 just like row 1. The result
    // has no meaning for other rows and is read just inside the branch below.
    const int stroke = row < 3 ? row : row - 5;
    if (row < 3 || (row >= 5 && row < 8))
    {
        const bool up = stroke == 0;
        // Stroke 1 starts 5 pixels lower than the others but ends at the same height, which makes
        // its arrow short.
        const float top = stroke == 1 ? y + 7.0f : y + 2.0f, bottom = y + 13.0f;
        juce::Path shaft;
        shaft.startNewSubPath (cx, up ? bottom : top);
        // The shaft stops 3 pixels before the tip. Its round end adds one more, so it still ends
        // inside the 4-pixel head and does not blunt the point.
        shaft.lineTo (cx, up ? top + 3.0f : bottom - 3.0f);
        p = stroked (shaft, 2.0f);
        if (up)
            p.addTriangle (cx - 3.5f, top + 4.0f, cx, top, cx + 3.5f, top + 4.0f);
        else
            p.addTriangle (cx + 3.5f, bottom - 4.0f, cx, bottom, cx - 3.5f, bottom - 4.0f);
    }
    else if (row == 3)
    {
        juce::Path cross;
        cross.startNewSubPath (x + 4.5f, y + 4.5f);
        cross.lineTo (x + 10.5f, y + 10.5f);
        // A new sub-path lifts the pen; a lineTo here would join the two arms of the cross along
        // its right side.
        cross.startNewSubPath (x + 10.5f, y + 4.5f);
        cross.lineTo (x + 4.5f, y + 10.5f);
        p = stroked (cross, 1.8f);
    }
    else if (row == 4)
    {
        p.addRectangle (x + 5.0f, y + 5.0f, 5.0f, 5.0f);
    }
    // Rows 0 to 7 have filled p by now. An empty path therefore means a single string, which goes
    // on to the number below.
    if (! p.isEmpty())
    {
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.fillPath (p, juce::AffineTransform::translation (0.0f, 0.8f));
        g.setColour (juce::Colours::white);
        g.fillPath (p);
        return;
    }
    // Row 8 gives 1 and row 13 gives 6.
    const auto number = juce::String (row - 7);
    g.setFont (juce::Font ("DejaVu Sans Condensed", 11.0f, juce::Font::bold));
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawText (number, r.translated (0.0f, 0.8f), juce::Justification::centred, false);
    g.setColour (juce::Colours::white);
    g.drawText (number, r, juce::Justification::centred, false);
}

/** The detected-chord panel: a dark glass screen with five captioned windows. */
void detectPanel (Graphics& g, Rectangle<float> r)
{
    // The half-pixel inset brings the well's lit lower line onto the last pixel row of the panel;
    // with the full r it would fall just below the picture.
    well (g, r.reduced (0.5f), 5.0f);
    g.setGradientFill (juce::ColourGradient (Colour (0xff14202a), 0.0f, r.getY(), Colour (0xff0a0f14), 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r.reduced (3.0f), 4.0f);
    caption (g, "DETECTED CHORD", { r.getX(), r.getY() + 8, r.getWidth(), 16 }, 12.0f);
    const char* names[] = { "Root", "Type", "Bass", "Treble", "Pos" };
    for (int i = 0; i < 5; ++i)
    {
        // Windows 56 wide at steps of 59 leave gaps of 3. The last runs from 5 + 4 * 59 = 241 to
        // 297, so a panel 302 wide has the same margin of 5 on both sides.
        auto w = Rectangle<float> (r.getX() + 5.0f + 59.0f * (float) i, r.getY() + 30.0f, 56.0f, 70.0f);
        g.setColour (Colour (0xff060a0e));
        g.fillRoundedRectangle (w, 3.0f);
        g.setColour (accentBlue.withAlpha (0.35f));
        g.drawRoundedRectangle (w, 3.0f, 1.0f);
        caption (g, names[i], { w.getX(), w.getBottom() + 4.0f, w.getWidth(), 14.0f }, 10.0f);
    }
}

/** The strummer page: brushed dark panel, three sections with their captions,
    wells for the chord map, chord slots, pattern grid and readouts. */
void strumPage (Graphics& g, Rectangle<float> r)
{
    g.setGradientFill (juce::ColourGradient (Colour (0xff33373d), 0.0f, 0.0f, Colour (0xff1f2226), 0.0f, r.getHeight(), false));
    g.fillRect (r);
    // One draw for each pixel row from a fixed seed, so the brushed look repeats exactly from run
    // to run.
    juce::Random brush (585);
    for (int y = 0; y < (int) r.getHeight(); ++y)
    {
        g.setColour (juce::Colours::white.withAlpha (0.012f + 0.02f * brush.nextFloat()));
        g.drawHorizontalLine (y, 0.0f, r.getWidth());
    }

    // Section plates with bevels.
    const Rectangle<float> sections[] = { { 8, 8, 290, 276 }, { 304, 8, 318, 276 }, { 628, 8, 614, 276 } };
    for (auto s : sections)
    {
        // The dark outline lies one pixel lower and goes first; the light one over it makes the
        // edge look cut into the panel.
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.drawRoundedRectangle (s.translated (0.0f, 1.0f), 6.0f, 1.5f);
        g.setColour (juce::Colours::white.withAlpha (0.10f));
        g.drawRoundedRectangle (s, 6.0f, 1.0f);
    }
    caption (g, "STRUM", { 8, 10, 290, 16 }, 12.0f);
    // This caption's box ends at y = 15, where the chord map's well begins, so it sits higher than
    // its two neighbours.
    caption (g, "CHORDS", { 304, 0, 318, 15 }, 11.0f);
    // The box is narrower than its section so that the word centres over the grid well: 628 + 165
    // and 632 + 161 both give 793.
    caption (g, "PATTERN", { 628, 8, 330, 16 }, 12.0f);

    // Knob captions of the strum settings.
    const struct { const char* text; float x, y; } knobCaptions[] = {
        { "Strum Time", 30, 40 }, { "Body / Mute", 126, 40 }, { "Noise Vol", 222, 40 },
        { "Hum All", 30, 149 }, { "Hum Each", 126, 149 }, { "Hum Vel", 222, 149 },
    };
    for (auto c : knobCaptions)
        caption (g, c.text, { c.x, c.y, 74, 14 }, 11.0f);
    caption (g, "Mode", { 96, 98, 38, 12 }, 9.0f);
    caption (g, "ADSR", { 192, 98, 38, 12 }, 9.0f);
    caption (g, "Strum On", { 60, 262, 70, 16 }, 11.0f, juce::Justification::centredLeft);

    // Chord section: map well, slot well, bottom bar.
    well (g, { 311, 15, 305, 80 }, 3.0f);
    well (g, { 311, 108, 305, 140 }, 4.0f);
    caption (g, "Mode", { 342, 262, 60, 16 }, 10.0f, juce::Justification::centredLeft);

    // Pattern section: grid well with row bands, readout well, slot and knob captions.
    auto grid = Rectangle<float> (632, 24, 322, 228);
    // The well goes first because its fill is opaque and would hide the bands and step lines.
    well (g, grid, 4.0f);
    for (int row = 0; row < 14; ++row)
    {
        // The tint changes at row 8, where the single strings begin, and the opacity alternates so
        // that neighbouring rows can be told apart.
        g.setColour ((row < 8 ? Colour (0xff2a3442) : Colour (0xff2c3a2e)).withAlpha (row % 2 == 0 ? 0.55f : 0.35f));
        // Fourteen rows of 16 pixels fill the height from 26 to 250, and the width of 288 is 16
        // steps of 18 pixels. The step lines below use the same numbers.
        g.fillRect (652.0f, 26.0f + 16.0f * (float) row, 288.0f, 16.0f);
    }
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    // Counting up to and including 16 gives 17 lines, so the last step also gets its right edge,
    // at 652 + 288 = 940.
    for (int step = 0; step <= 16; ++step)
        g.drawVerticalLine (652 + 18 * step, 26.0f, 250.0f);
    well (g, { 962, 26, 134, 104 }, 4.0f);
    caption (g, "Patterns", { 1101, 28, 119, 16 }, 11.0f);
    caption (g, "Swing", { 954, 149, 74, 14 }, 11.0f);
    caption (g, "Quantize", { 1050, 149, 74, 14 }, 11.0f);
    caption (g, "Time Sig", { 1146, 149, 74, 14 }, 11.0f);
    caption (g, "BPM", { 985, 244, 60, 12 }, 9.0f);
    caption (g, "Vel", { 1154, 244, 60, 12 }, 9.0f);
}
} // namespace

// Draws nothing itself: it stores functions under their picture names, to be called later with the
// graphics, the area and a frame number. Frame 1 is the pressed or lit state, and pictures with a
// single look ignore it. A name already in the map is replaced.
void addStrumPageArt (std::map<juce::String, ImageArtFunction>& m)
{
    // The strings span 60 pixels on the six- and five-string necks, 5 * 12 and 4 * 15, but 51 on
    // the four-string neck, 3 * 17.
    m["chord-neck-6"] = [] (Graphics& g, Rectangle<float> r, int, int) { chordNeck (g, r, 6, 12.0f); };
    m["chord-neck-5"] = [] (Graphics& g, Rectangle<float> r, int, int) { chordNeck (g, r, 5, 15.0f); };
    m["chord-neck-4"] = [] (Graphics& g, Rectangle<float> r, int, int) { chordNeck (g, r, 4, 17.0f); };
    m["strum-page"] = [] (Graphics& g, Rectangle<float> r, int, int) { strumPage (g, r); };
    m["strum-beat-line"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        g.setGradientFill (juce::ColourGradient (Colour (0x30ffffff), 0.0f, 0.0f, Colour (0x30ffffff), 0.0f, r.getHeight(), false));
        g.fillRect (r);
        // Dashes 2 pixels long, repeated every 4, run down the left edge over the faint wash.
        for (float y = 0.0f; y < r.getHeight(); y += 4.0f)
        {
            g.setColour (Colour (0xb0d8dde6));
            g.fillRect (0.0f, y, 1.0f, 2.0f);
        }
    };
    for (auto kind : { "load", "save", "prev", "next", "play", "copy", "clear", "riff" })
        m["strum-button-" + juce::String (kind)] = [k = juce::String (kind)] (Graphics& g, Rectangle<float> r, int frame, int) {
            // The closure owns a copy of the name, since the loop variable is gone by the time it
            // runs. A name in the list above needs a branch in buttonGlyph.
            glyphButton (g, r, k, frame == 1);
        };
    m["strum-chord-slot"] = [] (Graphics& g, Rectangle<float> r, int frame, int) {
        cap (g, r.reduced (1.0f), 3.0f, frame == 1);
        if (frame == 1)
        {
            g.setColour (accentBlue.withAlpha (0.35f));
            g.fillRoundedRectangle (r.reduced (2.5f), 2.0f);
        }
    };
    m["strum-picker"] = [] (Graphics& g, Rectangle<float> r, int frame, int) {
        auto b = r.reduced (1.0f);
        // Any frame other than 0 counts as lit here, where the neighbouring pictures test for
        // exactly 1.
        g.setGradientFill (juce::ColourGradient (Colour (frame ? 0xff1a2f3d : 0xff15181c), 0.0f, b.getY(), Colour (frame ? 0xff234256 : 0xff272b31), 0.0f, b.getBottom(), false));
        g.fillRoundedRectangle (b, 3.0f);
        g.setColour (frame ? accentBlue : Colour (0xff07080a));
        g.drawRoundedRectangle (b, 3.0f, 1.0f);
        g.setColour (juce::Colours::white.withAlpha (0.07f));
        g.drawHorizontalLine ((int) b.getBottom() - 1, b.getX() + 3.0f, b.getRight() - 3.0f);
    };
    m["strum-map-page"] = [] (Graphics& g, Rectangle<float> r, int frame, int) {
        auto bar = r.reduced (2.0f, 2.5f);
        g.setColour (Colour (0xff0b0d10));
        g.fillRoundedRectangle (bar, 2.0f);
        if (frame == 1)
        {
            g.setColour (accentBlue.withAlpha (0.35f));
            // The glow reaches 1.5 pixels past the bar and fits inside the margin left by the
            // reduction above. It has to come before the bar, which would otherwise be tinted by
            // it.
            g.fillRoundedRectangle (bar.expanded (1.5f), 3.0f);
            g.setGradientFill (juce::ColourGradient (Colour (0xffbfeaff), 0.0f, bar.getY(), accentBlue, 0.0f, bar.getBottom(), false));
            g.fillRoundedRectangle (bar, 2.0f);
        }
        else
        {
            g.setColour (juce::Colours::white.withAlpha (0.12f));
            g.drawRoundedRectangle (bar, 2.0f, 1.0f);
        }
    };
    m["strum-detect-panel"] = [] (Graphics& g, Rectangle<float> r, int, int) { detectPanel (g, r); };
    for (int k = 0; k < 8; ++k)
        m["strum-pattern-slot-" + juce::String (k + 1)] = [k] (Graphics& g, Rectangle<float> r, int frame, int) {
            // Names and labels count from 1 while k counts from 0: k = 0 gives
            // strum-pattern-slot-1 with the label 1.
            cap (g, r.reduced (1.5f), 4.0f, frame == 1);
            label (g, juce::String (k + 1), r, 12.0f, frame == 1 ? accentBlue : Colour (0xffc9ced6));
        };
    for (int row = 0; row < 14; ++row)
        m["strum-row-key-" + juce::String (row)] = [row] (Graphics& g, Rectangle<float> r, int frame, int) {
            // The row is part of the name as it is, from 0 to 13, unlike the pattern slots, which
            // count from 1.
            auto k = r.reduced (1.5f);
            const auto c = rowKeyColour (row);
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.fillRoundedRectangle (k.translated (0.0f, 1.0f), 2.0f);
            // The lit key moves the whole gradient up: it runs from a brighter tone to the row's
            // colour, where the normal key runs from that colour to a darker one.
            g.setGradientFill (juce::ColourGradient (frame ? c.brighter (0.6f) : c, 0.0f, k.getY(), frame ? c : c.darker (0.7f), 0.0f, k.getBottom(), false));
            g.fillRoundedRectangle (k, 2.0f);
            g.setColour (juce::Colours::black.withAlpha (0.7f));
            g.drawRoundedRectangle (k, 2.0f, 1.0f);
            g.setColour (juce::Colours::white.withAlpha (frame ? 0.7f : 0.35f));
            g.drawHorizontalLine ((int) k.getY() + 1, k.getX() + 2.0f, k.getRight() - 2.0f);
            // Gets the full frame, not the inset key, because the symbol's offsets count from the
            // frame's corner.
            rowKeySymbol (g, row, r);
        };
    m["strum-tempo-icon"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        const float x = r.getX(), y = r.getY();
        juce::Path body;
        body.addQuadrilateral (x + 10, y + 5, x + 16, y + 5, x + 20, y + 21, x + 6, y + 21);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.fillPath (body, juce::AffineTransform::translation (0.0f, 1.0f));
        g.setGradientFill (juce::ColourGradient (Colour (0xff9aa2ad), x, y + 5, Colour (0xff4b5058), x, y + 21, false));
        g.fillPath (body);
        juce::Path arm;
        arm.startNewSubPath (x + 13, y + 18);
        arm.lineTo (x + 18, y + 7);
        g.setColour (accentBlue);
        // The arm is painted after the body and so swings in front of it.
        g.fillPath (stroked (arm, 1.5f));
    };
    m["strum-velocity-icon"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        for (int i = 0; i < 4; ++i)
        {
            const float h = 4.0f + 4.0f * (float) i;
            // The bars share a bottom edge 5 pixels above the frame's and grow upwards: heights 4,
            // 8, 12 and 16 at x offsets 5, 9.5, 14 and 18.5.
            auto bar = Rectangle<float> (r.getX() + 5.0f + 4.5f * (float) i, r.getBottom() - 5.0f - h, 3.0f, h);
            g.setColour (juce::Colours::black.withAlpha (0.6f));
            g.fillRect (bar.translated (0.0f, 1.0f));
            g.setColour (i == 3 ? accentBlue : Colour (0xffb8bec7));
            g.fillRect (bar);
        }
    };
    m["kind-strum"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        const float x = r.getX(), y = r.getY();
        for (int s = 0; s < 3; ++s)
        {
            // The strings are painted first so that the pick lies over them.
            g.setColour (Colour (0xff7a8796));
            g.fillRect (x + 3.0f, y + 8.0f + 6.0f * (float) s, r.getWidth() - 6.0f, 1.2f);
        }
        juce::Path pick;
        pick.startNewSubPath (x + 8.0f, y + 5.0f);
        pick.quadraticTo (x + 20.0f, y + 3.0f, x + 21.0f, y + 9.0f);
        pick.quadraticTo (x + 19.0f, y + 17.0f, x + 13.0f, y + 23.0f);
        // The third curve ends on the starting point, so closing the path adds no visible edge and
        // just joins the outline there.
        pick.quadraticTo (x + 6.0f, y + 15.0f, x + 8.0f, y + 5.0f);
        pick.closeSubPath();
        g.setColour (juce::Colours::black.withAlpha (0.25f));
        g.fillPath (pick, juce::AffineTransform::translation (0.0f, 1.0f));
        g.setGradientFill (juce::ColourGradient (Colour (0xff5cc8f5), x + 8.0f, y + 4.0f, Colour (0xff1778b8), x + 18.0f, y + 22.0f, false));
        g.fillPath (pick);
        g.setColour (Colour (0xff0f5a8c));
        g.strokePath (pick, juce::PathStrokeType (1.0f));
    };
}
