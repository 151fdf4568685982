/*
 * Registers drawing callbacks under string keys in a map supplied by the caller, each painting one
 * picture into the rectangle and frame number it is given. addEditorArt is the only way in; the
 * drawing functions are private to this source and run when a stored callback is invoked. Every
 * picture is built back to front, so the order of the fills decides what stays visible. The large
 * pictures use fixed window pixels and take little more than width or right edge from the
 * rectangle, so they expect an origin at 0, 0. The neck tables are shared by the wires, inlays and
 * strings, which keeps those aligned.
 */
#include "ImageArt.h"

// The plug-in window: its background with the guitar neck and body, the
// overlay drawn over it, the headstock, the tuner pegs, the page tabs and the
// small header parts.

namespace
{
using juce::Colour;
using juce::Graphics;
using juce::Rectangle;

// Shared highlight colour: the border of a lit raised plate, the bar under a selected tab and the
// string marker all take it from here.
const Colour accent (0xff00a0e0);

// Column edges and string boundaries of the neck in window pixels; the
// editor's fret tables hold the same numbers.
const int columnLeft[23] = { 214, 256, 303, 346, 386, 422, 460, 494, 526, 556, 584, 611,
                             636, 660, 683, 704, 724, 743, 761, 778, 794, 809, 823 };
// Both tables are indexed by fret, with index 0 for the column left of the nut. columnRight[c - 1]
// has to stay below columnLeft[c], because the fret wire is drawn in the middle of that gap.
const int columnRight[23] = { 247, 299, 342, 382, 420, 456, 490, 522, 552, 580, 607, 632,
                              656, 679, 700, 720, 739, 757, 774, 790, 805, 819, 833 };
const int neckTop[2] = { 184, 173 };    // top edge at the nut and at the last fret
const int neckBottom[2] = { 239, 246 }; // bottom edge at the nut and at the last fret

// Does not clamp t, so a t outside 0 to 1 runs past a or b; edgeAt limits it before calling.
float lerp (float a, float b, float t) { return a + (b - a) * t; }

// Gives the y of a neck edge at any x by a straight line between the two table entries. Left of
// 250 and right of 833 the end values hold. For neckTop, x = 541.5 gives t = 0.5 and so y = 178.5.
float edgeAt (const int (&edge)[2], float x)
{
    const float t = juce::jlimit (0.0f, 1.0f, (x - 250.0f) / (833.0f - 250.0f));
    return lerp ((float) edge[0], (float) edge[1], t);
}

/** A fine horizontal grain over a rectangle: a brushed-metal or wood look. */
void grain (Graphics& g, Rectangle<float> r, Colour c, float alpha, int seed)
{
    // The fixed seed makes the pattern repeat exactly on every run. Each row draws three numbers
    // in a set order (opacity, start, length), so adding or moving a nextFloat call changes the
    // whole texture.
    juce::Random rng (seed);
    for (float y = r.getY(); y < r.getBottom(); y += 1.0f)
    {
        g.setColour (c.withAlpha (alpha * rng.nextFloat()));
        const float x0 = r.getX() + rng.nextFloat() * r.getWidth() * 0.3f;
        // A row starts within the first 30% of the width and is 40% to 100% of it long, so it can
        // end up to 30% beyond the right edge. Callers filling a shape must therefore set a clip
        // first, as the neck and the headstock do.
        g.drawHorizontalLine ((int) y, x0, x0 + r.getWidth() * (0.4f + 0.6f * rng.nextFloat()));
    }
}

// Paints a button-like plate: shadow, body, top highlight, border. The shadow reaches one pixel
// below r, so the caller has to leave that room; tabArt does so by passing a rectangle reduced by
// one.
void raised (Graphics& g, Rectangle<float> r, float corner, Colour base, bool lit)
{
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRoundedRectangle (r.translated (0.0f, 1.0f), corner);
    // Moves the edges to half pixels so the one pixel border stays inside the original rectangle,
    // and lifts the bottom a further half pixel to leave more of the shadow showing.
    r = r.reduced (0.5f).withTrimmedBottom (0.5f);
    g.setGradientFill (juce::ColourGradient (base.brighter (lit ? 0.2f : 0.35f), 0.0f, r.getY(), base.darker (0.4f), 0.0f,
                                             r.getBottom(), false));
    g.fillRoundedRectangle (r, corner);
    g.setColour (juce::Colours::white.withAlpha (0.25f));
    // The highlight stops one corner radius short of either side, otherwise its ends would stick
    // out past the rounded corners.
    g.drawLine (r.getX() + corner, r.getY() + 1.0f, r.getRight() - corner, r.getY() + 1.0f, 1.0f);
    g.setColour (lit ? accent : base.darker (0.9f));
    g.drawRoundedRectangle (r, corner, 1.0f);
}

// Paints the full window from the back forwards, in horizontal bands: header 0 to 48, two seam
// lines at 48 and 49, instrument area 50 to 289, page 290 to 580. Only the widths and the cabinet
// gradient follow r, so moving a band means changing its neighbours by hand.
void editorBackground (Graphics& g, Rectangle<float> r)
{
    // The cabinet: near black, lighter towards the top.
    g.setGradientFill (juce::ColourGradient (Colour (0xff26272b), 0.0f, 0.0f, Colour (0xff0d0d0f), 0.0f, r.getBottom(), false));
    g.fillRect (r);

    // Header plate behind the tabs and the header bar.
    auto bar = Rectangle<float> (0.0f, 0.0f, r.getWidth(), 48.0f);
    g.setGradientFill (juce::ColourGradient (Colour (0xff3a3b40), 0.0f, 0.0f, Colour (0xff202125), 0.0f, 48.0f, false));
    g.fillRect (bar);
    grain (g, bar, juce::Colours::white, 0.05f, 11);
    g.setColour (juce::Colours::black);
    g.drawHorizontalLine (48, 0.0f, r.getWidth());
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    g.drawHorizontalLine (49, 0.0f, r.getWidth());

    // The instrument area: a dark stage with a soft light from above the neck.
    auto stage = Rectangle<float> (0.0f, 50.0f, r.getWidth(), 239.0f);
    // The last argument makes the gradient radial: centre at 640, 120 and a radius of 300, the
    // distance to the second point at 640, 420. Beyond that radius the dark end colour continues.
    g.setGradientFill (juce::ColourGradient (Colour (0xff2b2420), 640.0f, 120.0f, Colour (0xff0f0e0e), 640.0f, 420.0f, true));
    g.fillRect (stage);

    // Guitar body beyond the last fret: a sunburst slab with its horn.
    juce::Path body;
    // The slab begins at x = 820 while the neck runs to 840, so the neck, painted later, covers
    // the joint by 20 pixels.
    body.startNewSubPath (820.0f, 160.0f);
    body.cubicTo (860.0f, 130.0f, 900.0f, 150.0f, 950.0f, 138.0f);
    body.cubicTo (1040.0f, 118.0f, 1110.0f, 130.0f, 1110.0f, 210.0f);
    body.cubicTo (1110.0f, 285.0f, 1040.0f, 292.0f, 950.0f, 282.0f);
    body.cubicTo (900.0f, 276.0f, 860.0f, 290.0f, 820.0f, 262.0f);
    body.closeSubPath();
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillPath (body, juce::AffineTransform::translation (0.0f, 3.0f));
    g.setGradientFill (juce::ColourGradient (Colour (0xffe0a040), 980.0f, 210.0f, Colour (0xff2a0e04), 1110.0f, 130.0f, true));
    g.fillPath (body);
    g.setColour (Colour (0xfff2e8d4));
    g.strokePath (body, juce::PathStrokeType (2.0f));

    // Pickups and bridge on the body.
    for (float x : { 880.0f, 975.0f })
    {
        auto pickup = Rectangle<float> (x, 170.0f, 30.0f, 82.0f);
        g.setColour (Colour (0xfff0ead8));
        g.fillRoundedRectangle (pickup.expanded (3.0f), 4.0f);
        g.setGradientFill (juce::ColourGradient (Colour (0xff3a3a3e), x, 170.0f, Colour (0xff101012), x + 30.0f, 252.0f, false));
        g.fillRoundedRectangle (pickup, 3.0f);
        for (int s = 0; s < 6; ++s)
            for (float dx : { 9.0f, 21.0f })
            {
                // Pole rows lie at 181, 193 and so on to 241, the same formula as yBody, the
                // strings' bridge end. Change the two together or the poles drift away from the
                // strings.
                const float y = 181.0f + (float) s * 12.0f;
                g.setGradientFill (juce::ColourGradient (Colour (0xffe0e0e0), x + dx - 2.0f, y - 2.0f, Colour (0xff505050), x + dx + 2.0f, y + 2.0f, false));
                g.fillEllipse (x + dx - 2.5f, y - 2.5f, 5.0f, 5.0f);
            }
    }
    auto bridge = Rectangle<float> (1048.0f, 168.0f, 20.0f, 86.0f);
    g.setGradientFill (juce::ColourGradient (Colour (0xffd8d8d8), 1048.0f, 168.0f, Colour (0xff606060), 1068.0f, 254.0f, false));
    g.fillRoundedRectangle (bridge, 3.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (bridge, 3.0f, 1.0f);

    // The neck: rosewood between the nut and the body, widening to the body.
    juce::Path neck;
    // The outline lies one pixel outside the table edges, so the wires, which end on those edges,
    // stay within the wood.
    neck.startNewSubPath (248.0f, (float) neckTop[0] - 1.0f);
    neck.lineTo (840.0f, (float) neckTop[1] - 1.0f);
    neck.lineTo (840.0f, (float) neckBottom[1] + 1.0f);
    neck.lineTo (248.0f, (float) neckBottom[0] + 1.0f);
    neck.closeSubPath();
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.fillPath (neck, juce::AffineTransform::translation (0.0f, 3.0f));
    g.setGradientFill (juce::ColourGradient (Colour (0xff4a2a18), 0.0f, 172.0f, Colour (0xff22120a), 0.0f, 248.0f, false));
    g.fillPath (neck);
    {
        // The clip to the neck outline lasts only until this block closes. Without the saved
        // state, everything painted afterwards would be cut to the neck too.
        Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (neck);
        grain (g, Rectangle<float> (248.0f, 170.0f, 592.0f, 80.0f), Colour (0xff0a0402), 0.35f, 23);
    }
    g.setColour (Colour (0xffe8dcc0));
    g.drawLine (248.0f, (float) neckTop[0] - 1.0f, 840.0f, (float) neckTop[1] - 1.0f, 1.5f);
    g.drawLine (248.0f, (float) neckBottom[0] + 1.0f, 840.0f, (float) neckBottom[1] + 1.0f, 1.5f);

    // Inlays between the frets, a double one at the twelfth.
    for (int fret : { 3, 5, 7, 9, 12, 15, 17, 19, 21 })
    {
        // Centre of the fret's column: for fret 3, (346 + 382) / 2 = 364. The height comes from
        // both edges at that x, so the dots follow the taper of the neck.
        const float x = ((float) columnLeft[fret] + (float) columnRight[fret]) * 0.5f;
        const float mid = (edgeAt (neckTop, x) + edgeAt (neckBottom, x)) * 0.5f;
        // Columns narrow towards the body, from 36 pixels at fret 3 to 10 at fret 21, so the dots
        // shrink from the twelfth fret on.
        const float d = fret < 12 ? 9.0f : 7.0f;
        g.setGradientFill (juce::ColourGradient (Colour (0xfffaf6ec), x - 2.0f, mid - 3.0f, Colour (0xffb8b0a0), x + 3.0f, mid + 3.0f, false));
        if (fret == 12)
        {
            g.fillEllipse (x - d * 0.5f, mid - 16.0f - d * 0.5f, d, d);
            g.fillEllipse (x - d * 0.5f, mid + 16.0f - d * 0.5f, d, d);
        }
        else
            g.fillEllipse (x - d * 0.5f, mid - d * 0.5f, d, d);
    }

    // Nut and frets.
    g.setGradientFill (juce::ColourGradient (Colour (0xfff8f2e0), 249.0f, 0.0f, Colour (0xffb0a890), 254.0f, 0.0f, false));
    g.fillRect (249.0f, (float) neckTop[0] - 2.0f, 5.0f, (float) (neckBottom[0] - neckTop[0]) + 4.0f);
    for (int c = 1; c < 23; ++c)
    {
        // Wire c stands between columns c - 1 and c: for c = 2, (299 + 303) / 2 = 301. The first
        // would fall at 251.5, in the middle of the nut; the extra 2 moves it to 253.5, against
        // the nut's right side. The loop starts at 1 because column 0 has nothing to its left.
        const float x = ((float) columnRight[c - 1] + (float) columnLeft[c]) * 0.5f + (c == 1 ? 2.0f : 0.0f);
        const float top = edgeAt (neckTop, x), bottom = edgeAt (neckBottom, x);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.drawLine (x + 1.5f, top, x + 1.5f, bottom, 1.0f);
        g.setGradientFill (juce::ColourGradient (Colour (0xfff0f0f0), x - 1.0f, 0.0f, Colour (0xff808080), x + 1.0f, 0.0f, false));
        g.fillRect (x - 1.0f, top, 2.0f, bottom - top);
    }
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    // Darkens the strip of neck between the right edge of the last column, 833, and the end of the
    // wood at 840.
    g.fillRect (833.0f, (float) neckTop[1] - 1.0f, 7.0f, (float) (neckBottom[1] - neckTop[1]) + 2.0f);

    // The six strings from the nut to the bridge, thicker towards the bottom.
    for (int s = 0; s < 6; ++s)
    {
        // Splits the nut into six equal lanes and takes the middle of each: the first string is at
        // about 188.6 and the last at about 234.4. The spacing of roughly 9.2 pixels opens to 12
        // at the bridge, so the strings fan out.
        const float yNut = lerp ((float) neckTop[0], (float) neckBottom[0], ((float) s + 0.5f) / 6.0f);
        const float yBody = 181.0f + (float) s * 12.0f;
        const float width = 0.8f + 0.3f * (float) s;
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        // The left end lies on the nut (249 to 254) and the right end on the bridge (1048 to
        // 1068), so both have to be painted before this loop. The width grows from 0.8 to 2.3.
        g.drawLine (251.0f, yNut + 1.5f, 1060.0f, yBody + 1.5f, width);
        g.setColour (s < 2 ? Colour (0xffe4e4e4) : Colour (0xffd8c8a0));
        g.drawLine (251.0f, yNut, 1060.0f, yBody, width);
    }

    // The right-hand plate that carries the pick-attack knobs and the picture.
    // The HUMAN knob (y 20 to 61) and its value sit up in the header bar, so
    // the plate rises into the bar and frames both knobs, their captions and
    // the whole picture (y 49 to 86).
    auto plate = Rectangle<float> (1092.0f, 14.0f, 150.0f, 124.0f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRoundedRectangle (plate.translated (0.0f, 2.0f), 6.0f);
    g.setGradientFill (juce::ColourGradient (Colour (0xff34353a), 0.0f, plate.getY(), Colour (0xff18191c), 0.0f, plate.getBottom(), false));
    g.fillRoundedRectangle (plate, 6.0f);
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.drawRoundedRectangle (plate, 6.0f, 1.0f);

    // The page area below the header.
    auto page = Rectangle<float> (0.0f, 290.0f, r.getWidth(), 290.0f);
    g.setGradientFill (juce::ColourGradient (Colour (0xff1e1f22), 0.0f, 290.0f, Colour (0xff101012), 0.0f, 580.0f, false));
    g.fillRect (page);
    grain (g, page, juce::Colours::white, 0.025f, 31);
    g.setColour (juce::Colours::black);
    // Closes the one pixel row left between the instrument area, which ends at 289, and the page,
    // which starts at 290.
    g.drawHorizontalLine (289, 0.0f, r.getWidth());
}

// Paints only text, translucent shades and a faint line, leaving the rest of the picture untouched
// so that whatever lies beneath shows through.
void editorOverlay (Graphics& g, Rectangle<float> r)
{
    // Light from above along the header's top edge.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.10f), 0.0f, 0.0f, juce::Colours::transparentWhite, 0.0f, 24.0f, false));
    g.fillRect (0.0f, 0.0f, r.getWidth(), 24.0f);

    // Engraved name on the header bar, right of the tabs.
    g.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 22.0f, juce::Font::bold));
    const auto nameArea = Rectangle<float> (800.0f, 10.0f, 280.0f, 30.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    // A dark copy one pixel lower, then the light text on top, gives the engraved look. Right
    // justification fixes the end of the text at x = 1080, 12 pixels before the plate at 1092, so
    // a longer name grows to the left.
    g.drawText ("NORVIK  ORVO", nameArea.translated (0.0f, 1.0f), juce::Justification::centredRight);
    g.setColour (Colour (0xffd0d4da));
    g.drawText ("NORVIK  ORVO", nameArea, juce::Justification::centredRight);

    // Captions of the right-hand plate.
    g.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 10.0f, juce::Font::bold));
    g.setColour (Colour (0xffa8acb2));
    // Both captions are placed in window pixels inside the plate that editorBackground paints, so
    // moving the plate means moving them as well.
    g.drawText ("ATTACK", Rectangle<float> (1104.0f, 118.0f, 48.0f, 12.0f), juce::Justification::centredLeft);
    g.drawText ("HUMAN", Rectangle<float> (1108.0f, 40.0f, 42.0f, 12.0f), juce::Justification::centredLeft);

