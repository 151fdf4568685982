/*
 * Draws and edits an equaliser page: draggable band points with their response curves, a row of
 * controls for the selected band, and live spectra in OpenGL. The parameter rows are the shared
 * state: a drag, slider or button writes rows through the api, then the code reads them back to
 * rebuild points, curves and controls. Selection lives in the control panel, whose change message
 * makes the page bind its controls to another band. A poll on the message thread collects levels
 * and spectra and publishes copies through a frame buffer queue, from which the render thread
 * takes the latest. Responses must be recomputed before their sum is.
 */
#include "QNEQUIV2.h"
#include "QNErrorLine.h"

#include "FillUnderCurve.h"
#include "GLProgramNames.h"

#include "FXClickButton.h"
#include "FXComboBox.h"
#include "FXPageLookAndFeel.h"
#include "FXImageButton.h"
#include "FXLabel.h"
#include "FXMeter.h"
#include "FXPageControls.h"
#include "FXRadioButton.h"
#include "FXPointImages.h"
#include "FXSlider.h"
#include "FXStateButton.h"
#include "LocalParameters.h"
#include "QNEQV1.h"
#include "QNFxModuleV1.h"
#include "QNGParameterRowNames.h"
#include "QNImageControl.h"
#include "QNImageIndexButton.h"
#include "QNLookAndFeelV1.h"
#include "QNPluginExtAPI.h"
#include "QNSimpleStateButton.h"
#include "QNTextSlider.h"

#include <BinaryDataCommon.h>

#include <cmath>
#include <iostream>

// Expands to two arguments, the data pointer and its size: ORVO_FX_IMAGE (51) gives
// temp_binary_data_51 and temp_binary_data_51Size. It therefore fits calls that take such a pair,
// and also the braces of a pair in a list.
#define ORVO_FX_IMAGE(n) BinaryDataCommon::temp_binary_data_##n, BinaryDataCommon::temp_binary_data_##n##Size

using namespace juce::gl;

namespace
{
// The band loops and per-band arrays below run over this count. The point pictures and colours are
// indexed with band + 1, so those tables need one entry more than there are bands; colour 0
// belongs to the summed curve.
constexpr int numBands = QNEQV1::numBands;
constexpr double twoPi = juce::MathConstants<double>::twoPi;
} // namespace

//==============================================================================
EQBandRows EQBandRows::read (QNParameterList& params, int b)
{
    // Takes one snapshot of a band's rows, so a caller works with values read together instead of
    // reading rows again halfway. Type and order are clamped because they select a filter and a
    // slope: a stored order of 0 reads as 1, a type of 9 as 4. The two switches count as on above
    // 0.5, which suits the 1 and -1 the page writes for them.
    EQBandRows r;
    r.type = juce::jlimit (0, 4, (int) params.getParameter (row (QNGRow::fxEqFilterType1, b)));
    r.frequency = params.getParameter (row (QNGRow::fxEqFreq1, b));
    r.q = params.getParameter (row (QNGRow::fxEqQ1, b));
    r.gain = params.getParameter (row (QNGRow::fxEqGain1, b));
    r.order = juce::jlimit (1, 6, (int) params.getParameter (row (QNGRow::fxEqOrder1, b)));
    r.activated = params.getParameter (row (QNGRow::fxEqActivated1, b)) > 0.5f;
    r.enabled = params.getParameter (row (QNGRow::fxEqEnabled1, b)) > 0.5f;
    return r;
}

//==============================================================================
EQControlPanel::EQControlPanel (QNPluginExtAPI* apiToUse, QNGParameterList* params, QNEQV1& eqToUse)
    : api (apiToUse), paramList (params), eq (&eqToUse)
{
    // The equaliser's change message makes changeListenerCallback rebuild the frequency grid. The
    // destructor removes this registration, so the equaliser has to outlive the panel.
    eq->addChangeListener (this);
    auto& set = FXPointImages::getDefault();
    for (int b = 0; b < numBands; ++b)
        pointImages.push_back ((size_t) b + 1 < set.images.size() ? set.images[(size_t) b + 1] : juce::Image());
    // The first band's picture sets the size used for hit testing and for the inset of both axes.
    // With no picture the size is 0 and no point can be hit.
    pointSize = pointImages.front().isValid() ? pointImages.front().getWidth() : 0;
    pointRadius = pointSize / 2;

    for (int b = 0; b < numBands; ++b)
    {
        BandPoint point;
        point.band = b;
        point.sprite = std::make_shared<PointSprite>();
        const auto& image = pointImages[(size_t) b];
        if (image.isValid())
        {
            // A picture holds two states stacked: the upper half is the normal point, the lower
            // half the selected one. A picture 24 wide and 48 high gives two sprites of 24 by 24
            // with a half size of 12.
            const int h = image.getHeight() / 2;
            point.sprite->normal = image.getClippedImage ({ 0, 0, image.getWidth(), h });
            point.sprite->selected = image.getClippedImage ({ 0, h, image.getWidth(), h });
            point.sprite->halfSize = image.getWidth() / 2;
        }
        point.halfSize = point.sprite->halfSize;
        bandPoints.push_back (std::move (point));
    }

    // Starts with the highest activated band selected, the same choice updatePoint and
    // EQUICore::update make when a selection is lost. With no activated band the selection keeps
    // its initial value.
    for (int b = numBands - 1; b >= 0; --b)
        if (EQBandRows::read (*paramList, b).activated)
        {
            select (b);
            break;
        }

    // Both axes are straight lines of the form value = pixel * first + second, inset by the
    // point's radius r so a point at the edge stays whole. Across, pixel r is the lowest log
    // frequency and 1019 - r the highest. Down, pixel r is 18 dB and 205 - r is -18 dB; the slope
    // is negative because y grows downwards. Zero dB falls at 102.5 whatever r is, and is cut to
    // 102.
    const float r = (float) pointRadius;
    const float sx = (QNEQV1::maxFreqInLog10 - QNEQV1::minFreqInLog10) / (1019.0f - 2.0f * r);
    xMapping = { sx, QNEQV1::minFreqInLog10 - r * sx };
    const float sy = -36.0f / (205.0f - 2.0f * r);
    yMapping = { sy, 18.0f - r * sy };
    zeroDbY = (int) (-yMapping.second / yMapping.first);

    // Needs the mapping set just above, since it turns the grid's frequencies into x positions.
    computeFrequencies();
    setSize (panelWidth, panelHeight);
}

// Turns the equaliser's feed off before the panel goes, and removes the listener so that no later
// change message reaches a destroyed panel.
EQControlPanel::~EQControlPanel()
{
    eq->historyEnabled = false;
    eq->removeChangeListener (this);
}

// Falls back to 44100 Hz while the equaliser has no rate yet, which keeps the divisions by the
// rate in the curve code finite.
float EQControlPanel::sampleRate() const
{
    return eq->sampleRate > 0.0f ? eq->sampleRate : 44100.0f;
}

// Builds the grid all curves share: angular frequencies for the filters and, at the same index,
// the x position for drawing. The angular value is w = 2 pi f / rate, so f = w * rate / (2 pi)
// recovers the hertz for the x axis. The grid depends on the sample rate and must be rebuilt,
// followed by every response, when the rate changes.
void EQControlPanel::computeFrequencies()
{
    const float rate = sampleRate();
    QNEQV1::calculateAngularFreqsInLog10 (numResponsePoints, angularFrequencies, rate);
    xPositions.resize (angularFrequencies.size());
    for (size_t i = 0; i < angularFrequencies.size(); ++i)
        xPositions[i] = xOfFrequency ((float) ((double) angularFrequencies[i] * rate / twoPi));
}

float EQControlPanel::xOfFrequency (float hz) const
{
    return (std::log10 (hz) - xMapping.second) / xMapping.first + 1.0f;
}

float EQControlPanel::frequencyOfX (float x) const
{
    return std::pow (10.0f, x * xMapping.first + xMapping.second);
}

// Solves the line for the pixel. With r = 12 the slope is -36 / 181, about -0.199 dB a pixel, so
// 18 dB lies at y = 12 and -18 dB at y = 193. The result isn't clamped; callers clamp it or skip
// what falls outside.
float EQControlPanel::yOfGain (float db) const
{
    return (db - yMapping.second) / yMapping.first;
}

float EQControlPanel::gainOfY (float y) const
{
    return y * yMapping.first + yMapping.second;
}

// Sends the value under the name of the parent component when that is an automation control, so
// the page counts as the origin of the change. Without such a parent the cast gives null and the
// origin is passed as null.
void EQControlPanel::write (QNParamRow row, float value)
{
    api->setParameterFromGUI (row, value, dynamic_cast<MultiParametersAutomationControl*> (getParentComponent()));
}

