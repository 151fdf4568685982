// The pictures of the amplifier page: the page and its control bar, the six
// heads with their knobs, switches and lamps, the cabinets, the microphones
// and the mixer with its controls. Positions of printed captions follow the
// controls' places on each head (the page's layout tables).

#include "ImageArt.h"

#include <cmath>

namespace
{
using juce::Colour;
using juce::Graphics;
using juce::Point;
using juce::Rectangle;

constexpr float pi = juce::MathConstants<float>::pi;
// Shared highlight blue. It colours the mixer knob's value arc, the fader line, lit view buttons
// and arrows, the rim of an open tile, the mode and model lamps and both icon glyphs, so a change
// here shows in all of these pictures at once.
const Colour accent (0xff00a0e0);

//==============================================================================
// Lettering

juce::Font fontOf (const char* family, float height, int style)
{
    // The style argument is a bit mask of juce::Font flags, which lets the logos ask for bold and
    // italic together. Height is in the units of the picture being drawn.
    return juce::Font (family, height, style);
}

/** Text with a dark shadow one pixel below. */
void say (Graphics& g, const juce::String& text, Rectangle<float> r, Colour c, const juce::Font& font,
          juce::Justification j = juce::Justification::centred, float shadow = 0.55f)
{
    g.setFont (font);
    // A shadow of 0 skips this pass, as labels printed flat on a light panel ask for. Otherwise
    // the colour is picked against the text: ink such as 0xff141414 has a brightness near 0.08 and
    // gets a white edge below it, which looks engraved, while light text gets a black one. The
    // shadow has to go down first so that the text covers it.
    if (shadow > 0.0f)
    {
        g.setColour ((c.getBrightness() > 0.5f ? juce::Colours::black : juce::Colours::white).withAlpha (shadow));
        g.drawText (text, r.translated (0.0f, 1.0f), j, false);
    }
    g.setColour (c);
    g.drawText (text, r, j, false);
}

/** A caption in small bold capitals centred under a control. */
void caption (Graphics& g, const juce::String& text, float centreX, float top, Colour c, float height = 10.0f,
              const char* family = "DejaVu Sans")
{
    // The box is 120 wide around centreX whatever the text, so the caller gives a centre, not a
    // left edge. Boxes of neighbouring controls may overlap without harm because just the glyphs
    // are painted. For a centre at 352.5 the box runs from 292.5 to 412.5; the 3 extra pixels of
    // height leave room for descenders.
    say (g, text, { centreX - 60.0f, top, 120.0f, height + 3.0f }, c, fontOf (family, height, juce::Font::bold));
}

/** The outline of a text as a path fitted into r. */
juce::Path lettering (const juce::String& text, Rectangle<float> r, const juce::Font& font, juce::Justification j)
{
    juce::GlyphArrangement glyphs;
    // The last two arguments ask for one line at full glyph width, so a long name is not squeezed
    // narrower to fit. The font height given by the caller therefore decides the size of the logo,
    // and r decides where it stands.
    glyphs.addFittedText (font, text, r.getX(), r.getY(), r.getWidth(), r.getHeight(), j, 1, 1.0f);
    juce::Path p;
    glyphs.createPath (p);
    return p;
}

/** A logo: lettering with a drop shadow, a fill gradient and an outline. */
void logo (Graphics& g, const juce::String& text, Rectangle<float> r, const juce::Font& font, Colour top, Colour bottom,
           Colour outline, float outlineWidth, juce::Justification j = juce::Justification::centred)
{
    // The outline is built once and used for the shadow, the fill and the stroke, so the three
    // cannot drift apart. They are painted in that order because each partly covers the one
    // before.
    const auto p = lettering (text, r, font, j);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillPath (p, juce::AffineTransform::translation (1.5f, 2.5f));
    // The gradient runs over the bounds of the letters themselves, not over r. A word that fills
    // half of the height of r still shows the whole range from top to bottom colour.
    const auto b = p.getBounds();
    g.setGradientFill (juce::ColourGradient (top, 0.0f, b.getY(), bottom, 0.0f, b.getBottom(), false));
    g.fillPath (p);
    // A width of 0 leaves the outline out; the outline colour is then unused, which is why the
    // "JAZZ 120" badge can pass an empty Colour.
    if (outlineWidth > 0.0f)
    {
        g.setColour (outline);
        g.strokePath (p, juce::PathStrokeType (outlineWidth));
    }
}

//==============================================================================
// Surfaces

/** Fine random speckles over a rectangle. */
void speckle (Graphics& g, Rectangle<float> r, Colour c, float alpha, int seed, float density)
{
    // A generator with a fixed seed gives the same grain each time the picture is drawn; a shared
    // or time-seeded one would make a surface change between two drawings.
    juce::Random rng (seed);
    // Density is specks per square pixel. The tolex of a head, 1086 by 410, has an area of 445260,
    // so a density of 0.35 means about 155,800 one-pixel rectangles. An empty rectangle or a
    // density of 0 gives no specks. Cost grows with area, which matters when density is raised on
    // a large surface.
    const int n = (int) (r.getWidth() * r.getHeight() * density);
    for (int i = 0; i < n; ++i)
    {
        g.setColour (c.withAlpha (alpha * rng.nextFloat()));
        g.fillRect (r.getX() + rng.nextFloat() * r.getWidth(), r.getY() + rng.nextFloat() * r.getHeight(), 1.0f, 1.0f);
    }
}

/** Horizontal brushing. */
void brushing (Graphics& g, Rectangle<float> r, Colour c, float alpha, int seed)
{
    juce::Random rng (seed);
    // One streak per pixel row. It starts somewhere in the left 30 percent and is 40 to 100
    // percent of the width long: for a width of 1000, a start between 0 and 300 and a length
    // between 400 and 1000. The jmin cuts it at the right edge, so no streak leaves r sideways.
    for (float y = r.getY(); y < r.getBottom(); y += 1.0f)
    {
        g.setColour (c.withAlpha (alpha * rng.nextFloat()));
        const float x0 = r.getX() + rng.nextFloat() * r.getWidth() * 0.3f;
        g.drawHorizontalLine ((int) y, x0, juce::jmin (r.getRight(), x0 + r.getWidth() * (0.4f + 0.6f * rng.nextFloat())));
    }
}

/** Tolex: a base colour with a pebbled grain and soft light from above. */
void tolex (Graphics& g, Rectangle<float> r, Colour base, int seed)
{
    g.setGradientFill (juce::ColourGradient (base.brighter (0.25f), 0.0f, r.getY(), base.darker (0.35f), 0.0f, r.getBottom(), false));
    g.fillRect (r);
    speckle (g, r, juce::Colours::black, 0.45f, seed, 0.35f);
    // The light specks take the next seed. With the same seed they would begin at the very
    // positions of the dark ones and cover them instead of lying between them.
    speckle (g, r, juce::Colours::white, 0.10f, seed + 1, 0.12f);
}

/** Tweed: light cloth with two diagonal weaves and a lacquer tint. */
void tweed (Graphics& g, Rectangle<float> r)
{
    g.setGradientFill (juce::ColourGradient (Colour (0xffd6bb82), 0.0f, r.getY(), Colour (0xffa8874e), 0.0f, r.getBottom(), false));
    g.fillRect (r);
    // The saved state ends with the function, which takes the clip away again for whatever the
    // caller draws next.
    Graphics::ScopedSaveState save (g);
    // The diagonals below start and end outside r, so without this clip the weave would run over
    // the neighbouring parts of the picture.
    g.reduceClipRegion (r.toNearestInt());
    // These threads lean to the right: d is the foot of a line, and its head lies one height
    // further right. Starting at minus the height is what fills the upper left corner. On a body
    // of 1086 by 410, d runs from -410 to 1086.
    for (float d = -r.getHeight(); d < r.getWidth(); d += 4.0f)
    {
        g.setColour (Colour (0xff5a3c18).withAlpha (0.35f));
        g.drawLine (r.getX() + d, r.getBottom(), r.getX() + d + r.getHeight(), r.getY(), 1.2f);
    }
    // The second weave leans the other way, with d now at the top of a line and its foot one
    // height further left. To fill the lower right corner d has to go on to width plus height,
    // 1496 for the same body. Its step of 8 against 4 makes it the sparser of the two.
    for (float d = 0.0f; d < r.getWidth() + r.getHeight(); d += 8.0f)
    {
        g.setColour (Colour (0xfff0dcae).withAlpha (0.25f));
        g.drawLine (r.getX() + d, r.getY(), r.getX() + d - r.getHeight(), r.getBottom(), 0.8f);
    }
    speckle (g, r, Colour (0xff3a240c), 0.35f, 57, 0.08f);
}

/** Grille cloth: a woven pattern of warp and weft threads. */
void cloth (Graphics& g, Rectangle<float> r, Colour base, Colour thread, float pitch, bool diagonal)
{
    g.setColour (base);
    g.fillRect (r);
    Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (r.toNearestInt());
    // The pitch must be above 0 in both branches, since it is the step of the loops and they would
    // never end otherwise. Thread widths are fractions of it, so a change of pitch scales the
    // whole weave and keeps its look.
    if (diagonal)
    {
        // Two crossing threads per step: a light one leaning right, and a darker, thinner one
        // leaning left that is moved by half a pitch. At a pitch of 5 they are 1.75 and 1.25 wide,
        // and the base colour shows in the gaps.
        for (float d = -r.getHeight(); d < r.getWidth(); d += pitch)
        {
            g.setColour (thread.withAlpha (0.55f));
            g.drawLine (r.getX() + d, r.getBottom(), r.getX() + d + r.getHeight(), r.getY(), pitch * 0.35f);
            g.setColour (thread.darker (0.6f).withAlpha (0.35f));
            g.drawLine (r.getX() + d + pitch * 0.5f, r.getY(), r.getX() + d + pitch * 0.5f - r.getHeight(), r.getBottom(), pitch * 0.25f);
        }
    }
    else
    {
        // Upright threads first, then the level ones over them, both translucent so that crossings
        // come out lighter than single threads. At a pitch of 4 they are 1.8 and 1.6 wide, which
        // leaves about half of each step to the base colour.
        for (float x = r.getX(); x < r.getRight(); x += pitch)
        {
            g.setColour (thread.withAlpha (0.45f));
            g.fillRect (x, r.getY(), pitch * 0.45f, r.getHeight());
        }
        for (float y = r.getY(); y < r.getBottom(); y += pitch)
        {
            g.setColour (thread.brighter (0.2f).withAlpha (0.35f));
            g.fillRect (r.getX(), y, r.getWidth(), pitch * 0.4f);
        }
    }
    // Light falls from the top; the lower cloth is in shade.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.08f), 0.0f, r.getY(), juce::Colours::black.withAlpha (0.35f),
                                             0.0f, r.getBottom(), false));
    g.fillRect (r);
}

/** A perforated metal grille: a dark plate with rows of light holes. */
void perforated (Graphics& g, Rectangle<float> r, Colour plate, float pitch)
{
    g.setGradientFill (juce::ColourGradient (plate.brighter (0.3f), 0.0f, r.getY(), plate.darker (0.3f), 0.0f, r.getBottom(), false));
    g.fillRect (r);
    int row = 0;
    // Rows are 0.87 of a pitch apart, close to half the square root of 3, and odd rows start half
    // a pitch further right, so the holes sit in a honeycomb. For a pitch of 7 the rows are 6.09
    // apart and a hole is 4.2 wide. No clip is set here: a hole at the right or lower edge can
    // reach up to 0.3 of a pitch beyond r, and grille() holds that in with its own clip.
    for (float y = r.getY() + pitch * 0.5f; y < r.getBottom(); y += pitch * 0.87f, ++row)
        for (float x = r.getX() + pitch * (row % 2 == 0 ? 0.5f : 1.0f); x < r.getRight(); x += pitch)
        {
            g.setColour (Colour (0xff050505));
            g.fillEllipse (x - pitch * 0.3f, y - pitch * 0.3f, pitch * 0.6f, pitch * 0.6f);
            // A short light stroke on the lower lip of the hole. With the light coming from above
            // it makes the hole look punched through instead of printed on.
            g.setColour (juce::Colours::white.withAlpha (0.18f));
            g.drawLine (x - pitch * 0.2f, y + pitch * 0.3f, x + pitch * 0.2f, y + pitch * 0.3f, 0.6f);
        }
}

/** Tread plate: brushed aluminium with raised diagonal bars. */
void treadPlate (Graphics& g, Rectangle<float> r)
{
    g.setGradientFill (juce::ColourGradient (Colour (0xffd4d8dc), 0.0f, r.getY(), Colour (0xff80868c), 0.0f, r.getBottom(), false));
    g.fillRect (r);
    brushing (g, r, juce::Colours::white, 0.12f, 91);
    Graphics::ScopedSaveState save (g);
    // Both loops go 10 pixels past the edge so that bars are cut off at the border as on a sheet
    // cut to size. The clip does the cutting.
    g.reduceClipRegion (r.toNearestInt());
    int i = 0;
    for (float y = r.getY() + 6.0f; y < r.getBottom() + 10.0f; y += 12.0f, ++i)
        for (float x = r.getX() + (i % 2 == 0 ? 6.0f : 18.0f); x < r.getRight() + 10.0f; x += 24.0f)
        {
            juce::Path bar;
            // The bar is built around the origin because the rotation turns about the origin.
            // Turning comes first and moving to x, y second; the other order would swing the bar
            // away from its place.
            bar.addRoundedRectangle (-7.0f, -1.6f, 14.0f, 3.2f, 1.6f);
            // The lean alternates with row plus column. In the grille at x 58 the first row starts
            // at 64 and 88, whose columns are 2 and 3, giving 0.6 and -0.6; the next row starts at
            // 76, column 3, and with row number 1 gives 0.6 again. The column comes from the
            // absolute x, so moving the plate can swap the pattern.
            const auto t = juce::AffineTransform::rotation (((i + (int) (x / 24.0f)) % 2 == 0) ? 0.6f : -0.6f).translated (x, y);
            g.setColour (juce::Colours::black.withAlpha (0.35f));
            g.fillPath (bar, t.translated (0.0f, 1.0f));
            g.setColour (Colour (0xffeef0f2));
            g.fillPath (bar, t);
        }
}

