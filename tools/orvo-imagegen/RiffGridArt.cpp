// The riff note grid's pictures: tool cursors, menu icons of the tools and
// commands, the articulation, legato, bend and vibrato marks and the lane
// strips.

#include "ImageArt.h"

#include <map>

namespace
{
using juce::Colour;
using juce::Graphics;
using juce::Path;
using juce::Rectangle;

// ARGB with full opacity; users thin it with withAlpha. It colours the lit frame of menu icons and
// the chord strip.
const Colour riffBlue (0xff2fb4ec);
const Colour riffIvory (0xffe9e6df);

// Turns a centre line into a closed outline, so that strokes can be added to a glyph and the whole
// glyph filled, shaded and scaled as one shape. The width is in the units of the path and
// therefore scales with the glyph. The rounded caps reach half a width past each end point.
Path riffStroke (const Path& p, float width)
{
    Path out;
    juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (out, p);
    return out;
}

/** An arrow head at tip pointing along (dx, dy). */
void riffArrowHead (Path& p, juce::Point<float> tip, float dx, float dy, float size)
{
    // The direction may have any length but must not be zero, because it is divided by that
    // length. The slide mark passes (1, -0.75): the length is 1.25 and the unit vector becomes
    // (0.8, -0.6).
    const float len = std::sqrt (dx * dx + dy * dy);
    dx /= len;
    dy /= len;
    // The base lies size behind the tip and spreads 0.6 * size to either side, along the
    // perpendicular. For the tip (13, 2), direction (0, -1) and size 5, the base runs from (16, 7)
    // to (10, 7).
    const juce::Point<float> back (tip.x - dx * size, tip.y - dy * size);
    p.addTriangle (tip, { back.x - dy * size * 0.6f, back.y + dx * size * 0.6f }, { back.x + dy * size * 0.6f, back.y - dx * size * 0.6f });
}

// Glyphs in a 26 x 26 box at (0, 0); the cursors' hot spots are where they point.
Path riffMoveGlyph()
{
    Path p;
    Path bars;
    // The bars run on under the heads: the upper end is at y 5.5 while the base of that head is at
    // y 7, so no gap shows between them. Moving a tip or changing a head's size means checking
    // this overlap again.
    bars.startNewSubPath (13.0f, 5.5f);
    bars.lineTo (13.0f, 20.5f);
    bars.startNewSubPath (5.5f, 13.0f);
    bars.lineTo (20.5f, 13.0f);
    p.addPath (riffStroke (bars, 2.0f));
    riffArrowHead (p, { 13.0f, 2.0f }, 0.0f, -1.0f, 5.0f);
    riffArrowHead (p, { 13.0f, 24.0f }, 0.0f, 1.0f, 5.0f);
    riffArrowHead (p, { 2.0f, 13.0f }, -1.0f, 0.0f, 5.0f);
    riffArrowHead (p, { 24.0f, 13.0f }, 1.0f, 0.0f, 5.0f);
    return p;
}

// The two long edges are parallel, both running at 45 degrees. The draw cursor paints its graphite
// tip over the triangle of (7, 20), (8.6, 14.6) and (12.4, 18.4), so those three points must
// change in both places together.
Path riffPencilGlyph()
{
    // A pencil from the upper right down to its tip at (7, 20).
    Path p;
    p.startNewSubPath (7.0f, 20.0f);
    p.lineTo (8.6f, 14.6f);
    p.lineTo (19.5f, 3.7f);
    p.lineTo (23.3f, 7.5f);
    p.lineTo (12.4f, 18.4f);
    p.closeSubPath();
    return p;
}

// The erase cursor draws its band between the midpoints of the two long sides, near (13.2, 11.5)
// and (19.8, 16.5). Those numbers are written out there and have to follow any change of these
// corners.
Path riffEraserGlyph()
{
    // A tilted eraser block whose working corner sits at (9, 17).
    Path p;
    p.startNewSubPath (9.0f, 17.0f);
    p.lineTo (17.5f, 6.0f);
    p.lineTo (24.0f, 11.0f);
    p.lineTo (15.5f, 22.0f);
    p.closeSubPath();
    return p;
}

// The outline is built from offsets to the tip and takes 10.8 to the right and 17 downwards. To
// stay in the 26 x 26 box, x can be at most 15.2 and y at most 9.
Path riffPointerGlyph (float x, float y)
{
    // The usual arrow pointer with its tip at (x, y).
    Path p;
    p.startNewSubPath (x, y);
    p.lineTo (x, y + 15.0f);
    p.lineTo (x + 3.6f, y + 11.6f);
    p.lineTo (x + 6.2f, y + 17.0f);
    p.lineTo (x + 8.6f, y + 15.9f);
    p.lineTo (x + 6.0f, y + 10.7f);
    p.lineTo (x + 10.8f, y + 10.7f);
    p.closeSubPath();
    return p;
}

Path riffScissorsGlyph()
{
    // Open scissors: the blades cross near the middle and point up to the left, to (5, 6).
    Path blades;
    blades.startNewSubPath (5.0f, 6.0f);
    blades.lineTo (15.5f, 16.0f);
    blades.startNewSubPath (9.0f, 4.5f);
    blades.lineTo (13.0f, 17.5f);
    // The blades are bare lines and would have no area to fill, so they are stroked into outlines
    // first.
    Path p = riffStroke (blades, 1.8f);
    Path rings;
    rings.addEllipse (14.0f, 15.5f, 7.5f, 7.5f);
    rings.addEllipse (9.0f, 18.0f, 7.5f, 7.0f);
    // Stroking the ellipses keeps the finger holes open. The lower ring ends at y 25 and half the
    // stroke adds 0.9, which just stays inside the box.
    p.addPath (riffStroke (rings, 1.8f));
    return p;
}

Path riffGlueGlyph()
{
    // A glue tube whose nozzle ends at (7, 16), with a drop.
    Path p;
    // The three parts of the tube stack without a gap: the body ends at y 15, the collar runs from
    // 15 to 17 and the cone from 17 to 21.
    p.addRoundedRectangle (11.0f, 3.0f, 9.0f, 12.0f, 2.0f);
    p.addRectangle (13.0f, 15.0f, 5.0f, 2.0f);
    p.addTriangle (13.0f, 17.0f, 18.0f, 17.0f, 15.5f, 21.0f);
    Path drop;
    drop.startNewSubPath (7.0f, 16.0f);
    // The two curves leave the point of the drop and return to it, so the shape is closed by its
    // coordinates.
    drop.cubicTo (5.0f, 19.0f, 5.5f, 22.5f, 8.0f, 22.5f);
    drop.cubicTo (10.5f, 22.5f, 10.5f, 19.0f, 7.0f, 16.0f);
    p.addPath (drop);
    return p;
}

// With a stroke width of 2 the rounded caps add 1 to each arm, so the plus reaches r + 1 from its
// centre. The copy cursor's r of 3 gives a mark 8 wide on a badge 11 wide.
Path riffPlusGlyph (float cx, float cy, float r)
{
    Path bars;
    bars.startNewSubPath (cx - r, cy);
    bars.lineTo (cx + r, cy);
    bars.startNewSubPath (cx, cy - r);
    bars.lineTo (cx, cy + r);
    return riffStroke (bars, 2.0f);
}

/** A cursor: the glyph in light ivory with a dark rim, so it reads on the grid's
    dark lanes and on white notes alike. */
void riffCursor (Graphics& g, const Path& glyph, Colour fill = riffIvory)
{
    // The rim is stroked along the outline, half inside and half outside, and the fill at the end
    // covers the inner half. About 1.2 pixels remain visible round the glyph; filling first would
    // thin the glyph instead.
    g.setColour (juce::Colours::black.withAlpha (0.85f));
    g.strokePath (glyph, juce::PathStrokeType (2.4f, juce::PathStrokeType::mitered));
    g.setColour (juce::Colours::black.withAlpha (0.3f));
    g.fillPath (glyph, juce::AffineTransform::translation (1.0f, 1.0f));
    // The glyph is painted without a transform, one glyph unit to one unit of the Graphics, which
    // is why the cursor entries ignore their frame rectangle. The shading spans the whole box from
    // 0 to 26, so equal heights get equal shades in glyphs of the same colour.
    g.setGradientFill (juce::ColourGradient (fill.brighter (0.3f), 0.0f, 0.0f, fill.darker (0.25f), 0.0f, 26.0f, false));
    g.fillPath (glyph);
}

/** A menu icon: the glyph engraved in ivory (upper frame) or lit blue on a faint
    plate (lower frame). The glyph's 26 x 26 box is scaled into the frame. */
void riffIcon (Graphics& g, Rectangle<float> frame, int index, const Path& glyph)
{
    // The margin of 3 leaves a 26 x 26 box in a 32 x 32 frame, where the scale is exactly 1. Width
    // and height scale separately, so a frame that is not square stretches the glyph.
    const auto box = frame.reduced (3.0f);
    const auto t = juce::AffineTransform::scale (box.getWidth() / 26.0f, box.getHeight() / 26.0f)
                       .translated (box.getX(), box.getY());
    // Any index other than 1 gives the plain ivory picture.
    const bool lit = index == 1;

    if (lit)
    {
        g.setGradientFill (juce::ColourGradient (riffBlue.withAlpha (0.35f), 0.0f, frame.getY(), riffBlue.withAlpha (0.15f),
                                                 0.0f, frame.getBottom(), false));
        g.fillRoundedRectangle (frame.reduced (1.0f), 4.0f);
        g.setColour (riffBlue.withAlpha (0.8f));
        g.drawRoundedRectangle (frame.reduced (1.0f), 4.0f, 1.0f);
    }

    g.setColour (juce::Colours::black.withAlpha (0.55f));
    // The shift is appended after the scaling, so the shadow falls one unit of the frame below the
    // glyph whatever the icon's scale.
    g.fillPath (glyph, t.translated (0.0f, 1.0f));
    const auto top = lit ? riffBlue.brighter (0.6f) : riffIvory;
    const auto bottom = lit ? riffBlue : riffIvory.darker (0.35f);
    g.setGradientFill (juce::ColourGradient (top, 0.0f, box.getY(), bottom, 0.0f, box.getBottom(), false));
    g.fillPath (glyph, t);
}

Path riffCurvedArrow (bool forward)
{
    // Undo: an arc over the top from the right, ending on the left with the head
    // pointing down. Redo is its mirror image.
    constexpr float cx = 14.0f, cy = 15.0f, r = 7.5f;
    Path arc;
    // Angles count clockwise from the top. The arc starts at 2.1, about 120 degrees and so at the
    // lower right, and runs back over the top to the left, ending at (6.5, 15).
    arc.addCentredArc (cx, cy, r, r, 0.0f, 2.1f, -juce::MathConstants<float>::halfPi, true);
    Path p = riffStroke (arc, 2.8f);
    // The tip is at (6.5, 21.5) and the head is 7 long, so its base at y 14.5 just covers the end
    // of the arc.
    riffArrowHead (p, { cx - r, cy + 6.5f }, 0.0f, 1.0f, 7.0f);
    // Scaling by -1 and then shifting by 26 maps x to 26 - x, which mirrors the glyph within its
    // box: the tip moves from x 6.5 to 19.5.
    if (forward)
        p.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated (26.0f, 0.0f));
    return p;
}

