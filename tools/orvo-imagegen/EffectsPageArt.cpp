// The pictures of the effects page: the page area, the four page arts drawn
// over it (compressor, equaliser, delay, reverb), the page tabs and switches,
// the compressor's and the equaliser's controls, meters and guides.
//
// A page art is the page's picture one pixel larger on each side than the
// page (the frame uses it from (1, 1)): page pixel (x, y) is art pixel
// (x + 1, y + 1). Everything below is laid out in page pixels and moved by
// that pixel once.

#include "ImageArt.h"

#include <cmath>

namespace
{
using juce::Colour;
using juce::Graphics;
using juce::Rectangle;

// The blue for lit, selected or underlined things across the tabs, switches, echo grid and room
// buttons; changing it recolours them together, though the brighter glyph blues beside it are
// separate constants.
const Colour accent (0xff00a0e0);
const Colour captionGrey (0xff8e8e96);
const Colour screenTop (0xff05080b);
const Colour screenBottom (0xff0c1117);

// The typeface is asked for by name, so the widths of the captions depend on that font being
// installed where the pictures are drawn.
juce::Font captionFont (float height, bool bold = true)
{
    return juce::Font ("DejaVu Sans", height, bold ? juce::Font::bold : juce::Font::plain);
}

/** A recessed well: dark gradient, inner shadow at the top, light lip below. */
void well (Graphics& g, Rectangle<float> r, float corner)
{
    // Both ends of the gradient have x 0, so the shade depends on y alone. The points are
    // absolute, which is why they use r's own top and bottom and not 0 and the height.
    g.setGradientFill (juce::ColourGradient (Colour (0xff070708), 0.0f, r.getY(), Colour (0xff1b1b1e), 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, corner);
    // The half pixel inset puts a 1 px line fully inside r, so the edge is not smeared over two
    // pixel rows.
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (r.reduced (0.5f), corner, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    // The lip lies in the pixel row below r, and stops short of the corners by their radius. A
    // well therefore needs one free row beneath it.
    g.drawLine (r.getX() + corner, r.getBottom() + 0.5f, r.getRight() - corner, r.getBottom() + 0.5f, 1.0f);
}

/** A display screen sunk into the panel: a bezel, a dark glass with a faint sheen. */
void screen (Graphics& g, Rectangle<float> r)
{
    // r is the glass only. The bezel adds 4 px all round and a lip below that, so neighbours must
    // keep clear: the equaliser's screen starts at x 129, but its bezel at 125.
    auto bezel = r.expanded (4.0f);
    g.setGradientFill (juce::ColourGradient (Colour (0xff0a0a0c), 0.0f, bezel.getY(), Colour (0xff26262a), 0.0f, bezel.getBottom(), false));
    g.fillRoundedRectangle (bezel, 5.0f);
    g.setColour (juce::Colours::white.withAlpha (0.09f));
    g.drawLine (bezel.getX() + 5.0f, bezel.getBottom() + 0.5f, bezel.getRight() - 5.0f, bezel.getBottom() + 0.5f, 1.0f);
    g.setGradientFill (juce::ColourGradient (screenTop, 0.0f, r.getY(), screenBottom, 0.0f, r.getBottom(), false));
    g.fillRect (r);
    // The sheen fades to nothing at 45 % of the height, exactly where the filled area ends. If the
    // two factors differed, the cut would show as a line across the glass.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.035f), 0.0f, r.getY(), juce::Colours::transparentWhite, 0.0f,
                                             r.getY() + r.getHeight() * 0.45f, false));
    g.fillRect (r.withHeight (r.getHeight() * 0.45f));
    // Drawn one pixel outside r, so the outline lies on the bezel and takes no pixel from the
    // screen.
    g.setColour (juce::Colours::black);
    g.drawRect (r.expanded (1.0f), 1.0f);
}

/** A raised plate with a light top edge; pressed turns the gradient round. */
void raised (Graphics& g, Rectangle<float> r, float corner, Colour base, bool pressed)
{
    // The shadow goes down first and is then mostly covered by the plate. It sits 1 px lower, or
    // half a pixel when pressed, so a pressed plate seems closer to the panel. Since it reaches
    // below r, callers pass a rectangle already inset.
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRoundedRectangle (r.translated (0.0f, pressed ? 0.5f : 1.0f), corner);
    // From here r is the plate's face, no longer the caller's rectangle. The half pixel centres
    // the outline on a pixel row, and the trim at the bottom leaves the shadow visible.
    r = r.reduced (0.5f).withTrimmedBottom (0.5f);
    g.setGradientFill (juce::ColourGradient (pressed ? base.darker (0.3f) : base.brighter (0.3f), 0.0f, r.getY(),
                                             pressed ? base.brighter (0.05f) : base.darker (0.4f), 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, corner);
    g.setColour (juce::Colours::white.withAlpha (pressed ? 0.1f : 0.28f));
    g.drawLine (r.getX() + corner, r.getY() + 1.0f, r.getRight() - corner, r.getY() + 1.0f, 1.0f);
    // The outline comes last, over the ends of the gradient and of the light edge.
    g.setColour (Colour (0xff050505));
    g.drawRoundedRectangle (r, corner, 1.0f);
}

// Draws the text twice, a dark copy 1 px lower and then the coloured one on top. Nothing is scaled
// to fit, and the last argument of drawText turns the ellipsis off, so r must be wide enough for
// the text at the given height.
void caption (Graphics& g, const juce::String& text, Rectangle<float> r, Colour c = captionGrey, float height = 9.0f,
              juce::Justification j = juce::Justification::centred)
{
    g.setFont (captionFont (height));
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawText (text, r.translated (0.0f, 1.0f), j, false);
    g.setColour (c);
    g.drawText (text, r, j, false);
}

/** A glowing lamp: dark when off, the colour with a halo when on. */
void lamp (Graphics& g, juce::Point<float> c, float radius, Colour colour, bool on)
{
    if (on)
    {
        // A radial gradient whose second point lies on the halo's rim, so the colour reaches zero
        // alpha just where the ellipse ends. A radius of 3.5 gives a halo reaching 9.1 px from the
        // centre, which the frame has to have room for.
        g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.55f), c.x, c.y, colour.withAlpha (0.0f), c.x + radius * 2.6f, c.y, true));
        g.fillEllipse (c.x - radius * 2.6f, c.y - radius * 2.6f, radius * 5.2f, radius * 5.2f);
    }
    // Painted after the halo so that the lamp's body covers the halo's bright middle.
    g.setGradientFill (juce::ColourGradient (on ? colour.brighter (0.6f) : Colour (0xff3a3a3a), c.x, c.y - radius,
                                             on ? colour.darker (0.2f) : Colour (0xff101010), c.x, c.y + radius, false));
    g.fillEllipse (c.x - radius, c.y - radius, radius * 2.0f, radius * 2.0f);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawEllipse (c.x - radius, c.y - radius, radius * 2.0f, radius * 2.0f, 0.8f);
}

// Turns a line into the outline of its stroke, with round joints and ends, so that the result is
// filled and not stroked. The stroke spreads half its width beyond the path, which the callers'
// margins must allow for.
juce::Path stroked (const juce::Path& p, float width)
{
    juce::Path out;
    juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (out, p);
    return out;
}

// Paints from the bottom up: the glow, the shadow, then the line itself. The glow is 3.5 px wide
// under a line of 1.6 px, so 0.95 px of it shows on each side.
void glyph (Graphics& g, const juce::Path& p, Colour c, bool glow)
{
    if (glow)
    {
        g.setColour (c.withAlpha (0.25f));
        g.fillPath (stroked (p, 3.5f));
    }
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // The offset is applied to the finished outline, which moves the shadow without changing p.
    g.fillPath (stroked (p, 1.6f), juce::AffineTransform::translation (0.0f, 1.0f));
    g.setColour (c);
    g.fillPath (stroked (p, 1.6f));
}

