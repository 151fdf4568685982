/*
 * Draws the host's controls in code and returns them as named images. Two-state controls are
 * vertical strips with the off frame above the on frame, built by twoFrames; single pictures are
 * drawn straight into an image of their own. Most shapes sit on the bevelled plate from drawPlate,
 * and the helpers take the symbol as a callback, so one frame layout serves several icons.
 * drawHostPictures is the entry point that pairs each image with its identifier, deriving the
 * keyboard's identifiers from the key characters.
 */
#include "HostArtwork.h"

namespace quadrel::artwork
{
namespace
{
// The lit colour of the on frames. The cap in field spells the same value out, so a change here
// has to be repeated there.
const juce::Colour highlight (0xff00b0ec);
const juce::Colour iconGrey (0xffa8a8a8);

/** A bevelled dark plate filling area: a lit top edge, a shaded bottom edge. */
void drawPlate (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour top, juce::Colour bottom)
{
    g.setGradientFill (juce::ColourGradient (top, 0.0f, area.getY(), bottom, 0.0f, area.getBottom(), false));
    g.fillRoundedRectangle (area, corner);
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    // Trimming half the height leaves the light outline on the upper part only: a 60 pixel plate
    // gets one 29 pixels high. The half-pixel inset keeps the 1 pixel stroke inside the area. The
    // dark outline follows on top and runs round the whole plate.
    g.drawRoundedRectangle (area.reduced (0.5f).withTrimmedBottom (area.getHeight() * 0.5f), corner, 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (area.reduced (0.5f), corner, 1.0f);
}

/** A strip of two frames of width x frameHeight, the first above the
    second: drawFrame paints frame 0, then frame 1. */
juce::Image twoFrames (int width, int frameHeight, const std::function<void (juce::Graphics&, int frame)>& drawFrame)
{
    // The image starts out transparent, so whatever a frame leaves unpainted stays see-through.
    juce::Image image (juce::Image::ARGB, width, 2 * frameHeight, true);
    juce::Graphics g (image);
    // Both calls share one untranslated, unclipped context: drawFrame must add frame x frameHeight
    // to its own y positions, or frame 1 would paint over frame 0.
    for (int frame = 0; frame < 2; ++frame)
        drawFrame (g, frame);
    return image;
}

/** A 64 x 128 button strip: the icon on a plate, grey above, lit below. */
juce::Image buttonStrip (const std::function<void (juce::Graphics&, juce::Rectangle<float>, juce::Colour, bool)>& icon,
                         juce::Colour onColour = highlight)
{
    return twoFrames (64, 64, [&] (juce::Graphics& g, int frame)
    {
        const bool on = frame == 1;
        // Two pixels of margin on each side: frame 0 covers y 2 to 62, frame 1 covers 66 to 126.
        const juce::Rectangle<float> cell (2.0f, 2.0f + 64.0f * (float) frame, 60.0f, 60.0f);
        drawPlate (g, cell, 10.0f, on ? juce::Colour (0xff2a2a2a) : juce::Colour (0xff4a4a4a),
                   on ? juce::Colour (0xff181818) : juce::Colour (0xff2c2c2c));
        // The icon gets the middle 32 x 32 of the 60 pixel plate. It also receives the state,
        // because some icons change shape or choose their own colours instead of using the one
        // passed in.
        icon (g, cell.reduced (14.0f), on ? onColour : iconGrey, on);
    });
}

void listIcon (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour c, bool)
{
    g.setColour (c);
    for (int i = 0; i < 4; ++i)
    {
        // Spreads four rows evenly between 3 pixels inside the top and the bottom: at height 32
        // the centres lie 3, 11.7, 20.3 and 29 pixels down.
        const float y = r.getY() + 3.0f + (float) i * (r.getHeight() - 6.0f) / 3.0f;
        g.fillEllipse (r.getX(), y - 2.5f, 5.0f, 5.0f);
        g.fillRoundedRectangle (r.getX() + 9.0f, y - 2.0f, r.getWidth() - 9.0f, 4.0f, 2.0f);
    }
}

void gearIcon (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour c, bool)
{
    const auto centre = r.getCentre();
    const float outer = r.getWidth() * 0.5f, inner = outer * 0.72f;
    juce::Path gear;
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i)
    {
        // Sixteen steps of 22.5 degrees alternate between the outer and the inner radius, which
        // makes eight teeth. Each step adds two points, both pulled in by 0.05 radians, so the
        // line to the next step slants and the teeth get sloping flanks. In a 32 pixel icon the
        // radii are 16 and 11.5.
        const float a0 = juce::MathConstants<float>::twoPi * (float) i / (float) (teeth * 2);
        const float a1 = juce::MathConstants<float>::twoPi * (float) (i + 1) / (float) (teeth * 2);
        const float rad = (i % 2 == 0) ? outer : inner;
        const auto p0 = centre.getPointOnCircumference (rad, a0 + 0.05f);
        const auto p1 = centre.getPointOnCircumference (rad, a1 - 0.05f);
        if (i == 0)
            gear.startNewSubPath (p0);
        else
            gear.lineTo (p0);
        gear.lineTo (p1);
    }
    gear.closeSubPath();
    gear.addEllipse (centre.x - outer * 0.32f, centre.y - outer * 0.32f, outer * 0.64f, outer * 0.64f);
    // Even-odd filling turns the inner circle into a hole whichever way the two outlines run; the
    // plate shows through it.
    gear.setUsingNonZeroWinding (false);
    g.setColour (c);
    g.fillPath (gear);
}

void sidePanelIcon (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour c, bool)
{
    g.setColour (c);
    g.drawRoundedRectangle (r.reduced (1.0f), 3.0f, 2.5f);
    // The filled part is the left 35 percent, about 11 pixels of 32.
    g.fillRect (r.getX() + 1.0f, r.getY() + 1.0f, r.getWidth() * 0.35f, r.getHeight() - 2.0f);
}

void bottomPanelIcon (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour c, bool)
{
    g.setColour (c);
    g.drawRoundedRectangle (r.reduced (1.0f), 3.0f, 2.5f);
    // The height is needed twice: once to place the top edge up from the bottom, once as the size.
    const float h = r.getHeight() * 0.35f;
    g.fillRect (r.getX() + 1.0f, r.getBottom() - 1.0f - h, r.getWidth() - 2.0f, h);
}

void recordIcon (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour, bool on)
{
    // The two states differ in shape: a red button with a glint when off, two upright bars when
    // on. The colour argument is ignored.
    if (! on)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffff5a4a), r.getX(), r.getY(), juce::Colour (0xffb01a10),
                                                 r.getRight(), r.getBottom(), false));
        g.fillEllipse (r.reduced (2.0f));
        g.setColour (juce::Colours::white.withAlpha (0.3f));
        g.fillEllipse (r.getX() + 7.0f, r.getY() + 5.0f, 9.0f, 6.0f);
        return;
    }
    g.setColour (juce::Colour (0xffe8e8e8));
    // At width 32 each bar is about 9 pixels wide and 5 from its side, which leaves a gap of
    // nearly 4 in the middle.
    const float w = r.getWidth() * 0.28f;
    g.fillRoundedRectangle (r.getX() + r.getWidth() * 0.16f, r.getY() + 2.0f, w, r.getHeight() - 4.0f, 2.0f);
    g.fillRoundedRectangle (r.getRight() - r.getWidth() * 0.16f - w, r.getY() + 2.0f, w, r.getHeight() - 4.0f, 2.0f);
}

