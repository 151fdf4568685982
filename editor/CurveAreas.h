#pragma once

#include <juce_opengl/juce_opengl.h>

#include <memory>
#include <vector>

/** Two translucent areas under two curves of equally spaced points, each from
    a floor row up to its curve, drawn as one rectangle whose fragments compare
    their row with the curves' heights at their column (a texture of the
    heights, read with linear filtering: the straight line between two points).
    A few rectangles in place of the many thin triangles that follow the
    curves: a software renderer pays for every triangle. Under the lowest
    point of each run of points both areas cover every pixel: those rows get
    one colour and skip the comparison. The top edges are smoothed over
    one pixel; where both areas cover a pixel, the second lies over the first.
    Threading: the render thread, its context current. */
class CurveAreas
{
public:
    CurveAreas();
    ~CurveAreas();

    /** Compiles the program; false (nothing kept) when that fails. */
    bool build (juce::OpenGLContext& context);
    /** Deletes the program and the texture. */
    void release();
    bool isBuilt() const noexcept { return program != nullptr; }

    struct Curves
    {
        /** n heights each, in frame rows from the bottom (pixels). */
        const float* first = nullptr;
        const float* second = nullptr;
        int n = 0;
        /** Frame columns (pixels) of the first and the last point. */
        float firstX = 0.0f, lastX = 0.0f;
        /** Nothing is drawn at or under floorRow, nor above topRow or a row
            over the highest point (frame rows from the bottom). */
        float floorRow = 0.0f, topRow = 0.0f;
        const float* firstColour = nullptr;
        const float* secondColour = nullptr;
        /** Points a run spans: longer runs draw fewer triangles and compare
            more rows (with their lowest and highest points further apart). */
        int pointsPerRun = defaultPointsPerRun;
    };

    static constexpr int defaultPointsPerRun = 16;

    /** Draws both areas, blended, into the current target. viewport: the
        frame's size in pixels; rowOffset: rows of the frame under the target's
        first row (see GLOwnedArea). */
    void draw (const Curves& curves, juce::Point<int> viewport, float rowOffset);

    /** Draws triangles (mode GL_TRIANGLES or GL_TRIANGLE_STRIP) of vertices
        (x, y in normalised device coordinates, then one more value) from v:
        position takes x and y, along (when not negative) the third value. */
    static void drawTriangles (const std::vector<GLfloat>& v, GLint position, GLint along, GLenum mode = juce::gl::GL_TRIANGLES);

private:
    std::unique_ptr<juce::OpenGLShaderProgram> program, solidProgram;
    GLint solidPosition = -1;
    std::unique_ptr<juce::OpenGLShaderProgram::Uniform> bothColour;
    std::vector<GLfloat> solidVertices, curveVertices;
    GLint positionAttribute = -1, alongAttribute = -1;
    std::unique_ptr<juce::OpenGLShaderProgram::Uniform> heights, firstColour, secondColour, rowOffsetUniform, floorRowUniform;
    GLuint texture = 0;
    int textureWidth = 0;
    std::vector<float> texels;
};
