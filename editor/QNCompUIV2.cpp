/*
 * Draws a compressor page: scrolling OpenGL histories of input, output and gain reduction, a
 * transfer curve with two draggable points, and the knobs, switches and meters around them. A
 * timer tick takes values from the compressor's rings, shifts them into the histories and
 * publishes a copy, which the render call picks up. An edit writes its parameter row through the
 * api first, and the curve and its points are then worked out again from the rows. A drag on the
 * curve reports back by action message, so that the matching value field follows it.
 */
#include "QNCompUIV2.h"

#include "FillUnderCurve.h"
#include "GLProgramNames.h"

#include "FXMeter.h"
#include "FXPageControls.h"
#include "FXRadioButton.h"
#include "FXSlider.h"
#include "FXStateButton.h"
#include "LocalParameters.h"
#include "QNAutomationControl.h"
#include "QNFxModuleV1.h"
#include "QNGParameterRowNames.h"
#include "QNImageControl.h"
#include "QNKnob.h"
#include "QNLookAndFeelV1.h"
#include "QNPluginExtAPI.h"
#include "QNStateButton.h"
#include "QNTextSlider.h"
#include "QNTimeBase.h"
#include "QNTransparentComponent.h"

#include <BinaryDataCommon.h>

#include <cmath>

// Expands to two arguments, the image data and its size, so one use fills two parameters of the
// call it stands in.
#define ORVO_FX_IMAGE(n) BinaryDataCommon::temp_binary_data_##n, BinaryDataCommon::temp_binary_data_##n##Size

using namespace juce::gl;

//==============================================================================
// The level histories. The sources are written in the old GLSL form and
// translated when the context needs the newer one: no name here may contain
// the words the translation replaces.
const juce::Rectangle<int> WaveUIGL::waveArea_ { 316, 48, 662, 187 };
// Reaches from the top of the page to one row below waveArea_ (236 against 48 + 187 = 235) and two
// columns past its right edge (980 against 978). A change to waveArea_ has to keep it inside this
// rectangle.
const juce::Rectangle<int> WaveUIGL::ownedArea_ { 316, 0, 664, 236 };

// Maps -60 to yRange.x and 0 to yRange.y in a straight line: -30 gives -0.5 + 1 = 0.5, halfway up.
// The x value arrives ready in device coordinates. renderOverBackground repeats this formula for
// the layered picture, so the two must change together.
const juce::String WaveUIGL::vertexShader_ = R"(
attribute float amplitude;
attribute float pointX;
uniform vec2 yRange;
uniform vec4 sourceColour;
varying vec4 destinationColour;
void main()
{
    float y = yRange.x + (amplitude / 60.0 + 1.0) * (yRange.y - yRange.x);
    destinationColour = sourceColour;
    gl_Position = vec4 (pointX, y, 0.0, 1.0);
}
)";

//==============================================================================
CPUniforms::CPUniforms (juce::OpenGLShaderProgram& program)
{
    // A uniform may come back null, so renderOverBackground tests each pointer before it sets a
    // value.
    auto make = [&program] (const char* name) { return glprogram::uniform (program, name); };
    sourceColour = make ("sourceColour");
    yRange = make ("yRange");
    fragYRange = make ("fragYRange");
}

//==============================================================================
WaveUIGL::WaveUIGL (juce::OpenGLContext& c, juce::Image background, const juce::Rectangle<int>& pageBounds)
    : GLSubComponent (c, std::move (background))
{
    setName ("WaveUIGL");
    const auto a = waveArea_;
    const float W = (float) juce::jmax (1, pageBounds.getWidth());
    const float H = (float) juce::jmax (1, pageBounds.getHeight());
    pointCount = (int) ((float) a.getWidth() / pointSpacing);
    pointStepX = 2.0f * pointSpacing / W;
    // Device coordinates run from 1 at the top to -1 at the bottom, so the lower edge of the area
    // comes first. On a page 300 high, the edges 235 and 48 give about -0.57 and 0.68.
    yRangeNdc[0] = 1.0f - 2.0f * (float) (a.getY() + a.getHeight()) / H;
    yRangeNdc[1] = 1.0f - 2.0f * (float) a.getY() / H;
    // The same two edges as pixel rows counted up from the bottom of the page, at scale 1. A page
    // 300 high gives 300 - 48 - 187 - 1 = 64 and 300 - 48 - 1 = 251.
    fragYRangeBase[0] = (int) H - a.getY() - a.getHeight() - 1;
    fragYRangeBase[1] = (int) H - a.getY() - 1;

    const int n = pointCount;
    const float xRight = 2.0f * (float) (a.getX() + a.getWidth()) / W - 1.0f;
    std::vector<float> xs ((size_t) n);
    if (n > 0)
    {
        // The points are laid out from the right edge leftwards, so the newest value sits exactly
        // on that edge and any remainder of the width is left over on the left.
        xs[(size_t) n - 1] = xRight;
        for (int k = n - 2; k >= 0; --k)
            xs[(size_t) k] = xs[(size_t) k + 1] - pointStepX;
    }

    grHistory.count = n;
    // Gain reduction rests at 0, the levels rest at floorDb. This history is drawn as a line alone
    // and needs no second row of points.
    grHistory.vertices.resize ((size_t) n);
    for (int k = 0; k < n; ++k)
        grHistory.vertices[(size_t) k] = { 0.0f, xs[(size_t) k] };
    for (auto* h : { &outHistory, &inHistory })
    {
        h->count = n;
        // The first n vertices are the curve, the next n a baseline at the floor with the same x
        // positions. Scrolling touches the first half only, so the baseline stays put.
        h->vertices.resize ((size_t) (2 * n));
        for (int k = 0; k < n; ++k)
        {
            h->vertices[(size_t) k] = { floorDb, xs[(size_t) k] };
            h->vertices[(size_t) (n + k)] = { floorDb, xs[(size_t) k] };
        }
    }
    // Two triangles join each pair of neighbouring points to the baseline: with n = 4, k = 1 gives
    // 0, 1, 4 and 4, 5, 1. The jmax keeps n = 0 from turning -6 into a huge unsigned size.
    fillIndices.reserve ((size_t) juce::jmax (0, 6 * (n - 1)));
    for (int k = 1; k < n; ++k)
        for (int i : { k - 1, k, n + k - 1, n + k - 1, n + k, k })
            fillIndices.push_back ((juce::uint32) i);

    // A first frame is published with full-size vectors and the skip flag set, so the renderer
    // finds a valid frame before the first tick and draws no history from it.
    skipRender = true;
    auto& first = frames.back();
    first.gr = grHistory.vertices;
    first.out = outHistory.vertices;
    first.in = inHistory.vertices;
    first.skip = true;
    frames.publish();
}

