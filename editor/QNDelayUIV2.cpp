/*
 * Draws and runs the delay page: up to six taps shown as round points on a fan-shaped grid, two
 * scrolling level fans in OpenGL, and the fields, faders and meters around them. The parameter
 * rows hold the settings. PointsPanel turns mouse positions into a ring (time) and an angle (pan)
 * and writes the rows, then sends a change message that makes the page bind its single set of tap
 * controls to the selected tap. A timer takes levels from the delay's rings, feeds the meters and
 * pushes new radii into the fans; publish copies the fans to the render thread, which draws only
 * from that copy. The OpenGL program must be built on the render thread before fans can appear,
 * and without it just the background is drawn.
 */
#include "QNDelayUIV2.h"

#include "FXClickButton.h"
#include "FXComboBox.h"
#include "FXPageLookAndFeel.h"
#include "FXLabel.h"
#include "FXMeter.h"
#include "FXPageControls.h"
#include "FXPointImages.h"
#include "FXRadioButton.h"
#include "FXRoundPoint.h"
#include "FXSlider.h"
#include "FXStateButton.h"
#include "LocalParameters.h"
#include "QNAutomationControl.h"
#include "QNDelayV1.h"
#include "QNFxModuleV1.h"
#include "QNImageControl.h"
#include "QNLookAndFeelV1.h"
#include "QNPluginExtAPI.h"
#include "QNTextSlider.h"

#include <BinaryDataCommon.h>

#include <cmath>

// Expands to two arguments, the data pointer and its size, so one use fills both parameters of a
// constructor or of loadImage.
#define ORVO_FX_IMAGE(n) BinaryDataCommon::temp_binary_data_##n, BinaryDataCommon::temp_binary_data_##n##Size

using namespace juce::gl;

namespace
{
/** Nearest integer, halves away from zero. */
int roundAway (double v)
{
    return (int) std::lround (v);
}

/** A corner's column: the grid's centre lies on a half pixel, so a column
    within a rounding error of a half goes to the left one (the column under
    the centre for a point straight above it). */
int cornerColumn (double x)
{
    // The 0.001 absorbs the rounding of the cosine. With the centre at 199.5, a point straight up
    // may come out as 199.50001: this gives floor (199.99901) = 199, where plain rounding would
    // give 200.
    return (int) std::floor (x + 0.5 - 1e-3);
}

// The page's switches write 1 for on and -1 for off, so a threshold of 0.5 tells them apart.
bool delayRowOn (QNGParameterList& list, QNGRow row)
{
    return list.getParameter (row) > 0.5f;
}
} // namespace

//==============================================================================
FanSector::FanSector (int w)
    : lowestRow (219 - w),
      centreX ((float) (419 - w) * 0.5f),
      centreY ((float) (218 - w)),
      radii { 23.5f, 48.5f, 74.0f, 99.0f, 124.5f, 149.5f, 175.0f, 200.0f }
{
}

// Takes the top-left corner of a point, not its centre, and replaces it with the corner of the
// nearest grid place. Ring comes back as 0 to 7 and pan as -100 (left) to 100 (right). When it
// returns false, p, ring and pan are untouched.
bool FanSector::snapTo (juce::Point<int>& p, int& ring, float& pan) const
{
    // The centre row, 218 - w, is still accepted; the first row below it is refused.
    if (p.y >= lowestRow)
        return false;
    const float d = std::hypot ((float) p.x - centreX, (float) p.y - centreY);
    // Distances that round to 0 or 1 spacings both give ring 0, and the limit below keeps a
    // pointer far outside the grid on the outermost ring, 7.
    const int k = roundAway ((double) (d / ringSpacing));
    ring = k > 0 ? k - 1 : 0;
    ring = std::min (ring, (int) radii.size() - 1);

    const int y = (int) std::min (centreY, (float) p.y);
    double a;
    // The centre lies on a half pixel, so the truncated value is the column just left of it, the
    // same one cornerColumn picks for a point straight up. Treating it as exactly 90 degrees gives
    // a pan of exactly 0, and a centred tap stays centred when it is snapped again.
    if (p.x == (int) centreX)
        a = juce::MathConstants<double>::halfPi;
    else if (y == (int) centreY)
        a = (float) p.x > centreX ? juce::MathConstants<double>::pi : 0.0;
    else
    {
        // The angle a runs from 0 at the left over pi/2 at the top to pi at the right. Right of
        // the centre b is positive and a is pi - b; left of it b is negative and a is -b.
        const float b = std::atan ((centreY - (float) y) / ((float) p.x - centreX));
        a = b >= 0.0f ? juce::MathConstants<double>::pi - (double) b : (double) -b;
    }
    // A pointer 45 degrees up on the right has a = 3/4 pi, which gives 0.75 * 200 - 100 = 50.
    pan = (float) (a / juce::MathConstants<double>::pi * 200.0 - 100.0);
    // The corner is rebuilt from the ring's own radius, so the point sits on the drawn ring
    // whatever the pointer's distance was. With w = 20, ring 0 and pan -100, the column is 199.5 -
    // 23.5 = 176.
    const double r = radii[(size_t) ring];
    p.x = cornerColumn ((double) centreX - r * std::cos (a));
    p.y = roundAway ((double) centreY - r * std::sin (a));
    return true;
}

//==============================================================================
PointsPanel::PointsPanel (QNPluginExtAPI* apiToUse, QNGParameterList* params)
    : api (apiToUse), paramList (params)
{
    const auto& images = FXPointImages::getDefault().images;
    // Tap t uses image t, so the image list must hold at least numTaps entries.
    pointImages.assign (images.begin(), images.begin() + numTaps);
    // Half the first image's width serves every point, both for hit positions and for the fan's
    // geometry.
    pointHalfWidth = pointImages[0].getWidth() / 2;

    for (int t = 0; t < PointsPanel::numTaps; ++t)
    {
        TapPoint tp;
        tp.tap = t;
        tp.point = std::make_shared<FXRoundPoint> (pointImages[(size_t) t]);
        tp.point->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        // The time row counts from 1 and rings count from 0: a row value of 1 is ring 0.
        tp.ring = (int) (paramList->getParameter (QNGRow::fxDelayTime1 + t) - 1.0f);
        tp.pan = paramList->getParameter (QNGRow::fxDelayPan1 + t);
        // Added hidden. Visibility follows the tap's activated row, and the position is set by
        // updatePoint once the panel gets its size.
        addChildComponent (*tp.point);
        tp.point->setAlwaysOnTop (true);
        points.push_back (std::move (tp));
    }
    selectHighestPlaced();
    // FanSector works in corner coordinates, so it needs the full point width to shift its centre.
    // It has to exist before the first resized, because cornerOf reads its radii and centre.
    fanSector = std::make_unique<FanSector> (2 * pointHalfWidth);
}