/** The frame of a page art: everything in page pixels, moved into the art. */
struct PageArt
{
    // The constructor is the whole effect. The transform stays on the Graphics after this object
    // is gone, so make one per drawing: a second on the same Graphics would shift the picture by
    // another pixel.
    explicit PageArt (Graphics& graphics) : g (graphics) { g.addTransform (juce::AffineTransform::translation (1.0f, 1.0f)); }
    Graphics& g;
};

/** Faint grain over a panel, the same on every page. */
void grain (Graphics& g, Rectangle<float> r, int seed)
{
    // A generator started from a fixed seed repeats its sequence, so drawing the panel again gives
    // the same specks and not a new pattern.
    juce::Random rng (seed);
    // The count is fixed and does not follow the area, so a larger rectangle gets a thinner grain.
    for (int i = 0; i < 5000; ++i)
    {
        g.setColour ((rng.nextBool() ? juce::Colours::white : juce::Colours::black).withAlpha (0.03f));
        // Positions are fractions of a pixel, so a speck is usually spread over several
        // neighbouring pixels and comes out even fainter than its 3 % alpha.
        g.fillRect (r.getX() + rng.nextFloat() * r.getWidth(), r.getY() + rng.nextFloat() * r.getHeight(), 1.0f, 1.0f);
    }
}

/** The header column every page shares: the page's title, the wells behind
    the tabs and switches with their captions, and the preset bar's groove. */
void header (Graphics& g, const juce::String& title)
{
    // The title, tabs and switches take up the left 120 px of the page. A page's own content has
    // to start to the right of that; the leftmost so far is the equaliser's bezel at x 125.
    caption (g, title, { 12.0f, 10.0f, 240.0f, 20.0f }, Colour (0xffd8dde2), 15.0f, juce::Justification::centredLeft);
    g.setColour (accent);
    // A short underline in the accent colour, starting at the same x as the title.
    g.fillRoundedRectangle (12.0f, 31.0f, 28.0f, 2.0f, 1.0f);
    well (g, { 6.0f, 50.0f, 46.0f, 183.0f }, 6.0f);
    well (g, { 74.0f, 92.0f, 46.0f, 100.0f }, 6.0f);
    caption (g, "RACK", { 74.0f, 95.0f, 46.0f, 11.0f }, captionGrey, 8.0f);
    caption (g, "ON", { 74.0f, 145.0f, 46.0f, 11.0f }, captionGrey, 8.0f);
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    // The rule splits the switch well, which spans y 92 to 192, at its middle, with RACK above it
    // and ON below.
    g.drawHorizontalLine (141, 80.0f, 114.0f);
    // The groove the page's preset bar sits in.
    well (g, { 8.0f, 256.0f, 245.0f, 31.0f }, 5.0f);
}

/** Wells behind a two-bar meter and its caption below. */
void meterWell (Graphics& g, Rectangle<int> bounds, const juce::String& name)
{
    // The bounds are those of the two bars without a border; the well grows from them by 3 px on
    // each side and the caption goes below that.
    const auto b = bounds.toFloat();
    well (g, b.expanded (3.0f, 3.0f), 4.0f);
    // One bar of 12 px at each end of the bounds. With a width of 35 that leaves a gap of 11 px
    // between them.
    for (float x : { b.getX(), b.getRight() - 12.0f })
    {
        g.setColour (Colour (0xff050505));
        g.fillRect (x, b.getY(), 12.0f, b.getHeight());
        g.setColour (Colour (0xff1a1a1c));
        // Unlit segments of 2 px with a 1 px gap, counted from the foot. meterStrip and sendStrip
        // use the same step, start and side margin, so a strip of the same height lands exactly on
        // them; change all three together. A height of 201 holds 67 segments.
        for (float y = b.getBottom() - 3.0f; y >= b.getY(); y -= 3.0f)
            g.fillRect (x + 1.0f, y, 10.0f, 2.0f);
    }
    // The caption may be wider than the meter by 6 px on each side.
    caption (g, name, { b.getX() - 6.0f, b.getBottom() + 3.0f, b.getWidth() + 12.0f, 11.0f }, captionGrey, 8.0f);
}

/** Scale marks beside a meter: 0, -12 ... -60 dB. */
void meterScale (Graphics& g, Rectangle<int> bounds, float x)
{
    // Only the height and top of the bounds are used; x is the left edge of an 18 px column for
    // the numbers, chosen by the caller to end before the meter's well.
    const auto b = bounds.toFloat();
    for (int db = 0; db >= -60; db -= 12)
    {
        // The scale is linear in dB. In a meter from y 43 with a height of 201, -12 dB lies 40.2
        // px down, at y 83.2, and -60 dB at the foot.
        const float y = b.getY() + b.getHeight() * (float) -db / 60.0f;
        caption (g, juce::String (db), { x, y - 5.0f, 18.0f, 10.0f }, Colour (0xff6a6a72), 7.0f, juce::Justification::centred);
    }
}

// --------------------------------------------------------------------------
// Page arts