WaveUIGL::~WaveUIGL() = default;

// Moves all three histories one point to the left and puts the new values at the right end. Index
// 0 is the oldest point and n - 1 the newest; the x positions stay with their index and only the
// amplitudes move.
void WaveUIGL::scrollHistories (float gr, float out, float in)
{
    const int n = pointCount;
    if (n <= 0)
        return;
    // Nothing below the floor shows: lower values are the floor, so that a
    // silent history stands still.
    gr = std::max (gr, floorDb);
    out = std::max (out, floorDb);
    in = std::max (in, floorDb);
    // Compared after the clamping, so two different values below the floor count as equal, and
    // before the shift, which overwrites the values compared here.
    const bool same = grHistory.vertices[(size_t) n - 1].amplitude == gr && outHistory.vertices[(size_t) n - 1].amplitude == out
                      && inHistory.vertices[(size_t) n - 1].amplitude == in;
    // Counts the steps in a row that brought no new value. After n - 1 such steps the last value
    // has filled all n points; a single different value starts the count again at 0.
    steadyTicks = same ? steadyTicks + 1 : 0;
    auto shift = [n] (std::vector<CPVertex>& v, float value) {
        // Runs upwards so that each point is read before it is overwritten. It stops at n and so
        // leaves the baseline half of the level histories alone.
        for (int k = 0; k < n - 1; ++k)
            v[(size_t) k].amplitude = v[(size_t) k + 1].amplitude;
        v[(size_t) n - 1].amplitude = value;
    };
    shift (grHistory.vertices, gr);
    shift (outHistory.vertices, out);
    shift (inHistory.vertices, in);
}

// Spares histories that are already flat the n equal steps that steadyTicks would otherwise need
// to show it, as when the page opens on silence. Past n the count has shown it already, and the
// scan is left out.
void WaveUIGL::markSteadyIfFlat()
{
    const int n = pointCount;
    if (n <= 0 || steadyTicks > n)
        return;
    auto flat = [n] (const std::vector<CPVertex>& v) {
        for (int k = 0; k < n - 1; ++k)
            if (v[(size_t) k].amplitude != v[(size_t) n - 1].amplitude)
                return false;
        return true;
    };
    if (flat (grHistory.vertices) && flat (outHistory.vertices) && flat (inHistory.vertices))
        markSteady();
}

// Copies the histories into a frame for the renderer. It does nothing once the count of equal
// steps has passed pointCount, unless the histories have just been shown or hidden.
void WaveUIGL::publish()
{
    // Once every point equals the newest one, shifting changes nothing on screen.
    const bool changed = skipRender != publishedSkip || steadyTicks <= pointCount;
    if (! changed)
        return;
    // The back frame may still hold an older picture, so all three histories and the flag are
    // written before publish hands it over. The renderer reads that copy and not the vectors that
    // scrollHistories changes.
    auto& f = frames.back();
    f.gr.assign (grHistory.vertices.begin(), grHistory.vertices.end());
    f.out.assign (outHistory.vertices.begin(), outHistory.vertices.end());
    f.in.assign (inHistory.vertices.begin(), inHistory.vertices.end());
    f.skip = skipRender;
    frames.publish();
    // Shown or hidden at once; a moving picture waits for the page's next frame tick.
    const bool skipChanged = publishedSkip != skipRender;
    publishedSkip = skipRender;
    pictureWaiting = ! skipChanged;
    if (skipChanged && context.isAttached())
        context.triggerRepaint();
}

// Asks for a repaint for a picture that publish left waiting. With frameComing set, another
// repaint already brings a frame that will draw it, so a second request is spared; the mark is
// cleared either way.
void WaveUIGL::askForFrame (bool frameComing)
{
    if (! pictureWaiting)
        return;
    pictureWaiting = false;
    if (! frameComing && context.isAttached())
        context.triggerRepaint();
}