void lampIcon (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour, bool on)
{
    const auto lamp = r.reduced (4.0f);
    const auto colour = on ? highlight : juce::Colour (0xff5a5a5a);
    if (on)
    {
        // The glow goes down before the lamp so that the lamp covers its centre. It reaches 4
        // pixels beyond the icon area and still fits on the 60 pixel plate.
        g.setColour (highlight.withAlpha (0.25f));
        g.fillEllipse (r.expanded (4.0f));
    }
    g.setGradientFill (juce::ColourGradient (colour.brighter (0.6f), lamp.getX(), lamp.getY(), colour.darker (0.5f),
                                             lamp.getRight(), lamp.getBottom(), false));
    g.fillEllipse (lamp);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawEllipse (lamp, 1.5f);
}

juce::Image logo()
{
    juce::Image image (juce::Image::ARGB, 256, 58, true);
    juce::Graphics g (image);
    // Emblem: four squares, one lit.
    for (int i = 0; i < 4; ++i)
    {
        // The remainder gives the column and the integer quotient the row, so square 1, the lit
        // one, is at the top right (30, 6). A pitch of 24 with 21 pixel squares leaves gaps of 3.
        const float x = 6.0f + (float) (i % 2) * 24.0f, y = 6.0f + (float) (i / 2) * 24.0f;
        g.setColour (i == 1 ? highlight : juce::Colour (0xffd2d2d2));
        g.fillRoundedRectangle (x, y, 21.0f, 21.0f, 4.0f);
    }
    g.setColour (juce::Colour (0xffe8e8e8));
    g.setFont (juce::Font (40.0f, juce::Font::bold));
    g.drawText ("QUADREL", 62, 4, 192, 50, juce::Justification::centredLeft);
    return image;
}