/** A raised plate with a soft shadow and a light top edge. */
void plateAt (Graphics& g, Rectangle<float> r, float corner, Colour top, Colour bottom, Colour rim)
{
    // The order builds the height: shadow below, body, light upper edge, then the rim over the
    // ends. The light line stops short of both sides by the corner radius, since a full-length
    // line would stick out past the rounding.
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRoundedRectangle (r.translated (0.0f, 2.0f), corner);
    g.setGradientFill (juce::ColourGradient (top, 0.0f, r.getY(), bottom, 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, corner);
    g.setColour (juce::Colours::white.withAlpha (0.25f));
    g.drawLine (r.getX() + corner, r.getY() + 1.0f, r.getRight() - corner, r.getY() + 1.0f, 1.0f);
    g.setColour (rim);
    g.drawRoundedRectangle (r, corner, 1.0f);
}

/** A recessed well. */
void well (Graphics& g, Rectangle<float> r, float corner)
{
    // The reverse of plateAt(): the gradient is darkest at the top, where the panel would shade
    // the hollow, and the light line lies below the bottom edge. That line is drawn half a pixel
    // outside r, so a well needs a little free room beneath it.
    g.setGradientFill (juce::ColourGradient (Colour (0xff050506), 0.0f, r.getY(), Colour (0xff1c1c20), 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, corner);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    // Pulled in by half a pixel, so the 1 pixel stroke lies wholly inside r and does not thicken
    // the edge.
    g.drawRoundedRectangle (r.reduced (0.5f), corner, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.drawLine (r.getX() + corner, r.getBottom() + 0.5f, r.getRight() - corner, r.getBottom() + 0.5f, 1.0f);
}

// A slotted screw head, c being its centre and r its radius. The disc is lit from the upper left
// and the slot keeps one fixed slant. The slot's length follows r but its pen stays at 1.2, so at
// the radii of 2.2 and 3 used here the slot is fairly bold.
void screw (Graphics& g, Point<float> c, float r)
{
    g.setGradientFill (juce::ColourGradient (Colour (0xfff0f0f0), c.x - r, c.y - r, Colour (0xff505050), c.x + r, c.y + r, false));
    g.fillEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r, 0.8f);
    g.drawLine (c.x - r * 0.7f, c.y + r * 0.4f, c.x + r * 0.7f, c.y - r * 0.4f, 1.2f);
}

/** A jack socket with its nut. */
void jack (Graphics& g, Point<float> c, Colour panel)
{
    g.setGradientFill (juce::ColourGradient (Colour (0xffe8e8e8), c.x - 9.0f, c.y - 9.0f, Colour (0xff606060), c.x + 9.0f, c.y + 9.0f, false));
    juce::Path nut;
    // A hexagon of radius 10, about 20 across, with a hole of 9 in it. inputs() places its
    // captions 14 below the centre, so a larger nut would come close to them.
    nut.addPolygon (c, 6, 10.0f, 0.0f);
    g.fillPath (nut);
    g.setColour (juce::Colours::black);
    g.fillEllipse (c.x - 4.5f, c.y - 4.5f, 9.0f, 9.0f);
    // The edge colour is derived from the panel colour so that the nut stands out on a light
    // chrome strip as well as on a black one.
    g.setColour (panel.contrasting (0.3f).withAlpha (0.4f));
    g.strokePath (nut, juce::PathStrokeType (0.8f));
}

//==============================================================================
// Knobs: the strips turn from -135 degrees (first frame) to +135 (last).

enum class KnobStyle
{
    cream,   // chrome skirt, cream top, dark pointer line
    skirted, // black skirt with a silver ring, numbers on the skirt
    jazz,    // black knob with a metal insert
    gold,    // black knob with a gold cap
    metal,   // small black knob with a chrome band
    mixer    // dark grey with a blue pointer and value arc
};

// Turns a frame number into radians, clockwise from straight up. With 101 frames, frame 0 gives
// -135 degrees, frame 50 gives 0 and frame 100 gives +135. A strip of one frame stays at the start
// instead of dividing by zero. The frame is not clamped. knobMarks() uses the same function for
// its ticks, which keeps the printed scale in step with the pointers.
float angleOf (int frame, int frames)
{
    const float t = frames > 1 ? (float) frame / (float) (frames - 1) : 0.0f;
    return -0.75f * pi + t * 1.5f * pi;
}

void pointerLine (Graphics& g, Point<float> c, float from, float to, float angle, Colour colour, float width)
{
    juce::Path p;
    p.startNewSubPath (c.x, c.y - from);
    p.lineTo (c.x, c.y - to);
    g.setColour (colour);
    g.strokePath (p, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                  juce::AffineTransform::rotation (angle, c.x, c.y));
}

// Draws one frame of a knob strip. Each style stacks discs from the largest to the smallest over a
// shadow, then adds its pointer. Of all the parts just the pointers and the mixer's value arc
// depend on the angle; gradients, ridges and the glint stay still, as light on a turning knob
// does.
void knob (Graphics& g, Rectangle<float> frame, int index, int frames, KnobStyle style)
{
    const float angle = angleOf (index, frames);
    // The knob is centred in the square at the top of the frame, so a frame taller than it is wide
    // leaves empty room below. knobMarks() finds its centre in the same way; if one changes, the
    // ticks no longer ring the knob.
    const auto c = frame.getCentre().withY (frame.getY() + frame.getWidth() * 0.5f);
    // Two pixels are left free at the sides. They take the shadow, which reaches 1 pixel to the
    // right, and the outer half of the mixer arc's 3 pixel stroke. A frame of 77 gives a radius of
    // 36.5.
    const float r = frame.getWidth() * 0.5f - 2.0f;
    // Light at the top and dark at the bottom. A disc covers what lies under it, so the calls in a
    // style must go from the outside in.
    auto disc = [&g, c] (float radius, Colour top, Colour bottom) {
        g.setGradientFill (juce::ColourGradient (top, c.x, c.y - radius, bottom, c.x, c.y + radius, false));
        g.fillEllipse (c.x - radius, c.y - radius, radius * 2.0f, radius * 2.0f);
    };
    auto shadow = [&g, c] (float radius) {
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillEllipse (c.x - radius + 1.0f, c.y - radius + 2.5f, radius * 2.0f, radius * 2.0f);
    };
    // Short ticks on the outer 12 percent of the radius, evenly spread from the top. They do not
    // turn with the knob.
    auto knurl = [&g, c] (float radius, int count, Colour colour) {
        for (int i = 0; i < count; ++i)
        {
            const float a = 2.0f * pi * (float) i / (float) count;
            g.setColour (colour);
            g.drawLine (c.x + std::sin (a) * radius * 0.88f, c.y - std::cos (a) * radius * 0.88f, c.x + std::sin (a) * radius,
                        c.y - std::cos (a) * radius, 1.0f);
        }
    };
    switch (style)
    {
        case KnobStyle::cream:
        {
            shadow (r);
            disc (r, Colour (0xffeeeeee), Colour (0xff6a6a6a));
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.drawEllipse (c.x - r, c.y - r, r * 2.0f, r * 2.0f, 1.0f);
            // The cap covers two thirds of the chrome skirt, and the pointer crosses both. At a
            // radius of 36.5 the cap has 24.1 and the line runs from 3.6 to 35, so the setting can
            // be read against the ticks outside the rim.
            const float top = r * 0.66f;
            disc (top, Colour (0xfff6ecd2), Colour (0xffc2ad80));
            g.setColour (juce::Colours::white.withAlpha (0.5f));
            g.drawEllipse (c.x - top * 0.8f, c.y - top * 0.8f, top * 1.6f, top * 1.6f, 1.0f);
            pointerLine (g, c, top * 0.15f, r - 1.5f, angle, Colour (0xff2a1a10), 3.0f);
            break;
        }
        case KnobStyle::skirted:
        {
            shadow (r);
            disc (r, Colour (0xff3a3a3a), Colour (0xff0a0a0a));
            g.setColour (Colour (0xffc8c8c8));
            g.drawEllipse (c.x - r * 0.8f, c.y - r * 0.8f, r * 1.6f, r * 1.6f, 1.2f);
            const float top = r * 0.62f;
            disc (top, Colour (0xff505050), Colour (0xff141414));
            knurl (top, 24, juce::Colours::white.withAlpha (0.2f));
            // Two pieces on one angle: a bright one on the skirt, which starts at 0.68 of the
            // radius, just outside the top's 0.62, and a fainter one on the top. The gap between
            // them leaves the edge of the top unbroken.
            pointerLine (g, c, r * 0.68f, r - 1.0f, angle, Colour (0xfff4f4f4), 2.4f);
            pointerLine (g, c, 0.0f, top * 0.8f, angle, Colour (0xffd0d0d0), 1.6f);
            break;
        }
        case KnobStyle::jazz:
        {
            shadow (r);
            disc (r, Colour (0xff303030), Colour (0xff060606));
            knurl (r, 30, juce::Colours::white.withAlpha (0.15f));
            const float insert = r * 0.55f;
            disc (insert, Colour (0xffe6e6e6), Colour (0xff808080));
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.drawEllipse (c.x - insert, c.y - insert, insert * 2.0f, insert * 2.0f, 1.0f);
            // The pointer changes colour where the ground does: light on the black ring, dark on
            // the metal insert. One colour for the whole length would vanish on one of them.
            pointerLine (g, c, insert + 1.0f, r - 1.0f, angle, Colour (0xfff8f8f8), 2.6f);
            pointerLine (g, c, 0.0f, insert - 2.0f, angle, Colour (0xff202020), 1.8f);
            break;
        }
        case KnobStyle::gold:
        {
            shadow (r);
            disc (r, Colour (0xff2c2c2c), Colour (0xff050505));
            knurl (r, 28, juce::Colours::white.withAlpha (0.18f));
            const float cap = r * 0.6f;
            disc (cap, Colour (0xfff5dc8c), Colour (0xff9a7420));
            g.setColour (Colour (0xff5a4010));
            g.drawEllipse (c.x - cap, c.y - cap, cap * 2.0f, cap * 2.0f, 1.0f);
            // The dark line goes all the way to the rim, and the light one is laid over its outer
            // part. Being 1 pixel narrower, the light line keeps a dark border of half a pixel on
            // either side; in the other order it would be buried.
            pointerLine (g, c, cap * 0.2f, r - 1.0f, angle, Colour (0xff141414), 2.6f);
            pointerLine (g, c, cap + 0.5f, r - 1.0f, angle, Colour (0xfff0f0f0), 1.6f);
            break;
        }
        case KnobStyle::metal:
        {
            shadow (r);
            disc (r, Colour (0xff363636), Colour (0xff080808));
            const float band = r * 0.72f;
            // The second disc, 2.5 smaller, leaves just a ring of the chrome one visible. In a 38
            // pixel frame the radius is 17, the band 12.2 and the inner disc 9.7.
            disc (band, Colour (0xfff0f0f0), Colour (0xff707070));
            disc (band - 2.5f, Colour (0xff2a2a2a), Colour (0xff0a0a0a));
            pointerLine (g, c, r * 0.1f, r - 1.0f, angle, Colour (0xfff6f6f6), 2.2f);
            break;
        }
        case KnobStyle::mixer:
        {
            juce::Path track;
            // The dark track spans the whole travel and goes down first. The blue arc then covers
            // it from the start up to the current angle: it has no length at the first frame and
            // hides the track at the last.
            track.addCentredArc (c.x, c.y, r, r, 0.0f, -0.75f * pi, 0.75f * pi, true);
            g.setColour (Colour (0xff0c0c0e));
            g.strokePath (track, juce::PathStrokeType (3.0f));
            // The arc runs from the middle for pan knobs' looks alike from the start: from the start.
            juce::Path arc;
            arc.addCentredArc (c.x, c.y, r, r, 0.0f, -0.75f * pi, angle, true);
            g.setColour (accent);
            g.strokePath (arc, juce::PathStrokeType (3.0f));
            // Five pixels less than the arc's radius. As the arc's stroke reaches 1.5 inwards, a
            // ring of 3.5 stays free between the arc and the body.
            const float body = r - 5.0f;
            shadow (body);
            disc (body, Colour (0xff6c6e72), Colour (0xff1e1f22));
            g.setColour (juce::Colours::black);
            g.drawEllipse (c.x - body, c.y - body, body * 2.0f, body * 2.0f, 1.0f);
            disc (body * 0.7f, Colour (0xff46484c), Colour (0xff2a2b2e));
            pointerLine (g, c, body * 0.25f, body - 1.5f, angle, Colour (0xfff2f6fa), 2.4f);
            break;
        }
    }
    // A glint on the top.
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.fillEllipse (c.x - r * 0.35f, c.y - r * 0.75f, r * 0.5f, r * 0.28f);
}

//==============================================================================
// Switches and lamps

/** A bat-handle toggle seen from the front: a nut and a lever up (on) or down. */
void toggle (Graphics& g, Rectangle<float> r, bool up, Colour lever)
{
    const auto c = r.getCentre();
    // The nut follows the shorter side, so it keeps its shape in narrow and in wide pictures.
    const float nut = juce::jmin (r.getWidth(), r.getHeight()) * 0.32f;
    juce::Path hex;
    hex.addPolygon (c, 6, nut, 0.0f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillPath (hex, juce::AffineTransform::translation (0.0f, 1.5f));
    g.setGradientFill (juce::ColourGradient (Colour (0xfff4f4f4), c.x - nut, c.y - nut, Colour (0xff6a6a6a), c.x + nut, c.y + nut, false));
    g.fillPath (hex);
    // The lever's length follows the height and its thickness the width, with 2.5 as the least so
    // that it does not fade away in a narrow picture. At a height of 28 it ends 11.8 from the
    // centre, above for on and below for off.
    const float len = r.getHeight() * 0.42f;
    const float tip = juce::jmax (2.5f, r.getWidth() * 0.16f);
    const float endY = up ? c.y - len : c.y + len;
    juce::Path bat;
    bat.startNewSubPath (c.x, c.y);
    bat.lineTo (c.x, endY);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.strokePath (bat, juce::PathStrokeType (tip * 1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                  juce::AffineTransform::translation (1.0f, 1.5f));
    // Runs across the lever from left to right, which makes it look round. The same fill stays set
    // for the ball at the end, 1.6 times as wide as the lever.
    g.setGradientFill (juce::ColourGradient (lever.brighter (0.6f), c.x - tip, 0.0f, lever.darker (0.4f), c.x + tip, 0.0f, false));
    g.strokePath (bat, juce::PathStrokeType (tip, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.fillEllipse (c.x - tip * 0.8f, endY - tip * 0.8f, tip * 1.6f, tip * 1.6f);
}

/** A rocker: a rounded frame with a paddle pressed at the top (on) or the
    bottom, marked "I" above and "O" below. */
void rocker (Graphics& g, Rectangle<float> r, bool on, Colour paddle)
{
    auto frame = r.reduced (2.0f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRoundedRectangle (frame.translated (0.0f, 1.5f), 4.0f);
    g.setGradientFill (juce::ColourGradient (Colour (0xff3a3a3a), 0.0f, frame.getY(), Colour (0xff0c0c0c), 0.0f, frame.getBottom(), false));
    g.fillRoundedRectangle (frame, 4.0f);
    auto face = frame.reduced (3.0f);
    // The state shows in two ways: the paddle is brighter overall when on, and the direction of
    // its gradient flips. On, the top half is pressed in and turns away from the light, so it is
    // the darker one; off, the bottom half is.
    const auto lit = on ? paddle.brighter (0.2f) : paddle.darker (0.5f);
    g.setGradientFill (juce::ColourGradient (on ? lit.darker (0.3f) : lit.brighter (0.4f), 0.0f, face.getY(),
                                             on ? lit.brighter (0.4f) : lit.darker (0.4f), 0.0f, face.getBottom(), false));
    g.fillRoundedRectangle (face, 3.0f);
    g.setColour (juce::Colours::white.withAlpha (0.25f));
    g.drawLine (face.getX() + 2.0f, face.getCentreY(), face.getRight() - 2.0f, face.getCentreY(), 1.0f);
    const auto font = fontOf ("DejaVu Sans", juce::jmin (11.0f, face.getWidth() * 0.45f), juce::Font::bold);
    // The marks sit in the upper and lower half of the paddle, and the one on the pressed side is
    // brighter: "I" when on, "O" when off. The font follows the width but stops at 11, so wide
    // rockers do not get oversized letters.
    say (g, "I", face.withTrimmedBottom (face.getHeight() * 0.5f), on ? Colour (0xfffff4d8) : Colour (0xff8a8a8a), font);
    say (g, "O", face.withTrimmedTop (face.getHeight() * 0.5f), on ? Colour (0xffb0a890) : Colour (0xffc8c8c8), font);
}

/** A pilot jewel: a faceted glass dome in a chrome bezel. */
void jewel (Graphics& g, Rectangle<float> r, Colour colour, bool lit)
{
    const auto c = r.getCentre();
    // The radii are nested fractions of the shorter side. A picture of 40 gives an outer radius of
    // 19, a bezel of 14.8 and a glass of 10.7. The ring between bezel and outer radius is kept for
    // the glow, so an unlit lamp looks smaller than its picture.
    const float outer = juce::jmin (r.getWidth(), r.getHeight()) * 0.5f - 1.0f;
    if (lit)
    {
        // The glow fades to nothing at the outer radius and is painted before the bezel, so it
        // appears to shine from behind it. The gradient ends in the same colour at zero opacity,
        // which avoids a grey fringe.
        g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.6f), c.x, c.y, colour.withAlpha (0.0f), c.x + outer, c.y, true));
        g.fillEllipse (r);
    }
    const float bezel = outer * 0.78f;
    g.setGradientFill (juce::ColourGradient (Colour (0xfff4f4f4), c.x - bezel, c.y - bezel, Colour (0xff505050), c.x + bezel, c.y + bezel, false));
    g.fillEllipse (c.x - bezel, c.y - bezel, bezel * 2.0f, bezel * 2.0f);
    const float glass = bezel * 0.72f;
    // The bright point of this radial fill lies up and to the left of the middle, like a
    // reflection on a dome. Unlit glass takes darkened shades of the same colour, so it still
    // tells which colour it will show.
    g.setGradientFill (juce::ColourGradient (lit ? colour.brighter (0.8f) : colour.darker (0.9f), c.x - glass * 0.3f, c.y - glass * 0.3f,
                                             lit ? colour : colour.darker (2.2f), c.x + glass, c.y + glass, true));
    g.fillEllipse (c.x - glass, c.y - glass, glass * 2.0f, glass * 2.0f);
    // Eight spokes, 45 degrees apart, stand for the facets. They are nearly three times as strong
    // when lit, since cut glass shows its edges mostly by the light behind it.
    for (int i = 0; i < 8; ++i)
    {
        const float a = 2.0f * pi * (float) i / 8.0f;
        g.setColour (juce::Colours::white.withAlpha (lit ? 0.35f : 0.12f));
        g.drawLine (c.x, c.y, c.x + std::sin (a) * glass, c.y - std::cos (a) * glass, 0.7f);
    }
    g.setColour (juce::Colours::white.withAlpha (0.6f));
    g.fillEllipse (c.x - glass * 0.5f, c.y - glass * 0.6f, glass * 0.45f, glass * 0.3f);
}

/** A small round lamp (LED). */
void led (Graphics& g, Rectangle<float> r, Colour colour, bool lit)
{
    const auto c = r.getCentre();
    const float rad = juce::jmin (r.getWidth(), r.getHeight()) * 0.5f - 0.5f;
    if (lit)
    {
        g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.7f), c.x, c.y, colour.withAlpha (0.0f), c.x + rad, c.y, true));
        g.fillEllipse (r);
    }
    // The lens takes 72 percent of the radius and has a dark ring 1 pixel wider. In a picture of
    // 20 the ring ends at 7.8 and the glow at 9.5, so a halo shows. In the mode button's lamps of
    // 5 the ring reaches 2.4 and the glow 2, so there just the lens colour tells lit from unlit.
    const float body = rad * 0.72f;
    g.setColour (Colour (0xff0a0a0a));
    g.fillEllipse (c.x - body - 1.0f, c.y - body - 1.0f, body * 2.0f + 2.0f, body * 2.0f + 2.0f);
    g.setGradientFill (juce::ColourGradient (lit ? colour.brighter (0.9f) : colour.darker (1.6f), c.x - body * 0.3f, c.y - body * 0.4f,
                                             lit ? colour : colour.darker (2.5f), c.x + body, c.y + body, true));
    g.fillEllipse (c.x - body, c.y - body, body * 2.0f, body * 2.0f);
    g.setColour (juce::Colours::white.withAlpha (lit ? 0.7f : 0.25f));
    g.fillEllipse (c.x - body * 0.5f, c.y - body * 0.65f, body * 0.6f, body * 0.4f);
}

/** A square push button with a label (pressed: lit). */
void pushButton (Graphics& g, Rectangle<float> r, bool pressed, const juce::String& label, Colour light)
{
    auto b = r.reduced (1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillRoundedRectangle (b.translated (0.0f, 1.0f), 3.0f);
    // Three things change when pressed: the fill gets darker at the top, a plate in the light
    // colour covers all but a 2 pixel border, and the highlight along the top edge is left out, so
    // the button seems sunk. The label turns dark to stay readable on the lit plate.
    g.setGradientFill (juce::ColourGradient (pressed ? Colour (0xff2a2a2a) : Colour (0xff5a5a5e), 0.0f, b.getY(),
                                             pressed ? Colour (0xff3c3c40) : Colour (0xff222224), 0.0f, b.getBottom(), false));
    g.fillRoundedRectangle (b, 3.0f);
    if (pressed)
    {
        g.setColour (light.withAlpha (0.85f));
        g.fillRoundedRectangle (b.reduced (2.0f), 2.0f);
    }
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (b, 3.0f, 1.0f);
    if (! pressed)
    {
        g.setColour (juce::Colours::white.withAlpha (0.25f));
        g.drawLine (b.getX() + 2.0f, b.getY() + 1.0f, b.getRight() - 2.0f, b.getY() + 1.0f, 1.0f);
    }
    // An empty label draws nothing, which lets the invert, link and mode buttons paint their own
    // sign on top afterwards.
    say (g, label, b, pressed ? Colour (0xff101010) : Colour (0xffd8d8d8),
         fontOf ("DejaVu Sans", juce::jmin (11.0f, b.getHeight() * 0.6f), juce::Font::bold), juce::Justification::centred, 0.3f);
}

//==============================================================================
// Heads

using Rect = Rectangle<float>;
using Paint = std::function<void (Graphics&, Rect)>;

// Turns whole-number positions into a float rectangle, so the knob loops can compute places with
// plain integers and need no cast for each value.
Rect rf (int x, int y, int w, int h) { return { (float) x, (float) y, (float) w, (float) h }; }

/** The box of a head or cabinet: drop shadow, covering, piping, metal
    corners, and (heads) a handle on top. */
void box (Graphics& g, Rect body, const Paint& covering, Colour piping, Colour corners, Colour handle, float corner = 14.0f)
{
    // Painted outside any clip because it has to reach beyond the box, 4 to the right and 7 down.
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillRoundedRectangle (body.translated (4.0f, 7.0f).expanded (2.0f), corner + 2.0f);
    {
        // The covering may fill the whole rectangle; this clip rounds its corners. The block ends
        // before the outline, corners and handle are drawn, as these lie on or outside the edge
        // and would be cut.
        Graphics::ScopedSaveState save (g);
        juce::Path shape;
        shape.addRoundedRectangle (body, corner);
        g.reduceClipRegion (shape);
        covering (g, body);
        // Light on the top 60 pixels and shade on the bottom 50 are laid over any covering, so
        // tweed, tolex and tread plate seem lit by the same lamp.
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.12f), 0.0f, body.getY(), juce::Colours::transparentWhite,
                                                 0.0f, body.getY() + 60.0f, false));
        g.fillRect (body);
        g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, 0.0f, body.getBottom() - 50.0f,
                                                 juce::Colours::black.withAlpha (0.35f), 0.0f, body.getBottom(), false));
        g.fillRect (body);
    }
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.drawRoundedRectangle (body, corner, 1.5f);
    // A default Colour is fully transparent and means "leave this part out", here and for the
    // corners and the handle below. A look without piping passes Colour().
    if (! piping.isTransparent())
    {
        g.setColour (piping);
        g.drawRoundedRectangle (body.reduced (9.0f), corner * 0.7f, 2.0f);
    }
    if (! corners.isTransparent())
        for (auto p : { body.getTopLeft(), body.getTopRight(), body.getBottomLeft(), body.getBottomRight() })
        {
            // Signs that point from the corner into the box, so one outline serves all four. At
            // the top right corner (1108, 26), sx is -1 and sy is 1: the shape runs from (1108,
            // 60) up and round to (1074, 26) and curves back past (1094, 40).
            const float sx = p.x < body.getCentreX() ? 1.0f : -1.0f, sy = p.y < body.getCentreY() ? 1.0f : -1.0f;
            juce::Path c;
            c.startNewSubPath (p.x, p.y + sy * 34.0f);
            c.lineTo (p.x, p.y + sy * 6.0f);
            c.quadraticTo (p.x, p.y, p.x + sx * 6.0f, p.y);
            c.lineTo (p.x + sx * 34.0f, p.y);
            c.quadraticTo (p.x + sx * 14.0f, p.y + sy * 14.0f, p.x, p.y + sy * 34.0f);
            c.closeSubPath();
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.fillPath (c, juce::AffineTransform::translation (1.0f, 2.0f));
            g.setGradientFill (juce::ColourGradient (corners.brighter (0.6f), p.x, p.y, corners.darker (0.5f), p.x + sx * 30.0f,
                                                     p.y + sy * 30.0f, false));
            g.fillPath (c);
            screw (g, { p.x + sx * 9.0f, p.y + sy * 9.0f }, 2.2f);
        }
    if (! handle.isTransparent())
    {
        // The handle stands above the box: the strap begins 19 above the top edge. The heads'
        // bodies start at y 26, which leaves it at 7; a body nearer to the top of the picture
        // would lose it. The two mounts go first so that the strap covers their upper ends, and
        // their left edges at -100 and +86 make them symmetrical, as each is 14 wide.
        const float hc = body.getCentreX(), top = body.getY();
        for (float x : { hc - 100.0f, hc + 86.0f })
        {
            g.setGradientFill (juce::ColourGradient (Colour (0xfff0f0f0), x, top - 12.0f, Colour (0xff505050), x + 14.0f, top + 2.0f, false));
            g.fillRoundedRectangle (x, top - 12.0f, 14.0f, 15.0f, 3.0f);
        }
        juce::Path strap;
        strap.addRoundedRectangle (hc - 92.0f, top - 19.0f, 184.0f, 13.0f, 6.5f);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillPath (strap, juce::AffineTransform::translation (0.0f, 2.0f));
        g.setGradientFill (juce::ColourGradient (handle.brighter (0.4f), 0.0f, top - 19.0f, handle.darker (0.5f), 0.0f, top - 6.0f, false));
        g.fillPath (strap);
        g.setColour (handle.brighter (0.7f).withAlpha (0.5f));
        g.drawLine (hc - 84.0f, top - 16.5f, hc + 84.0f, top - 16.5f, 1.0f);
    }
}