// Moves the selected flag from the old point's sprite to the new one; -1 clears the selection. It
// neither repaints nor sends a message, so callers that change the selection do that themselves
// where the controls have to follow.
void EQControlPanel::select (int band)
{
    if (selectedBand >= 0 && selectedBand < numBands)
        bandPoints[(size_t) selectedBand].sprite->isSelected = false;
    selectedBand = band;
    if (band >= 0 && band < numBands)
        bandPoints[(size_t) band].sprite->isSelected = true;
}

// Returns the band's filter for its type, created at first use and then kept, set up with the
// given rows. Types 0 and 4 have their own cascade classes and take an order; the types between
// share a biquad that takes a gain instead. The panel owns the filter, and the next call for the
// same band and kind sets it up anew, so use the result at once. These filters serve the drawing.
RBJFilter* EQControlPanel::filterFor (int b, const EQBandRows& rows)
{
    const auto ub = (size_t) b;
    const float rate = sampleRate();
    if (rows.type == 0)
    {
        if (highPasses[ub] == nullptr)
            highPasses[ub] = std::make_unique<HighPassFilter>();
        highPasses[ub]->prepare (rate, rows.frequency, rows.order, rows.q);
        return highPasses[ub].get();
    }
    if (rows.type == 4)
    {
        if (lowPasses[ub] == nullptr)
            lowPasses[ub] = std::make_unique<LowPassFilter>();
        lowPasses[ub]->prepare (rate, rows.frequency, rows.order, rows.q);
        return lowPasses[ub].get();
    }
    if (biquads[ub] == nullptr)
        biquads[ub] = std::make_unique<BiquadFilter> (2);
    biquads[ub]->prepare ((RBJFilterType) rows.type, rate, rows.frequency, rows.q, rows.gain);
    return biquads[ub].get();
}

// Brings one point in line with its rows. An activated band gets a new response and position; a
// band that went off while selected hands the selection to the highest activated band. The summed
// curve isn't touched here, so callers follow up with updateFinalMagnitudeResponseCurve.
void EQControlPanel::updatePoint (int b)
{
    if (b < 0 || b >= numBands)
        return;
    const auto rows = EQBandRows::read (*paramList, b);
    auto& point = bandPoints[(size_t) b];
    const int r = pointRadius;
    if (rows.activated)
    {
        updateMagnitudeResponse (b);
        // Cut filters have no gain to show and sit on the zero line. Positions are clamped so that
        // a frequency or gain beyond the axes leaves the point fully visible at the edge.
        const int y = rows.isCut() ? zeroDbY : (int) std::round (yOfGain (rows.gain));
        const int x = (int) std::round (xOfFrequency (rows.frequency));
        point.x = juce::jlimit (r, 1019 - r, x);
        point.y = juce::jlimit (r, 204 - r, y);
        if (b == selectedBand)
            point.sprite->isSelected = true;
    }
    else if (b == selectedBand)
    {
        select (-1);
        for (int other = numBands - 1; other >= 0; --other)
            if (EQBandRows::read (*paramList, other).activated)
            {
                select (other);
                break;
            }
        // Tells the page that its controls must bind to another band, or to none. The message
        // arrives later from the message loop, not within this call.
        sendChangeMessage();
    }
    if (selectedBand != -1 && b == eq->soloIndex.load())
        updateSoloArea (b);
}

// Computes the shaded rectangle of the soloed band from its frequency and Q. Types 0 and 1 shade
// from 20 Hz up to the band's frequency, types 3 and 4 from there to 20 kHz, and a peak shades its
// bandwidth.
void EQControlPanel::updateSoloArea (int b)
{
    if (b < 0 || b >= numBands)
        return;
    const auto rows = EQBandRows::read (*paramList, b);
    const double f = rows.frequency;
    double low = 20.0, high = 20000.0;
    if (rows.type == 0 || rows.type == 1)
        high = f;
    else if (rows.type == 3 || rows.type == 4)
        low = f;
    else
    {
        // Finds the two edges whose distance is f / Q and whose geometric mean is f. For 1000 Hz
        // and Q 1 the bandwidth is 1000, low = (sqrt (5000000) - 1000) / 2 = 618 and high =
        // 1000000 / 618 = 1618. The lower bound on Q keeps the division finite.
        const double bw = f / juce::jmax (0.001, (double) rows.q);
        low = (std::sqrt (4.0 * f * f + bw * bw) - bw) / 2.0;
        high = juce::jmin (20000.0, f * f / low);
    }
    const int r = pointRadius;
    const float xa = juce::jlimit ((float) r, (float) (1019 - r), xOfFrequency ((float) low));
    const float xb = juce::jlimit ((float) r, (float) (1019 - r), xOfFrequency ((float) high));
    soloArea = { (int) xa, r, (int) (xb - xa + 1.0f), 205 - 2 * r };
}

// Turns levels into a path, skipping points outside the plot with half a pixel of tolerance. After
// a gap a new sub-path starts, so no line bridges the hidden part: if points 0 to 3 are kept, 4 to
// 6 skipped and 7 kept, then lastKept is 3, which is at most 5, and point 7 starts afresh.
void EQControlPanel::buildCurve (const std::vector<float>& levels, juce::Path& path) const
{
    path.clear();
    const float r = (float) pointRadius;
    int lastKept = -2;
    for (size_t i = 0; i < levels.size() && i < xPositions.size(); ++i)
    {
        const float y = yOfGain (levels[i]);
        if (y < r - 0.5f || y > 205.0f - r + 0.5f)
            continue;
        if (lastKept < 0 || lastKept <= (int) i - 2)
            path.startNewSubPath (xPositions[i], y);
        else
            path.lineTo (xPositions[i], y);
        lastKept = (int) i;
    }
}

// Recomputes one band's response over the grid and its curve, whether or not the band is
// activated. The response stays stored in the band's point, where the summed curve picks it up.
void EQControlPanel::updateMagnitudeResponse (int b)
{
    if (b < 0 || b >= numBands)
        return;
    const auto rows = EQBandRows::read (*paramList, b);
    auto& point = bandPoints[(size_t) b];
    auto* filter = filterFor (b, rows);
    filter->calculateMagnitudeResponse (angularFrequencies, point.response);
    if (rows.type == 2 && ! point.response.empty())
    {
        // The drawn peak reaches the band's gain although the centre lies between two points.
        const float w0 = (float) (twoPi * rows.frequency / sampleRate());
        // The grid is evenly spaced in log frequency, so dividing by the step gives the grid point
        // at or below the centre. The nearer of that point and the next takes the exact response
        // at w0, a tie going to the upper one. If the centre lies between points 200 and 201 and
        // closer to 201, point 201 is replaced. The clamps keep k + 1 inside the array.
        const int last = (int) point.response.size() - 1;
        const float step = (QNEQV1::maxFreqInLog10 - QNEQV1::minFreqInLog10) / (float) last;
        int k = (int) ((std::log10 (rows.frequency) - QNEQV1::minFreqInLog10) / step);
        if (k < 0)
            k = 0;
        else if (k >= last)
            k = last;
        else if (std::abs (angularFrequencies[(size_t) k + 1] - w0) <= std::abs (w0 - angularFrequencies[(size_t) k]))
            ++k;
        point.response[(size_t) k] = filter->magnitudeResponse (w0);
    }
    buildCurve (point.response, point.curve);
}

// Adds up the stored responses in dB, since the gains of filters in series multiply: +6 dB and -2
// dB at one frequency give +4 dB. It relies on responses already being current. A band whose
// response hasn't been computed has an empty one and is left out by the size check.
void EQControlPanel::updateFinalMagnitudeResponseCurve()
{
    summed.assign ((size_t) numResponsePoints, 0.0f);
    for (int b = 0; b < numBands; ++b)
    {
        const auto rows = EQBandRows::read (*paramList, b);
        const auto& response = bandPoints[(size_t) b].response;
        if (rows.activated && rows.enabled && response.size() == summed.size())
            for (size_t i = 0; i < summed.size(); ++i)
                summed[i] += response[i];
    }
    buildCurve (summed, summedCurve);

    // Unlike the curve, the filled area is clamped to the plot instead of being broken, because a
    // fill needs one closed outline. The outline runs along the levels to the right and returns
    // along the zero line, so boosts fill down to it and cuts fill up to it.
    summedArea.clear();
    const float r = (float) pointRadius;
    for (size_t i = 0; i < summed.size() && i < xPositions.size(); ++i)
    {
        const float y = juce::jlimit (r, 204.0f - r, yOfGain (summed[i]));
        if (i == 0)
            summedArea.startNewSubPath (xPositions[i], y);
        else
            summedArea.lineTo (xPositions[i], y);
    }
    summedArea.lineTo (1020.0f - r, (float) zeroDbY);
    summedArea.lineTo (r, (float) zeroDbY);
    summedArea.closeSubPath();
}