PointsPanel::~PointsPanel()
{
    fanSector.reset();
    for (auto& p : points)
        removeChildComponent (p.point.get());
    points.clear();
}

// Reads the row at each call, so a change made elsewhere counts at once. An index of -1 (no
// selection) is allowed and gives false.
bool PointsPanel::isPlaced (int t) const
{
    return t >= 0 && t < PointsPanel::numTaps && delayRowOn (*paramList, QNGRow::fxDelayActivated1 + t);
}

int PointsPanel::placedCount() const
{
    int n = 0;
    for (int t = 0; t < PointsPanel::numTaps; ++t)
        n += isPlaced (t) ? 1 : 0;
    return n;
}

// The index is not checked here: t must be a real tap. An unchanged state causes no repaint.
void PointsPanel::setHighlight (int t, bool on)
{
    auto& point = *points[(size_t) t].point;
    if (point.highlighted == on)
        return;
    point.highlighted = on;
    point.repaint();
}

// With taps 0, 2 and 3 placed, tap 3 is selected. When none is placed selectedTap keeps its value,
// so callers that drop a selection set it to -1 first. No change message goes out from here;
// callers send it or refresh the controls themselves.
void PointsPanel::selectHighestPlaced()
{
    for (int t = PointsPanel::numTaps - 1; t >= 0; --t)
        if (isPlaced (t))
        {
            selectedTap = t;
            points[(size_t) t].point->setVisible (true);
            setHighlight (t, true);
            return;
        }
}

// Moves the highlight from the old tap to t and tells the page, which then binds its controls to
// the new tap. Both callers have already ruled out t = -1.
void PointsPanel::select (int t)
{
    if (t == selectedTap)
        return;
    if (selectedTap >= 0)
        setHighlight (selectedTap, false);
    selectedTap = t;
    setHighlight (t, true);
    sendChangeMessage();
}

void PointsPanel::resized()
{
    for (int t = 0; t < PointsPanel::numTaps; ++t)
        updatePoint (t);
}

// The way back from snapTo: ring and pan to the corner where the point is drawn. Pan -100 to 100
// becomes an angle from 0 to pi, so pan 50 gives 150 * 0.005 = 0.75 pi. The ring is limited to the
// table, so an out-of-range time row cannot read past the radii.
juce::Point<int> PointsPanel::cornerOf (int ring, float pan) const
{
    const float r = fanSector->radii[(size_t) juce::jlimit (0, (int) fanSector->radii.size() - 1, ring)];
    const float a = (float) ((double) (pan + 100.0f) * 0.005 * (double) 3.1415927f);
    return { cornerColumn ((double) fanSector->centreX - std::cos ((double) a) * r),
             roundAway ((double) fanSector->centreY - std::sin ((double) a) * r) };
}

// Brings one tap in line with its rows: place, visibility and, if the tap is gone, the selection.
// It is safe to repeat, and an index outside the taps does nothing.
void PointsPanel::updatePoint (int t)
{
    if (t < 0 || t >= PointsPanel::numTaps)
        return;
    auto& tp = points[(size_t) t];
    tp.pan = paramList->getParameter (QNGRow::fxDelayPan1 + t);
    tp.ring = (int) (paramList->getParameter (QNGRow::fxDelayTime1 + t) - 1.0f);
    tp.position = cornerOf (tp.ring, tp.pan);
    // Only the position changes; the size stays as the point set it.
    tp.point->setBounds (tp.point->getBounds().withPosition (tp.position));

    if (isPlaced (t))
    {
        tp.point->setVisible (true);
        if (t == selectedTap)
            setHighlight (t, true);
        return;
    }
    tp.point->setVisible (false);
    if (t != selectedTap)
        return;
    // The highlight and selectedTap are cleared before the search because selectHighestPlaced
    // leaves both alone when no tap remains. Removing tap 4 while 0 and 3 are placed selects 3;
    // removing the last one leaves -1.
    setHighlight (t, false);
    selectedTap = -1;
    selectHighestPlaced();
    sendChangeMessage();
}

// Tests the points' bounding rectangles. Where two overlap the lower tap wins, and -1 means no
// placed tap is there.
int PointsPanel::tapAt (juce::Point<int> p) const
{
    for (int t = 0; t < PointsPanel::numTaps; ++t)
        if (isPlaced (t) && points[(size_t) t].point->getBounds().contains (p))
            return t;
    return -1;
}

void PointsPanel::mouseMove (const juce::MouseEvent& e)
{
    const int t = tapAt (e.getPosition());
    if (t < 0)
        return; // the selection stays
    // Done before select, which returns at once for the tap already selected and would then leave
    // a lost highlight off.
    setHighlight (t, true);
    select (t);
}

void PointsPanel::mouseDown (const juce::MouseEvent& e)
{
    // JUCE now repeats mouseDrag every 200 ms while the button is held, even with the pointer
    // still. The lastDragOffset test in mouseDrag drops those repeats.
    juce::Desktop::getInstance().beginDragAutoRepeat (200);
    downPosition = { roundAway (e.position.x), roundAway (e.position.y) };
    const int t = tapAt (downPosition);
    dragging = t >= 0;
    pressedTap = t;
    lastDragOffset = {};
    if (! dragging)
        return;
    select (t);
    // A drag can change time, pan or both, so both gestures open at the press. A press without
    // movement opens them too, and mouseUp closes the same pair.
    paramList->beginParameterChangeGesture (QNGRow::fxDelayTime1 + t);
    paramList->beginParameterChangeGesture (QNGRow::fxDelayPan1 + t);
}

