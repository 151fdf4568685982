/*
 * Fills a map from picture names to drawing functions, each of which paints one frame of its
 * picture into a rectangle with JUCE vector calls. addPresetArt is the only function visible
 * outside; the helpers above it either build a path around the rectangle's centre or paint a
 * plate, well or tile. The map's lambdas join these parts and turn the frame number into a colour
 * or a plate state, where 0 is at rest and 2 is pressed or strongest. No helper keeps state
 * between calls, so the pictures can be drawn in any order.
 */
#include "ImageArt.h"

// The preset views: the browser's search, refresh and folder buttons, the
// folder tree's icon and toggles, the kinds' pictures, the light combo and
// field plates of the white dialogs, and the preset bars' buttons and faces
// in the white and the dark variant.

namespace
{
using juce::Colour;
using juce::Graphics;
using juce::Rectangle;

const Colour blue (0xff00a0e0);
const Colour deepBlue (0xff0078b8);
const Colour grey (0xff5c5c5c);

/** A glyph with a one-pixel shadow below (light variant: a white one). */
void glyph (Graphics& g, const juce::Path& p, Colour c, bool onDark = false)
{
    // The shadow goes down first, so the glyph covers all of it but a thin lower edge.
    g.setColour (onDark ? juce::Colours::black.withAlpha (0.6f) : juce::Colours::white.withAlpha (0.9f));
    g.fillPath (p, juce::AffineTransform::translation (0.0f, 1.0f));
    g.setColour (c);
    g.fillPath (p);
}

// Turns a line into a fillable outline, because glyph() only fills. Strokes of different widths
// can then be joined in one path and share one shadow.
juce::Path stroked (const juce::Path& p, float width)
{
    juce::Path out;
    juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (out, p);
    return out;
}

/** A light plate of the white skin: a soft shadow, a top-to-bottom gradient,
    a highlight line and a grey (hover: blue) rim; pressed sinks and tints. */
void lightPlate (Graphics& g, Rectangle<float> r, float corner, int state)
{
    g.setColour (juce::Colours::black.withAlpha (0.18f));
    g.fillRoundedRectangle (r.translated (0.0f, 1.0f), corner);
    // The face shrinks but the shadow does not: for r from y 0 to 20 the face spans 0.5 to 19
    // while the shadow reaches 21. That is one pixel below r, so callers pass a rectangle already
    // inset from the image edge.
    r = r.reduced (0.5f).withTrimmedBottom (0.5f);
    const bool pressed = state == 2;
    // Both gradient points have x 0, so the blend is purely vertical. Pressed puts the darker tone
    // at the top instead of the bottom, which makes the plate look sunken.
    g.setGradientFill (juce::ColourGradient (pressed ? Colour (0xffd6eefa) : Colour (0xffffffff), 0.0f, r.getY(),
                                             pressed ? Colour (0xffeaf6fc) : Colour (0xffe6e6e6), 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, corner);
    if (! pressed)
    {
        g.setColour (juce::Colours::white);
        // Shortened by the corner radius at both ends, so the straight line does not stick out
        // over the rounded corners.
        g.drawLine (r.getX() + corner, r.getY() + 1.0f, r.getRight() - corner, r.getY() + 1.0f, 1.0f);
    }
    g.setColour (state == 0 ? Colour (0xffb4b4b4) : blue);
    g.drawRoundedRectangle (r, corner, state == 0 ? 1.0f : 1.3f);
}

/** A dark plate of the dark skin, lit from above; pressed sinks. */
void darkPlate (Graphics& g, Rectangle<float> r, float corner, int state)
{
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillRoundedRectangle (r.translated (0.0f, 1.0f), corner);
    r = r.reduced (0.5f).withTrimmedBottom (0.5f);
    const bool pressed = state == 2;
    // State 1 lifts the base colour; states 0 and 2 share the darker one and differ in the
    // direction of the gradient and in the rim.
    const Colour base (state == 1 ? 0xff3a3d42 : 0xff2c2e32);
    g.setGradientFill (juce::ColourGradient (pressed ? base.darker (0.5f) : base.brighter (0.3f), 0.0f, r.getY(),
                                             pressed ? base : base.darker (0.45f), 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, corner);
    if (! pressed)
    {
        g.setColour (juce::Colours::white.withAlpha (0.18f));
        g.drawLine (r.getX() + corner, r.getY() + 1.0f, r.getRight() - corner, r.getY() + 1.0f, 1.0f);
    }
    g.setColour (state == 0 ? Colour (0xff111214) : blue.withAlpha (0.9f));
    g.drawRoundedRectangle (r, corner, 1.0f);
}

/** A recessed text well of the given lightness: an inner shadow at the top. */
void well (Graphics& g, Rectangle<float> r, bool light, int state)
{
    // The inset leaves room for the rim, which reaches up to 0.8 outside the edge, and for the
    // light line under a dark well, which ends exactly at the original bottom.
    r = r.reduced (1.0f);
    g.setColour (light ? (state == 2 ? Colour (0xffffffff) : Colour (0xfff7f7f7)) : Colour (0xff141517));
    g.fillRoundedRectangle (r, 3.0f);
    // The shadow fades out 6 pixels below the top. Past its end the gradient stays transparent, so
    // filling the whole well darkens only that strip.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (light ? 0.13f : 0.5f), 0.0f, r.getY(),
                                             juce::Colours::transparentBlack, 0.0f, r.getY() + 6.0f, false));
    g.fillRoundedRectangle (r, 3.0f);
    g.setColour (state == 0 ? (light ? Colour (0xffc0c0c0) : Colour (0xff000000)) : blue);
    g.drawRoundedRectangle (r, 3.0f, state == 2 ? 1.6f : 1.0f);
    if (! light)
    {
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        g.drawLine (r.getX() + 3.0f, r.getBottom() + 0.5f, r.getRight() - 3.0f, r.getBottom() + 0.5f, 1.0f);
    }
}

// Sizes are fixed in pixels around the centre and do not scale with r; the shape needs roughly 16
// pixels each way.
juce::Path magnifier (Rectangle<float> r)
{
    juce::Path p;
    const auto c = r.getCentre();
    p.addEllipse (c.x - 6.0f, c.y - 6.5f, 10.0f, 10.0f);
    auto ring = stroked (p, 2.0f);
    juce::Path handle;
    // The lens is centred at (-1, -1.5) from c with radius 5, so this start, about 5.2 from its
    // centre, lies within the ring's stroke and leaves no gap.
    handle.startNewSubPath (c.x + 2.6f, c.y + 2.2f);
    handle.lineTo (c.x + 6.5f, c.y + 6.2f);
    ring.addPath (stroked (handle, 2.8f));
    return ring;
}

juce::Path circularArrows (Rectangle<float> r)
{
    const auto c = r.getCentre();
    const float radius = 6.5f;
    juce::Path arrows;
    for (int half = 0; half < 2; ++half)
    {
        // Angles are in radians, clockwise from twelve o'clock. The second arc starts half a turn
        // later, and each covers 2.3 of its 3.14, leaving about 0.84 free for the arrowhead.
        const float start = half == 0 ? 0.35f : 0.35f + juce::MathConstants<float>::pi;
        juce::Path arc;
        arc.addCentredArc (c.x, c.y, radius, radius, 0.0f, start, start + 2.3f, true);
        arrows.addPath (stroked (arc, 1.8f));
        const float end = start + 2.3f;
        // With angles counted from the top and y growing downwards, a point on the circle is (sin,
        // -cos) times the radius.
        const juce::Point<float> tip (c.x + radius * std::sin (end), c.y - radius * std::cos (end));
        // The unit tangent at the arc's end, in the clockwise direction of travel; the next vector
        // is the unit radius pointing outwards.
        const juce::Point<float> along (std::cos (end), std::sin (end));
        const juce::Point<float> out (std::sin (end), -std::cos (end));
        juce::Path head;
        // The head's point lies 3.5 ahead of the arc's end and its 6.4 wide base 1 behind it, so
        // the base overlaps the stroke and hides its round cap.
        head.addTriangle (tip + along * 3.5f, tip + out * 3.2f - along * 1.0f, tip - out * 3.2f - along * 1.0f);
        arrows.addPath (head);
    }
    return arrows;
}

/** The blue folder of the tree rows: a tab, a back and a lighter front. */
void blueFolder (Graphics& g, Rectangle<float> r)
{
    auto b = r.reduced (4.0f, 6.5f);
    juce::Path back;
    back.addRoundedRectangle (b.getX(), b.getY(), b.getWidth() * 0.45f, 4.0f, 1.2f);
    // The body starts 2 pixels below the 4 pixel high tab's top, so the two overlap and the tab
    // shows 2 pixels above it.
    back.addRoundedRectangle (b.withTrimmedTop (2.0f), 1.8f);
    g.setColour (juce::Colours::black.withAlpha (0.2f));
    g.fillPath (back, juce::AffineTransform::translation (0.0f, 1.0f));
    g.setGradientFill (juce::ColourGradient (Colour (0xff46b4ea), 0.0f, b.getY(), Colour (0xff1c84c4), 0.0f, b.getBottom(), false));
    g.fillPath (back);
    juce::Path front;
    front.addRoundedRectangle (b.getX(), b.getY() + 4.5f, b.getWidth(), b.getHeight() - 4.5f, 1.8f);
    g.setGradientFill (juce::ColourGradient (Colour (0xff8ad4f6), 0.0f, b.getY() + 4.5f, Colour (0xff3aa6e0), 0.0f, b.getBottom(), false));
    g.fillPath (front);
    g.setColour (Colour (0xff136a9e));
    // Drawn after the front, whose left, right and bottom edges match the back's, so this one
    // stroke rims both.
    g.strokePath (back, juce::PathStrokeType (0.9f));
}

// Both directions are the same triangle, 9 across the base and 6 deep, turned by a quarter.
juce::Path arrowhead (Rectangle<float> r, bool down)
{
    juce::Path p;
    const auto c = r.getCentre();
    if (down)
        p.addTriangle (c.x - 4.5f, c.y - 2.5f, c.x + 4.5f, c.y - 2.5f, c.x, c.y + 3.5f);
    else
        p.addTriangle (c.x - 2.5f, c.y - 4.5f, c.x + 3.5f, c.y, c.x - 2.5f, c.y + 4.5f);
    return p;
}

/** The kinds' pictures: blue line drawings on a pale blue tile. */
void kindTile (Graphics& g, Rectangle<float> r)
{
    auto t = r.reduced (1.0f);
    g.setGradientFill (juce::ColourGradient (Colour (0xffeef8fd), 0.0f, t.getY(), Colour (0xffcfeaf8), 0.0f, t.getBottom(), false));
    g.fillRoundedRectangle (t, 4.0f);
    g.setColour (Colour (0xff7cc4ea));
    g.drawRoundedRectangle (t, 4.0f, 1.0f);
}

void pianoKeys (Graphics& g, Rectangle<float> r)
{
    // The tile covers nearly all of r, so it has to be painted before the picture.
    kindTile (g, r);
    auto k = r.reduced (5.0f, 6.0f);
    g.setColour (juce::Colours::white);
    g.fillRect (k);
    g.setColour (deepBlue);
    g.drawRect (k, 1.3f);
    const float w = k.getWidth() / 4.0f;
    for (int i = 1; i < 4; ++i)
        g.drawLine (k.getX() + w * (float) i, k.getY(), k.getX() + w * (float) i, k.getBottom(), 1.0f);
    // Black keys are centred on the separators. With r 24 wide, w is 3.5 and the first key runs
    // from 1.9 to 5.1; below about 22.8 wide, neighbouring keys would merge.
    for (float x : { 1.0f, 2.0f, 3.0f })
        g.fillRect (Rectangle<float> (k.getX() + w * x - 1.6f, k.getY(), 3.2f, k.getHeight() * 0.58f));
}

void ampFront (Graphics& g, Rectangle<float> r)
{
    kindTile (g, r);
    auto box = r.reduced (5.0f, 6.5f);
    g.setColour (deepBlue);
    g.drawRoundedRectangle (box, 1.5f, 1.4f);
    g.drawLine (box.getX(), box.getY() + 4.5f, box.getRight(), box.getY() + 4.5f, 1.0f);
    // The last knob ends 15.4 from the box's left edge, so r must be at least 25.4 wide to hold
    // all three.
    for (int i = 0; i < 3; ++i)
        g.fillEllipse (box.getX() + 3.0f + 5.0f * (float) i, box.getY() + 1.0f, 2.4f, 2.4f);
    g.setColour (deepBlue.withAlpha (0.35f));
    // Grille lines stop short of the lower rim: a box 15 high gets them at 7, 9, 11 and 13, and a
    // box of 8 or less gets none.
    for (float y = box.getY() + 7.0f; y < box.getBottom() - 1.0f; y += 2.0f)
        g.drawLine (box.getX() + 2.0f, y, box.getRight() - 2.0f, y, 0.8f);
}

void sliders (Graphics& g, Rectangle<float> r)
{
    kindTile (g, r);
    // Knob positions as fractions of the track measured from the top, so 0.3 sits highest.
    const float knobs[3] = { 0.65f, 0.3f, 0.5f };
    for (int i = 0; i < 3; ++i)
    {
        // Tracks stand 5.5 apart and knobs are 5 wide, which leaves half a pixel between knobs at
        // equal height. The offsets 8, 13.5 and 19 are centred in a tile 27 wide.
        const float x = r.getX() + 8.0f + 5.5f * (float) i, top = r.getY() + 6.0f, bottom = r.getBottom() - 6.0f;
        g.setColour (deepBlue);
        g.drawLine (x, top, x, bottom, 1.2f);
        const float y = top + (bottom - top) * knobs[i];
        g.fillRoundedRectangle (x - 2.5f, y - 1.8f, 5.0f, 3.6f, 1.0f);
    }
}

// Any name other than "prev" or "next" gives the disc, which is how "save" gets its glyph.
juce::Path barGlyph (Rectangle<float> r, const juce::String& which)
{
    const auto c = r.getCentre();
    juce::Path p;
    if (which == "prev")
        p.addTriangle (c.x + 3.0f, c.y - 5.0f, c.x + 3.0f, c.y + 5.0f, c.x - 4.0f, c.y);
    else if (which == "next")
        p.addTriangle (c.x - 3.0f, c.y - 5.0f, c.x - 3.0f, c.y + 5.0f, c.x + 4.0f, c.y);
    else
    {
        // A floppy disc: body with a cut corner, shutter and label.
        const Rectangle<float> d (c.x - 6.0f, c.y - 6.0f, 12.0f, 12.0f);
        p.startNewSubPath (d.getX(), d.getY());
        p.lineTo (d.getRight() - 2.5f, d.getY());
        p.lineTo (d.getRight(), d.getY() + 2.5f);
        p.lineTo (d.getRight(), d.getBottom());
        p.lineTo (d.getX(), d.getBottom());
        p.closeSubPath();
        p.addRectangle (d.getX() + 3.0f, d.getY() + 1.0f, 5.0f, 3.5f);
        p.addRectangle (d.getX() + 2.5f, d.getY() + 7.0f, 7.0f, 4.0f);
        // Even-odd filling turns the shutter and label, which lie inside the body without touching
        // each other, into holes that show the plate behind.
        p.setUsingNonZeroWinding (false);
    }
    return p;
}

ImageArtFunction barButton (const juce::String& which, bool dark)
{
    // Captured by value, because the function is stored in the map and runs after barButton has
    // returned. Only frame 1 is pressed and becomes plate state 2; other frames draw at rest.
    return [which, dark] (Graphics& g, Rectangle<float> r, int frame, int) {
        auto face = r.reduced (1.5f);
        if (dark)
            darkPlate (g, face, 4.0f, frame == 1 ? 2 : 0);
        else
            lightPlate (g, face, 4.0f, frame == 1 ? 2 : 0);
        const auto colour = frame == 1 ? blue : (dark ? Colour (0xffd8d8d8) : Colour (0xff4a4a4a));
        // The pressed glyph moves down half a pixel to follow the sunken plate.
        glyph (g, barGlyph (face.translated (0.0f, frame == 1 ? 0.5f : 0.0f), which), colour, dark);
    };
}
} // namespace