// Returns the band whose square around the point holds p, or -1. The square includes its left and
// top edges but not its right and bottom ones. Where points overlap, the lowest band number wins.
int EQControlPanel::hitTest (juce::Point<int> p) const
{
    for (int b = 0; b < numBands; ++b)
    {
        if (! EQBandRows::read (*paramList, b).activated)
            continue;
        const auto& point = bandPoints[(size_t) b];
        if (p.x >= point.x - pointRadius && p.x < point.x - pointRadius + pointSize && p.y >= point.y - pointRadius
            && p.y < point.y - pointRadius + pointSize)
            return b;
    }
    return -1;
}

// Hovering is enough to select a band. Moving off a point keeps the selection, so the controls
// stay bound while the pointer travels to them.
void EQControlPanel::mouseMove (const juce::MouseEvent& e)
{
    const int hit = hitTest (e.getPosition());
    if (hit >= 0 && hit != selectedBand)
    {
        select (hit);
        sendChangeMessage();
        repaint();
    }
    setMouseCursor (hit >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

// Starts a drag when a point is pressed. The starting Q and gain are kept because the modified
// drags work from the whole offset since the press, not from step to step.
void EQControlPanel::mouseDown (const juce::MouseEvent& e)
{
    pressPosition = e.getMouseDownPosition().roundToInt();
    const int hit = hitTest (pressPosition);
    if (hit < 0)
    {
        isDragging = false;
        return;
    }
    // The band pressed is the band dragged, whatever hovering selected before.
    if (hit != selectedBand)
    {
        select (hit);
        sendChangeMessage();
        repaint();
    }
    isDragging = true;
    const auto rows = EQBandRows::read (*paramList, selectedBand);
    dragStartQ = rows.q;
    dragStartGain = rows.gain;
    // All three gestures open whatever the modifiers say: the modifier keys can change during the
    // drag, and each drag step writes all three rows. mouseUp closes the same three.
    paramList->beginParameterChangeGesture (EQBandRows::row (QNGRow::fxEqGain1, selectedBand));
    paramList->beginParameterChangeGesture (EQBandRows::row (QNGRow::fxEqFreq1, selectedBand));
    paramList->beginParameterChangeGesture (EQBandRows::row (QNGRow::fxEqQ1, selectedBand));
    EQUICore::printLine ("drag started");
}

void EQControlPanel::mouseDrag (const juce::MouseEvent& e)
{
    if (! isDragging || selectedBand < 0)
        return;
    const auto offset = e.getOffsetFromDragStart();
    // Skips a repeated position. Since lastDragOffset starts at zero, a press without movement
    // writes nothing, and the extra call from mouseUp costs nothing when the pointer hasn't moved
    // further.
    if (offset == lastDragOffset)
        return;
    lastDragOffset = offset;
    QNErrorLine::write ("mouse drag, offset from start, x:", offset.x, ", y:", offset.y);

    const int b = selectedBand;
    const auto p = pressPosition + offset;
    const auto rows = EQBandRows::read (*paramList, b);
    float f = rows.frequency, g = rows.gain, q = rows.q;
    auto& point = bandPoints[(size_t) b];
    const int r = pointRadius;
    const bool soloed = b == eq->soloIndex.load();
    juce::Point<int> shown = p;

    if (e.mods.isCommandDown())
    {
        // With the command key the drag changes Q along a tenth-power law, the one the Q slider's
        // skew of 0.1 gives, at 0.01 of the travel per pixel. From Q 1, start = (0.9 / 39.9) ^ 0.1
        // = 0.684; ten pixels up give t = 0.784 and Q = 0.1 + 39.9 * 0.784 ^ 10, about 3.6. The
        // point itself stays put.
        const double start = std::pow (juce::jmax (0.0, ((double) dragStartQ - 0.1) / 39.9), 0.1);
        const double t = juce::jlimit (0.0, 1.0, start - 0.01 * offset.y);
        q = (float) (0.1 + 39.9 * std::pow (t, 10.0));
    }
    else if (e.mods.isShiftDown() && ! soloed)
    {
        if (! rows.isCut())
        {
            // With shift only the gain moves, by 0.36 dB a pixel: 50 pixels up from 0 dB reach the
            // limit of 18 dB. A cut filter has no gain and stays as it is. A soloed band takes the
            // plain branch instead.
            g = juce::jlimit (-18.0f, 18.0f, dragStartGain - 0.36f * (float) offset.y);
            point.y = (int) yOfGain (g);
        }
    }
    else
    {
        // The position is clamped before it is mapped, so frequency and gain can't leave the axes.
        // Cut filters stay on the zero line and a soloed band keeps its gain; both move in
        // frequency alone.
        const int x = juce::jlimit (r, 1019 - r, p.x);
        const int y = juce::jlimit (r, 204 - r, p.y);
        f = frequencyOfX ((float) x);
        if (rows.isCut())
            point.x = x, point.y = zeroDbY;
        else if (soloed)
            point.x = x;
        else
        {
            point.x = x;
            point.y = y;
            g = gainOfY ((float) y);
        }
        shown = { x, y };
    }
    QNErrorLine::write ("EQ point:new Coord, x:", shown.x, ", y:", shown.y, " for Freq:", juce::String (f), " gain:", juce::String (g));

    // Values the chosen branch left alone are written back as they were read. The writes come
    // before the curve updates because those read the rows again, and the band's own response
    // comes before the sum that uses it.
    write (EQBandRows::row (QNGRow::fxEqFreq1, b), f);
    write (EQBandRows::row (QNGRow::fxEqGain1, b), g);
    write (EQBandRows::row (QNGRow::fxEqQ1, b), q);

    updateMagnitudeResponse (b);
    updateFinalMagnitudeResponseCurve();
    if (soloed)
        updateSoloArea (b);
    sendChangeMessage();
    repaint();
}

void EQControlPanel::mouseUp (const juce::MouseEvent& e)
{
    if (isDragging && selectedBand >= 0)
    {
        // The band lands where the button is let go, also when the pointer's
        // last move reached the window only with the release.
        mouseDrag (e);
        // Closes the gestures after the last drag step, so that its writes still fall inside them.
        paramList->endParameterChangeGesture (EQBandRows::row (QNGRow::fxEqGain1, selectedBand));
        paramList->endParameterChangeGesture (EQBandRows::row (QNGRow::fxEqFreq1, selectedBand));
        paramList->endParameterChangeGesture (EQBandRows::row (QNGRow::fxEqQ1, selectedBand));
    }
    // Clears the remembered offset for the next press. Otherwise a new drag whose first offset
    // equals the last one of this drag would be taken for a repeat and dropped.
    lastDragOffset = {};
    isDragging = false;
}

// Places the first band that isn't activated at the pointer. Nothing happens when all bands are in
// use or when the click lies in the margin of one point radius around the plot.
void EQControlPanel::mouseDoubleClick (const juce::MouseEvent& e)
{
    std::array<EQBandRows, numBands> rows;
    int newBand = -1;
    bool anyLowCut = false;
    for (int b = 0; b < numBands; ++b)
    {
        rows[(size_t) b] = EQBandRows::read (*paramList, b);
        if (! rows[(size_t) b].activated && newBand < 0)
            newBand = b;
        anyLowCut = anyLowCut || (rows[(size_t) b].activated && rows[(size_t) b].type == 0);
    }
    if (newBand < 0)
        return;
    const auto p = e.getMouseDownPosition().roundToInt();
    const int r = pointRadius;
    if (p.x < r || p.x >= getWidth() - r || p.y < r || p.y >= getHeight() - r)
        return;

    const float f = frequencyOfX ((float) p.x);
    float g = gainOfY ((float) p.y);
    // A new band is a peak at the clicked frequency and gain. At 100 Hz or below it becomes a low
    // cut with gain 0, unless an activated band already is one: a first click at 80 Hz gives a low
    // cut, a second one there a peak.
    int type = 2;
    if (f <= 100.0f && ! anyLowCut)
    {
        type = 0;
        g = 0.0f;
    }
    // The activation comes last: the rack builds the band from the rows written before it.
    write (EQBandRows::row (QNGRow::fxEqFilterType1, newBand), (float) type);
    write (EQBandRows::row (QNGRow::fxEqFreq1, newBand), f);
    write (EQBandRows::row (QNGRow::fxEqGain1, newBand), g);
    // Starts with Q 1 and order 2, which the slope box shows as 12 dB/oct. Writing them replaces
    // what an earlier use of this band left in its rows.
    write (EQBandRows::row (QNGRow::fxEqQ1, newBand), 1.0f);
    write (EQBandRows::row (QNGRow::fxEqOrder1, newBand), 2.0f);
    write (EQBandRows::row (QNGRow::fxEqEnabled1, newBand), 1.0f);
    write (EQBandRows::row (QNGRow::fxEqActivated1, newBand), 1.0f);

    // The band is selected before its point is updated, and its response is computed by
    // updatePoint before the sum is built. The message then binds the page's controls to it.
    select (newBand);
    updatePoint (newBand);
    updateFinalMagnitudeResponseCurve();
    repaint();
    sendChangeMessage();
}

// Paints from back to front: the band curves, the summed area and curve, the soloed range, then
// the points, so that a point stays visible on top of any curve. It uses the stored paths and
// positions and computes no response, so these must be current before a repaint is asked for.
void EQControlPanel::paint (juce::Graphics& g)
{
    const auto& colours = FXPointImages::pointColors_;
    const juce::PathStrokeType thin (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    std::array<bool, numBands> activated {};
    for (int b = 0; b < numBands; ++b)
        activated[(size_t) b] = EQBandRows::read (*paramList, b).activated;

    for (int b = 0; b < numBands; ++b)
        if (activated[(size_t) b])
        {
            const auto c = colours[(size_t) b + 1];
            g.setColour (b == selectedBand ? c : c.withAlpha ((juce::uint8) 0x7f));
            g.strokePath (bandPoints[(size_t) b].curve, thin);
        }
    g.setColour (summedAreaColour);
    g.fillPath (summedArea);
    g.setColour (colours[0]);
    g.strokePath (summedCurve, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    const int solo = eq->soloIndex.load();
    if (solo >= 0 && solo < numBands)
    {
        g.setColour (colours[(size_t) solo + 1].withAlpha ((juce::uint8) 0x33));
        g.fillRect (soloArea);
    }
    for (int b = 0; b < numBands; ++b)
        if (activated[(size_t) b])
        {
            const auto& point = bandPoints[(size_t) b];
            const auto& image = point.sprite->isSelected ? point.sprite->selected : point.sprite->normal;
            // A band switched off stays where it is, faded: it shapes nothing.
            g.setOpacity (EQBandRows::read (*paramList, b).enabled ? 1.0f : disabledPointOpacity);
            if (image.isValid())
                g.drawImageAt (image, point.x - point.halfSize, point.y - point.halfSize);
        }
}

// Runs when the equaliser reports a change, such as one of its sample rate. The grid comes first
// because the responses are evaluated on it, and the sum last because it adds them. Bands that are
// off are recomputed too, which keeps all stored responses at the grid's current size.
void EQControlPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != eq)
        return;
    computeFrequencies();
    for (int b = 0; b < numBands; ++b)
        updateMagnitudeResponse (b);
    updateFinalMagnitudeResponseCurve();
    repaint();
}

//==============================================================================
// The spectra. A level is clamped before its logarithm is taken: silence
// lands at -91 dB, just under the bottom edge (-90 dB), where the fragment
// stage cuts it away. The sources are written in the old GLSL form and
// translated when the context needs the newer one: no name here may contain
// the words the translation replaces.
const juce::String EQGLCore::vertexShader_ = R"(
attribute float frequency;
attribute float amplitude;
uniform float fftLength;
uniform vec2 xRange;
uniform vec2 yRange;
uniform vec2 freqInLog10Range;
uniform vec4 sourceColour;
varying vec4 destinationColour;
void main()
{
    float level = max (amplitude / fftLength, 0.0000281838);
    float ydB = log2 (level) / log2 (10.0) * 20.0;
    float y = yRange.x + ((ydB + 90.0) / 90.0) * (yRange.y - yRange.x);
    float x = xRange.x + (xRange.y - xRange.x) * (frequency - freqInLog10Range.x) / (freqInLog10Range.y - freqInLog10Range.x);
    destinationColour = sourceColour;
    gl_Position = vec4 (x, y, 0.0, 1.0);
}
)";

EQUniforms::EQUniforms (juce::OpenGLShaderProgram& program)
{
    // Looks up one uniform by name. renderGL tests each pointer for null before it sets the value,
    // so a uniform that isn't there is skipped.
    auto make = [&program] (const char* name) { return glprogram::uniform (program, name); };
    sourceColour = make ("sourceColour");
    xRange = make ("xRange");
    yRange = make ("yRange");
    freqInLog10Range = make ("freqInLog10Range");
    fftLength = make ("fftLength");
    fragYRange = make ("fragYRange");
}

EQGLCore::EQGLCore (const juce::Rectangle<int>& spectrum, const juce::Rectangle<int>& page, int length)
    : spectrumBounds (spectrum), pageBounds (page), fftLength (juce::jmax (1, length))
{
    const float W = (float) juce::jmax (1, pageBounds.getWidth());
    const float H = (float) juce::jmax (1, pageBounds.getHeight());
    const auto a = spectrumBounds;
    // Fragment rows count from the bottom of the page, while the rectangle's y counts from the
    // top. For a spectrum at y 48 with height 187 on a page 300 high, the limits are 299 - 235 =
    // 64 and 299 - 48 = 251. They are in unscaled page pixels; renderGL applies the scale.
    fragYLimits[0] = (int) H - 1 - (a.getY() + a.getHeight());
    fragYLimits[1] = (int) H - 1 - a.getY();
    // The same rectangle in normalised device coordinates, which run from -1 to 1 with y upwards.
    // On a page 300 high, the bottom edge at 235 becomes 1 - 470 / 300 = -0.57 and the top edge at
    // 48 becomes 0.68.
    xRangeNdc[0] = 2.0f * (float) a.getX() / W - 1.0f;
    xRangeNdc[1] = 2.0f * (float) (a.getX() + a.getWidth()) / W - 1.0f;
    yRangeNdc[0] = 1.0f - 2.0f * (float) (a.getY() + a.getHeight()) / H;
    yRangeNdc[1] = 1.0f - 2.0f * (float) a.getY() / H;
    freqRangeLog10[0] = QNEQV1::minFreqInLog10;
    freqRangeLog10[1] = QNEQV1::maxFreqInLog10;

    const int n = numSpectrumPoints;
    // Vertices 0 to n - 1 are the curve and n to 2n - 1 the base line under it. Each step adds two
    // triangles between neighbouring columns: for i = 1 they are 0, 1, n and n, n + 1, 1.
    for (int i = 1; i < n; ++i)
        for (int k : { i - 1, i, n + i - 1, n + i - 1, n + i, i })
            fillIndices.push_back ((unsigned int) k);
    inputSpectrum.resize ((size_t) (2 * n));
    const float floor = floorAmplitude();
    for (int i = 0; i < n; ++i)
    {
        // Points are evenly spaced in log frequency from the first limit to the last. A curve
        // vertex and its base vertex share the frequency, and both start at the floor, so the area
        // begins flat.
        const float f = freqRangeLog10[0] + (float) i * (freqRangeLog10[1] - freqRangeLog10[0]) / (float) (n - 1);
        inputSpectrum[(size_t) i] = { f, floor };
        inputSpectrum[(size_t) (n + i)] = { f, floor };
    }
    outputSpectrum = inputSpectrum;
    noSpectrum = true;
    publishSpectra();
}

EQGLCore::~EQGLCore() = default;

// Converts the floor from dB to an amplitude, -60 dB becoming 0.001. At -100 dB or below it is
// plain zero, which the vertex stage lifts to its own minimum before taking the logarithm.
float EQGLCore::floorAmplitude() const
{
    return floorDb > -100.0f ? std::pow (10.0f, 0.05f * floorDb) : 0.0f;
}

// Copies the message thread's spectra into the back frame and hands that over, so the render
// thread doesn't read arrays that are still being filled. Set noSpectrum before calling, because
// it travels with the copy.
void EQGLCore::publishSpectra()
{
    auto& f = frames.back();
    f.input.assign (inputSpectrum.begin(), inputSpectrum.end());
    f.output.assign (outputSpectrum.begin(), outputSpectrum.end());
    f.none = noSpectrum;
    frames.publish();
}

// Puts the curve points back on the floor and publishes a frame marked as having no spectrum, for
// which renderGL draws the page's picture alone. The base line vertices aren't touched.
void EQGLCore::flattenSpectra()
{
    const float floor = floorAmplitude();
    for (int i = 0; i < numSpectrumPoints; ++i)
    {
        inputSpectrum[(size_t) i].amplitude = floor;
        outputSpectrum[(size_t) i].amplitude = floor;
    }
    noSpectrum = true;
    publishSpectra();
}

// Builds the program for a new context, after dropping whatever belonged to an earlier one. The
// program is stored in shader only once linking has succeeded; on failure shader stays null and
// renderGL leaves the spectra out. Runs on the render thread with the context active.
bool EQGLCore::initGL (juce::OpenGLContext& context)
{
    releaseGL();
    auto program = std::make_unique<juce::OpenGLShaderProgram> (context);
    if (! program->addVertexShader (juce::OpenGLHelpers::translateVertexShaderToV3 (vertexShader_))
        || ! program->addFragmentShader (juce::OpenGLHelpers::translateFragmentShaderToV3 (floatpair::clippedFragmentShader))
        || ! program->link())
    {
        EQUICore::printLine ("");
        return false;
    }
    layerFrame.build (context);
    program->use();
    attributes = std::make_unique<floatpair::Attributes> (*program, "frequency", "amplitude", (GLsizei) sizeof (EQHistoryData));
    uniforms = std::make_unique<EQUniforms> (*program);
    shader = std::move (program);
    EQUICore::printLine (("GLSL: v" + juce::String (juce::OpenGLShaderProgram::getLanguageVersion(), 2)).toRawUTF8());
    return true;
}

// Deletes the OpenGL objects, so the context must still be active. Calling it with nothing built
// does no harm to the pointers, which are then already null, and initGL uses it that way.
void EQGLCore::releaseGL()
{
    layerFrame.release();
    shader.reset();
    attributes.reset();
    uniforms.reset();
}

void EQGLCore::renderGL (juce::OpenGLContext& context, float scale, const GLOwnedArea::Layer& hostLayer,
                         const std::function<void()>& drawPicture,
                         const std::function<void (std::vector<juce::uint64>&)>& appendPictureKey)
{
    // Takes the newest published frame; frames published in between are passed over. The spectra
    // are drawn only if that frame has any and the program was built.
    const auto& f = frames.takeLatest();
    const bool live = ! f.none && shader != nullptr;
    // When the host leaves the owned area to the view, the view draws the
    // page's picture there: into a frame buffer of its own, with the spectra
    // over it, when there are spectra; else (or without a frame buffer)
    // straight into the frame.
    layerFrame.begin (context, hostLayer, live, drawPicture, appendPictureKey);
    // The picture has been dealt with by begin at this point, so a frame without spectra is
    // finished here and end isn't called.
    if (! live)
        return;
    const float rowOffset = layerFrame.rowOffset();
    shader->use();
    auto& u = *uniforms;
    if (u.yRange != nullptr)
        u.yRange->set (yRangeNdc[0], yRangeNdc[1]);
    if (u.xRange != nullptr)
        u.xRange->set (xRangeNdc[0], xRangeNdc[1]);
    if (u.freqInLog10Range != nullptr)
        u.freqInLog10Range->set (freqRangeLog10[0], freqRangeLog10[1]);
    if (u.fftLength != nullptr)
        u.fftLength->set ((GLfloat) fftLength);
    // The fragment limits are scaled to physical pixels, then shifted by the first row of the
    // buffer being drawn into. At scale 2 a limit of 64 becomes 128, less the offset.
    if (u.fragYRange != nullptr)
        u.fragYRange->set ((float) fragYLimits[0] * scale - rowOffset, (float) fragYLimits[1] * scale - rowOffset);
    auto colour = [&u] (const float* c) {
        if (u.sourceColour != nullptr)
            u.sourceColour->set (c[0], c[1], c[2], c[3]);
    };
    // Each area as the strip of fillIndices covers it, in fewer blocks. The
    // program holds every level under its floor (0.0000281838 of the
    // transform's length) at the floor's height: so do the levels compared.
    const float lowest = 0.0000281838f * (float) fftLength;
    // Works on a copy because fillUnderCurve changes the vertices it is given, while the published
    // spectrum is still needed for the line drawn over the area. The scratch vectors are members,
    // so their storage is reused from frame to frame.
    auto fill = [this, lowest] (const std::vector<EQHistoryData>& spectrum) {
        fillVertices.assign (spectrum.begin(), spectrum.end());
        fillUnderCurve (
            fillVertices, fillTriangles, [lowest] (const EQHistoryData& v) { return std::max (v.amplitude, lowest); },
            [] (const EQHistoryData& x, const EQHistoryData& l) { return EQHistoryData { x.frequency, l.amplitude }; });
        floatpair::AreaShape<EQHistoryData> (fillVertices, fillTriangles, GL_STREAM_DRAW).draw (*attributes, GL_TRIANGLES);
    };
    if (layerFrame.drawsLayers())
    {
        // Both areas in one rectangle, then the lines over them; the rows
        // as the program computes them.
        const float W = (float) hostLayer.width, H = (float) hostLayer.height;
        const float length = (float) fftLength;
        // Repeats the vertex stage on the processor and then converts to pixel rows from the
        // bottom. An amplitude equal to the transform length is 0 dB and lands on the top edge;
        // -90 dB lands on the bottom edge. A change to the shader's formula has to be made here as
        // well.
        auto rows = [this, H, length] (const std::vector<EQHistoryData>& spectrum, std::vector<float>& out) {
            out.resize ((size_t) numSpectrumPoints);
            for (int k = 0; k < numSpectrumPoints; ++k)
            {
                const float level = std::max (spectrum[(size_t) k].amplitude / length, 0.0000281838f);
                const float db = std::log2 (level) / std::log2 (10.0f) * 20.0f;
                const float y = yRangeNdc[0] + ((db + 90.0f) / 90.0f) * (yRangeNdc[1] - yRangeNdc[0]);
                out[(size_t) k] = 0.5f * (y + 1.0f) * H;
            }
        };
        // The x formula of the vertex stage, carried on to pixels: -1 maps to column 0 and 1 to
        // the full width W.
        auto column = [this, W] (float frequency) {
            const float x = xRangeNdc[0] + (xRangeNdc[1] - xRangeNdc[0]) * (frequency - freqRangeLog10[0]) / (freqRangeLog10[1] - freqRangeLog10[0]);
            return 0.5f * (x + 1.0f) * W;
        };
        rows (f.input, layerFrame.firstRows);
        rows (f.output, layerFrame.secondRows);
        // Long runs: over the spectra's many points a software renderer
        // pays more for the triangles of short runs than for the rows they
        // spare.
        layerFrame.drawAreas (column (f.input[0].frequency), column (f.input[(size_t) numSpectrumPoints - 1].frequency),
                              (float) fragYLimits[0] * scale, inputFillColour, outputFillColour, spectrumPointsPerRun);
        layerFrame.drawLine (layerFrame.firstRows, 1.0f, inputLineColour);
        layerFrame.drawLine (layerFrame.secondRows, 1.0f, outputLineColour);
    }
    else
    {
        // Without the separate layers the drawing order does the blending: input area, input line,
        // output area, output line. The colour must be set before each draw because the uniform
        // keeps its last value.
        colour (inputFillColour);
        fill (f.input);
        colour (inputLineColour);
        floatpair::LineShape<EQHistoryData> (f.input, numSpectrumPoints, GL_STREAM_DRAW).draw (*attributes, 1);
        colour (outputFillColour);
        fill (f.output);
        colour (outputLineColour);
        floatpair::LineShape<EQHistoryData> (f.output, numSpectrumPoints, GL_STREAM_DRAW).draw (*attributes, 1);
    }
    layerFrame.end (context);
    spectrumFrames.fetch_add (1);
}

//==============================================================================
FrequencyLines::FrequencyLines()
    : frequencies { 20, 30, 40, 50, 60, 70, 80, 90, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000,
                    2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 20000 }
{
    // Places each line by its share of the log range, which spans three decades from 20 Hz to 20
    // kHz over 1002 pixels: 200 Hz lies at 334, 2000 Hz at 668 and 20000 Hz at 1002.
    const double f0 = frequencies.front(), span = std::log10 ((double) frequencies.back()) - std::log10 (f0);
    for (int f : frequencies)
    {
        const float x = (float) (std::log10 ((double) f / f0) / span * 1002.0);
        juce::Path p;
        p.startNewSubPath (x, 0.0f);
        p.lineTo (x, 187.0f);
        lines.push_back (p);
    }
    // The lines are decoration and let mouse events pass to whatever lies beneath them.
    setInterceptsMouseClicks (false, false);
}

void FrequencyLines::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0x0fffffff));
    for (const auto& p : lines)
        g.strokePath (p, juce::PathStrokeType (1.0f));
}