// Adds the movement since the press to the press position, snaps the result to the grid and writes
// only the rows whose value changed. Without a tap under the press it does nothing.
void PointsPanel::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging || pressedTap < 0)
        return;
    const int s = pressedTap;
    const juce::Point<int> offset (juce::roundToInt (e.position.x - (float) e.mouseDownPosition.x),
                                   juce::roundToInt (e.position.y - (float) e.mouseDownPosition.y));
    if (offset == lastDragOffset)
        return;
    lastDragOffset = offset;

    // The pointer is taken as the point's centre, and snapTo wants its corner. With a half width
    // of 10, a pointer at (210, 100) gives (200, 90).
    auto candidate = downPosition + offset - juce::Point<int> (pointHalfWidth, pointHalfWidth);
    int ring = 0;
    float pan = 0.0f;
    // Below the fan the tap keeps its last place and values, and the drag goes on when the pointer
    // returns.
    if (! fanSector->snapTo (candidate, ring, pan))
        return;
    auto& tp = points[(size_t) s];
    // Moves that snap to the same pixel write nothing, even if the computed pan differs by a
    // fraction.
    if (candidate == tp.position)
        return;
    if (ring != tp.ring)
    {
        api->setParameterFromGUI (QNGRow::fxDelayTime1 + s, (float) (ring + 1), nullptr);
        // The panel's copy changes together with the row, so the next step compares against what
        // was last sent.
        tp.ring = ring;
    }
    if (pan != tp.pan)
    {
        api->setParameterFromGUI (QNGRow::fxDelayPan1 + s, pan, nullptr);
        tp.pan = pan;
    }
    // Change messages are delivered later from the message loop, so the position set below is in
    // place when the page reacts.
    sendChangeMessage();
    tp.position = candidate;
    tp.point->setBounds (tp.point->getBounds().withPosition (candidate));
}

void PointsPanel::mouseUp (const juce::MouseEvent& e)
{
    if (dragging && pressedTap >= 0)
    {
        // The tap lands where the button is let go, also when the pointer's
        // last move reached the window only with the release.
        mouseDrag (e);
        // Ended after the last drag step, so its writes still fall inside the gestures opened by
        // mouseDown.
        paramList->endParameterChangeGesture (QNGRow::fxDelayTime1 + pressedTap);
        paramList->endParameterChangeGesture (QNGRow::fxDelayPan1 + pressedTap);
    }
    dragging = false;
    pressedTap = -1;
    lastDragOffset = {};
}

// Places a new tap where the double click snaps to and selects it. With all taps placed, or below
// the fan, nothing happens.
void PointsPanel::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (placedCount() > numTaps - 1)
        return;
    auto candidate = juce::Point<int> (roundAway (e.position.x), roundAway (e.position.y))
                     - juce::Point<int> (pointHalfWidth, pointHalfWidth);
    int ring = 0;
    float pan = 0.0f;
    if (! fanSector->snapTo (candidate, ring, pan))
        return;
    // The lowest free index is used: with taps 0, 1 and 3 placed, the new one is tap 2.
    int t = 0;
    while (t < PointsPanel::numTaps && isPlaced (t))
        ++t;
    if (t >= PointsPanel::numTaps)
        return;

    // The time and pan first, then the switch, then the placement: the line
    // the engine builds at the placement has its settings already.
    auto& tp = points[(size_t) t];
    tp.pan = pan;
    tp.ring = ring;
    api->setParameterFromGUI (QNGRow::fxDelayTime1 + t, (float) (ring + 1), nullptr);
    api->setParameterFromGUI (QNGRow::fxDelayPan1 + t, pan, nullptr);
    api->setParameterFromGUI (QNGRow::fxDelayEnabled1 + t, 1.0f, nullptr);
    api->setParameterFromGUI (QNGRow::fxDelayActivated1 + t, 1.0f, nullptr);

    // The old highlight goes off before selectedTap changes, as afterwards the index of the old
    // tap is lost. It may be -1 when this is the first tap.
    if (selectedTap >= 0)
        setHighlight (selectedTap, false);
    selectedTap = t;
    tp.position = candidate;
    tp.point->setBounds (tp.point->getBounds().withPosition (candidate));
    setHighlight (t, true);
    tp.point->setVisible (true);
    sendChangeMessage();
}

//==============================================================================
// The fans. The sources are written in the old GLSL form and translated when
// the context needs the newer one: no name here may contain the words the
// translation replaces.
const juce::String DelayPanel::vertexShader_ = R"(
attribute float radius;
attribute float angleIndex;
uniform vec2 centerPosition;
uniform float heightOverWidth;
void main()
{
    float theta = angleIndex * 3.14159265358 / 100.0;
    gl_Position = vec4 (centerPosition.x - radius * cos (theta) * heightOverWidth,
                        centerPosition.y - radius * sin (theta), 0.0, 1.0);
}
)";

// One constant colour at 18 percent opacity, which needs the blending switched on in
// renderOverBackground.
const juce::String DelayPanel::fragmentShader_ = R"(
void main()
{
    gl_FragColor = vec4 (0.0, 0.6902, 0.9255, 0.18);
}
)";

// Builds two rows of n + 1 vertices with the same angle steps: the outer arc first, then the inner
// one. For n = 100 the outer arc is 0 to 100 and the inner one 101 to 201. Both start at the same
// radius, so the fan has no area until a push.
GLObjectCW::GLObjectCW (float radius, int n, int) : arcCount (n + 1)
{
    vertices.reserve ((size_t) (2 * (n + 1)));
    for (int copy = 0; copy < 2; ++copy)
        for (int i = 0; i <= n; ++i)
            vertices.push_back ({ radius, (float) i });
}

// Only radii of the outer arc move; the angle of each vertex stays. The newest value enters at the
// last angle, the right end of the fan, and drifts to the left end over the next arcCount - 1
// pushes.
void GLObjectCW::push (float r) noexcept
{
    for (int j = 0; j < arcCount - 1; ++j)
        vertices[(size_t) j].radius = vertices[(size_t) j + 1].radius;
    vertices[(size_t) arcCount - 1].radius = r;
}

// Sets the outer arc onto the inner one, whose first vertex sits at index arcCount. The shape then
// has zero area.
void GLObjectCW::collapse() noexcept
{
    const float inner = vertices[(size_t) arcCount].radius;
    for (int j = 0; j < arcCount; ++j)
        vertices[(size_t) j].radius = inner;
}

