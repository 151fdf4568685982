/*
 * Painter calls become entries in ops, in call order. A stack of states holds the origin, clip,
 * colour and font; setters change its top entry, and add copies origin, colour and font from there
 * into each new operation. The clip only answers queries: an operation wholly outside it is still
 * recorded, so a test sees culling only when the painter itself skips the call.
 */
#pragma once

#include "QNCanvas.h"

#include <string>
#include <vector>

/** A canvas that records what a painter draws instead of drawing it: each
    operation with the colour and font in force, in the canvas's coordinates
    (the origin applied). The clip starts as clipArea and follows
    reduceClipRegion and the saved states, so painters cull as they would on
    screen. */
class RecordingCanvas : public QNCanvas
{
public:
    enum class Kind
    {
        fillRect, drawRect, fillRoundedRect, drawRoundedRect, fillEllipse, drawEllipse, line, dashedLine, arc,
        fillPath, strokePath, image, text
    };

    /* Fields that a kind of operation does not use keep their defaults. Lines leave area empty and
       fill line instead; images keep only their pixel size. */
    struct Op
    {
        Kind kind = Kind::fillRect;
        juce::Rectangle<float> area;
        juce::Line<float> line;
        juce::Colour colour;
        juce::String fontName;
        float fontHeight = 0.0f;
        float thickness = 0.0f;
        float corner = 0.0f;
        juce::String text;
        juce::Justification justification { juce::Justification::left };
        bool ellipsis = false;
        int imageWidth = 0, imageHeight = 0;
        std::vector<float> dashes;
        float fromRadians = 0.0f, toRadians = 0.0f;
    };

    explicit RecordingCanvas (juce::Rectangle<int> clipArea = { -100000, -100000, 1000000, 1000000 })
    {
        /* This bottom state must exist before any drawing call, because every setter and add read
           the top of the stack. */
        states.push_back ({ {}, clipArea, juce::Colours::black, juce::Font() });
    }

    std::vector<Op> ops;

    /** The operations of a kind. */
    std::vector<Op> of (Kind kind) const
    {
        std::vector<Op> out;
        for (const auto& op : ops)
            if (op.kind == kind)
                out.push_back (op);
        return out;
    }

    /** The text operations whose text equals text. */
    std::vector<Op> texts (const juce::String& text) const
    {
        std::vector<Op> out;
        for (const auto& op : ops)
            if (op.kind == Kind::text && op.text == text)
                out.push_back (op);
        return out;
    }

    void saveState() override { states.push_back (states.back()); }
    void restoreState() override
    {
        /* The bottom state is never popped, so an unmatched restore changes nothing and the stack
           cannot become empty. */
        if (states.size() > 1)
            states.pop_back();
    }
    void setOrigin (juce::Point<int> offset) override
    {
        auto& s = states.back();
        s.origin += offset;
        /* The clip is held relative to the current origin, so it moves the opposite way. With clip
           (0, 0, 100, 50), an offset of (10, 20) gives clip (-10, -20, 100, 50), and a rectangle
           drawn at (0, 0) is recorded at (10, 20). */
        s.clip = s.clip.translated (-offset.x, -offset.y);
    }
    bool reduceClipRegion (juce::Rectangle<int> area) override
    {
        auto& s = states.back();
        s.clip = s.clip.getIntersection (area);
        /* False tells the painter that nothing of the area remains visible; the empty clip stays
           in force until the state is restored. */
        return ! s.clip.isEmpty();
    }
    juce::Rectangle<int> getClipBounds() const override { return states.back().clip; }

    void setColour (juce::Colour colour) override { states.back().colour = colour; }
    void setFont (const juce::Font& font) override { states.back().font = font; }

    void fillRect (juce::Rectangle<float> a) override { add (Kind::fillRect, a); }
    void drawRect (juce::Rectangle<float> a, float t) override { add (Kind::drawRect, a).thickness = t; }
    void fillRoundedRectangle (juce::Rectangle<float> a, float c) override { add (Kind::fillRoundedRect, a).corner = c; }
    void drawRoundedRectangle (juce::Rectangle<float> a, float c, float t) override
    {
        auto& op = add (Kind::drawRoundedRect, a);
        op.corner = c;
        op.thickness = t;
    }
    void fillEllipse (juce::Rectangle<float> a) override { add (Kind::fillEllipse, a); }
    void drawEllipse (juce::Rectangle<float> a, float t) override { add (Kind::drawEllipse, a).thickness = t; }
    void drawLine (juce::Line<float> l, float t) override
    {
        auto& op = add (Kind::line, {});
        op.line = moved (l);
        op.thickness = t;
    }
    void drawDashedLine (juce::Line<float> l, const float* d, int n, float t) override
    {
        auto& op = add (Kind::dashedLine, {});
        op.line = moved (l);
        op.thickness = t;
        /* The dash lengths are copied, as the caller's array may be gone when the test reads the
           operation. */
        op.dashes.assign (d, d + n);
    }
    void drawArc (juce::Rectangle<float> a, float from, float to, float t) override
    {
        auto& op = add (Kind::arc, a);
        op.fromRadians = from;
        op.toRadians = to;
        op.thickness = t;
    }
    /* Only the bounding box of a path is kept, so two shapes with equal bounds record alike. For
       strokes the box is that of the path itself, without the line thickness. */
    void fillPath (const juce::Path& p) override { add (Kind::fillPath, p.getBounds()); }
    void strokePath (const juce::Path& p, float t) override { add (Kind::strokePath, p.getBounds()).thickness = t; }
    void drawImage (const juce::Image& image, juce::Rectangle<float> target) override
    {
        auto& op = add (Kind::image, target);
        op.imageWidth = image.getWidth();
        op.imageHeight = image.getHeight();
    }
    void drawText (const juce::String& text, juce::Rectangle<float> a, juce::Justification j, bool ellipsis) override
    {
        auto& op = add (Kind::text, a);
        op.text = text;
        op.justification = j;
        op.ellipsis = ellipsis;
    }

private:
    struct State
    {
        juce::Point<int> origin;
        juce::Rectangle<int> clip;
        juce::Colour colour;
        juce::Font font;
    };

    /* The returned reference lets the caller fill in the remaining fields. Use it at once: the
       next add may reallocate ops and leave it dangling. */
    Op& add (Kind kind, juce::Rectangle<float> area)
    {
        const auto& s = states.back();
        Op op;
        op.kind = kind;
        op.area = area + s.origin.toFloat();
        op.colour = s.colour;
        op.fontName = s.font.getTypefaceName();
        op.fontHeight = s.font.getHeight();
        ops.push_back (op);
        return ops.back();
    }

    juce::Line<float> moved (juce::Line<float> l) const
    {
        const auto o = states.back().origin.toFloat();
        return { l.getStart() + o, l.getEnd() + o };
    }

    std::vector<State> states;
};