//==============================================================================
namespace
{
// The position in this list is the filter type written to the rows, and the tooltips below use the
// same order. Reordering either list alone would mislabel the types.
const std::vector<std::pair<const char*, int>> typePictures = {
    { ORVO_FX_IMAGE (1119) }, { ORVO_FX_IMAGE (1120) }, { ORVO_FX_IMAGE (1121) }, { ORVO_FX_IMAGE (1122) }, { ORVO_FX_IMAGE (1123) },
};
const char* const typeTooltips[] = { "LCF", "LSF", "PF", "HSF", "HCF" };

/** The continuous range and mapping of the gain and Q sliders (the step only sets the decimals shown). */
void makeContinuous (QNTextSlider& slider, bool isQ)
{
    if (isQ)
    {
        // An interval of 0 switches off snapping. The skew of 0.1 spreads the low values over most
        // of the travel: at 0.8 of the way Q is 0.1 + 39.9 * 0.8 ^ 10, about 4.4, and the rest of
        // the way covers everything up to 40.
        slider.setRange (0.1, 40.0, 0.0);
        slider.setSkewFactor (0.1);
    }
    else
    {
        slider.setRange (-18.0, 18.0, 0.0);
    }
}
} // namespace

void EQUICore::printLine (const char* line)
{
    QNErrorLine::write (line);
}