DelayUniforms::DelayUniforms (juce::OpenGLShaderProgram& program)
{
    auto make = [&program] (const char* name) { return glprogram::uniform (program, name); };
    centerPosition = make ("centerPosition");
    heightOverWidth = make ("heightOverWidth");
}


namespace
{
// Device units per page pixel, both axes spanning 2 units: a page 400 pixels high gives sy =
// 0.005. The lower limit of 1 keeps an empty page from dividing by zero.
struct DelayFanGeometry
{
    float sx, sy;
    explicit DelayFanGeometry (const juce::Rectangle<int>& page)
        : sx ((float) (2.0 / (double) juce::jmax (1, page.getWidth()))), sy ((float) (2.0 / (double) juce::jmax (1, page.getHeight())))
    {
    }
};
} // namespace

// The 100 steps given to each fan must equal arcVertexCount - 1, because the triangle indices
// below are built from that constant.
DelayPanel::DelayPanel (juce::OpenGLContext& c, juce::Image background, const juce::Rectangle<int>& pageBounds)
    : GLSubComponent (c, std::move (background)),
      leftFan (48.0f * DelayFanGeometry (pageBounds).sy, 100, 0),
      rightFan (48.0f * DelayFanGeometry (pageBounds).sy, 100, 0)
{
    setName ("DelayPanel");
    const DelayFanGeometry g (pageBounds);
    const float H = (float) juce::jmax (1, pageBounds.getHeight());
    // Converts pixel positions to device coordinates; y is subtracted from 1 because that axis
    // points up. The centres, at columns 327 and 893, mirror each other about 610, the middle of
    // the points panel (400 + 420 / 2).
    leftFanCentre[0] = 327.0f * g.sx - 1.0f;
    leftFanCentre[1] = 1.0f - 26.0f * g.sy;
    rightFanCentre[0] = 893.0f * g.sx - 1.0f;
    rightFanCentre[1] = 1.0f - 26.0f * g.sy;
    baseRadius = 48.0f * g.sy;
    // The span from the inner radius of 48 pixels to 175 pixels, which is where a level of 0 dB
    // ends.
    radiusScale = 175.0f * g.sy - 48.0f * g.sy;
    // Equals page height over page width. Radii are in vertical units, and the vertex shader
    // multiplies the horizontal part by this so that the arcs stay circular on a page that is not
    // square.
    pageAspect = H * g.sx * 0.5f;
    // Both fans at their highest level (1.2 of the scale past the inner
    // radius), with a pixel of smoothed edge around them.
    const int reach = (int) std::ceil (48.0f + 1.2f * 127.0f) + 2;
    // The reach is ceil (200.4) + 2 = 203 pixels, so the area runs from 124 to 1096 across and
    // from 24 to 229 down before it is clipped to the page. Two pixels above the centres suffice
    // because the fans open downwards.
    fanArea = juce::Rectangle<int>::leftTopRightBottom (327 - reach, 26 - 2, 893 + reach, 26 + reach)
                  .getIntersection (pageBounds.withZeroOrigin());
    const int n = arcVertexCount - 1;
    indices.reserve ((size_t) (6 * n));
    // Two triangles for each step between neighbouring angles. With n = 100, step 1 gives 0, 1,
    // 101 and 101, 102, 1: two outer vertices with the inner ones beside them.
    for (int i = 1; i <= n; ++i)
        for (int k : { i - 1, i, i + n, i + n, i + n + 1, i })
            indices.push_back ((juce::uint32) k);

    // Gives the render thread a complete hidden frame from the start, so a draw before the first
    // tick has valid vertices.
    auto& first = frames.back();
    first.left = leftFan.vertices;
    first.right = rightFan.vertices;
    first.hidden = true;
    frames.publish();
}

DelayPanel::~DelayPanel() = default;

// Turns dB into amplitude and scales it past the inner radius. 0 dB reaches 175 pixels and -20 dB
// reaches 48 + 12.7 = 60.7. The cap of 1.2 takes hold from about 1.6 dB up and keeps the fan
// within fanArea.
float DelayPanel::radiusOf (float db) const noexcept
{
    if (db < -80.0f)
        return baseRadius;
    return baseRadius + std::min (std::pow (10.0f, db / 20.0f), 1.2f) * radiusScale;
}

// Adds one level to each fan and makes them visible again for the next publish.
void DelayPanel::pushFans (float leftDb, float rightDb)
{
    const float l = radiusOf (leftDb), r = radiusOf (rightDb);
    const int last = arcVertexCount - 1;
    // Compared before the pushes overwrite the last vertex. Any new radius on either side restarts
    // the count, since it needs the whole arc's length in pushes to fill it.
    const bool same = leftFan.vertices[(size_t) last].radius == l && rightFan.vertices[(size_t) last].radius == r;
    steadyPushes = same ? steadyPushes + 1 : 0;
    leftFan.push (l);
    rightFan.push (r);
    fansHidden = false;
}

// Marks the flat fans as steady, so the next publish sends them only if the last published frame
// was still visible.
void DelayPanel::collapseFans()
{
    leftFan.collapse();
    rightFan.collapse();
    fansHidden = true;
    steadyPushes = arcVertexCount;
}

// Copies the fans to the render thread when the picture changed. Pass frameComing when something
// on the page was repainted, as that repaint already brings a frame and a second request would be
// redundant.
void DelayPanel::publish (bool frameComing)
{
    // Once every outer vertex holds the newest radius, a push moves nothing on screen.
    const bool changed = fansHidden != publishedHidden || steadyPushes < arcVertexCount;
    if (! changed)
        return;
    // The slot's vectors are filled by assign, which reuses their memory when it is large enough.
    auto& f = frames.back();
    f.left.assign (leftFan.vertices.begin(), leftFan.vertices.end());
    f.right.assign (rightFan.vertices.begin(), rightFan.vertices.end());
    f.hidden = fansHidden;
    frames.publish();
    publishedHidden = fansHidden;
    if (context.isAttached() && ! frameComing)
        context.triggerRepaint();
}