void compressorArt (Graphics& g)
{
    header (g, "COMPRESSOR");

    // The transfer curve's graph and the wave display, one screen.
    const Rectangle<float> graph (130.0f, 48.0f, 185.0f, 187.0f);
    // The wave starts at x 316 while the graph ends at 315, which leaves column 315 free for the
    // dividing line drawn further down.
    const Rectangle<float> wave (316.0f, 48.0f, 662.0f, 187.0f);
    // The union makes one bezel and one glass across both displays, x 130 to 978; two calls would
    // put a frame between them.
    screen (g, graph.getUnion (wave));
    g.setColour (juce::Colours::white.withAlpha (0.025f));
    g.fillRect (graph);
    // One factor serves both axes, about 3.08 px per dB, so equal steps of input and output look
    // equal although the graph is 2 px taller than wide.
    const float dbPixel = 185.0f / 60.0f;
    for (int db = -12; db > -60; db -= 12)
    {
        // 0 dB lies at the graph's right and top edges, -60 dB at its left and bottom.
        const float gx = graph.getRight() + (float) db * dbPixel;
        // Minus a negative number moves the line down from the top: -12 dB gives 48 + 37 = 85, and
        // in x the same 37 px to the left of 315, at 278.
        const float gy = graph.getY() - (float) db * dbPixel;
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        // These line calls take a whole column or row number, so the cast drops the fraction and
        // keeps the line one pixel sharp.
        g.drawVerticalLine ((int) gx, graph.getY(), graph.getBottom());
        g.drawHorizontalLine ((int) gy, graph.getX(), graph.getRight());
        // The number stands on its line at the left edge, so the horizontal lines carry the labels
        // for both directions.
        caption (g, juce::String (db), { graph.getX() + 2.0f, gy - 11.0f, 24.0f, 10.0f }, Colour (0xff5c6670), 7.0f,
                 juce::Justification::centredLeft);
    }
    // The line where output equals input.
    {
        juce::Path diagonal;
        // Starts on the last pixel row inside the graph; its bottom edge, y 235, is already
        // outside.
        diagonal.startNewSubPath (graph.getX(), graph.getBottom() - 1.0f);
        diagonal.lineTo (graph.getRight(), graph.getY());
        juce::Path dashed;
        const float dashes[] = { 3.0f, 4.0f };
        // 3 px drawn, 4 px left out. The lengths are read in pairs, so their count has to stay
        // even. The call yields an outline, hence the fill and not a stroke.
        juce::PathStrokeType (1.0f).createDashedStroke (dashed, diagonal, dashes, 2);
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        g.fillPath (dashed);
    }
    // IN stands at the end of the horizontal axis and OUT at the top of the vertical one; they are
    // the only names the axes have.
    caption (g, "IN", { graph.getRight() - 22.0f, graph.getBottom() - 13.0f, 20.0f, 10.0f }, Colour (0xff5c6670), 7.0f);
    caption (g, "OUT", { graph.getX() + 2.0f, graph.getY() + 2.0f, 22.0f, 10.0f }, Colour (0xff5c6670), 7.0f,
             juce::Justification::centredLeft);
    g.setColour (Colour (0xff000000));
    // A black column at 315 and a faint light one at 316 together look like a groove between the
    // graph and the wave.
    g.drawVerticalLine ((int) wave.getX() - 1, wave.getY(), wave.getBottom());
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    g.drawVerticalLine ((int) wave.getX(), wave.getY(), wave.getBottom());
    for (int db = -12; db > -60; db -= 12)
    {
        // This scale spreads 60 dB over the full 187 px, not over the graph's 185, so the two sets
        // of lines drift apart slightly: both draw -12 dB in row 85, but -48 dB falls in row 196
        // in the graph and 197 here.
        const float y = wave.getY() + wave.getHeight() * (float) -db / 60.0f;
        g.setColour (juce::Colours::white.withAlpha (0.05f));
        g.drawHorizontalLine ((int) y, wave.getX() + 1.0f, wave.getRight());
        caption (g, juce::String (db) + " dB", { wave.getRight() - 44.0f, y - 11.0f, 40.0f, 10.0f }, Colour (0xff4c5660), 7.0f,
                 juce::Justification::centredRight);
    }
    // Legend of the layers.
    caption (g, "INPUT", { wave.getX() + 8.0f, wave.getY() + 4.0f, 40.0f, 10.0f }, Colour (0xff7c8690), 7.0f, juce::Justification::centredLeft);
    caption (g, "OUTPUT", { wave.getX() + 50.0f, wave.getY() + 4.0f, 44.0f, 10.0f }, Colour (0xffc8d0d8), 7.0f, juce::Justification::centredLeft);
    caption (g, "GAIN REDUCTION", { wave.getX() + 98.0f, wave.getY() + 4.0f, 90.0f, 10.0f }, Colour (0xffee0039), 7.0f,
             juce::Justification::centredLeft);

    // The row of text sliders under the display.
    well (g, { 484.0f, 246.0f, 352.0f, 34.0f }, 5.0f);
    // Each entry is the left edge and width of the span in which a caption is centred, so
    // THRESHOLD, at 518 and 60 wide, is centred on x 548. The captions overlap the well's lowest 3
    // px and so must be drawn after it.
    const struct
    {
        float x, w;
        const char* name;
    } row[] = { { 486, 34, "KNEE" },   { 518, 60, "THRESHOLD" }, { 581, 60, "RATIO" },
                { 644, 60, "ATTACK" }, { 707, 60, "RELEASE" },   { 770, 60, "DETECT" } };
    for (const auto& c : row)
        caption (g, c.name, { c.x, 277.0f, c.w, 10.0f }, captionGrey, 7.5f);

    // The time column.
    well (g, { 1000.0f, 40.0f, 94.0f, 204.0f }, 6.0f);
    caption (g, "ATTACK", { 1000.0f, 45.0f, 94.0f, 11.0f }, captionGrey, 8.0f);
    caption (g, "RELEASE", { 1000.0f, 132.0f, 94.0f, 11.0f }, captionGrey, 8.0f);
    // AUTO REL is set as two right-aligned lines in the left half of the column, which leaves the
    // right half free beside it.
    caption (g, "AUTO", { 1004.0f, 212.0f, 40.0f, 10.0f }, captionGrey, 7.5f, juce::Justification::centredRight);
    caption (g, "REL", { 1004.0f, 222.0f, 40.0f, 10.0f }, captionGrey, 7.5f, juce::Justification::centredRight);

    // Meters.
    meterWell (g, { 1119, 43, 35, 201 }, "IN");
    // Meters stand 46 px apart, and with their wells 41 px wide 5 px remain between them. The
    // other pages use the same places, so OUT is at x 1211 on each of the four.
    meterWell (g, { 1165, 43, 35, 201 }, "GR");
    meterWell (g, { 1211, 43, 35, 201 }, "OUT");
    // One scale at the left of the group. Its numbers end at x 1115, just before the first well at
    // 1116.
    meterScale (g, { 1119, 43, 35, 201 }, 1097.0f);
    caption (g, "AUTO GAIN", { 1058.0f, 266.0f, 64.0f, 11.0f }, captionGrey, 7.5f, juce::Justification::centredRight);
    caption (g, "MAKE-UP", { 1152.0f, 266.0f, 54.0f, 11.0f }, captionGrey, 7.5f, juce::Justification::centredRight);
}

void equaliserArt (Graphics& g)
{
    header (g, "EQUALISER");
    // The width of 1002 px carries three decades of frequency, 334 px each; the factor in the
    // frequency loop below repeats this number and has to change with it.
    const Rectangle<float> area (129.0f, 48.0f, 1002.0f, 187.0f);
    screen (g, area);
    // Gain lines every 6 dB over +-18 dB (the band editor's scale), 0 dB brighter.
    for (int db = 18; db >= -18; db -= 6)
    {
        // About 5.19 px per dB, counted down from +18 dB at the top: +6 dB lies at 48 + 12 * 5.19
        // = 110.3 and 0 dB at 141.5, the middle of the screen.
        const float y = 48.0f + (18.0f - (float) db) * 187.0f / 36.0f;
        g.setColour (juce::Colours::white.withAlpha (db == 0 ? 0.12f : 0.04f));
        // The -18 dB line works out at y 235, one row below the screen. The limit brings it back
        // to 234, the last row inside.
        g.drawHorizontalLine (juce::jlimit (48, 234, (int) y), area.getX(), area.getRight());
        // The outermost lines get no number: the one for +18 dB would stand above the screen, and
        // the one for -18 dB would run into the row of frequencies.
        if (db != 18 && db != -18)
            caption (g, (db > 0 ? "+" : "") + juce::String (db), { area.getX() + 3.0f, y - 11.0f, 24.0f, 10.0f }, Colour (0xff4c5660), 7.0f,
                     juce::Justification::centredLeft);
    }
    // Frequencies along the bottom of the display.
    const struct
    {
        float hz;
        const char* text;
    } marks[] = { { 50, "50" }, { 100, "100" }, { 200, "200" }, { 500, "500" }, { 1000, "1k" }, { 2000, "2k" },
                  { 5000, "5k" }, { 10000, "10k" } };
    for (const auto& m : marks)
    {
        // A logarithmic axis from 20 Hz at the left edge to 20 kHz at the right. For 1 kHz, log10
        // (50) / 3 is 0.566, which puts the mark 567 px in, at x 696.
        const float x = area.getX() + std::log10 (m.hz / 20.0f) / 3.0f * 1002.0f;
        caption (g, m.text, { x - 16.0f, area.getBottom() - 12.0f, 32.0f, 10.0f }, Colour (0xff5c6670), 7.0f);
    }
    caption (g, "Hz", { area.getRight() - 24.0f, area.getBottom() - 12.0f, 20.0f, 10.0f }, Colour (0xff5c6670), 7.0f);
    // The spectra have a scale of their own, 0 dB at the top edge down to
    // -90 dB at the bottom: marked on the right, in the input spectrum's grey.
    for (int db = -30; db >= -60; db -= 30)
    {
        // -30 dB falls at 48 + 62.7 = 110.7, the same row as the +6 dB gain line. Drawing only a
        // 10 px tick at the right edge and using another colour keeps the two scales apart.
        const float y = area.getY() + (float) -db / 90.0f * 188.0f;
        g.setColour (juce::Colours::white.withAlpha (0.07f));
        g.drawHorizontalLine ((int) y, area.getRight() - 10.0f, area.getRight());
        caption (g, juce::String (db) + " dB", { area.getRight() - 52.0f, y - 11.0f, 48.0f, 10.0f }, Colour (0xff7c8690), 7.0f,
                 juce::Justification::centredRight);
    }
    caption (g, "GAIN dB", { area.getX() + 3.0f, area.getY() + 4.0f, 60.0f, 10.0f }, Colour (0xff4c5660), 7.0f,
             juce::Justification::centredLeft);
    // The legend words use the colours of what they name, and sit at the right so that they stay
    // clear of GAIN dB, which heads the scale on the left.
    caption (g, "INPUT", { area.getRight() - 150.0f, area.getY() + 4.0f, 40.0f, 10.0f }, Colour (0xff7c8690), 7.0f);
    caption (g, "OUTPUT", { area.getRight() - 104.0f, area.getY() + 4.0f, 44.0f, 10.0f }, Colour (0xffc8d0d8), 7.0f);
    caption (g, "SUM", { area.getRight() - 56.0f, area.getY() + 4.0f, 40.0f, 10.0f }, Colour (0xff00b0ec), 7.0f);

    // The band row.
    well (g, { 436.0f, 246.0f, 372.0f, 34.0f }, 5.0f);
    // Spans for the captions of the band row, laid out as on the compressor page, with narrow ones
    // for the switches and wider ones for the values.
    const struct
    {
        float x, w;
        const char* name;
    } row[] = { { 442, 30, "BAND" },  { 471, 30, "ON" },    { 500, 30, "SOLO" }, { 531, 50, "TYPE" },
                { 585, 60, "FREQ" },  { 647, 60, "GAIN" },  { 710, 60, "Q" },    { 772, 32, "DEL" } };
    for (const auto& c : row)
        caption (g, c.name, { c.x, 277.0f, c.w, 10.0f }, captionGrey, 7.5f);
    // The slope box's field, seen while the gain slider gives way to it.
    well (g, { 648.0f, 251.0f, 58.0f, 24.0f }, 3.0f);

    // Begins 8 px to the right of the band row's well, which ends at x 808.
    caption (g, "DOUBLE-CLICK TO ADD A BAND", { 816.0f, 262.0f, 190.0f, 11.0f }, Colour (0xff5c6670), 7.0f, juce::Justification::centredLeft);

    meterWell (g, { 1211, 43, 35, 201 }, "OUT");
    // The scale stands directly left of the only meter on this page: 1190 + 18 = 1208, where the
    // meter's well begins.
    meterScale (g, { 1211, 43, 35, 201 }, 1190.0f);
    caption (g, "GAIN", { 1160.0f, 266.0f, 48.0f, 11.0f }, captionGrey, 7.5f, juce::Justification::centredRight);
}