    // A frame line round the page area and a shade under the header.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.55f), 0.0f, 290.0f, juce::Colours::transparentBlack, 0.0f, 302.0f, false));
    g.fillRect (0.0f, 290.0f, r.getWidth(), 12.0f);
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.drawHorizontalLine (290, 0.0f, r.getWidth());
}

// The left end, the posts and all heights are fixed numbers; only the nut side follows r's right
// edge. The rectangle must therefore be wide enough to leave room beyond the last post at x = 139.
void headstock (Graphics& g, Rectangle<float> r)
{
    juce::Path shape;
    shape.startNewSubPath (r.getRight(), 18.0f);
    shape.lineTo (r.getRight() - 20.0f, 16.0f);
    shape.cubicTo (120.0f, 10.0f, 40.0f, 4.0f, 8.0f, 14.0f);
    shape.cubicTo (0.0f, 30.0f, 0.0f, 70.0f, 8.0f, 88.0f);
    shape.cubicTo (40.0f, 97.0f, 120.0f, 92.0f, r.getRight() - 20.0f, 84.0f);
    shape.lineTo (r.getRight(), 77.0f);
    shape.closeSubPath();
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillPath (shape, juce::AffineTransform::translation (0.0f, 3.0f));
    g.setGradientFill (juce::ColourGradient (Colour (0xff3a1e10), 0.0f, 0.0f, Colour (0xff180c06), 0.0f, r.getBottom(), false));
    g.fillPath (shape);
    {
        Graphics::ScopedSaveState save (g);
        // Keeps the grain within the curved outline; the saved state lifts the clip again before
        // the outline is stroked, which would otherwise lose its outer half.
        g.reduceClipRegion (shape);
        grain (g, r, Colour (0xff000000), 0.3f, 5);
    }
    g.setColour (Colour (0xffe8dcc0));
    g.strokePath (shape, juce::PathStrokeType (1.5f));

    // Posts (three above, three below) and the strings from them to the nut.
    const float postX[3] = { 53.0f, 96.0f, 139.0f };
    for (int i = 0; i < 6; ++i)
    {
        const bool upper = i >= 3;
        const float x = postX[i % 3];
        const float y = upper ? 26.0f : 74.0f;
        // The post nearest the nut takes the outermost string on its side: i = 5 at x = 139 gets
        // index 5 and i = 2 gets index 0. Strings from farther posts run inside it, so none cross.
        const int stringIndex = upper ? 3 + (i - 3) : 2 - i; // upper posts carry the three high strings
        // Index 5 lands in the top lane at about 23.6 and index 0 in the bottom one at about 69.4.
        // The 55 equals the neck height at the nut, neckBottom[0] - neckTop[0], and has to follow
        // it if that changes.
        const float nutY = 19.0f + ((float) (5 - stringIndex) + 0.5f) * 55.0f / 6.0f;
        g.setColour (Colour (0xffd8d0b8));
        g.drawLine (x, y, r.getRight(), nutY, 0.8f + 0.3f * (float) stringIndex);
        g.setGradientFill (juce::ColourGradient (Colour (0xfff4f4f4), x - 4.0f, y - 4.0f, Colour (0xff5a5a5a), x + 4.0f, y + 4.0f, false));
        g.fillEllipse (x - 5.0f, y - 5.0f, 10.0f, 10.0f);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.drawEllipse (x - 5.0f, y - 5.0f, 10.0f, 10.0f, 1.0f);
    }
}

