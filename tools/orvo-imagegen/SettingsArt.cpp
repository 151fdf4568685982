/*
 * Fills a map with named drawing functions, each of which paints one picture when it is later
 * called with a graphics context, a rectangle and a frame number. Small builders turn a rectangle
 * into a path, and the wrappers tab, roundButton and badge put such a path or a painted sign on a
 * plate. Frame 1 is the lit or pressed state and every other number gives the normal one; the
 * title icons ignore the frame. The lambdas capture what they need by value and keep no state
 * between calls, so they can run in any order. Many offsets are plain pixels, so the pictures do
 * not scale evenly.
 */
#include "ImageArt.h"

// The settings window: its title icon and the six page tabs; the controller
// window's and the sample editor's icons and buttons. A tab is an
// embossed glyph, grey on a light plate when off and white on a blue plate
// when on.

namespace
{
using juce::Colour;
using juce::Graphics;
using juce::Rectangle;

const Colour blue (0xff00a0e0);
// Serves as the lower stop of the blue gradients and, darkened, as the outline of lit plates, so a
// change here shifts nearly all the blue art together.
const Colour deepBlue (0xff0078b8);
const Colour grey (0xff5c5c5c);

// Paints from back to front: shadow, gradient body, highlight, outline. The outline comes last so
// that it covers the soft edge of the fill.
void tabPlate (Graphics& g, Rectangle<float> r, bool on)
{
    // The one pixel margin leaves room for the shadow, which is moved down by one and so ends
    // exactly on the bottom edge of the original rectangle.
    r = r.reduced (1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.18f));
    g.fillRoundedRectangle (r.translated (0.0f, 1.0f), 4.0f);
    r = r.withTrimmedBottom (0.5f);
    if (on)
        g.setGradientFill (juce::ColourGradient (Colour (0xff38bdf0), 0.0f, r.getY(), deepBlue, 0.0f, r.getBottom(), false));
    else
        g.setGradientFill (juce::ColourGradient (Colour (0xffffffff), 0.0f, r.getY(), Colour (0xffe2e2e2), 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (on ? Colour (0x80ffffff) : juce::Colours::white);
    // The highlight starts and stops 4 pixels in, the same as the corner radius, so it stays on
    // the straight part of the top edge.
    g.drawLine (r.getX() + 4.0f, r.getY() + 1.0f, r.getRight() - 4.0f, r.getY() + 1.0f, 1.0f);
    g.setColour (on ? deepBlue.darker (0.3f) : Colour (0xffb4b4b4));
    g.drawRoundedRectangle (r, 4.0f, 1.0f);
}

// Embosses a path by filling it twice, first one pixel lower and then in place. The order matters,
// as the second fill must cover all but a thin lower rim of the first. Only fills are used, so
// line art has to go through stroked first.
void glyph (Graphics& g, const juce::Path& p, bool on)
{
    // The rim is dark under a white glyph and light under a grey one, so it contrasts with the
    // glyph in both states.
    g.setColour (on ? juce::Colours::black.withAlpha (0.35f) : juce::Colours::white.withAlpha (0.9f));
    g.fillPath (p, juce::AffineTransform::translation (0.0f, 1.0f));
    g.setColour (on ? juce::Colours::white : grey);
    g.fillPath (p);
}

// Turns a centre line into the closed outline of a line of the given width. The result can be
// filled, or joined with solid shapes in one path, which is how the builders mix lines and solids.
juce::Path stroked (const juce::Path& p, float width)
{
    juce::Path out;
    juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (out, p);
    return out;
}

// Walks once round the centre in 16 steps of 22.5 degrees, switching between two radii, which
// gives eight teeth. With a width of 20 the teeth reach 10, the gaps lie at 7.2 and the hole is 7
// across. Only the width sets the size, so the rectangle should be about square.
juce::Path gear (Rectangle<float> r)
{
    juce::Path p;
    const auto c = r.getCentre();
    const float outer = r.getWidth() * 0.5f, inner = outer * 0.72f;
    for (int i = 0; i < 16; ++i)
    {
        const float a0 = juce::MathConstants<float>::twoPi * (float) i / 16.0f;
        const float rad = (i % 2 == 0) ? outer : inner;
        const float a1 = a0 + juce::MathConstants<float>::twoPi / 16.0f;
        // Both points have the same radius, so this step draws a flat top or a flat gap. The next
        // step starts at the same angle on the other radius, and the line to it becomes the
        // straight flank of a tooth.
        const auto pt0 = c.getPointOnCircumference (rad, a0), pt1 = c.getPointOnCircumference (rad, a1);
        if (i == 0)
            p.startNewSubPath (pt0);
        else
            p.lineTo (pt0);
        p.lineTo (pt1);
    }
    p.closeSubPath();
    p.addEllipse (Rectangle<float> (outer * 0.7f, outer * 0.7f).withCentre (c));
    // Even-odd filling makes the inner ellipse a hole. With non-zero winding it could be filled in
    // with the body, and the plate would not show through.
    p.setUsingNonZeroWinding (false);
    return p;
}

juce::Path midiSocket (Rectangle<float> r)
{
    juce::Path p;
    p.addEllipse (r);
    juce::Path ring = stroked (p, 1.6f);
    const auto c = r.getCentre();
    const float rad = r.getWidth() * 0.3f;
    for (int i = 0; i < 5; ++i)
    {
        const float a = juce::MathConstants<float>::pi * (-0.5f + 0.25f * (float) i) + juce::MathConstants<float>::halfPi - juce::MathConstants<float>::halfPi;
        const auto pt = c.getPointOnCircumference (rad, a - juce::MathConstants<float>::halfPi);
        ring.addEllipse (Rectangle<float> (2.2f, 2.2f).withCentre (pt));
    }
    // The outer ring is 1.6 wide and centred on the edge of the rectangle, so its inner side is
    // 0.8 above the bottom. This block runs from 2.4 to 0.8 above the bottom and therefore sits
    // flush against the ring.
    ring.addRectangle (Rectangle<float> (3.0f, 1.6f).withCentre ({ c.x, r.getBottom() - 1.6f }));
    return ring;
}

// Samples a decaying sine at 41 points. The 18 radians make nearly three cycles, about 14 segments
// each, and the envelope falls from 1 to about 0.05. Subtracting from the centre makes the first
// swing go up, since y grows downwards.
juce::Path wave (Rectangle<float> r)
{
    juce::Path p;
    const int n = 40;
    for (int i = 0; i <= n; ++i)
    {
        const float t = (float) i / (float) n;
        const float env = std::exp (-3.0f * t);
        const float y = r.getCentreY() - std::sin (t * 18.0f) * env * r.getHeight() * 0.5f;
        const float x = r.getX() + t * r.getWidth();
        if (i == 0)
            p.startNewSubPath (x, y);
        else
            p.lineTo (x, y);
    }
    return stroked (p, 1.5f);
}

// Two heads, two stems and a slanted beam overlap in one path. Nearly all measures come from the
// width, even vertical ones, so the proportions hold only for a roughly square rectangle.
juce::Path notes (Rectangle<float> r)
{
    juce::Path p;
    const float w = r.getWidth();
    p.addEllipse (r.getX(), r.getBottom() - w * 0.3f, w * 0.38f, w * 0.28f);
    p.addEllipse (r.getX() + w * 0.58f, r.getBottom() - w * 0.42f, w * 0.38f, w * 0.28f);
    p.addRectangle (r.getX() + w * 0.3f, r.getY() + w * 0.12f, 1.6f, r.getHeight() - w * 0.3f);
    p.addRectangle (r.getX() + w * 0.88f, r.getY(), 1.6f, r.getHeight() - w * 0.42f);
    // The corners run clockwise, as JUCE's own rectangles and ellipses do. Under non-zero winding
    // the overlaps with the stems then add up; a reversed beam would cancel them and leave holes.
    juce::Path beam;
    beam.startNewSubPath (r.getX() + w * 0.3f, r.getY() + w * 0.12f);
    beam.lineTo (r.getX() + w * 0.9f, r.getY());
    beam.lineTo (r.getX() + w * 0.9f, r.getY() + 3.0f);
    beam.lineTo (r.getX() + w * 0.3f, r.getY() + w * 0.12f + 3.0f);
    beam.closeSubPath();
    p.addPath (beam);
    return p;
}

juce::Path monitor (Rectangle<float> r)
{
    juce::Path frame;
    auto screen = r.withTrimmedBottom (r.getHeight() * 0.3f);
    frame.addRoundedRectangle (screen, 1.5f);
    juce::Path p = stroked (frame, 1.6f);
    // The neck spans 71 to 89 percent of the height. At a height of 15 that is 10.65 to 13.35,
    // which overlaps both the screen frame, ending at 11.3, and the foot, starting at 13.1, so no
    // gap shows.
    p.addRectangle (Rectangle<float> (2.0f, r.getHeight() * 0.18f).withCentre ({ r.getCentreX(), screen.getBottom() + r.getHeight() * 0.1f }));
    p.addRoundedRectangle (Rectangle<float> (r.getWidth() * 0.55f, 1.8f).withCentre ({ r.getCentreX(), r.getBottom() - 1.0f }), 0.9f);
    return p;
}

juce::Path infoGlyph (Rectangle<float> r)
{
    juce::Path circle;
    circle.addEllipse (r);
    juce::Path p = stroked (circle, 1.5f);
    const auto c = r.getCentre();
    p.addEllipse (Rectangle<float> (2.4f, 2.4f).withCentre ({ c.x, r.getY() + r.getHeight() * 0.28f }));
    // The bar covers 45 to 83 percent of the height, below the dot centred at 28 percent.
    p.addRoundedRectangle (Rectangle<float> (2.2f, r.getHeight() * 0.38f).withCentre ({ c.x, c.y + r.getHeight() * 0.14f }), 0.8f);
    return p;
}

// Takes any builder that maps a rectangle to a path. The builder is copied into the lambda because
// it runs at each draw, long after this call has returned. The 6.5 inset turns a 28 pixel tab into
// a 15 pixel glyph.
ImageArtFunction tab (std::function<juce::Path (Rectangle<float>)> shape)
{
    return [shape] (Graphics& g, Rectangle<float> r, int frame, int) {
        tabPlate (g, r, frame == 1);
        glyph (g, shape (r.reduced (6.5f)), frame == 1);
    };
}
/** A round-cornered badge in a site's colour with a white sign; pressed
    frames sit a pixel lower and darker. */
ImageArtFunction badge (Colour colour, std::function<void (Graphics&, Rectangle<float>)> sign)
{
    return [colour, sign] (Graphics& g, Rectangle<float> r, int frame, int) {
        const bool down = frame == 1;
        // Everything below is placed from this shifted body, so shadow, highlight and sign all
        // move down together when pressed.
        auto body = r.reduced (3.0f).translated (0.0f, down ? 1.0f : 0.0f);
        g.setColour (juce::Colours::black.withAlpha (down ? 0.1f : 0.2f));
        g.fillRoundedRectangle (body.translated (0.0f, 1.0f), 4.0f);
        const auto c = down ? colour.darker (0.2f) : colour;
        g.setGradientFill (juce::ColourGradient (c.brighter (0.25f), 0.0f, body.getY(), c.darker (0.15f), 0.0f, body.getBottom(), false));
        g.fillRoundedRectangle (body, 4.0f);
        g.setColour (juce::Colours::white.withAlpha (0.25f));
        g.drawLine (body.getX() + 3.0f, body.getY() + 0.8f, body.getRight() - 3.0f, body.getY() + 0.8f, 1.0f);
        // White is set before the sign is called, so a sign can fill or write without choosing a
        // colour. It receives the body less 3 pixels a side, 6 in from the full rectangle.
        g.setColour (juce::Colours::white);
        sign (g, body.reduced (3.0f));
    };
}
/** A button of the controller window: a light round plate with a grey sign,
    blue while pressed. */
ImageArtFunction roundButton (std::function<juce::Path (Rectangle<float>)> sign)
{
    // Unlike a badge, the plate stays in place when pressed and only the colours change. The sign
    // is inset by 2 and then 6 pixels, so it gets 8 less on each side.
    return [sign] (Graphics& g, Rectangle<float> r, int frame, int) {
        const bool down = frame == 1;
        auto body = r.reduced (2.0f);
        g.setColour (juce::Colours::black.withAlpha (0.15f));
        g.fillEllipse (body.translated (0.0f, 1.0f));
        if (down)
            g.setGradientFill (juce::ColourGradient (Colour (0xff38bdf0), 0.0f, body.getY(), deepBlue, 0.0f, body.getBottom(), false));
        else
            g.setGradientFill (juce::ColourGradient (Colour (0xffffffff), 0.0f, body.getY(), Colour (0xffdedede), 0.0f, body.getBottom(), false));
        g.fillEllipse (body);
        g.setColour (down ? deepBlue.darker (0.3f) : Colour (0xffa8a8a8));
        g.drawEllipse (body, 1.0f);
        glyph (g, sign (body.reduced (6.0f)), down);
    };
}
juce::Path tuningFork (Rectangle<float> r)
{
    juce::Path p;
    const float cx = r.getCentreX(), w = r.getWidth();
    const float top = r.getY(), bend = r.getY() + r.getHeight() * 0.58f;
    juce::Path prongs;
    prongs.startNewSubPath (cx - w * 0.22f, top);
    // The prongs run straight to just above the bend, then two quadratic curves meet at the
    // centre, with their control points at the lower corners to make a round U.
    prongs.lineTo (cx - w * 0.22f, bend - w * 0.12f);
    prongs.quadraticTo (cx - w * 0.22f, bend + w * 0.1f, cx, bend + w * 0.1f);
    prongs.quadraticTo (cx + w * 0.22f, bend + w * 0.1f, cx + w * 0.22f, bend - w * 0.12f);
    prongs.lineTo (cx + w * 0.22f, top);
    p.addPath (stroked (prongs, w * 0.13f));
    // The handle starts 0.08 of the width below the bend, inside the stroked curve, which there
    // covers 0.035 to 0.165, so the two join. Its height is what remains down to the bottom edge.
    p.addRoundedRectangle (cx - w * 0.07f, bend + w * 0.08f, w * 0.14f, r.getBottom() - bend - w * 0.08f, w * 0.05f);
    return p;
}

/** Three list rows, each with a check box that is ticked or empty. */
juce::Path listRows (Rectangle<float> r, bool ticked)
{
    juce::Path p;
    // At a height of 15 each row is 5 high and its box 4, and the half pixel of padding puts the
    // boxes at 0.5, 5.5 and 10.5.
    const float rowH = r.getHeight() / 3.0f, box = rowH * 0.8f;
    for (int i = 0; i < 3; ++i)
    {
        const float y = r.getY() + rowH * (float) i + (rowH - box) * 0.5f;
        juce::Path square;
        square.addRectangle (r.getX(), y, box, box);
        // The ticked state is a solid square and the empty one only an outline, with no tick mark,
        // which would be lost at this size.
        if (ticked)
            p.addRectangle (r.getX(), y, box, box);
        else
            p.addPath (stroked (square, 0.9f));
        p.addRectangle (r.getX() + box + 1.5f, y + box * 0.3f, r.getWidth() - box - 1.5f, box * 0.4f);
    }
    return p;
}

} // namespace

// Assigning through the index replaces an entry already stored under the same name and leaves
// other names alone. Nothing is drawn here.
void addSettingsArt (std::map<juce::String, ImageArtFunction>& m)
{
    m["settings-title"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        auto body = r.reduced (1.5f);
        g.setColour (juce::Colours::black.withAlpha (0.2f));
        g.fillEllipse (body.translated (0.0f, 1.0f));
        g.setGradientFill (juce::ColourGradient (Colour (0xff38bdf0), 0.0f, body.getY(), deepBlue, 0.0f, body.getBottom(), false));
        g.fillEllipse (body);
        g.setColour (juce::Colours::white);
        // The hole in the gear lets the blue disc show through, so no second blue fill is needed.
        g.fillPath (gear (body.reduced (5.0f)));
    };
    m["settings-tab-system"] = tab (gear);
    m["settings-tab-midi"] = tab (midiSocket);
    m["settings-tab-sample"] = tab (wave);
    m["settings-tab-riffer"] = tab (notes);
    m["settings-tab-display"] = tab (monitor);
    m["settings-tab-about"] = tab (infoGlyph);
    m["settings-radio"] = [] (Graphics& g, Rectangle<float> r, int frame, int) {
        auto ring = r.reduced (1.5f);
        g.setColour (juce::Colours::black.withAlpha (0.12f));
        g.fillEllipse (ring.translated (0.0f, 0.7f));
        g.setGradientFill (juce::ColourGradient (Colour (0xffffffff), 0.0f, ring.getY(), Colour (0xffd6d6d6), 0.0f, ring.getBottom(), false));
        g.fillEllipse (ring);
        g.setColour (frame == 1 ? deepBlue : Colour (0xff8a8a8a));
        g.drawEllipse (ring, 1.0f);
        // Only the chosen state adds the dot. Its small highlight has a fixed offset and size, so
        // it suits a dot several pixels wide.
        if (frame == 1)
        {
            const auto dot = ring.reduced (3.0f);
            g.setGradientFill (juce::ColourGradient (Colour (0xff38bdf0), 0.0f, dot.getY(), deepBlue, 0.0f, dot.getBottom(), false));
            g.fillEllipse (dot);
            g.setColour (juce::Colours::white.withAlpha (0.6f));
            g.fillEllipse (dot.getX() + 1.5f, dot.getY() + 1.0f, 2.5f, 2.0f);
        }
    };
    m["about-facebook"] = badge (Colour (0xff3b5998), [] (Graphics& g, Rectangle<float> r) {
        g.setFont (juce::Font (r.getHeight() * 1.25f, juce::Font::bold));
        g.drawText ("f", r.translated (1.5f, 2.0f), juce::Justification::centredBottom, false);
    });
    m["about-soundcloud"] = badge (Colour (0xffff5500), [] (Graphics& g, Rectangle<float> r) {
        juce::Path cloud;
        // The cloud parts and the bars share a baseline 2 below this value. The last bar, for
        // example, starts at y - 4.5 and is 6.5 high, so it also ends at y + 2.
        const float y = r.getCentreY() + 2.5f;
        cloud.addEllipse (r.getX() + 4.0f, y - 6.0f, 8.0f, 8.0f);
        cloud.addEllipse (r.getX() + 8.5f, y - 4.5f, 6.5f, 6.5f);
        cloud.addRoundedRectangle (r.getX() + 4.5f, y - 2.0f, 10.0f, 4.0f, 1.5f);
        g.fillPath (cloud);
        for (int i = 0; i < 3; ++i)
            g.fillRect (r.getX() + 0.2f + 1.4f * (float) i, y - 2.5f - (float) i, 0.8f, 4.5f + (float) i);
    });
    m["about-youtube"] = badge (Colour (0xffe62117), [] (Graphics& g, Rectangle<float> r) {
        juce::Path play;
        const auto c = r.getCentre();
        // The tip reaches 4.5 to the right but the base only 3 to the left, since the bulk of a
        // triangle lies near its base; the average of the corners is just 0.5 left of centre.
        play.addTriangle (c.x - 3.0f, c.y - 4.0f, c.x - 3.0f, c.y + 4.0f, c.x + 4.5f, c.y);
        g.fillPath (play);
    });
    m["about-twitter"] = badge (Colour (0xff1da1f2), [] (Graphics& g, Rectangle<float> r) {
        juce::Path bird;
        const auto c = r.getCentre();
        // The four shapes overlap and all run clockwise, so non-zero winding fills them as one
        // silhouette. Keep that direction when moving a corner.
        bird.addEllipse (c.x - 4.5f, c.y - 2.0f, 8.0f, 6.0f);
        bird.addEllipse (c.x + 0.5f, c.y - 5.0f, 4.5f, 4.5f);
        bird.addTriangle (c.x + 4.5f, c.y - 3.5f, c.x + 7.0f, c.y - 4.0f, c.x + 4.5f, c.y - 1.8f);
        bird.addTriangle (c.x - 4.5f, c.y + 1.0f, c.x - 7.0f, c.y - 3.0f, c.x - 2.0f, c.y - 0.5f);
        g.fillPath (bird);
    });
    m["about-kvr"] = badge (Colour (0xff2f6b3a), [] (Graphics& g, Rectangle<float> r) {
        g.setFont (juce::Font (8.5f, juce::Font::bold));
        // Widening by 3 a side undoes the inset from badge, so the letters get the full width of
        // the body.
        g.drawText ("KVR", r.expanded (3.0f, 0.0f), juce::Justification::centred, false);
    });
    m["about-maker-logo"] = [] (Graphics& g, Rectangle<float> r, int frame, int) {
        const bool down = frame == 1;
        // The disc takes both its sides from the height, so it stays round in a wide rectangle.
        auto disc = Rectangle<float> (r.getX() + 2.0f, r.getY() + 2.0f, r.getHeight() - 4.0f, r.getHeight() - 4.0f)
                        .translated (0.0f, down ? 1.0f : 0.0f);
        g.setGradientFill (juce::ColourGradient (Colour (0xff38bdf0), 0.0f, disc.getY(), deepBlue, 0.0f, disc.getBottom(), false));
        g.fillEllipse (disc);
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (disc.getHeight() * 0.7f, juce::Font::bold));
        g.drawText ("N", disc, juce::Justification::centred, false);
        // The text starts 4 pixels right of the disc. At a height of 40 the disc ends at 38 and
        // the text begins at 42, so the rectangle must be clearly wider than it is high.
        auto word = r.withTrimmedLeft (disc.getRight() + 4.0f - r.getX()).translated (0.0f, down ? 1.0f : 0.0f);
        g.setColour (down ? deepBlue.darker (0.3f) : Colour (0xff2a2a2a));
        g.setFont (juce::Font (word.getHeight() * 0.62f, juce::Font::bold));
        // The large word is centred in the top 75 percent and the small one starts at 62 percent.
        // The bands overlap, but capitals have no descenders to run into the lower line.
        g.drawText ("NORVIK", word.withTrimmedBottom (word.getHeight() * 0.25f), juce::Justification::centredLeft, false);
        g.setColour (grey);
        g.setFont (juce::Font (word.getHeight() * 0.3f));
        g.drawText ("INSTRUMENTS", word.withTrimmedTop (word.getHeight() * 0.62f), juce::Justification::topLeft, false);
    };
    m["cc-icon"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        auto body = r.reduced (1.5f);
        g.setColour (juce::Colours::black.withAlpha (0.2f));
        g.fillEllipse (body.translated (0.0f, 1.0f));
        g.setGradientFill (juce::ColourGradient (Colour (0xff38bdf0), 0.0f, body.getY(), deepBlue, 0.0f, body.getBottom(), false));
        g.fillEllipse (body);
        g.setColour (juce::Colours::white);
        g.fillPath (midiSocket (body.reduced (5.0f)));
    };
    m["sample-editor-icon"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        auto body = r.reduced (1.5f);
        g.setColour (juce::Colours::black.withAlpha (0.2f));
        g.fillEllipse (body.translated (0.0f, 1.0f));
        g.setGradientFill (juce::ColourGradient (Colour (0xff38bdf0), 0.0f, body.getY(), deepBlue, 0.0f, body.getBottom(), false));
        g.fillEllipse (body);
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        g.drawEllipse (body.reduced (0.8f), 0.8f);
        g.setColour (juce::Colours::white);
        // The smaller vertical inset leaves the fork a box 2 pixels taller than wide.
        g.fillPath (tuningFork (body.reduced (5.5f, 4.5f)));
    };
    // Growing by 1 gives back part of the inset from roundButton, leaving the three rows 7 pixels
    // from each side instead of 8.
    m["sample-select-all"] = roundButton ([] (Rectangle<float> r) { return listRows (r.expanded (1.0f), true); });
    m["sample-deselect-all"] = roundButton ([] (Rectangle<float> r) { return listRows (r.expanded (1.0f), false); });
    m["cc-assign"] = roundButton ([] (Rectangle<float> r) {
        juce::Path p;
        p.startNewSubPath (r.getX(), r.getCentreY());
        p.lineTo (r.getX() + r.getWidth() * 0.4f, r.getBottom() - 1.0f);
        p.lineTo (r.getRight(), r.getY() + 1.0f);
        return stroked (p, 2.2f);
    });
    m["cc-learn"] = roundButton ([] (Rectangle<float> r) {
        juce::Path p;
        const auto c = r.getCentre();
        p.addEllipse (Rectangle<float> (3.0f, 3.0f).withCentre (c));
        juce::Path rings;
        // Angles are in radians clockwise from the top, so this arc covers the right side and the
        // next one the left, with gaps above and below. The final true starts a new sub-path;
        // without it a line would join the arcs.
        rings.addCentredArc (c.x, c.y, 4.5f, 4.5f, 0.0f, 0.6f, 2.5f, true);
        rings.addCentredArc (c.x, c.y, 4.5f, 4.5f, 0.0f, 3.7f, 5.7f, true);
        p.addPath (stroked (rings, 1.4f));
        return p;
    });
    m["cc-clear"] = roundButton ([] (Rectangle<float> r) {
        juce::Path p;
        auto x = r.reduced (1.5f);
        p.startNewSubPath (x.getTopLeft());
        p.lineTo (x.getBottomRight());
        // A new sub-path lifts the pen, so the two diagonals cross without a line along the edge
        // between them.
        p.startNewSubPath (x.getTopRight());
        p.lineTo (x.getBottomLeft());
        return stroked (p, 2.2f);
    });
}