// Declared ahead because delayArt draws a field with it, while its body stands further down among
// the controls.
void valueField (Graphics& g, Rectangle<float> r);

void delayArt (Graphics& g)
{
    header (g, "ECHO");
    // The tap grid: eight beat rings around the point the taps' centres
    // circle (the middle of the bottom edge, 9.5 px above it), one for each
    // step of the grid note value, with spokes every 45 degrees.
    const Rectangle<float> grid (400.0f, 24.0f, 420.0f, 219.0f);
    screen (g, grid);
    // Works out at (610, 233.5). The rings, their numbers, the spokes and the dot are all placed
    // from this point, so moving the grid moves them together.
    const juce::Point<float> centre (grid.getX() + 210.0f, grid.getY() + 209.5f);
    // Steps of 25 or 25.5 px. The outermost ring reaches up to y 33.5, still below the screen's
    // top edge at 24; larger radii or a lower grid height would need checking against that.
    static const float radii[] = { 23.5f, 48.5f, 74.0f, 99.0f, 124.5f, 149.5f, 175.0f, 200.0f };
    for (int ring = 0; ring < 8; ++ring)
    {
        const float radius = radii[ring];
        juce::Path arc;
        // JUCE measures arc angles clockwise from twelve o'clock, so minus to plus a quarter turn
        // is the upper half circle, from left over the top to right.
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, -juce::MathConstants<float>::halfPi,
                           juce::MathConstants<float>::halfPi, true);
        // Counting from 0, the remainder is 3 for the fourth and the eighth ring, which are drawn
        // stronger so that the steps can be counted in groups of four.
        g.setColour (accent.withAlpha (ring % 4 == 3 ? 0.22f : 0.1f));
        g.strokePath (arc, juce::PathStrokeType (1.0f));
        // The number stands under the ring's right end. For ring 8 it ends at y 242.5, just inside
        // the screen's bottom edge at 243.
        caption (g, juce::String (ring + 1), { centre.x + radius - 8.0f, centre.y + 1.0f, 16.0f, 8.0f }, Colour (0xff4a5660), 6.5f);
    }
    for (int spoke = 0; spoke <= 4; ++spoke)
    {
        // Five spokes from 0 to 180 degrees. The first points left, the third straight up and the
        // last right.
        const float a = juce::MathConstants<float>::pi * (float) spoke / 4.0f;
        g.setColour (juce::Colours::white.withAlpha (0.05f));
        // Both offsets are subtracted, because angle 0 is at the left here and y grows downwards.
        // The length of 204 lets the spokes pass the outermost ring by 4 px.
        g.drawLine (centre.x, centre.y, centre.x - std::cos (a) * 204.0f, centre.y - std::sin (a) * 204.0f, 1.0f);
    }
    // Drawn after the spokes, so the dot covers the place where they meet.
    g.setColour (accent.withAlpha (0.5f));
    g.fillEllipse (centre.x - 2.5f, centre.y - 2.5f, 5.0f, 5.0f);
    caption (g, "L", { grid.getX() + 4.0f, grid.getY() + 4.0f, 12.0f, 10.0f }, Colour (0xff5c6670), 7.5f);
    // Takes x 804 to 816; the hint next to it ends at 800, so the two do not touch.
    caption (g, "R", { grid.getRight() - 16.0f, grid.getY() + 4.0f, 12.0f, 10.0f }, Colour (0xff5c6670), 7.5f);
    // The hint for placing a tap, in the grid's empty corner.
    caption (g, "DOUBLE-CLICK TO ADD AN ECHO", { grid.getRight() - 150.0f, grid.getY() + 4.0f, 130.0f, 10.0f },
             Colour (0xff3e4852), 6.5f, juce::Justification::centredRight);
    caption (g, "GRID", { 920.0f, 200.0f, 60.0f, 10.0f }, captionGrey, 7.5f);
    // This field belongs to the page's picture itself; valueField is also registered as a picture
    // of its own, so both look alike.
    valueField (g, { 920.0f, 213.0f, 60.0f, 26.0f });
    well (g, { 288.0f, 246.0f, 636.0f, 34.0f }, 5.0f);
    const struct
    {
        float x, w;
        const char* name;
    } row[] = { { 295, 30, "TAP" },     { 322, 34, "ON" },     { 357, 60, "TIME" },    { 425, 87, "VOLUME" },
                { 513, 89, "PAN" },     { 608, 89, "FEEDBACK" }, { 703, 89, "LOW CUT" }, { 798, 89, "HIGH CUT" },
                { 889, 34, "DEL" } };
    for (const auto& c : row)
        caption (g, c.name, { c.x, 277.0f, c.w, 10.0f }, captionGrey, 7.5f);
    // The first caption is the longest, and the wells' neighbours limit it: it may use only the 47
    // px that meterWell allows.
    meterWell (g, { 1119, 43, 35, 201 }, "IN / LEVEL");
    meterWell (g, { 1165, 43, 35, 201 }, "TO VERB");
    meterWell (g, { 1211, 43, 35, 201 }, "OUT");
    // A small caption ending at x 1218, below the meters' own captions.
    caption (g, "LOCK", { 1196.0f, 264.0f, 22.0f, 16.0f }, captionGrey, 7.0f, juce::Justification::centredRight);
}

