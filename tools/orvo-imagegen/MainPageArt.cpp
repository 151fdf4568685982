// The pictures of the main page, the on-screen keyboard and the header
// fretboard.

#include "ImageArt.h"

namespace
{
using juce::Colour;
using juce::Graphics;
using juce::Rectangle;

// The shared blue of lit parts: lamps, fader fill, knob ticks, string glow and harmonic glows all
// take it. noteMark and markColours carry blues of their own, so a change here leaves the note
// marks and key bars as they are.
const Colour accent (0xff00a0e0);
const Colour panelTop (0xff2a2a2e);
const Colour panelBottom (0xff121214);

juce::Font captionFont (float height, bool bold = true)
{
    // The font is asked for by name, so the caption pixels depend on the face the machine supplies
    // for it. caption passes just a height and so gets the bold default.
    return juce::Font ("DejaVu Sans", height, bold ? juce::Font::bold : juce::Font::plain);
}

/** A recessed well: dark gradient, inner shadow at the top, light lip below. */
void well (Graphics& g, Rectangle<float> r, float corner)
{
    // Both gradient points share x 0, so the shade varies with y alone. Taking them from r rather
    // than from the image keeps the shading right for a frame further down a strip.
    g.setGradientFill (juce::ColourGradient (Colour (0xff070708), 0.0f, r.getY(), Colour (0xff1b1b1e), 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, corner);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    // Half a pixel inward puts the centre of the one-pixel stroke on pixel centres, which keeps
    // the outline crisp and inside r.
    g.drawRoundedRectangle (r.reduced (0.5f), corner, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    // The lip lies in the pixel row below r, not inside it. A caller that draws a well in its own
    // frame has to leave a row free at the bottom, as the value fields do with reduced (0.5f,
    // 1.0f).
    g.drawLine (r.getX() + corner, r.getBottom() + 0.5f, r.getRight() - corner, r.getBottom() + 0.5f, 1.0f);
}

/** A raised plate with a light top edge; pressed turns the gradient round. */
void raised (Graphics& g, Rectangle<float> r, float corner, Colour base, bool pressed)
{
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // The shadow goes down first so that the plate hides its middle and a lower fringe remains. It
    // reaches up to one pixel below r, which is why callers shrink their frame before passing it.
    // Pressed halves the drop, so the plate seems to sit lower.
    g.fillRoundedRectangle (r.translated (0.0f, pressed ? 0.5f : 1.0f), corner);
    // The plate ends one pixel above the bottom of r: half from reduced, half from the trim. With
    // r from 0 to 20 it spans 0.5 to 19, and the raised shadow spans 1 to 21.
    r = r.reduced (0.5f).withTrimmedBottom (0.5f);
    g.setGradientFill (juce::ColourGradient (pressed ? base.darker (0.3f) : base.brighter (0.3f), 0.0f, r.getY(),
                                             pressed ? base.brighter (0.05f) : base.darker (0.4f), 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, corner);
    g.setColour (juce::Colours::white.withAlpha (pressed ? 0.1f : 0.28f));
    g.drawLine (r.getX() + corner, r.getY() + 1.0f, r.getRight() - corner, r.getY() + 1.0f, 1.0f);
    g.setColour (Colour (0xff050505));
    g.drawRoundedRectangle (r, corner, 1.0f);
}

/** A glowing lamp: dark when off, the colour with a halo when on. */
void lamp (Graphics& g, juce::Point<float> c, float radius, Colour colour, bool on)
{
    if (on)
    {
        // The radial gradient reaches zero alpha at 2.6 radii, exactly where the ellipse of 5.2
        // radii across ends, so the halo has no visible rim. A lamp of radius 2.5 therefore needs
        // 6.5 pixels of room around its centre.
        g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.55f), c.x, c.y, colour.withAlpha (0.0f), c.x + radius * 2.6f, c.y, true));
        g.fillEllipse (c.x - radius * 2.6f, c.y - radius * 2.6f, radius * 5.2f, radius * 5.2f);
    }
    // The lamp body covers the bright middle of the halo, so it has to be drawn after it. Off and
    // on use the same geometry, which keeps the lamp in place between frames.
    g.setGradientFill (juce::ColourGradient (on ? colour.brighter (0.6f) : Colour (0xff3a3a3a), c.x, c.y - radius,
                                             on ? colour.darker (0.2f) : Colour (0xff101010), c.x, c.y + radius, false));
    g.fillEllipse (c.x - radius, c.y - radius, radius * 2.0f, radius * 2.0f);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawEllipse (c.x - radius, c.y - radius, radius * 2.0f, radius * 2.0f, 0.8f);
}

void caption (Graphics& g, const juce::String& text, Rectangle<float> r, Colour c, float height = 9.0f)
{
    // The text is drawn twice, first in black one pixel lower as a shadow, then in the given
    // colour. The final false turns the ellipsis off: glyphs that do not fit the width are dropped
    // without dots, so a new caption needs a rectangle wide enough for it.
    g.setFont (captionFont (height));
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawText (text, r.translated (0.0f, 1.0f), juce::Justification::centred, false);
    g.setColour (c);
    g.drawText (text, r, juce::Justification::centred, false);
}

/** A text button of the page: a dark plate with a caption and a lamp, lit in
    blue when on. */
void textButton (Graphics& g, Rectangle<float> r, const juce::String& text, bool on, float textHeight)
{
    raised (g, r.reduced (2.0f), 4.0f, on ? Colour (0xff2c3c48) : Colour (0xff3a3a3e), on);
    lamp (g, { r.getX() + 9.0f, r.getCentreY() }, 2.5f, accent, on);
    // The caption is centred in what remains right of the lamp, not in the whole button. The lamp
    // covers 6.5 to 11.5 pixels from the left edge, and the text area starts at 14.
    caption (g, text, r.withTrimmedLeft (12.0f).reduced (2.0f, 0.0f), on ? Colour (0xffe8f6ff) : Colour (0xff9a9a9a), textHeight);
}

// --------------------------------------------------------------------------
// Keys

const Colour markColours[6] = { Colour (0xff00b0ec), Colour(), Colour (0xffecb400), Colour (0xff00a656), Colour (0xffec0038), Colour() };

/** The part of a white key's width (left, right) that reaches up between the
    black keys, by shape variant, for the skins that draw shaped keys. */
std::pair<float, float> upperSpan (int skin, int variant, float width)
{
    // Left and right edges in pixels from the key's left side, one row per variant. They are not
    // fractions, so a key drawn at another width needs other numbers. variant indexes the rows
    // unchecked and must lie in 0 to 5, which the registration loop guarantees.
    static const float control[6][2] = { { 0, 11 }, { 2, 15 }, { 6, 19 }, { 0, 19 }, { 2, 13 }, { 4, 15 } };
    static const float dark[6][2] = { { 0, 12 }, { 2, 16 }, { 6, 18 }, { 0, 18 }, { 2, 14 }, { 4, 16 } };
    if (skin == 1)
        return { control[variant][0], control[variant][1] };
    if (skin == 3)
        return { dark[variant][0], dark[variant][1] };
    return { 0.0f, width };
}

juce::Path whiteKeyShape (Rectangle<float> r, int skin, int variant, float upperHeight)
{
    // Builds the one outline that whiteKey uses for the fill, the pressed shade and the border, so
    // the three stay aligned. Skins 1 and 3 get a narrow upper part on a full-width lower part;
    // skins 0 and 2 get a plain rectangle and ignore variant and upperHeight.
    juce::Path p;
    if (skin != 1 && skin != 3)
    {
        // The four flags choose the rounded corners: the top two stay square and the bottom two
        // are curved. The half-pixel insets keep the border stroke within the frame.
        p.addRoundedRectangle (r.getX() + 0.5f, r.getY(), r.getWidth() - 1.0f, r.getHeight() - 0.5f, 2.5f, 2.5f, false, false, true, true);
        return p;
    }
    const auto [left, right] = upperSpan (skin, variant, r.getWidth());
    const float x0 = r.getX() + 0.5f, x1 = r.getRight() - 0.5f, y0 = r.getY(), y1 = r.getBottom() - 0.5f;
    // Clamping keeps the upper part within the same half-pixel inset as the lower part. A span
    // starting at 0 becomes 0.5 and meets x0 exactly, so that side runs straight down with no
    // shoulder; a span reaching the full width does the same on the right.
    const float ul = r.getX() + juce::jmax (0.5f, left), ur = r.getX() + juce::jmin (r.getWidth() - 0.5f, right);
    // The shoulders lie one pixel below the upper part's nominal height. A skin 1 key 204 pixels
    // high has an upperHeight of 134, so its shoulders are at 135.
    const float yb = y0 + upperHeight + 1.0f;
    // The outline runs clockwise from the top left of the upper part: down to the right shoulder,
    // round the lower part and back up. The points must keep this order, or the edges cross and
    // the fill breaks.
    p.startNewSubPath (ul, y0);
    p.lineTo (ur, y0);
    p.lineTo (ur, yb);
    p.lineTo (x1, yb);
    p.lineTo (x1, y1 - 3.0f);
    // The control point is the square corner itself, which gives a curve of three pixels that
    // starts and ends along the straight edges.
    p.quadraticTo (x1, y1, x1 - 3.0f, y1);
    p.lineTo (x0 + 3.0f, y1);
    p.quadraticTo (x0, y1, x0, y1 - 3.0f);
    p.lineTo (x0, yb);
    p.lineTo (ul, yb);
    p.closeSubPath();
    return p;
}

/** One white key frame. skin 0 small, 1 ivory, 2 rubber, 3 dark. */
void whiteKey (Graphics& g, Rectangle<float> r, int skin, int colourClass, int variant, bool down)
{
    // The share of the frame height taken by the upper part, indexed by skin, so skin must be 0 to
    // 3. The entries of skins 0 and 2 have no effect on the outline, because whiteKeyShape draws
    // those as rectangles.
    const float blackRatio[4] = { 0.4f, 134.0f / 204.0f, 126.0f / 198.0f, 126.0f / 196.0f };
    const auto shape = whiteKeyShape (r, skin, variant, r.getHeight() * blackRatio[skin]);
    Colour top, bottom;
    switch (skin)
    {
        case 2: top = Colour (0xff4a4a50); bottom = Colour (0xff2a2a2e); break;
        case 3: top = Colour (0xff3a3a3e); bottom = Colour (0xff202023); break;
        default: top = Colour (0xfffbf8f0); bottom = Colour (0xffd8d2c4); break;
    }
    // Class 5 greys the key itself instead of adding a coloured bar. The dark skins 2 and 3 are
    // mixed by 0.2 and the light ones by 0.35. The pressed darkening below works on the result, so
    // a greyed key still shows that it is down.
    if (colourClass == 5)
    {
        top = top.interpolatedWith (Colour (0xff808080), skin == 3 || skin == 2 ? 0.2f : 0.35f);
        bottom = bottom.interpolatedWith (Colour (0xff707070), skin == 3 || skin == 2 ? 0.2f : 0.35f);
    }
    if (down)
    {
        top = top.darker (0.25f);
        bottom = bottom.darker (0.15f);
    }
    g.setGradientFill (juce::ColourGradient (top, 0.0f, r.getY(), bottom, 0.0f, r.getBottom(), false));
    g.fillPath (shape);
    if (down)
    {
        // A shadow falls over the top quarter of a pressed key. The whole shape can be filled,
        // since the gradient stays transparent past its end point and leaves the lower three
        // quarters as they were.
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.35f), 0.0f, r.getY(), juce::Colours::transparentBlack, 0.0f,
                                                 r.getY() + r.getHeight() * 0.25f, false));
        g.fillPath (shape);
    }
    g.setColour (juce::Colours::white.withAlpha (skin == 1 || skin == 0 ? 0.6f : 0.12f));
    g.drawLine (r.getX() + 1.5f, r.getY() + 1.0f, r.getX() + 1.5f, r.getBottom() - 3.0f, 0.8f);
    g.setColour (Colour (0xff000000).withAlpha (0.55f));
    g.strokePath (shape, juce::PathStrokeType (1.0f));

    const auto mark = markColours[colourClass];
    // Classes 1 and 5 hold a default Colour, which is transparent, and so get no bar. Whatever is
    // added below this return is missing from those two classes.
    if (mark.isTransparent())
        return;
    const auto shown = skin == 3 ? mark.withMultipliedBrightness (0.7f).withMultipliedSaturation (0.85f) : mark;
    const float mh = skin == 0 ? 3.0f : 5.0f;
    // The bar is placed from the bottom edge, so it does not depend on the shoulders. Skin 0 has 3
    // pixels of bar over a gap of 3, the others 5 over 8: in a frame 204 high that bar runs from
    // 191 to 196.
    const auto bar = Rectangle<float> (r.getX() + 3.0f, r.getBottom() - mh - (skin == 0 ? 3.0f : 8.0f), r.getWidth() - 6.0f, mh);
    // The glow extends two pixels past the bar on each side and is painted before it, so it shows
    // as a halo round the pressed key's mark.
    if (down)
    {
        g.setColour (shown.withAlpha (0.35f));
        g.fillRoundedRectangle (bar.expanded (2.0f, 2.0f), 3.0f);
    }
    g.setGradientFill (juce::ColourGradient (down ? shown.brighter (0.5f) : shown.brighter (0.15f), 0.0f, bar.getY(),
                                             shown.darker (0.3f), 0.0f, bar.getBottom(), false));
    g.fillRoundedRectangle (bar, 1.5f);
}

