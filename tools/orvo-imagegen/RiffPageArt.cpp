// The riff page's pictures: its background, separators, icons, widget faces
// and tool-bar buttons, the File menu's icons, the dice panel with its circle
// and roll button, and the bend editor's backdrop.

#include "ImageArt.h"

#include <cmath>
#include <map>

namespace
{
using juce::Colour;
using juce::Graphics;
using juce::Path;
using juce::Rectangle;

// The same value is written out in pageBackground and bendBackground and again as riffBlue in the
// grid's pictures, so a new accent colour has to be entered in those places too.
const Colour pageBlue (0xff2fb4ec);
const Colour pageIvory (0xffe9e6df);
const Colour pageRed (0xffd8413a);

// Outlines a line so that it can join a filled glyph; the width is in glyph units and scales with
// the picture. Closed shapes passed through here come out hollow, which the ring, sheet and die
// glyphs depend on.
Path pageStroke (const Path& p, float width)
{
    Path out;
    juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (out, p);
    return out;
}

void pageArrowHead (Path& p, juce::Point<float> tip, float dx, float dy, float size)
{
    // The direction must not be zero, since it is divided by its length. The callers below may
    // pass (1, -0.75) as well as unit vectors.
    const float len = std::sqrt (dx * dx + dy * dy);
    dx /= len;
    dy /= len;
    // The base centre, size behind the tip. The lines that carry a head end a little beyond this
    // point, so that the join is covered.
    const juce::Point<float> back (tip.x - dx * size, tip.y - dy * size);
    p.addTriangle (tip, { back.x - dy * size * 0.6f, back.y + dx * size * 0.6f }, { back.x + dy * size * 0.6f, back.y - dx * size * 0.6f });
}

/** A recessed well: a dark fill, a shadow along the top and a faint light edge below. */
void pageWell (Graphics& g, Rectangle<float> r, float corner, Colour fill)
{
    // The light copy is drawn first and one pixel lower. The well then covers all of it but the
    // lowest edge, which is what makes the well look sunken.
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    g.fillRoundedRectangle (r.translated (0.0f, 1.0f), corner);
    // The shadow fades over the first 8 pixels; below that the plain fill colour continues.
    g.setGradientFill (juce::ColourGradient (fill.darker (0.35f), 0.0f, r.getY(), fill, 0.0f, r.getY() + 8.0f, false));
    g.fillRoundedRectangle (r, corner);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    // Half a pixel of inset puts the one-pixel rim on whole pixels inside the well instead of
    // across its edge.
    g.drawRoundedRectangle (r.reduced (0.5f), corner, 1.0f);
}

/** A glyph in its 26 x 26 box scaled into box: ivory with a shadow, or lit blue. */
void pageGlyph (Graphics& g, Rectangle<float> box, const Path& glyph, bool lit, Colour litColour = pageBlue)
{
    // A box of 26 x 26 gives a scale of 1. The shift to the box's corner comes after the scaling,
    // so it is not scaled itself.
    const auto t = juce::AffineTransform::scale (box.getWidth() / 26.0f, box.getHeight() / 26.0f).translated (box.getX(), box.getY());
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillPath (glyph, t.translated (0.0f, 1.0f));
    const auto top = lit ? litColour.brighter (0.6f) : pageIvory;
    const auto bottom = lit ? litColour : pageIvory.darker (0.35f);
    // The shading follows the box and not the glyph's own bounds, so low and tall glyphs side by
    // side share the same light.
    g.setGradientFill (juce::ColourGradient (top, 0.0f, box.getY(), bottom, 0.0f, box.getBottom(), false));
    g.fillPath (glyph, t);
}

/** A tool-bar button of two frames: the glyph alone (off, or not pressed), then
    the glyph lit on a faint blue plate (on, or pressed). */
void pageButton (Graphics& g, Rectangle<float> frame, int index, const Path& glyph, Colour litColour = pageBlue)
{
    // Any index but 1 counts as off.
    const bool lit = index == 1;
    if (lit)
    {
        g.setGradientFill (juce::ColourGradient (litColour.withAlpha (0.38f), 0.0f, frame.getY(), litColour.withAlpha (0.14f), 0.0f,
                                                 frame.getBottom(), false));
        g.fillRoundedRectangle (frame.reduced (1.0f), 4.0f);
        g.setColour (litColour.withAlpha (0.85f));
        g.drawRoundedRectangle (frame.reduced (1.0f), 4.0f, 1.0f);
    }
    // The margin of 3 keeps the glyph clear of the plate's rim. The plate has to be painted before
    // this call or it would cover the glyph.
    pageGlyph (g, frame.reduced (3.0f), glyph, lit, litColour);
}

//==============================================================================
// Glyphs in a 26 x 26 box.

Path noteGlyph()
{
    Path p;
    p.addEllipse (5.0f, 15.5f, 8.0f, 6.0f);
    // The stem's right edge is 13.2, just past the head's at 13, and its foot ends inside the
    // head. The flag starts at x 12.3, the middle of the stem.
    p.addRectangle (11.4f, 4.0f, 1.8f, 15.0f);
    Path flag;
    flag.startNewSubPath (12.3f, 4.5f);
    flag.cubicTo (15.0f, 6.5f, 20.0f, 8.0f, 18.5f, 13.5f);
    p.addPath (pageStroke (flag, 2.0f));
    return p;
}

Path rampGlyph (bool rising)
{
    Path p;
    for (int i = 0; i < 5; ++i)
    {
        // The heights are 3, 6.2, 9.4, 12.6 and 15.8, in reverse order when falling. Each top is
        // at 21 - h, so the bars share a base line at y 21.
        const float h = 3.0f + 3.2f * (float) (rising ? i : 4 - i);
        p.addRoundedRectangle (3.5f + 4.0f * (float) i, 21.0f - h, 2.8f, h, 0.8f);
    }
    return p;
}

Path stopwatchGlyph()
{
    Path ring;
    ring.addEllipse (5.0f, 6.0f, 16.0f, 16.0f);
    Path p = pageStroke (ring, 2.0f);
    p.addRoundedRectangle (11.0f, 2.5f, 4.0f, 3.0f, 1.0f);
    Path hands;
    // Both hands start at (13, 14), the centre of the ring. If the ring moves, they must move with
    // it.
    hands.startNewSubPath (13.0f, 14.0f);
    hands.lineTo (13.0f, 9.0f);
    hands.startNewSubPath (13.0f, 14.0f);
    hands.lineTo (17.0f, 16.0f);
    p.addPath (pageStroke (hands, 1.8f));
    return p;
}

Path slideGlyph()
{
    Path line;
    line.startNewSubPath (4.0f, 19.0f);
    line.lineTo (19.0f, 8.0f);
    Path p = pageStroke (line, 2.2f);
    // The head's base centre is at (17.7, 9.1), so the line that ends at (19, 8) runs into it. Its
    // direction of (1, -0.75) nearly matches the line's slope of 11 in 15.
    pageArrowHead (p, { 22.5f, 5.5f }, 1.0f, -0.75f, 6.0f);
    p.addEllipse (2.0f, 17.0f, 5.0f, 5.0f);
    return p;
}

Path waveGlyph()
{
    Path w;
    w.startNewSubPath (2.5f, 13.0f);
    // Three waves of 7 are drawn, starting at 2.5, 9.5 and 16.5, and the curve ends at 23.5. The
    // next start would be 23.5, which fails the test against 22.
    for (float x = 2.5f; x < 22.0f; x += 7.0f)
    {
        w.quadraticTo (x + 1.75f, 6.5f, x + 3.5f, 13.0f);
        w.quadraticTo (x + 5.25f, 19.5f, x + 7.0f, 13.0f);
    }
    return pageStroke (w, 2.2f);
}

Path bendGlyph()
{
    Path c;
    c.startNewSubPath (3.0f, 20.0f);
    c.lineTo (9.0f, 20.0f);
    // The corner control point makes the curve leave level and arrive upright at (17.5, 9). The
    // head's base at y 9.5 covers that end.
    c.quadraticTo (17.5f, 20.0f, 17.5f, 9.0f);
    Path p = pageStroke (c, 2.2f);
    pageArrowHead (p, { 17.5f, 3.0f }, 0.0f, -1.0f, 6.5f);
    return p;
}

Path durationGlyph()
{
    Path p;
    p.addRoundedRectangle (6.0f, 10.5f, 14.0f, 5.0f, 1.5f);
    Path ticks;
    ticks.startNewSubPath (3.0f, 7.0f);
    ticks.lineTo (3.0f, 19.0f);
    ticks.startNewSubPath (23.0f, 7.0f);
    ticks.lineTo (23.0f, 19.0f);
    p.addPath (pageStroke (ticks, 2.0f));
    return p;
}

// The same outline as the grid's pencil, with its tip at (7, 20) before the shift. The offsets let
// other glyphs place it beside a sheet, a disk or bars.
Path pencilGlyph (float dx = 0.0f, float dy = 0.0f)
{
    Path p;
    p.startNewSubPath (7.0f, 20.0f);
    p.lineTo (8.6f, 14.6f);
    p.lineTo (19.5f, 3.7f);
    p.lineTo (23.3f, 7.5f);
    p.lineTo (12.4f, 18.4f);
    p.closeSubPath();
    p.applyTransform (juce::AffineTransform::translation (dx, dy));
    return p;
}

Path insertVelocityGlyph()
{
    Path p;
    for (int i = 0; i < 3; ++i)
    {
        const float h = 4.0f + 3.5f * (float) i;
        p.addRoundedRectangle (2.5f + 4.2f * (float) i, 22.0f - h, 3.0f, h, 0.8f);
    }
    Path pencil = pencilGlyph (2.0f, -1.0f);
    // Shrinks the shifted pencil towards the upper right corner (26, 0), which stays fixed. The
    // tip goes from (9, 19) to (13.25, 14.25), on the tallest bar.
    pencil.applyTransform (juce::AffineTransform::scale (0.75f, 0.75f, 26.0f, 0.0f));
    p.addPath (pencil);
    return p;
}

Path metronomeGlyph()
{
    Path body;
    body.startNewSubPath (8.0f, 22.0f);
    body.lineTo (11.0f, 4.0f);
    body.lineTo (15.0f, 4.0f);
    body.lineTo (18.0f, 22.0f);
    body.closeSubPath();
    // The body is only outlined, so the arm added below stays visible across its hollow inside.
    Path p = pageStroke (body, 1.8f);
    p.addRectangle (6.0f, 21.0f, 14.0f, 2.0f);
    Path arm;
    arm.startNewSubPath (13.0f, 18.0f);
    arm.lineTo (19.5f, 7.0f);
    p.addPath (pageStroke (arm, 1.6f));
    p.addEllipse (15.6f, 10.2f, 4.0f, 4.0f);
    return p;
}

Path speakerGlyph()
{
    Path p;
    p.startNewSubPath (3.0f, 10.0f);
    p.lineTo (7.5f, 10.0f);
    p.lineTo (13.0f, 5.0f);
    p.lineTo (13.0f, 21.0f);
    p.lineTo (7.5f, 16.0f);
    p.lineTo (3.0f, 16.0f);
    p.closeSubPath();
    Path waves;
    // Angles count clockwise from the top, so both arcs centre on about 1.57, straight to the
    // right, from the middle of the speaker's front edge. The last argument starts a new sub-path;
    // otherwise a line would join the two arcs.
    waves.addCentredArc (13.0f, 13.0f, 5.0f, 5.0f, 0.0f, 0.7f, 2.45f, true);
    waves.addCentredArc (13.0f, 13.0f, 9.0f, 9.0f, 0.0f, 0.75f, 2.4f, true);
    p.addPath (pageStroke (waves, 1.7f));
    return p;
}

Path fixVelocityGlyph()
{
    Path p;
    for (int i = 0; i < 4; ++i)
    {
        // The remainder mixes the order: i of 0 to 3 gives 0, 3, 2, 1 and heights of 5, 17, 13 and
        // 9. The tops then lie at y 17, 5, 9 and 13, on both sides of the dashed level at 12.
        const float h = 5.0f + 4.0f * (float) ((i * 3) % 4);
        p.addRoundedRectangle (4.0f + 5.0f * (float) i, 22.0f - h, 3.2f, h, 0.8f);
    }
    Path level;
    level.startNewSubPath (2.5f, 12.0f);
    level.lineTo (23.5f, 12.0f);
    const float dashes[] = { 2.5f, 1.8f };
    Path dashed;
    // The dashes go to a path of their own because the stroker replaces the contents of its
    // target; writing to p would lose the bars.
    juce::PathStrokeType (1.4f).createDashedStroke (dashed, level, dashes, 2);
    p.addPath (dashed);
    return p;
}

Path dieGlyph()
{
    Path face;
    face.addRoundedRectangle (4.0f, 4.0f, 18.0f, 18.0f, 4.0f);
    Path p = pageStroke (face, 2.0f);
    // Only the first point names its type; the list's element type is taken from it and the bare
    // pairs convert to it. The ellipse is placed by its corner, hence the radius of 1.6 taken off
    // each centre.
    for (auto c : { juce::Point<float> (9.0f, 9.0f), { 17.0f, 9.0f }, { 13.0f, 13.0f }, { 9.0f, 17.0f }, { 17.0f, 17.0f } })
        p.addEllipse (c.x - 1.6f, c.y - 1.6f, 3.2f, 3.2f);
    return p;
}

Path legatoGlyph()
{
    Path p;
    p.addEllipse (3.0f, 16.5f, 6.5f, 5.0f);
    p.addEllipse (16.5f, 12.5f, 6.5f, 5.0f);
    // Each stem ends flush with the right side of its head, at x 9.5 and x 23. The second note
    // sits higher, and the slur rises over both.
    p.addRectangle (8.0f, 7.0f, 1.5f, 12.0f);
    p.addRectangle (21.5f, 4.0f, 1.5f, 11.0f);
    Path slur;
    slur.startNewSubPath (5.0f, 12.0f);
    slur.quadraticTo (12.5f, 2.0f, 19.5f, 8.0f);
    p.addPath (pageStroke (slur, 1.7f));
    return p;
}

Path restrictGlyph()
{
    Path brackets;
    brackets.startNewSubPath (7.0f, 4.0f);
    brackets.lineTo (4.0f, 4.0f);
    brackets.lineTo (4.0f, 22.0f);
    brackets.lineTo (7.0f, 22.0f);
    // Starting a new sub-path keeps the two brackets apart; a lineTo here would draw a bar between
    // them.
    brackets.startNewSubPath (19.0f, 4.0f);
    brackets.lineTo (22.0f, 4.0f);
    brackets.lineTo (22.0f, 22.0f);
    brackets.lineTo (19.0f, 22.0f);
    Path p = pageStroke (brackets, 2.0f);
    p.addRoundedRectangle (8.0f, 8.0f, 6.0f, 3.5f, 1.6f);
    p.addRoundedRectangle (12.0f, 14.5f, 6.0f, 3.5f, 1.6f);
    return p;
}

Path playGlyph()
{
    Path p;
    p.addTriangle (8.0f, 5.0f, 8.0f, 21.0f, 21.0f, 13.0f);
    return p;
}

Path syncGlyph()
{
    Path links;
    // The corner radius of 3.5 is half the height, which gives fully round ends. The links overlap
    // from x 12 to 14, and since they are only outlined both stay visible there.
    links.addRoundedRectangle (3.0f, 9.5f, 11.0f, 7.0f, 3.5f);
    links.addRoundedRectangle (12.0f, 9.5f, 11.0f, 7.0f, 3.5f);
    return pageStroke (links, 2.0f);
}

Path bendCurveGlyph()
{
    Path c;
    c.startNewSubPath (3.0f, 20.0f);
    c.lineTo (8.0f, 20.0f);
    c.quadraticTo (13.0f, 20.0f, 13.0f, 8.0f);
    c.lineTo (23.0f, 8.0f);
    Path p = pageStroke (c, 2.0f);
    // The dots mark the start, the top of the bend and the end. They repeat coordinates of the
    // curve above and must move with them.
    for (auto d : { juce::Point<float> (3.0f, 20.0f), { 13.0f, 8.0f }, { 23.0f, 8.0f } })
        p.addEllipse (d.x - 2.2f, d.y - 2.2f, 4.4f, 4.4f);
    return p;
}

// The upper right corner is cut off by 5 and the fold is drawn into it, so w and h must both be
// larger than 5. The outline's stroke reaches 0.9 beyond the given rectangle.
Path sheetGlyph (float x, float y, float w, float h)
{
    Path s;
    s.startNewSubPath (x, y);
    s.lineTo (x + w - 5.0f, y);
    s.lineTo (x + w, y + 5.0f);
    s.lineTo (x + w, y + h);
    s.lineTo (x, y + h);
    s.closeSubPath();
    Path p = pageStroke (s, 1.8f);
    Path fold;
    fold.startNewSubPath (x + w - 5.0f, y);
    fold.lineTo (x + w - 5.0f, y + 5.0f);
    fold.lineTo (x + w, y + 5.0f);
    p.addPath (pageStroke (fold, 1.4f));
    return p;
}

Path folderGlyph (bool open)
{
    Path f;
    f.startNewSubPath (3.0f, 7.0f);
    f.lineTo (9.0f, 7.0f);
    f.lineTo (11.0f, 9.0f);
    f.lineTo (22.0f, 9.0f);
    f.lineTo (22.0f, 20.0f);
    f.lineTo (3.0f, 20.0f);
    f.closeSubPath();
    Path p = pageStroke (f, 1.8f);
    if (open)
    {
        Path flap;
        // The flap starts and ends on the folder's two bottom corners and leans to the right, as a
        // front side tipped forward. Its upper edge reaches x 24.5.
        flap.startNewSubPath (3.0f, 20.0f);
        flap.lineTo (7.0f, 12.5f);
        flap.lineTo (24.5f, 12.5f);
        flap.lineTo (22.0f, 20.0f);
        p.addPath (pageStroke (flap, 1.6f));
    }
    return p;
}

Path diskGlyph()
{
    Path d;
    d.startNewSubPath (4.0f, 4.0f);
    d.lineTo (18.5f, 4.0f);
    d.lineTo (22.0f, 7.5f);
    d.lineTo (22.0f, 22.0f);
    d.lineTo (4.0f, 22.0f);
    d.closeSubPath();
    Path p = pageStroke (d, 1.8f);
    p.addRectangle (8.0f, 4.0f, 9.0f, 5.5f);
    p.addRoundedRectangle (7.5f, 13.5f, 11.0f, 6.5f, 1.0f);
    return p;
}

// The direction sets both the shaft and the head: out runs from the clip to a tip at x 24.5, in
// runs from the right to a tip at x 14, over the clip's edge at 15.5.
Path clipGlyph (bool out)
{
    Path p;
    p.addRoundedRectangle (2.5f, 8.0f, 13.0f, 10.0f, 2.0f);
    Path arrow;
    arrow.startNewSubPath (out ? 14.0f : 24.0f, 13.0f);
    arrow.lineTo (out ? 21.0f : 17.5f, 13.0f);
    Path a = pageStroke (arrow, 2.2f);
    pageArrowHead (a, { out ? 24.5f : 14.0f, 13.0f }, out ? 1.0f : -1.0f, 0.0f, 6.0f);
    // Cut the note lines out of the clip.
    p.setUsingNonZeroWinding (false);
    for (float y : { 11.0f, 14.5f })
        p.addRectangle (5.0f, y, 8.0f, 1.2f);
    p.addPath (a);
    return p;
}

// Items 1 to 6 match the "riff-file-" names registered in addRiffPageArt. Any other number returns
// an empty path, for which pageButton draws no glyph.
Path fileGlyph (int item)
{
    Path p;
    switch (item)
    {
        case 1:
            p = sheetGlyph (5.0f, 3.0f, 14.0f, 20.0f);
            {
                Path plus;
                plus.startNewSubPath (12.0f, 10.0f);
                plus.lineTo (12.0f, 18.0f);
                plus.startNewSubPath (8.0f, 14.0f);
                plus.lineTo (16.0f, 14.0f);
                p.addPath (pageStroke (plus, 2.0f));
            }
            return p;
        case 2: return folderGlyph (true);
        case 3: return diskGlyph();
        case 4:
            p = diskGlyph();
            // Scaling about the origin takes the disk from 4 to 22 down to 3.2 to 17.6 in both
            // directions, which frees space at the right and the bottom for the pencil.
            p.applyTransform (juce::AffineTransform::scale (0.8f, 0.8f));
            p.addPath (pencilGlyph (2.0f, 3.0f));
            return p;
        case 5: return clipGlyph (false);
        case 6: return clipGlyph (true);
        default: return p;
    }
}

Path closeGlyph()
{
    Path x;
    x.startNewSubPath (8.0f, 8.0f);
    x.lineTo (18.0f, 18.0f);
    x.startNewSubPath (18.0f, 8.0f);
    x.lineTo (8.0f, 18.0f);
    return pageStroke (x, 2.6f);
}

//==============================================================================
/** The riff page: a dark panel with the attribute strip at the top, the
    well of the ruler and grid in the middle and the tool bar at the bottom. */
void pageBackground (Graphics& g, Rectangle<float> r)
{
    // The rectangle only sets the size of the base, the grain and the top lines. The wells, the
    // bar and the screws below stand at fixed page coordinates, so a page of another size needs
    // them changed by hand.
    g.setGradientFill (juce::ColourGradient (Colour (0xff2b2c31), 0.0f, 0.0f, Colour (0xff17181b), 0.0f, r.getBottom(), false));
    g.fillRect (r);

    // A fine brushed grain.
    juce::Random grain (1750);
    for (int y = 0; y < (int) r.getHeight(); y += 2)
    {
        // Each second row gets an alpha between 0.012 and 0.024, just enough to break up the
        // smooth gradient.
        g.setColour (juce::Colours::white.withAlpha (0.012f + 0.012f * grain.nextFloat()));
        g.drawHorizontalLine (y, 0.0f, r.getWidth());
    }

    // Top light and the edge of the window above.
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.drawHorizontalLine (0, 0.0f, r.getWidth());
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawHorizontalLine (1, 0.0f, r.getWidth());

    // The attribute strip.
    pageWell (g, { 16.0f, 19.0f, 1218.0f, 34.0f }, 5.0f, Colour (0xff1c1d21));

    // The ruler and grid well.
    pageWell (g, { 38.0f, 47.0f, 1172.0f, 169.0f }, 4.0f, Colour (0xff141518));
    g.setGradientFill (juce::ColourGradient (Colour (0xff22232a), 40.0f, 0.0f, Colour (0xff1a1b20), 86.0f, 0.0f, false));
    // The column left of the grid fills x 40 to 86 and y 49 to 214, two pixels inside the well.
    // The dark and light lines at 86 and 87 mark its border with the lanes.
    g.fillRect (40.0f, 49.0f, 46.0f, 165.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawVerticalLine (86, 49.0f, 214.0f);
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.drawVerticalLine (87, 49.0f, 214.0f);
    // Lane bands behind the grid: the strings, the FX lane and the strum lane.
    for (int lane = 0; lane < 6; ++lane)
    {
        // Odd lanes get an alpha of 0, so their fill leaves nothing and only every other lane is
        // brighter.
        g.setColour (juce::Colours::white.withAlpha (lane % 2 == 0 ? 0.025f : 0.0f));
        // The lanes start at y 86 and are 12 high, so the six end at 158. The width of 1088 is
        // that of the lane strips among the grid's pictures.
        g.fillRect (87.0f, 49.0f + 37.0f + 12.0f * (float) lane, 1088.0f, 12.0f);
    }
    g.setColour (Colour (0xff2fb4ec).withAlpha (0.05f));
    // This band ends at y 177, exactly where the next one starts.
    g.fillRect (87.0f, 164.0f, 1088.0f, 13.0f);
    g.setColour (juce::Colour (0xff00d27a).withAlpha (0.035f));
    g.fillRect (87.0f, 177.0f, 1088.0f, 13.0f);

    // The measure row: a slot behind the measures field.
    pageWell (g, { 44.0f, 218.0f, 38.0f, 19.0f }, 3.0f, Colour (0xff18191d));

    // The tool bar.
    const Rectangle<float> bar (134.0f, 249.0f, 986.0f, 38.0f);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillRoundedRectangle (bar.translated (0.0f, 2.0f), 7.0f);
    g.setGradientFill (juce::ColourGradient (Colour (0xff34353b), 0.0f, bar.getY(), Colour (0xff202126), 0.0f, bar.getBottom(), false));
    g.fillRoundedRectangle (bar, 7.0f);
    g.setColour (juce::Colours::white.withAlpha (0.14f));
    g.drawHorizontalLine ((int) bar.getY() + 1, bar.getX() + 7.0f, bar.getRight() - 7.0f);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawRoundedRectangle (bar.reduced (0.5f), 7.0f, 1.0f);
    // Recessed fields of the tool bar's values.
    for (float x : { 552.0f, 919.0f, 982.0f, 1045.0f })
        pageWell (g, { x, 256.0f, 64.0f, 24.0f }, 4.0f, Colour (0xff141519));

    // Screws in the corners.
    for (auto c : { juce::Point<float> (10.0f, 272.0f), { 1240.0f, 272.0f } })
    {
        // The gradient runs from the upper left to the lower right, so that the screw heads seem
        // lit from above.
        g.setGradientFill (juce::ColourGradient (Colour (0xff8a8c92), c.x - 3.0f, c.y - 3.0f, Colour (0xff2a2b30), c.x + 3.0f, c.y + 3.0f, false));
        g.fillEllipse (c.x - 4.0f, c.y - 4.0f, 8.0f, 8.0f);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.drawLine (c.x - 2.5f, c.y + 2.5f, c.x + 2.5f, c.y - 2.5f, 1.2f);
    }
}

/** The face of a combo box: a lit plate with a down arrow (hover), then a
    blue pressed plate (open). */
void comboFace (Graphics& g, Rectangle<float> frame, int index)
{
    // Index 1 is the open state; any other index draws the hover plate. Both plates have an alpha
    // of 0.85, so a little of the ground under them shows through.
    const bool open = index == 1;
    auto plate = frame.reduced (1.0f);
    const auto base = open ? pageBlue.darker (0.6f) : Colour (0xff3a3b42);
    g.setGradientFill (juce::ColourGradient (base.brighter (0.25f).withAlpha (0.85f), 0.0f, plate.getY(), base.darker (0.3f).withAlpha (0.85f),
                                             0.0f, plate.getBottom(), false));
    g.fillRoundedRectangle (plate, 4.0f);
    g.setColour (open ? pageBlue : juce::Colours::white.withAlpha (0.25f));
    g.drawRoundedRectangle (plate.reduced (0.5f), 4.0f, 1.0f);
    // Frames 59 wide or narrower get no arrow. In a wider one its middle is 10 from the right
    // edge: at a width of 80 it lies at x 70 and spans 66 to 74.
    if (frame.getWidth() > 59.0f)
    {
        Path arrow;
        const float cx = frame.getRight() - 10.0f, cy = frame.getCentreY();
        arrow.addTriangle (cx - 4.0f, cy - 2.0f, cx + 4.0f, cy - 2.0f, cx, cy + 3.0f);
        g.setColour (open ? juce::Colours::white : pageIvory.withAlpha (0.8f));
        g.fillPath (arrow);
    }
}

/** The field of a value: recessed, with a blue rim (hover and editing). */
void valueField (Graphics& g, Rectangle<float> frame, bool lit)
{
    auto f = frame.reduced (1.0f);
    g.setGradientFill (juce::ColourGradient (Colour (0xff0e0f12), 0.0f, f.getY(), Colour (0xff1d1e23), 0.0f, f.getBottom(), false));
    g.fillRoundedRectangle (f, 3.0f);
    // The lit flag changes the rim only; the recessed fill is the same in both states.
    g.setColour (lit ? pageBlue.withAlpha (0.9f) : juce::Colours::white.withAlpha (0.12f));
    g.drawRoundedRectangle (f.reduced (0.5f), 3.0f, 1.0f);
}

/** A tab of the measure row: dark, lit on hover, blue when chosen. */
void measureTab (Graphics& g, Rectangle<float> frame, int index)
{
    auto t = frame.reduced (0.5f, 1.0f);
    // 2 is the chosen tab and 1 the hovered one, and any other index falls back to the dark face.
    const auto base = index == 2 ? pageBlue.darker (0.2f) : (index == 1 ? Colour (0xff4a4b53) : Colour (0xff2e2f35));
    g.setGradientFill (juce::ColourGradient (base.brighter (0.2f), 0.0f, t.getY(), base.darker (0.3f), 0.0f, t.getBottom(), false));
    g.fillRoundedRectangle (t, 3.0f);
    g.setColour (index == 2 ? pageBlue.brighter (0.4f) : juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (t.reduced (0.5f), 3.0f, 1.0f);
}

//==============================================================================
/** The dice panel: a dark rounded frame with one icon left of each box. */
void dicePanel (Graphics& g, Rectangle<float> r)
{
    // The card follows the rectangle, but the slots, icons and circle bed below stand at fixed
    // panel coordinates.
    auto card = r.reduced (1.0f);
    g.setGradientFill (juce::ColourGradient (Colour (0xff33343a), 0.0f, card.getY(), Colour (0xff18191c), 0.0f, card.getBottom(), false));
    g.fillRoundedRectangle (card, 10.0f);
    g.setColour (juce::Colours::white.withAlpha (0.16f));
    g.drawRoundedRectangle (card.reduced (1.0f), 9.0f, 1.0f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (card.reduced (0.5f), 10.0f, 1.0f);

    // Slots behind the boxes.
    for (auto slot : { Rectangle<float> (40.0f, 9.0f, 62.0f, 28.0f), { 130.0f, 9.0f, 62.0f, 28.0f }, { 40.0f, 38.0f, 152.0f, 28.0f },
                       { 40.0f, 67.0f, 152.0f, 28.0f }, { 40.0f, 96.0f, 152.0f, 28.0f } })
        pageWell (g, slot, 4.0f, Colour (0xff121316));

    // The icons: a tuning fork, level bars, dots, a disc, notes.
    Path fork;
    {
        Path tines;
        tines.startNewSubPath (17.0f, 4.0f);
        tines.lineTo (17.0f, 14.0f);
        // The two curves join the tines at (13, 18), where the handle starts as a sub-path of its
        // own.
        tines.quadraticTo (17.0f, 18.0f, 13.0f, 18.0f);
        tines.quadraticTo (9.0f, 18.0f, 9.0f, 14.0f);
        tines.lineTo (9.0f, 4.0f);
        tines.startNewSubPath (13.0f, 18.0f);
        tines.lineTo (13.0f, 24.0f);
        fork = pageStroke (tines, 2.0f);
    }
    // The icon boxes are 26 x 26, so these glyphs are drawn at their own size. Each starts one
    // pixel below the top of its slot, which is 28 high, and is thus centred on it.
    pageGlyph (g, { 11.0f, 10.0f, 26.0f, 26.0f }, fork, false);
    pageGlyph (g, { 102.0f, 10.0f, 26.0f, 26.0f }, rampGlyph (true), false);
    Path dots;
    for (int i = 0; i < 3; ++i)
        dots.addEllipse (4.0f + 7.0f * (float) i, 10.0f + (i == 1 ? -3.0f : 3.0f), 5.0f, 5.0f);
    pageGlyph (g, { 11.0f, 39.0f, 26.0f, 26.0f }, dots, false);
    Path disc;
    {
        Path rings;
        rings.addEllipse (4.0f, 4.0f, 18.0f, 18.0f);
        disc = pageStroke (rings, 2.0f);
        disc.addEllipse (10.5f, 10.5f, 5.0f, 5.0f);
    }
    pageGlyph (g, { 11.0f, 68.0f, 26.0f, 26.0f }, disc, false);
    Path notes = noteGlyph();
    {
        Path second = noteGlyph();
        // The copy is shrunk first and then shifted, so the shift of (9, 3) is in full units. Its
        // head ends up between x 12.5 and 18.1, to the right of the first one.
        second.applyTransform (juce::AffineTransform::scale (0.7f).translated (9.0f, 3.0f));
        notes.addPath (second);
    }
    pageGlyph (g, { 11.0f, 97.0f, 26.0f, 26.0f }, notes, false);

    // The circle's bed and the strip along the bottom.
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    // The bed is 152 across and centred on (102, 204).
    g.fillEllipse (26.0f, 128.0f, 152.0f, 152.0f);
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    g.drawHorizontalLine (283, 14.0f, 191.0f);
}

/** Angle (radians, clockwise from the top) of the middle of segment i. */
float segmentAngle (int i) { return juce::MathConstants<float>::twoPi * (float) i / 12.0f; }

Path segmentPath (float cx, float cy, int i, float inner, float outer)
{
    // Half of a twelfth of the circle, less 0.02 radians. Neighbouring segments are therefore 0.04
    // apart, about 2.2 pixels at a radius of 54.
    const float half = juce::MathConstants<float>::pi / 12.0f - 0.02f;
    Path p;
    // The last argument is the hole's size as a share of the outer radius, here 33 / 54 or about
    // 0.61, so outer must not be zero. Segment 3 runs from about 1.33 to 1.81 radians and lies at
    // the right.
    p.addPieSegment (cx - outer, cy - outer, 2.0f * outer, 2.0f * outer, segmentAngle (i) - half, segmentAngle (i) + half, inner / outer);
    return p;
}

// Shared by diceCircle and diceSegment, so that a lit segment has exactly the outline of the dark
// one it goes over when both pictures have the same centre.
constexpr float circleInner = 33.0f, circleOuter = 54.0f;

/** The circle's background: a ring of twelve dark segments with the note
    names around it, C at the top, and the hole of the roll button. */
void diceCircle (Graphics& g, Rectangle<float> r)
{
    const float cx = r.getCentreX(), cy = r.getCentreY();
    g.setGradientFill (juce::ColourGradient (Colour (0xff2c2d33), cx, cy - 70.0f, Colour (0xff141518), cx, cy + 70.0f, false));
    g.fillEllipse (r.reduced (2.0f));
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.drawEllipse (r.reduced (2.5f), 1.0f);
    for (int i = 0; i < 12; ++i)
    {
        const auto seg = segmentPath (cx, cy, i, circleInner, circleOuter);
        // The gradient spans the whole ring and not the single segment, so the light runs evenly
        // from the top segment to the bottom one.
        g.setGradientFill (juce::ColourGradient (Colour (0xff3b3c44), cx, cy - circleOuter, Colour (0xff23242a), cx, cy + circleOuter, false));
        g.fillPath (seg);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.strokePath (seg, juce::PathStrokeType (1.0f));
    }
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    g.setFont (juce::Font ("DejaVu Sans Condensed", 10.5f, juce::Font::bold));
    for (int i = 0; i < 12; ++i)
    {
        const float a = segmentAngle (i);
        // Clockwise from the top means sine for x and minus cosine for y, as y grows downwards.
        // For i = 3 the angle is a quarter turn and "D#" lands at (cx + 63, cy). The radius of 63
        // keeps the names outside the ring, which ends at 54.
        const float x = cx + 63.0f * std::sin (a), y = cy - 63.0f * std::cos (a);
        const Rectangle<float> box (x - 11.0f, y - 6.0f, 22.0f, 12.0f);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.drawText (names[i], box.translated (0.0f, 1.0f), juce::Justification::centred, false);
        g.setColour (pageIvory.withAlpha (0.9f));
        g.drawText (names[i], box, juce::Justification::centred, false);
    }
    // The hole the roll button sits in.
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    // The hole's radius of 29 stays 4 inside the ring's inner edge. The die is 36 wide with a half
    // diagonal of about 25.5, so it fits when centred.
    g.fillEllipse (cx - 29.0f, cy - 29.0f, 58.0f, 58.0f);
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    g.drawEllipse (cx - 29.0f, cy - 29.0f, 58.0f, 58.0f, 1.0f);
}

/** Frame i of the segment strip: segment i lit. */
void diceSegment (Graphics& g, Rectangle<float> frame, int i)
{
    // The ring is placed round the middle of the frame. The index is a number of semitones above
    // C, in the order of the names in diceCircle, and is expected to be 0 to 11.
    const float cx = frame.getCentreX(), cy = frame.getCentreY();
    const auto seg = segmentPath (cx, cy, i, circleInner, circleOuter);
    g.setColour (pageBlue.withAlpha (0.35f));
    // This wide stroke is a glow: its inner half is covered by the fill below and 1.5 pixels
    // remain outside.
    g.strokePath (seg, juce::PathStrokeType (3.0f));
    const float a = segmentAngle (i);
    // Shades along the segment's middle line, bright at the outer edge and darker at the inner
    // one. For segment 0 it runs from (cx, cy - 54) to (cx, cy - 33).
    g.setGradientFill (juce::ColourGradient (pageBlue.brighter (0.7f), cx + circleOuter * std::sin (a), cy - circleOuter * std::cos (a), pageBlue.darker (0.2f),
                                             cx + circleInner * std::sin (a), cy - circleInner * std::cos (a), false));
    g.fillPath (seg);
    g.setColour (juce::Colours::white.withAlpha (0.5f));
    g.strokePath (seg, juce::PathStrokeType (0.8f));
}

/** The roll button: a red die, raised (normal) or pressed in. */
void rollButton (Graphics& g, Rectangle<float> frame, int index)
{
    const bool down = index == 1;
    // Pressing moves the die down by 1.5, and the dots follow because they are placed from this
    // rectangle.
    auto die = Rectangle<float> (frame.getX() + 5.0f, frame.getY() + 6.0f, 36.0f, 36.0f).translated (0.0f, down ? 1.5f : 0.0f);
    g.setColour (juce::Colours::black.withAlpha (down ? 0.3f : 0.5f));
    // The shadow's offset counts from the moved die: 1.5 + 1.0 pressed and 0 + 2.5 raised. It
    // stays in the same place while the die sinks towards it.
    g.fillRoundedRectangle (die.translated (0.0f, down ? 1.0f : 2.5f), 8.0f);
    const auto base = down ? pageRed.darker (0.25f) : pageRed;
    g.setGradientFill (juce::ColourGradient (base.brighter (0.45f), die.getX(), die.getY(), base.darker (0.45f), die.getRight(), die.getBottom(), false));
    g.fillRoundedRectangle (die, 8.0f);
    g.setColour (juce::Colours::white.withAlpha (down ? 0.15f : 0.35f));
    g.drawRoundedRectangle (die.reduced (1.5f), 7.0f, 1.0f);
    g.setColour (base.darker (0.9f));
    g.drawRoundedRectangle (die, 8.0f, 1.0f);
    const float s = die.getWidth();
    for (auto p : { juce::Point<float> (0.27f, 0.27f), { 0.73f, 0.27f }, { 0.5f, 0.5f }, { 0.27f, 0.73f }, { 0.73f, 0.73f } })
    {
        // The dot positions are shares of the die's width: 0.27 * 36 puts the outer ones 9.72 from
        // the edge. The dark disc half a pixel lower is drawn first and shows as a thin shadow.
        const float x = die.getX() + p.x * s, y = die.getY() + p.y * s;
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillEllipse (x - 3.5f, y - 3.0f, 7.0f, 7.0f);
        g.setColour (Colour (0xfff6efe4));
        g.fillEllipse (x - 3.5f, y - 3.5f, 7.0f, 7.0f);
    }
}

//==============================================================================
/** The bend editor: level rows over the note's length, a grip strip along
    the bottom and the close button's place. */
void bendBackground (Graphics& g, Rectangle<float> r)
{
    // Only the card follows the rectangle; the well, guides, rows and labels are at fixed
    // coordinates that depend on each other.
    auto card = r.reduced (1.0f);
    g.setGradientFill (juce::ColourGradient (Colour (0xff303137), 0.0f, 0.0f, Colour (0xff17181b), 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (card, 9.0f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (card.reduced (0.5f), 9.0f, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.14f));
    g.drawRoundedRectangle (card.reduced (1.5f), 8.0f, 1.0f);

    // The curve's well.
    pageWell (g, { 24.0f, 35.0f, 360.0f, 126.0f }, 4.0f, Colour (0xff111215));
    // Vertical guides at quarters of the note.
    for (int q = 0; q <= 4; ++q)
    {
        // Gives x of 34, 119, 204, 289 and 374, so the note's length spans 340 pixels. The first
        // and last guides are drawn stronger as the limits of the note.
        const float x = 34.0f + 85.0f * (float) q;
        g.setColour (juce::Colours::white.withAlpha (q == 0 || q == 4 ? 0.16f : 0.07f));
        g.drawVerticalLine ((int) x, 40.0f, 156.0f);
    }
    // The five level rows, from unbent (151) to a whole tone (47).
    static const char* const labels[] = { "0", "\xc2\xbc", "\xc2\xbd", "\xc2\xbe", "1" };
    g.setFont (juce::Font ("DejaVu Sans Condensed", 10.0f, juce::Font::plain));
    for (int level = 0; level <= 4; ++level)
    {
        // Each level is 26 pixels higher: 151, 125, 99, 73 and 47. The unbent row is drawn
        // brighter, as the base line.
        const int y = 151 - 26 * level;
        g.setColour (level == 0 ? juce::Colours::white.withAlpha (0.28f) : Colour (0xff2fb4ec).withAlpha (0.18f));
        g.drawHorizontalLine (y, 34.0f, 375.0f);
        g.setColour (pageIvory.withAlpha (0.55f));
        // The labels hold UTF-8 bytes, so they need fromUTF8 instead of a plain conversion from
        // characters. The box is 12 high round the row and ends at x 30, 4 before the row starts.
        g.drawText (juce::String::fromUTF8 (labels[level]), 6, y - 6, 24, 12, juce::Justification::centredRight, false);
    }

    // A bend curve as the window's sign, top left.
    pageGlyph (g, { 10.0f, 6.0f, 24.0f, 24.0f }, bendCurveGlyph(), true);
    // The grip strip along the bottom.
    for (int x = 40; x < 330; x += 6)
    {
        // The columns run from x 40 to 328. The light dot overlaps the dark one from one pixel
        // higher, so each looks slightly raised.
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillEllipse ((float) x, 172.0f, 2.0f, 2.0f);
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        g.fillEllipse ((float) x, 171.0f, 2.0f, 2.0f);
    }
}
} // namespace

// Stores drawing functions under the names by which the pictures are asked for; no picture is
// drawn during this call. A name already in the map gets the new function. The functions with a
// used frame index choose the state from it.
void addRiffPageArt (std::map<juce::String, ImageArtFunction>& m)
{
    m["riff-page-background"] = [] (Graphics& g, Rectangle<float> r, int, int) { pageBackground (g, r); };
    m["riff-separator"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        auto fill = juce::ColourGradient (juce::Colours::black.withAlpha (0.0f), 0.0f, r.getY(), juce::Colours::black.withAlpha (0.0f), 0.0f,
                                          r.getBottom(), false);
        // The line is fully transparent at both ends and darkest in the middle, so a separator
        // fades out at the top and bottom.
        fill.addColour (0.5, juce::Colours::black.withAlpha (0.75f));
        g.setGradientFill (fill);
        g.fillRect (r);
    };
    m["riff-ruler-dot"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        g.setColour (Colour (0xffd2d2d2).withAlpha (0.85f));
        g.fillEllipse (r);
    };

    // The glyph is a plain function pointer, so a lambda in the tables below may not capture
    // anything. Functions that take arguments, such as rampGlyph, need such a lambda to fix them.
    struct Glyph
    {
        const char* art;
        Path (*make)();
    };
    static const Glyph icons[] = {
        { "riff-icon-pitch", noteGlyph },
        { "riff-icon-velocity", [] { return rampGlyph (true); } },
        { "riff-icon-off-velocity", [] { return rampGlyph (false); } },
        { "riff-icon-strum-time", stopwatchGlyph },
        { "riff-icon-expression", slideGlyph },
        { "riff-icon-vibrato", waveGlyph },
        { "riff-icon-bend", bendGlyph },
        { "riff-icon-duration", durationGlyph },
        { "riff-icon-insert-velocity", insertVelocityGlyph },
        { "riff-icon-tempo", metronomeGlyph },
    };
    // The entry is captured by value since the stored function outlives the loop. These icons have
    // a single, unlit state, and the margin of 2 gives a scale of 1 in a 30 x 30 frame.
    for (const auto& icon : icons)
        m[icon.art] = [icon] (Graphics& g, Rectangle<float> r, int, int) { pageGlyph (g, r.reduced (2.0f), icon.make(), false); };

    static const Glyph buttons[] = {
        { "riff-button-file", [] { return sheetGlyph (5.0f, 3.0f, 16.0f, 20.0f); } },
        { "riff-button-edit", [] {
              // The sheet is narrower here than in the File button, so that the pencil shifted by
              // 1 sticks out to its right.
              auto p = sheetGlyph (3.0f, 5.0f, 13.0f, 17.0f);
              p.addPath (pencilGlyph (1.0f, 0.0f));
              return p;
          } },
        { "riff-button-audition", speakerGlyph },
        { "riff-button-metronome", metronomeGlyph },
        { "riff-button-fix-velocity", fixVelocityGlyph },
        { "riff-button-dice", dieGlyph },
        { "riff-button-legato", legatoGlyph },
        { "riff-button-restrict", restrictGlyph },
        { "riff-button-sync", syncGlyph },
        { "riff-button-bend-editor", bendCurveGlyph },
        { "riff-button-export", [] { return clipGlyph (true); } },
    };
    // The frame index goes on to pageButton, which lights the glyph for index 1. The glyph is
    // built anew for each picture.
    for (const auto& button : buttons)
        m[button.art] = [button] (Graphics& g, Rectangle<float> r, int f, int) { pageButton (g, r, f, button.make()); };
    // The export button's glyph as a plain icon: it is lit in each state and has no plate.
    m["riff-icon-export"] = [] (Graphics& g, Rectangle<float> r, int, int) { pageGlyph (g, r.reduced (2.0f), clipGlyph (true), true); };
    // The green shows in the lit frame only; the other frame is ivory like the rest of the
    // buttons.
    m["riff-button-play"] = [] (Graphics& g, Rectangle<float> r, int f, int) { pageButton (g, r, f, playGlyph(), Colour (0xff35d07f)); };
    m["riff-button-close"] = [] (Graphics& g, Rectangle<float> r, int f, int) { pageButton (g, r, f, closeGlyph(), pageRed); };

    for (int item = 1; item <= 6; ++item)
        m["riff-file-" + juce::String (item)] = [item] (Graphics& g, Rectangle<float> r, int f, int) { pageButton (g, r, f, fileGlyph (item)); };

    m["riff-combo"] = [] (Graphics& g, Rectangle<float> r, int f, int) { comboFace (g, r, f); };
    m["riff-value-field"] = [] (Graphics& g, Rectangle<float> r, int, int) { valueField (g, r, true); };
    // Unlike the value field above, which has its blue rim in each state, this one has it for
    // index 1 only.
    m["riff-measures-field"] = [] (Graphics& g, Rectangle<float> r, int f, int) { valueField (g, r, f == 1); };
    m["riff-measure-tab"] = [] (Graphics& g, Rectangle<float> r, int f, int) { measureTab (g, r, f); };

    m["riff-dice-panel"] = [] (Graphics& g, Rectangle<float> r, int, int) { dicePanel (g, r); };
    m["riff-dice-circle"] = [] (Graphics& g, Rectangle<float> r, int, int) { diceCircle (g, r); };
    // Here the frame index is not a state but the number of the segment to light.
    m["riff-dice-segments"] = [] (Graphics& g, Rectangle<float> r, int f, int) { diceSegment (g, r, f); };
    m["riff-dice-roll"] = [] (Graphics& g, Rectangle<float> r, int f, int) { rollButton (g, r, f); };
    m["kind-riff"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        // Notes on three staff lines, in the white skin's blue.
        g.setColour (Colour (0xff9fc9e6));
        for (float y : { 8.5f, 13.5f, 18.5f })
            g.fillRect (r.getX() + 2.0f, r.getY() + y, r.getWidth() - 4.0f, 1.0f);
        auto notes = noteGlyph();
        // The second note is added 7 to the right and 4 higher, in glyph units, before the scaling
        // below.
        notes.addPath (noteGlyph(), juce::AffineTransform::translation (7.0f, -4.0f));
        // The pair is wider than one glyph, so 30 units and not 26 are fitted to the width. One
        // factor serves both directions, which keeps the notes' proportions in a frame that is not
        // square.
        const auto t = juce::AffineTransform::scale (r.getWidth() / 30.0f).translated (r.getX() - 1.0f, r.getY() + 2.0f);
        g.setGradientFill (juce::ColourGradient (Colour (0xff44b4f0), 0.0f, r.getY(), Colour (0xff0a78c2), 0.0f, r.getBottom(), false));
        g.fillPath (notes, t);
    };
    m["riff-bend-editor"] = [] (Graphics& g, Rectangle<float> r, int, int) { bendBackground (g, r); };
}