/** A tuner key seen from the side of the headstock, turned by the frame. */
void tunerPeg (Graphics& g, Rectangle<float> r, int frame, int frames)
{
    const auto c = r.getCentre();
    // Turns from -0.7 radians at frame 0 to upright at the last frame; with five frames, frame 2
    // gives -0.35. jmax avoids a division by zero when there is a single frame.
    const float angle = -0.7f + 0.35f * (float) frame * 2.0f / (float) juce::jmax (1, frames - 1);
    juce::Path key;
    key.addRoundedRectangle (c.x - 7.0f, c.y - 15.0f, 14.0f, 22.0f, 6.0f);
    // The stem starts one pixel above the lower end of the head, so the two shapes join without a
    // gap.
    key.addRectangle (c.x - 2.5f, c.y + 6.0f, 5.0f, 10.0f);
    const auto turn = juce::AffineTransform::rotation (angle, c.x, c.y);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // The offset is applied after the rotation, so the shadow falls straight down at every angle.
    // The gradient below is likewise not rotated, which keeps the light in place while the key
    // turns.
    g.fillPath (key, turn.translated (0.0f, 1.5f));
    g.setGradientFill (juce::ColourGradient (Colour (0xfff6f6f6), c.x - 6.0f, c.y - 14.0f, Colour (0xff6a6a6a), c.x + 6.0f, c.y + 14.0f, false));
    g.fillPath (key, turn);
    g.setColour (Colour (0xff303030));
    g.strokePath (key, juce::PathStrokeType (0.8f), turn);
}

