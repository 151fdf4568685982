/*
 * Reads a manifest of small interface pictures and paints each one as an image with its frames
 * stacked from top to bottom. parseManifest turns the text into ImageEntry records; drawImageEntry
 * takes one record, finds its art name in the table built by arts() and calls the stored function
 * once per frame. An art function gets its frame's rectangle in the coordinates of the whole
 * strip, so shapes have to be placed from that rectangle and not from zero. What a frame number
 * means (hover, pressed, ticked, a position) is decided by the art function alone. The helpers at
 * the top hold the looks that several arts share.
 */
#include "ImageArt.h"

#include <functional>
#include <map>

namespace
{
using juce::Colour;
using juce::Graphics;
using juce::Rectangle;

// Colours are written as ARGB, with ff in front for fully opaque. The blue marks active, hovered
// or pressed frames in many arts, so a change here reaches far through the table.
const Colour blue (0xff00a0e0);
const Colour deepBlue (0xff0070b0);
const Colour steel (0xff3c3c3c);

/** A raised plate: soft shadow below, vertical gradient from light to dark
    (turned round when pressed), a highlight line along the top and a dark rim. */
void plate (Graphics& g, Rectangle<float> r, float corner, Colour base, bool pressed)
{
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    // The shadow is drawn from the full rectangle, before it is shrunk below, and so sticks out
    // under the body. A pressed plate moves it half as far, which makes it look closer to the
    // surface.
    g.fillRoundedRectangle (r.translated (0.0f, pressed ? 0.5f : 1.0f), corner);
    // The half pixel inset keeps the 1 pixel rim, which is centred on the edge, inside the given
    // rectangle; the extra half pixel at the bottom uncovers more of the shadow. For a rectangle
    // from y 1 to 29 the body runs from 1.5 to 28, its rim ends at 28.5 and the raised shadow at
    // 30.
    r = r.reduced (0.5f).withTrimmedBottom (0.5f);
    const auto top = pressed ? base.darker (0.35f) : base.brighter (0.35f);
    const auto bottom = pressed ? base.brighter (0.05f) : base.darker (0.35f);
    g.setGradientFill (juce::ColourGradient (top, 0.0f, r.getY(), bottom, 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, corner);
    if (! pressed)
    {
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        // The highlight starts and stops one corner radius in from the sides, so that it stays on
        // the straight part of the top edge.
        g.drawLine (r.getX() + corner, r.getY() + 1.0f, r.getRight() - corner, r.getY() + 1.0f, 1.0f);
    }
    g.setColour (base.darker (0.8f).withAlpha (0.9f));
    g.drawRoundedRectangle (r, corner, 1.0f);
}

/** A glyph drawn twice: a dark shadow one pixel below, then the glyph. */
void embossed (Graphics& g, const juce::Path& p, Colour c)
{
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillPath (p, juce::AffineTransform::translation (0.0f, 1.0f));
    g.setColour (c);
    g.fillPath (p);
}

// Turns a line into the closed outline of its stroke, width being the full thickness. This lets
// embossed(), which only fills paths, draw lines too, with shadow and glyph of exactly the same
// shape.
juce::Path strokeOf (const juce::Path& p, float width)
{
    juce::Path out;
    juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (out, p);
    return out;
}

// The two diagonals are separate subpaths, so no line joins the end of the first to the start of
// the second. The round caps reach 1.1 pixels, half the stroke width, past the corners of r.
juce::Path cross (Rectangle<float> r)
{
    juce::Path p;
    p.startNewSubPath (r.getTopLeft());
    p.lineTo (r.getBottomRight());
    p.startNewSubPath (r.getTopRight());
    p.lineTo (r.getBottomLeft());
    return strokeOf (p, 2.2f);
}

// The corner points are shares of r, so the mark scales with its box. In a 12 by 12 box it runs
// from (2.16, 6) down to (5.04, 9.6) and up to (10.2, 2.4).
void tick (Graphics& g, Rectangle<float> r, Colour c)
{
    juce::Path p;
    p.startNewSubPath (r.getX() + r.getWidth() * 0.18f, r.getCentreY());
    p.lineTo (r.getX() + r.getWidth() * 0.42f, r.getBottom() - r.getHeight() * 0.2f);
    p.lineTo (r.getRight() - r.getWidth() * 0.15f, r.getY() + r.getHeight() * 0.2f);
    embossed (g, strokeOf (p, 2.4f), c);
}

/** The guitar pickup of the database selector: a cream or black cover with
    pole pieces, as bridge (two coils) or neck (one coil). */
void pickup (Graphics& g, Rectangle<float> r, bool twoCoils, bool hover)
{
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.fillRoundedRectangle (r.reduced (3.0f).translated (0.0f, 1.5f), 4.0f);
    auto body = r.reduced (3.0f);
    const auto base = twoCoils ? Colour (0xff2a2a2e) : Colour (0xffe8dcc0);
    // Hover changes only the light: a brighter top to the gradient here, and a thicker blue rim
    // below. The geometry stays the same, so the picture does not jump between frames.
    g.setGradientFill (juce::ColourGradient (base.brighter (hover ? 0.5f : 0.25f), 0.0f, body.getY(), base.darker (0.4f),
                                             0.0f, body.getBottom(), false));
    g.fillRoundedRectangle (body, 4.0f);
    g.setColour (hover ? blue : base.darker (1.2f));
    g.drawRoundedRectangle (body, 4.0f, hover ? 1.5f : 1.0f);
    const int rows = twoCoils ? 2 : 1;
    for (int row = 0; row < rows; ++row)
    {
        // One coil sits on the middle line; two sit at 32 % and 68 % of the height, equally far
        // from the middle.
        const float y = body.getY() + body.getHeight() * (rows == 1 ? 0.5f : (row == 0 ? 0.32f : 0.68f));
        for (int i = 0; i < 6; ++i)
        {
            // Six poles spread evenly about the centre: the first is at 0.14 of the width and the
            // last at 0.14 + 5 * 0.144 = 0.86, leaving the same margin on both sides.
            const float x = body.getX() + body.getWidth() * (0.14f + 0.144f * (float) i);
            g.setGradientFill (juce::ColourGradient (Colour (0xfff4f4f4), x - 1.5f, y - 1.5f, Colour (0xff707070), x + 1.5f, y + 1.5f, false));
            g.fillEllipse (x - 2.0f, y - 2.0f, 4.0f, 4.0f);
        }
    }
}

// A window outline with a solid 2.5 pixel bar along its top edge. The 1.6 pixel stroke is centred
// on r, so the outline reaches 0.8 pixels outside it; callers have to leave that room, plus one
// pixel below for the shadow.
void squareGlyph (Graphics& g, Rectangle<float> r, Colour c)
{
    juce::Path p;
    p.addRectangle (r);
    juce::Path inner;
    embossed (g, strokeOf (p, 1.6f), c);
    g.setColour (c);
    g.fillRect (r.withHeight (2.5f));
}

using Art = ImageArtFunction;

// Builds the table from art name to drawing function. The functions run long after this one has
// returned, so whatever they need from here has to be captured by value. Assigning to a name that
// is already in the map replaces the earlier art without notice.
std::map<juce::String, Art> arts()
{
    std::map<juce::String, Art> m;

    m["overlay-faint"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        g.setColour (juce::Colours::white.withAlpha (0.1f));
        g.fillRoundedRectangle (r, 4.0f);
    };
    m["overlay-blue"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        g.setGradientFill (juce::ColourGradient (Colour (0xffd8f1fc), 0.0f, r.getY(), Colour (0xffaee0f6), 0.0f, r.getBottom(), false));
        g.fillRoundedRectangle (r.reduced (0.5f), 4.0f);
        g.setColour (Colour (0xff4ab8e8));
        g.drawRoundedRectangle (r.reduced (0.5f), 4.0f, 1.0f);
    };
    m["tick"] = [] (Graphics& g, Rectangle<float> r, int frame, int) {
        // The image starts out transparent, so drawing nothing is enough for the empty frame.
        if (frame == 0)
            return; // unticked: fully transparent
        auto box = r.reduced (4.0f);
        g.setGradientFill (juce::ColourGradient (blue.brighter (0.3f), 0.0f, box.getY(), deepBlue, 0.0f, box.getBottom(), false));
        g.fillRoundedRectangle (box, 2.5f);
        g.setColour (deepBlue.darker (0.5f));
        g.drawRoundedRectangle (box, 2.5f, 1.0f);
        tick (g, box.reduced (2.0f), Colour (0xfff4fbff));
    };
    m["info"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        auto c = r.reduced (1.5f);
        g.setGradientFill (juce::ColourGradient (Colour (0xffe6f6fd), c.getCentreX(), c.getY(), Colour (0xffb5e2f6), c.getCentreX(), c.getBottom(), false));
        g.fillEllipse (c);
        g.setColour (deepBlue);
        g.drawEllipse (c, 1.6f);
        juce::Path i;
        // Dot and stem stand at fixed distances from the top, while the circle follows the cell.
        // The stem ends 21.5 pixels below the cell's top (1.5 + 10 + 10), so a lower cell would
        // cut it off.
        i.addEllipse (c.getCentreX() - 1.8f, c.getY() + 4.5f, 3.6f, 3.6f);
        i.addRoundedRectangle (c.getCentreX() - 1.6f, c.getY() + 10.0f, 3.2f, 10.0f, 1.0f);
        g.setColour (deepBlue);
        g.fillPath (i);
    };
    m["close"] = [] (Graphics& g, Rectangle<float> r, int frame, int) {
        // The inset is fixed, so the cross takes what is left of the cell: a 24 pixel cell leaves
        // a 7 pixel box, and at 17 pixels or less the box has no size.
        embossed (g, cross (r.reduced (8.5f)), frame == 0 ? Colour (0xff505050) : Colour (0xffe03030));
    };
    m["text-button"] = [] (Graphics& g, Rectangle<float> r, int frame, int frames) {
        // The last frame is the pressed one, and only a three-frame strip has a hover frame. With
        // two frames they are normal and pressed; with one, the test on frames keeps the single
        // picture from being drawn as pressed.
        const bool pressed = frame == frames - 1 && frames > 1;
        const bool hover = frames == 3 && frame == 1;
        plate (g, r.reduced (1.0f, 0.5f), 3.0f, hover ? Colour (0xffeef8fd) : Colour (0xffe4e4e4), pressed);
        if (pressed)
        {
            g.setColour (blue.withAlpha (0.8f));
            g.fillRoundedRectangle (r.reduced (1.5f, 1.0f), 3.0f);
        }
        else if (hover)
        {
            g.setColour (blue);
            g.drawRoundedRectangle (r.reduced (1.5f, 1.0f), 3.0f, 1.0f);
        }
    };
    m["pickup-bridge"] = [] (Graphics& g, Rectangle<float> r, int frame, int) { pickup (g, r, true, frame == 1); };
    m["pickup-neck"] = [] (Graphics& g, Rectangle<float> r, int frame, int) { pickup (g, r, false, frame == 1); };
    // Here the frame chooses the kind of pickup, not a state: frame 0 has two coils, a later frame
    // one coil, and neither shows the hover look.
    m["pickup-pair"] = [] (Graphics& g, Rectangle<float> r, int frame, int) { pickup (g, r, frame == 0, false); };
    m["submenu-arrow"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        juce::Path p;
        // The tip stays 15 pixels from the left, but the upper and lower corners are measured from
        // the cell's own edges, so the arrow grows taller with the row.
        p.addTriangle (r.getX() + 8.0f, r.getY() + 6.0f, r.getX() + 15.0f, r.getCentreY(), r.getX() + 8.0f, r.getBottom() - 6.0f);
        embossed (g, p, Colour (0xff303030));
    };
    m["maximise"] = [] (Graphics& g, Rectangle<float> r, int frame, int) {
        squareGlyph (g, r.reduced (8.0f), frame == 0 ? Colour (0xff606060) : blue);
    };
    m["restore"] = [] (Graphics& g, Rectangle<float> r, int frame, int) {
        const auto c = frame == 0 ? Colour (0xff606060) : blue;
        // Two 9 pixel squares, shifted against each other by 3 pixels both ways; the lower left
        // one is drawn second and lies on top. Together they cover 7 to 19 in both directions,
        // which is centred in a 26 pixel cell.
        squareGlyph (g, Rectangle<float> (r.getX() + 10.0f, r.getY() + 7.0f, 9.0f, 9.0f), c);
        squareGlyph (g, Rectangle<float> (r.getX() + 7.0f, r.getY() + 10.0f, 9.0f, 9.0f), c);
    };
    m["play"] = [] (Graphics& g, Rectangle<float> r, int frame, int) {
        auto c = r.reduced (1.5f);
        g.setColour (juce::Colours::black.withAlpha (0.4f));
        g.fillEllipse (c.translated (0.0f, 1.0f));
        // Any frame but 0 turns the gradient round, dark above and lighter below, so the button
        // looks pushed in.
        g.setGradientFill (juce::ColourGradient (Colour (frame ? 0xff202020 : 0xff6a6a6a), 0.0f, c.getY(), Colour (frame ? 0xff505050 : 0xff1e1e1e), 0.0f, c.getBottom(), false));
        g.fillEllipse (c);
        g.setColour (Colour (0xff0c0c0c));
        g.drawEllipse (c, 1.0f);
        juce::Path p;
        // The triangle reaches 3 pixels to the left and 5 to the right. Its centre of area then
        // lies only a third of a pixel left of the middle, so it looks centred in the circle.
        p.addTriangle (c.getCentreX() - 3.0f, c.getCentreY() - 5.0f, c.getCentreX() + 5.0f, c.getCentreY(), c.getCentreX() - 3.0f, c.getCentreY() + 5.0f);
        embossed (g, p, frame ? blue : Colour (0xffdcdcdc));
    };
    m["checkbox"] = [] (Graphics& g, Rectangle<float> r, int frame, int) {
        auto box = r.reduced (1.5f);
        g.setGradientFill (juce::ColourGradient (Colour (0xffffffff), 0.0f, box.getY(), Colour (0xffd6d6d6), 0.0f, box.getBottom(), false));
        g.fillRoundedRectangle (box, 2.0f);
        g.setColour (Colour (0xff8a8a8a));
        g.drawRoundedRectangle (box, 2.0f, 1.0f);
        if (frame == 1)
        {
            g.setColour (blue);
            // The fill is one pixel smaller than the box on each side, which leaves the grey
            // outline drawn before it visible.
            g.fillRoundedRectangle (box.reduced (1.0f), 2.0f);
            tick (g, box, juce::Colours::white);
        }
    };
    m["power"] = [] (Graphics& g, Rectangle<float> r, int frame, int) {
        plate (g, r.reduced (1.5f), 5.0f, frame == 1 ? Colour (0xff4a4a4a) : Colour (0xff333333), frame == 2);
        juce::Path p;
        const auto c = r.getCentre();
        // JUCE measures arc angles in radians clockwise from the top. Running from 0.7 to 2 pi -
        // 0.7 leaves a gap of 1.4 radians, about 80 degrees, at the top, where the upright bar
        // goes. The bar begins its own subpath, so it is not joined to the arc.
        p.addCentredArc (c.x, c.y + 0.5f, 6.5f, 6.5f, 0.0f, 0.7f, 2.0f * juce::MathConstants<float>::pi - 0.7f, true);
        p.startNewSubPath (c.x, c.y - 7.5f);
        p.lineTo (c.x, c.y - 1.0f);
        embossed (g, strokeOf (p, 2.0f), frame == 2 ? blue : (frame == 1 ? Colour (0xffffffff) : Colour (0xffc8c8c8)));
    };
    // Both tab sizes share this function, so the lamp's width and the glyph are taken from the
    // cell. Only frame 1 counts as lit.
    auto tabArt = [] (Graphics& g, Rectangle<float> r, int frame, int) {
        plate (g, r.reduced (1.0f), 4.0f, frame == 1 ? Colour (0xff2c4452) : Colour (0xff2a2a2a), frame == 1);
        auto led = Rectangle<float> (r.getCentreX() - r.getWidth() * 0.25f, r.getBottom() - 7.0f, r.getWidth() * 0.5f, 3.0f);
        g.setColour (frame == 1 ? blue : Colour (0xff101010));
        g.fillRoundedRectangle (led, 1.5f);
        if (frame == 1)
        {
            g.setColour (blue.withAlpha (0.3f));
            // The glow goes over the lamp and two pixels beyond it; being translucent, it tints
            // the surroundings without hiding the lamp.
            g.fillRoundedRectangle (led.expanded (2.0f), 3.0f);
        }
        g.setColour (frame == 1 ? Colour (0xffe8f6ff) : Colour (0xff9a9a9a));
        // The inset is 30 % of the width on all four sides, and 6 more pixels at the bottom keep
        // the glyph clear of the lamp. A 40 by 40 cell leaves 16 by 10, with the three bars at 0,
        // 3.3 and 6.7 pixels down and the middle one at 60 % length.
        const auto glyph = r.reduced (r.getWidth() * 0.3f).withTrimmedBottom (6.0f);
        for (int i = 0; i < 3; ++i)
            g.fillRect (glyph.getX(), glyph.getY() + glyph.getHeight() * (float) i / 3.0f, glyph.getWidth() * (i == 1 ? 0.6f : 1.0f), 2.0f);
    };
    m["tab-small"] = tabArt;
    m["tab-large"] = tabArt;
    m["folder"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        auto b = r.reduced (3.0f, 6.0f);
        juce::Path back;
        back.addRoundedRectangle (b.getX(), b.getY(), b.getWidth() * 0.45f, 5.0f, 1.5f);
        // The body starts 2.5 pixels down and the tab is 5 pixels high, so the two overlap and
        // leave no gap. As parts of one path they share a single shadow and gradient, and the rim
        // is stroked round each of them.
        back.addRoundedRectangle (b.withTrimmedTop (2.5f), 2.0f);
        g.setColour (juce::Colours::black.withAlpha (0.3f));
        g.fillPath (back, juce::AffineTransform::translation (0.0f, 1.0f));
        g.setGradientFill (juce::ColourGradient (Colour (0xffffd36b), 0.0f, b.getY(), Colour (0xffd99a1e), 0.0f, b.getBottom(), false));
        g.fillPath (back);
        g.setColour (Colour (0xff9a6a10));
        g.strokePath (back, juce::PathStrokeType (1.0f));
    };
    m["drag-midi"] = [] (Graphics& g, Rectangle<float> r, int frame, int) {
        plate (g, r.reduced (1.5f), 4.0f, Colour (0xff343434), frame == 1);
        auto clip = Rectangle<float> (r.getX() + 5.0f, r.getY() + 7.0f, 11.0f, 12.0f);
        g.setColour (frame ? blue : Colour (0xffbcbcbc));
        g.drawRect (clip, 1.2f);
        // Three short notes stepping down to the right. Each begins where the one before it ends,
        // because the step of 3 pixels equals the note's width.
        for (int i = 0; i < 3; ++i)
            g.fillRect (clip.getX() + 2.0f + 3.0f * (float) i, clip.getY() + 3.0f + 2.5f * (float) i, 3.0f, 1.5f);
        juce::Path a;
        a.startNewSubPath (r.getX() + 14.0f, r.getY() + 13.0f);
        a.lineTo (r.getRight() - 5.0f, r.getY() + 13.0f);
        // The shaft is widened to an outline before the head is added, so one embossed() call
        // fills both. It ends 5 pixels from the right edge, inside the head, which spans 8 to 4
        // pixels from that edge.
        auto arrow = strokeOf (a, 1.8f);
        arrow.addTriangle (r.getRight() - 4.0f, r.getY() + 13.0f, r.getRight() - 8.0f, r.getY() + 9.5f, r.getRight() - 8.0f, r.getY() + 16.5f);
        embossed (g, arrow, frame ? Colour (0xffffffff) : blue);
    };
    m["key"] = [] (Graphics& g, Rectangle<float> r, int frame, int) {
        auto k = r.reduced (3.0f, 1.5f);
        g.setColour (juce::Colours::black.withAlpha (0.4f));
        g.fillRoundedRectangle (k.translated (0.0f, 1.0f), 2.0f);
        g.setGradientFill (juce::ColourGradient (frame ? Colour (0xffb8e4f8) : Colour (0xffffffff), 0.0f, k.getY(),
                                                 frame ? Colour (0xff68c4ec) : Colour (0xffcfcfcf), 0.0f, k.getBottom(), false));
        g.fillRoundedRectangle (k, 2.0f);
        g.setColour (Colour (0xff6a6a6a));
        g.drawRoundedRectangle (k, 2.0f, 1.0f);
        g.setColour (juce::Colours::white.withAlpha (0.8f));
        g.drawLine (k.getX() + 2.0f, k.getY() + 1.5f, k.getRight() - 2.0f, k.getY() + 1.5f, 1.0f);
    };
    m["lamp"] = [] (Graphics& g, Rectangle<float> r, int frame, int) {
        auto c = r.reduced (2.0f);
        if (frame == 1)
        {
            // The glow is radial, its radius being the distance between the two points: half the
            // width of c plus 2, which is half the cell's width. It therefore fades out just at
            // the cell's side. Both ends have the same blue and differ only in alpha, so the
            // colour does not shift while fading.
            g.setGradientFill (juce::ColourGradient (Colour (0x8000c0ff), c.getCentreX(), c.getCentreY(), Colour (0x0000c0ff), c.getX() - 2.0f, c.getCentreY(), true));
            g.fillEllipse (r);
        }
        g.setGradientFill (juce::ColourGradient (frame ? Colour (0xffc8f0ff) : Colour (0xff505860), c.getCentreX() - 1.5f, c.getCentreY() - 1.5f,
                                                 frame ? Colour (0xff0090d0) : Colour (0xff14181c), c.getRight(), c.getBottom(), true));
        g.fillEllipse (c.reduced (1.0f));
        g.setColour (Colour (0xff0a0a0a));
        g.drawEllipse (c.reduced (1.0f), 1.0f);
    };
    m["field"] = [] (Graphics& g, Rectangle<float> r, int frame, int) {
        auto f = r.reduced (1.0f);
        g.setColour (frame == 2 ? Colour (0xffffffff) : Colour (0xfff4f4f4));
        g.fillRoundedRectangle (f, 3.0f);
        // An inner shadow along the top. It fades to nothing after 5 pixels and stays clear below
        // that, so filling the whole field darkens only its upper edge.
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.12f), 0.0f, f.getY(), juce::Colours::transparentBlack, 0.0f, f.getY() + 5.0f, false));
        g.fillRoundedRectangle (f, 3.0f);
        g.setColour (frame == 0 ? Colour (0xffc4c4c4) : blue);
        g.drawRoundedRectangle (f, 3.0f, frame == 2 ? 1.6f : 1.0f);
    };
    m["combo"] = [] (Graphics& g, Rectangle<float> r, int frame, int) {
        plate (g, r.reduced (1.0f), 3.0f, frame == 0 ? Colour (0xff2e2e2e) : Colour (0xff3a3a3a), frame == 2);
        juce::Path p;
        // The arrow is placed from the right edge, so it keeps its distance there whatever the
        // width of the box.
        const float x = r.getRight() - 13.0f, y = r.getCentreY();
        p.addTriangle (x - 4.0f, y - 2.0f, x + 4.0f, y - 2.0f, x, y + 3.0f);
        embossed (g, p, frame == 0 ? Colour (0xffa0a0a0) : blue);
    };
    // The gradient runs from dark at the top to lighter at the bottom, the reverse of the raised
    // plate() helper, and the light line lies at the bottom; together they make the surface look
    // sunken.
    m["plate"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        auto p = r.reduced (1.0f);
        g.setGradientFill (juce::ColourGradient (Colour (0xff0e0e0e), 0.0f, p.getY(), Colour (0xff2a2a2a), 0.0f, p.getBottom(), false));
        g.fillRoundedRectangle (p, 3.0f);
        g.setColour (juce::Colours::white.withAlpha (0.15f));
        g.drawLine (p.getX() + 2.0f, p.getBottom() - 0.5f, p.getRight() - 2.0f, p.getBottom() - 0.5f, 1.0f);
        g.setColour (Colour (0xff000000));
        g.drawRoundedRectangle (p, 3.0f, 1.0f);
    };
    auto chevron = [] (bool down) {
        // The direction is captured by value because the outer call's parameter is gone by the
        // time the art is drawn. The two shapes are the same one with x and y exchanged.
        return [down] (Graphics& g, Rectangle<float> r, int frame, int) {
            juce::Path p;
            const auto c = r.getCentre();
            if (down)
            {
                p.startNewSubPath (c.x - 3.5f, c.y - 1.5f); p.lineTo (c.x, c.y + 2.0f); p.lineTo (c.x + 3.5f, c.y - 1.5f);
            }
            else
            {
                p.startNewSubPath (c.x - 1.5f, c.y - 3.5f); p.lineTo (c.x + 2.0f, c.y); p.lineTo (c.x - 1.5f, c.y + 3.5f);
            }
            embossed (g, strokeOf (p, 1.6f), frame ? blue : Colour (0xff5a5a5a));
        };
    };
    m["chevron-right"] = chevron (false);
    m["chevron-down"] = chevron (true);
    m["menu"] = [] (Graphics& g, Rectangle<float> r, int frame, int) {
        plate (g, r.reduced (1.5f), 4.0f, Colour (0xff343434), frame == 1);
        juce::Path p;
        // The three bars cover 12 by 10 pixels from (7, 8), which is centred in a 26 pixel cell;
        // the offsets do not adapt to other sizes.
        for (int i = 0; i < 3; ++i)
            p.addRoundedRectangle (r.getX() + 7.0f, r.getY() + 8.0f + 4.0f * (float) i, 12.0f, 2.0f, 1.0f);
        embossed (g, p, frame ? blue : Colour (0xffd0d0d0));
    };
    m["loop"] = [] (Graphics& g, Rectangle<float> r, int frame, int) {
        plate (g, r.reduced (1.5f), 4.0f, Colour (0xffe2e2e2), frame == 1);
        juce::Path p;
        p.addRoundedRectangle (r.reduced (7.0f, 8.5f), 3.5f);
        auto loop = strokeOf (p, 1.6f);
        // The arrow head is centred on y + 8.5, the same inset as the loop's upper edge, so it
        // sits on the line and points right along it.
        loop.addTriangle (r.getCentreX() + 1.0f, r.getY() + 6.0f, r.getCentreX() + 5.0f, r.getY() + 8.5f, r.getCentreX() + 1.0f, r.getY() + 11.0f);
        embossed (g, loop, frame ? blue : Colour (0xff505050));
    };
    m["link-plate"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        auto band = r.reduced (0.5f, 1.0f);
        g.setGradientFill (juce::ColourGradient (Colour (0xffe6f5fc), 0.0f, band.getY(), Colour (0xffcfeaf7), 0.0f, band.getBottom(), false));
        g.fillRoundedRectangle (band, 3.0f);
        g.setColour (Colour (0xff8fd0ee));
        g.drawRoundedRectangle (band, 3.0f, 1.0f);
    };
    m["strip"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        g.setGradientFill (juce::ColourGradient (Colour (0xff050505), 0.0f, r.getY(), Colour (0xff2e2e2e), 0.0f, r.getBottom(), false));
        g.fillRoundedRectangle (r.reduced (0.5f, 2.0f), 3.0f);
        g.setColour (juce::Colours::white.withAlpha (0.18f));
        g.drawLine (r.getX() + 3.0f, r.getBottom() - 1.5f, r.getRight() - 3.0f, r.getBottom() - 1.5f, 1.0f);
    };

    // A knob seen from above: dark skirt, ribbed cap, a bright pointer turning
    // from -135 degrees (frame 0) to +135 degrees (last frame), and a blue arc of
    // the travel so far.
    m["knob"] = [] (Graphics& g, Rectangle<float> r, int frame, int frames) {
        // Dividing by frames - 1 makes the last frame reach exactly 1, and the test avoids a
        // division by zero for a single frame. Of 101 frames, number 50 gives t = 0.5 and an angle
        // of -135 + 0.5 * 270 = 0 degrees, straight up.
        const float t = frames > 1 ? (float) frame / (float) (frames - 1) : 0.0f;
        const auto c = r.getCentre();
        // The smaller side counts, so the knob stays round in an oblong cell. In a 40 pixel cell
        // the radius is 19; the 2 pixel ring is centred on 18 and covers 17 to 19, which keeps it
        // clear of the cell's edge.
        const float radius = juce::jmin (r.getWidth(), r.getHeight()) * 0.5f - 1.0f;
        const float start = -juce::MathConstants<float>::pi * 0.75f;
        const float angle = start + t * juce::MathConstants<float>::pi * 1.5f;
        juce::Path track;
        track.addCentredArc (c.x, c.y, radius - 1.0f, radius - 1.0f, 0.0f, start, -start, true);
        g.setColour (Colour (0xff1a1a1a));
        g.strokePath (track, juce::PathStrokeType (2.0f));
        // At rest there is no travel to show, and an arc of zero length is not stroked.
        if (t > 0.0f)
        {
            juce::Path arc;
            arc.addCentredArc (c.x, c.y, radius - 1.0f, radius - 1.0f, 0.0f, start, angle, true);
            g.setColour (blue);
            g.strokePath (arc, juce::PathStrokeType (2.0f));
        }
        const float capR = radius * 0.72f;
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillEllipse (c.x - capR, c.y - capR + 1.5f, capR * 2.0f, capR * 2.0f);
        g.setGradientFill (juce::ColourGradient (Colour (0xff6a6a6a), c.x, c.y - capR, Colour (0xff202020), c.x, c.y + capR, false));
        g.fillEllipse (c.x - capR, c.y - capR, capR * 2.0f, capR * 2.0f);
        g.setColour (Colour (0xff0c0c0c));
        g.drawEllipse (c.x - capR, c.y - capR, capR * 2.0f, capR * 2.0f, 1.0f);
        g.setColour (juce::Colours::white.withAlpha (0.25f));
        g.drawEllipse (c.x - capR * 0.8f, c.y - capR * 0.8f, capR * 1.6f, capR * 1.6f, 0.8f);
        juce::Path pointer;
        pointer.startNewSubPath (c.x, c.y - capR * 0.25f);
        pointer.lineTo (c.x, c.y - capR + 1.5f);
        g.setColour (Colour (0xfff0f0f0));
        // The pointer is laid out pointing straight up and then turned about the centre. It uses
        // the same angle as the end of the blue arc, so the two always agree.
        g.strokePath (pointer, juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                      juce::AffineTransform::rotation (angle, c.x, c.y));
    };
    // The grip of a fader: a ridged metal cap with a light centre line.
    m["fader-thumb"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        plate (g, r.reduced (0.5f, 1.0f), 2.0f, Colour (0xff8a8a8a), false);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        // Dark ridges at 4 and 8 pixels above and below the middle. The middle itself is left out,
        // because the light line goes there.
        for (int i = -2; i <= 2; ++i)
            if (i != 0)
                g.drawLine (r.getX() + 2.5f, r.getCentreY() + (float) i * 4.0f, r.getRight() - 2.5f, r.getCentreY() + (float) i * 4.0f, 1.0f);
        g.setColour (Colour (0xfff4f4f4));
        g.drawLine (r.getX() + 1.5f, r.getCentreY(), r.getRight() - 1.5f, r.getCentreY(), 1.5f);
    };
    // A thin level bar: a dark groove filled in blue from the left up to the
    // frame's share of the width.
    m["bar"] = [] (Graphics& g, Rectangle<float> r, int frame, int frames) {
        const float t = frames > 1 ? (float) frame / (float) (frames - 1) : 0.0f;
        g.setColour (Colour (0xff101010));
        g.fillRoundedRectangle (r, r.getHeight() * 0.5f);
        if (t > 0.0f)
        {
            // The gradient spans the full width and not just the filled part, so a given place on
            // the bar has the same colour in every frame that covers it.
            g.setGradientFill (juce::ColourGradient (deepBlue, r.getX(), 0.0f, blue.brighter (0.3f), r.getRight(), 0.0f, false));
            // The fill is never narrower than the bar is high, so its round ends keep their shape.
            // On a 100 by 4 bar with 101 frames, frame 1 would be 1 pixel wide and is drawn as 4.
            g.fillRoundedRectangle (r.withWidth (juce::jmax (r.getHeight(), r.getWidth() * t)), r.getHeight() * 0.5f);
        }
    };
    // A handle of the velocity-layer row: a small pointer above the track, grey,
    // blue while selected.
    m["velocity-handle"] = [] (Graphics& g, Rectangle<float> r, int frame, int) {
        juce::Path p;
        // The handle is 13 pixels high whatever the cell's height: 8 pixels of straight side, then
        // 5 tapering to the point. Anything further down stays transparent.
        const auto a = r.reduced (1.5f, 0.5f).withHeight (13.0f);
        p.startNewSubPath (a.getX(), a.getY());
        p.lineTo (a.getRight(), a.getY());
        p.lineTo (a.getRight(), a.getY() + 8.0f);
        p.lineTo (a.getCentreX(), a.getBottom());
        p.lineTo (a.getX(), a.getY() + 8.0f);
        p.closeSubPath();
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillPath (p, juce::AffineTransform::translation (0.0f, 1.0f));
        const auto base = frame == 1 ? blue : Colour (0xff9a9a9a);
        g.setGradientFill (juce::ColourGradient (base.brighter (0.3f), 0.0f, a.getY(), base.darker (0.3f), 0.0f, a.getBottom(), false));
        g.fillPath (p);
        g.setColour (base.darker (0.8f));
        g.strokePath (p, juce::PathStrokeType (1.0f));
    };
    // The field behind a text slider: a recessed dark well, outlined in blue in
    // its hover frame.
    m["value-field"] = [] (Graphics& g, Rectangle<float> r, int frame, int) {
        auto f = r.reduced (1.0f);
        g.setGradientFill (juce::ColourGradient (Colour (0xff060606), 0.0f, f.getY(), Colour (0xff242424), 0.0f, f.getBottom(), false));
        g.fillRoundedRectangle (f, 3.0f);
        g.setColour (frame == 1 ? blue : Colour (0xff3a3a3a));
        g.drawRoundedRectangle (f, 3.0f, 1.0f);
    };
    // Pictures of the playing modes: one glyph per frame pair (closed, open).
    m["mode-solo"] = [] (Graphics& g, Rectangle<float> r, int frame, int) {
        plate (g, r.reduced (1.0f), 3.0f, Colour (0xff303030), frame == 1);
        g.setColour (frame == 1 ? blue : Colour (0xffd0d0d0));
        // A single note: the head is an ellipse, and the stem rises from inside its right side to
        // 5 pixels below the cell's top.
        g.fillEllipse (r.getCentreX() - 4.0f, r.getCentreY(), 7.0f, 5.5f);
        g.drawLine (r.getCentreX() + 2.5f, r.getCentreY() + 2.0f, r.getCentreX() + 2.5f, r.getY() + 5.0f, 1.5f);
    };
    m["mode-chord"] = [] (Graphics& g, Rectangle<float> r, int frame, int) {
        plate (g, r.reduced (1.0f), 3.0f, Colour (0xff303030), frame == 1);
        g.setColour (frame == 1 ? blue : Colour (0xffd0d0d0));
        for (int i = 0; i < 3; ++i)
            g.fillEllipse (r.getX() + 6.0f + (float) i * 5.5f, r.getCentreY() - 6.0f + (float) i * 4.0f, 5.5f, 4.5f);
    };

    // The coloured curve points of the effect pages: a glossy ball in the
    // point's colour, with a white ring when highlighted.
    const juce::uint32 pointColours[] = { 0xff00b0ec, 0xffecb400, 0xff00ecb4, 0xffb0ec00, 0xffec0038, 0xff7800ec, 0xff003aec, 0xffec00b0, 0xffec3c00,
                                          0xffe8c800, 0xffe02828, 0xff9040d0, 0xff2878e0, 0xff30b040 };
    // The first nine colours become point-0 to point-8 and the other five env-point-0 to
    // env-point-4, so i = 9 gives env-point-0. The 14, the 9 and the order of the array belong
    // together and have to be changed together.
    for (int i = 0; i < 14; ++i)
    {
        const Colour colour (pointColours[i]);
        m[i < 9 ? "point-" + juce::String (i) : "env-point-" + juce::String (i - 9)] = [colour] (Graphics& g, Rectangle<float> r, int frame, int) {
            // The highlighted ball grows by half a pixel on each side. Its ring covers 0.25 to
            // 1.75 pixels from the cell's edge, which leaves a narrow gap before the ball begins
            // at 2.5.
            const auto ball = r.reduced (frame == 1 ? 2.5f : 3.0f);
            g.setColour (juce::Colours::black.withAlpha (0.4f));
            g.fillEllipse (ball.translated (0.0f, 1.0f));
            g.setGradientFill (juce::ColourGradient (colour.brighter (0.6f), ball.getX() + ball.getWidth() * 0.3f, ball.getY() + ball.getHeight() * 0.3f,
                                                     colour.darker (0.3f), ball.getRight(), ball.getBottom(), true));
            g.fillEllipse (ball);
            if (frame == 1)
            {
                g.setColour (juce::Colours::white);
                g.drawEllipse (r.reduced (1.0f), 1.5f);
            }
        };
    }

    // Meter bars: lit segments from green through amber to red (top / right).
    auto meterColour = [] (float t) {
        // Two blends that meet at amber when t is 0.7, so there is no jump in colour. At 0.35 the
        // result is halfway from green to amber, at 0.85 halfway from amber to red.
        return t < 0.7f ? Colour (0xff20c040).interpolatedWith (Colour (0xffe0c020), t / 0.7f)
                        : Colour (0xffe0c020).interpolatedWith (Colour (0xffe02020), (t - 0.7f) / 0.3f);
    };
    m["meter-bar"] = [meterColour] (Graphics& g, Rectangle<float> r, int, int) {
        // Segments are 2 pixels with a 1 pixel gap, counted from the bottom, and only those that
        // start inside the cell are drawn. At a height of 30 the lowest has t = 0.1 and the
        // topmost t = 1. The frame number plays no part: the bar is drawn fully lit.
        for (float y = r.getBottom() - 3.0f; y >= r.getY(); y -= 3.0f)
        {
            g.setColour (meterColour ((r.getBottom() - y) / r.getHeight()));
            g.fillRect (r.getX() + 1.0f, y, r.getWidth() - 2.0f, 2.0f);
        }
    };
    m["meter-bar-h"] = [meterColour] (Graphics& g, Rectangle<float> r, int, int) {
        // This one measures t at the segment's left edge, so the first is pure green at 0 and, at
        // a width of 30, the last reaches 0.9. A last segment that runs over the right edge is cut
        // by the image.
        for (float x = r.getX(); x < r.getRight(); x += 3.0f)
        {
            g.setColour (meterColour ((x - r.getX()) / r.getWidth()));
            g.fillRect (x, r.getY() + 1.0f, 2.0f, r.getHeight() - 2.0f);
        }
    };
    m["meter-back"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        g.setGradientFill (juce::ColourGradient (Colour (0xff050505), 0.0f, r.getY(), Colour (0xff1c1c1c), 0.0f, r.getBottom(), false));
        g.fillRect (r);
        g.setColour (Colour (0xff303030));
        g.drawRect (r, 1.0f);
    };
    m["stars"] = [] (Graphics& g, Rectangle<float> r, int frame, int) {
        for (int i = 0; i < 5; ++i)
        {
            juce::Path star;
            // Star centres are 14 pixels apart, starting at 7, so the row of five fills 70 pixels.
            const float cx = r.getX() + 7.0f + 14.0f * (float) i, cy = r.getCentreY();
            star.addStar ({ cx, cy }, 5, 2.6f, 6.2f, 0.0f);
            // The frame number is the count of filled stars, so a full set from none to five takes
            // six frames.
            if (i < frame)
                embossed (g, star, Colour (0xfff0a800));
            else
            {
                g.setColour (Colour (0xffb8b8b8));
                g.strokePath (star, juce::PathStrokeType (1.0f));
            }
        }
    };
    m["string"] = [] (Graphics& g, Rectangle<float> r, int frame, int) {
        const float mid = r.getCentreY();
        const float swing = frame == 0 ? 0.0f : (frame == 1 ? -1.5f : 1.5f);
        juce::Path p;
        p.startNewSubPath (r.getX(), mid);
        // A quadratic curve passes its middle at half the control point's offset. Doubling the
        // swing here therefore makes the string bulge by exactly 1.5 pixels, upwards in frame 1
        // and downwards in later frames.
        p.quadraticTo (r.getCentreX(), mid + swing * 2.0f, r.getRight(), mid);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.strokePath (p, juce::PathStrokeType (2.0f), juce::AffineTransform::translation (0.0f, 1.0f));
        g.setGradientFill (juce::ColourGradient (Colour (0xfff2e6c8), 0.0f, mid - 1.0f, Colour (0xff9a8a68), 0.0f, mid + 1.0f, false));
        g.strokePath (p, juce::PathStrokeType (1.6f));
    };
    m["pick"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        juce::Path p;
        p.startNewSubPath (r.getX() + 4.0f, r.getY() + 6.0f);
        // The control point lies above the cell, but the curve only goes halfway towards it: from
        // y = 6 with a control at -2, the crown comes to 2 pixels below the top. The other two
        // curves meet in the tip and return to the starting point.
        p.quadraticTo (r.getCentreX(), r.getY() - 2.0f, r.getRight() - 4.0f, r.getY() + 6.0f);
        p.quadraticTo (r.getRight() + 1.0f, r.getY() + 20.0f, r.getCentreX(), r.getBottom() - 2.0f);
        p.quadraticTo (r.getX() - 1.0f, r.getY() + 20.0f, r.getX() + 4.0f, r.getY() + 6.0f);
        p.closeSubPath();
        g.setColour (juce::Colours::black.withAlpha (0.4f));
        g.fillPath (p, juce::AffineTransform::translation (0.0f, 1.5f));
        g.setGradientFill (juce::ColourGradient (Colour (0xffb0641c), r.getX(), r.getY(), Colour (0xff3a1c08), r.getRight(), r.getBottom(), false));
        g.fillPath (p);
        // The fixed seed puts the spots in the same places on every run, so the picture does not
        // change from one build of the images to the next. Their vertical range stops well above
        // the bottom, where the pick narrows.
        juce::Random rng (7);
        for (int i = 0; i < 14; ++i)
        {
            g.setColour (Colour (0xff1a0c04).withAlpha (0.5f));
            g.fillEllipse (r.getX() + 6.0f + rng.nextFloat() * (r.getWidth() - 14.0f), r.getY() + 6.0f + rng.nextFloat() * (r.getHeight() - 22.0f), 5.0f, 3.0f);
        }
        g.setColour (juce::Colours::white.withAlpha (0.3f));
        g.strokePath (p, juce::PathStrokeType (1.0f));
    };

    m["gl-background"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        g.setGradientFill (juce::ColourGradient (Colour (0xff202024), 0.0f, r.getY(), Colour (0xff0c0c0e), 0.0f, r.getBottom(), false));
        g.fillRect (r);
        g.setColour (juce::Colours::white.withAlpha (0.05f));
        // Lines every 20 pixels, starting on the cell's own left and top edges.
        for (float x = r.getX(); x < r.getRight(); x += 20.0f)
            g.drawVerticalLine ((int) x, r.getY(), r.getBottom());
        for (float y = r.getY(); y < r.getBottom(); y += 20.0f)
            g.drawHorizontalLine ((int) y, r.getX(), r.getRight());
    };
    m["gl-page"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        // The screen has a fixed size, so the cell needs at least 180 by 120 pixels to show it
        // whole. The well inside is 154 by 94, which gives 15 grid lines, at 10 to 150 pixels from
        // its left edge.
        const Rectangle<float> screen (r.getX() + 10.0f, r.getY() + 10.0f, 170.0f, 110.0f);
        plate (g, screen, 5.0f, Colour (0xff3a3a40), false);
        const auto well = screen.reduced (8.0f);
        g.setColour (Colour (0xff04121a));
        g.fillRoundedRectangle (well, 3.0f);
        g.setColour (blue.withAlpha (0.25f));
        for (float x = well.getX() + 10.0f; x < well.getRight(); x += 10.0f)
            g.drawVerticalLine ((int) x, well.getY(), well.getBottom());
    };
    // The remaining arts are added last, to a table that already holds the entries above, so a
    // name used twice would end up with the later art.
    addEditorArt (m);
    addMainPageArt (m);
    addEffectsPageArt (m);
    addPresetArt (m);
    addAmpPageArt (m);
    addRiffGridArt (m);
    addRiffPageArt (m);
    addStrumPageArt (m);
    addTabPageArt (m);
    addSettingsArt (m);
    return m;
}
} // namespace

