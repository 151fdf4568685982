#include "ImageArt.h"

// The settings window: its title icon and the six page tabs. A tab is an
// embossed glyph, grey on a light plate when off and white on a blue plate
// when on.

namespace
{
using juce::Colour;
using juce::Graphics;
using juce::Rectangle;

const Colour blue (0xff00a0e0);
const Colour deepBlue (0xff0078b8);
const Colour grey (0xff5c5c5c);

void tabPlate (Graphics& g, Rectangle<float> r, bool on)
{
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
    g.drawLine (r.getX() + 4.0f, r.getY() + 1.0f, r.getRight() - 4.0f, r.getY() + 1.0f, 1.0f);
    g.setColour (on ? deepBlue.darker (0.3f) : Colour (0xffb4b4b4));
    g.drawRoundedRectangle (r, 4.0f, 1.0f);
}

void glyph (Graphics& g, const juce::Path& p, bool on)
{
    g.setColour (on ? juce::Colours::black.withAlpha (0.35f) : juce::Colours::white.withAlpha (0.9f));
    g.fillPath (p, juce::AffineTransform::translation (0.0f, 1.0f));
    g.setColour (on ? juce::Colours::white : grey);
    g.fillPath (p);
}

juce::Path stroked (const juce::Path& p, float width)
{
    juce::Path out;
    juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (out, p);
    return out;
}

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
        const auto pt0 = c.getPointOnCircumference (rad, a0), pt1 = c.getPointOnCircumference (rad, a1);
        if (i == 0)
            p.startNewSubPath (pt0);
        else
            p.lineTo (pt0);
        p.lineTo (pt1);
    }
    p.closeSubPath();
    p.addEllipse (Rectangle<float> (outer * 0.7f, outer * 0.7f).withCentre (c));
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
    ring.addRectangle (Rectangle<float> (3.0f, 1.6f).withCentre ({ c.x, r.getBottom() - 1.6f }));
    return ring;
}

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

juce::Path notes (Rectangle<float> r)
{
    juce::Path p;
    const float w = r.getWidth();
    p.addEllipse (r.getX(), r.getBottom() - w * 0.3f, w * 0.38f, w * 0.28f);
    p.addEllipse (r.getX() + w * 0.58f, r.getBottom() - w * 0.42f, w * 0.38f, w * 0.28f);
    p.addRectangle (r.getX() + w * 0.3f, r.getY() + w * 0.12f, 1.6f, r.getHeight() - w * 0.3f);
    p.addRectangle (r.getX() + w * 0.88f, r.getY(), 1.6f, r.getHeight() - w * 0.42f);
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
    p.addRoundedRectangle (Rectangle<float> (2.2f, r.getHeight() * 0.38f).withCentre ({ c.x, c.y + r.getHeight() * 0.14f }), 0.8f);
    return p;
}

ImageArtFunction tab (std::function<juce::Path (Rectangle<float>)> shape)
{
    return [shape] (Graphics& g, Rectangle<float> r, int frame, int) {
        tabPlate (g, r, frame == 1);
        glyph (g, shape (r.reduced (6.5f)), frame == 1);
    };
}
} // namespace

void addSettingsArt (std::map<juce::String, ImageArtFunction>& m)
{
    m["settings-title"] = [] (Graphics& g, Rectangle<float> r, int, int) {
        auto body = r.reduced (1.5f);
        g.setColour (juce::Colours::black.withAlpha (0.2f));
        g.fillEllipse (body.translated (0.0f, 1.0f));
        g.setGradientFill (juce::ColourGradient (Colour (0xff38bdf0), 0.0f, body.getY(), deepBlue, 0.0f, body.getBottom(), false));
        g.fillEllipse (body);
        g.setColour (juce::Colours::white);
        g.fillPath (gear (body.reduced (5.0f)));
    };
    m["settings-tab-system"] = tab (gear);
    m["settings-tab-midi"] = tab (midiSocket);
    m["settings-tab-sample"] = tab (wave);
    m["settings-tab-riffer"] = tab (notes);
    m["settings-tab-display"] = tab (monitor);
    m["settings-tab-about"] = tab (infoGlyph);
}
