/*
 * Shows a note's bend points as a curve in a movable window and edits them in place with the
 * mouse. The mouse handlers feed press(), dragTo() and release(), in that order: press() picks a
 * point or a window move, dragTo() writes the point and broadcasts the change, and release()
 * reports an edit that changed something, once. The note is looked up by riff and id at each use,
 * so no pointer to it is kept between events.
 */
#include "QNBendMap.h"

#include <cmath>

namespace
{
const juce::Colour curveColour (0xff00b0ec);
}

QNBendMap::QNBendMap (const char* backgroundData, int backgroundSize, const char* closeData, int closeSize, Target t)
    : backgroundImage (QNImageControl::loadImage (backgroundData, backgroundSize)),
      closeButton (std::make_unique<FXClickButton> (this, closeData, closeSize, true)),
      target (t)
{
    addAndMakeVisible (*closeButton);
    // Asking for the full height and width at the edges keeps the whole window on screen while it
    // is dragged.
    onScreen.setMinimumOnscreenAmounts (windowHeight, windowWidth, windowHeight, windowWidth);
    setSize (windowWidth, windowHeight);
}

QNBendMap::~QNBendMap()
{
    closeButton.reset();
}

void QNBendMap::setTarget (Target t)
{
    target = t;
    // The index belongs to the old note's points and must not be applied to the new one's.
    selectedPoint = -1;
    repaint();
}

QNRiffNote* QNBendMap::getNote() const
{
    if (target.riff == nullptr || target.id == 0)
        return nullptr;
    // Lists from fxList on are not searched, so an id found only there gives null, as does a note
    // no longer in the riff.
    for (int list = 0; list < QNRiff::fxList; ++list)
        for (auto* note : target.riff->noteLists[(size_t) list])
            if (note->id == target.id)
                return note;
    return nullptr;
}

//==============================================================================
int QNBendMap::levelForY (int y) noexcept
{
    if (y < 41 || y > 157)
        return -1;
    // With bands of 26 pixels, y 41 to 78 gives level 4 (the top band is taller), 79 to 104 gives
    // 3, 105 to 130 gives 2 and 131 to 156 gives 1. At 157 m is 4 and the result is -1, so level 0
    // is never returned.
    const int m = juce::jmax (0, (y - 53) / 26); // toward zero, negatives as 0
    return m < 4 ? 4 - m : -1;
}

bool QNBendMap::levelEditable (int bendType, int index) noexcept
{
    // A false result blocks only the change of level; dragTo() still lets the point move sideways.
    switch (bendType)
    {
        case 1: return index == 1;
        case 2: return index == 1 || index == 2;
        case 3: return index == 0;
        default: return false;
    }
}

juce::Point<float> QNBendMap::pixelOf (const QNBendPoint& point) noexcept
{
    return { (float) (curveLeft + curveWidth * point.position), (float) (levelZeroY - levelSpacing * point.value) };
}

//==============================================================================
void QNBendMap::press (juce::Point<int> p)
{
    changedInDrag = false;
    movingWindow = false;
    if (auto* note = getNote(); note != nullptr && p.y >= 41 && ! note->bendPoints.empty())
    {
        const double a = (p.x - curveLeft) / (double) curveWidth;
        for (int level = 4; level >= 0; --level)
        {
            // A hit needs the pointer within 5 pixels of a level's line and within minimumGap, a
            // fraction of the curve width, of a point on that level.
            if (std::abs (p.y - (levelZeroY - levelSpacing * level)) > 5)
                continue;
            const auto& points = note->bendPoints;
            for (size_t i = 0; i < points.size(); ++i)
                if (points[i].value == level && std::abs (a - points[i].position) <= minimumGap)
                {
                    selectedPoint = (int) i;
                    return;
                }
        }
    }
    selectedPoint = -1;
    movingWindow = p.y >= moveStripTop;
}