// Draws the whole strip for one entry. For an art name that is not in the table it still returns a
// transparent image of the requested size and sets knownArt to false, so a caller has to look at
// the flag and not at the image.
juce::Image drawImageEntry (const ImageEntry& entry, bool& knownArt)
{
    // The image is cleared on creation, and the arts count on that, since many leave parts of
    // their cell unpainted. The lower limit of 1 gives a usable image even for an entry with no
    // size.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, entry.width), juce::jmax (1, entry.height), true, juce::SoftwareImageType());
    // Built at the first call and kept for later ones, so the table is set up once however many
    // entries are drawn.
    static const auto table = arts();
    const auto art = table.find (entry.art);
    knownArt = art != table.end();
    if (! knownArt)
        return image;
    juce::Graphics g (image);
    // Whole-number division: 300 pixels and 10 frames give 30 each. parseManifest accepts only
    // heights that divide evenly, so no rows are left over for its entries.
    const int frameHeight = entry.height / juce::jmax (1, entry.frames);
    for (int f = 0; f < entry.frames; ++f)
    {
        // A clip region can only shrink, so it has to be restored after each frame. Otherwise the
        // second frame's clip would be cut with the first one's, leaving nothing to draw in.
        // Restoring also drops the colour or gradient set by the frame before.
        juce::Graphics::ScopedSaveState state (g);
        // Shadows and strokes may reach past the cell, and the clip keeps them out of the
        // neighbouring frames.
        g.reduceClipRegion (0, f * frameHeight, entry.width, frameHeight);
        art->second (g, Rectangle<float> (0.0f, (float) (f * frameHeight), (float) entry.width, (float) frameHeight), f, entry.frames);
    }
    return image;
}