EQUICore::EQUICore (QNPluginExtAPI* apiToUse, QNGParameterList* params, QNEQV1& eqToUse)
    : QNBoundSliderListener (*params),
      MultiParametersAutomationControl (params, QNGRow::fxEqFilterType1, QNGRow::fxEqEnabled8, this),
      api (apiToUse),
      paramList (params),
      eq (&eqToUse)
{
    frequencyLines = std::make_unique<FrequencyLines>();

    controlPanel = std::make_unique<EQControlPanel> (api, paramList, *eq);
    // Each point is updated first, because that fills the responses the summed curve adds up. The
    // listener is registered after this, once the panel's first state is complete.
    for (int b = 0; b < numBands; ++b)
        controlPanel->updatePoint (b);
    controlPanel->updateFinalMagnitudeResponseCurve();
    controlPanel->addChangeListener (this);

    filterTypePopup = std::make_unique<QNImageIndexButton> (typePictures);
    filterTypePopup->addChangeListener (this);
    for (int i = 0; i < filterTypePopup->choices.size(); ++i)
        filterTypePopup->choices[i]->setTooltip (juce::translate (typeTooltips[i]));
    if (! filterTypePopup->choiceImages.empty() && filterTypePopup->choiceImages.front().isValid())
    {
        const auto& first = filterTypePopup->choiceImages.front();
        // Room for five pictures side by side with one pixel between them, at half a picture's
        // height: a width of 50 gives 5 * 51 - 1 = 254.
        filterTypePopup->setSize (5 * (first.getWidth() + 1) - 1, first.getHeight() / 2);
    }
    filterTypePopup->setVisible (false);
    filterTypePopup->setAlwaysOnTop (true);

    bandLabel = std::make_unique<FXLabel> (nullptr, 0, juce::String());
    bandLabel->setFont (QNLookAndFeelV1::widgetFontInfo_.getFont());
    bandLabel->setJustificationType (juce::Justification::centred);
    enableButton = FXPageControls::makeSwitch (this, paramList, QNGRow::fxEqEnabled1, "EQOnOff");
    // Bound to no row: solo is a state of the equaliser itself, set in buttonClicked through
    // setSoloInstanceIndex.
    soloButton = std::make_unique<FXStateButton> (this, ORVO_FX_IMAGE (1111), nullptr, QNGRow::none);
    filterTypeButton = std::make_unique<FXImageButton> (static_cast<juce::Button::Listener*> (this));
    soloButton->setTooltip (juce::translate ("EQSolo"));
    filterTypeButton->setTooltip (juce::translate ("EQFT"));
    filterTypeButton->setMouseCursor (juce::MouseCursor::PointingHandCursor);

    // The three fields start on the first band's rows. updateControls later rebinds them to the
    // selected band, or to no row when nothing is selected.
    freqSlider = FXPageControls::makeValueField (this, 1.0, paramList, QNGRow::fxEqFreq1, "Frequency Slider", "EQFreq", true);
    gainSlider = FXPageControls::makeValueField (this, 0.1, paramList, QNGRow::fxEqGain1, "Gain Slider", "EQGain");
    qSlider = FXPageControls::makeValueField (this, 0.01, paramList, QNGRow::fxEqQ1, "Q Slider", "EQQ");
    makeContinuous (*gainSlider, false);
    makeContinuous (*qSlider, true);
    freqSlider->setSuffix ("Hz");
    gainSlider->setSuffix ("dB");

    slopeBox = std::make_unique<FXComboBox> (this, ORVO_FX_IMAGE (1124), nullptr, QNGRow::none);
    // The item's id is the order itself, so the id can be written straight to the row: order 1
    // reads 6 dB/oct and order 6 reads 36. Ids start at 1 because a combo box uses 0 for no
    // selection.
    for (int order = 1; order <= 6; ++order)
        slopeBox->addItem (juce::String (6 * order) + " dB/oct", order);
    slopeBox->setLookAndFeel (&FXPageLookAndFeel::getDefault());
    slopeBox->setVisible (false);
    slopeBox->setTooltip (juce::translate ("EQSlope"));

    removeButton = std::make_unique<FXClickButton> (this, ORVO_FX_IMAGE (1112), true);
    removeButton->setTooltip (juce::translate ("EQRemove"));
}

