// The strummer page's pictures: the chord map's neck and the pattern grid's
// beat line.

#include "ImageArt.h"

namespace
{
using juce::Colour;
using juce::Graphics;
using juce::Rectangle;

/** A rosewood neck with a bone nut, nickel frets, pearl inlays and wound and
    plain strings; strings lie every `spacing` pixels from y = 0.5, frets on the
    right edge of each 20-pixel cell (the open-string cell ends at the nut). */
void chordNeck (Graphics& g, Rectangle<float> r, int strings, float spacing)
{
    const float w = r.getWidth(), h = r.getHeight();
    const float nutX = 20.0f, nutW = 3.0f;

    // Headstock end: dark lacquer behind the open-string cell.
    g.setGradientFill (juce::ColourGradient (Colour (0xff2a2522), 0.0f, 0.0f, Colour (0xff15120f), 0.0f, h, false));
    g.fillRect (Rectangle<float> (0.0f, 0.0f, nutX, h));

    // Fingerboard: rosewood with a soft grain and light from above.
    auto board = Rectangle<float> (nutX, 0.0f, w - nutX, h);
    g.setGradientFill (juce::ColourGradient (Colour (0xff5a3a26), 0.0f, 0.0f, Colour (0xff2e1c12), 0.0f, h, false));
    g.fillRect (board);
    juce::Random grain (568);
    for (int i = 0; i < 70; ++i)
    {
        const float y = grain.nextFloat() * h;
        g.setColour (Colour (0xff1e120b).withAlpha (0.12f + 0.18f * grain.nextFloat()));
        g.drawLine (nutX, y, w, y + (grain.nextFloat() - 0.5f) * 3.0f, 0.6f);
    }

    // Inlays at 3, 5, 7, 9, 12 (double), 15, 17, 19, 21, 24 (double).
    const auto cellCentre = [] (int fret) { return fret == 1 ? 31.0f : 42.0f + (float) (fret - 2) * 20.0f + 10.0f; };
    const auto inlay = [&] (float cx, float cy) {
        g.setGradientFill (juce::ColourGradient (Colour (0xfff4efe4), cx - 2.0f, cy - 2.0f, Colour (0xffb9b2a4), cx + 3.0f, cy + 3.0f, true));
        g.fillEllipse (cx - 3.0f, cy - 3.0f, 6.0f, 6.0f);
    };
    for (int fret : { 3, 5, 7, 9, 15, 17, 19, 21 })
        inlay (cellCentre (fret), h * 0.5f);
    for (int fret : { 12, 24 })
    {
        inlay (cellCentre (fret), h * 0.27f);
        inlay (cellCentre (fret), h * 0.73f);
    }

    // Frets: nickel wire with a highlight.
    for (int f = 1; f <= 24; ++f)
    {
        const float x = f == 1 ? 42.0f : 42.0f + (float) (f - 1) * 20.0f;
        if (x >= w - 1.0f)
            break;
        g.setColour (Colour (0xff6d6a66));
        g.fillRect (x - 1.0f, 0.0f, 2.0f, h);
        g.setColour (Colour (0xffe3e1dc));
        g.fillRect (x - 1.0f, 0.0f, 1.0f, h);
    }

    // Nut: bone.
    g.setGradientFill (juce::ColourGradient (Colour (0xfff2ead8), nutX, 0.0f, Colour (0xffb8ad95), nutX + nutW, 0.0f, false));
    g.fillRect (nutX, 0.0f, nutW, h);

    // Strings: the lowest at the bottom; wound strings darker and thicker.
    for (int s = 0; s < strings; ++s)
    {
        const float y = 0.5f + spacing * (float) (strings - 1 - s);
        const float thick = juce::jmap ((float) s, 0.0f, (float) juce::jmax (1, strings - 1), 1.8f, 0.8f);
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillRect (0.0f, y + 0.6f, w, thick);
        g.setColour (s < 3 ? Colour (0xffc9b58a) : Colour (0xffe6e6e6));
        g.fillRect (0.0f, y - thick * 0.5f, w, thick);
    }

    // Edge binding.
    g.setColour (Colour (0xff0c0907));
    g.drawRect (r, 1.0f);
}
/** An engraved caption: a dark shadow under light text. */
void caption (Graphics& g, const juce::String& text, Rectangle<float> r, float size, juce::Justification j = juce::Justification::centred)
{
    g.setFont (juce::Font ("DejaVu Sans Condensed", size, juce::Font::bold));
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawText (text, r.translated (0.0f, 1.0f), j, false);
    g.setColour (Colour (0xffc9ced6));
    g.drawText (text, r, j, false);
}

/** A recessed well with a soft inner shadow and a lit lower edge. */
void well (Graphics& g, Rectangle<float> r, float corner)
{
    g.setGradientFill (juce::ColourGradient (Colour (0xff0d0f12), 0.0f, r.getY(), Colour (0xff1b1e23), 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, corner);
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.drawRoundedRectangle (r, corner, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    g.drawHorizontalLine ((int) r.getBottom(), r.getX() + corner, r.getRight() - corner);
}

/** The strummer page: brushed dark panel, three sections with their captions,
    wells for the chord map, chord slots, pattern grid and readouts. */
void strumPage (Graphics& g, Rectangle<float> r)
{
    g.setGradientFill (juce::ColourGradient (Colour (0xff33373d), 0.0f, 0.0f, Colour (0xff1f2226), 0.0f, r.getHeight(), false));
    g.fillRect (r);
    juce::Random brush (585);
    for (int y = 0; y < (int) r.getHeight(); ++y)
    {
        g.setColour (juce::Colours::white.withAlpha (0.012f + 0.02f * brush.nextFloat()));
        g.drawHorizontalLine (y, 0.0f, r.getWidth());
    }

    // Section plates with bevels.
    const Rectangle<float> sections[] = { { 8, 8, 290, 276 }, { 304, 8, 318, 276 }, { 628, 8, 614, 276 } };
    for (auto s : sections)
    {
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.drawRoundedRectangle (s.translated (0.0f, 1.0f), 6.0f, 1.5f);
        g.setColour (juce::Colours::white.withAlpha (0.10f));
        g.drawRoundedRectangle (s, 6.0f, 1.0f);
    }
    caption (g, "STRUM", { 8, 10, 290, 16 }, 12.0f);
    caption (g, "CHORDS", { 304, 0, 318, 15 }, 11.0f);
    caption (g, "PATTERN", { 628, 8, 330, 16 }, 12.0f);

    // Knob captions of the strum settings.
    const struct { const char* text; float x, y; } knobCaptions[] = {
        { "Strum Time", 30, 40 }, { "Body / Mute", 126, 40 }, { "Noise Vol", 222, 40 },
        { "Hum All", 30, 149 }, { "Hum Each", 126, 149 }, { "Hum Vel", 222, 149 },
    };
    for (auto c : knobCaptions)
        caption (g, c.text, { c.x, c.y, 74, 14 }, 11.0f);
    caption (g, "Mode", { 96, 98, 38, 12 }, 9.0f);
    caption (g, "ADSR", { 192, 98, 38, 12 }, 9.0f);
    caption (g, "Strum On", { 60, 262, 70, 16 }, 11.0f, juce::Justification::centredLeft);

    // Chord section: map well, slot well, bottom bar.
    well (g, { 311, 15, 305, 80 }, 3.0f);
    well (g, { 311, 108, 305, 140 }, 4.0f);
    caption (g, "Mode", { 342, 262, 60, 16 }, 10.0f, juce::Justification::centredLeft);

    // Pattern section: grid well with row bands, readout well, slot and knob captions.
    auto grid = Rectangle<float> (632, 24, 322, 228);
    well (g, grid, 4.0f);
    for (int row = 0; row < 14; ++row)
    {
        g.setColour ((row < 8 ? Colour (0xff2a3442) : Colour (0xff2c3a2e)).withAlpha (row % 2 == 0 ? 0.55f : 0.35f));
        g.fillRect (652.0f, 26.0f + 16.0f * (float) row, 288.0f, 16.0f);
    }
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    for (int step = 0; step <= 16; ++step)
        g.drawVerticalLine (652 + 18 * step, 26.0f, 250.0f);
    well (g, { 962, 26, 134, 104 }, 4.0f);
    caption (g, "Patterns", { 1101, 28, 119, 16 }, 11.0f);
    caption (g, "Swing", { 954, 149, 74, 14 }, 11.0f);
    caption (g, "Quantize", { 1050, 149, 74, 14 }, 11.0f);
    caption (g, "Time Sig", { 1146, 149, 74, 14 }, 11.0f);
    caption (g, "BPM", { 985, 244, 60, 12 }, 9.0f);
    caption (g, "Vel", { 1154, 244, 60, 12 }, 9.0f);
}
} // namespace

void addStrumPageArt (std::map<juce::String, ImageArtFunction>& m)
{
    m["chord-neck-6"] = [] (Graphics& g, Rectangle<float> r, int, int) { chordNeck (g, r, 6, 12.0f); };
    m["chord-neck-5"] = [] (Graphics& g, Rectangle<float> r, int, int) { chordNeck (g, r, 5, 15.0f); };
    m["chord-neck-4"] = [] (Graphics& g, Rectangle<float> r, int, int) { chordNeck (g, r, 4, 17.0f); };
    m["strum-page"] = [] (Graphics& g, Rectangle<float> r, int, int) { strumPage (g, r); };
    m["strum-beat-line"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        g.setGradientFill (juce::ColourGradient (Colour (0x30ffffff), 0.0f, 0.0f, Colour (0x30ffffff), 0.0f, r.getHeight(), false));
        g.fillRect (r);
        for (float y = 0.0f; y < r.getHeight(); y += 4.0f)
        {
            g.setColour (Colour (0xb0d8dde6));
            g.fillRect (0.0f, y, 1.0f, 2.0f);
        }
    };
}