bool QNBendMap::dragTo (juce::Point<int> p)
{
    auto* note = getNote();
    if (movingWindow || selectedPoint < 0 || note == nullptr || selectedPoint >= (int) note->bendPoints.size())
        return false;

    auto& points = note->bendPoints;
    const auto index = (size_t) selectedPoint;
    auto& point = points[index];

    double position = point.position;
    // Position and level are judged separately, so a pointer beside the curve can still change the
    // level.
    if (p.x - curveLeft >= 0 && p.x - curveLeft <= curveWidth)
    {
        const double a = (p.x - curveLeft) / (double) curveWidth;
        // Both neighbours must stay more than minimumGap away, which keeps the points in order. A
        // position too close is refused, not clamped: the point keeps its last accepted place.
        const bool clearOfPrevious = index == 0 || points[index - 1].position < a - minimumGap;
        const bool clearOfNext = index + 1 >= points.size() || points[index + 1].position > a + minimumGap;
        if (clearOfPrevious && clearOfNext)
            position = a;
    }

    int level = point.value;
    if (const int candidate = levelForY (p.y); candidate >= 0 && levelEditable (note->bendType, selectedPoint))
        level = candidate;

    if (position == point.position && level == point.value)
        return false;

    if (note->bendType == 2 && points.size() > 2)
        points[1].value = points[2].value = level;
    else
        point.value = level;
    point.position = position;

    changedInDrag = true;
    sendChangeMessage();
    repaint();
    return true;
}

void QNBendMap::release()
{
    // The drag state is cleared before the callback runs, so the callback finds no drag in
    // progress.
    const bool finished = changedInDrag;
    selectedPoint = -1;
    movingWindow = false;
    changedInDrag = false;
    if (finished && onEditFinished)
        onEditFinished();
}

//==============================================================================
void QNBendMap::mouseDown (const juce::MouseEvent& e)
{
    // Screen coordinates are compared because local ones shift when the window itself moves.
    lastPointer = e.getScreenPosition();
    press (e.getPosition());
    if (movingWindow)
        dragger.startDraggingComponent (this, e);
}

void QNBendMap::mouseDrag (const juce::MouseEvent& e)
{
    lastPointer = e.getScreenPosition();
    if (movingWindow)
        dragger.dragComponent (this, e, &onScreen);
    else
        dragTo (e.getPosition());
}

void QNBendMap::mouseUp (const juce::MouseEvent& e)
{
    // The point (or the window) lands where the button is let go, also when
    // the pointer's last move reached the window only with the release; the
    // edit is finished after that last step. A release where the last event
    // was (a click) moves nothing.
    if (e.getScreenPosition() != lastPointer)
        mouseDrag (e);
    release();
}

void QNBendMap::paint (juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, 0, 0, getWidth(), getHeight(), 0, 0, backgroundImage.getWidth(),
                     backgroundImage.getHeight());

    const auto* note = getNote();
    if (note == nullptr || note->bendPoints.empty())
        return;

    const auto& points = note->bendPoints;
    const float right = (float) (curveLeft + curveWidth);
    const juce::PathStrokeType stroke (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt);
    g.setColour (curveColour);

    const auto first = pixelOf (points.front());
    g.drawLine ((float) curveLeft, first.y, first.x, first.y, 2.0f);

    for (size_t i = 0; i < points.size(); ++i)
    {
        const auto pi = pixelOf (points[i]);
        if (i + 1 == points.size())
            g.drawLine (pi.x, pi.y, right, pi.y, 2.0f);
        else
        {
            const auto pj = pixelOf (points[i + 1]);
            const float rx = pj.x - pi.x;
            if (points[i].value < points[i + 1].value)
            {
                juce::Path arc;
                // JUCE measures arc angles clockwise from 12 o'clock. This quarter ellipse runs
                // from 3 o'clock at the next point to 6 o'clock at this one, so the curve leaves
                // flat and arrives steep.
                arc.addCentredArc (pi.x, pj.y, rx, pi.y - pj.y, 0.0f, juce::MathConstants<float>::halfPi,
                                   juce::MathConstants<float>::pi, true);
                g.strokePath (arc, stroke);
            }
            else if (points[i].value > points[i + 1].value)
            {
                juce::Path arc;
                // For a fall the arc runs from 6 o'clock at the next point to 9 o'clock at this
                // one: steep first, then flat.
                arc.addCentredArc (pj.x, pi.y, rx, pj.y - pi.y, 0.0f, juce::MathConstants<float>::pi,
                                   1.5f * juce::MathConstants<float>::pi, true);
                g.strokePath (arc, stroke);
            }
            else
                g.drawLine (pi.x, pi.y, pj.x, pj.y, 2.0f);
        }
        g.fillEllipse (pi.x - 2.0f, pi.y - 2.0f, 5.0f, 5.0f);
    }
}

void QNBendMap::resized()
{
    closeButton->setBounds (349, 154, 26, 26);
}

void QNBendMap::buttonClicked (juce::Button* button)
{
    // Closing is left to the onClose callback; the window neither hides nor deletes itself here.
    if (button == closeButton.get() && onClose)
        onClose();
}