/** A framed panel of a head (chrome, gold, black...). */
void panel (Graphics& g, Rect r, Colour top, Colour bottom, float brush, int seed)
{
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillRoundedRectangle (r.expanded (3.0f).translated (0.0f, 1.0f), 5.0f);
    g.setGradientFill (juce::ColourGradient (top, 0.0f, r.getY(), bottom, 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, 4.0f);
    // A brush of 0 means smooth, painted metal, and the seed is then unused. Otherwise light and
    // weaker dark streaks are mixed, the dark ones from another seed so that they do not fall on
    // the light ones.
    if (brush > 0.0f)
    {
        Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (r.toNearestInt());
        brushing (g, r, juce::Colours::white, brush, seed);
        brushing (g, r, juce::Colours::black, brush * 0.6f, seed + 7);
    }
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.drawLine (r.getX() + 4.0f, r.getY() + 1.0f, r.getRight() - 4.0f, r.getY() + 1.0f, 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawRoundedRectangle (r, 4.0f, 1.0f);
    // A screw at each end, 9 pixels in at half height. Captions and controls on a panel should
    // stay clear of these two places.
    for (auto p : { Point<float> (r.getX() + 9.0f, r.getCentreY()), Point<float> (r.getRight() - 9.0f, r.getCentreY()) })
        screw (g, p, 3.0f);
}

/** A grille area with a frame. */
void grille (Graphics& g, Rect r, const Paint& fill, Colour frame)
{
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillRoundedRectangle (r.expanded (4.0f), 8.0f);
    {
        // The fill and the inner shadow are clipped to the rounded opening. The frame comes after
        // the block because it lies 2 pixels outside the opening and the clip would swallow it.
        Graphics::ScopedSaveState save (g);
        juce::Path shape;
        shape.addRoundedRectangle (r, 6.0f);
        g.reduceClipRegion (shape);
        fill (g, r);
        // Inner shadow along the top.
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.45f), 0.0f, r.getY(), juce::Colours::transparentBlack, 0.0f,
                                                 r.getY() + 14.0f, false));
        g.fillRect (r);
    }
    if (! frame.isTransparent())
    {
        g.setColour (frame);
        g.drawRoundedRectangle (r.expanded (2.0f), 7.0f, 2.5f);
    }
}