void reverbArt (Graphics& g)
{
    header (g, "REVERB");
    well (g, { 176.0f, 58.0f, 156.0f, 162.0f }, 8.0f);
    caption (g, "ROOM", { 176.0f, 61.0f, 156.0f, 10.0f }, captionGrey, 7.5f);
    const Rectangle<float> spectrum (368.0f, 42.0f, 479.0f, 180.0f);
    screen (g, spectrum);
    // Five lines divide the height of 180 px into six parts of 30 px. The loop leaves out 0 and 6,
    // which would fall on the screen's edges. They carry no numbers.
    for (int i = 1; i < 6; ++i)
    {
        g.setColour (juce::Colours::white.withAlpha (0.04f));
        g.drawHorizontalLine ((int) (spectrum.getY() + spectrum.getHeight() * (float) i / 6.0f), spectrum.getX(), spectrum.getRight());
    }
    well (g, { 900.0f, 58.0f, 200.0f, 178.0f }, 6.0f);
    caption (g, "SIZE", { 929.0f, 64.0f, 54.0f, 11.0f }, captionGrey, 8.0f);
    // The spans differ in width but share a centre: SIZE and PRE-DELAY are both centred on x 956,
    // BASS and TREBLE on 1042. Keep the centres equal when widening one for a longer text.
    caption (g, "PRE-DELAY", { 914.0f, 152.0f, 84.0f, 11.0f }, captionGrey, 8.0f);
    caption (g, "BASS", { 1015.0f, 64.0f, 54.0f, 11.0f }, captionGrey, 8.0f);
    caption (g, "TREBLE", { 1015.0f, 152.0f, 54.0f, 11.0f }, captionGrey, 8.0f);
    well (g, { 344.0f, 246.0f, 528.0f, 34.0f }, 5.0f);
    const struct
    {
        float x, w;
        const char* name;
    } row[] = { { 350, 76, "TYPE" },    { 426, 60, "SIZE" },  { 493, 88, "VOLUME" }, { 587, 89, "PRE-DELAY" },
                { 682, 89, "BASS" },    { 777, 89, "TREBLE" } };
    for (const auto& c : row)
        caption (g, c.name, { c.x, 277.0f, c.w, 10.0f }, captionGrey, 7.5f);
    // This page leaves the first meter place, at x 1119, empty, and the SEND caption lies partly
    // below it.
    meterWell (g, { 1165, 43, 35, 201 }, "IN");
    meterWell (g, { 1211, 43, 35, 201 }, "OUT");
    caption (g, "SEND", { 1098.0f, 264.0f, 50.0f, 11.0f }, captionGrey, 7.5f, juce::Justification::centredRight);
}

// --------------------------------------------------------------------------
// Controls

/** The glyph of each page tab, in a square of the given size. */
juce::Path tabGlyph (int page, Rectangle<float> r)
{
    // The path is made of open lines for glyph to stroke. All points are fractions of r, with y0
    // the top edge and y0 + h the foot.
    juce::Path p;
    const float x0 = r.getX(), y0 = r.getY(), w = r.getWidth(), h = r.getHeight();
    switch (page)
    {
        case 0: // a transfer curve bending at its threshold
            p.startNewSubPath (x0, y0 + h);
            p.lineTo (x0 + w * 0.5f, y0 + h * 0.45f);
            // The control point lies almost on the extension of the straight part, so the curve
            // leaves it without a visible corner.
            p.quadraticTo (x0 + w * 0.62f, y0 + h * 0.32f, x0 + w, y0 + h * 0.2f);
            break;
        case 1: // a bell between two flat stretches
            p.startNewSubPath (x0, y0 + h * 0.7f);
            p.lineTo (x0 + w * 0.25f, y0 + h * 0.7f);
            // The two cubics mirror each other about the middle, and their handles are level with
            // their end points, so the bell is smooth at its feet and at its peak.
            p.cubicTo (x0 + w * 0.4f, y0 + h * 0.7f, x0 + w * 0.42f, y0, x0 + w * 0.5f, y0);
            p.cubicTo (x0 + w * 0.58f, y0, x0 + w * 0.6f, y0 + h * 0.7f, x0 + w * 0.75f, y0 + h * 0.7f);
            p.lineTo (x0 + w, y0 + h * 0.7f);
            break;
        case 2: // echoes: bars getting shorter
            for (int i = 0; i < 4; ++i)
            {
                const float x = x0 + w * (0.1f + 0.27f * (float) i);
                p.startNewSubPath (x, y0 + h);
                // The tops sink by 0.22 of the height for each bar, so the four bars are 0.95,
                // 0.73, 0.51 and 0.29 of it tall.
                p.lineTo (x, y0 + h * (0.05f + 0.22f * (float) i));
            }
            break;
        // Page 3 arrives here, as would any number outside 0 to 2.
        default: // a room's tail: arcs spreading out
            for (int i = 0; i < 3; ++i)
            {
                const float radius = w * (0.25f + 0.25f * (float) i);
                // Quarter circles around the lower left corner, from straight up to the right. The
                // last argument starts a new sub-path each time; without it a line would join one
                // arc to the next.
                p.addCentredArc (x0, y0 + h, radius, radius, 0.0f, 0.0f, juce::MathConstants<float>::halfPi, true);
            }
            break;
    }
    return p;
}

// page picks the caption from the table without a check, so it has to be 0 to 3. Frame 1 is the
// selected tab; any other frame draws it unselected.
void fxTab (Graphics& g, Rectangle<float> r, int frame, int page)
{
    const bool on = frame == 1;
    // A selected tab is drawn as a pressed plate, so it stays down for as long as it is selected.
    raised (g, r.reduced (1.5f, 1.0f), 4.0f, on ? Colour (0xff23384a) : Colour (0xff34343a), on);
    // The glyph takes the rows from 6 to 20 and the caption those from 22 to 31. The glyph
    // stretches with the width of the tab, but its height is fixed.
    const auto glyphArea = Rectangle<float> (r.getX() + 9.0f, r.getY() + 6.0f, r.getWidth() - 18.0f, 14.0f);
    glyph (g, tabGlyph (page, glyphArea), on ? Colour (0xff5cd0ff) : Colour (0xffa8a8b0), on);
    static const char* const names[] = { "COMP", "EQ", "ECHO", "VERB" };
    caption (g, names[page], { r.getX(), r.getY() + 22.0f, r.getWidth(), 9.0f }, on ? Colour (0xffe8f6ff) : Colour (0xff8a8a92), 6.5f);
    // The bar at the foot is drawn in both states, lit or nearly black, so it looks like a lamp
    // that is off and not like a missing part.
    g.setColour (on ? accent : Colour (0xff0c0c0c));
    g.fillRoundedRectangle (r.getCentreX() - 7.0f, r.getBottom() - 4.5f, 14.0f, 2.0f, 1.0f);
}

/** A round push switch with a power mark; lit blue when on. */
void powerSwitch (Graphics& g, Rectangle<float> r, bool on)
{
    // The inset of 2 px leaves room inside the frame for the shadow, which is 1 px lower.
    auto c = r.reduced (2.0f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillEllipse (c.translated (0.0f, 1.0f));
    g.setGradientFill (juce::ColourGradient (on ? Colour (0xff2a3c4a) : Colour (0xff5a5a60), c.getCentreX(), c.getY(),
                                             on ? Colour (0xff12202a) : Colour (0xff1c1c20), c.getCentreX(), c.getBottom(), false));
    g.fillEllipse (c);
    g.setColour (on ? accent : Colour (0xff0a0a0a));
    g.drawEllipse (c.reduced (0.5f), on ? 1.4f : 1.0f);
    juce::Path mark;
    const auto m = c.getCentre();
    // Runs clockwise from 0.75 rad past the top to 0.75 rad before it, which leaves an opening of
    // 1.5 rad at the top for the upright stroke of the mark.
    mark.addCentredArc (m.x, m.y + 0.5f, 5.5f, 5.5f, 0.0f, 0.75f, juce::MathConstants<float>::twoPi - 0.75f, true);
    mark.startNewSubPath (m.x, m.y - 6.5f);
    mark.lineTo (m.x, m.y - 0.5f);
    glyph (g, mark, on ? Colour (0xff7ad8ff) : Colour (0xffb4b4ba), on);
}

/** A small square switch with a lamp in its face. */
void lampSwitch (Graphics& g, Rectangle<float> r, bool on)
{
    // The on state doubles as the pressed look, so the switch stays down while its lamp is lit.
    raised (g, r.reduced (2.5f), 4.0f, on ? Colour (0xff2c3a46) : Colour (0xff3c3c42), on);
    lamp (g, r.getCentre(), 3.5f, accent, on);
}

// Built like lampSwitch, but in amber and with a letter instead of a lamp, so that it cannot be
// mistaken for the on switch beside it.
void soloSwitch (Graphics& g, Rectangle<float> r, bool on)
{
    raised (g, r.reduced (2.5f), 4.0f, on ? Colour (0xff4a4020) : Colour (0xff3c3c42), on);
    caption (g, "S", r.translated (0.0f, -0.5f), on ? Colour (0xffffd040) : Colour (0xffb0b0b6), 12.0f);
}

// Unlike the other switches this one has no lasting state to show: the plate keeps one base
// colour, and only the look of being pressed and the red cross mark its second frame.
void removeSwitch (Graphics& g, Rectangle<float> r, bool pressed)
{
    raised (g, r.reduced (2.5f), 4.0f, Colour (0xff3c3c42), pressed);
    juce::Path x;
    const auto c = r.getCentre();
    x.startNewSubPath (c.x - 4.0f, c.y - 4.0f);
    x.lineTo (c.x + 4.0f, c.y + 4.0f);
    x.startNewSubPath (c.x + 4.0f, c.y - 4.0f);
    x.lineTo (c.x - 4.0f, c.y + 4.0f);
    glyph (g, x, pressed ? Colour (0xffff5050) : Colour (0xffc8c8ce), false);
}

/** A recessed field behind a value. */
void valueField (Graphics& g, Rectangle<float> r)
{
    // The inset leaves the last pixel row of r for the light line below the field, so the whole
    // picture fits its frame.
    auto f = r.reduced (1.0f);
    g.setGradientFill (juce::ColourGradient (Colour (0xff040506), 0.0f, f.getY(), Colour (0xff1a1c20), 0.0f, f.getBottom(), false));
    g.fillRoundedRectangle (f, 3.0f);
    g.setColour (Colour (0xff000000));
    g.drawRoundedRectangle (f, 3.0f, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.1f));
    g.drawLine (f.getX() + 3.0f, f.getBottom() + 0.5f, f.getRight() - 3.0f, f.getBottom() + 0.5f, 1.0f);
}