EQUICore::~EQUICore()
{
    // The controls go while this object is still whole, since they hold it as their listener. The
    // panel's destructor also touches the equaliser, which must still exist here.
    filterTypePopup.reset();
    controlPanel.reset();
    frequencyLines.reset();
    removeButton.reset();
    qSlider.reset();
    slopeBox.reset();
    gainSlider.reset();
    freqSlider.reset();
    filterTypeButton.reset();
    soloButton.reset();
    enableButton.reset();
    bandLabel.reset();
}

QNParamRow EQUICore::boundRowOf (juce::Component* control) const
{
    return FXPageControls::rowOf (control);
}

// Points a control at another row, and returns early if it's there already or can't be bound. Text
// sliders have a rebind of their own, after which gain and Q get their continuous range again, so
// they don't keep whatever range the rebind leaves.
void EQUICore::rebind (juce::Component& control, QNParamRow row)
{
    auto* bound = FXPageControls::boundPartOf (&control);
    if (bound == nullptr || bound->paramIndex == row)
        return;
    if (auto* slider = dynamic_cast<QNTextSlider*> (&control))
    {
        slider->rebind (paramList, row, this);
        if (slider == gainSlider.get() || slider == qSlider.get())
            makeContinuous (*slider, slider == qSlider.get());
        return;
    }
    bound->bindToParameter (paramList, row, this);
}

void EQUICore::showTypePicture (int type)
{
    const auto& pictures = filterTypePopup->choiceImages;
    filterTypeButton->image = type >= 0 && type < (int) pictures.size() ? pictures[(size_t) type] : juce::Image();
    filterTypeButton->repaint();
}

// Writes the value to whichever row the slider is bound to now, so one handler serves the band
// fields and the output gain. With no band selected s is -1, which updatePoint ignores.
void EQUICore::sliderValueChanged (juce::Slider* slider)
{
    const int s = controlPanel->selectedBand;
    api->setParameterFromGUI (boundRowOf (slider), (float) slider->getValue(), FXPageControls::boundPartOf (slider));
    controlPanel->updatePoint (s);
    controlPanel->updateFinalMagnitudeResponseCurve();
    controlPanel->repaint();
}

void EQUICore::comboBoxChanged (juce::ComboBox* box)
{
    const int b = controlPanel->selectedBand;
    if (b < 0 || box != slopeBox.get() || slopeBox->getSelectedId() <= 0)
        return;
    api->setParameterFromGUI (EQBandRows::row (QNGRow::fxEqOrder1, b), (float) slopeBox->getSelectedId(), slopeBox.get());
    controlPanel->updatePoint (b);
    controlPanel->updateFinalMagnitudeResponseCurve();
    controlPanel->repaint();
    // The order decides whether Q has any effect, so the Q field is refreshed after a change of
    // slope.
    updateFilterQSlider (b);
}

void EQUICore::buttonClicked (juce::Button* button)
{
    const int b = controlPanel->selectedBand;
    if (b < 0)
        return;
    const auto rows = EQBandRows::read (*paramList, b);
    if (button == filterTypeButton.get())
    {
        filterTypePopup->index = rows.type;
        // Shows the current type in the popup without notifying, so that opening it doesn't count
        // as a choice. The choice itself arrives through changeListenerCallback.
        for (int i = 0; i < filterTypePopup->choices.size(); ++i)
            filterTypePopup->choices[i]->setToggleState (i == rows.type, juce::dontSendNotification);
        filterTypePopup->setVisible (true);
        filterTypePopup->toFront (false);
    }
    else if (button == enableButton.get())
    {
        // Off is written as -1, which read takes as off because it isn't above 0.5. The band's own
        // response doesn't depend on this switch, so only the sum is rebuilt.
        api->setParameterFromGUI (EQBandRows::row (QNGRow::fxEqEnabled1, b), button->getToggleState() ? 1.0f : -1.0f, enableButton.get());
        controlPanel->updateFinalMagnitudeResponseCurve();
        controlPanel->repaint();
    }
    else if (button == soloButton.get())
    {
        const bool on = button->getToggleState();
        // Solo names one band or -1, so soloing a band replaces the one soloed before. While a
        // band is soloed its gain field is inactive, in line with mouseDrag, which then keeps the
        // gain.
        eq->setSoloInstanceIndex (on ? b : -1);
        if (on)
        {
            if (controlPanel->selectedBand != -1 && eq->soloIndex.load() == b)
                controlPanel->updateSoloArea (b);
            gainSlider->setActive (false);
        }
        else
        {
            gainSlider->setActive (true);
        }
        gainSlider->repaint();
        controlPanel->repaint();
    }
    else if (button == removeButton.get())
    {
        if (! rows.activated)
            return;
        // Removing a band only switches its row off. updatePoint then moves the selection to
        // another activated band, and updateControls is called directly so the controls don't wait
        // for the panel's message.
        api->setParameterFromGUI (EQBandRows::row (QNGRow::fxEqActivated1, b), -1.0f, nullptr);
        controlPanel->updatePoint (b);
        controlPanel->updateFinalMagnitudeResponseCurve();
        controlPanel->repaint();
        updateControls();
    }
}

