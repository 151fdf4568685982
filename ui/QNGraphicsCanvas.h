/*
 * Lets drawing code written against QNCanvas paint into a real juce::Graphics. The object keeps no
 * drawing state of its own, so what is set through the canvas and what is set directly on
 * getGraphics() affect each other.
 */
#pragma once

#include "QNCanvas.h"

/** The canvas that paints: every operation goes to a juce::Graphics.
    Threading: as the Graphics it wraps (the message thread's paint). */
class QNGraphicsCanvas : public QNCanvas
{
public:
    /** Draws into g (kept, not owned) for the canvas's lifetime. */
    explicit QNGraphicsCanvas (juce::Graphics& g) noexcept : graphics (g) {}

    /* Each saveState needs its restoreState: the pair brackets changes of origin, clip, colour and
       font, which otherwise carry over into later drawing. */
    void saveState() override;
    void restoreState() override;
    void setOrigin (juce::Point<int> offset) override;
    /* Returns false when nothing is left of the clip region, so a caller can skip drawing that
       would not show. */
    bool reduceClipRegion (juce::Rectangle<int> area) override;
    juce::Rectangle<int> getClipBounds() const override;

    void setColour (juce::Colour colour) override;
    void setFont (const juce::Font& font) override;

    void fillRect (juce::Rectangle<float> area) override;
    void drawRect (juce::Rectangle<float> area, float thickness) override;
    void fillRoundedRectangle (juce::Rectangle<float> area, float cornerSize) override;
    void drawRoundedRectangle (juce::Rectangle<float> area, float cornerSize, float thickness) override;
    void fillEllipse (juce::Rectangle<float> area) override;
    void drawEllipse (juce::Rectangle<float> area, float thickness) override;
    void drawLine (juce::Line<float> line, float thickness) override;
    void drawDashedLine (juce::Line<float> line, const float* dashLengths, int numDashLengths, float thickness) override;
    void drawArc (juce::Rectangle<float> ellipseArea, float fromRadians, float toRadians, float thickness) override;
    void fillPath (const juce::Path& path) override;
    void strokePath (const juce::Path& path, float thickness) override;
    void drawImage (const juce::Image& image, juce::Rectangle<float> target) override;
    void drawText (const juce::String& text, juce::Rectangle<float> area, juce::Justification justification,
                   bool useEllipsis) override;

    /** The Graphics painted into. */
    juce::Graphics& getGraphics() noexcept { return graphics; }

private:
    /* A reference, so the Graphics must outlive the canvas, and a canvas cannot be pointed at
       another one. */
    juce::Graphics& graphics;
};
