#pragma once

#include "CurveAreas.h"
#include "CurveLines.h"
#include "GLOwnedArea.h"

#include <functional>
#include <vector>

/** The frame of a curve view's live layers (the compressor's histories, the
    equaliser's spectra) in the area its host leaves it: the page's picture
    there, then, while there are layers, the layers over it in a frame buffer
    of one sample a pixel (GLOwnedArea), both areas under the curves drawn as
    CurveAreas draws them and the lines as CurveLines draws them, and the area
    copied into the frame at the end.
    Without a host layer, or without frame buffers, the layers go straight
    into the frame.
    Threading: the render thread, its context current. */
class CurveLayerFrame
{
public:
    /** Compiles the areas' and the lines' programs; false when that fails (the
        layers are then drawn by the caller's own shapes). */
    bool build (juce::OpenGLContext& context) { return areas.build (context) && lines.build (context); }
    /** Deletes the frame buffers and the program. */
    void release();

    /** Starts a frame. With a valid host layer the area is the view's:
        drawPicture draws the page's picture (in the frame's coordinates, kept
        until the key appendPictureKey gives changes), into the own frame
        buffer when live, else straight into the frame. When live, leaves
        blending on (source alpha) and multisampling on. True when the layers
        go into the own frame buffer. */
    bool begin (juce::OpenGLContext& context, const GLOwnedArea::Layer& hostLayer, bool live,
                const std::function<void()>& drawPicture,
                const std::function<void (std::vector<juce::uint64>&)>& appendPictureKey);
    /** Rows of the frame under the target's first row. */
    float rowOffset() const noexcept { return intoOwnFrame ? (float) ownedFrame.rowOffset() : 0.0f; }
    /** True when begin chose the own frame buffer and the programs are built:
        drawAreas and drawLine draw the layers. */
    bool drawsLayers() const noexcept { return intoOwnFrame && areas.isBuilt() && lines.isBuilt(); }

    /** The curves' heights, one a point, in frame rows from the bottom: the
        caller fills both before drawAreas. */
    std::vector<float> firstRows, secondRows;
    /** Draws both areas (see CurveAreas) from floorRow up to the curves in
        firstRows and secondRows, from column firstX to lastX, up to the top of
        the host layer's area, in runs of pointsPerRun points. */
    void drawAreas (float firstX, float lastX, float floorRow, const float* firstColour, const float* secondColour,
                    int pointsPerRun = CurveAreas::defaultPointsPerRun);
    /** After drawAreas: a line of the given width (pixels) through rows (one
        height a point, as firstRows), on the same columns and floor. */
    void drawLine (const std::vector<float>& rows, float width, const float* colour);

    /** Ends a frame begun live: the own frame buffer's area into the frame.
        When the host layer says the frame kept the last copy, only the
        layer's redraw parts and the rows the layers reach, in this frame or
        in the last one copied into the same target (so that nothing of a
        taller curve stays behind), are copied. */
    void end (juce::OpenGLContext& context);

    /** Rows over a curve's height that its smoothed edge or a line may light. */
    static constexpr float edgeRows = 3.0f;

private:
    GLOwnedArea ownedFrame;
    CurveAreas areas;
    CurveLines lines;
    GLOwnedArea::Layer layer;
    float columns[2] {}, floor = 0.0f;
    /** The highest row (frame rows from the bottom) lit this frame. */
    float highestRow = 0.0f;
    /** The first frame row (from the top) the layers reached in the last
        copy into lastTarget; unknown after a frame drawn otherwise there. */
    int lastReach = 0;
    GLuint lastTarget = 0;
    bool lastReachKnown = false;
    std::vector<juce::uint64> pictureKey;
    bool intoOwnFrame = false;
};