/** The response glyph of a band type (0 low cut .. 4 high cut). */
juce::Path typeGlyph (int type, Rectangle<float> r)
{
    juce::Path p;
    // The flat level of the curves, a little below the middle. Boosts rise from here to y0 and
    // cuts fall to the foot, so the five glyphs share one zero line.
    const float x0 = r.getX(), y0 = r.getY(), w = r.getWidth(), h = r.getHeight(), mid = y0 + h * 0.55f;
    switch (type)
    {
        case 0:
            p.startNewSubPath (x0, y0 + h);
            // The control point is at the same height as the end point, so the curve arrives level
            // and runs on into the flat part without a corner.
            p.quadraticTo (x0 + w * 0.3f, mid, x0 + w * 0.45f, mid);
            p.lineTo (x0 + w, mid);
            break;
        case 1:
            p.startNewSubPath (x0, y0);
            p.lineTo (x0 + w * 0.3f, y0);
            // The handles are level with their ends, which gives the step its S shape. The high
            // shelf uses the same fractions mirrored, 0.3 becoming 0.7 and 0.45 becoming 0.55.
            p.cubicTo (x0 + w * 0.45f, y0, x0 + w * 0.45f, mid, x0 + w * 0.6f, mid);
            p.lineTo (x0 + w, mid);
            break;
        case 2:
            p.startNewSubPath (x0, mid);
            p.lineTo (x0 + w * 0.25f, mid);
            p.cubicTo (x0 + w * 0.4f, mid, x0 + w * 0.42f, y0, x0 + w * 0.5f, y0);
            p.cubicTo (x0 + w * 0.58f, y0, x0 + w * 0.6f, mid, x0 + w * 0.75f, mid);
            p.lineTo (x0 + w, mid);
            break;
        case 3:
            p.startNewSubPath (x0, mid);
            p.lineTo (x0 + w * 0.4f, mid);
            p.cubicTo (x0 + w * 0.55f, mid, x0 + w * 0.55f, y0, x0 + w * 0.7f, y0);
            p.lineTo (x0 + w, y0);
            break;
        // Type 4, and any number not listed above: the low cut's shape mirrored from left to
        // right.
        default:
            p.startNewSubPath (x0, mid);
            p.lineTo (x0 + w * 0.55f, mid);
            p.quadraticTo (x0 + w * 0.7f, mid, x0 + w, y0 + h);
            break;
    }
    return p;
}

// type indexes the caption table directly and so must be 0 to 4, in the same order as the cases of
// typeGlyph.
void typeButton (Graphics& g, Rectangle<float> r, int type, bool selected)
{
    raised (g, r.reduced (1.5f, 1.5f), 4.0f, selected ? Colour (0xff23384a) : Colour (0xff34343a), selected);
    // The glyph takes a fixed 26 px from the left and the letters the last 19 px, so the button
    // must be at least 6 + 26 + 19 = 51 px wide for the two not to overlap.
    const auto area = Rectangle<float> (r.getX() + 6.0f, r.getY() + 6.0f, 26.0f, r.getHeight() - 12.0f);
    glyph (g, typeGlyph (type, area), selected ? Colour (0xff5cd0ff) : Colour (0xffc0c0c8), selected);
    static const char* const names[] = { "LC", "LS", "PK", "HS", "HC" };
    caption (g, names[type], { r.getRight() - 19.0f, r.getY(), 16.0f, r.getHeight() }, selected ? Colour (0xffe8f6ff) : Colour (0xff9a9aa2), 7.0f);
}

/** A meter strip: lit segments over the whole height, green at the foot
    through amber to red at the top (or, for gain reduction, amber at the top
    deepening to red at the foot). */
void meterStrip (Graphics& g, Rectangle<float> r, bool gainReduction)
{
    // The same segment grid as the unlit slots of meterWell. The loop starts from the foot, so a
    // height that is no multiple of 3 leaves its spare rows at the top.
    for (float y = r.getBottom() - 3.0f; y >= r.getY(); y -= 3.0f)
    {
        const float t = (r.getBottom() - y) / r.getHeight(); // 0 at the foot, 1 at the top
        // The normal strip blends in two stretches that meet at t = 0.7 in the same amber, so
        // there is no jump. At t = 0.85 the second one is halfway from amber to red. Gain
        // reduction is one blend over the whole height, with 1 - t turning it to start from the
        // top.
        Colour c;
        if (gainReduction)
            c = Colour (0xffe0b020).interpolatedWith (Colour (0xffd83018), 1.0f - t);
        else
            c = t < 0.7f ? Colour (0xff20c040).interpolatedWith (Colour (0xffe0c020), t / 0.7f)
                         : Colour (0xffe0c020).interpolatedWith (Colour (0xffe02020), (t - 0.7f) / 0.3f);
        g.setColour (c);
        g.fillRect (r.getX() + 1.0f, y, r.getWidth() - 2.0f, 2.0f);
        // A thin light line on the upper edge of each segment gives it some relief.
        g.setColour (juce::Colours::white.withAlpha (0.18f));
        g.fillRect (r.getX() + 1.0f, y, r.getWidth() - 2.0f, 0.6f);
    }
}

void guide (Graphics& g, Rectangle<float> r, Colour c)
{
    // Dashes of 3 px with gaps of 3 px. The last one is not shortened, so it can reach past r by
    // up to 3 px and relies on the picture's edge to cut it.
    for (float x = r.getX(); x < r.getRight(); x += 6.0f)
    {
        g.setColour (c);
        g.fillRect (x, r.getY(), 3.0f, r.getHeight());
    }
}
/** The icons of the echo row, drawn on a dark plate: pan (a left-right
    arrow under a dot), feedback (a loop arrow), volume (a speaker). */