void WaveUIGL::renderOverBackground (float scale)
{
    // The frame is taken once and used for the whole call, so the areas and the lines over them
    // come from the same tick.
    const auto& f = frames.takeLatest();
    const bool live = ! f.skip && shader != nullptr && pointCount > 0;
    // When the host leaves the owned area to the page, the page draws its
    // picture there: into a frame buffer of its own, with the layers over it,
    // when there are layers; else (or without a frame buffer) straight into
    // the frame.
    const juce::Point<int> size (hostLayer.width, hostLayer.height);
    // Called before the early return because it is told through live whether a picture follows.
    // When live is false nothing is drawn here and end is not called.
    layerFrame.begin (
        context, hostLayer, live, [this, size] { overlayTexture (size, false); },
        [this] (std::vector<juce::uint64>& key) { appendLayerKey (key); });
    if (! live)
        return;

    shader->use();
    if (uniforms->yRange != nullptr)
        uniforms->yRange->set (yRangeNdc[0], yRangeNdc[1]);
    const float rowOffset = layerFrame.rowOffset();
    // Fragment rows are counted in physical pixels, hence the scale: a base row of 64 becomes 128
    // at scale 2. The offset is taken off because the layer frame's own rows may start elsewhere
    // than the page's.
    if (uniforms->fragYRange != nullptr)
        uniforms->fragYRange->set ((float) fragYRangeBase[0] * scale - rowOffset, (float) fragYRangeBase[1] * scale - rowOffset);

    auto colour = [this] (const float* c) {
        if (uniforms->sourceColour != nullptr)
            uniforms->sourceColour->set (c[0], c[1], c[2], c[3]);
    };
    // Each area as the strip of fillIndices covers it, in fewer blocks.
    auto fill = [this] (const std::vector<CPVertex>& history) {
        // Works on a copy, since the frame is read-only here and its curve is drawn again as a
        // line after the fill. fillVertices is a member, so its storage is kept from one frame to
        // the next.
        fillVertices.assign (history.begin(), history.end());
        fillUnderCurve (
            fillVertices, fillTriangles, [] (const CPVertex& v) { return v.amplitude; },
            [] (const CPVertex& x, const CPVertex& l) { return CPVertex { l.amplitude, x.pointX }; });
        floatpair::AreaShape<CPVertex> (fillVertices, fillTriangles, GL_STATIC_DRAW).draw (*attributes, GL_TRIANGLES);
    };
    if (layerFrame.drawsLayers())
    {
        // Both areas in one rectangle, then the lines over them.
        const float W = (float) hostLayer.width, H = (float) hostLayer.height;
        auto rows = [this, H] (const std::vector<CPVertex>& history, std::vector<float>& out) {
            out.resize ((size_t) pointCount);
            for (int k = 0; k < pointCount; ++k)
            {
                // The vertex shader's formula, done here because the layer frame wants pixel rows.
                // With a range of -0.5 to 0.5, an amplitude of -30 gives y = 0, and the next line
                // turns that into row 150 of a picture 300 high.
                const float y = yRangeNdc[0] + (history[(size_t) k].amplitude / 60.0f + 1.0f) * (yRangeNdc[1] - yRangeNdc[0]);
                out[(size_t) k] = 0.5f * (y + 1.0f) * H;
            }
        };
        rows (f.in, layerFrame.firstRows);
        rows (f.out, layerFrame.secondRows);
        rows (f.gr, grRows);
        // The left and right ends come from the first and last points, turned from device
        // coordinates (-1 to 1) into pixels (0 to W). Both level histories share their x
        // positions, so those of f.in serve for the two areas.
        layerFrame.drawAreas (0.5f * (f.in[0].pointX + 1.0f) * W, 0.5f * (f.in[(size_t) pointCount - 1].pointX + 1.0f) * W,
                              (float) fragYRangeBase[0] * scale, inputAreaColour, outputAreaColour);
        layerFrame.drawLine (layerFrame.firstRows, 1.0f, inputLineColour);
        layerFrame.drawLine (layerFrame.secondRows, 2.0f, outputLineColour);
        layerFrame.drawLine (grRows, 2.0f, grLineColour);
    }
    else
    {
        // The order decides what lies on top: the input's area and line, then the output's over
        // them, and the gain reduction line last.
        colour (inputAreaColour);
        fill (f.in);
        colour (inputLineColour);
        // The count is pointCount and not the vector's size, because the second half of the level
        // histories is the baseline and would be drawn as a line too. f.gr has no such half, so
        // its whole size is right.
        floatpair::LineShape<CPVertex> (f.in, pointCount, GL_STATIC_DRAW).draw (*attributes, 1);
        colour (outputAreaColour);
        fill (f.out);
        colour (outputLineColour);
        floatpair::LineShape<CPVertex> (f.out, pointCount, GL_STATIC_DRAW).draw (*attributes, 2);
        colour (grLineColour);
        floatpair::LineShape<CPVertex> (f.gr, (int) f.gr.size(), GL_STATIC_DRAW).draw (*attributes, 2);
    }
    layerFrame.end (context);
    layerFrames.fetch_add (1);
}

void WaveUIGL::openGLContextClosing()
{
    GLSubComponent::openGLContextClosing();
    freeAllContextObjects();
}

// Drops everything made for one context. With shader null, renderOverBackground takes the
// histories as not live, so a frame after this draws none of them until buildProgram has succeeded
// again.
void WaveUIGL::freeAllContextObjects()
{
    layerFrame.release();
    shader.reset();
    attributes.reset();
    uniforms.reset();
}

bool WaveUIGL::buildProgram()
{
    // Objects from an earlier context are dropped first. If compiling or linking then fails,
    // shader stays null and the page simply shows no histories.
    freeAllContextObjects();
    auto program = std::make_unique<juce::OpenGLShaderProgram> (context);
    if (! program->addVertexShader (juce::OpenGLHelpers::translateVertexShaderToV3 (vertexShader_))
        || ! program->addFragmentShader (juce::OpenGLHelpers::translateFragmentShaderToV3 (floatpair::clippedFragmentShader))
        || ! program->link())
        return false;
    layerFrame.build (context);
    program->use();
    attributes = std::make_unique<floatpair::Attributes> (*program, "amplitude", "pointX", (GLsizei) sizeof (CPVertex));
    uniforms = std::make_unique<CPUniforms> (*program);
    // Set last: a shader that is not null tells renderOverBackground that attributes and uniforms
    // exist too, and it uses both without a test of its own.
    shader = std::move (program);
    return true;
}