// Builds the symbol as an outline meant to be filled, since tabArt only calls fillPath on it. Some
// parts scale with r and others have fixed pixel sizes, so a much smaller or larger tab changes
// the proportions. An unknown kind gets the waveform.
juce::Path tabGlyph (const juce::String& kind, Rectangle<float> r)
{
    juce::Path p;
    // The larger margin at the bottom leaves room for the bar that marks a selected tab. A 32 by
    // 32 tab leaves 18 by 16 for the symbol.
    const auto b = r.reduced (7.0f).withTrimmedBottom (2.0f);
    if (kind == "main") // three keys of a keyboard
    {
        for (int i = 0; i < 3; ++i)
            p.addRectangle (b.getX() + (float) i * b.getWidth() / 3.0f, b.getY(), b.getWidth() / 3.0f - 1.0f, b.getHeight());
    }
    else if (kind == "strum") // two down strokes
    {
        for (float dx : { 0.3f, 0.7f })
        {
            const float x = b.getX() + b.getWidth() * dx;
            p.addRectangle (x - 1.0f, b.getY(), 2.0f, b.getHeight() - 4.0f);
            // The arrow head begins one pixel above the end of its shaft, so they overlap rather
            // than leave a gap.
            p.addTriangle (x - 3.5f, b.getBottom() - 5.0f, x + 3.5f, b.getBottom() - 5.0f, x, b.getBottom());
        }
    }
    else if (kind == "riff") // a pair of eighth notes
    {
        p.addEllipse (b.getX(), b.getBottom() - 4.0f, 5.0f, 4.0f);
        p.addEllipse (b.getRight() - 5.0f, b.getBottom() - 5.0f, 5.0f, 4.0f);
        p.addRectangle (b.getX() + 4.0f, b.getY() + 1.0f, 1.3f, b.getHeight() - 3.0f);
        p.addRectangle (b.getRight() - 1.3f, b.getY(), 1.3f, b.getHeight() - 4.0f);
        // The beam slants up by one pixel because the right note sits one pixel higher than the
        // left; its corners meet the tops of the two stems.
        p.addQuadrilateral (b.getX() + 4.0f, b.getY() + 1.0f, b.getRight(), b.getY(), b.getRight(), b.getY() + 3.0f,
                            b.getX() + 4.0f, b.getY() + 4.0f);
    }
    else if (kind == "tab") // tab lines with fret numbers
    {
        for (int i = 0; i < 4; ++i)
            p.addRectangle (b.getX(), b.getY() + (float) i * b.getHeight() / 3.0f, b.getWidth(), 1.0f);
        // The dots are 4 pixels high and shifted up by 2, which centres them on the second and
        // third lines.
        p.addEllipse (b.getX() + 3.0f, b.getY() + b.getHeight() / 3.0f - 2.0f, 4.0f, 4.0f);
        p.addEllipse (b.getRight() - 7.0f, b.getY() + b.getHeight() * 2.0f / 3.0f - 2.0f, 4.0f, 4.0f);
    }
    else if (kind == "amp") // a cabinet with a speaker
    {
        p.addRectangle (b);
        p.addEllipse (b.getCentreX() - 4.0f, b.getCentreY() - 3.0f, 8.0f, 8.0f);
        // Switches to the even-odd rule, so the circle inside the rectangle becomes a hole. With
        // the default rule the symbol would be a solid block.
        p.setUsingNonZeroWinding (false);
    }
    else if (kind == "fx") // three faders
    {
        for (int i = 0; i < 3; ++i)
        {
            const float x = b.getX() + 2.0f + (float) i * (b.getWidth() - 4.0f) / 2.0f;
            p.addRectangle (x - 0.6f, b.getY(), 1.2f, b.getHeight());
            // The caps sit at 20%, 50% and 80% of the height, stepping down from left to right.
            p.addRectangle (x - 2.5f, b.getY() + b.getHeight() * (0.2f + 0.3f * (float) i), 5.0f, 3.0f);
        }
    }
    else if (kind == "settings") // a gear
    {
        const auto c = b.getCentre();
        for (int i = 0; i < 8; ++i)
        {
            juce::Path tooth;
            tooth.addRectangle (c.x - 1.5f, c.y - 7.0f, 3.0f, 3.0f);
            p.addPath (tooth, juce::AffineTransform::rotation ((float) i * juce::MathConstants<float>::pi / 4.0f, c.x, c.y));
        }
        p.addEllipse (c.x - 5.0f, c.y - 5.0f, 10.0f, 10.0f);
        p.addEllipse (c.x - 2.0f, c.y - 2.0f, 4.0f, 4.0f);
        // Even-odd filling makes the small inner circle the hole of the gear.
        p.setUsingNonZeroWinding (false);
    }
    else // "editor": a waveform
    {
        juce::Path wave;
        wave.startNewSubPath (b.getX(), b.getCentreY());
        for (int i = 1; i <= 12; ++i)
        {
            const float x = b.getX() + b.getWidth() * (float) i / 12.0f;
            // A sine sampled every 1.3 radians, with a factor that falls from 13/14 at the first
            // point to 1/7 at the last, so the wave dies away to the right. It never exceeds 45%
            // of the height from the middle.
            const float a = std::sin ((float) i * 1.3f) * b.getHeight() * 0.45f * (1.0f - (float) i / 14.0f);
            wave.lineTo (x, b.getCentreY() + a);
        }
        // Turns the line into a thin closed shape. Filling the bare line would instead colour the
        // areas between the wave and a straight line joining its ends.
        juce::PathStrokeType (1.3f).createStrokedPath (p, wave);
    }
    return p;
}