// Runs on the render thread and reads only the frame it takes here, not the vectors the timer
// changes. Hidden fans or a program that failed to build leave just the background.
void DelayPanel::renderOverBackground (float)
{
    const auto& f = frames.takeLatest();
    const bool live = ! f.hidden && program != nullptr;
    // The fans' area gets its picture again in every frame: blended over
    // what the frame buffer kept from the last frame, the fans would add up
    // to solid colour and stay after the levels went.
    const juce::Point<int> size (hostLayer.width, hostLayer.height);
    const auto drawPicture = [this, size] { overlayTexture (size, false); };
    bool intoOwnFrame = false;
    if (hostLayer.isValid() && live)
    {
        pictureKey.clear();
        appendLayerKey (pictureKey);
        // The background is drawn by one of two routes: handed to ownedFrame, or drawn directly by
        // the scissored call below when begin returns false or the fans are not live.
        intoOwnFrame = ownedFrame.begin (context, hostLayer, pictureKey, drawPicture);
    }
    if (hostLayer.isValid() && ! intoOwnFrame)
        GLOwnedArea::scissored (hostLayer, true, drawPicture);
    if (! live)
        return;
    glEnable (GL_MULTISAMPLE);
    glEnable (GL_BLEND);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    program->use();
    // Both fans share the program and the indices; only the centre changes between the two draws,
    // so it must be set before each.
    auto place = [this] (const float* centre) {
        if (uniforms->heightOverWidth != nullptr)
            uniforms->heightOverWidth->set (pageAspect);
        if (uniforms->centerPosition != nullptr)
            uniforms->centerPosition->set (centre[0], centre[1]);
    };
    place (leftFanCentre);
    floatpair::AreaShape<DelayVertex> (f.left, indices, GL_STATIC_DRAW).draw (*attributes);
    place (rightFanCentre);
    floatpair::AreaShape<DelayVertex> (f.right, indices, GL_STATIC_DRAW).draw (*attributes);
    // Pairs with the begin above and must run only when that returned true.
    if (intoOwnFrame)
        ownedFrame.end (context);
    fanFrames.fetch_add (1);
}

// The objects belong to this context, so they go while it is still active.
void DelayPanel::openGLContextClosing()
{
    GLSubComponent::openGLContextClosing();
    freeAllContextObjects();
}

void DelayPanel::freeAllContextObjects()
{
    ownedFrame.release();
    program.reset();
    attributes.reset();
    uniforms.reset();
}

// Old objects go first, so a failed build leaves program null and the fans undrawn.
bool DelayPanel::buildProgram()
{
    freeAllContextObjects();
    auto made = std::make_unique<juce::OpenGLShaderProgram> (context);
    if (! made->addVertexShader (juce::OpenGLHelpers::translateVertexShaderToV3 (vertexShader_))
        || ! made->addFragmentShader (juce::OpenGLHelpers::translateFragmentShaderToV3 (fragmentShader_)) || ! made->link())
        return false;
    made->use();
    attributes = std::make_unique<floatpair::Attributes> (*made, "radius", "angleIndex", (GLsizei) sizeof (DelayVertex));
    uniforms = std::make_unique<DelayUniforms> (*made);
    // Stored last: whenever program is set, attributes and uniforms exist too, and the drawing
    // code relies on that.
    program = std::move (made);
    return true;
}

//==============================================================================
const juce::Rectangle<int> QNDelayUIV1::inMeterBound_ { 1119, 43, 35, 201 };
const juce::Rectangle<int> QNDelayUIV1::sendMeterBound_ { 1211, 43, 35, 201 };
const juce::Rectangle<int> QNDelayUIV1::sendReverbMeterBound_ { 1165, 43, 35, 201 };

// Returns an empty entry without a parameter list or effects module, because the constructor takes
// the address of the module's delay through both.
FXPageEntry QNDelayUIV1::makePage (FXPageContext& c)
{
    if (c.params == nullptr || c.params->fxModule == nullptr)
        return {};
    return FXPageControls::entryOf<GLSubComponent> (
        std::make_unique<QNDelayUIV1> (c.api, c.params, c.background, *c.context, c.bounds));
}