//==============================================================================
CPointPanel::CPointPanel (QNPluginExtAPI* apiToUse, QNParameterList* params)
    : api (apiToUse),
      paramList (params),
      thresholdPoint (ORVO_FX_IMAGE (940)),
      ratioPoint (ORVO_FX_IMAGE (940)),
      curve (-60.0f, 0.0f, -60.0f, 0.0f, 0.05f, 0.0f)
{
    thresholdGuide = QNImageControl::loadImage (ORVO_FX_IMAGE (1117));
    outputGuide = QNImageControl::loadImage (ORVO_FX_IMAGE (1118));
    thresholdArea = std::make_unique<QNTransparentComponent> (19, 19);
    ratioArea = std::make_unique<QNTransparentComponent> (19, 19);
    addAndMakeVisible (*thresholdArea);
    addAndMakeVisible (*ratioArea);

    // Without a valid image the size is 0, and hits then finds no pixel inside a point, so neither
    // point can be grabbed.
    pointSize = thresholdPoint.normalFrame.isValid() ? thresholdPoint.normalFrame.getWidth() : 0;
    pointRadius = pointSize / 2;

    // The same mapping as pixelToDb, written as a matrix, so a change to one has to be made in the
    // other. It uses pointSize and pointRadius, which must be set by now.
    const double m = (double) curve.xMinimum;
    const double span = (double) (graphSize - pointSize);
    pixelToDbTransform = juce::AffineTransform ((float) (-m / span), 0.0f, (float) (m * (graphSize - pointRadius) / span), 0.0f,
                                                (float) (m / span), (float) (-m * pointRadius / span));
    dbToPixelTransform = pixelToDbTransform.inverted();

    // These come last because they place the curve and the points through dbToPixel, which needs
    // the point size. Both on-changed calls are needed to give the points their first position and
    // tooltip.
    rebuildCurvePath();
    onThresChanged();
    onMaxOutputChanged();
}

CPointPanel::~CPointPanel() = default;

// The inverse of dbToPixel. The graph keeps a margin for the points, so that a point at either end
// of the range still fits inside: 0 dB lies one radius in from the right and the top.
juce::Point<double> CPointPanel::pixelToDb (juce::Point<double> p) const
{
    const double m = (double) curve.xMinimum, span = (double) (graphSize - pointSize);
    return { m * ((graphSize - pointRadius) - p.x) / span, m * (p.y - pointRadius) / span };
}

juce::Point<double> CPointPanel::dbToPixel (juce::Point<double> db) const
{
    // With a graph of 200, a point of 20 and a minimum of -60, the span is 180 and the radius 10:
    // 0 dB lands at x = 190, y = 10, and -30 dB at x = 100, y = 100. Screen y grows downwards, so
    // a lower level has a larger y.
    const double m = (double) curve.xMinimum, span = (double) (graphSize - pointSize);
    return { (graphSize - pointRadius) - db.x * span / m, pointRadius + db.y * span / m };
}

void CPointPanel::placeArea (QNTransparentComponent& area, juce::Point<int> centre)
{
    area.setBounds (centre.x - pointRadius, centre.y - pointRadius, area.getWidth(), area.getHeight());
}

void CPointPanel::onThresChanged()
{
    threshold = (double) paramList->getParameter (QNGRow::fxCompThres);
    // Up to the threshold the output equals the input, so the point sits on the diagonal where the
    // curve bends away from it.
    const auto p = dbToPixel ({ threshold, threshold });
    thresholdPosition = { (int) p.x, (int) p.y };
    placeArea (*thresholdArea, thresholdPosition);
    thresholdArea->setTooltip (juce::translate ("Threshold") + ":" + juce::String (threshold, 1) + "dB");
}

void CPointPanel::onMaxOutputChanged()
{
    ratio = (double) paramList->getParameter (QNGRow::fxCompRatio);
    const float t = paramList->getParameter (QNGRow::fxCompThres);
    const float r = (float) ratio;
    // The output level for an input of 0 dB, which is the right end of the curve: a threshold of
    // -20 and a ratio of 4 give -20 + 5 = -15. It depends on both rows, so it must be worked out
    // again when either changes. A ratio of 0 falls back to the threshold instead of dividing by
    // zero.
    const float m = r != 0.0f ? t - t / r : t;
    const auto p = dbToPixel ({ 0.0, (double) m });
    ratioPosition = { (int) p.x, (int) p.y };
    placeArea (*ratioArea, ratioPosition);
    ratioArea->setTooltip (juce::translate ("Ratio") + ":" + juce::String (ratio, 1));
}

