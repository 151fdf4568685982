// The tab page's pictures: background, slider captions and plate, the
// rail's buttons and the two triplet-feel marks.

#include "ImageArt.h"

using juce::Colour;
using juce::Graphics;
using juce::Path;
using juce::Rectangle;

namespace
{
// The glow around a pressed key in tabKey writes this same colour out with its own opacity, so a
// new amber has to be entered there as well.
const Colour tabAmber (0xffffb347);
const Colour tabIvory (0xffe6e2d8);

// Shared by the page title and the slider captions, which differ in height alone.
juce::Font tabCaptionFont (float height) { return juce::Font ("DejaVu Sans", height, juce::Font::bold); }

/** A raised dark key; pressed frames sit lower and glow amber. */
void tabKey (Graphics& g, Rectangle<float> frame, bool pressed)
{
    // The inset of one pixel leaves room for the shadow, whose lower edge then ends exactly on the
    // frame's.
    auto body = frame.reduced (1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillRoundedRectangle (body.translated (0.0f, 1.0f), 4.0f);
    g.setGradientFill (juce::ColourGradient (Colour (pressed ? 0xff2a2c30 : 0xff4a4e55), 0.0f, body.getY(),
                                             Colour (pressed ? 0xff1c1d20 : 0xff26282c), 0.0f, body.getBottom(), false));
    g.fillRoundedRectangle (body, 4.0f);
    g.setColour (Colour (pressed ? 0x40ffb347 : 0x30ffffff));
    // A one-pixel line is centred on its path, so insetting it by half a pixel keeps it wholly on
    // the key. The corner radius shrinks by the same half, from 4 to 3.5, to stay parallel to the
    // edge.
    g.drawRoundedRectangle (body.reduced (0.5f), 3.5f, 1.0f);
}

// Paints the key and then a glyph given in 26 x 26 units, fitted to the frame less 6 pixels on
// each side. A 38-pixel frame shows it at full size. Width and height scale separately, so a frame
// that is not square stretches the glyph.
void tabGlyph (Graphics& g, Rectangle<float> frame, bool pressed, const Path& glyph26)
{
    tabKey (g, frame, pressed);
    const auto box = frame.reduced (6.0f);
    // Scaling has to come before the move; the other way round, the box's offset would be scaled
    // too and the glyph would miss its place.
    const auto t = juce::AffineTransform::scale (box.getWidth() / 26.0f, box.getHeight() / 26.0f).translated (box.getX(), box.getY());
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    // The shadow's offset is added after the scaling, so it stays one pixel whatever the size of
    // the button.
    g.fillPath (glyph26, t.translated (0.0f, 1.0f));
    g.setGradientFill (juce::ColourGradient (pressed ? tabAmber.brighter (0.3f) : tabIvory, 0.0f, box.getY(),
                                             pressed ? tabAmber : tabIvory.darker (0.35f), 0.0f, box.getBottom(), false));
    g.fillPath (glyph26, t);
}

// Returns the triangle as a path of its own, so that it can be added to a glyph or have its
// corners rounded first.
Path triangle (float x1, float y1, float x2, float y2, float x3, float y3)
{
    Path p;
    p.addTriangle (x1, y1, x2, y2, x3, y3);
    return p;
}

// Builds a glyph in the 26 x 26 units that tabGlyph expects. The backward shapes are drawn out,
// and their forward partners are mirrored from them. A name that matches no branch gives an empty
// path, which leaves the key bare.
Path glyphFor (const juce::String& name)
{
    Path p;
    if (name == "load")
    {
        p.addRoundedRectangle (2.0f, 6.0f, 22.0f, 16.0f, 2.0f);
        p.addRectangle (2.0f, 4.0f, 9.0f, 4.0f);
    }
    else if (name == "reload")
    {
        Path arc;
        // Angles run clockwise from the top in radians. From 0.6 to 5.6 the ring stays open by
        // about 1.3 around the top, where the arrowhead goes.
        arc.addCentredArc (13.0f, 13.0f, 9.0f, 9.0f, 0.0f, 0.6f, 5.6f, true);
        // createStrokedPath replaces the contents of its target, so the arrowhead can be added to
        // p only afterwards.
        juce::PathStrokeType (3.5f).createStrokedPath (p, arc);
        p.addPath (triangle (13.0f, 0.0f, 21.0f, 5.0f, 13.0f, 10.0f).createPathWithRoundedCorners (0.5f));
    }
    else if (name == "first" || name == "last")
    {
        p.addRectangle (2.0f, 4.0f, 3.5f, 18.0f);
        p.addPath (triangle (6.0f, 13.0f, 15.0f, 4.0f, 15.0f, 22.0f));
        p.addPath (triangle (14.0f, 13.0f, 23.0f, 4.0f, 23.0f, 22.0f));
        // Flipping and then moving by 26 turns x into 26 - x, so the bar from 2 to 5.5 ends up
        // from 20.5 to 24. A change to the shapes above reaches both buttons.
        if (name == "last")
            p.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated (26.0f, 0.0f));
    }
    else if (name == "prev-marker" || name == "next-marker")
    {
        p.addRectangle (3.0f, 3.0f, 2.5f, 20.0f);
        p.addPath (triangle (5.5f, 3.0f, 13.0f, 6.5f, 5.5f, 10.0f));
        p.addPath (triangle (10.0f, 17.0f, 22.0f, 11.0f, 22.0f, 23.0f));
        // The mirror turns the flag as well as the arrow, so in both glyphs the pole stands on the
        // side the arrow points to.
        if (name == "next-marker")
            p.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated (26.0f, 0.0f));
    }
    else if (name == "prev" || name == "next")
    {
        // One measure back or on: an arrow up to a bar line (Play is the bare triangle).
        p.addPath (triangle (10.0f, 13.0f, 20.0f, 6.0f, 20.0f, 20.0f));
        p.addRectangle (4.0f, 4.0f, 2.5f, 18.0f);
        p.addRectangle (21.5f, 11.5f, 3.0f, 3.0f);
        if (name == "next")
            p.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated (26.0f, 0.0f));
    }
    else if (name == "drag")
    {
        // A MIDI clip with an arrow leaving it: drag the song to the host.
        p.addRoundedRectangle (2.0f, 7.0f, 14.0f, 12.0f, 2.0f);
        // Even-odd filling makes the two lines holes in the clip. It holds for the whole path, so
        // the arrow's shaft also shows as a gap where it crosses the clip, from x = 13 to 16, and
        // turns solid outside it.
        p.setUsingNonZeroWinding (false);
        for (float y : { 10.5f, 14.5f })
            p.addRectangle (4.5f, y, 9.0f, 1.5f);
        Path arrow;
        arrow.startNewSubPath (13.0f, 13.0f);
        arrow.lineTo (20.0f, 13.0f);
        Path stroked;
        // Stroked into a path of its own, because stroking straight into p would wipe out the
        // clip.
        juce::PathStrokeType (2.5f).createStrokedPath (stroked, arrow);
        p.addPath (stroked);
        p.addPath (triangle (19.0f, 8.0f, 25.0f, 13.0f, 19.0f, 18.0f));
    }
    else if (name == "play")
        p.addPath (triangle (7.0f, 3.0f, 22.0f, 13.0f, 7.0f, 23.0f));
    else if (name == "loop")
    {
        Path loop;
        loop.addRoundedRectangle (3.0f, 7.0f, 20.0f, 12.0f, 6.0f);
        juce::PathStrokeType (3.0f).createStrokedPath (p, loop);
        // The arrowhead is centred on y = 7, the middle of the loop's upper line, and points right
        // along it.
        p.addPath (triangle (12.0f, 3.0f, 18.0f, 7.0f, 12.0f, 11.0f));
    }
    else if (name == "host")
    {
        p.addRoundedRectangle (2.0f, 4.0f, 22.0f, 5.0f, 1.5f);
        p.addRoundedRectangle (2.0f, 11.0f, 14.0f, 5.0f, 1.5f);
        p.addRoundedRectangle (9.0f, 18.0f, 15.0f, 5.0f, 1.5f);
    }
    else if (name == "sync")
    {
        p.addPath (triangle (13.0f, 2.0f, 22.0f, 24.0f, 4.0f, 24.0f));
        Path hand;
        hand.addLineSegment ({ 13.0f, 20.0f, 20.0f, 6.0f }, 2.5f);
        p.addPath (hand);
    }
    else if (name == "riff")
    {
        for (int i = 0; i < 4; ++i)
            p.addRectangle (2.0f, 5.0f + 5.0f * (float) i, 22.0f, 1.2f);
        // The two notes sit on the first and third lines: 3.5 to 7.5 covers the line at 5, and
        // 13.5 to 17.5 the one at 15.
        p.addRoundedRectangle (4.0f, 3.5f, 7.0f, 4.0f, 1.0f);
        p.addRoundedRectangle (12.0f, 13.5f, 10.0f, 4.0f, 1.0f);
    }
    else if (name == "strum")
    {
        // The middle row is full, and the rows above and below fill just columns 0 and 2, which
        // makes eight cells out of twelve.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                if ((r + c) % 2 == 0 || r == 1)
                    p.addRoundedRectangle (2.0f + 6.0f * (float) c, 4.0f + 7.0f * (float) r, 4.5f, 5.0f, 1.0f);
    }
    else if (name == "fixed")
    {
        p.addEllipse (4.0f, 2.0f, 14.0f, 12.0f);
        p.addPath (triangle (4.5f, 10.0f, 17.5f, 10.0f, 11.0f, 20.0f));
        p.addRoundedRectangle (15.0f, 15.0f, 9.0f, 8.0f, 1.5f);
    }
    return p;
}