/** One black key frame. */
void blackKey (Graphics& g, Rectangle<float> r, int skin, int colourClass, bool down)
{
    auto body = r;
    // Skin 2 keys are three pixels narrower on each side than their frame, the others half a
    // pixel. Everything below is measured from body, so front, highlight and bar follow the
    // narrower key.
    if (skin == 2)
        body = r.reduced (3.0f, 0.0f);
    else
        body = r.reduced (0.5f, 0.0f);
    body = body.withTrimmedBottom (0.5f);
    Colour top = skin == 2 ? Colour (0xff222226) : Colour (0xff3c3c40);
    Colour bottom = Colour (0xff050505);
    // Class 5 changes just the light end of the gradient, because the dark end is nearly black
    // already. As on white keys this class has no bar, so the tint is its sole mark.
    if (colourClass == 5)
        top = top.interpolatedWith (Colour (0xff202020), 0.6f);
    if (down)
        top = top.darker (0.4f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRoundedRectangle (body.translated (1.0f, 1.0f), 2.0f);
    // The gradient runs across the key, light on the left and dark on the right, unlike the
    // vertical one of the white keys.
    g.setGradientFill (juce::ColourGradient (top, body.getX(), 0.0f, bottom, body.getRight(), 0.0f, false));
    g.fillRoundedRectangle (body, 2.0f);
    // The sloped front of the key catches the light.
    const float front = down ? 2.0f : juce::jmax (2.0f, body.getHeight() * 0.08f);
    g.setGradientFill (juce::ColourGradient (Colour (0xff5a5a60), 0.0f, body.getBottom() - front, Colour (0xff202022), 0.0f, body.getBottom(), false));
    g.fillRoundedRectangle (body.withTop (body.getBottom() - front), 1.5f);
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.drawLine (body.getX() + 1.5f, body.getY() + 1.0f, body.getX() + 1.5f, body.getBottom() - front - 1.0f, 0.8f);

    const auto mark = markColours[colourClass];
    if (mark.isTransparent())
        return;
    const auto shown = skin == 3 ? mark.withMultipliedBrightness (0.7f).withMultipliedSaturation (0.85f) : mark;
    const float mh = skin == 0 ? 2.0f : 4.0f;
    // The bar rests above the front, so it moves down as the front shortens. In a frame 126 high
    // it drops about 8 pixels when pressed, which adds to the impression of travel.
    const auto bar = Rectangle<float> (body.getX() + 2.0f, body.getBottom() - front - mh - (skin == 0 ? 2.0f : 5.0f),
                                       body.getWidth() - 4.0f, mh);
    g.setColour (down ? shown.brighter (0.5f) : shown);
    g.fillRoundedRectangle (bar, 1.0f);
}

// --------------------------------------------------------------------------
// Fretboard

/** Column edges and string rows of the header fretboard, in window pixels;
    the neck picture sits at (233, 147). */
const int fretXL[23] = { 214, 256, 303, 346, 386, 422, 460, 494, 526, 556, 584, 611, 636, 660, 683, 704, 724, 743, 761, 778, 794, 809, 823 };
// The index is the fret number, with 0 for the column before the nut. The four tables are read in
// parallel and each needs 23 entries. Neighbouring columns leave a small gap, and neck puts the
// fret wire in its middle.
const int fretXR[23] = { 247, 299, 342, 382, 420, 456, 490, 522, 552, 580, 607, 632, 656, 679, 700, 720, 739, 757, 774, 790, 805, 819, 833 };
// The rows spread toward the body: 184 to 239 is 55 pixels at index 0, and 173 to 246 is 73 at
// index 22. The board, wires, nut and binding all take their slant or height from these tables.
const int rowTop[23] = { 184, 183, 181, 180, 180, 179, 179, 178, 178, 178, 178, 177, 177, 177, 175, 175, 176, 175, 174, 174, 174, 174, 173 };
const int rowBottom[23] = { 239, 239, 240, 241, 241, 241, 242, 242, 242, 244, 244, 244, 244, 245, 245, 245, 245, 245, 245, 246, 246, 246, 246 };
// Subtracting this offset turns window pixels into picture pixels. The results are not shifted by
// the frame's own position, so the neck art relies on a frame that starts at 0, 0.
constexpr float neckX = 233.0f, neckY = 147.0f;

/** A pickup under the strings: a cream cover with two rows of pole pieces. */
void pickupCover (Graphics& g, Rectangle<float> r)
{
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRoundedRectangle (r.translated (1.5f, 2.0f), 3.0f);
    g.setGradientFill (juce::ColourGradient (Colour (0xfff0e6cc), r.getX(), r.getY(), Colour (0xffb8ab8c), r.getRight(), r.getBottom(), false));
    g.fillRoundedRectangle (r, 3.0f);
    g.setColour (Colour (0xff3a3020));
    g.drawRoundedRectangle (r, 3.0f, 0.8f);
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 6; ++i)
        {
            // The two columns stand at 25 and 75 percent of the cover's width. The six poles in
            // each run from 12 to 88 percent of its height in steps of 15.2, so the margins are
            // equal at both ends.
            const float x = r.getX() + r.getWidth() * (0.25f + 0.5f * (float) row);
            const float y = r.getY() + r.getHeight() * (0.12f + 0.152f * (float) i);
            g.setGradientFill (juce::ColourGradient (Colour (0xfff8f8f8), x - 1.5f, y - 1.5f, Colour (0xff606060), x + 1.5f, y + 1.5f, false));
            g.fillEllipse (x - 2.0f, y - 2.0f, 4.0f, 4.0f);
        }
}