void CPointPanel::rebuildCurvePath()
{
    // The curve of the rows, built as the compressor builds its own.
    const float t = juce::jlimit (curve.xMinimum, curve.xMaximum, paramList->getParameter (QNGRow::fxCompThres));
    const float r = juce::jmax (1.0f, paramList->getParameter (QNGRow::fxCompRatio));
    // Soft knee takes half of the input range: from -60 to 0 that is a knee 30 dB wide. Otherwise
    // the width is 0 and the bend is a sharp corner.
    const float knee = paramList->getParameter (QNGRow::fxCompSoftKnee) > 0.5f ? 0.5f : 0.0f;
    curve.generator.setKneeWidth ((curve.xMaximum - curve.xMinimum) * knee);
    curve.setPoints ({ { curve.xMinimum, curve.xMinimum }, { t, t }, { 0.0f, t - t / r } });

    curvePath.clear();
    auto px = [this] (float x, float y) {
        const auto p = dbToPixel ({ (double) x, (double) y });
        return juce::Point<float> ((float) p.x, (float) p.y);
    };
    for (const auto& segment : curve.generator.path)
    {
        switch (segment.type)
        {
            case CurvePath::startPoint:
                curvePath.startNewSubPath (px (segment.a, segment.b));
                break;
            case CurvePath::lineTo:
                curvePath.lineTo (px (segment.a, segment.b));
                break;
            case CurvePath::cubicTo:
            {
                // The segment carries one control point (a, b) and an end point (c, d), while
                // JUCE's cubicTo wants two control points, so the one is passed twice.
                const auto c = px (segment.a, segment.b);
                curvePath.cubicTo (c, c, px (segment.c, segment.d));
                break;
            }
            default:
                break;
        }
    }
}