/** Inputs on a panel: jacks with their captions. */
void inputs (Graphics& g, float x0, float y, Colour panelColour, Colour text, const juce::StringArray& names)
{
    for (int i = 0; i < names.size(); ++i)
    {
        // Jacks are 44 apart, so a start of 110 puts two of them at 110 and 154. The number of
        // names decides how many jacks are drawn.
        const float x = x0 + 44.0f * (float) i;
        jack (g, { x, y }, panelColour);
        caption (g, names[i], x, y + 14.0f, text, 8.0f);
    }
}

/** Ticks around a head's knob, left out where they would reach the
    neighbouring knob (halfSpacing from the centre), and with room for them
    the end numbers of the range. */
void knobMarks (Graphics& g, Rect k, int first, int last, Colour c, float gap, float halfSpacing, bool numbers)
{
    const float r = k.getWidth() * 0.5f;
    // Same centre as in knob(): half of the width below the top edge. The knob itself is not drawn
    // here; it comes from its own strip and is laid over the face.
    const auto centre = k.getCentre().withY (k.getY() + r);
    const float inner = r + gap, outer = r + gap + 4.0f;
    // One tick per whole number with both ends included, so a range of 0 to 10 gives 11 ticks, 27
    // degrees apart, and 1 to 10 gives 10 ticks, 30 degrees apart.
    const int count = last - first + 1;
    g.setColour (c.withAlpha (0.85f));
    for (int i = 0; i < count; ++i)
    {
        const float a = angleOf (i, count);
        // Compares the sideways reach of the tick with half of the distance to the next knob, less
        // 1 pixel. On a knob of 57 with a gap of 0.5 the outer end is 33 from the centre and the
        // limit 27, so ticks with a sine above 0.82 go. Of a 1 to 10 scale those at 75 and 105
        // degrees on both sides are dropped and six stay.
        if (std::abs (std::sin (a)) * outer > halfSpacing - 1.0f)
            continue;
        g.drawLine (centre.x + std::sin (a) * inner, centre.y - std::cos (a) * inner, centre.x + std::sin (a) * outer,
                    centre.y - std::cos (a) * outer, i == 0 || i == count - 1 ? 1.6f : 1.0f);
    }
    if (! numbers)
        return;
    const float er = r + gap + 9.0f;
    g.setFont (fontOf ("DejaVu Sans", 8.0f, juce::Font::bold));
    g.setColour (c);
    // Just the two end numbers are printed, at the angles of the first and last tick. With a knob
    // of 49 and a gap of 1.5 they are 35 from the centre, so about 24.7 to the side and 24.7 below
    // it.
    for (auto [v, a] : { std::pair<int, float> { first, -0.75f * pi }, std::pair<int, float> { last, 0.75f * pi } })
        g.drawText (juce::String (v), Rect (centre.x + std::sin (a) * er - 10.0f, centre.y - std::cos (a) * er - 5.0f, 20.0f, 10.0f),
                    juce::Justification::centred, false);
}

//------------------------------------------------------------------------------
void face57 (Graphics& g, Rect)
{
    // All heads use this same body, and their parts are placed by absolute numbers; the picture's
    // rectangle is not consulted. A picture of another size would therefore not scale the head. A
    // head is painted from the back: box, grille, logo, panel, then ink on the panel.
    const Rect body { 22.0f, 26.0f, 1086.0f, 410.0f };
    box (g, body, [] (Graphics& gg, Rect r) { tweed (gg, r); }, Colour(), Colour(), Colour (0xff5a3018));
    grille (g, { 58.0f, 58.0f, 1014.0f, 214.0f },
            [] (Graphics& gg, Rect r) { cloth (gg, r, Colour (0xff4a1c14), Colour (0xffc08a5a), 5.0f, true); }, Colour (0xff3a2410));
    logo (g, "57 Delight", { 92.0f, 78.0f, 420.0f, 90.0f }, fontOf ("Liberation Serif", 78.0f, juce::Font::bold | juce::Font::italic),
          Colour (0xfffff6e0), Colour (0xffd8c8a0), Colour (0xff3a1a08), 1.5f, juce::Justification::centredLeft);

    const Rect strip { 48.0f, 288.0f, 1034.0f, 118.0f };
    panel (g, strip, Colour (0xfff4f4f4), Colour (0xff8e9296), 0.18f, 5);
    const Colour ink (0xff1e1a16);
    inputs (g, 110.0f, 330.0f, Colour (0xffc8c8c8), ink, { "INPUT 1", "INPUT 2" });
    say (g, "HAND BUILT", { 880.0f, 318.0f, 170.0f, 14.0f }, ink.withAlpha (0.8f), fontOf ("DejaVu Sans", 10.0f, juce::Font::bold));
    say (g, "CLASS A  /  15 W", { 880.0f, 336.0f, 170.0f, 14.0f }, ink.withAlpha (0.8f), fontOf ("DejaVu Sans", 9.0f, juce::Font::plain));
    // Written as left edge plus half of the width of the control, so a moved switch needs just its
    // first number changed.
    caption (g, "BOOST", 338.0f + 14.5f, 362.0f, ink);
    caption (g, "POWER", 385.0f + 14.5f, 362.0f, ink);
    caption (g, "PILOT", 449.5f, 366.0f, ink, 8.0f);
    const char* names[] = { "TONE", "GAIN", "MASTER" };
    for (int i = 0; i < 3; ++i)
    {
        // Knobs of 77 at a spacing of 79 stand at 478, 557 and 636. The 39.5 given to knobMarks()
        // is half of that spacing and has to follow if the spacing changes, otherwise ticks run
        // into the neighbour.
        const auto k = rf (478 + 79 * i, 307, 77, 77);
        knobMarks (g, k, 1, 12, ink, 1.0f, 39.5f, false);
        caption (g, names[i], k.getCentreX(), 390.0f, ink, 10.5f);
    }
}

void faceTwin (Graphics& g, Rect)
{
    const Rect body { 22.0f, 26.0f, 1086.0f, 410.0f };
    box (g, body, [] (Graphics& gg, Rect r) { tolex (gg, r, Colour (0xff1c1c1e), 11); }, Colour (0xffc8ccd0), Colour(), Colour (0xff141414));
    const Rect top { 44.0f, 62.0f, 1042.0f, 104.0f };
    panel (g, top, Colour (0xff2a2a2c), Colour (0xff0c0c0e), 0.0f, 0);
    const Colour ink (0xfff0f0f0);
    inputs (g, 100.0f, 108.0f, Colour (0xff202020), ink, { "HI", "LO" });
    const char* names[] = { "VOLUME", "TREBLE", "MIDDLE", "BASS", "DRIVE", "LEVEL", "MASTER" };
    for (int i = 0; i < 7; ++i)
    {
        // Two groups in one row: four knobs from 300 and three from 587, with the gap for the
        // boost switch between them. The spacing of 56 is 1 less than the frame width of 57, so
        // frames overlap by a pixel; the free margin inside a knob frame keeps the knobs
        // themselves apart.
        const auto k = rf (i < 4 ? 300 + 56 * i : 587 + 56 * (i - 4), 82, 57, 57);
        knobMarks (g, k, 1, 10, ink, 0.5f, 28.0f, false);
        caption (g, names[i], k.getCentreX(), 146.0f, ink, 8.5f);
    }
    caption (g, "BRIGHT", 280.5f, 146.0f, ink, 8.5f);
    caption (g, "BOOST", 567.5f, 146.0f, ink, 8.5f);
    caption (g, "POWER", 775.5f, 146.0f, ink, 8.5f);
    // The heading's box is as wide as the four knobs below it, 300 to 524, so it is centred over
    // the group without a computed position.
    say (g, "CHANNEL", { 300.0f, 66.0f, 224.0f, 12.0f }, Colour (0xffa8acb0), fontOf ("DejaVu Sans", 8.5f, juce::Font::bold));
    say (g, "OVERDRIVE", { 550.0f, 66.0f, 120.0f, 12.0f }, Colour (0xffa8acb0), fontOf ("DejaVu Sans", 8.5f, juce::Font::bold));
    say (g, "PILOT", { 910.0f, 132.0f, 60.0f, 12.0f }, Colour (0xffa8acb0), fontOf ("DejaVu Sans", 8.0f, juce::Font::bold));
    grille (g, { 58.0f, 186.0f, 1014.0f, 226.0f },
            [] (Graphics& gg, Rect r) {
                cloth (gg, r, Colour (0xff8a8e92), Colour (0xffdfe3e6), 4.0f, false);
                // The sparkle belongs to the fill, so the grille's clip holds it in and the inner
                // shadow darkens it along the top.
                speckle (gg, r, juce::Colours::white, 0.6f, 3, 0.01f);
            },
            Colour (0xff0a0a0a));
    logo (g, "65 Twang", { 90.0f, 200.0f, 380.0f, 80.0f }, fontOf ("DejaVu Serif", 64.0f, juce::Font::bold | juce::Font::italic),
          Colour (0xfff4f6f8), Colour (0xff9ca2a8), Colour (0xff202428), 1.5f, juce::Justification::centredLeft);
    g.setColour (Colour (0xffe0e4e8));
    g.fillRoundedRectangle (96.0f, 282.0f, 300.0f, 3.0f, 1.5f);
}

void faceJC120 (Graphics& g, Rect)
{
    const Rect body { 22.0f, 26.0f, 1086.0f, 410.0f };
    box (g, body, [] (Graphics& gg, Rect r) { tolex (gg, r, Colour (0xff161618), 21); }, Colour(), Colour (0xff9a9ea2), Colour (0xff101010));
    const Rect strip { 44.0f, 128.0f, 1042.0f, 90.0f };
    panel (g, strip, Colour (0xffd2d6da), Colour (0xff8c9094), 0.22f, 13);
    const Colour ink (0xff101214);
    inputs (g, 96.0f, 168.0f, Colour (0xffb0b4b8), ink, { "HIGH", "LOW" });
    caption (g, "BRIGHT", 255.5f, 199.0f, ink, 8.5f);
    const char* names[] = { "VOLUME", "TREBLE", "MIDDLE", "BASS", "MASTER", "DISTORTION", "SPEED", "DEPTH", "CHORUS" };
    for (int i = 0; i < 9; ++i)
    {
        // Six knobs from 271 and three from 638, both at a spacing of 59. The gap between the
        // groups takes the dividing line at 626.
        const auto k = rf (i < 6 ? 271 + 59 * i : 638 + 59 * (i - 6), 146, 53, 53);
        // The ninth control is a selector, not a range, so the 0 to 10 ticks are left out and its
        // two positions are marked further down.
        if (i < 8)
            knobMarks (g, k, 0, 10, ink, 0.5f, 29.5f, false);
        // The longest word gets a smaller font so that it does not run into the captions beside
        // it.
        caption (g, names[i], k.getCentreX(), 202.0f, ink, i == 5 ? 7.5f : 8.5f);
    }
    // The chorus selector stands at one of two positions.
    const Point<float> sel { 756.0f + 26.5f, 146.0f + 26.5f };
    // The marks lie 27 degrees to either side of straight up. From the centre (782.5, 172.5) each
    // is a stroke from 27 to 31, with its word centred at a distance of 38, about 17 to the side
    // and 34 above. If the selector is moved, sel has to move with it.
    for (auto [text, a] : { std::pair<const char*, float> { "OFF", -0.15f * pi }, std::pair<const char*, float> { "ON", 0.15f * pi } })
    {
        g.setColour (ink);
        g.drawLine (sel.x + std::sin (a) * 27.0f, sel.y - std::cos (a) * 27.0f, sel.x + std::sin (a) * 31.0f, sel.y - std::cos (a) * 31.0f, 1.5f);
        say (g, text, { sel.x + std::sin (a) * 38.0f - 14.0f, sel.y - std::cos (a) * 38.0f - 5.0f, 28.0f, 10.0f }, ink,
             fontOf ("DejaVu Sans", 8.0f, juce::Font::bold), juce::Justification::centred, 0.0f);
    }
    g.setColour (ink.withAlpha (0.6f));
    // These lines separate the middle group from its neighbours: one between the sixth knob, which
    // ends at 619, and the seventh at 638, the other after the selector, which ends at 809.
    g.drawLine (626.0f, 134.0f, 626.0f, 212.0f, 1.0f);
    g.drawLine (826.0f, 134.0f, 826.0f, 212.0f, 1.0f);
    caption (g, "POWER", 970.0f, 196.0f, ink, 8.5f);
    grille (g, { 58.0f, 234.0f, 1014.0f, 178.0f }, [] (Graphics& gg, Rect r) { perforated (gg, r, Colour (0xff2a2c2e), 7.0f); },
            Colour (0xff8a8e92));
    // The badge sits on the covering between the top edge and the control strip. Its logo gets no
    // outline, since the plate behind it is dark enough to set it off.
    const Rect badge { 820.0f, 52.0f, 250.0f, 56.0f };
    plateAt (g, badge, 5.0f, Colour (0xff2a2a2c), Colour (0xff08080a), Colour (0xff9a9ea2));
    logo (g, "JAZZ 120", badge.reduced (12.0f, 8.0f), fontOf ("DejaVu Sans", 34.0f, juce::Font::bold), Colour (0xffffffff),
          Colour (0xffb8bcc0), Colour(), 0.0f);
    say (g, "STEREO  120 W", { 60.0f, 78.0f, 260.0f, 20.0f }, Colour (0xffb0b4b8), fontOf ("DejaVu Sans", 13.0f, juce::Font::bold),
         juce::Justification::centredLeft);
}