// Assigning through the index replaces an entry that already has the same name and leaves other
// entries alone.
void addPresetArt (std::map<juce::String, ImageArtFunction>& m)
{
    m["magnifier"] = [] (Graphics& g, Rectangle<float> r, int frame, int) {
        glyph (g, magnifier (r), frame == 0 ? grey : blue);
    };
    m["refresh"] = [] (Graphics& g, Rectangle<float> r, int frame, int) {
        glyph (g, circularArrows (r), frame == 0 ? grey : blue);
    };
    // The frame is passed straight on as the well's state, so frame 2 gives the whitest fill and
    // the thicker rim.
    m["path-field"] = [] (Graphics& g, Rectangle<float> r, int frame, int) { well (g, r, true, frame); };
    m["tree-folder"] = [] (Graphics& g, Rectangle<float> r, int, int) { blueFolder (g, r); };
    m["tree-closed"] = [] (Graphics& g, Rectangle<float> r, int frame, int) {
        glyph (g, arrowhead (r, false), frame == 0 ? grey : blue);
    };
    m["tree-open"] = [] (Graphics& g, Rectangle<float> r, int frame, int) {
        glyph (g, arrowhead (r, true), frame == 0 ? grey : blue);
    };
    m["kind-global"] = [] (Graphics& g, Rectangle<float> r, int, int) { pianoKeys (g, r); };
    m["kind-amp"] = [] (Graphics& g, Rectangle<float> r, int, int) { ampFront (g, r); };
    m["kind-fx"] = [] (Graphics& g, Rectangle<float> r, int, int) { sliders (g, r); };
    m["combo-light"] = [] (Graphics& g, Rectangle<float> r, int frame, int) {
        lightPlate (g, r.reduced (1.0f), 3.0f, frame);
        juce::Path p;
        // The arrow hangs from the right edge, spanning 8 to 16 pixels from it, and so keeps its
        // place at any combo width.
        const float x = r.getRight() - 12.0f, y = r.getCentreY();
        p.addTriangle (x - 4.0f, y - 2.0f, x + 4.0f, y - 2.0f, x, y + 3.0f);
        glyph (g, p, frame == 0 ? grey : blue);
    };
    m["field-light"] = [] (Graphics& g, Rectangle<float> r, int frame, int) { well (g, r, true, frame); };
    for (auto which : { "prev", "next", "save" })
    {
        // The String conversion is needed because two plain character pointers cannot be added.
        // The loop yields names such as "bar-prev-white" and "bar-save-dark".
        m["bar-" + juce::String (which) + "-white"] = barButton (which, false);
        m["bar-" + juce::String (which) + "-dark"] = barButton (which, true);
    }
    m["bar-load-white"] = [] (Graphics& g, Rectangle<float> r, int frame, int) { well (g, r, true, frame); };
    m["bar-load-dark"] = [] (Graphics& g, Rectangle<float> r, int frame, int) { well (g, r, false, frame); };
}