void CPointPanel::paint (juce::Graphics& g)
{
    g.setColour (curveColour);
    g.strokePath (curvePath, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    auto drawPoint = [&] (const QNPoint& point, juce::Point<int> centre) {
        const auto& image = point.highlighted ? point.highlightedFrame : point.normalFrame;
        if (image.isValid())
            g.drawImageAt (image, centre.x - pointRadius, centre.y - pointRadius);
    };
    drawPoint (thresholdPoint, thresholdPosition);
    drawPoint (ratioPoint, ratioPosition);
    if (thresholdGuide.isValid())
        g.drawImageAt (thresholdGuide, pointRadius, thresholdPosition.y);
    if (outputGuide.isValid())
        g.drawImageAt (outputGuide, pointRadius, ratioPosition.y);
}

bool CPointPanel::hits (juce::Point<int> p, juce::Point<int> centre) const
{
    // The box is the one the image is drawn in, open at the right and bottom: a size of 19 with a
    // radius of 9 around 50 covers 41 to 59.
    return p.x >= centre.x - pointRadius && p.x < centre.x - pointRadius + pointSize && p.y >= centre.y - pointRadius
           && p.y < centre.y - pointRadius + pointSize;
}

void CPointPanel::mouseDown (const juce::MouseEvent& e)
{
    pressPosition = e.getMouseDownPosition().roundToInt();
    lastDragOffset = {};
    // The threshold point is tested first and wins where the two overlap, as they do at a
    // threshold of 0 dB. A gesture begun here is ended in mouseUp, which picks the row by
    // dragTarget; -1 means that no point is held and no gesture is open.
    if (hits (pressPosition, thresholdPosition))
    {
        dragTarget = 0;
        thresholdPoint.highlighted = true;
        paramList->beginParameterChangeGesture (QNGRow::fxCompThres);
    }
    else if (hits (pressPosition, ratioPosition))
    {
        dragTarget = 1;
        ratioPoint.highlighted = true;
        paramList->beginParameterChangeGesture (QNGRow::fxCompRatio);
    }
    else
    {
        dragTarget = -1;
        thresholdPoint.highlighted = ratioPoint.highlighted = false;
    }
    repaint();
}

void CPointPanel::mouseDrag (const juce::MouseEvent& e)
{
    if (dragTarget < 0)
        return;
    const auto offset = e.getOffsetFromDragStart();
    // A plain click has no offset and changes no parameter. An offset already handled is dropped
    // as well, so the extra call from mouseUp does not write the same value twice.
    if (offset == juce::Point<int>() || offset == lastDragOffset)
        return;
    lastDragOffset = offset;
    const int y = pressPosition.y + offset.y;
    const double u = pixelToDb ({ 0.0, (double) y }).y;

    if (dragTarget == 0)
    {
        // A position outside the range is ignored rather than clamped, so the point stays at the
        // last value accepted.
        if (u > 0.0 || u < -59.9)
            return;
        threshold = u;
        // The row is written first, because the three calls below read it back. The ratio point
        // moves as well, since its height depends on the threshold.
        api->setParameterFromGUI (QNGRow::fxCompThres, (float) u, nullptr);
        onThresChanged();
        onMaxOutputChanged();
        rebuildCurvePath();
        repaint();
        sendActionMessage ("0");
        return;
    }

    // The ratio point may not go below the threshold point or above 0 dB, because the formula
    // below gives a ratio of 1 or more only between the two.
    if (y > thresholdPosition.y || u > 0.0)
        return;
    const double t = threshold;
    // At a threshold of 0 dB there is no room above it for a ratio to show, and a level equal to
    // the threshold would divide by zero.
    if (t == 0.0 || ! (u - t > 0.0))
        return;
    // Solves level = t - t / r for r: a threshold of -20 and a level of -15 give 20 / 5 = 4, and a
    // level of 0 gives 1. Close to the threshold the result grows without bound, hence the cap.
    const double newRatio = juce::jmin ((double) maximumRatio, -t / (u - t));
    if (! std::isfinite (newRatio) || std::abs (newRatio - ratio) < 0.000001)
        return;
    api->setParameterFromGUI (QNGRow::fxCompRatio, (float) newRatio, nullptr);
    ratio = newRatio;
    const float tf = (float) t, rf = (float) ratio;
    // Worked out from the capped ratio and not from the pointer, so the point stops at the cap
    // while the pointer goes on. Only y changes, since the point stays in the 0 dB column.
    ratioPosition.y = (int) dbToPixel ({ 0.0, (double) (tf - tf / rf) }).y;
    placeArea (*ratioArea, ratioPosition);
    ratioArea->setTooltip (juce::translate ("Ratio") + ":" + juce::String (ratio, 1));
    rebuildCurvePath();
    repaint();
    sendActionMessage ("1");
}

void CPointPanel::mouseUp (const juce::MouseEvent& e)
{
    if (dragTarget < 0)
        return;
    // The point lands where the button is let go, also when the pointer's
    // last move reached the window only with the release.
    mouseDrag (e);
    // Ended after the last mouseDrag, so that its write still falls inside the gesture, and before
    // dragTarget is reset, which tells the row.
    paramList->endParameterChangeGesture (dragTarget == 0 ? QNGRow::fxCompThres : QNGRow::fxCompRatio);
    dragTarget = -1;
    thresholdPoint.highlighted = ratioPoint.highlighted = false;
    repaint();
}

//==============================================================================
const juce::Rectangle<int> QNCompUIV1::inMeterBound_ { 1119, 43, 35, 201 };
const juce::Rectangle<int> QNCompUIV1::outMeterBound_ { 1211, 43, 35, 201 };
const juce::Rectangle<int> QNCompUIV1::gainMeterBound_ { 1165, 43, 35, 201 };

FXPageEntry QNCompUIV1::makePage (FXPageContext& c)
{
    return FXPageControls::entryOf<GLSubComponent> (
        std::make_unique<QNCompUIV1> (c.api, c.params, c.background, *c.context, c.bounds));
}

// The histories' base is built before the members, so pointCount is ready for scrollSteps.
// compressor stays null when there is no fxModule; the ring readers test for that.
QNCompUIV1::QNCompUIV1 (QNPluginExtAPI* apiToUse, QNGParameterList* params, juce::Image background, juce::OpenGLContext& c,
                        const juce::Rectangle<int>& pageBounds)
    : WaveUIGL (c, std::move (background), pageBounds),
      QNBoundSliderListener (*params),
      FXPagePoll (*this, *params, QNGRow::fxCompToggle, tickMs),
      api (apiToUse),
      paramList (params),
      compressor (params != nullptr && params->fxModule != nullptr ? &params->fxModule->compressor : nullptr),
      clock ([] { return QNTimeBase::nowMs(); }),
      scrollSteps ((double) tickMs, juce::jmax (1, pointCount))
{
    setOpaque (true);
    header = std::make_unique<FXPageHeader> (FXPageHeader::compressorPage, this, *paramList, QNGRow::fxCompToggle);

    curvePanel = std::make_unique<CPointPanel> (api, paramList);
    curvePanel->setAlwaysOnTop (true);
    curvePanel->addActionListener (this);

    attackKnob = std::make_unique<QNKnob> (this, 0.1, ORVO_FX_IMAGE (427), paramList, QNGRow::fxCompAttackTime, juce::String(), juce::String());
    releaseKnob = std::make_unique<QNKnob> (this, 1.0, ORVO_FX_IMAGE (427), paramList, QNGRow::fxCompReleaseTime, juce::String(), juce::String());
    autoGainSwitch = FXPageControls::makeSwitch (this, paramList, QNGRow::fxCompAutoGain, "AutoGain");
    autoReleaseSwitch = FXPageControls::makeSwitch (this, paramList, QNGRow::fxCompAutoRelease, "AutoRel");
    softKneeSwitch = FXPageControls::makeSwitch (this, paramList, QNGRow::fxCompSoftKnee, "SoftKnee");
    detectorSwitch = std::make_unique<QNStateButton> (this, ORVO_FX_IMAGE (1114), paramList, QNGRow::fxCompRMSDetection, nullptr, juce::String());
    thresholdText = FXPageControls::makeValueField (this, 0.1, paramList, QNGRow::fxCompThres, "sliderThres", "Threshold");
    ratioText = FXPageControls::makeValueField (this, 0.1, paramList, QNGRow::fxCompRatio, "sliderRatio", "Ratio");
    attackText = FXPageControls::makeValueField (this, 0.1, paramList, QNGRow::fxCompAttackTime, "sliderAtt", "Attack");
    releaseText = FXPageControls::makeValueField (this, 1.0, paramList, QNGRow::fxCompReleaseTime, "sliderRel", "Release");
    const auto levelBar = QNImageControl::loadImage (ORVO_FX_IMAGE (1115));
    inputMeter = std::make_unique<FXMeter> (levelBar, -60.0f);
    outputMeter = std::make_unique<FXMeter> (levelBar, -60.0f);
    gainMeter = std::make_unique<FXMeter> (QNImageControl::loadImage (ORVO_FX_IMAGE (1116)), 0.0f);
    // This meter rests at 0 and fills from the top, unlike the level meters, which rest at -60.
    gainMeter->fromBottom = false;
    makeupSlider = std::make_unique<FXSlider> (this, 0.1, ORVO_FX_IMAGE (51), paramList, QNGRow::fxCompMakeupGain);
    makeupText = std::make_unique<QNTextSlider> (this, 0.1, ORVO_FX_IMAGE (1125), paramList, QNGRow::fxCompMakeupGain, "Gain Makeup", false);

    attackKnob->setTooltip (juce::translate ("Attack"));
    releaseKnob->setTooltip (juce::translate ("Release"));
    detectorSwitch->setTooltip (juce::translate ("PeakRms"));
    inputMeter->setTooltip (juce::translate ("InMeter"));
    gainMeter->setTooltip (juce::translate ("GainMeter"));
    outputMeter->setTooltip (juce::translate ("OutMeter"));
    makeupSlider->setTooltip (juce::translate ("ManuGain"));
    makeupText->setTooltip (juce::translate ("ManuGain"));

    thresholdText->setSuffix ("dB");
    ratioText->setSuffix (":1");
    attackText->setSuffix ("ms");
    releaseText->setSuffix ("ms");

    // Sets the first state of the controls that an automatic mode takes over. The button and
    // change callbacks do the same later, but they run only on a change.
    makeupText->setActive (! (paramList->getParameter (QNGRow::fxCompAutoGain) > 0.5f));
    const bool autoRelease = paramList->getParameter (QNGRow::fxCompAutoRelease) > 0.5f;
    releaseText->setActive (! autoRelease);
    releaseKnob->setEnabled (! autoRelease);

    header->addTo (*this);
    for (juce::Component* child : std::initializer_list<juce::Component*> {
             curvePanel.get(), attackKnob.get(), releaseKnob.get(), autoGainSwitch.get(), autoReleaseSwitch.get(),
             softKneeSwitch.get(), detectorSwitch.get(), thresholdText.get(), ratioText.get(), attackText.get(),
             releaseText.get(), inputMeter.get(), outputMeter.get(), gainMeter.get(), makeupSlider.get(), makeupText.get() })
        addAndMakeVisible (child);
    // The slider lies inside the output meter's rectangle (x 1222 to 1235 within 1211 to 1246), so
    // it has to stay above it to be seen and reached.
    makeupSlider->setAlwaysOnTop (true);

    setLookAndFeel (&QNLookAndFeelV1::getDefault());
    setEnabled (true);
}

QNCompUIV1::~QNCompUIV1()
{
    // Polling ends first, so that no tick reaches controls that are about to go. The listener and
    // the look and feel are taken off while the components still exist.
    endPolling();
    curvePanel->removeActionListener (this);
    setLookAndFeel (nullptr);
}

//==============================================================================
void QNCompUIV1::resized()
{
    header->layOut();
    const FXPageControls::Place places[] = {
        { curvePanel.get(), { 120, 39, 858, 204 } },   { attackKnob.get(), { 1031, 59, 54, 58 } },
        { releaseKnob.get(), { 1031, 147, 54, 58 } },  { autoReleaseSwitch.get(), { 1045, 210, 26, 26 } },
        { softKneeSwitch.get(), { 490, 252, 26, 26 } }, { thresholdText.get(), { 518, 250, 60, 26 } },
        { ratioText.get(), { 581, 250, 60, 26 } },      { attackText.get(), { 644, 250, 60, 26 } },
        { releaseText.get(), { 707, 250, 60, 26 } },    { detectorSwitch.get(), { 770, 250, 60, 26 } },
        { autoGainSwitch.get(), { 1124, 258, 26, 26 } }, { inputMeter.get(), inMeterBound_ },
        { gainMeter.get(), gainMeterBound_ },           { outputMeter.get(), outMeterBound_ },
        { makeupSlider.get(), { 1222, 43, 13, 201 } },  { makeupText.get(), { 1208, 258, 35, 28 } },
    };
    FXPageControls::place (places);
}

void QNCompUIV1::visibilityChanged()
{
    WaveUIGL::visibilityChanged();
    updateLiveDisplay();
}

void QNCompUIV1::newOpenGLContextCreated()
{
    GLSubComponent::newOpenGLContextCreated();
    buildProgram();
}

void QNCompUIV1::writeSwitch (juce::Button& button)
{
    api->setParameterFromGUI (FXPageControls::rowOf (&button), button.getToggleState() ? 1.0f : 0.0f, dynamic_cast<QNAutomationControl*> (&button));
}

void QNCompUIV1::buttonClicked (juce::Button* button)
{
    // The header's switches come first, then its tabs; this page's own tab does nothing, as its
    // page is already open. What is left are the four switches of the page itself.
    if (FXPageControls::writeHeaderSwitch (*header, button, *api))
    {
        updateLiveDisplay();
        return;
    }
    if (FXPageControls::sendTabMessage (*header, button, *this))
        return;
    if (button == static_cast<juce::Button*> (&header->compTab))
        return;
    if (button == autoGainSwitch.get() || button == autoReleaseSwitch.get() || button == softKneeSwitch.get()
        || button == detectorSwitch.get())
    {
        // Written before the updates below, because rebuildCurvePath reads the soft knee from the
        // parameter list and not from the button. The detector switch needs no update here.
        writeSwitch (*button);
        if (button == softKneeSwitch.get())
        {
            curvePanel->rebuildCurvePath();
            curvePanel->repaint();
        }
        else if (button == autoGainSwitch.get())
        {
            makeupText->setActive (! button->getToggleState());
            makeupText->repaint();
        }
        else if (button == autoReleaseSwitch.get())
        {
            onAutoRelStatusChanged();
        }
    }
}

void QNCompUIV1::sliderValueChanged (juce::Slider* slider)
{
    api->setParameterFromGUI (FXPageControls::rowOf (slider), (float) slider->getValue(), dynamic_cast<QNAutomationControl*> (slider));
    // The threshold moves both points, the ratio only its own. The panel reads the rows, so this
    // has to follow the write above.
    if (slider == thresholdText.get())
    {
        curvePanel->onThresChanged();
        curvePanel->onMaxOutputChanged();
        curvePanel->rebuildCurvePath();
        curvePanel->repaint();
    }
    else if (slider == ratioText.get())
    {
        curvePanel->onMaxOutputChanged();
        curvePanel->rebuildCurvePath();
        curvePanel->repaint();
    }
}

void QNCompUIV1::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Brings the page in line with a control that has changed, with the same updates as a click or
    // a slider move, but writes no row.
    auto is = [source] (juce::Component* c) { return FXPageControls::isFrom (source, c); };
    if (is (header->pageSwitch.get()) || is (header->rackSwitch.get()))
        updateLiveDisplay();
    else if (is (softKneeSwitch.get()))
    {
        curvePanel->rebuildCurvePath();
        curvePanel->repaint();
    }
    else if (is (autoGainSwitch.get()))
    {
        makeupText->setActive (! autoGainSwitch->getToggleState());
        makeupText->repaint();
    }
    else if (is (autoReleaseSwitch.get()))
        onAutoRelStatusChanged();
    else if (is (thresholdText.get()))
    {
        curvePanel->onThresChanged();
        curvePanel->onMaxOutputChanged();
        curvePanel->rebuildCurvePath();
        curvePanel->repaint();
    }
    else if (is (ratioText.get()))
    {
        curvePanel->onMaxOutputChanged();
        curvePanel->rebuildCurvePath();
        curvePanel->repaint();
    }
}