// Reads one entry per line and stops at the first bad one, with its line number in error. Entries
// are appended, so those already in the array stay, and after a failure the ones from the good
// lines before it are there too. The art name is not checked here; an unknown one shows up in
// drawImageEntry.
bool parseManifest (const juce::String& text, juce::Array<ImageEntry>& entries, juce::String& error)
{
    int lineNumber = 0;
    for (auto line : juce::StringArray::fromLines (text))
    {
        // Counted before blank lines and comments are skipped, so the number in an error message
        // matches the line in the text.
        ++lineNumber;
        line = line.trim();
        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;
        juce::StringArray tokens;
        // The empty last argument means that no character counts as a quote, so a name cannot
        // contain spaces. Columns may be lined up with several blanks, as the empty tokens between
        // them are removed next.
        tokens.addTokens (line, " \t", "");
        tokens.removeEmptyStrings();
        // Tokens after the sixth are ignored, so a line may end in a remark.
        if (tokens.size() < 6)
        {
            error = "line " + juce::String (lineNumber) + ": expected namespace, id, width, height, frames and art";
            return false;
        }
        ImageEntry e;
        e.nameSpace = tokens[0];
        e.id = tokens[1].getIntValue();
        e.width = tokens[2].getIntValue();
        e.height = tokens[3].getIntValue();
        e.frames = tokens[4].getIntValue();
        e.art = tokens[5];
        // Text that is not a number reads as 0, which the size tests reject. An id of 0 is
        // allowed, so the id's text is checked for digits instead, which also rules out a minus
        // sign. The test for frames <= 0 has to come before the remainder, or a count of 0 would
        // divide by zero. A height of 90 with 3 frames passes; 100 with 3 does not.
        if (e.width <= 0 || e.height <= 0 || e.frames <= 0 || e.height % e.frames != 0 || ! tokens[1].containsOnly ("0123456789"))
        {
            error = "line " + juce::String (lineNumber) + ": bad size, id or frame count";
            return false;
        }
        entries.add (e);
    }
    return true;
}