void faceJCM800 (Graphics& g, Rect)
{
    const Rect body { 22.0f, 26.0f, 1086.0f, 410.0f };
    box (g, body, [] (Graphics& gg, Rect r) { tolex (gg, r, Colour (0xff141414), 31); }, Colour (0xffe8e8e8), Colour (0xffb8b8b8),
         Colour (0xff0c0c0c));
    grille (g, { 58.0f, 56.0f, 1014.0f, 218.0f },
            [] (Graphics& gg, Rect r) { cloth (gg, r, Colour (0xff141414), Colour (0xff6e5a3a), 6.0f, true); }, Colour (0xffdcdcdc));
    logo (g, "Lead 800", { 300.0f, 92.0f, 530.0f, 130.0f }, fontOf ("Liberation Serif", 104.0f, juce::Font::bold | juce::Font::italic),
          Colour (0xffffffff), Colour (0xffd8d8d8), Colour (0xff101010), 2.0f);
    const Rect strip { 44.0f, 294.0f, 1042.0f, 104.0f };
    panel (g, strip, Colour (0xfff2d98a), Colour (0xffa88a38), 0.2f, 41);
    const Colour ink (0xff141008);
    caption (g, "POWER", 167.0f, 368.0f, ink, 9.0f);
    caption (g, "BOOST", 223.0f, 368.0f, ink, 9.0f);
    const char* names[] = { "PRESENCE", "BASS", "MIDDLE", "TREBLE", "MASTER", "PRE-AMP" };
    for (int i = 0; i < 6; ++i)
    {
        // With a spacing of 70 there is room for all ticks: they end 30 from the centre and the
        // limit is 34. This is the one head that also prints the end numbers; those of two
        // neighbours stand about 20.6 apart, hardly more than the 20 wide text box, so a closer
        // spacing would make them touch.
        const auto k = rf (444 + 70 * i, 318, 49, 49);
        knobMarks (g, k, 0, 10, ink, 1.5f, 35.0f, true);
        caption (g, names[i], k.getCentreX(), 374.0f, ink, 9.0f);
    }
    inputs (g, 920.0f, 340.0f, Colour (0xffc8a850), ink, { "HIGH", "LOW" });
    say (g, "MASTER LEAD  100 W", { 270.0f, 300.0f, 170.0f, 12.0f }, ink.withAlpha (0.75f), fontOf ("DejaVu Sans", 8.5f, juce::Font::bold));
}

/** The two three-channel heads: one panel of three knob groups. */
void faceMetal (Graphics& g, bool treble)
{
    const Rect body { 22.0f, 26.0f, 1086.0f, 410.0f };
    box (g, body, [] (Graphics& gg, Rect r) { tolex (gg, r, Colour (0xff121214), 61); }, Colour(), treble ? Colour (0xffb0b4b8) : Colour (0xff303030),
         Colour (0xff0a0a0a));
    // The flag selects the whole look: grille, logo, strip and ink. Knob positions below are
    // common to both heads, so their control layout stays the same.
    const Rect upper { 58.0f, 54.0f, 1014.0f, 200.0f };
    if (treble)
    {
        grille (g, upper, [] (Graphics& gg, Rect r) { cloth (gg, r, Colour (0xff101012), Colour (0xff4a4c50), 4.0f, false); }, Colour (0xffc0c4c8));
        logo (g, "METAL TREBLE", upper.reduced (130.0f, 46.0f), fontOf ("Liberation Sans", 80.0f, juce::Font::bold | juce::Font::italic),
              Colour (0xffffffff), Colour (0xff8a9096), Colour (0xff202428), 2.0f);
    }
    else
    {
        grille (g, upper, [] (Graphics& gg, Rect r) { treadPlate (gg, r); }, Colour (0xff202020));
        logo (g, "METAL DOUBLE", upper.reduced (130.0f, 46.0f), fontOf ("Liberation Sans Narrow", 96.0f, juce::Font::bold),
              Colour (0xffff4030), Colour (0xff8a0c06), Colour (0xfff4f4f4), 2.5f);
    }
    const Rect strip { 44.0f, 268.0f, 1042.0f, 144.0f };
    if (treble)
        panel (g, strip, Colour (0xffeceef0), Colour (0xff9ea2a6), 0.22f, 71);
    else
        panel (g, strip, Colour (0xff262628), Colour (0xff08080a), 0.0f, 0);
    const Colour ink = treble ? Colour (0xff101214) : Colour (0xfff0f0f0);
    const Colour accentInk = treble ? Colour (0xff303438) : Colour (0xffff5040);
    caption (g, "POWER", 123.5f, 357.0f, ink, 8.5f);
    const char* row1[] = { "PRESENCE", "MASTER", "GAIN" };
    const char* row2[] = { "BASS", "MIDDLE", "TREBLE" };
    // Left edge of the current knob, carried from one turn of the loop to the next and set back at
    // the start of the second row.
    int x = 379;
    for (int i = 0; i < 18; ++i)
    {
        if (i == 9)
            x = 379;
        else if (i > 0)
            x += (i % 3 == 0) ? 97 : 56;
        const auto k = rf (x, i <= 8 ? 290 : 349, 38, 38);
        knobMarks (g, k, 0, 10, ink, 1.0f, 28.0f, false);
        // Nine knobs per row and three per group: i modulo 3 picks the caption, and i up to 8 the
        // upper row of names.
        caption (g, (i <= 8 ? row1 : row2)[i % 3], k.getCentreX(), i <= 8 ? 331.0f : 390.0f, ink, 7.5f);
    }
    for (int c = 0; c < 3; ++c)
    {
        // Channels are counted from the right: 2 - c puts channel 1 over the last group, with bx
        // at 973, and channel 3 over the first, at 555.
        const float bx = 544.0f + 209.0f * (float) (2 - c) + 11.0f;
        say (g, "CH " + juce::String (c + 1), { bx - 20.0f, 288.0f, 40.0f, 11.0f }, accentInk, fontOf ("DejaVu Sans", 8.5f, juce::Font::bold),
             juce::Justification::centred, 0.0f);
        caption (g, "MODE", bx, 375.0f, ink, 7.5f);
        // The dividing line stands 12 left of the group's first knob: 785 for channel 1 and 367
        // for channel 3. The heading starts at the knob again, hence the 12 added back.
        const float groupLeft = 379.0f + 209.0f * (float) (2 - c) - 12.0f;
        say (g, "CHANNEL " + juce::String (c + 1), { groupLeft + 12.0f, 274.0f, 150.0f, 12.0f }, accentInk,
             fontOf ("DejaVu Sans", 9.0f, juce::Font::bold), juce::Justification::centred, 0.0f);
        g.setColour (ink.withAlpha (0.35f));
        g.drawLine (groupLeft, 278.0f, groupLeft, 404.0f, 1.0f);
    }
    say (g, treble ? "THREE CHANNEL  /  150 W" : "DUAL RECTIFIED  /  100 W", { 60.0f, 384.0f, 260.0f, 14.0f }, ink.withAlpha (0.7f),
         fontOf ("DejaVu Sans", 9.0f, juce::Font::bold), juce::Justification::centredLeft, 0.0f);
    inputs (g, 240.0f, 330.0f, treble ? Colour (0xffb0b4b8) : Colour (0xff303030), ink, { "INPUT" });
}

//==============================================================================
// Cabinets

struct CabinetLook
{
    // Expected to be 1, 2 or 4. The count picks the size of the box and the grid of speakers in
    // both cabinet() and cabinetIcon(). The looks are filled in by position in cabinetLook(), so a
    // change in the order of these fields has to be made there too.
    int speakers;
    // Shades the upper half in the large picture; the icon takes no notice of it.
    bool slanted;
    // Both paints receive the rectangle to fill and rely on the caller's clip for its shape. That
    // makes them usable for the large picture and the icon alike.
    Paint covering;
    Paint grilleFill;
    // A transparent piping or corner colour leaves the part out of the large picture. In the icon,
    // a transparent piping falls back to a black outline.
    Colour piping, corners, frame;
    juce::String plate;
};

/** A speaker seen through its cloth: a darker disc with a rim and the cone's shading. */
void speakerThroughCloth (Graphics& g, Point<float> c, float r)
{
    // All layers are translucent, so the cloth painted before stays visible; the speaker must
    // therefore come after the grille. The shading is darkest in the middle, where the cone is
    // deepest, and thins out towards the rim.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.55f), c.x, c.y, juce::Colours::black.withAlpha (0.15f), c.x + r, c.y, true));
    g.fillEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.drawEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r, 3.0f);
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.drawEllipse (c.x - r * 0.92f, c.y - r * 0.92f, r * 1.84f, r * 1.84f, 2.0f);
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.fillEllipse (c.x - r * 0.22f, c.y - r * 0.22f, r * 0.44f, r * 0.44f);
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    g.fillEllipse (c.x - r * 0.2f, c.y - r * 0.26f, r * 0.3f, r * 0.16f);
}

void cabinet (Graphics& g, const CabinetLook& look)
{
    Rect body;
    // The three boxes share the centre line x 298, and their bottoms lie at 434 or 436, so
    // cabinets of different size seem to stand on the same floor when one replaces another.
    if (look.speakers == 1)
        body = { 118.0f, 62.0f, 360.0f, 372.0f };
    else if (look.speakers == 2)
        body = { 24.0f, 120.0f, 548.0f, 314.0f };
    else
        body = { 52.0f, 14.0f, 492.0f, 422.0f };
    // No handle is asked for, and the corners are rounder by a smaller radius than on the heads.
    // The tallest box starts at y 14, where a handle would not fit.
    box (g, body, look.covering, look.piping, look.corners, Colour(), 10.0f);

    // The front leaves 22 all round and 30 more at the bottom for the name plate. For four
    // speakers it is 448 by 348 from (74, 36) and ends at 384, while the plate begins at 408.
    auto front = body.reduced (22.0f).withTrimmedBottom (30.0f);
    grille (g, front, look.grilleFill, look.frame);
    {
        Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (front.toNearestInt());
        const int columns = look.speakers == 1 ? 1 : 2;
        const int rows = look.speakers == 4 ? 2 : 1;
        const float cw = front.getWidth() / (float) columns, ch = front.getHeight() / (float) rows;
        // The radius follows the smaller side of a grid cell, so neighbours never touch: 0.42
        // leaves 16 percent of that side free. Four speakers have cells of 224 by 174 and a radius
        // of 73; a single one gets 125.
        const float r = juce::jmin (cw, ch) * 0.42f;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x)
                speakerThroughCloth (g, { front.getX() + cw * ((float) x + 0.5f), front.getY() + ch * ((float) y + 0.5f) }, r);
        // Drawn over the speakers, so they are darkened along with the cloth. The light line marks
        // the fold.
        if (look.slanted)
        {
            // The upper half leans back: darker, with the fold across the middle.
            g.setColour (juce::Colours::black.withAlpha (0.25f));
            g.fillRect (front.withHeight (front.getHeight() * 0.5f));
            g.setColour (juce::Colours::white.withAlpha (0.25f));
            g.drawLine (front.getX(), front.getCentreY(), front.getRight(), front.getCentreY(), 1.5f);
        }
    }
    const Rect plate { body.getCentreX() - 46.0f, body.getBottom() - 28.0f, 92.0f, 18.0f };
    plateAt (g, plate, 3.0f, Colour (0xffe8e8e8), Colour (0xff909498), Colour (0xff202020));
    say (g, look.plate, plate, Colour (0xff141414), fontOf ("DejaVu Sans", 11.0f, juce::Font::bold), juce::Justification::centred, 0.0f);
}