/** A width x height box: a plate a pixel inside its edges, lit from 0xff3a3a3a
    down to bottom, and a symbol drawn in icon grey. */
juce::Image symbolBox (int width, int height, float corner, juce::Colour bottom,
                       const std::function<void (juce::Graphics&)>& symbol)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    drawPlate (g, { 1.0f, 1.0f, (float) width - 2.0f, (float) height - 2.0f }, corner, juce::Colour (0xff3a3a3a), bottom);
    // Set after the plate, which changes the colour, so a symbol can draw without choosing one.
    g.setColour (iconGrey);
    symbol (g);
    return image;
}

/** The note (tempo) or speaker (volume) symbol of a caption box. */
void captionSymbol (juce::Graphics& g, bool note)
{
    // The coordinates are absolute and fit the 64 pixel height of a caption box; another height
    // needs new numbers.
    if (note)
    {
        g.fillEllipse (14.0f, 36.0f, 18.0f, 13.0f);
        g.fillRect (29.0f, 12.0f, 3.0f, 30.0f);
        juce::Path flag;
        flag.startNewSubPath (32.0f, 12.0f);
        // The first curve swings out from the top of the stem to the tip at (40, 32), the second
        // returns to the stem 8 pixels below the start, which gives the flag its thickness.
        flag.cubicTo (40.0f, 18.0f, 46.0f, 22.0f, 40.0f, 32.0f);
        flag.cubicTo (42.0f, 24.0f, 36.0f, 21.0f, 32.0f, 20.0f);
        flag.closeSubPath();
        g.fillPath (flag);
    }
    else
    {
        juce::Path speaker;
        speaker.startNewSubPath (12.0f, 25.0f);
        speaker.lineTo (20.0f, 25.0f);
        speaker.lineTo (30.0f, 15.0f);
        speaker.lineTo (30.0f, 49.0f);
        speaker.lineTo (20.0f, 39.0f);
        speaker.lineTo (12.0f, 39.0f);
        speaker.closeSubPath();
        g.fillPath (speaker);
        for (int i = 0; i < 2; ++i)
        {
            juce::Path wave;
            // Arcs of radius 8 and 15 around the speaker's mouth. JUCE measures angles clockwise
            // from the top, so 0.6 to 2.55 radians is centred close to a quarter turn and opens to
            // the right.
            const float rad = 8.0f + 7.0f * (float) i;
            wave.addCentredArc (30.0f, 32.0f, rad, rad, 0.0f, 0.6f, 2.55f, true);
            g.strokePath (wave, juce::PathStrokeType (2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
    }
}

/** A 180 x 64 caption box with a symbol at its left end. */
juce::Image caption (bool note)
{
    return symbolBox (180, 64, 8.0f, juce::Colour (0xff262626), [note] (juce::Graphics& g) { captionSymbol (g, note); });
}

juce::Image infoIcon()
{
    juce::Image image (juce::Image::ARGB, 32, 32, true);
    juce::Graphics g (image);
    g.setColour (iconGrey);
    g.drawRoundedRectangle (2.0f, 2.0f, 28.0f, 28.0f, 6.0f, 2.0f);
    // The dot and the stem below it form the letter i.
    g.fillEllipse (14.0f, 7.0f, 4.5f, 4.5f);
    g.fillRoundedRectangle (14.2f, 13.5f, 4.0f, 12.0f, 1.5f);
    return image;
}

/** A two-frame field of width x (2 x frameHeight): a dark inset with a lit right-hand end. */
juce::Image field (int width, int frameHeight, bool arrow)
{
    return twoFrames (width, frameHeight, [&] (juce::Graphics& g, int frame)
    {
        const float y = (float) (frame * frameHeight);
        const float h = (float) frameHeight;
        const juce::Rectangle<float> area (2.0f, y + 2.0f, (float) width - 4.0f, h - 4.0f);
        // The corner, cap and mark scale with the frame height: at 100 they are 18, 120 and a
        // half-width of 16.
        const float corner = h * 0.18f;
        drawPlate (g, area, corner, frame == 0 ? juce::Colour (0xff333333) : juce::Colour (0xff262626),
                   frame == 0 ? juce::Colour (0xff262626) : juce::Colour (0xff1a1a1a));
        // The right-hand end: a lighter cap that holds the arrow.
        const float capWidth = h * 1.2f;
        juce::Path cap;
        // The four flags round just the right-hand corners, so the cap follows the plate's edge
        // there and meets the field with a straight side.
        cap.addRoundedRectangle (area.getRight() - capWidth, area.getY(), capWidth, area.getHeight(), corner, corner,
                                 false, true, false, true);
        g.setColour (frame == 0 ? juce::Colour (0xff555555) : juce::Colour (0xff00b0ec).withAlpha (0.8f));
        g.fillPath (cap);
        const float cx = area.getRight() - capWidth * 0.5f, cy = area.getCentreY();
        const float s = h * 0.16f;
        juce::Path mark;
        // An arrow pointing down or a row of three dots. With s at 16 the triangle is 32 wide, and
        // the dots are 8 across with centres 14.4 apart.
        if (arrow)
            mark.addTriangle (cx - s, cy - s * 0.5f, cx + s, cy - s * 0.5f, cx, cy + s * 0.7f);
        else
            for (int i = -1; i <= 1; ++i)
                mark.addEllipse (cx + (float) i * s * 0.9f - s * 0.25f, cy - s * 0.25f, s * 0.5f, s * 0.5f);
        g.setColour (juce::Colour (0xffe8e8e8));
        g.fillPath (mark);
    });
}

juce::Image checkBox()
{
    return twoFrames (28, 28, [] (juce::Graphics& g, int frame)
    {
        // Frame 1 starts 28 pixels lower, which puts its box at y 30 to 54.
        const juce::Rectangle<float> box (2.0f, 2.0f + 28.0f * (float) frame, 24.0f, 24.0f);
        g.setColour (frame == 1 ? highlight : juce::Colour (0xff2a2a2a));
        g.fillRoundedRectangle (box, 4.0f);
        g.setColour (frame == 1 ? highlight.brighter (0.3f) : juce::Colour (0xff6a6a6a));
        g.drawRoundedRectangle (box.reduced (1.0f), 4.0f, 2.0f);
        if (frame == 1)
        {
            juce::Path tick;
            // The tick is placed relative to the box, so it follows the frame offset: from (5, 12)
            // down to (10, 18) and up to (19, 6) inside the 24 pixel square.
            tick.startNewSubPath (box.getX() + 5.0f, box.getCentreY());
            tick.lineTo (box.getX() + 10.0f, box.getBottom() - 6.0f);
            tick.lineTo (box.getRight() - 5.0f, box.getY() + 6.0f);
            g.setColour (juce::Colours::white);
            g.strokePath (tick, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
    });
}

/** The octave or velocity-steps symbol of a value box. */
void valueSymbol (juce::Graphics& g, bool octave)
{
    if (octave)
    {
        g.setFont (juce::Font (22.0f, juce::Font::bold));
        g.drawText ("OCT", 10, 4, 60, 24, juce::Justification::centredLeft);
    }
    else
    {
        // The top rises by as much as the height grows, so the five bars share a base line at y
        // 30: the first spans 26 to 30, the last 10 to 30.
        for (int i = 0; i < 5; ++i)
            g.fillRect (12.0f + (float) i * 8.0f, 26.0f - (float) i * 4.0f, 5.0f, 4.0f + (float) i * 4.0f);
    }
}

/** A 194 x 86 value-box background with its symbol at the left. */
juce::Image valueBackground (bool octave)
{
    return symbolBox (194, 86, 10.0f, juce::Colour (0xff242424), [octave] (juce::Graphics& g) { valueSymbol (g, octave); });
}

juce::Image sustainPedal()
{
    return twoFrames (88, 68, [] (juce::Graphics& g, int frame)
    {
        const bool on = frame == 1;
        // The 3 pixel margin repeats in each 68 pixel frame: the plates span y 3 to 65 and 71 to
        // 133.
        const juce::Rectangle<float> cell (3.0f, 3.0f + 68.0f * (float) frame, 82.0f, 62.0f);
        drawPlate (g, cell, 8.0f, on ? juce::Colour (0xff1e3e4e) : juce::Colour (0xff4a4a4a),
                   on ? juce::Colour (0xff10202a) : juce::Colour (0xff2c2c2c));
        g.setColour (on ? highlight : juce::Colour (0xffd2d2d2));
        g.setFont (juce::Font (24.0f, juce::Font::bold));
        g.drawText ("Tab", cell.toNearestInt(), juce::Justification::centred);
    });
}

/** A 66 x 136 key strip: white keys mid grey turning light grey, upper keys dark turning near black. */
juce::Image keyStrip (const juce::String& text, bool upper)
{
    return twoFrames (66, 68, [&] (juce::Graphics& g, int frame)
    {
        const bool down = frame == 1;
        const juce::Rectangle<float> cell (2.0f, 2.0f + 68.0f * (float) frame, 62.0f, 64.0f);
        const auto top = upper ? (down ? juce::Colour (0xff101010) : juce::Colour (0xff3a3a3a))
                               : (down ? juce::Colour (0xffd8d8d8) : juce::Colour (0xff8c8c8c));
        // The lower shade is derived from the upper one, so the four combinations of key row and
        // state need just one colour each.
        drawPlate (g, cell, 7.0f, top, top.darker (0.35f));
        g.setColour (upper ? juce::Colour (0xffd2d2d2) : juce::Colour (0xff1e1e1e));
        g.setFont (juce::Font (22.0f, juce::Font::bold));
        g.drawText (text, cell.toNearestInt(), juce::Justification::centred);
    });
}

juce::Image keyGap()
{
    // One frame of 66 x 68, the size of a single frame of a key strip and with the same plate
    // outline, but flat and without a pressed state.
    juce::Image image (juce::Image::ARGB, 66, 68, true);
    juce::Graphics g (image);
    g.setColour (juce::Colour (0xff262626));
    g.fillRoundedRectangle (2.0f, 2.0f, 62.0f, 64.0f, 7.0f);
    return image;
}
} // namespace

// Draws every picture afresh on each call. The fixed list comes first, then the white keys and the
// upper keys in the order of their arrays.
std::vector<Picture> drawHostPictures()
{
    std::vector<Picture> pictures = {
        { "logo_png", logo() },
        { "tempo_caption_png", caption (true) },
        { "volume_caption_png", caption (false) },
        { "tab_plugins_png", buttonStrip (listIcon) },
        { "tab_settings_png", buttonStrip (gearIcon) },
        { "browser_toggle_png", buttonStrip (sidePanelIcon) },
        { "keyboard_toggle_png", buttonStrip (bottomPanelIcon) },
        { "record_png", buttonStrip (recordIcon) },
        { "input_toggle_png", buttonStrip (lampIcon) },
        { "info_icon_png", infoIcon() },
        { "combo_png", field (940, 100, true) },
        { "plugins_path_png", field (1000, 100, false) },
        { "check_png", checkBox() },
        { "octave_bg_png", valueBackground (true) },
        { "velocity_bg_png", valueBackground (false) },
        { "sustain_png", sustainPedal() },
        { "key_gap_png", keyGap() },
    };

    // The computer keyboard's rows: white keys (lower row) and the upper row.
    const char* whiteKeys[] = { "A", "S", "D", "F", "G", "H", "J", "K", "L", ";", "'" };
    const char* upperKeys[] = { "W", "E", "T", "Y", "U", "O", "P", "[", "]" };
    static std::vector<juce::String> names; // keeps the identifier texts alive
    // The pointers from toRawUTF8() refer to text held by these strings, so a further call ends
    // the hold that names had on the earlier texts.
    names.clear();
    // The character code in hex keeps punctuation out of the identifiers: "A" becomes key_41_png
    // and ";" becomes key_3b_png. The cast to unsigned char keeps the code from turning negative.
    for (auto* k : whiteKeys)
        names.push_back ("key_" + juce::String::toHexString ((int) (unsigned char) k[0]) + "_png");
    for (auto* k : upperKeys)
        names.push_back ("key_" + juce::String::toHexString ((int) (unsigned char) k[0]) + "_png");
    // One index runs through both loops, so they must visit the keys in the order the names were
    // added: 0 to 10 for the white keys, 11 to 19 for the upper ones.
    size_t n = 0;
    for (auto* k : whiteKeys)
        pictures.push_back ({ names[n++].toRawUTF8(), keyStrip (k, false) });
    for (auto* k : upperKeys)
        pictures.push_back ({ names[n++].toRawUTF8(), keyStrip (k, true) });
    return pictures;
}
} // namespace quadrel::artwork