// Builds the controls with the rows of the first tap, then lets updateControls move them to the
// selected tap. The delay is only pointed to, so the effects module must outlive the page.
QNDelayUIV1::QNDelayUIV1 (QNPluginExtAPI* apiToUse, QNGParameterList* params, juce::Image background, juce::OpenGLContext& c,
                          const juce::Rectangle<int>& pageBounds)
    : DelayPanel (c, std::move (background), pageBounds),
      QNBoundSliderListener (*params),
      MultiParametersAutomationControl (params, QNGRow::fxDelayActivated1, QNGRow::fxDelayLowcutFreq6, nullptr),
      FXPagePoll (*this, *params, QNGRow::fxDelayToggle, tickMs),
      api (apiToUse),
      paramList (params),
      delay (&params->fxModule->delay)
{
    // The delay's feed stays off until the page is shown (updateLiveDisplay).
    setOpaque (true);
    header = std::make_unique<FXPageHeader> (FXPageHeader::delayPage, this, *paramList, QNGRow::fxDelayToggle);

    const auto levelBar = QNImageControl::loadImage (ORVO_FX_IMAGE (1115));
    inMeter = std::make_unique<FXMeter> (levelBar, -60.0f);
    sendMeter = std::make_unique<FXMeter> (levelBar, -60.0f);
    sendReverbMeter = std::make_unique<FXMeter> (QNImageControl::loadImage (ORVO_FX_IMAGE (2004)), -60.0f);
    inMeter->setTooltip (juce::translate ("InMeter"));
    sendMeter->setTooltip (juce::translate ("SendMeter"));
    sendReverbMeter->setTooltip (juce::translate ("SendReverbMeter"));

    sendFader = std::make_unique<FXSlider> (this, 0.1, ORVO_FX_IMAGE (51), paramList, QNGRow::fxDelaySend);
    sendText = std::make_unique<QNTextSlider> (this, 0.1, ORVO_FX_IMAGE (1125), paramList, QNGRow::fxDelaySend, "sendAllVSlider", false);
    sendReverbFader = std::make_unique<FXSlider> (this, 0.1, ORVO_FX_IMAGE (51), paramList, QNGRow::fxDelaySendReverb);
    sendReverbText = std::make_unique<QNTextSlider> (this, 0.1, ORVO_FX_IMAGE (1125), paramList, QNGRow::fxDelaySendReverb,
                                                     "sendReverbVSlider", false);
    sendFader->setTooltip (juce::translate ("DelaySendAll"));
    sendText->setTooltip (juce::translate ("DelaySendAll"));
    sendReverbFader->setTooltip (juce::translate ("DelaySendReverb"));
    sendReverbText->setTooltip (juce::translate ("DelaySendReverb"));
    for (auto* fader : { sendFader.get(), sendReverbFader.get() })
        fader->setAlwaysOnTop (true);

    pointsPanel = std::make_unique<PointsPanel> (api, paramList);
    pointsPanel->addChangeListener (this);

    gridBox = std::make_unique<FXComboBox> (this, ORVO_FX_IMAGE (1124), paramList, QNGRow::fxDelayGrid);
    gridBox->setTooltip (juce::translate ("DelayGrid"));
    gridBox->setLookAndFeel (&FXPageLookAndFeel::getDefault());
    // Combo box ids start at 1 because JUCE uses 0 for no selection. Row value 0 is therefore id
    // 1, and row value 17 is id 18.
    for (int i = 0; i < 18; ++i)
        gridBox->addItem ("1/" + juce::String (QNDelayCore::slapNames[i]), i + 1);
    gridBox->setSelectedId ((int) paramList->getParameter (QNGRow::fxDelayGrid) + 1, juce::dontSendNotification);

    tapLabel = std::make_unique<FXLabel> (nullptr, 0, "PointName");
    tapLabel->setFont (QNLookAndFeelV1::widgetFontInfo_.getFont());
    tapLabel->setJustificationType (juce::Justification::centred);
    tapOnButton = FXPageControls::makeSwitch (this, paramList, QNGRow::fxDelayEnabled1, "DelayOnOff");
    panIcon = std::make_unique<FXLabel> (ORVO_FX_IMAGE (2000), "PanImage");
    panSlider = FXPageControls::makeValueField (this, 1.0, paramList, QNGRow::fxDelayPan1, "PAN Slider", "DelayPan");
    feedbackIcon = std::make_unique<FXLabel> (ORVO_FX_IMAGE (2001), "FeedbackImage");
    feedbackSlider = FXPageControls::makeValueField (this, 1.0, paramList, QNGRow::fxDelayFeedback1, "Feedback Slider", "DelayFB");
    lowCutButton = FXPageControls::makeSwitch (this, paramList, QNGRow::fxDelayLowcutEnabled1, "DelayLCFSwitch");
    lowCutSlider = FXPageControls::makeValueField (this, 5.0, paramList, QNGRow::fxDelayLowcutFreq1, "Lowcut Freq Slider",
                                                   "DelayLCFFreq");
    highCutButton = FXPageControls::makeSwitch (this, paramList, QNGRow::fxDelayHighcutEnabled1, "DelayHCFSwitch");
    highCutSlider = FXPageControls::makeValueField (this, 50.0, paramList, QNGRow::fxDelayHighcutFreq1, "Highcut Freq Slider",
                                                    "DelayHCFFreq");
    removeButton = std::make_unique<FXClickButton> (this, ORVO_FX_IMAGE (1112), true);
    removeButton->setTooltip (juce::translate ("DelayRemove"));
    timeSlider = FXPageControls::makeValueField (this, 1.0, paramList, QNGRow::fxDelayTime1, "Delay Time Slider", "DelayTime");
    // This button has no row: its state lives in the delay's sendLock, so it is read and written
    // directly.
    lockButton = std::make_unique<FXStateButton> (this, ORVO_FX_IMAGE (2003), nullptr, QNGRow::none);
    lockButton->setTooltip (juce::translate ("DelaySendLock"));
    volumeIcon = std::make_unique<FXLabel> (ORVO_FX_IMAGE (2002), "VolumeLabel");
    volumeSlider = FXPageControls::makeValueField (this, 0.1, paramList, QNGRow::fxDelayVolumeGain1, "VolumeGainSlider",
                                                   "DelayVolGain");

    // The page shows the delay's lock as it is: opening a window changes nothing.
    lockButton->setToggleState (delay->sendLock.load(), juce::dontSendNotification);

    updateControls();

    header->addTo (*this);
    for (juce::Component* child : std::initializer_list<juce::Component*> {
             inMeter.get(), sendMeter.get(), sendReverbMeter.get(), sendFader.get(), sendText.get(), sendReverbFader.get(),
             sendReverbText.get(), pointsPanel.get(), gridBox.get(), tapLabel.get(), tapOnButton.get(), panIcon.get(),
             panSlider.get(), feedbackIcon.get(), feedbackSlider.get(), lowCutButton.get(), lowCutSlider.get(),
             highCutButton.get(), highCutSlider.get(), removeButton.get(), timeSlider.get(), lockButton.get(),
             volumeIcon.get(), volumeSlider.get() })
        addAndMakeVisible (child);
    setLookAndFeel (&QNLookAndFeelV1::getDefault());
    setEnabled (true);
}

QNDelayUIV1::~QNDelayUIV1()
{
    // Polling stops first, so no tick can reach the meters or the fans while the members are being
    // destroyed.
    endPolling();
    pointsPanel->removeChangeListener (this);
    setLookAndFeel (nullptr);
}

// Lays the controls out at fixed page coordinates. Each send fader is centred on its meter: 1130 +
// 6.5 = 1119 + 17.5 for the first. The fans use their own pixel constants, so moving the points
// panel does not move them.
void QNDelayUIV1::resized()
{
    header->layOut();
    const FXPageControls::Place places[] = {
        { pointsPanel.get(), { 400, 24, 420, 219 } },   { gridBox.get(), { 920, 213, 60, 26 } },
        { tapLabel.get(), { 295, 250, 30, 26 } },       { tapOnButton.get(), { 326, 250, 26, 26 } },
        { timeSlider.get(), { 357, 250, 60, 26 } },     { volumeIcon.get(), { 425, 250, 26, 26 } },
        { volumeSlider.get(), { 452, 250, 60, 26 } },   { panIcon.get(), { 513, 251, 26, 26 } },
        { panSlider.get(), { 542, 250, 60, 26 } },      { feedbackIcon.get(), { 608, 251, 26, 26 } },
        { feedbackSlider.get(), { 637, 250, 60, 26 } }, { lowCutButton.get(), { 703, 250, 26, 26 } },
        { lowCutSlider.get(), { 732, 250, 60, 26 } },   { highCutButton.get(), { 798, 250, 26, 26 } },
        { highCutSlider.get(), { 827, 250, 60, 26 } },  { removeButton.get(), { 893, 250, 26, 26 } },
        { inMeter.get(), inMeterBound_ },               { sendMeter.get(), sendMeterBound_ },
        { sendReverbMeter.get(), sendReverbMeterBound_ }, { sendFader.get(), { 1130, 43, 13, 201 } },
        { sendText.get(), { 1119, 258, 35, 26 } },      { sendReverbFader.get(), { 1176, 43, 13, 201 } },
        { sendReverbText.get(), { 1165, 258, 35, 26 } }, { lockButton.get(), { 1220, 263, 18, 18 } },
    };
    FXPageControls::place (places);
}