CabinetLook cabinetLook (int type)
{
    // Colour and seed are captured by value, as the returned paint is run long after this call has
    // ended.
    auto tolexOf = [] (Colour c, int seed) { return Paint ([c, seed] (Graphics& g, Rect r) { tolex (g, r, c, seed); }); };
    // Types 0 to 6 are in use; 6, like any number outside the list, ends in the default, so an
    // unexpected type still gives a complete cabinet. The first four repeat the cloth or metal
    // grille and the covering colour of the matching heads, so head and cabinet look like a set;
    // when one is recoloured the other should follow.
    switch (type)
    {
        case 0: return { 1, false, [] (Graphics& g, Rect r) { tweed (g, r); },
                         [] (Graphics& g, Rect r) { cloth (g, r, Colour (0xff4a1c14), Colour (0xffc08a5a), 5.0f, true); },
                         Colour(), Colour(), Colour (0xff3a2410), "1 x 12" };
        case 1: return { 2, false, tolexOf (Colour (0xff1c1c1e), 101),
                         [] (Graphics& g, Rect r) { cloth (g, r, Colour (0xff8a8e92), Colour (0xffdfe3e6), 4.0f, false); },
                         Colour (0xffc8ccd0), Colour(), Colour (0xff0a0a0a), "2 x 12" };
        case 2: return { 2, false, tolexOf (Colour (0xff161618), 102),
                         [] (Graphics& g, Rect r) { perforated (g, r, Colour (0xff2a2c2e), 7.0f); },
                         Colour(), Colour (0xff9a9ea2), Colour (0xff8a8e92), "2 x 12" };
        case 3: return { 4, true, tolexOf (Colour (0xff141414), 103),
                         [] (Graphics& g, Rect r) { cloth (g, r, Colour (0xff141414), Colour (0xff6e5a3a), 6.0f, true); },
                         Colour (0xffe8e8e8), Colour (0xffb8b8b8), Colour (0xffdcdcdc), "4 x 12" };
        case 4: return { 4, false, tolexOf (Colour (0xff141414), 104),
                         [] (Graphics& g, Rect r) { cloth (g, r, Colour (0xff2a2a2c), Colour (0xff8a8a8e), 5.0f, true); },
                         Colour (0xffe8e8e8), Colour (0xffb8b8b8), Colour (0xffdcdcdc), "4 x 12" };
        // The one look with a metal covering: the tread plate is the box here, while on the head
        // it is the grille. Its cloth is the one used on the other three-channel head.
        case 5: return { 4, false, [] (Graphics& g, Rect r) { treadPlate (g, r); },
                         [] (Graphics& g, Rect r) { cloth (g, r, Colour (0xff101012), Colour (0xff4a4c50), 4.0f, false); },
                         Colour(), Colour (0xff404040), Colour (0xff202020), "4 x 12" };
        default: return { 4, false, tolexOf (Colour (0xff0e0e10), 106),
                          [] (Graphics& g, Rect r) { cloth (g, r, Colour (0xff0c0c0e), Colour (0xff3a3a3e), 4.0f, true); },
                          Colour (0xffc02020), Colour (0xff2a2a2a), Colour (0xffc02020), "4 x 12" };
    }
}

/** A cabinet as a small icon: its covering, cloth and speakers. */
void cabinetIcon (Graphics& g, Rect area, const CabinetLook& look)
{
    // Proportions by count: two speakers use the full width and 60 percent of the height, the
    // others are narrower and taller. In an area of 40 by 40 that makes 40 by 24, 28.8 by 34.4 for
    // one and 34.4 by 34.4 for four. The box rests on the bottom of the area, so a row of icons
    // shares a base line.
    const float w = look.speakers == 2 ? area.getWidth() : area.getWidth() * (look.speakers == 1 ? 0.72f : 0.86f);
    const float h = look.speakers == 2 ? area.getHeight() * 0.6f : area.getHeight() * 0.86f;
    const Rect body { area.getCentreX() - w * 0.5f, area.getBottom() - h, w, h };
    {
        Graphics::ScopedSaveState save (g);
        juce::Path shape;
        shape.addRoundedRectangle (body, 3.0f);
        g.reduceClipRegion (shape);
        // The same paints as in the large picture, not scaled down: weave and grain keep their
        // pitch and just fewer threads fit. Their sizes are therefore coarse in relation to the
        // icon.
        look.covering (g, body);
        const auto front = body.reduced (4.0f).withTrimmedBottom (3.0f);
        look.grilleFill (g, front);
        const int columns = look.speakers == 1 ? 1 : 2, rows = look.speakers == 4 ? 2 : 1;
        const float cw = front.getWidth() / (float) columns, ch = front.getHeight() / (float) rows;
        const float rad = juce::jmin (cw, ch) * 0.4f;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x)
            {
                const Point<float> c { front.getX() + cw * ((float) x + 0.5f), front.getY() + ch * ((float) y + 0.5f) };
                // Stronger shading and a light rim take the place of speakerThroughCloth(), whose
                // faint layers would be lost at this size.
                g.setColour (juce::Colours::black.withAlpha (0.45f));
                g.fillEllipse (c.x - rad, c.y - rad, 2.0f * rad, 2.0f * rad);
                g.setColour (juce::Colours::white.withAlpha (0.35f));
                g.drawEllipse (c.x - rad, c.y - rad, 2.0f * rad, 2.0f * rad, 0.8f);
            }
    }
    g.setColour (look.piping.isTransparent() ? juce::Colours::black : look.piping);
    g.drawRoundedRectangle (body, 3.0f, 1.0f);
}

//==============================================================================
// Microphones, drawn pointing up in their own frame (origin at the clip).

void cylinder (Graphics& g, Rect r, Colour base, float corner)
{
    g.setGradientFill (juce::ColourGradient (base.darker (0.6f), r.getX(), 0.0f, base.darker (0.6f), r.getRight(), 0.0f, false));
    // Shades across the width only: dark at both sides, brightest at 35 percent and the plain
    // colour at 60. The highlight left of the middle is what makes a flat rectangle look round.
    juce::ColourGradient shade (base.darker (0.7f), r.getX(), 0.0f, base.darker (0.8f), r.getRight(), 0.0f, false);
    shade.addColour (0.35, base.brighter (0.6f));
    shade.addColour (0.6, base);
    g.setGradientFill (shade);
    g.fillRoundedRectangle (r, corner);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (r, corner, 1.0f);
}

void mesh (Graphics& g, const juce::Path& shape, Colour base)
{
    const auto b = shape.getBounds();
    juce::ColourGradient shade (base.darker (0.6f), b.getX(), 0.0f, base.darker (0.7f), b.getRight(), 0.0f, false);
    shade.addColour (0.35, base.brighter (0.5f));
    g.setGradientFill (shade);
    g.fillPath (shape);
    Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (shape);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    // Wires every 2.5 units, cut to whole numbers by the cast, so the gaps alternate between 2 and
    // 3. They are drawn across the bounding box, and the clip trims them to the shape.
    for (float x = b.getX(); x < b.getRight(); x += 2.5f)
        g.drawVerticalLine ((int) x, b.getY(), b.getBottom());
    for (float y = b.getY(); y < b.getBottom(); y += 2.5f)
        g.drawHorizontalLine ((int) y, b.getX(), b.getRight());
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // The clip is still in force, so of this 1.2 wide stroke just the inner half shows and the
    // outline does not make the head larger.
    g.strokePath (shape, juce::PathStrokeType (1.2f));
}

// Draws microphone number 0 to 7 with the clip at the origin and the head at negative y. Both
// microphone() and the item pictures use it, each after setting its own transform, so nothing here
// may depend on a place in the final picture. The tallest head reaches to -140; the item pictures
// count on that.
void microphoneBody (Graphics& g, int position)
{
    const Colour black (0xff1a1a1c), nickel (0xffb8bcc0), gold (0xffc8a050);
    switch (position)
    {
        case 0: // a slim dynamic with a round mesh cap
        {
            cylinder (g, { -11.0f, -70.0f, 22.0f, 110.0f }, black, 4.0f);
            juce::Path cap;
            // The cap goes down to -66 while the body starts at -70. Heads are drawn after bodies
            // and overlap them slightly, which hides the seam.
            cap.addRoundedRectangle (-13.0f, -112.0f, 26.0f, 46.0f, 12.0f);
            mesh (g, cap, nickel);
            break;
        }
        case 1: // a long dynamic with a slotted front
        {
            cylinder (g, { -15.0f, -60.0f, 30.0f, 110.0f }, Colour (0xff8c9094), 6.0f);
            juce::Path head;
            head.addRoundedRectangle (-16.0f, -128.0f, 32.0f, 72.0f, 10.0f);
            g.setColour (black);
            g.fillPath (head);
            g.setColour (Colour (0xff606468));
            // Ten slots from -120 to -66. The last one ends at -63.5, inside the head, which goes
            // down to -56.
            for (float y = -120.0f; y < -62.0f; y += 6.0f)
                g.fillRoundedRectangle (-11.0f, y, 22.0f, 2.5f, 1.2f);
            break;
        }
        case 2: // a flat side-address dynamic
        {
            juce::Path slab;
            slab.addRoundedRectangle (-20.0f, -96.0f, 40.0f, 110.0f, 14.0f);
            g.setColour (black);
            g.fillPath (slab);
            juce::Path front;
            front.addRoundedRectangle (-15.0f, -90.0f, 30.0f, 60.0f, 10.0f);
            mesh (g, front, Colour (0xff9a9ea2));
            g.setColour (juce::Colours::white.withAlpha (0.2f));
            // The faint light edge comes last and keeps the black slab visible on a dark
            // background.
            g.strokePath (slab, juce::PathStrokeType (1.0f));
            break;
        }
        case 3: // a large condenser with a basket head
        {
            cylinder (g, { -22.0f, -70.0f, 44.0f, 100.0f }, nickel, 8.0f);
            juce::Path basket;
            basket.addRoundedRectangle (-27.0f, -140.0f, 54.0f, 72.0f, 26.0f);
            mesh (g, basket, nickel);
            g.setColour (gold);
            g.fillEllipse (-4.0f, -66.0f, 8.0f, 8.0f);
            break;
        }
        case 4:
        case 5: // a condenser with a square head (gold or black)
        {
            // Numbers 4 and 5 share one shape and differ in colour alone: gold for 4, black with a
            // grey mesh for 5.
            const Colour body = position == 4 ? gold.darker (0.2f) : black;
            cylinder (g, { -17.0f, -64.0f, 34.0f, 90.0f }, body, 4.0f);
            juce::Path head;
            head.addRoundedRectangle (-24.0f, -128.0f, 48.0f, 64.0f, 8.0f);
            mesh (g, head, position == 4 ? gold : Colour (0xff8a8e92));
            g.setColour (juce::Colours::white.withAlpha (0.7f));
            g.fillEllipse (-3.0f, -58.0f, 6.0f, 6.0f);
            break;
        }
        default: // ribbons: a flat body with a slotted window
        {
            // Reached by 6 and 7, and by any other number. The two swap their contrast: 6 is a
            // grey body with pale bars, 7 a dark body with gold ones.
            const Colour body = position == 6 ? Colour (0xff8c9094) : Colour (0xff1e1e20);
            juce::Path slab;
            slab.addRoundedRectangle (-26.0f, -130.0f, 52.0f, 140.0f, 6.0f);
            cylinder (g, slab.getBounds(), body, 6.0f);
            g.setColour (Colour (0xff050505));
            g.fillRoundedRectangle (-18.0f, -120.0f, 36.0f, 90.0f, 4.0f);
            g.setColour (position == 6 ? Colour (0xffd0d4d8) : gold);
            // Seventeen bars from -116 to -36, all within the window, which spans -120 to -30.
            for (float y = -116.0f; y < -34.0f; y += 5.0f)
                g.fillRect (-16.0f, y, 32.0f, 2.0f);
            break;
        }
    }
}

void microphone (Graphics& g, Rect frame, int position, bool right)
{
    // Restores the transform at the end, which matters because both transforms below would
    // otherwise pile up on later drawing.
    Graphics::ScopedSaveState save (g);
    // Mirrors x about the middle of the frame: x becomes right + left - x. It has to be set before
    // anything is drawn, since it acts on later calls only. Stand, lean and shading are then all
    // reversed, and the code below needs to know just the left-hand version.
    if (right)
        g.addTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated (frame.getRight() + frame.getX(), 0.0f));
    // The stand: a boom from below the picture's edge up to the clip.
    const Point<float> base { 40.0f, 380.0f }, clip { 176.0f, 196.0f };
    // The boom is a single line stroked three times: a shifted shadow, the tube, and a thin
    // highlight up and to the left of its middle.
    juce::Path boom;
    boom.startNewSubPath (base);
    boom.lineTo (clip);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.strokePath (boom, juce::PathStrokeType (9.0f), juce::AffineTransform::translation (3.0f, 4.0f));
    g.setGradientFill (juce::ColourGradient (Colour (0xff707478), 0.0f, 0.0f, Colour (0xff202224), 30.0f, 12.0f, false));
    g.strokePath (boom, juce::PathStrokeType (7.0f));
    g.setColour (Colour (0xff9a9ea2));
    g.strokePath (boom, juce::PathStrokeType (1.5f), juce::AffineTransform::translation (-2.0f, -1.0f));
    g.setColour (Colour (0xff303234));
    g.fillEllipse (clip.x - 9.0f, clip.y - 9.0f, 18.0f, 18.0f);
    g.setColour (Colour (0xff8a8e92));
    g.drawEllipse (clip.x - 9.0f, clip.y - 9.0f, 18.0f, 18.0f, 1.5f);
    // The microphone leans towards the speaker.
    g.addTransform (juce::AffineTransform::rotation (0.55f).translated (clip.x, clip.y));
    microphoneBody (g, position);
    // The holder is drawn last, in the tilted frame, so it lies across the microphone's body and
    // turns with it.
    g.setColour (Colour (0xff2a2a2c));
    g.fillRoundedRectangle (-8.0f, 20.0f, 16.0f, 18.0f, 3.0f);
}

//==============================================================================
// The mixer