// Only the outline is returned, so a sheet behind another shows through. The stroke adds 1 on each
// side: a sheet at (4, 3) of 12 x 15 covers x 3 to 17 and y 2 to 19.
Path riffSheet (float x, float y, float w, float h)
{
    Path p;
    p.addRoundedRectangle (x, y, w, h, 1.5f);
    return riffStroke (p, 2.0f);
}

// The numbers are those of the "riff-command-" names in addRiffGridArt, and both lists must change
// together. A number without a case, such as 9, gives an empty path, for which riffIcon draws no
// glyph, just the plate in the lit frame.
Path riffCommandGlyph (int command)
{
    Path p;
    switch (command)
    {
        case 1: return riffCurvedArrow (false);
        case 2: return riffCurvedArrow (true);
        case 3: return riffScissorsGlyph();
        case 4:
            p.addPath (riffSheet (4.0f, 3.0f, 12.0f, 15.0f));
            p.addPath (riffSheet (10.0f, 8.0f, 12.0f, 15.0f));
            return p;
        case 5:
            p.addPath (riffSheet (3.0f, 5.0f, 11.0f, 15.0f));
            p.addPath (riffPlusGlyph (19.0f, 12.5f, 4.0f));
            return p;
        case 6:
            p.addPath (riffSheet (5.0f, 5.0f, 16.0f, 18.0f));
            p.addRoundedRectangle (9.0f, 2.5f, 8.0f, 4.5f, 1.5f);
            {
                // The braces keep this path local to the case. Without them the later case labels
                // would jump past its construction, which C++ rejects.
                Path lines;
                for (float y : { 12.0f, 15.5f, 19.0f })
                {
                    lines.startNewSubPath (9.0f, y);
                    lines.lineTo (17.0f, y);
                }
                p.addPath (riffStroke (lines, 1.4f));
            }
            return p;
        case 7:
        {
            Path x;
            x.startNewSubPath (7.0f, 7.0f);
            x.lineTo (19.0f, 19.0f);
            x.startNewSubPath (19.0f, 7.0f);
            x.lineTo (7.0f, 19.0f);
            return riffStroke (x, 3.0f);
        }
        case 8:
        {
            // A bin.
            p.addRoundedRectangle (5.0f, 5.0f, 16.0f, 3.0f, 1.0f);
            p.addRectangle (11.0f, 3.0f, 4.0f, 2.0f);
            Path body;
            // The body starts at y 9.5 and its stroke reaches up to 8.5, which leaves a gap of 0.5
            // under the lid that ends at y 8. It tapers from 12 wide at the top to 9 at the
            // bottom.
            body.startNewSubPath (7.0f, 9.5f);
            body.lineTo (8.5f, 23.0f);
            body.lineTo (17.5f, 23.0f);
            body.lineTo (19.0f, 9.5f);
            body.closeSubPath();
            p.addPath (riffStroke (body, 2.0f));
            Path ribs;
            for (float x : { 11.0f, 15.0f })
            {
                ribs.startNewSubPath (x, 12.0f);
                ribs.lineTo (x, 20.5f);
            }
            p.addPath (riffStroke (ribs, 1.4f));
            return p;
        }
        case 10:
        {
            // A dashed frame round three notes.
            Path frame;
            frame.addRoundedRectangle (3.0f, 4.0f, 20.0f, 18.0f, 2.0f);
            const float dashes[] = { 3.0f, 2.0f };
            // The stroker puts its result in p, replacing what was there, so the dashes come
            // before the notes are added. The lengths alternate between drawn and skipped, 3 on
            // and 2 off, and their count must be even.
            juce::PathStrokeType (1.6f).createDashedStroke (p, frame, dashes, 2);
            p.addRoundedRectangle (6.0f, 8.0f, 7.0f, 3.5f, 1.7f);
            p.addRoundedRectangle (13.0f, 12.0f, 7.0f, 3.5f, 1.7f);
            p.addRoundedRectangle (8.0f, 16.0f, 9.0f, 3.5f, 1.7f);
            return p;
        }
        default: return p;
    }
}