void EQUICore::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == static_cast<juce::ChangeBroadcaster*> (filterTypePopup.get()))
    {
        const int b = controlPanel->selectedBand;
        if (b < 0)
            return;
        const int t = filterTypePopup->index;
        const auto rows = EQBandRows::read (*paramList, b);
        const bool toCut = t == 0 || t == 4;
        auto* from = static_cast<QNAutomationControl*> (filterTypePopup.get());
        // Going from a shelf or peak to a cut sets the gain to 0 and the order to 2. Switching
        // between the two cuts keeps the slope: order 4 stays 4. Choosing a shelf sets 6 dB, so a
        // peak at 3 dB becomes a shelf at 6. Choosing a peak leaves the gain row alone.
        if (toCut && ! rows.isCut())
        {
            api->setParameterFromGUI (EQBandRows::row (QNGRow::fxEqGain1, b), 0.0f, from);
            api->setParameterFromGUI (EQBandRows::row (QNGRow::fxEqOrder1, b), 2.0f, from);
        }
        else if (t == 1 || t == 3)
        {
            api->setParameterFromGUI (EQBandRows::row (QNGRow::fxEqGain1, b), 6.0f, from);
        }
        // The type comes last: the rack builds the band from the rows written before it.
        api->setParameterFromGUI (EQBandRows::row (QNGRow::fxEqFilterType1, b), (float) t, from);
        showTypePicture (t);
        if (eq->soloIndex.load() == b && controlPanel->selectedBand != -1)
            controlPanel->updateSoloArea (b);
        controlPanel->updatePoint (b);
        controlPanel->updateFinalMagnitudeResponseCurve();
        controlPanel->repaint();
        // The new type can swap the gain field for the slope box and can make Q inactive, so both
        // are refreshed after the type row has been written.
        updateFilterGainSlider (b);
        updateFilterQSlider (b);
        return;
    }
    if (source == static_cast<juce::ChangeBroadcaster*> (controlPanel.get()))
        updateControls();
}

// Brings the page in line with rows changed from elsewhere. The selection is settled first, so
// that the controls bind to a band that exists and updatePoint doesn't find the selected band
// switched off.
void EQUICore::update()
{
    const int s = controlPanel->selectedBand;
    if (s == -1 || ! EQBandRows::read (*paramList, s).activated)
    {
        controlPanel->select (-1);
        for (int b = numBands - 1; b >= 0; --b)
            if (EQBandRows::read (*paramList, b).activated)
            {
                controlPanel->select (b);
                break;
            }
    }
    updateControls();
    for (int b = 0; b < numBands; ++b)
        controlPanel->updatePoint (b);
    controlPanel->updateFinalMagnitudeResponseCurve();
    controlPanel->repaint();
}

void EQUICore::updateControls()
{
    const int b = controlPanel->selectedBand;
    if (b < 0)
    {
        // With no band selected the bound controls are released from their rows as well as
        // disabled, so they no longer follow or write the band they showed last.
        bandLabel->setEnabled (false);
        enableButton->setEnabled (false);
        rebind (*enableButton, QNGRow::none);
        soloButton->setEnabled (false);
        filterTypeButton->setEnabled (false);
        for (auto* slider : { freqSlider.get(), gainSlider.get(), qSlider.get() })
        {
            slider->setActive (false);
            rebind (*slider, QNGRow::none);
        }
        removeButton->setEnabled (false);
        printLine ("EQUI, controls are disabled");
        return;
    }

    printLine ("EQUI, controls are enabled");
    const auto rows = EQBandRows::read (*paramList, b);
    bandLabel->setEnabled (true);
    enableButton->setEnabled (true);
    rebind (*enableButton, EQBandRows::row (QNGRow::fxEqEnabled1, b));
    soloButton->setEnabled (true);
    filterTypeButton->setEnabled (true);
    freqSlider->setActive (true);
    rebind (*freqSlider, EQBandRows::row (QNGRow::fxEqFreq1, b));
    gainSlider->setActive (b != eq->soloIndex.load());
    removeButton->setEnabled (true);

    bandLabel->setText ("Q" + juce::String (b + 1), juce::dontSendNotification);
    bandLabel->setColour (juce::Label::textColourId, FXPointImages::pointColors_[(size_t) b + 1]);
    // The values are set without notification. Otherwise showing a band would call the handlers,
    // which would write the values just read back to the rows as if the user had entered them.
    enableButton->setToggleState (rows.enabled, juce::dontSendNotification);
    soloButton->setToggleState (eq->soloIndex.load() == b, juce::dontSendNotification);
    showTypePicture (rows.type);
    freqSlider->setValue (rows.frequency, juce::dontSendNotification);
    updateFilterGainSlider (b);
    updateFilterQSlider (b);
}

// The gain field and the slope box share one place on the page, and this shows the one that fits
// the type. For a cut the box selects the order as its id and the gain field is hidden.
void EQUICore::updateFilterGainSlider (int b)
{
    if (b < 0)
        return;
    const auto rows = EQBandRows::read (*paramList, b);
    if (rows.isCut())
    {
        gainSlider->setVisible (false);
        slopeBox->setVisible (true);
        slopeBox->setSelectedId (rows.order, juce::dontSendNotification);
        return;
    }
    rebind (*gainSlider, EQBandRows::row (QNGRow::fxEqGain1, b));
    gainSlider->setVisible (true);
    slopeBox->setVisible (false);
    gainSlider->setValue (rows.gain, juce::dontSendNotification);
}

void EQUICore::updateFilterQSlider (int b)
{
    if (b < 0)
        return;
    const auto rows = EQBandRows::read (*paramList, b);
    rebind (*qSlider, EQBandRows::row (QNGRow::fxEqQ1, b));
    qSlider->setValue (rows.q, juce::dontSendNotification);
    // A cut of order 1 has a single pole and no resonance, so Q does nothing there and its field
    // is inactive. From order 2 on it is active again.
    if (rows.isCut() && rows.order == 1)
        qSlider->setActive (false);
    else
    {
        qSlider->setActive (true);
        qSlider->setValue (rows.q, juce::dontSendNotification);
    }
}

//==============================================================================
const juce::Rectangle<int> EQPanel::outMeterBound_ { 1211, 43, 35, 201 };

EQPanel::EQPanel (QNPluginExtAPI* apiToUse, QNGParameterList* params, QNEQV1& eqToUse)
    : EQUICore (apiToUse, params, eqToUse)
{
    // The header's switches, the fader and the text field are bound to fixed rows, not to the
    // selected band, so updateControls has no need to touch them. Fader and text share the makeup
    // gain row and show the same value.
    header = std::make_unique<FXPageHeader> (FXPageHeader::equaliserPage, this, *paramList, QNGRow::fxEqToggle);
    outputGainSlider = std::make_unique<FXSlider> (this, 0.1, ORVO_FX_IMAGE (51), paramList, QNGRow::fxEqMakeupGain);
    outputGainText = std::make_unique<QNTextSlider> (this, 0.1, ORVO_FX_IMAGE (1125), paramList, QNGRow::fxEqMakeupGain,
                                                     "EQGainMakeupVSlider", false);
    outputGainSlider->setTooltip (juce::translate ("ManuGain"));
    outputGainText->setTooltip (juce::translate ("ManuGain"));
    outputGainSlider->setAlwaysOnTop (true);
    outputMeter = std::make_unique<FXMeter> (QNImageControl::loadImage (ORVO_FX_IMAGE (1115)), -60.0f);
    outputMeter->leftLevel = outputMeter->rightLevel = -60.0f;
    outputMeter->setTooltip (juce::translate ("OutMeter"));
}

EQPanel::~EQPanel()
{
    // The feed is switched off before the level rings are emptied, so that they aren't filled
    // again behind it.
    eq->historyEnabled = false;
    eq->requestSmoothingReset();
    eq->leftLevels.discardReady();
    eq->rightLevels.discardReady();
    outputMeter.reset();
    outputGainSlider.reset();
    outputGainText.reset();
    header.reset();
}

void EQPanel::buttonClicked (juce::Button* button)
{
    // The header sees the click first. If either helper reports that it handled the button, the
    // band controls are skipped; the second helper isn't called when the first has taken the
    // click.
    if (FXPageControls::sendTabMessage (*header, button, *this) || FXPageControls::writeHeaderSwitch (*header, button, *api))
        return;
    EQUICore::buttonClicked (button);
}

void EQPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == static_cast<juce::ChangeBroadcaster*> (header->pageSwitch.get())
        || source == static_cast<juce::ChangeBroadcaster*> (header->rackSwitch.get()))
    {
        onEQStatusChanged();
        return;
    }
    EQUICore::changeListenerCallback (source);
}