/** The guitar body past the last fret, with two pickups and the bridge, and
    the end of the headstock left of the nut. */
void bodyAndHead (Graphics& g, Rectangle<float> r)
{
    // The body begins at 604, two pixels before the fingerboard's end at 606. neck paints the
    // board afterwards, and this overlap keeps a gap from showing between them.
    const float x0 = (float) fretXR[22] + 4.0f - neckX;
    const Rectangle<float> body (x0, r.getY() + 6.0f, r.getRight() - x0, r.getHeight() - 12.0f);
    // This is a radial gradient: its centre lies 110 pixels into the body and its radius is the
    // distance to the second point, about 153 pixels. Beyond that the dark edge colour continues,
    // and the orange-brown stop sits at 55 percent of the way.
    juce::ColourGradient burst (Colour (0xffe09a30), body.getX() + 110.0f, body.getCentreY(), Colour (0xff2a0e04), body.getX() - 20.0f,
                                body.getCentreY() - 80.0f, true);
    burst.addColour (0.55, Colour (0xffa0400e));
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRoundedRectangle (body.translated (0.0f, 3.0f), 18.0f);
    g.setGradientFill (burst);
    g.fillRoundedRectangle (body, 18.0f);
    g.setColour (juce::Colours::white.withAlpha (0.2f));
    g.drawRoundedRectangle (body.reduced (1.0f), 18.0f, 1.2f);
    const float boardTop = (float) rowTop[22] - 6.0f - neckY, boardBottom = (float) rowBottom[22] + 6.0f - neckY;
    // The pickups are placed from the body's left edge, while the bridge below is placed from the
    // right edge of the frame. A wider picture therefore moves the bridge and leaves the pickups
    // where they are.
    pickupCover (g, { x0 + 40.0f, boardTop - 2.0f, 26.0f, boardBottom - boardTop + 4.0f });
    pickupCover (g, { x0 + 130.0f, boardTop - 2.0f, 26.0f, boardBottom - boardTop + 4.0f });
    // Bridge saddles at the far end.
    g.setGradientFill (juce::ColourGradient (Colour (0xffd8d8de), 0.0f, boardTop, Colour (0xff60606a), 0.0f, boardBottom, false));
    g.fillRoundedRectangle (r.getRight() - 22.0f, boardTop - 4.0f, 12.0f, boardBottom - boardTop + 8.0f, 2.0f);
    // Headstock end left of the nut.
    const float nut = (float) fretXR[0] + 2.0f - neckX;
    g.setGradientFill (juce::ColourGradient (Colour (0xff3a2214), 0.0f, (float) rowTop[0] - neckY, Colour (0xff1a0e06), 0.0f,
                                             (float) rowBottom[0] - neckY, false));
    // The headstock fills from the frame's left edge to the nut at 16. It stands seven pixels past
    // the string rows at top and bottom, two more than the nut drawn over its end, so the nut
    // looks set into it.
    g.fillRect (r.getX(), (float) rowTop[0] - 7.0f - neckY, nut - r.getX(), (float) (rowBottom[0] - rowTop[0]) + 14.0f);
}