// Shares its shapes with the cursors, so a change to a glyph shows in both. The numbers are those
// of the "riff-tool-" names; 4 and 5 have no case and give an empty path.
Path riffToolGlyph (int tool)
{
    switch (tool)
    {
        case 0: return riffPointerGlyph (8.0f, 4.0f);
        case 1: return riffMoveGlyph();
        case 2: return riffPencilGlyph();
        case 3: return riffEraserGlyph();
        case 6: return riffScissorsGlyph();
        case 7: return riffGlueGlyph();
        default: return {};
    }
}

/** An articulation mark: a small tag with its short name. */
void riffTag (Graphics& g, Rectangle<float> r, const juce::String& text, Colour c)
{
    // The inset of 0.5 leaves room for the outer half of the 0.8 outline, which would otherwise be
    // cut off at the frame's edge.
    auto tag = r.reduced (0.5f);
    g.setGradientFill (juce::ColourGradient (c.brighter (0.35f), 0.0f, tag.getY(), c.darker (0.3f), 0.0f, tag.getBottom(), false));
    g.fillRoundedRectangle (tag, 3.0f);
    g.setColour (c.darker (0.7f));
    g.drawRoundedRectangle (tag, 3.0f, 0.8f);
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    // The row is a whole pixel, one below the tag's truncated top. The highlight stops 2 short of
    // each side to keep clear of the rounded corners.
    g.drawHorizontalLine ((int) tag.getY() + 1, tag.getX() + 2.0f, tag.getRight() - 2.0f);
    // Four letters or more get the smaller size. Of the texts registered below, that applies to
    // "Slap".
    g.setFont (juce::Font ("DejaVu Sans Condensed", text.length() > 3 ? 7.5f : 8.5f, juce::Font::bold));
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawText (text, tag.translated (0.0f, 0.6f), juce::Justification::centred, false);
    g.setColour (juce::Colours::white);
    g.drawText (text, tag, juce::Justification::centred, false);
}