//==============================================================================
FXPageEntry QNEQUIV1::makePage (FXPageContext& c)
{
    // Returns an empty entry when there are no parameters or no rack, because the page holds a
    // reference to the rack's equaliser. That equaliser must outlive the page made here.
    auto* rack = c.params != nullptr ? c.params->fxModule : nullptr;
    if (rack == nullptr)
        return {};
    return FXPageControls::entryOf<GLSubComponent> (
        std::make_unique<QNEQUIV1> (c.api, c.params, rack->eq, c.background, *c.context, c.bounds));
}

// The poll period is 1000 divided by the level rate in whole milliseconds, and at least 1: a rate
// of 50 gives 20 ms. A rate below 1 counts as 1 and gives a second. The spectrum rectangle is in
// page pixels and must agree with what resized lays out around it.
QNEQUIV1::QNEQUIV1 (QNPluginExtAPI* apiToUse, QNGParameterList* params, QNEQV1& eqToUse, juce::Image background,
                    juce::OpenGLContext& c, const juce::Rectangle<int>& pageBounds)
    : EQPanel (apiToUse, params, eqToUse),
      EQGLCore ({ 129, 48, 1002, 187 }, pageBounds, eqToUse.interpolator.fftSize),
      GLSubComponent (c, std::move (background)),
      // The poll runs at the equaliser's level rate.
      FXPagePoll (*this, *params, QNGRow::fxEqToggle, juce::jmax (1, 1000 / juce::jmax (1, (int) eqToUse.levelRate)))
{
    meterRingLeft = &eq->leftLevels;
    meterRingRight = &eq->rightLevels;
    setOpaque (true);

    // Added without being shown: the popup appears when the type button is clicked.
    addChildComponent (*filterTypePopup);
    for (juce::Component* child : std::initializer_list<juce::Component*> {
             frequencyLines.get(), controlPanel.get() })
        addAndMakeVisible (child);
    header->addTo (*this);
    for (juce::Component* child : std::initializer_list<juce::Component*> {
             bandLabel.get(), enableButton.get(), soloButton.get(), filterTypeButton.get(), freqSlider.get(), gainSlider.get(),
             qSlider.get(), slopeBox.get(), removeButton.get(), outputGainSlider.get(), outputGainText.get(), outputMeter.get() })
        addAndMakeVisible (child);
    // The loop above has made the slope box visible along with the rest. It is hidden again until
    // updateFilterGainSlider finds a cut filter.
    slopeBox->setVisible (false);

    setLookAndFeel (&QNLookAndFeelV1::getDefault());
}

QNEQUIV1::~QNEQUIV1()
{
    // Polling ends first, so that no tick can run while the controls and rings it uses are being
    // taken apart. The look and feel is shared and outlives the page, and a component must let go
    // of it before it is destroyed.
    endPolling();
    setLookAndFeel (nullptr);
}

void QNEQUIV1::resized()
{
    header->layOut();
    const int X = spectrumBounds.getX(), Y = spectrumBounds.getY();
    bandLabel->setBounds (442, 250, 30, 26);
    enableButton->setBounds (473, 250, 26, 26);
    soloButton->setBounds (502, 250, 26, 26);
    filterTypeButton->setBounds (531, 250, 50, 26);
    freqSlider->setBounds (585, 250, 60, 26);
    gainSlider->setBounds (647, 250, 60, 26);
    slopeBox->setBounds (647, 250, 60, 26);
    qSlider->setBounds (710, 250, 60, 26);
    removeButton->setBounds (775, 250, 26, 26);
    outputGainText->setBounds (1211, 258, 35, 26);
    outputGainSlider->setBounds (1222, 43, 13, 201);
    outputMeter->setBounds (outMeterBound_);
    frequencyLines->setBounds (X, Y, 1002, 188);
    // The panel is larger than the spectrum by the inset, which leaves room for points whose
    // centre lies on the edge of the plot.
    controlPanel->setBounds (X - panelInset, Y - panelInset, EQControlPanel::panelWidth, EQControlPanel::panelHeight);
    // The popup opens upwards: its lower edge is at y 244, six pixels above the row of controls at
    // 250, whatever its height.
    filterTypePopup->setBounds (429, 244 - filterTypePopup->getHeight(), filterTypePopup->getWidth(), filterTypePopup->getHeight());
    updateControls();
}

void QNEQUIV1::visibilityChanged()
{
    GLSubComponent::visibilityChanged();
    onEQStatusChanged();
}

void QNEQUIV1::buttonClicked (juce::Button* button)
{
    EQPanel::buttonClicked (button);
    if (button == header->pageSwitch.get() || button == header->rackSwitch.get())
        onEQStatusChanged();
}

void QNEQUIV1::setFeedOn (bool on)
{
    eq->historyEnabled = on;
}

void QNEQUIV1::emptyRings()
{
    meterRingLeft->discardReady();
    meterRingRight->discardReady();
}

// Resets what the page shows when it goes idle, so that it doesn't come back with old levels. The
// flattened spectra are published before the repaint is requested, otherwise the frame could still
// draw the previous ones.
void QNEQUIV1::clearDisplay()
{
    flattenSpectra();
    if (context.isAttached())
        context.triggerRepaint();
    eq->requestSmoothingReset();
    // Spectra analysed before the stop would show first when the page comes back.
    scratchInput.resize (inputSpectrum.size());
    scratchOutput.resize (outputSpectrum.size());
    // Takes out finished spectra into scratch vectors, which leaves the flattened arrays as they
    // are. The loop stops when none is left, and after 64 at the latest, so a worker that keeps
    // delivering can't hold up the message thread.
    for (int i = 0; i < 64 && eq->getHistoryData (scratchInput, scratchOutput); ++i) {}
    emptyRings();
    spectraWaiting = levelsWaiting = false;
    outputMeter->leftLevel = outputMeter->rightLevel = -60.0f;
    outputMeter->repaint();
}

// Runs one poll: asks for an analysis, collects at most one pair of levels and one pair of
// spectra, and shows them together each ticksPerFrame ticks. Collecting and showing are separate,
// so values that arrive between two frames wait in levelsWaiting and spectraWaiting.
void QNEQUIV1::timerCallback()
{
    // The frames the audio thread collected since the last tick are analysed
    // on the rack's worker; their spectra arrive at a later tick.
    if (eq->spectrumEnabled.load())
        eq->requestAnalysis();
    bool arrived = false;
    if (meterRingLeft->getSize() >= 1)
    {
        arrived = true;
        levelLeft = meterRingLeft->getValue();
        levelRight = meterRingRight->getValue();
        levelsWaiting = true;
    }
    if (eq->spectrumEnabled.load() && eq->getHistoryData (inputSpectrum, outputSpectrum))
    {
        arrived = true;
        // Cleared before publishing, because the flag is copied into the frame and renderGL leaves
        // out a frame still marked as empty.
        noSpectrum = false;
        publishSpectra();
        spectraWaiting = true;
    }
    if (++tickCounter >= ticksPerFrame)
    {
        // The meter's repaint brings a frame, which draws the spectra as well.
        tickCounter = 0;
        // If the meter repaints, that already brings a frame, so a separate request is made only
        // when new spectra wait and the meter stayed as it was. This avoids asking for two frames
        // for one tick.
        const bool repainted = levelsWaiting && FXPageControls::showLevels (*outputMeter, levelLeft, levelRight);
        if (spectraWaiting && ! repainted && context.isAttached())
            context.triggerRepaint();
        spectraWaiting = levelsWaiting = false;
    }
    // What arrived but is not shown yet keeps the poll at its pace.
    paceNextPoll (arrived || spectraWaiting || levelsWaiting);
}

// A press on the page outside the open type popup closes it without a choice. The right and bottom
// edges count as outside.
void QNEQUIV1::mouseDown (const juce::MouseEvent& e)
{
    if (! filterTypePopup->isVisible())
        return;
    const auto p = e.getMouseDownPosition().roundToInt();
    const auto r = filterTypePopup->getBounds();
    if (p.x < r.getX() || p.y < r.getY() || p.x >= r.getRight() || p.y >= r.getBottom())
        filterTypePopup->setVisible (false);
}

// Runs on the render thread. The two callbacks let renderGL draw the page's picture, and describe
// it by a key, without knowing this class. The size is captured by value and taken from the host's
// layer for this frame.
void QNEQUIV1::renderOverBackground (float scale)
{
    const juce::Point<int> size (hostLayer.width, hostLayer.height);
    renderGL (
        context, scale, hostLayer, [this, size] { overlayTexture (size, false); },
        [this] (std::vector<juce::uint64>& key) { appendLayerKey (key); });
}

void QNEQUIV1::openGLContextClosing()
{
    // The context is still active during this call, which is why the program is deleted here and
    // not in the destructor.
    GLSubComponent::openGLContextClosing();
    releaseGL();
}

void QNEQUIV1::newOpenGLContextCreated()
{
    // A new context shares nothing with the one before, so the program is built again each time.
    // If that fails the page still works, with its picture but without the spectra.
    GLSubComponent::newOpenGLContextCreated();
    initGL (context);
}