void QNCompUIV1::actionListenerCallback (const juce::String& message)
{
    // The number only says which field to refresh; the value is read from the row, so a message
    // delivered late still shows the current one. Without dontSendNotification the field would
    // call sliderValueChanged and write the row again.
    const int which = message.getIntValue();
    if (which == 0)
        thresholdText->setValue (paramList->getParameter (QNGRow::fxCompThres), juce::dontSendNotification);
    else if (which == 1)
        ratioText->setValue (paramList->getParameter (QNGRow::fxCompRatio), juce::dontSendNotification);
}

void QNCompUIV1::onAutoRelStatusChanged()
{
    const bool on = autoReleaseSwitch->getToggleState();
    releaseText->setActive (! on);
    releaseText->repaint();
    releaseKnob->setEnabled (! on);
}

//==============================================================================
void QNCompUIV1::setFeedOn (bool on)
{
    compressor->history.historyEnabled = on;
}

void QNCompUIV1::emptyRings()
{
    if (compressor == nullptr)
        return;
    // All five rings are emptied together, because timerCallback looks only at the size of
    // gainReduction before it reads the others. Values left over from earlier would otherwise
    // scroll in as new ones.
    auto& h = compressor->history;
    h.gainReduction.discardReady();
    h.inputLeft.discardReady();
    h.inputRight.discardReady();
    h.outputLeft.discardReady();
    h.outputRight.discardReady();
}