/** The mark of a triplet feel: two beamed notes = a quarter (or eighth) and
    an eighth (or sixteenth) under a 3, in parentheses; black on clear. */
void tripletMark (Graphics& g, Rectangle<float> r, bool sixteenths)
{
    // The parentheses follow r, but the notes' x positions and the height of their heads are
    // fixed, so r has to start at (0, 0).
    g.setColour (juce::Colours::black);
    g.setFont (juce::Font ("DejaVu Sans", 13.0f, juce::Font::plain));
    g.drawText ("(", Rectangle<float> (r.getX(), r.getY(), 5.0f, r.getHeight()), juce::Justification::centred, false);
    g.drawText (")", Rectangle<float> (r.getRight() - 5.0f, r.getY(), 5.0f, r.getHeight()), juce::Justification::centred, false);
    // The head spans x - 2.5 to x + 1.5 and the stem rises from its right side at x + 0.8. The
    // beams and flags below start from that stem: 8.8 for the note at 8, 40.8 for the one at 40.
    auto note = [&g] (float x, float stemTop) {
        g.fillEllipse (x - 2.5f, 12.0f, 4.0f, 3.0f);
        g.fillRect (x + 0.8f, stemTop, 0.9f, 14.0f - stemTop);
    };
    const float y0 = r.getY();
    // Left: two beamed notes.
    note (8.0f, y0 + 3.0f);
    note (16.0f, y0 + 3.0f);
    g.fillRect (8.8f, y0 + 3.0f, 8.0f, 1.5f);
    if (sixteenths)
        g.fillRect (8.8f, y0 + 5.5f, 8.0f, 1.5f);
    // Two short bars form the equals sign between the groups.
    g.fillRect (21.0f, y0 + 7.0f, 5.0f, 1.0f);
    g.fillRect (21.0f, y0 + 9.5f, 5.0f, 1.0f);
    // Right: the longer and the shorter note under a triplet bracket.
    note (31.0f, y0 + 5.0f);
    note (40.0f, y0 + 5.0f);
    // This flag makes the second note the shorter one. For sixteenths the beam below joins both
    // notes, and a second flag under it halves the last note again.
    g.fillRect (40.8f, y0 + 5.0f, 3.5f, 1.3f);
    if (sixteenths)
    {
        g.fillRect (31.8f, y0 + 5.0f, 9.0f, 1.3f);
        g.fillRect (40.8f, y0 + 7.3f, 3.5f, 1.3f);
    }
    g.setFont (juce::Font ("DejaVu Sans", 6.0f, juce::Font::bold));
    g.drawText ("3", Rectangle<float> (33.0f, y0, 8.0f, 5.0f), juce::Justification::centred, false);
}
} // namespace