void neck (Graphics& g, Rectangle<float> r)
{
    // The layers go from back to front: body and headstock, board, grain, inlays, fret wires, nut,
    // binding. Each one covers the edges of those before it, so moving a step changes what stays
    // visible.
    bodyAndHead (g, r);
    // The fingerboard from the nut to the last fret, widening toward the body.
    juce::Path board;
    // The board runs from x 16 to 606. It is 63 pixels high at the nut, from 33 to 96, and 83 at
    // the body, from 21 to 104.
    const float x0 = (float) fretXR[0] + 2.0f - neckX, x1 = (float) fretXR[22] + 6.0f - neckX;
    board.startNewSubPath (x0, (float) rowTop[0] - 4.0f - neckY);
    board.lineTo (x1, (float) rowTop[22] - 5.0f - neckY);
    board.lineTo (x1, (float) rowBottom[22] + 5.0f - neckY);
    board.lineTo (x0, (float) rowBottom[0] + 4.0f - neckY);
    board.closeSubPath();
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillPath (board, juce::AffineTransform::translation (0.0f, 3.0f));
    g.setGradientFill (juce::ColourGradient (Colour (0xff4a2c1a), 0.0f, r.getY() + 30.0f, Colour (0xff24140b), 0.0f, r.getY() + 105.0f, false));
    g.fillPath (board);
    // Wood grain.
    juce::Random rng (11);
    // The generator has a fixed seed, so the grain is the same on each run. The lines share one
    // sequence of numbers: an extra draw inside the loop would shift all the lines after it.
    for (int i = 0; i < 60; ++i)
    {
        // The start height falls between 35 and 95, and the far end differs by at most one pixel.
        // That keeps the centre of each line within the board's narrow end, from 33 to 96, so no
        // clipping is needed.
        const float y = (float) rowTop[0] - neckY - 2.0f + rng.nextFloat() * 60.0f;
        g.setColour (Colour (0xff120904).withAlpha (0.12f + 0.15f * rng.nextFloat()));
        g.drawLine (x0, y, x1, y + rng.nextFloat() * 2.0f - 1.0f, 0.6f + rng.nextFloat());
    }
    // Inlays between the frets that carry them.
    auto inlay = [&g] (int fret, float dy) {
        const float cx = ((float) fretXL[fret] + (float) fretXR[fret]) * 0.5f - neckX;
        const float cy = ((float) rowTop[fret] + (float) rowBottom[fret]) * 0.5f - neckY + dy;
        // The dot scales with the fret's width within limits. Fret 3 is 36 pixels wide and would
        // give 5.04, so it gets 4.5; fret 21 is 10 wide and would give 1.4, so it gets 2.5.
        const float rad = juce::jlimit (2.5f, 4.5f, ((float) fretXR[fret] - (float) fretXL[fret]) * 0.14f);
        g.setGradientFill (juce::ColourGradient (Colour (0xfff6f0e0), cx - rad, cy - rad, Colour (0xffb8ae98), cx + rad, cy + rad, false));
        g.fillEllipse (cx - rad, cy - rad, rad * 2.0f, rad * 2.0f);
    };
    for (int fret : { 3, 5, 7, 9, 15, 17, 19, 21 })
        inlay (fret, 0.0f);
    // The twelfth fret carries two dots, 12 pixels above and below the middle of the strings.
    inlay (12, -12.0f);
    inlay (12, 12.0f);
    // Fret wires between the columns, and the nut.
    for (int c = 1; c < 23; ++c)
    {
        // The wire stands midway between the right edge of one column and the left edge of the
        // next. For c = 1 that is (247 + 256) / 2 - 233 = 18.5, which lies under the nut at 16 to
        // 22, so the nut has to be drawn after this loop.
        const float x = ((float) fretXR[c - 1] + (float) fretXL[c]) * 0.5f - neckX;
        const float y0 = (float) rowTop[c] - 4.0f - neckY, y1 = (float) rowBottom[c] + 4.0f - neckY;
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.drawLine (x + 1.2f, y0, x + 1.2f, y1, 1.5f);
        g.setGradientFill (juce::ColourGradient (Colour (0xffe8e8ea), x - 1.0f, 0.0f, Colour (0xff8a8a90), x + 1.0f, 0.0f, false));
        g.fillRect (x - 1.0f, y0, 2.0f, y1 - y0);
    }
    const float nut = (float) fretXR[0] + 2.0f - neckX;
    g.setGradientFill (juce::ColourGradient (Colour (0xfff4efe2), nut, 0.0f, Colour (0xffbdb4a0), nut + 6.0f, 0.0f, false));
    g.fillRect (nut, (float) rowTop[0] - 5.0f - neckY, 6.0f, (float) (rowBottom[0] - rowTop[0]) + 10.0f);
    // Edge binding.
    g.setColour (Colour (0xffd8cfbc).withAlpha (0.7f));
    // The binding repeats the coordinates of the board's long edges, so both must be changed
    // together. Coming last, it runs over the ends of the wires and the nut.
    g.drawLine (x0, (float) rowTop[0] - 4.0f - neckY, x1, (float) rowTop[22] - 5.0f - neckY, 1.2f);
    g.drawLine (x0, (float) rowBottom[0] + 4.0f - neckY, x1, (float) rowBottom[22] + 5.0f - neckY, 1.2f);
}

