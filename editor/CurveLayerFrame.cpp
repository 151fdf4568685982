#include "CurveLayerFrame.h"

#include <algorithm>

using namespace juce::gl;

void CurveLayerFrame::release()
{
    ownedFrame.release();
    areas.release();
    lines.release();
    intoOwnFrame = false;
}

bool CurveLayerFrame::begin (juce::OpenGLContext& context, const GLOwnedArea::Layer& hostLayer, bool live,
                             const std::function<void()>& drawPicture,
                             const std::function<void (std::vector<juce::uint64>&)>& appendPictureKey)
{
    layer = hostLayer;
    intoOwnFrame = false;
    const bool owned = hostLayer.isValid() && drawPicture != nullptr;
    if (owned && live)
    {
        pictureKey.clear();
        if (appendPictureKey)
            appendPictureKey (pictureKey);
        intoOwnFrame = ownedFrame.begin (context, hostLayer, pictureKey, drawPicture);
    }
    if (owned && ! intoOwnFrame)
        GLOwnedArea::scissored (hostLayer, true, drawPicture);
    if (! live)
        return false;
    glEnable (GL_MULTISAMPLE);
    glEnable (GL_BLEND);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    return intoOwnFrame;
}

void CurveLayerFrame::drawAreas (float firstX, float lastX, float floorRow, const float* firstColour, const float* secondColour)
{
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
    c.topRow = (float) (layer.height - layer.area.getY());
    c.firstColour = firstColour;
    c.secondColour = secondColour;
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
    lines.draw (line, { layer.width, layer.height }, rowOffset());
}

void CurveLayerFrame::end (juce::OpenGLContext& context)
{
    if (! intoOwnFrame)
        return;
    ownedFrame.end (context);
    intoOwnFrame = false;
}
