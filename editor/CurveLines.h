#pragma once

#include <juce_opengl/juce_opengl.h>

#include <memory>
#include <vector>

/** Translucent lines through equally spaced points, smoothed by their own
    program: each line is a ribbon a pixel wider than the line, whose
    fragments cover the share of the line's width within half a pixel of
    their distance from it. A plain list of triangles: a software renderer
    draws it without the per-segment stages of its smoothed lines. Points
    on the straight line between their neighbours add no bend: they are left
    out, and with them their triangles.
    Threading: the render thread, its context current. */
class CurveLines
{
public:
    CurveLines();
    ~CurveLines();

    /** Compiles the program; false (nothing kept) when that fails. */
    bool build (juce::OpenGLContext& context);
    /** Deletes the program. */
    void release();
    bool isBuilt() const noexcept { return program != nullptr; }

    struct Line
    {
        /** n heights, in frame rows from the bottom (pixels). */
        const float* rows = nullptr;
        int n = 0;
        /** Frame columns (pixels) of the first and the last point. */
        float firstX = 0.0f, lastX = 0.0f;
        float width = 1.0f;
        /** Nothing is drawn at or under floorRow (frame rows from the bottom). */
        float floorRow = 0.0f;
        const float* colour = nullptr;
    };

    /** Draws the line, blended, into the current target. viewport: the
        frame's size in pixels; rowOffset: rows of the frame under the
        target's first row (see GLOwnedArea). */
    void draw (const Line& line, juce::Point<int> viewport, float rowOffset);

    /** A point this close (rows) to the straight line between the points
        kept either side of it is left out of the ribbon, in runs of at most
        maxRun points. */
    static constexpr float bendTolerance = 0.2f;
    static constexpr int maxRun = 64;

private:
    std::unique_ptr<juce::OpenGLShaderProgram> program;
    std::unique_ptr<juce::OpenGLShaderProgram::Uniform> colour, halfWidth, rowOffsetUniform, floorRowUniform;
    GLint positionAttribute = -1, acrossAttribute = -1;
    std::vector<GLfloat> vertices;
    std::vector<juce::Point<float>> edges;
    std::vector<int> kept;
};
