/*
 * Builds one frame of a curve view in three steps: begin puts down the page's picture and picks
 * the target, drawAreas and drawLine lay the curves over it, and end copies the result into the
 * host's frame. The draw calls raise highestRow as they go, and end turns it into the part of the
 * area worth copying. What the last copy reached is remembered per target, so the copy can shrink
 * only while that record holds.
 */
#include "CurveLayerFrame.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace juce::gl;

void CurveLayerFrame::release()
{
    ownedFrame.release();
    areas.release();
    lines.release();
    intoOwnFrame = false;
    lastReachKnown = false;
}

bool CurveLayerFrame::begin (juce::OpenGLContext& context, const GLOwnedArea::Layer& hostLayer, bool live,
                             const std::function<void()>& drawPicture,
                             const std::function<void (std::vector<juce::uint64>&)>& appendPictureKey)
{
    layer = hostLayer;
    intoOwnFrame = false;
    highestRow = -std::numeric_limits<float>::infinity();
    const GLuint target = juce::OpenGLFrameBuffer::getCurrentFrameBufferTarget();
    const bool owned = hostLayer.isValid() && drawPicture != nullptr;
    if (owned && live)
    {
        pictureKey.clear();
        if (appendPictureKey)
            appendPictureKey (pictureKey);
        intoOwnFrame = ownedFrame.begin (context, hostLayer, pictureKey, drawPicture);
    }
    // Also the fallback when the own frame buffer could not be started: the picture still appears,
    // straight in the frame.
    if (owned && ! intoOwnFrame)
        GLOwnedArea::scissored (hostLayer, true, drawPicture);
    // This frame overwrites what the last copy left in that target, so its remembered reach no
    // longer holds and the next end copies the whole area.
    if (! intoOwnFrame && target == lastTarget)
        lastReachKnown = false;
    if (! live)
        return false;
    glEnable (GL_MULTISAMPLE);
    glEnable (GL_BLEND);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    return intoOwnFrame;
}

void CurveLayerFrame::drawAreas (float firstX, float lastX, float floorRow, const float* firstColour, const float* secondColour,
                                 int pointsPerRun)
{
    // Kept for drawLine, which takes its columns and floor from here.
    columns[0] = firstX;
    columns[1] = lastX;
    floor = floorRow;
    CurveAreas::Curves c;
    c.first = firstRows.data();
    c.second = secondRows.data();
    c.n = (int) std::min (firstRows.size(), secondRows.size());
    c.firstX = firstX;
    c.lastX = lastX;
    c.floorRow = floorRow;
    // The area counts rows from the top, the curves from the bottom: height 600 and an area
    // starting at 100 give 500.
    c.topRow = (float) (layer.height - layer.area.getY());
    c.firstColour = firstColour;
    c.secondColour = secondColour;
    c.pointsPerRun = pointsPerRun;
    for (int k = 0; k < c.n; ++k)
        highestRow = std::max ({ highestRow, c.first[k], c.second[k] });
    areas.draw (c, { layer.width, layer.height }, rowOffset());
}

void CurveLayerFrame::drawLine (const std::vector<float>& rows, float width, const float* colour)
{
    CurveLines::Line line;
    line.rows = rows.data();
    line.n = (int) rows.size();
    line.firstX = columns[0];
    line.lastX = columns[1];
    line.width = width;
    line.floorRow = floor;
    line.colour = colour;
    for (int k = 0; k < line.n; ++k)
        highestRow = std::max (highestRow, line.rows[k] + 0.5f * width);
    lines.draw (line, { layer.width, layer.height }, rowOffset());
}

void CurveLayerFrame::end (juce::OpenGLContext& context)
{
    if (! intoOwnFrame)
        return;
    intoOwnFrame = false;
    const auto a = layer.area;
    // The first frame row the layers lit (nothing lit: none of the area).
    const float top = (float) layer.height - highestRow - edgeRows;
    const int reach = std::isfinite (top) ? juce::jlimit (a.getY(), a.getBottom(), (int) std::floor (top)) : a.getBottom();
    const GLuint target = ownedFrame.target();
    const bool partial = layer.kept && lastReachKnown && target == lastTarget;
    // The smaller row is the higher one: if the last copy reached 350 and this one 397, copying
    // from 350 wipes the taller curve.
    const int from = partial ? std::min (reach, lastReach) : a.getY();
    lastReach = reach;
    lastTarget = target;
    lastReachKnown = true;
    if (! partial)
    {
        ownedFrame.end (context);
        return;
    }
    auto parts = layer.redraw;
    parts.clipTo (a);
    parts.add (a.withTop (from));
    ownedFrame.end (context, &parts);
}