ImageArtFunction tabArt (const juce::String& kind)
{
    // Captures kind by value because the returned function outlives this call; a reference would
    // dangle. Frame 1 is the selected look and any other frame the plain one.
    return [kind] (Graphics& g, Rectangle<float> r, int frame, int) {
        const bool on = frame == 1;
        raised (g, r.reduced (1.0f), 4.0f, on ? Colour (0xff24485c) : Colour (0xff303034), on);
        const auto glyph = tabGlyph (kind, r);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillPath (glyph, juce::AffineTransform::translation (0.0f, 1.0f));
        g.setColour (on ? Colour (0xffe6f6ff) : Colour (0xffa4a4a8));
        g.fillPath (glyph);
        if (on)
        {
            g.setColour (accent.withAlpha (0.35f));
            // reduced puts the bottom 4 pixels up and withTop puts the top 6 pixels up, which
            // leaves a bar 2 pixels high.
            g.fillRoundedRectangle (r.reduced (4.0f).withTop (r.getBottom() - 6.0f), 1.5f);
        }
    };
}
} // namespace

// Assigning through the index operator replaces an entry that already has the same key, so keys
// must be unique among everything that fills this map.
void addEditorArt (std::map<juce::String, ImageArtFunction>& m)
{
    m["editor-background"] = [] (Graphics& g, Rectangle<float> r, int, int) { editorBackground (g, r); };
    m["editor-overlay"] = [] (Graphics& g, Rectangle<float> r, int, int) { editorOverlay (g, r); };
    m["headstock"] = [] (Graphics& g, Rectangle<float> r, int, int) { headstock (g, r); };
    m["tuner-peg"] = tunerPeg;
    // A new tab needs its name here and a branch in tabGlyph, or it shows the waveform. The
    // explicit String is needed because two plain character pointers cannot be joined with +.
    for (auto kind : { "main", "strum", "riff", "tab", "amp", "fx", "settings", "editor" })
        m["page-tab-" + juce::String (kind)] = tabArt (kind);
    m["string-marker"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        juce::Path p;
        // The base lies along the right edge and the tip at the middle of the left edge, so the
        // marker points left.
        p.addTriangle (r.getRight(), r.getY(), r.getRight(), r.getBottom(), r.getX(), r.getCentreY());
        g.setColour (accent);
        g.fillPath (p);
        g.setColour (juce::Colours::white.withAlpha (0.6f));
        g.strokePath (p, juce::PathStrokeType (0.7f));
    };
    m["value-well"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        // Takes 6 pixels off the top and bottom, so the frame has to be more than 12 high for
        // anything to remain; a height of 24 leaves a well of 12.
        const auto well = r.reduced (1.0f, 6.0f);
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        // The light copy one pixel lower survives only as a thin lip under the well. With the
        // gradient darkest at the top, this makes the well look sunken, the reverse of raised.
        g.fillRoundedRectangle (well.translated (0.0f, 1.0f), 3.0f);
        g.setGradientFill (juce::ColourGradient (Colour (0xff050505), 0.0f, well.getY(), Colour (0xff1c1c1e), 0.0f, well.getBottom(), false));
        g.fillRoundedRectangle (well, 3.0f);
    };
}