// Becoming visible or hidden decides whether the timer and the delay's feed run, so the live state
// is worked out again.
void QNDelayUIV1::visibilityChanged()
{
    DelayPanel::visibilityChanged();
    updateLiveDisplay();
}

// Shader objects do not survive their context, so each new one needs its own build.
void QNDelayUIV1::newOpenGLContextCreated()
{
    GLSubComponent::newOpenGLContextCreated();
    buildProgram();
}

//==============================================================================
void QNDelayUIV1::buttonClicked (juce::Button* button)
{
    // The delay page's switches write -1 for off.
    if (FXPageControls::writeHeaderSwitch (*header, button, *api, -1.0f))
    {
        // The page and rack switches take part in deciding whether the display is live.
        updateLiveDisplay();
        return;
    }
    if (FXPageControls::sendTabMessage (*header, button, *this))
        return;
    // The tab of the page already on show: nothing to do.
    if (button == static_cast<juce::Button*> (&header->echoTab))
        return;
    if (button == lockButton.get())
    {
        const bool locked = button->getToggleState();
        // The lock is released before the rows are written again below.
        delay->sendLock = locked;
        if (! locked)
        {
            // What the rows took while locked reaches the engine now.
            for (auto row : { QNGRow::fxDelaySend, QNGRow::fxDelaySendReverb })
                paramList->setParameter (row, paramList->getParameter (row));
        }
        return;
    }
    // The buttons from here on act on the selected tap, so without one they do nothing.
    const int s = pointsPanel->selectedTap;
    if (s < 0)
        return;
    if (button == tapOnButton.get() || button == lowCutButton.get() || button == highCutButton.get())
    {
        // The button is already bound to the selected tap's row, so its own row is the right
        // target.
        api->setParameterFromGUI (FXPageControls::rowOf (button), button->getToggleState() ? 1.0f : -1.0f,
                                  FXPageControls::boundPartOf (button));
        return;
    }
    if (button == removeButton.get())
    {
        api->setParameterFromGUI (QNGRow::fxDelayActivated1 + s, -1.0f, nullptr);
        // Hides the point and selects the highest remaining tap. The controls are then refreshed
        // directly instead of waiting for the change message.
        pointsPanel->updatePoint (s);
        updateControls();
    }
}

void QNDelayUIV1::sliderValueChanged (juce::Slider* slider)
{
    const auto row = FXPageControls::rowOf (slider);
    const int index = row.index();
    // Relies on the delay's rows being contiguous from fxDelaySend to fxDelayLowcutFreq6; sliders
    // bound outside that span write nothing.
    if (index >= QNGRows::indexOf (QNGRow::fxDelaySend) && index <= QNGRows::indexOf (QNGRow::fxDelayLowcutFreq6))
        api->setParameterFromGUI (row, (float) slider->getValue(), FXPageControls::boundPartOf (slider));
    // After the write, because updatePoint reads time and pan back from the rows to place the
    // point.
    if (pointsPanel->selectedTap >= 0 && (slider == panSlider.get() || slider == timeSlider.get()))
        pointsPanel->updatePoint (pointsPanel->selectedTap);
}

void QNDelayUIV1::comboBoxChanged (juce::ComboBox* box)
{
    if (box != gridBox.get())
        return;
    const int item = box->getSelectedItemIndex();
    if (item < 0)
        return; // nothing chosen: the grid stays
    // The item index is the row's value; it is one less than the item's id.
    api->setParameterFromGUI (QNGRow::fxDelayGrid, (float) item, gridBox.get());
}

void QNDelayUIV1::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (FXPageControls::isFrom (source, header->pageSwitch.get()) || FXPageControls::isFrom (source, header->rackSwitch.get()))
        updateLiveDisplay();
    else if (FXPageControls::isFrom (source, gridBox.get()))
    {
        if (gridBox->isPopupActive())
        {
            // Closes every open JUCE popup menu in the application, not just this box's.
            juce::PopupMenu::dismissAllActiveMenus();
            gridBox->repaint();
        }
    }
    else if (source == pointsPanel.get())
        updateControls();
}

// Brings the panel and the controls in line with the rows after they changed elsewhere. A selected
// tap that is no longer placed gives way to the highest placed one.
void QNDelayUIV1::update()
{
    const int s = pointsPanel->selectedTap;
    if (s < 0 || ! pointsPanel->isPlaced (s))
    {
        // Cleared first, since selectHighestPlaced keeps the old index when no tap is placed.
        pointsPanel->selectedTap = -1;
        if (s >= 0)
        {
            pointsPanel->points[(size_t) s].point->highlighted = false;
            pointsPanel->points[(size_t) s].point->repaint();
        }
        pointsPanel->selectHighestPlaced();
    }
    // The points first: the label's side comes from the pan the panel holds.
    for (int t = 0; t < PointsPanel::numTaps; ++t)
        pointsPanel->updatePoint (t);
    updateControls();
}

// Binds a control to row first + s, so each setting needs its tap rows in one unbroken run. With s
// = -1 the control gets an empty row.
void QNDelayUIV1::bindTapControl (juce::Component& control, QNGRow first, int s)
{
    auto* bound = FXPageControls::boundPartOf (&control);
    if (bound == nullptr)
        return;
    const QNParamRow row = s >= 0 ? QNParamRow (first + s) : QNParamRow();
    // Already bound to this tap: repeated refreshes stop here and leave the binding alone.
    if (bound->paramIndex == row)
        return;
    if (auto* slider = dynamic_cast<QNTextSlider*> (&control))
    {
        // The row's range stays the page's (the same for every tap).
        const auto range = slider->getRange();
        const auto interval = slider->getInterval();
        // Range and interval are read before this call and restored after it, so they hold
        // whatever the new binding sets.
        slider->rebind (paramList, row, this);
        slider->setRange (range, interval);
        return;
    }
    bound->bindToParameter (paramList, row, this);
}