void rowIcon (Graphics& g, Rectangle<float> r, int which)
{
    // The same plate as in preDelayIconArt, drawn by hand in both places; a change to one needs
    // the same change in the other for the icons to match.
    auto plate = r.reduced (2.0f);
    g.setGradientFill (juce::ColourGradient (Colour (0xff26262b), 0.0f, plate.getY(), Colour (0xff141417), 0.0f, plate.getBottom(), false));
    g.fillRoundedRectangle (plate, 4.0f);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawRoundedRectangle (plate, 4.0f, 1.0f);
    const auto c = r.getCentre();
    juce::Path p;
    if (which == 0)
    {
        p.startNewSubPath (c.x - 7.0f, c.y + 2.0f);
        p.lineTo (c.x + 7.0f, c.y + 2.0f);
        // Draws both arrow heads from one set of points; s mirrors them, -1 for the left end and 1
        // for the right.
        for (float s : { -1.0f, 1.0f })
        {
            p.startNewSubPath (c.x + s * 4.0f, c.y - 1.0f);
            p.lineTo (c.x + s * 7.0f, c.y + 2.0f);
            p.lineTo (c.x + s * 4.0f, c.y + 5.0f);
        }
        p.addEllipse (c.x - 1.8f, c.y - 6.5f, 3.6f, 3.6f);
    }
    else if (which == 1)
    {
        // The loop starts 0.6 rad after the top and ends 0.3 rad before it, so 0.9 rad stay open
        // for the arrow head.
        p.addCentredArc (c.x, c.y, 6.0f, 6.0f, 0.0f, 0.6f, juce::MathConstants<float>::twoPi - 0.3f, true);
        // Must stay equal to the end angle of the arc above, or the arrow head comes off the line.
        const float a = juce::MathConstants<float>::twoPi - 0.3f;
        // Sine for x and minus cosine for y, because the angle runs clockwise from the top. The
        // tip comes out at about 1.8 px left of the centre and 5.7 px above it.
        const juce::Point<float> tip (c.x + 6.0f * std::sin (a), c.y - 6.0f * std::cos (a));
        p.startNewSubPath (tip.x - 3.5f, tip.y - 2.0f);
        p.lineTo (tip.x, tip.y);
        p.lineTo (tip.x - 1.0f, tip.y + 3.5f);
    }
    else
    {
        p.startNewSubPath (c.x - 7.0f, c.y - 2.5f);
        p.lineTo (c.x - 4.0f, c.y - 2.5f);
        p.lineTo (c.x, c.y - 6.0f);
        p.lineTo (c.x, c.y + 6.0f);
        p.lineTo (c.x - 4.0f, c.y + 2.5f);
        p.lineTo (c.x - 7.0f, c.y + 2.5f);
        // Closes the speaker's body before the sound waves are added, so that its left side is
        // drawn as well.
        p.closeSubPath();
        // Both waves are arcs centred on three o'clock, to the right of the speaker; each starts a
        // sub-path of its own.
        p.addCentredArc (c.x + 1.0f, c.y, 4.0f, 4.0f, 0.0f, 0.6f, juce::MathConstants<float>::pi - 0.6f, true);
        p.addCentredArc (c.x + 1.0f, c.y, 7.0f, 7.0f, 0.0f, 0.7f, juce::MathConstants<float>::pi - 0.7f, true);
    }
    glyph (g, p, Colour (0xffb8c4ce), false);
}

/** The send lock: an open padlock (unlocked, above) and a shut one lit blue (below). */
void sendLock (Graphics& g, Rectangle<float> r, bool locked)
{
    raised (g, r.reduced (0.5f), 3.0f, locked ? Colour (0xff2c3a46) : Colour (0xff3c3c42), locked);
    const auto c = r.getCentre();
    const Colour ink = locked ? Colour (0xff7ad8ff) : Colour (0xffb4b4ba);
    g.setColour (ink);
    g.fillRoundedRectangle (c.x - 4.0f, c.y - 0.5f, 8.0f, 6.0f, 1.0f);
    juce::Path shackle;
    // Raises the shackle by 2 px when open. Since y grows downwards, the lift is subtracted
    // wherever it is used.
    const float lift = locked ? 0.0f : 2.0f;
    shackle.startNewSubPath (c.x - 2.5f, c.y - 0.5f);
    shackle.lineTo (c.x - 2.5f, c.y - 3.0f - lift);
    // Goes from the left leg over the top to the right one. The last argument is false so that the
    // arc continues the current line; true would break the shackle into pieces.
    shackle.addCentredArc (c.x, c.y - 3.0f - lift, 2.5f, 2.5f, 0.0f, -juce::MathConstants<float>::halfPi,
                           juce::MathConstants<float>::halfPi, false);
    // Shut, the right leg reaches the body's top edge at -0.5. Open, it stops at -3, which leaves
    // a gap of 2.5 px while the left leg still holds.
    shackle.lineTo (c.x + 2.5f, c.y - (locked ? 0.5f : 3.0f));
    g.strokePath (shackle, juce::PathStrokeType (1.3f));
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    // The keyhole is drawn last, on top of the body.
    g.fillEllipse (c.x - 0.8f, c.y + 1.5f, 1.6f, 1.6f);
}

/** The reverb-send meter strip: lit segments from a deep blue at the foot to a pale cyan at the top. */
void sendStrip (Graphics& g, Rectangle<float> r)
{
    // Follows the segment grid of meterWell and meterStrip, so it fits over the same wells.
    for (float y = r.getBottom() - 3.0f; y >= r.getY(); y -= 3.0f)
    {
        const float t = (r.getBottom() - y) / r.getHeight();
        // A single blend with t nearly 0 at the foot and 1 at the uppermost segment; there is no
        // warning colour as in meterStrip.
        g.setColour (Colour (0xff1850c8).interpolatedWith (Colour (0xff80e8ff), t));
        g.fillRect (r.getX() + 1.0f, y, r.getWidth() - 2.0f, 2.0f);
        g.setColour (juce::Colours::white.withAlpha (0.18f));
        g.fillRect (r.getX() + 1.0f, y, r.getWidth() - 2.0f, 0.6f);
    }
}
/** A room button of the reverb page: a plan of the room (walls around a
    listener, wider for larger rooms) with its name; off above, lit below. */
void roomButtonArt (Graphics& g, Rectangle<float> r, int room, bool lit)
{
    raised (g, r.reduced (2.0f), 6.0f, lit ? Colour (0xff24323e) : Colour (0xff36363c), lit);
    if (lit)
    {
        g.setColour (accent.withAlpha (0.8f));
        g.drawRoundedRectangle (r.reduced (2.5f), 6.0f, 1.2f);
    }
    // Indexed by room, 0 to 3, from small to large; the sizes and the number of rings below grow
    // with the same number.
    static const char* const names[] = { "ROOM", "S.HALL", "HALL", "L.HALL" };
    const Colour ink = lit ? Colour (0xff7ad8ff) : Colour (0xffb4b4ba);
    // The plan hangs 24 px below the top edge whatever the height of the button, while the name is
    // placed from the bottom edge.
    const auto c = juce::Point<float> (r.getCentreX(), r.getY() + 24.0f);
    // Half sizes, measured from the centre. Room 0 gives a plan of 24 by 16 px, room 3 one of 54
    // by 34 px, which spans y 7 to 41 of the button.
    const float w = 12.0f + 5.0f * (float) room, h = 8.0f + 3.0f * (float) room;
    juce::Path walls;
    walls.addRoundedRectangle (c.x - w, c.y - h, 2.0f * w, 2.0f * h, 2.0f);
    glyph (g, walls, ink, lit);
    // The sound spreading from the listener.
    for (int ring = 1; ring <= 1 + room; ++ring)
    {
        // One ring for room 0 up to four for room 3, with radii of 3.5, 6, 8.5 and 11 px.
        const float radius = 2.5f * (float) ring + 1.0f;
        // Each ring is fainter than the one inside it. The fourth still has an alpha of 0.22; a
        // sixth would fall below zero.
        g.setColour (ink.withAlpha (0.7f - 0.12f * (float) ring));
        g.drawEllipse (c.x - radius, c.y - radius * 0.7f, 2.0f * radius, 1.4f * radius, 0.8f);
    }
    // The listener's dot comes after the rings, at full strength.
    g.setColour (ink);
    g.fillEllipse (c.x - 1.5f, c.y - 1.5f, 3.0f, 3.0f);
    caption (g, names[room], { r.getX(), r.getBottom() - 18.0f, r.getWidth(), 12.0f }, ink, 8.0f);
}