// Stores the page's drawing functions in the map under names starting with tab-. The background's
// parts depend on their order, as each is painted over the one before; the buttons share tabGlyph
// and differ in the glyph they pass.
void addTabPageArt (std::map<juce::String, ImageArtFunction>& m)
{
    m["tab-background"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        g.setGradientFill (juce::ColourGradient (Colour (0xff34373c), 0.0f, r.getY(), Colour (0xff1d1f22), 0.0f, r.getBottom(), false));
        g.fillRect (r);
        // Brushed texture.
        for (int y = 0; y < (int) r.getHeight(); y += 2)
        {
            // Works on every second row: of three such rows the first is lightened and the next
            // two are darkened, so y = 0 is light, 2 and 4 are dark, and 6 is light again.
            g.setColour (Colour ((y / 2) % 3 == 0 ? 0x08ffffff : 0x06000000));
            g.fillRect (0.0f, (float) y, r.getWidth(), 1.0f);
        }
        // Paper well behind the tab view (viewer at (97, 63), 1050 x 171).
        const Rectangle<float> well (91.0f, 57.0f, 1062.0f, 183.0f);
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        // Grown by 2 pixels all round and moved down by 1, so a dark rim shows on every side of
        // the paper and is widest below. The well itself leaves 6 pixels around the viewer, 97 -
        // 91 and 63 - 57, and has to move with it.
        g.fillRoundedRectangle (well.expanded (2.0f).translated (0.0f, 1.0f), 7.0f);
        g.setGradientFill (juce::ColourGradient (Colour (0xfffaf8f2), 0.0f, well.getY(), Colour (0xffe8e4da), 0.0f, well.getBottom(), false));
        g.fillRoundedRectangle (well, 6.0f);
        g.setColour (Colour (0x30000000));
        g.drawRoundedRectangle (well.reduced (0.5f), 6.0f, 1.0f);
        // Title plate.
        g.setColour (Colour (0xffdfe6ee));
        g.setFont (tabCaptionFont (15.0f));
        g.drawText ("TAB PLAYER", Rectangle<float> (91.0f, 22.0f, 300.0f, 26.0f), juce::Justification::centredLeft, false);
        g.setColour (tabAmber.withAlpha (0.8f));
        // The underline starts at the bottom of the title's box, 22 + 26 = 48, and at the well's
        // left edge.
        g.fillRect (91.0f, 48.0f, 60.0f, 2.0f);
        // Control rail.
        const Rectangle<float> rail (70.0f, r.getHeight() - 41.0f, 1110.0f, 38.0f);
        // The rail hangs from the bottom edge, 38 high with 3 pixels below it, so it follows the
        // picture's height while the well and title keep fixed places.
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillRoundedRectangle (rail.translated (0.0f, 1.0f), 6.0f);
        g.setGradientFill (juce::ColourGradient (Colour (0xff2b2e33), 0.0f, rail.getY(), Colour (0xff17181b), 0.0f, rail.getBottom(), false));
        g.fillRoundedRectangle (rail, 6.0f);
        g.setColour (Colour (0x22ffffff));
        g.drawHorizontalLine ((int) rail.getY() + 1, rail.getX() + 6.0f, rail.getRight() - 6.0f);
    };

    struct Caption
    {
        // The picture's name in the map; text holds the word painted on it.
        const char* art;
        const char* text;
    };
    for (auto c : { Caption { "tab-caption-swing", "SWG" }, Caption { "tab-caption-hum", "HUM" },
                    Caption { "tab-caption-vel", "VEL" }, Caption { "tab-caption-strum", "STR" } })
    {
        // The closure keeps this copy, because c is gone once the loop has ended and the drawing
        // happens later.
        const juce::String text (c.text);
        m[c.art] = [text] (Graphics& g, Rectangle<float> r, int, int) {
            g.setFont (tabCaptionFont (9.5f));
            g.setColour (juce::Colours::black.withAlpha (0.7f));
            g.drawText (text, r.translated (0.0f, 1.0f), juce::Justification::centred, false);
            g.setColour (Colour (0xffc9d0d8));
            g.drawText (text, r, juce::Justification::centred, false);
        };
    }

    m["tab-slider-plate"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        const auto body = r.reduced (1.0f);
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.fillRoundedRectangle (body, 4.0f);
        g.setGradientFill (juce::ColourGradient (Colour (0xff101113), 0.0f, body.getY(), Colour (0xff23262a), 0.0f, body.getBottom(), false));
        // Inset by one more pixel, so the dark fill beneath stays visible as a rim.
        g.fillRoundedRectangle (body.reduced (1.0f), 3.0f);
        g.setColour (Colour (0x28ffffff));
        g.drawHorizontalLine ((int) body.getBottom() - 1, body.getX() + 3.0f, body.getRight() - 3.0f);
    };

    for (auto name : { "load", "reload", "first", "prev-marker", "prev", "play", "next", "next-marker", "last", "loop",
                       "host", "sync", "riff", "strum", "fixed", "drag" })
    {
        const juce::String n (name);
        // The glyph is built anew at each drawing from the captured name, which has to match a
        // branch in glyphFor.
        m["tab-button-" + n] = [n] (Graphics& g, Rectangle<float> r, int f, int) { tabGlyph (g, r, f == 1, glyphFor (n)); };
    }
    // A key without a glyph, for use where the face is to stay empty.
    m["tab-button-back"] = [] (Graphics& g, Rectangle<float> r, int f, int) { tabKey (g, r, f == 1); };

    m["tab-triplet-eighth"] = [] (Graphics& g, Rectangle<float> r, int, int) { tripletMark (g, r, false); };
    m["tab-triplet-sixteenth"] = [] (Graphics& g, Rectangle<float> r, int, int) { tripletMark (g, r, true); };
}