void mixerPanel (Graphics& g, Rect r)
{
    // The plate follows the given rectangle, but the columns below stand at fixed positions, so a
    // larger picture would widen the plate and not the columns.
    plateAt (g, r.reduced (1.0f), 8.0f, Colour (0xff2c2d31), Colour (0xff131416), Colour (0xff000000));
    brushing (g, r.reduced (6.0f), juce::Colours::white, 0.03f, 77);
    for (int i = 0; i < 5; ++i)
    {
        // Columns are 61 wide and 65 apart, which leaves 4 between them; the fifth ends at 335.
        const float x = 14.0f + 65.0f * (float) i;
        // Column strip.
        g.setColour (juce::Colours::black.withAlpha (0.25f));
        g.fillRoundedRectangle (x, 10.0f, 61.0f, 366.0f, 5.0f);
        g.setColour (juce::Colours::white.withAlpha (0.05f));
        g.drawRoundedRectangle (x, 10.0f, 61.0f, 366.0f, 5.0f, 1.0f);
        well (g, { x + 2.0f, 16.0f, 57.0f, 59.0f }, 5.0f);                  // head
        well (g, { x + 1.0f, 78.0f, 59.0f, 26.0f }, 4.0f);                  // label
        well (g, { 22.0f + 65.0f * (float) i, 177.0f, 43.0f, 129.0f }, 3.0f); // meter and fader
        // The fader slot and the meter's two lanes.
        const float mx = 22.0f + 65.0f * (float) i;
        g.setColour (Colour (0xff000000));
        g.fillRoundedRectangle (mx + 19.0f, 181.0f, 5.0f, 121.0f, 2.5f);
        for (float lane : { mx, mx + 40.0f })
        {
            g.setColour (Colour (0xff0a140c));
            g.fillRect (lane, 177.0f, 3.0f, 129.0f);
        }
        // Seven marks divide the 129 pixel height into six steps of 21.5. They are short strokes
        // in the two gaps between slot and lanes, mirrored about the middle: 6 to 12 on the left
        // and 31 to 37 on the right.
        for (int d = 0; d <= 6; ++d)
        {
            const float y = 177.0f + 129.0f * (float) d / 6.0f;
            g.setColour (juce::Colours::white.withAlpha (0.25f));
            g.drawHorizontalLine ((int) y, mx + 6.0f, mx + 12.0f);
            g.drawHorizontalLine ((int) y, mx + 31.0f, mx + 37.0f);
        }
    }
    g.setColour (juce::Colours::white.withAlpha (0.55f));
    g.setFont (fontOf ("DejaVu Sans", 7.0f, juce::Font::bold));
    // The two caption rows are told apart by their y. In the upper row the fourth column reads
    // "DELAY" in place of "PAN"; in the lower row all five read "LEVEL".
    for (auto [text, y] : { std::pair<const char*, float> { "PAN", 161.0f }, std::pair<const char*, float> { "LEVEL", 307.0f } })
        for (int i = 0; i < 5; ++i)
            g.drawText (i == 3 && y < 200.0f ? "DELAY" : text, Rect (14.0f + 65.0f * (float) i, y, 61.0f, 9.0f), juce::Justification::centred, false);
}

void roomGlyph (Graphics& g, Rect r)
{
    auto b = r.reduced (8.0f);
    g.setColour (Colour (0xffb8c0c8));
    juce::Path room;
    // A back wall plus four lines from the outer corners to its corners gives a room in
    // perspective. The numbers belong together: with an inset of 8 at the sides, 6 at the top and
    // 14 taken off the height, the wall ends 8 above the bottom, where the lower lines meet it.
    room.addRectangle (b.getX() + 8.0f, b.getY() + 6.0f, b.getWidth() - 16.0f, b.getHeight() - 14.0f);
    room.startNewSubPath (b.getX(), b.getY());
    room.lineTo (b.getX() + 8.0f, b.getY() + 6.0f);
    room.startNewSubPath (b.getRight(), b.getY());
    room.lineTo (b.getRight() - 8.0f, b.getY() + 6.0f);
    room.startNewSubPath (b.getX(), b.getBottom());
    room.lineTo (b.getX() + 8.0f, b.getBottom() - 8.0f);
    room.startNewSubPath (b.getRight(), b.getBottom());
    room.lineTo (b.getRight() - 8.0f, b.getBottom() - 8.0f);
    g.strokePath (room, juce::PathStrokeType (1.4f));
    g.setColour (accent);
    // A small microphone on a stand in the highlight colour, placed on the back wall.
    g.fillRoundedRectangle (b.getCentreX() - 2.5f, b.getCentreY() - 8.0f, 5.0f, 9.0f, 2.5f);
    g.drawLine (b.getCentreX(), b.getCentreY() + 1.0f, b.getCentreX(), b.getBottom() - 9.0f, 1.4f);
}

void directGlyph (Graphics& g, Rect r)
{
    auto b = r.reduced (9.0f, 14.0f);
    // The box gives up 10 pixels on the left for the plug. The plug's shaft ends 12 from the left,
    // so it reaches 2 into the box and, being drawn later, seems pushed in.
    plateAt (g, b.withTrimmedLeft (10.0f), 3.0f, Colour (0xff4a4c50), Colour (0xff1c1d20), Colour (0xff000000));
    say (g, "DI", b.withTrimmedLeft (10.0f), Colour (0xffe8ecf0), fontOf ("DejaVu Sans", 12.0f, juce::Font::bold));
    g.setColour (Colour (0xffb8bcc0));
    g.fillRoundedRectangle (b.getX() - 4.0f, b.getCentreY() - 2.0f, 16.0f, 4.0f, 2.0f);
    g.setColour (Colour (0xff202020));
    g.fillRoundedRectangle (b.getX() - 8.0f, b.getCentreY() - 4.0f, 7.0f, 8.0f, 2.0f);
}

/** A tile behind a box item or icon. */
void tile (Graphics& g, Rect r, bool open)
{
    auto t = r.reduced (1.0f);
    g.setGradientFill (juce::ColourGradient (Colour (0xff35373b), 0.0f, t.getY(), Colour (0xff18191b), 0.0f, t.getBottom(), false));
    g.fillRoundedRectangle (t, 6.0f);
    // An open item is marked by a wider rim in the highlight colour; the fill stays the same, so
    // the picture on the tile keeps its contrast.
    g.setColour (open ? accent : Colour (0xff000000));
    g.drawRoundedRectangle (t, 6.0f, open ? 1.6f : 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.drawLine (t.getX() + 6.0f, t.getY() + 1.0f, t.getRight() - 6.0f, t.getY() + 1.0f, 1.0f);
}

//==============================================================================
// The page and its control bar

void pageBackground (Graphics& g, Rect r)
{
    // The header band, as on the other pages.
    g.setGradientFill (juce::ColourGradient (Colour (0xff3a3b40), 0.0f, 0.0f, Colour (0xff202125), 0.0f, 48.0f, false));
    g.fillRect (0.0f, 0.0f, r.getWidth(), 48.0f);
    brushing (g, { 0.0f, 0.0f, r.getWidth(), 48.0f }, juce::Colours::white, 0.05f, 11);
    g.setColour (juce::Colours::black);
    // A dark line with a faint light one right below it reads as a groove between header and
    // stage.
    g.drawHorizontalLine (48, 0.0f, r.getWidth());
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    g.drawHorizontalLine (49, 0.0f, r.getWidth());
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.10f), 0.0f, 0.0f, juce::Colours::transparentWhite, 0.0f, 24.0f, false));
    g.fillRect (0.0f, 0.0f, r.getWidth(), 24.0f);

    // The stage: a back wall of acoustic panels under a warm spot, and a floor.
    const Rect wall { 0.0f, 50.0f, r.getWidth(), 420.0f };
    // A radial fill centred at (625, 120) with a radius of 500, the distance to its second point.
    // The light is thus strongest high in the middle of the wall, and the wall is nearly dark at
    // its lower corners.
    g.setGradientFill (juce::ColourGradient (Colour (0xff3c332c), 625.0f, 120.0f, Colour (0xff0e0d0c), 625.0f, 620.0f, true));
    g.fillRect (wall);
    for (int col = 0; col < 14; ++col)
        for (int row = 0; row < 4; ++row)
        {
            // Fourteen by four panels of 84 by 96 at steps of 89 and 102. They end at x 1247 and y
            // 460, which leaves the wall's last 10 pixels free above the floor. The grid has a
            // fixed size and does not follow the width of r.
            const Rect p { 6.0f + 89.0f * (float) col, 58.0f + 102.0f * (float) row, 84.0f, 96.0f };
            g.setColour (juce::Colours::black.withAlpha (0.28f));
            g.fillRoundedRectangle (p, 3.0f);
            g.setColour (juce::Colours::white.withAlpha (0.035f));
            g.drawRoundedRectangle (p, 3.0f, 1.0f);
        }
    const Rect floor { 0.0f, 470.0f, r.getWidth(), 110.0f };
    g.setGradientFill (juce::ColourGradient (Colour (0xff2a221c), 0.0f, floor.getY(), Colour (0xff0e0c0a), 0.0f, floor.getBottom(), false));
    g.fillRect (floor);
    // Board joints that run towards a far point above the floor. At the front edge they are 60
    // apart, at the wall 33: the one that ends at x 20 starts at 292 above. The loop goes 400
    // beyond both sides because outer boards enter the view further back.
    for (float x = -400.0f; x < r.getWidth() + 400.0f; x += 60.0f)
    {
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.drawLine (625.0f + (x - 625.0f) * 0.55f, floor.getY(), x, floor.getBottom(), 1.0f);
    }
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawHorizontalLine (470, 0.0f, r.getWidth());
    // (The model row's captions belong to the head view, which draws them:
    // the cabinet view hides the model buttons.)
}

void controlBar (Graphics& g, Rect r)
{
    g.setGradientFill (juce::ColourGradient (Colour (0xff36373c), 0.0f, 0.0f, Colour (0xff141517), 0.0f, r.getHeight(), false));
    g.fillRect (r);
    brushing (g, r, juce::Colours::white, 0.04f, 23);
    g.setColour (juce::Colours::black);
    g.drawHorizontalLine (0, 0.0f, r.getWidth());
    g.setColour (juce::Colours::white.withAlpha (0.16f));
    g.drawHorizontalLine (1, 0.0f, r.getWidth());
    // One well at either end of the bar, 157 wide. The "L" and "R" below stand on the inner side
    // of each, 18 apart for the two channels.
    for (float x : { 8.0f, 1085.0f })
        well (g, { x, 14.0f, 157.0f, 36.0f }, 4.0f);
    const Colour ink (0xffaab0b8);
    const auto small = fontOf ("DejaVu Sans", 8.5f, juce::Font::bold);
    for (float x : { 168.0f, 1074.0f })
    {
        say (g, "L", { x, 17.0f, 10.0f, 10.0f }, ink.withAlpha (0.75f), small);
        say (g, "R", { x, 35.0f, 10.0f, 10.0f }, ink.withAlpha (0.75f), small);
    }
    // The two captions are mirrored: the left one is aligned to the left and the right one to the
    // right, so both hug the channel letters.
    say (g, "INPUT", { 182.0f, 26.0f, 60.0f, 12.0f }, ink, small, juce::Justification::centredLeft);
    say (g, "OUTPUT", { 1006.0f, 26.0f, 64.0f, 12.0f }, ink, small, juce::Justification::centredRight);
    say (g, "AMP", { 412.0f, 24.0f, 34.0f, 12.0f }, ink, small, juce::Justification::centredRight);
    well (g, { 502.0f, 16.0f, 249.0f, 33.0f }, 5.0f);
    say (g, "PRESETS", { 506.0f, 2.0f, 120.0f, 12.0f }, ink.withAlpha (0.7f), fontOf ("DejaVu Sans", 7.5f, juce::Font::bold),
         juce::Justification::centredLeft, 0.0f);
    well (g, { 772.0f, 16.0f, 126.0f, 32.0f }, 5.0f);
}

} // namespace