/** The pre-delay icon: a gap before a decaying train of lines. */
void preDelayIconArt (Graphics& g, Rectangle<float> r)
{
    auto plate = r.reduced (2.0f);
    g.setGradientFill (juce::ColourGradient (Colour (0xff26262b), 0.0f, plate.getY(), Colour (0xff141417), 0.0f, plate.getBottom(), false));
    g.fillRoundedRectangle (plate, 4.0f);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawRoundedRectangle (plate, 4.0f, 1.0f);
    const auto c = r.getCentre();
    juce::Path p;
    p.startNewSubPath (c.x - 7.0f, c.y + 5.0f);
    p.lineTo (c.x + 8.0f, c.y + 5.0f);
    // The first, tallest line stands for the direct sound. The 6 px between it and the train of
    // lines are the delay the icon is about.
    p.startNewSubPath (c.x - 7.0f, c.y - 6.0f);
    p.lineTo (c.x - 7.0f, c.y + 5.0f);
    for (int k = 0; k < 4; ++k)
    {
        const float x = c.x - 1.0f + 2.6f * (float) k;
        p.startNewSubPath (x, c.y + 5.0f);
        // The lines rise 8, 6, 4 and 2 px above the base line; a fifth would have no height.
        p.lineTo (x, c.y + 5.0f - (8.0f - 2.0f * (float) k));
    }
    glyph (g, p, Colour (0xffb8c4ce), false);
}
} // namespace

// Enters a drawing function for each picture under its name; nothing is drawn here. An entry
// already in the map under the same name is replaced. The functions run later, so they capture
// their numbers by value. Where a frame is passed on, 1 selects the lit, pressed or second look
// and any other number the first.
void addEffectsPageArt (std::map<juce::String, ImageArtFunction>& m)
{
    m["fx-page-area"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        g.setGradientFill (juce::ColourGradient (Colour (0xff2c2c31), 0.0f, r.getY(), Colour (0xff141416), 0.0f, r.getBottom(), false));
        g.fillRect (r);
        // The grain goes over the gradient but under the border and the light line, so those two
        // stay even.
        grain (g, r, 11);
        g.setColour (Colour (0xff060607));
        g.drawRect (r, 1.0f);
        g.setColour (juce::Colours::white.withAlpha (0.1f));
        // The row number is fixed at 1, just inside the border, which takes for granted that the
        // picture begins at y 0.
        g.drawHorizontalLine (1, 1.0f, r.getRight() - 1.0f);
    };
    // Wraps a page's drawing function in the signature the map wants. The rectangle and the frame
    // are ignored, because a page art has one frame and fixed page coordinates.
    auto pageArt = [] (void (*draw) (Graphics&)) {
        return [draw] (Graphics& g, Rectangle<float>, int, int) {
            // Has to come before draw: its constructor sets the one pixel shift that the page
            // coordinates rely on. The object is not used otherwise.
            PageArt art (g);
            draw (g);
        };
    };
    m["fx-art-compressor"] = pageArt (&compressorArt);
    m["fx-art-eq"] = pageArt (&equaliserArt);
    m["fx-art-delay"] = pageArt (&delayArt);
    m["fx-art-reverb"] = pageArt (&reverbArt);

    for (int page = 0; page < 4; ++page)
    {
        // The order is that of the page numbers in tabGlyph and of the captions in fxTab. A new or
        // moved tab has to change in all three.
        static const char* const names[] = { "fx-tab-comp", "fx-tab-eq", "fx-tab-echo", "fx-tab-reverb" };
        m[names[page]] = [page] (Graphics& g, Rectangle<float> r, int frame, int) { fxTab (g, r, frame, page); };
    }
    m["fx-power"] = [] (Graphics& g, Rectangle<float> r, int frame, int) { powerSwitch (g, r, frame == 1); };
    m["fx-toggle"] = [] (Graphics& g, Rectangle<float> r, int frame, int) { lampSwitch (g, r, frame == 1); };
    m["fx-solo"] = [] (Graphics& g, Rectangle<float> r, int frame, int) { soloSwitch (g, r, frame == 1); };
    m["fx-remove"] = [] (Graphics& g, Rectangle<float> r, int frame, int) { removeSwitch (g, r, frame == 1); };
    m["fx-value"] = [] (Graphics& g, Rectangle<float> r, int, int) { valueField (g, r); };
    // Neither detector mode is an off state, so the plate stays raised and the lamp lit in both
    // frames, and only the word changes.
    m["fx-detector"] = [] (Graphics& g, Rectangle<float> r, int frame, int) {
        const bool rms = frame == 1;
        raised (g, r.reduced (1.5f, 1.5f), 4.0f, Colour (0xff34343a), false);
        lamp (g, { r.getX() + 9.0f, r.getCentreY() }, 2.5f, accent, true);
        // The trim of 14 px keeps the word clear of the lamp, whose body ends 11.5 px from the
        // left.
        caption (g, rms ? "RMS" : "PEAK", r.withTrimmedLeft (14.0f).reduced (2.0f, 0.0f), Colour (0xffd8e2ea), 8.5f);
    };
    m["fx-meter-bar"] = [] (Graphics& g, Rectangle<float> r, int, int) { meterStrip (g, r, false); };
    m["fx-gr-bar"] = [] (Graphics& g, Rectangle<float> r, int, int) { meterStrip (g, r, true); };
    // The first byte of these colours is the alpha, so what lies under the dashes shows through,
    // more for the output guide than for the threshold.
    m["fx-guide-threshold"] = [] (Graphics& g, Rectangle<float> r, int, int) { guide (g, r, Colour (0x9000b0ee)); };
    m["fx-guide-output"] = [] (Graphics& g, Rectangle<float> r, int, int) { guide (g, r, Colour (0x60ffffff)); };
    for (int type = 0; type < 5; ++type)
    {
        // In the order of typeGlyph's cases, low cut first and high cut last, since the loop's
        // number is all that ties a name to its shape.
        static const char* const names[] = { "eq-type-lcf", "eq-type-lsf", "eq-type-pf", "eq-type-hsf", "eq-type-hcf" };
        m[names[type]] = [type] (Graphics& g, Rectangle<float> r, int frame, int) { typeButton (g, r, type, frame == 1); };
    }
    for (int which = 0; which < 3; ++which)
    {
        // The order has to match the branches of rowIcon: 0 pan, 1 feedback, 2 volume.
        static const char* const names[] = { "fx-icon-pan", "fx-icon-feedback", "fx-icon-volume" };
        m[names[which]] = [which] (Graphics& g, Rectangle<float> r, int, int) { rowIcon (g, r, which); };
    }
    for (int room = 0; room < 4; ++room)
    {
        // Sorted from small to large, as roomButtonArt takes the size of the plan from the index.
        static const char* const names[] = { "fx-room-room", "fx-room-small-hall", "fx-room-hall", "fx-room-large-hall" };
        m[names[room]] = [room] (Graphics& g, Rectangle<float> r, int frame, int) { roomButtonArt (g, r, room, frame == 1); };
    }
    m["fx-icon-predelay"] = [] (Graphics& g, Rectangle<float> r, int, int) { preDelayIconArt (g, r); };
    m["fx-send-lock"] = [] (Graphics& g, Rectangle<float> r, int frame, int) { sendLock (g, r, frame == 1); };
    m["fx-send-bar"] = [] (Graphics& g, Rectangle<float> r, int, int) { sendStrip (g, r); };
    m["fx-slope-box"] = [] (Graphics& g, Rectangle<float> r, int frame, int) {
        // Drawn over the page's field while the pointer is on the box (frame 0) or its list is open (frame 1).
        auto f = r.reduced (1.0f);
        // Only a tint, so the field and its text below stay visible; the outline is the same in
        // both frames, and the stronger tint alone tells an open list from a hovering pointer.
        g.setColour (accent.withAlpha (frame == 1 ? 0.25f : 0.12f));
        g.fillRoundedRectangle (f, 3.0f);
        g.setColour (accent);
        g.drawRoundedRectangle (f, 3.0f, 1.0f);
    };
}