void QNCompUIV1::clearHistory()
{
    const int n = pointCount;
    for (auto& v : grHistory.vertices)
        v.amplitude = 0.0f;
    for (int k = 0; k < n; ++k)
    {
        outHistory.vertices[(size_t) k].amplitude = floorDb;
        inHistory.vertices[(size_t) k].amplitude = floorDb;
    }
    // Hides the histories until the next timerCallback shows them again. scrollSteps is restarted
    // so that the time before this call is not counted as points still due.
    skipRender = true;
    markSteady();
    scrollSteps.restart();
    publish();
    inputMeter->leftLevel = inputMeter->rightLevel = -60.0f;
    outputMeter->leftLevel = outputMeter->rightLevel = -60.0f;
    gainMeter->leftLevel = gainMeter->rightLevel = 0.0f;
    inputMeter->repaint();
    outputMeter->repaint();
    gainMeter->repaint();
    emptyRings();
}

void QNCompUIV1::timerCallback()
{
    ++tickCounter;
    bool arrived = false;
    bool waiting = false;
    // One point for each tick's time that passed, each with the next value
    // that is ready (the last one held when none is).
    const int steps = scrollSteps.take (clock());
    for (int s = 0; s < steps; ++s)
    {
        if (compressor != nullptr)
        {
            auto& h = compressor->history;
            // One size test stands for all the rings, and each step takes one value from every
            // ring it reads. With none ready, the last values are scrolled in again, which keeps
            // the histories moving with time.
            if (h.gainReduction.getSize() > 0)
            {
                arrived = true;
                gainReduction = h.gainReduction.getValue();
                inputLevelLeft = h.inputLeft.getValue();
                outputLevelLeft = h.outputLeft.getValue();
                // The right channel is read only for two channels and goes to the meters alone;
                // the histories take the left one.
                if (h.channelCount.load() == 2)
                {
                    inputLevelRight = h.inputRight.getValue();
                    outputLevelRight = h.outputRight.getValue();
                }
            }
        }
        scrollHistories (gainReduction, outputLevelLeft, inputLevelLeft);
    }
    if (compressor != nullptr)
        waiting = compressor->history.gainReduction.getSize() > 0;
    skipRender = false;
    publish();
    if (! arrived)
        markSteadyIfFlat(); // a history that started at its resting values
    if (tickCounter >= ticksPerFrame)
    {
        // The meters and the histories change together: a meter's repaint
        // brings a frame, which draws the histories as well.
        tickCounter = 0;
        bool repainted = FXPageControls::showLevels (*inputMeter, inputLevelLeft, inputLevelRight);
        // The call stands before the || on purpose: the other way round, a repaint of the first
        // meter would skip showLevels for the next ones and leave them at old values.
        repainted = FXPageControls::showLevels (*outputMeter, outputLevelLeft, outputLevelRight) || repainted;
        repainted = FXPageControls::showLevels (*gainMeter, gainReduction, gainReduction) || repainted;
        askForFrame (repainted);
    }
    // The rest waits until the histories stand still and the meters show the
    // last values: a slower scroll would otherwise show.
    paceNextPoll (arrived || waiting || ! isSteady());
}