/** Note marks by articulation: a blue glyph on a dark disc. */
void noteMark (Graphics& g, Rectangle<float> r, int kind)
{
    const auto c = r.getCentre();
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillEllipse (r.reduced (0.2f));
    const Colour blue (0xff20b8ff), light (0xffb8ecff);
    juce::Path p;
    // The glyph has a fixed size in pixels, while the dark disc fills the frame. The largest shape
    // reaches 1.15 * 3.6, about 4.1 pixels from the centre, so a frame much under 9 pixels would
    // let it stick out of the disc.
    const float s = 3.6f;
    switch (kind)
    {
        case 0: p.addEllipse (c.x - s, c.y - s, s * 2.0f, s * 2.0f); break;                                    // sustain
        case 1: p.addRectangle (c.x - s, c.y - s * 0.5f, s * 2.0f, s); break;                                  // bar
        case 2: p.addStar (c, 4, s * 0.45f, s * 1.15f, 0.0f); break;                                           // harmonic
        case 3: p.addRectangle (c.x - s * 0.8f, c.y - s * 0.8f, s * 1.6f, s * 1.6f); break;                    // palm mute
        case 4: p.addTriangle (c.x - s, c.y + s * 0.8f, c.x + s, c.y + s * 0.8f, c.x, c.y - s); break;         // up
        case 5: p.addTriangle (c.x - s, c.y - s * 0.8f, c.x + s, c.y - s * 0.8f, c.x, c.y + s); break;         // down
        case 6: p.addTriangle (c.x - s * 0.8f, c.y - s, c.x - s * 0.8f, c.y + s, c.x + s, c.y); break;         // right
        case 7: p.addTriangle (c.x + s * 0.8f, c.y - s, c.x + s * 0.8f, c.y + s, c.x - s, c.y); break;         // left
        case 8: p.addEllipse (c.x - s * 0.6f, c.y - s * 0.6f, s * 1.2f, s * 1.2f); break;                      // small dot
        case 9: p.addStar (c, 5, s * 0.5f, s * 1.1f, 0.0f); break;                                             // star
        case 10: p.addRectangle (c.x - s * 0.35f, c.y - s, s * 0.7f, s * 2.0f); break;                         // stem
        // Kind 11 and any other number draw a ring. Even-odd winding turns the inner circle into a
        // hole; with the default non-zero rule both circles would fill as one disc.
        default:
            p.addEllipse (c.x - s, c.y - s, s * 2.0f, s * 2.0f);
            p.setUsingNonZeroWinding (false);
            p.addEllipse (c.x - s * 0.45f, c.y - s * 0.45f, s * 0.9f, s * 0.9f);
            break;
    }
    g.setGradientFill (juce::ColourGradient (light, c.x, c.y - s, blue, c.x, c.y + s, false));
    g.fillPath (p);
}

} // namespace