//==============================================================================
void addAmpPageArt (std::map<juce::String, ImageArtFunction>& m)
{
    // Fills the table from picture name to drawing function. A function receives the area, the
    // frame number and the number of frames; pictures that ignore the last two look the same in
    // all frames. An entry with a name already present is replaced. Whatever a lambda needs is
    // captured by value, since it runs after this function has returned.
    m["amp-page"] = [] (Graphics& g, Rect r, int, int) { pageBackground (g, r); };
    m["amp-control-bar"] = [] (Graphics& g, Rect r, int, int) { controlBar (g, r); };
    m["amp-meter-strip"] = [] (Graphics& g, Rect r, int, int) {
        g.setColour (Colour (0xff030303));
        g.fillRect (r);
        // Unlit segments, 2 wide at steps of 3. "amp-meter-bar" uses the same start and step, so
        // its lit segments fall exactly on these when both pictures begin at the same x. In a
        // strip 12 high these are 8 high, like the lit ones.
        for (float x = r.getX() + 1.0f; x < r.getRight() - 1.0f; x += 3.0f)
        {
            g.setColour (Colour (0xff141816));
            g.fillRect (x, r.getY() + 2.0f, 2.0f, r.getHeight() - 4.0f);
        }
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.drawHorizontalLine ((int) r.getBottom() - 1, r.getX(), r.getRight());
    };
    // Maps a place from 0 to 1 to green, yellow and red, with pure yellow at 0.7. A place of 0.35
    // is halfway from green to yellow and 0.85 halfway from yellow to red. Both meter bars take a
    // copy.
    auto barColour = [] (float t) {
        return t < 0.7f ? Colour (0xff20d040).interpolatedWith (Colour (0xffe8c820), t / 0.7f)
                        : Colour (0xffe8c820).interpolatedWith (Colour (0xffe82020), (t - 0.7f) / 0.3f);
    };
    m["amp-meter-bar"] = [barColour] (Graphics& g, Rect r, int, int) {
        for (float x = r.getX() + 1.0f; x < r.getRight() - 1.0f; x += 3.0f)
        {
            // The colour comes from the segment's place, not from a level: the picture is the
            // meter at full deflection.
            g.setColour (barColour ((x - r.getX()) / r.getWidth()));
            g.fillRect (x, r.getY() + 2.0f, 2.0f, 8.0f);
        }
    };
    m["amp-mixer-meter-bar"] = [barColour] (Graphics& g, Rect r, int, int) {
        // Goes upwards from the bottom, so the fixed spacing starts at the low end and any odd
        // rest falls at the top. In a bar 129 high the first segment has a place of 0.02 and the
        // last reaches 1.
        for (float y = r.getBottom() - 3.0f; y >= r.getY(); y -= 3.0f)
        {
            g.setColour (barColour ((r.getBottom() - y) / r.getHeight()));
            g.fillRect (r.getX(), y, r.getWidth(), 2.0f);
        }
    };
    m["amp-value-plate"] = [] (Graphics& g, Rect r, int frame, int) {
        // The value plate takes just the top 26 pixels, whatever the height of the picture.
        auto p = r.withHeight (26.0f).reduced (1.0f);
        well (g, p, 4.0f);
        g.setColour (frame == 1 ? accent : Colour (0xff3a3c40));
        g.drawRoundedRectangle (p, 4.0f, 1.0f);
        // Frame 0 adds a second well in the room below the plate; frame 1 leaves that room empty
        // and marks the plate with a highlight rim.
        if (frame == 0)
        {
            auto lower = r.withTrimmedTop (26.0f).reduced (1.0f);
            well (g, lower, 4.0f);
        }
    };
    m["amp-view-head"] = [] (Graphics& g, Rect r, int frame, int) {
        plateAt (g, r.reduced (1.0f), 4.0f, frame ? Colour (0xff2c4452) : Colour (0xff3a3a3e), frame ? Colour (0xff1a2a34) : Colour (0xff1c1c1e),
                 frame ? accent : Colour (0xff000000));
        const auto c = frame ? Colour (0xffe8f6ff) : Colour (0xffa8acb2);
        // The symbol has a fixed size and is placed from the upper left corner, so it does not
        // grow with the button.
        auto head = Rect (r.getX() + 6.0f, r.getY() + 8.0f, 15.0f, 11.0f);
        g.setColour (c);
        g.drawRoundedRectangle (head, 1.5f, 1.3f);
        for (int i = 0; i < 3; ++i)
            g.fillEllipse (head.getX() + 2.5f + 4.0f * (float) i, head.getBottom() - 4.5f, 2.2f, 2.2f);
        g.drawLine (head.getCentreX() - 3.0f, head.getY() - 2.0f, head.getCentreX() + 3.0f, head.getY() - 2.0f, 1.3f);
    };
    m["amp-view-cab"] = [] (Graphics& g, Rect r, int frame, int) {
        plateAt (g, r.reduced (1.0f), 4.0f, frame ? Colour (0xff2c4452) : Colour (0xff3a3a3e), frame ? Colour (0xff1a2a34) : Colour (0xff1c1c1e),
                 frame ? accent : Colour (0xff000000));
        const auto c = frame ? Colour (0xffe8f6ff) : Colour (0xffa8acb2);
        auto cab = r.reduced (6.5f);
        g.setColour (c);
        g.drawRoundedRectangle (cab, 1.5f, 1.3f);
        // Four rings in a square: i modulo 2 is the column and the whole-number i / 2 the row, 7
        // apart.
        for (int i = 0; i < 4; ++i)
            g.drawEllipse (cab.getX() + 1.8f + 7.0f * (float) (i % 2), cab.getY() + 1.8f + 7.0f * (float) (i / 2), 5.2f, 5.2f, 1.0f);
    };

    // Heads.
    m["amp-face-57"] = [] (Graphics& g, Rect r, int, int) { face57 (g, r); };
    m["amp-face-twin"] = [] (Graphics& g, Rect r, int, int) { faceTwin (g, r); };
    m["amp-face-jc120"] = [] (Graphics& g, Rect r, int, int) { faceJC120 (g, r); };
    m["amp-face-jcm800"] = [] (Graphics& g, Rect r, int, int) { faceJCM800 (g, r); };
    m["amp-face-triple"] = [] (Graphics& g, Rect, int, int) { faceMetal (g, true); };
    m["amp-face-double"] = [] (Graphics& g, Rect, int, int) { faceMetal (g, false); };
    // Makes the drawing function for one knob style. The number of frames is passed on because
    // knob() needs it to turn a frame into an angle, unlike the switches and lamps, which ask just
    // whether the frame is 1.
    auto knobArt = [] (KnobStyle style) {
        return [style] (Graphics& g, Rect r, int frame, int frames) { knob (g, r, frame, frames, style); };
    };
    m["amp-knob-57"] = knobArt (KnobStyle::cream);
    m["amp-knob-twin"] = knobArt (KnobStyle::skirted);
    m["amp-knob-jc120"] = knobArt (KnobStyle::jazz);
    m["amp-knob-jcm800"] = knobArt (KnobStyle::gold);
    m["amp-knob-metal"] = knobArt (KnobStyle::metal);
    m["amp-knob-mixer"] = knobArt (KnobStyle::mixer);

    // The toggle is confined to the top 28 pixels; in a taller picture the rest stays empty. Frame
    // 1 is "on" for this and the following switches and lamps, and any other frame counts as off.
    m["amp-switch-57"] = [] (Graphics& g, Rect r, int frame, int) { toggle (g, r.withHeight (28.0f), frame == 1, Colour (0xffd8d8d8)); };
    m["amp-switch-twin"] = [] (Graphics& g, Rect r, int frame, int) { toggle (g, r, frame == 1, Colour (0xffe0e0e0)); };
    m["amp-switch-metal"] = [] (Graphics& g, Rect r, int frame, int) { toggle (g, r, frame == 1, Colour (0xffe8e8e8)); };
    m["amp-switch-bright"] = [] (Graphics& g, Rect r, int frame, int) { rocker (g, r, frame == 1, Colour (0xff505458)); };
    m["amp-switch-power"] = [] (Graphics& g, Rect r, int frame, int) { rocker (g, r, frame == 1, Colour (0xffc02020)); };
    m["amp-switch-rocker"] = [] (Graphics& g, Rect r, int frame, int) { rocker (g, r, frame == 1, Colour (0xff505050)); };
    m["amp-lamp-57"] = [] (Graphics& g, Rect r, int frame, int) { jewel (g, r, Colour (0xffff3020), frame == 1); };
    m["amp-lamp-twin"] = [] (Graphics& g, Rect r, int frame, int) { jewel (g, r, Colour (0xffff2818), frame == 1); };
    m["amp-lamp-metal"] = [] (Graphics& g, Rect r, int frame, int) { jewel (g, r, Colour (0xffff3020), frame == 1); };
    m["amp-lamp-jc120"] = [] (Graphics& g, Rect r, int frame, int) { led (g, r, Colour (0xffff3020), frame == 1); };
    m["amp-lamp-green"] = [] (Graphics& g, Rect r, int frame, int) { led (g, r, Colour (0xff30ff50), frame == 1); };
    m["amp-lamp-amber"] = [] (Graphics& g, Rect r, int frame, int) { led (g, r, Colour (0xffffb020), frame == 1); };
    m["amp-lamp-red"] = [] (Graphics& g, Rect r, int frame, int) { led (g, r, Colour (0xffff3020), frame == 1); };
    m["amp-channel-button"] = [] (Graphics& g, Rect r, int frame, int) { pushButton (g, r, frame == 1, {}, Colour (0xffe8e8e8)); };
    m["amp-mode-button"] = [] (Graphics& g, Rect r, int frame, int) {
        // The button is drawn unpressed in all frames; the mode shows in the lamps alone.
        pushButton (g, r, false, {}, Colour());
        // Three lamps of 5 side by side, 15 in all, centred on the button. The count lit is the
        // frame plus one: one at frame 0, three at frame 2.
        for (int i = 0; i < 3; ++i)
            led (g, { r.getCentreX() - 7.5f + 5.0f * (float) i, r.getCentreY() - 2.5f, 5.0f, 5.0f }, accent, i <= frame);
    };
    m["amp-model-button"] = [] (Graphics& g, Rect r, int frame, int) {
        auto b = r.reduced (2.0f);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.fillEllipse (b.translated (0.0f, 1.0f));
        g.setGradientFill (juce::ColourGradient (Colour (0xff5a5c60), 0.0f, b.getY(), Colour (0xff1a1b1d), 0.0f, b.getBottom(), false));
        g.fillEllipse (b);
        led (g, b.reduced (2.0f), accent, frame == 1);
    };
    // Makes one arrow for either direction. The sign s mirrors the chevron: with +1 the tip is 4
    // to the right of the centre, with -1 as far to the left. A frame other than 0 is the
    // highlighted state.
    auto arrow = [] (bool next) {
        return [next] (Graphics& g, Rect r, int frame, int) {
            auto b = r.reduced (1.0f);
            g.setColour (juce::Colours::black.withAlpha (frame ? 0.6f : 0.45f));
            g.fillRoundedRectangle (b, 5.0f);
            g.setColour (frame ? accent : juce::Colours::white.withAlpha (0.2f));
            g.drawRoundedRectangle (b, 5.0f, 1.0f);
            juce::Path p;
            const auto c = b.getCentre();
            const float s = next ? 1.0f : -1.0f;
            p.startNewSubPath (c.x - 4.0f * s, c.y - 9.0f);
            p.lineTo (c.x + 4.0f * s, c.y);
            p.lineTo (c.x - 4.0f * s, c.y + 9.0f);
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.strokePath (p, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                          juce::AffineTransform::translation (0.0f, 1.0f));
            g.setColour (frame ? accent.brighter (0.4f) : Colour (0xffe0e4e8));
            g.strokePath (p, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        };
    };
    m["amp-arrow-prev"] = arrow (false);
    m["amp-arrow-next"] = arrow (true);

    // Cabinets and microphones.
    for (int c = 0; c < 7; ++c)
        m["amp-cab-" + juce::String (c)] = [c] (Graphics& g, Rect, int, int) { cabinet (g, cabinetLook (c)); };
    // Eight microphones with a left and a right version each, sixteen names from "amp-mic-0-l" to
    // "amp-mic-7-r".
    for (int p = 0; p < 8; ++p)
        for (bool right : { false, true })
            m["amp-mic-" + juce::String (p) + (right ? "-r" : "-l")] = [p, right] (Graphics& g, Rect r, int, int) { microphone (g, r, p, right); };

    // The mixer and its controls.
    m["amp-mixer"] = [] (Graphics& g, Rect r, int, int) { mixerPanel (g, r); };
    m["amp-icon-room"] = [] (Graphics& g, Rect r, int, int) { tile (g, r, false); roomGlyph (g, r); };
    m["amp-icon-di"] = [] (Graphics& g, Rect r, int, int) { tile (g, r, false); directGlyph (g, r); };
    for (int p = 0; p < 8; ++p)
        m["amp-item-mic-" + juce::String (p)] = [p] (Graphics& g, Rect r, int frame, int) {
            tile (g, r, frame == 1);
            Graphics::ScopedSaveState save (g);
            // Has to come before the scaling, as the clip is given in the tile's own coordinates.
            // It cuts off long bodies inside the tile's rim.
            g.reduceClipRegion (r.reduced (2.0f).toNearestInt());
            // At a scale of 0.3 the tallest head, 140 above the origin, needs 42 pixels. With the
            // origin 48 below the top of the tile it starts 6 below the edge. A taller microphone
            // would need a smaller scale.
            g.addTransform (juce::AffineTransform::scale (0.3f).translated (r.getCentreX(), r.getY() + 48.0f));
            microphoneBody (g, p);
        };
    for (int c = 0; c < 7; ++c)
        m["amp-item-cab-" + juce::String (c)] = [c] (Graphics& g, Rect r, int frame, int) {
            tile (g, r, frame == 1);
            cabinetIcon (g, r.reduced (7.0f), cabinetLook (c));
        };
    m["amp-fader"] = [] (Graphics& g, Rect r, int frame, int frames) {
        const float t = frames > 1 ? (float) frame / (float) (frames - 1) : 0.0f;
        const float capH = 16.0f;
        // The cap travels over the height less its own 16, so it never leaves the picture. Frame 0
        // puts it at the bottom, the last frame at the top. In a picture 129 high the travel is
        // 113, and the middle frame lifts the cap by 56.5. A strip of one frame leaves it at the
        // bottom.
        const float y = r.getBottom() - capH - t * (r.getHeight() - capH);
        auto cap = Rect (r.getX() + 0.5f, y, r.getWidth() - 1.0f, capH);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillRoundedRectangle (cap.translated (0.0f, 2.0f), 2.0f);
        g.setGradientFill (juce::ColourGradient (Colour (0xffe8eaec), 0.0f, cap.getY(), Colour (0xff6a6e72), 0.0f, cap.getBottom(), false));
        g.fillRoundedRectangle (cap, 2.0f);
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        // Three grip lines at 4, 7 and 11. The wider gap takes the blue line at 9, one below the
        // middle of the cap.
        for (float dy : { 4.0f, 7.0f, 11.0f })
            g.drawHorizontalLine ((int) (cap.getY() + dy), cap.getX() + 1.5f, cap.getRight() - 1.5f);
        g.setColour (accent);
        g.drawHorizontalLine ((int) cap.getCentreY() + 1, cap.getX() + 1.0f, cap.getRight() - 1.0f);
    };
    m["amp-button-mute"] = [] (Graphics& g, Rect r, int frame, int) { pushButton (g, r, frame == 1, "M", Colour (0xffff5040)); };
    m["amp-button-solo"] = [] (Graphics& g, Rect r, int frame, int) { pushButton (g, r, frame == 1, "S", Colour (0xfff0c020)); };
    m["amp-button-invert"] = [] (Graphics& g, Rect r, int frame, int) {
        // The empty label leaves the face free for the sign, which must be drawn afterwards so
        // that the lit plate does not cover it. The sign turns dark on the lit plate, like the
        // labels of the other buttons.
        pushButton (g, r, frame == 1, {}, accent);
        const auto c = r.getCentre();
        g.setColour (frame ? Colour (0xff101010) : Colour (0xffd8d8d8));
        g.drawEllipse (c.x - 5.0f, c.y - 5.0f, 10.0f, 10.0f, 1.5f);
        g.drawLine (c.x - 6.0f, c.y + 6.0f, c.x + 6.0f, c.y - 6.0f, 1.5f);
    };
    m["amp-button-link"] = [] (Graphics& g, Rect r, int frame, int) {
        pushButton (g, r, frame == 1, {}, Colour (0xff40d060));
        const auto c = r.getCentre();
        g.setColour (frame ? Colour (0xff101010) : Colour (0xffd8d8d8));
        // Two chain links of 9 by 6 that overlap by 2 pixels in the middle, which makes them look
        // joined.
        g.drawRoundedRectangle (c.x - 8.0f, c.y - 3.0f, 9.0f, 6.0f, 3.0f, 1.5f);
        g.drawRoundedRectangle (c.x - 1.0f, c.y - 3.0f, 9.0f, 6.0f, 3.0f, 1.5f);
    };
}