// Draws in the frame's own coordinates, without the glyph box and its scaling. The dark line goes
// first and is 1 wider, so it shows as an edge of 0.5 on both sides.
void riffMarkLine (Graphics& g, const Path& p, float width = 1.4f)
{
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.strokePath (p, juce::PathStrokeType (width + 1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (riffIvory);
    g.strokePath (p, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

// Nothing is painted here: each entry is a function that builds its glyph and draws it when called
// with a frame rectangle and a frame index. Assigning a name that the map already holds replaces
// that entry.
void addRiffGridArt (std::map<juce::String, ImageArtFunction>& m)
{
    m["riff-cursor-move"] = [] (Graphics& g, Rectangle<float>, int, int) { riffCursor (g, riffMoveGlyph()); };
    m["riff-cursor-draw"] = [] (Graphics& g, Rectangle<float>, int, int) {
        riffCursor (g, riffPencilGlyph(), Colour (0xfff3c64a));
        // The graphite tip.
        Path tip;
        tip.addTriangle (7.0f, 20.0f, 8.6f, 14.6f, 12.4f, 18.4f);
        g.setColour (Colour (0xff3a3a3a));
        g.fillPath (tip);
    };
    m["riff-cursor-erase"] = [] (Graphics& g, Rectangle<float>, int, int) {
        riffCursor (g, riffEraserGlyph(), Colour (0xffef8fa2));
        Path band;
        band.startNewSubPath (13.2f, 11.5f);
        band.lineTo (19.8f, 16.5f);
        g.setColour (juce::Colours::white.withAlpha (0.8f));
        g.strokePath (band, juce::PathStrokeType (1.5f));
    };
    m["riff-cursor-copy-move"] = [] (Graphics& g, Rectangle<float>, int, int) {
        riffCursor (g, riffPointerGlyph (7.0f, 6.0f));
        g.setColour (Colour (0xff1d8a3a));
        // The badge is drawn after the pointer because it covers the pointer's tail. It spans 14
        // to 25 both ways, which puts its centre at 19.5, where the plus is placed.
        g.fillEllipse (14.0f, 14.0f, 11.0f, 11.0f);
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.drawEllipse (14.0f, 14.0f, 11.0f, 11.0f, 1.0f);
        g.setColour (juce::Colours::white);
        g.fillPath (riffPlusGlyph (19.5f, 19.5f, 3.0f));
    };
    m["riff-cursor-split"] = [] (Graphics& g, Rectangle<float>, int, int) { riffCursor (g, riffScissorsGlyph()); };
    m["riff-cursor-glue"] = [] (Graphics& g, Rectangle<float>, int, int) { riffCursor (g, riffGlueGlyph(), Colour (0xfff0e6a0)); };

    // The number is captured by value because the stored function outlives the loop. Each number
    // listed needs a case in riffToolGlyph.
    for (int tool : { 0, 1, 2, 3, 6, 7 })
        m["riff-tool-" + juce::String (tool)] = [tool] (Graphics& g, Rectangle<float> r, int f, int) {
            riffIcon (g, r, f, riffToolGlyph (tool));
        };
    for (int command : { 1, 2, 3, 4, 5, 6, 7, 8, 10 })
        m["riff-command-" + juce::String (command)] = [command] (Graphics& g, Rectangle<float> r, int f, int) {
            riffIcon (g, r, f, riffCommandGlyph (command));
        };

    // The pointers refer to string literals, which live as long as the program, so a copy of a Tag
    // held by a stored function stays valid.
    struct Tag
    {
        const char* art;
        const char* text;
        juce::uint32 colour;
    };
    static const Tag tags[] = { { "riff-mark-nh", "NH", 0xff3d8fd6 },   { "riff-mark-pm", "PM", 0xffc4572e },
                                { "riff-mark-si", "SI", 0xff8a5cc8 },   { "riff-mark-sta", "STA", 0xff3a9e6e },
                                { "riff-mark-slap", "Slap", 0xffc8902a }, { "riff-mark-pop", "Pop", 0xffcc4a8a },
                                { "riff-mark-tap", "Tap", 0xff2f9fa8 }, { "riff-mark-ah", "AH", 0xff5a6fd0 },
                                { "riff-mark-sg", "SG", 0xff7b8a3a },   { "riff-mark-str", "Str", 0xff9a6a4a } };
    for (const auto& tag : tags)
        m[tag.art] = [tag] (Graphics& g, Rectangle<float> r, int, int) { riffTag (g, r, tag.text, Colour (tag.colour)); };

    // Legato marks (16 x 11): a slide, a hammer-on's slur, a slide out.
    m["riff-legato-slide"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        Path p;
        p.startNewSubPath (r.getX() + 2.0f, r.getBottom() - 2.5f);
        p.lineTo (r.getRight() - 3.0f, r.getY() + 2.5f);
        riffMarkLine (g, p);
        Path head;
        // In the 16 x 11 frame the tip is at (14.5, 1.5) and the base centre at (11.3, 3.9), so
        // the line's end at (13, 2.5) is hidden inside the head.
        riffArrowHead (head, { r.getRight() - 1.5f, r.getY() + 1.5f }, 1.0f, -0.75f, 4.0f);
        g.setColour (riffIvory);
        g.fillPath (head);
    };
    m["riff-legato-hammer"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        Path p;
        p.startNewSubPath (r.getX() + 2.0f, r.getBottom() - 2.0f);
        // The control point lies above the frame but the curve rises just half the way to it. In a
        // frame 11 high it goes from y 9 towards -2.5 and peaks at 3.25.
        p.quadraticTo (r.getCentreX(), r.getY() - 2.5f, r.getRight() - 2.0f, r.getBottom() - 2.0f);
        riffMarkLine (g, p);
    };
    m["riff-legato-out"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        Path p;
        // The slide's mark turned upside down: the same insets, with top and bottom exchanged.
        p.startNewSubPath (r.getX() + 2.0f, r.getY() + 2.5f);
        p.lineTo (r.getRight() - 3.0f, r.getBottom() - 2.5f);
        riffMarkLine (g, p);
        Path head;
        riffArrowHead (head, { r.getRight() - 1.5f, r.getBottom() - 1.5f }, 1.0f, 0.75f, 4.0f);
        g.setColour (riffIvory);
        g.fillPath (head);
    };

    // Bend marks (10 x 10): bend up, bend and release, release.
    m["riff-bend-up"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        Path p;
        p.startNewSubPath (r.getX() + 1.0f, r.getBottom() - 1.5f);
        // The control point is level with the start and directly below the end, so the curve
        // leaves flat and arrives upright, in line with the arrow head.
        p.quadraticTo (r.getRight() - 3.0f, r.getBottom() - 1.5f, r.getRight() - 3.0f, r.getY() + 3.0f);
        riffMarkLine (g, p, 1.2f);
        Path head;
        riffArrowHead (head, { r.getRight() - 3.0f, r.getY() + 0.5f }, 0.0f, -1.0f, 3.0f);
        g.setColour (riffIvory);
        g.fillPath (head);
    };
    m["riff-bend-release"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        Path p;
        p.startNewSubPath (r.getX() + 1.0f, r.getBottom() - 1.5f);
        p.quadraticTo (r.getCentreX(), r.getY() - 3.0f, r.getRight() - 1.0f, r.getBottom() - 1.5f);
        riffMarkLine (g, p, 1.2f);
    };
    m["riff-bend-down"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        Path p;
        p.startNewSubPath (r.getX() + 1.0f, r.getY() + 1.5f);
        p.quadraticTo (r.getRight() - 3.0f, r.getY() + 1.5f, r.getRight() - 3.0f, r.getBottom() - 3.0f);
        riffMarkLine (g, p, 1.2f);
        Path head;
        riffArrowHead (head, { r.getRight() - 3.0f, r.getBottom() - 0.5f }, 0.0f, 1.0f, 3.0f);
        g.setColour (riffIvory);
        g.fillPath (head);
    };
    m["riff-vibrato"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        Path p;
        const float mid = r.getCentreY();
        p.startNewSubPath (r.getX() + 1.5f, mid);
        // Draws whole waves of 6, each an upper and a lower half, for as long as the next one
        // starts left of the margin. A frame 20 wide gets three, from 1.5 to 19.5. Each half
        // swings 1.75 from the middle, half the control point's 3.5.
        for (float x = r.getX() + 1.5f; x < r.getRight() - 2.0f; x += 6.0f)
        {
            p.quadraticTo (x + 1.5f, mid - 3.5f, x + 3.0f, mid);
            p.quadraticTo (x + 4.5f, mid + 3.5f, x + 6.0f, mid);
        }
        riffMarkLine (g, p, 1.3f);
    };

    // Lane strips (1088 x 1): a faint groove under the strings and the chord lane's rail.
    m["riff-strip-separator"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        g.setGradientFill (juce::ColourGradient (Colour (0x30ffffff), r.getX(), 0.0f, Colour (0x30ffffff), r.getRight(), 0.0f, false));
        auto fill = juce::ColourGradient (Colour (0x10ffffff), r.getX(), 0.0f, Colour (0x10ffffff), r.getRight(), 0.0f, false);
        // The ends have an alpha of 0x10 and the middle 0x48, so the line is brightest halfway and
        // stays faintly visible at both ends.
        fill.addColour (0.5, Colour (0x48ffffff));
        g.setGradientFill (fill);
        g.fillRect (r);
    };
    m["riff-strip-chord"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        auto fill = juce::ColourGradient (riffBlue.withAlpha (0.15f), r.getX(), 0.0f, riffBlue.withAlpha (0.15f), r.getRight(), 0.0f, false);
        fill.addColour (0.5, riffBlue.withAlpha (0.45f));
        g.setGradientFill (fill);
        g.fillRect (r);
    };
}