// Registers the drawings without running any of them. The stored functions outlive this call, so
// whatever they need from here is captured by value, and a name assigned twice would keep its last
// drawing. Each function paints within the frame rectangle it is given and picks its look from the
// frame index.
void addMainPageArt (std::map<juce::String, ImageArtFunction>& m)
{
    // The page's background: a dark panel with wells behind the wheels and the
    // keyboard, and captions of the controls that carry none of their own.
    m["main-background"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        g.setGradientFill (juce::ColourGradient (panelTop, 0.0f, r.getY(), panelBottom, 0.0f, r.getBottom(), false));
        g.fillRect (r);
        // The seed is fixed so the speckle comes out the same on each run. The 6000 faint dots are
        // laid down before the wells, which cover them, so the texture stays on the open panel.
        juce::Random rng (5);
        for (int i = 0; i < 6000; ++i)
        {
            g.setColour ((rng.nextBool() ? juce::Colours::white : juce::Colours::black).withAlpha (0.035f));
            g.fillRect (rng.nextFloat() * r.getWidth(), rng.nextFloat() * r.getHeight(), 1.0f, 1.0f);
        }
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        g.drawHorizontalLine (0, 0.0f, r.getWidth());
        const Colour text (0xff8c8c92);
        // From here on the rectangles are absolute page pixels. They line up with the controls
        // just as long as the page places those at the same spots, so both have to be moved
        // together.
        well (g, { 38.0f, 26.0f, 182.0f, 108.0f }, 6.0f);
        caption (g, "ARTICULATION", { 38.0f, 28.0f, 182.0f, 14.0f }, text);
        well (g, { 240.0f, 48.0f, 122.0f, 66.0f }, 6.0f);
        caption (g, "ACCENT", { 246.0f, 52.0f, 50.0f, 14.0f }, text, 8.0f);
        caption (g, "MIC", { 312.0f, 52.0f, 50.0f, 14.0f }, text, 8.0f);
        well (g, { 936.0f, 48.0f, 38.0f, 66.0f }, 6.0f);
        caption (g, "FRET", { 936.0f, 52.0f, 38.0f, 14.0f }, text, 8.0f);
        well (g, { 1010.0f, 26.0f, 118.0f, 98.0f }, 6.0f);
        caption (g, "PLAY", { 1010.0f, 30.0f, 118.0f, 14.0f }, text);
        // Wheels.
        well (g, { 40.0f, 160.0f, 82.0f, 120.0f }, 6.0f);
        // Each slot is 19 pixels wide from x - 4, giving 51 to 70 and 92 to 111 inside the outer
        // well. The slots end at 259, just above the PITCH and VIB captions at 262, which are
        // centred under them within half a pixel.
        for (float x : { 55.0f, 96.0f })
            well (g, { x - 4.0f, 183.0f, 19.0f, 76.0f }, 4.0f);
        caption (g, "PITCH", { 36.0f, 262.0f, 50.0f, 12.0f }, text, 8.0f);
        caption (g, "VIB", { 77.0f, 262.0f, 50.0f, 12.0f }, text, 8.0f);
        caption (g, "WHEELS", { 40.0f, 164.0f, 82.0f, 12.0f }, text, 8.0f);
        // Keyboard.
        well (g, { 176.0f, 149.0f, 988.0f, 139.0f }, 5.0f);
        // Output and hold pedal.
        caption (g, "OUT", { 1160.0f, 136.0f, 50.0f, 12.0f }, text, 8.0f);
        well (g, { 1196.0f, 160.0f, 38.0f, 120.0f }, 6.0f);
        caption (g, "HOLD", { 1190.0f, 262.0f, 50.0f, 12.0f }, text, 8.0f);
    };
    // The plate behind the level, pan, doubling, capo and noise controls, with
    // their captions.
    m["main-controls-plate"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        well (g, r.reduced (1.0f), 7.0f);
        const Colour text (0xff9a9aa0);
        // x and w are measured from the plate's left edge, and each name is centred in its span:
        // PAN covers 132 to 196 and so is centred on 164. A new caption needs just one more row
        // here.
        const struct
        {
            float x, w;
            const char* name;
        } captions[] = { { 4, 30, "MIC 1" },  { 44, 30, "MIC 2" }, { 80, 38, "MASTER" }, { 132, 64, "PAN" },
                         { 208, 64, "WIDTH" }, { 270, 32, "DBL" },  { 320, 64, "CAPO" },   { 380, 36, "LOGIC" },
                         { 442, 38, "REL" },  { 484, 38, "FX" },   { 522, 38, "FRET N" } };
        for (const auto& c : captions)
            caption (g, c.name, { r.getX() + c.x, r.getY() + 4.0f, c.w, 12.0f }, text, 8.0f);
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        // The separators stand in the gaps between groups: 124 after MASTER, which ends at 118,
        // 310 after DBL at 302, and 428 after LOGIC at 416. They need moving if those captions
        // change place.
        for (float x : { 124.0f, 310.0f, 428.0f })
            g.drawVerticalLine ((int) (r.getX() + x), r.getY() + 8.0f, r.getBottom() - 8.0f);
    };
    m["meter-well"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        g.setColour (Colour (0xff050505));
        g.fillRect (r);
        g.setColour (Colour (0xff1e1e1e));
        // The segments are counted from the bottom, so a height that is not a multiple of three
        // leaves its remainder at the top. Each is two pixels high with a gap of one: a meter 30
        // high gets ten, the lowest at 27.
        for (float y = r.getBottom() - 3.0f; y >= r.getY(); y -= 3.0f)
            g.fillRect (r.getX() + 1.0f, y, r.getWidth() - 2.0f, 2.0f);
    };

    // Articulation buttons: a dark plate with the articulation's short name,
    // lit in blue below.
    const std::pair<const char*, const char*> articulations[] = { { "art-sus", "SUS" }, { "art-pm", "PM" }, { "art-nh", "NH" },
                                                                  { "art-sio", "SIO" }, { "art-ls", "LS" }, { "art-hp", "HP" } };
    for (const auto& [name, text] : articulations)
    {
        // The lambda needs its own copy of the text, and C++17 does not allow a structured binding
        // to be captured directly.
        const juce::String label (text);
        m[name] = [label] (Graphics& g, Rectangle<float> r, int frame, int) {
            const bool on = frame == 1;
            raised (g, r.reduced (2.0f), 5.0f, on ? Colour (0xff1c5a7a) : Colour (0xff3c3c40), on);
            if (on)
            {
                g.setColour (accent.withAlpha (0.5f));
                g.drawRoundedRectangle (r.reduced (2.5f), 5.0f, 1.5f);
            }
            // Trimming four pixels off the bottom raises the centred text by two and makes room
            // for the lamp, which sits eight pixels above the lower edge.
            caption (g, label, r.withTrimmedBottom (4.0f), on ? Colour (0xfff0faff) : Colour (0xffa8a8ac), 10.0f);
            lamp (g, { r.getCentreX(), r.getBottom() - 8.0f }, 1.8f, accent, on);
        };
    }

    // Level fader: a slot with a grip from the bottom (frame 0) to the top.
    m["fader"] = [] (Graphics& g, Rectangle<float> r, int frame, int frames) {
        // Turns the frame index into a position from 0 to 1, with the last frame exactly at 1. A
        // single frame would divide by zero, hence the guard, and it shows the lowest position.
        const float t = frames > 1 ? (float) frame / (float) (frames - 1) : 0.0f;
        const float slotTop = r.getY() + 5.0f, slotBottom = r.getBottom() - 5.0f;
        g.setColour (Colour (0xff050505));
        g.fillRoundedRectangle (r.getCentreX() - 1.5f, slotTop, 3.0f, slotBottom - slotTop, 1.5f);
        g.setColour (accent.withAlpha (0.8f));
        // The travel stops four pixels short of each slot end. In a frame 100 high the slot runs
        // from 5 to 95, so y goes from 91 at frame 0 to 9 at the last, and the grip stays within 5
        // to 96.
        const float y = slotBottom - 4.0f - t * (slotBottom - slotTop - 8.0f);
        // The blue fill reaches from the value down to the slot's bottom. It is painted before the
        // grip, which hides its upper end.
        g.fillRoundedRectangle (r.getCentreX() - 1.0f, y, 2.0f, slotBottom - y, 1.0f);
        const Rectangle<float> grip (r.getX() + 0.5f, y - 4.0f, r.getWidth() - 1.0f, 9.0f);
        raised (g, grip, 2.0f, Colour (0xff9a9aa0), false);
        g.setColour (Colour (0xfff4f4f4));
        g.drawLine (grip.getX() + 1.5f, grip.getCentreY(), grip.getRight() - 1.5f, grip.getCentreY(), 1.2f);
    };
    // Value fields of the text sliders.
    m["value-small"] = [] (Graphics& g, Rectangle<float> r, int, int) { well (g, r.reduced (0.5f, 1.0f), 3.0f); };
    m["value-wide"] = [] (Graphics& g, Rectangle<float> r, int, int) { well (g, r.reduced (0.5f, 1.0f), 3.0f); };
    // The large knob: ticks round a ribbed cap with a blue pointer, -135 to +135 degrees.
    m["knob-large"] = [] (Graphics& g, Rectangle<float> r, int frame, int frames) {
        const float t = frames > 1 ? (float) frame / (float) (frames - 1) : 0.0f;
        const auto c = r.getCentre().translated (0.0f, 1.0f);
        // The knob has a fixed size and does not scale with the frame. The ticks reach 25 pixels
        // from the centre, so the frame has to be about 50 wide.
        const float radius = 20.0f;
        // Angles count clockwise from straight up, both for the points on the circle and for the
        // rotation of the pointer. That is what keeps the pointer in step with the ticks.
        const float start = -juce::MathConstants<float>::pi * 0.75f;
        const float angle = start + t * juce::MathConstants<float>::pi * 1.5f;
        for (int i = 0; i <= 10; ++i)
        {
            // Eleven ticks 27 degrees apart fill the sweep of 270 degrees, so tick 5 points
            // straight up.
            const float a = start + (float) i * juce::MathConstants<float>::pi * 0.15f;
            // A tick lights once the value reaches it, and the first is lit at frame 0 too. The
            // small allowance keeps rounding from leaving a tick dark when the value falls exactly
            // on it.
            const bool lit = (float) i / 10.0f <= t + 0.001f;
            g.setColour (lit ? accent : Colour (0xff505056));
            const auto p0 = c.getPointOnCircumference (radius + 2.0f, a), p1 = c.getPointOnCircumference (radius + 5.0f, a);
            g.drawLine ({ p0, p1 }, 1.2f);
        }
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.fillEllipse (c.x - radius, c.y - radius + 2.0f, radius * 2.0f, radius * 2.0f);
        g.setGradientFill (juce::ColourGradient (Colour (0xff5c5c62), c.x, c.y - radius, Colour (0xff141416), c.x, c.y + radius, false));
        g.fillEllipse (c.x - radius, c.y - radius, radius * 2.0f, radius * 2.0f);
        g.setColour (Colour (0xff060606));
        g.drawEllipse (c.x - radius, c.y - radius, radius * 2.0f, radius * 2.0f, 1.0f);
        const float cap = radius * 0.7f;
        g.setGradientFill (juce::ColourGradient (Colour (0xff4a4a50), c.x - cap, c.y - cap, Colour (0xff1e1e22), c.x + cap, c.y + cap, false));
        g.fillEllipse (c.x - cap, c.y - cap, cap * 2.0f, cap * 2.0f);
        g.setColour (juce::Colours::white.withAlpha (0.18f));
        g.drawEllipse (c.x - cap, c.y - cap, cap * 2.0f, cap * 2.0f, 0.8f);
        juce::Path pointer;
        // The pointer is built upright, from 4.2 to 17 pixels above the centre, and then turned as
        // it is stroked. It passes the cap's edge at 14, so its tip lies on the ribbed rim.
        pointer.startNewSubPath (c.x, c.y - cap * 0.3f);
        pointer.lineTo (c.x, c.y - radius + 3.0f);
        g.setColour (accent.brighter (0.4f));
        g.strokePath (pointer, juce::PathStrokeType (2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                      juce::AffineTransform::rotation (angle, c.x, c.y));
    };
    // A round switch with a lamp: dark above, lit below.
    m["switch"] = [] (Graphics& g, Rectangle<float> r, int frame, int) {
        const bool on = frame == 1;
        raised (g, r.reduced (2.0f), 11.0f, Colour (0xff3a3a3e), on);
        lamp (g, r.getCentre(), 4.0f, accent, on);
    };
    // A wheel seen from the front: ridges that roll with the frame and a white
    // mark that rises from the bottom (frame 0) to the top; the middle frame is
    // the centre.
    m["wheel"] = [] (Graphics& g, Rectangle<float> r, int frame, int frames) {
        // With a single frame the wheel rests at its centre, not at the bottom as the fader does.
        const float t = frames > 1 ? (float) frame / (float) (frames - 1) : 0.5f;
        g.setGradientFill (juce::ColourGradient (Colour (0xff0a0a0a), 0.0f, r.getY(), Colour (0xff0a0a0a), 0.0f, r.getBottom(), false));
        g.fillRoundedRectangle (r, 3.0f);
        juce::ColourGradient body (Colour (0xff101012), 0.0f, r.getY(), Colour (0xff101012), 0.0f, r.getBottom(), false);
        // Dark ends with a lighter middle make the flat strip look like a cylinder.
        body.addColour (0.5, Colour (0xff505056));
        g.setGradientFill (body);
        g.fillRoundedRectangle (r.reduced (1.0f, 1.0f), 3.0f);
        // The ridges repeat every four pixels, so just the remainder of the phase matters. The
        // full range is 24 pixels, six whole ridges, so the first, middle and last frames have the
        // same pattern.
        const float phase = t * 24.0f;
        for (float y = -24.0f; y < r.getHeight() + 24.0f; y += 4.0f)
        {
            const float yy = r.getY() + y + std::fmod (phase, 4.0f);
            if (yy < r.getY() + 2.0f || yy > r.getBottom() - 2.0f)
                continue;
            // The shade is 1 at the centre and 0 at the ends, which takes the ridge alpha from
            // 0.45 down to 0.1. The ridges fade where the wheel curves away.
            const float shade = 1.0f - std::abs ((yy - r.getCentreY()) / (r.getHeight() * 0.5f));
            g.setColour (juce::Colours::black.withAlpha (0.35f * shade + 0.1f));
            g.drawHorizontalLine ((int) yy, r.getX() + 1.5f, r.getRight() - 1.5f);
        }
        // The mark stays six pixels from each end. In a frame 60 high it goes from 54 through 30
        // to 6, so the middle frame is exactly at the centre.
        const float markY = r.getBottom() - 6.0f - t * (r.getHeight() - 12.0f);
        g.setColour (juce::Colours::white.withAlpha (0.9f));
        g.fillRect (r.getX() + 1.5f, markY - 1.0f, r.getWidth() - 3.0f, 2.0f);
    };
    m["mode-open-string"] = [] (Graphics& g, Rectangle<float> r, int frame, int) { textButton (g, r, "OPEN", frame == 1, 8.5f); };
    m["mode-stroke-noise"] = [] (Graphics& g, Rectangle<float> r, int frame, int) { textButton (g, r, "STROKE", frame == 1, 8.0f); };
    m["mode-auto-legato"] = [] (Graphics& g, Rectangle<float> r, int frame, int) {
        const char* names[] = { "LEG OFF", "AUTO HP", "AUTO LS" };
        // The clamp keeps the index within the three names, so a strip with more frames repeats
        // the last one. Frame 0 is the unlit off state, and the two others are both lit.
        textButton (g, r, names[juce::jlimit (0, 2, frame)], frame != 0, 8.0f);
    };
    m["play-modes"] = [] (Graphics& g, Rectangle<float> r, int frame, int) {
        const char* names[] = { "INSTR", "KEYS", "SOLO" };
        // The lamp is lit in each frame, since the frame selects one of three modes here and none
        // of them means off.
        textButton (g, r, names[juce::jlimit (0, 2, frame)], true, 8.5f);
    };
    // The hold pedal from above: a metal pedal, pressed down and lit below.
    m["hold-pedal"] = [] (Graphics& g, Rectangle<float> r, int frame, int) {
        const bool down = frame == 1;
        auto body = r.reduced (2.0f, 2.0f);
        if (down)
            body = body.withTrimmedTop (6.0f);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.fillRoundedRectangle (body.translated (0.0f, 2.0f), 4.0f);
        g.setGradientFill (juce::ColourGradient (down ? Colour (0xff6a6a70) : Colour (0xffb4b4ba), 0.0f, body.getY(), Colour (0xff3a3a40), 0.0f,
                                                 body.getBottom(), false));
        g.fillRoundedRectangle (body, 4.0f);
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        // The grooves stop 14 pixels above the bottom edge. The lamp's halo reaches 13.5 pixels up
        // from there, so it stays clear of them.
        for (float y = body.getY() + 8.0f; y < body.getBottom() - 14.0f; y += 4.0f)
            g.drawHorizontalLine ((int) y, body.getX() + 3.0f, body.getRight() - 3.0f);
        g.setColour (Colour (0xff050505));
        g.drawRoundedRectangle (body, 4.0f, 1.0f);
        lamp (g, { body.getCentreX(), body.getBottom() - 7.0f }, 2.5f, accent, down);
    };
    // Small two-state switches that show their state as text.
    auto textSwitch = [] (const char* off, const char* on) {
        // The texts are copied into strings that the returned lambda owns, so each switch carries
        // its own pair after this helper has returned.
        const juce::String offText (off), onText (on);
        return [offText, onText] (Graphics& g, Rectangle<float> r, int frame, int) {
            const bool lit = frame == 1;
            raised (g, r.reduced (1.5f), 4.0f, lit ? Colour (0xff1c5a7a) : Colour (0xff3a3a3e), lit);
            caption (g, lit ? onText : offText, r, lit ? Colour (0xfff0faff) : Colour (0xffb0b0b4), 8.0f);
        };
    };
    m["accent"] = textSwitch ("AH", "POP");
    // Both states have the same text here and in the next two switches, so the plate and text
    // colours alone tell on from off.
    m["capo-logic"] = textSwitch ("C.L", "C.L");
    m["sound-stereo"] = textSwitch ("ST", "ST");
    m["sound-di"] = textSwitch ("DI", "DI");

    // Keys: key-<w|b>-<skin>-<class>-<variant>.
    for (int skin = 0; skin < 4; ++skin)
        for (int colourClass = 0; colourClass < 6; ++colourClass)
        {
            // Four skins, six classes and six variants give 144 white keys; black keys have no
            // variants and come to 24. These loop limits are also what keep the unchecked table
            // lookups in whiteKey, blackKey and upperSpan within bounds, so the tables must grow
            // along with them.
            for (int variant = 0; variant < 6; ++variant)
                m["key-w-" + juce::String (skin) + "-" + juce::String (colourClass) + "-" + juce::String (variant)] =
                    [skin, colourClass, variant] (Graphics& g, Rectangle<float> r, int frame, int) {
                        whiteKey (g, r, skin, colourClass, variant, frame == 1);
                    };
            m["key-b-" + juce::String (skin) + "-" + juce::String (colourClass)] = [skin, colourClass] (Graphics& g, Rectangle<float> r,
                                                                                                       int frame, int) {
                blackKey (g, r, skin, colourClass, frame == 1);
            };
        }

    // The header fretboard.
    m["fret-neck"] = [] (Graphics& g, Rectangle<float> r, int, int) { neck (g, r); };
    m["position-edge"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        juce::Path p;
        // The triangle has its flat side at the top and points down to the middle of the bottom
        // edge.
        p.addTriangle (r.getX() + 0.5f, r.getY() + 0.5f, r.getRight() - 0.5f, r.getY() + 0.5f, r.getCentreX(), r.getBottom() - 0.5f);
        g.setColour (accent);
        g.fillPath (p);
    };
    m["position-plate"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        raised (g, r.reduced (1.0f), 4.0f, Colour (0xff1c5a7a), false);
    };
    m["capo-bar"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillRoundedRectangle (r.translated (1.0f, 1.0f).reduced (0.5f), 3.0f);
        // The shine runs from left to right, so the capo looks like a rounded bar standing across
        // the strings.
        g.setGradientFill (juce::ColourGradient (Colour (0xffd8d8de), r.getX(), 0.0f, Colour (0xff505058), r.getRight(), 0.0f, false));
        g.fillRoundedRectangle (r.reduced (0.5f), 3.0f);
        g.setColour (Colour (0xff101010));
        g.drawRoundedRectangle (r.reduced (0.5f), 3.0f, 0.8f);
    };
    // The names end in the kind that noteMark switches on. Kinds 0 to 10 have a case of their own,
    // and 11 is the ring.
    for (int k = 0; k < 12; ++k)
        m["note-mark-" + juce::String (k)] = [k] (Graphics& g, Rectangle<float> r, int, int) { noteMark (g, r, k); };
    // Strings of the header: a wound or plain string that swings in frames 1 and 2.
    for (int k = 0; k < 6; ++k)
        m["neck-string-" + juce::String (k)] = [k] (Graphics& g, Rectangle<float> r, int frame, int) {
            // The strings get thinner with k: 2.6 pixels for string 0 down to 1.0 for string 5.
            const float thickness = 2.6f - 0.32f * (float) k;
            const float mid = r.getCentreY();
            // Frame 0 is at rest, frame 1 swings up and later frames swing down. Thicker strings
            // swing further: 3.0 pixels for string 0 and 1.5 for string 5.
            const float swing = frame == 0 ? 0.0f : (frame == 1 ? -1.0f : 1.0f) * (1.5f + 0.3f * (float) (5 - k));
            juce::Path p;
            p.startNewSubPath (r.getX(), mid);
            // A quadratic curve passes halfway to its control point, so doubling the offset makes
            // the middle move by exactly swing. The ends stay at mid in each frame, so the string
            // keeps its anchor points.
            p.quadraticTo (r.getCentreX(), mid + swing * 2.0f, r.getRight(), mid);
            g.setColour (juce::Colours::black.withAlpha (0.55f));
            g.strokePath (p, juce::PathStrokeType (thickness), juce::AffineTransform::translation (0.0f, 2.0f));
            const Colour metal = k < 3 ? Colour (0xffd8c08a) : Colour (0xffe4e4ea);
            g.setGradientFill (juce::ColourGradient (metal.brighter (0.4f), 0.0f, mid - thickness, metal.darker (0.6f), 0.0f, mid + thickness, false));
            g.strokePath (p, juce::PathStrokeType (thickness));
            if (frame != 0)
            {
                g.setColour (accent.withAlpha (0.18f));
                // The translucent glow is three pixels wider than the string and lies over it, so
                // it tints the metal as well as the space beside it.
                g.strokePath (p, juce::PathStrokeType (thickness + 3.0f));
            }
        };
    // The natural-harmonic overlay: soft glows over the harmonic frets.
    m["harmonic-overlay"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        for (int fret : { 4, 5, 7, 9, 12 })
        {
            // This picture has its own left edge at 353, not the neck's 233. Fret 4 comes out at
            // 403 - 353 = 50 and fret 12 at 646 - 353 = 293; a centre outside the frame is
            // skipped.
            const float cx = ((float) fretXL[fret] + (float) fretXR[fret]) * 0.5f - 353.0f;
            if (cx < r.getX() || cx > r.getRight())
                continue;
            // The glow is a circle of radius 14 about the middle of the frame. It is fully
            // transparent at the sides of the 28-pixel strip filled below, so the strip shows no
            // hard edges.
            g.setGradientFill (juce::ColourGradient (accent.withAlpha (0.45f), cx, r.getCentreY(), accent.withAlpha (0.0f), cx + 14.0f,
                                                     r.getCentreY(), true));
            g.fillRect (cx - 14.0f, r.getY(), 28.0f, r.getHeight());
            g.setColour (Colour (0xffd8f4ff).withAlpha (0.8f));
            for (float y = r.getY() + 6.0f; y < r.getBottom() - 4.0f; y += 9.0f)
                g.fillEllipse (cx - 1.5f, y, 3.0f, 3.0f);
        }
    };
}