// Points the one set of tap controls at the selected tap and shows its values. Without a selection
// they are unbound and disabled. The binding comes before the values, so a value is not shown on a
// control that still belongs to the previous tap.
void QNDelayUIV1::updateControls()
{
    const int s = pointsPanel->selectedTap;
    struct Binding
    {
        juce::Component* control;
        QNGRow first;
    };
    const Binding bindings[] = {
        { tapOnButton.get(), QNGRow::fxDelayEnabled1 },         { panSlider.get(), QNGRow::fxDelayPan1 },
        { feedbackSlider.get(), QNGRow::fxDelayFeedback1 },     { lowCutButton.get(), QNGRow::fxDelayLowcutEnabled1 },
        { lowCutSlider.get(), QNGRow::fxDelayLowcutFreq1 },     { highCutButton.get(), QNGRow::fxDelayHighcutEnabled1 },
        { highCutSlider.get(), QNGRow::fxDelayHighcutFreq1 },   { timeSlider.get(), QNGRow::fxDelayTime1 },
        { volumeSlider.get(), QNGRow::fxDelayVolumeGain1 },
    };
    for (const auto& b : bindings)
    {
        bindTapControl (*b.control, b.first, s);
        if (auto* slider = dynamic_cast<QNTextSlider*> (b.control))
        {
            // Text sliders are switched by setActive, the buttons below by setEnabled.
            slider->setActive (s >= 0);
            slider->repaint();
        }
        else
            b.control->setEnabled (s >= 0);
    }
    tapLabel->setEnabled (s >= 0);
    if (s < 0)
        return; // the label keeps its last text

    const float pan = pointsPanel->points[(size_t) s].pan;
    // The letter gives the side and the number counts from 1: tap index 2 with pan 30 reads R3. A
    // pan of exactly 0 reads L.
    tapLabel->setText ((pan > 0.0f ? "R" : "L") + juce::String (s + 1), juce::dontSendNotification);
    tapLabel->setColour (juce::Label::textColourId, FXPointImages::pointColors_[(size_t) s]);
    auto value = [this, s] (QNGRow first) { return paramList->getParameter (first + s); };
    // The values are set without notification, so showing a tap does not write its values back to
    // the rows.
    tapOnButton->setToggleState (value (QNGRow::fxDelayEnabled1) > 0.5f, juce::dontSendNotification);
    lowCutButton->setToggleState (value (QNGRow::fxDelayLowcutEnabled1) > 0.5f, juce::dontSendNotification);
    highCutButton->setToggleState (value (QNGRow::fxDelayHighcutEnabled1) > 0.5f, juce::dontSendNotification);
    for (const auto& b : bindings)
        if (auto* slider = dynamic_cast<QNTextSlider*> (b.control))
            slider->setValue (value (b.first), juce::dontSendNotification);
}

//==============================================================================
void QNDelayUIV1::setFeedOn (bool on)
{
    delay->history.historyEnabled = on;
}

// All six rings are emptied together: timerCallback takes one value from each whenever the left
// input has one, so leftovers in a single ring would put the channels out of step.
void QNDelayUIV1::emptyRings()
{
    auto& h = delay->history;
    for (QNWaveSimple* ring : std::initializer_list<QNWaveSimple*> { &h.inputLeft, &h.inputRight, &h.outputLeft, &h.outputRight,
                                                                     &h.sendLeft, &h.sendRight })
        ring->discardReady();
}

// Flattens the fans, sets meters and stored levels to the -60 dB floor and drops what is waiting
// in the rings, so old levels do not reappear when the page goes live again.
void QNDelayUIV1::clearHistory()
{
    collapseFans();
    publish();
    for (auto* meter : { inMeter.get(), sendMeter.get(), sendReverbMeter.get() })
        FXPageControls::showLevels (*meter, -60.0f, -60.0f);
    inLevels[0] = inLevels[1] = sendReverbLevels[0] = sendReverbLevels[1] = sendLevels[0] = sendLevels[1] = -60.0f;
    tickCounter = 0;
    emptyRings();
}

// Takes at most one value per ring on each tick and pushes the fans each time, but shows meters
// and fans only once per ticksPerFrame values. If the rings run dry in between, the levels already
// taken are shown on that tick.
void QNDelayUIV1::timerCallback()
{
    auto& h = delay->history;
    // The left input ring stands for all six.
    const bool arrived = h.inputLeft.getSize() > 0;
    // Levels taken but not shown yet keep the poll at its pace.
    paceNextPoll (arrived || tickCounter > 0);
    if (arrived)
    {
        inLevels[0] = h.inputLeft.getValue();
        inLevels[1] = h.inputRight.getValue();
        std::pair<float, float> left, right;
        // These rings hold pairs: the wet level first, then the wet gain.
        h.outputLeft.getValue (left);
        h.outputRight.getValue (right);
        sendLevels[0] = left.first;
        sendLevels[1] = right.first;
        sendReverbLevels[0] = h.sendLeft.getValue();
        sendReverbLevels[1] = h.sendRight.getValue();

        // A fan shows the wet level less most of the wet gain, lifted by 10 dB.
        const float offset = (float) (10.0 - 0.95 * (double) left.second);
        pushFans (left.first + offset, right.first + offset);
        // The meters get the newest values only; those taken on the skipped ticks are overwritten.
        if (++tickCounter < ticksPerFrame)
            return;
    }
    else if (tickCounter == 0)
        return;
    // The meters and the fans change together: a meter's repaint brings a
    // frame, which draws the fans as well.
    tickCounter = 0;
    bool repainted = FXPageControls::showLevels (*inMeter, inLevels[0], inLevels[1]);
    // The call stands before the || so that it runs even when an earlier meter was already
    // repainted.
    repainted = FXPageControls::showLevels (*sendMeter, sendLevels[0], sendLevels[1]) || repainted;
    repainted = FXPageControls::showLevels (*sendReverbMeter, sendReverbLevels[0], sendReverbLevels[1]) || repainted;
    publish (repainted);
}
