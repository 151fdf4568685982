/*
 * Turns knob positions into values and gains, and draws the amplifier's transfer curve. Volume and
 * pan setters only publish targets to ramps. applyGain() takes the volume target over once per
 * block before multiplying, so a knob change becomes audible at the next non-empty block. Ramp
 * lengths must be set at preparation time, because doing so makes the value jump. The transfer
 * curve keeps its points sorted by x, hands them to the path generator and has it walk the tables.
 */
#include "QNAmpUtility.h"
#include "QNVectorOps.h"

#include <algorithm>
#include <cmath>

//==============================================================================
GainHelperV2::GainHelperV2 (float nx0, float nx1, float nx2, float ny0, float ny1, float ny2) noexcept
    : x0 (nx0), x1 (nx1), x2 (nx2), y0 (ny0), y1 (ny1), y2 (ny2)
{
    dx01 = x1 - x0;
    dx12 = x2 - x1;
    dy01 = y1 - y0;
    dy12 = y2 - y1;
    y0Db = levelOf (y0);
    y1Db = levelOf (y1);
    dy01Db = y1Db - y0Db;
    dy12Db = levelOf (y2) - y1Db;
}

float GainHelperV2::levelOf (float y) noexcept
{
    return QNVectorOps::gainToDb (y);
}

GainHelperV2 GainHelperV2::relative() const noexcept
{
    // Goes through the constructor so that the derived fields match the new values. Differences of
    // zero or below get the -100 dB floor as their level, so this copy suits linear(), not
    // logarithmic().
    return { x0, x1, x2, y0 - y1, 0.0f, y2 - y1 };
}

GainHelperV2 GainHelperV2::shifted (float e) const noexcept
{
    return { x0, x1, x2, y0 + e, y1 + e, y2 + e };
}

float GainHelperV2::linear (float v) const noexcept
{
    // These end checks also guard the divisions below: with ordered breakpoints, if x0 equals x1
    // or x1 equals x2, the zero-width segment is not reached.
    if (v <= x0)
        return y0;
    if (v >= x2)
        return y2;
    if (v <= x1)
        return y0 + (v - x0) / dx01 * dy01;
    return y1 + (v - x1) / dx12 * dy12;
}

float GainHelperV2::logarithmic (float v) const noexcept
{
    if (v <= x0)
        return y0;
    if (v >= x2)
        return y2;
    // Interpolates in dB: between values 1 and 10 (0 and 20 dB), the halfway knob reads 10 dB,
    // about 3.16 rather than 5.5.
    const float level = v <= x1 ? y0Db + (v - x0) / dx01 * dy01Db
                                : y1Db + (v - x1) / dx12 * dy12Db;
    return QNVectorOps::dbToGain (level);
}

//==============================================================================
QNRampedValue::QNRampedValue (float initial, int rampLengthSamples) noexcept
    : Ramp (initial), requested (initial)
{
    setRampLength (rampLengthSamples);
}

int QNRampedValue::rampSamplesFor (float rate, float seconds) noexcept
{
    const double samples = std::floor ((double) rate * (double) seconds);
    // Written as a negated test so that NaN also yields 0. The cap below is applied before the
    // cast, keeping huge products within int range.
    if (! (samples > 0.0))
        return 0;
    return (int) std::min (samples, 192000.0 * 600.0);
}

void QNRampedValue::setCurrentAndTargetValue (float value) noexcept
{
    // The request must change too, or the next syncTarget() would ramp back to the old target.
    requested.store (value, std::memory_order_relaxed);
    Ramp::setCurrentAndTargetValue (value);
}

void QNRampedValue::setRampLength (int samples) noexcept
{
    rampLength = samples;
    Ramp::reset (samples);
    // reset() settles on the last applied target; this second jump picks up a request that
    // syncTarget() has not yet taken over.
    Ramp::setCurrentAndTargetValue (requested.load (std::memory_order_relaxed));
}

//==============================================================================
VolCtrl::VolCtrl() noexcept = default;

void VolCtrl::adjustVolume (float knob)
{
    updateGain (knob);
}

void VolCtrl::updateGain (float knob)
{
    knobValue = knob;
    float db;
    // Three straight pieces that meet at -33 dB (knob 0.1) and 0 dB (knob 5). Knob 2.55 gives (0.5
    // - 1) * 33 = -16.5 dB; knob 7.5 with upperBound 2 gives 1 dB. The knob is not clamped, so
    // callers must keep it within 0..10.
    if (knob < 0.1f)
        db = lowerBound + (-33.0f - lowerBound) * 10.0f * knob;
    else if (knob <= 5.0f)
        db = ((knob - 0.1f) / 4.9f - 1.0f) * 33.0f;
    else
        db = (knob - 5.0f) / 5.0f * upperBound;
    gain.setTargetValue (QNVectorOps::dbToGain (db));
}

void VolCtrl::applyGain (int n, const float* const* in, float* const* out) noexcept
{
    if (n <= 0)
        return;
    gain.syncTarget();
    if (! gain.isSmoothing())
    {
        const float g = gain.getAppliedTarget() * extraFactor;
        for (int c = 0; c < 2; ++c)
            QNVectorOps::multiply (out[c], in[c], g, n);
        return;
    }

    const bool useExtra = extraFactor != 1.0f;
    for (int i = 0; i < n; ++i)
    {
        // Advanced once per frame, so both channels get the same gain. If the ramp ends mid-block,
        // the remaining calls return the target.
        float g = gain.getNextValue();
        if (useExtra)
            g *= extraFactor;
        out[0][i] = in[0][i] * g;
        out[1][i] = in[1][i] * g;
    }
}

void VolCtrl::setRampLengthForRate (float rate) noexcept
{
    gain.setRampLength (QNRampedValue::rampSamplesFor (rate, rampSeconds));
}

//==============================================================================
void Panning::setPan (float p) noexcept
{
    // NaN is caught first and means centre. A pan of 50 then gives left 0.5 and right 1; -25 gives
    // left 1 and right 0.75.
    p = std::isnan (p) ? 0.0f : juce::jlimit (-100.0f, 100.0f, p);
    pan.store (p);
    if (p <= 0.0f)
    {
        leftGain.setTargetValue (1.0f);
        rightGain.setTargetValue (std::abs (1.0f + p / 100.0f));
    }
    else
    {
        leftGain.setTargetValue (std::abs (1.0f - p / 100.0f));
        rightGain.setTargetValue (1.0f);
    }
}

void Panning::setRampLengthForRate (float rate) noexcept
{
    const int samples = QNRampedValue::rampSamplesFor (rate, rampSeconds);
    leftGain.setRampLength (samples);
    rightGain.setRampLength (samples);
}

//==============================================================================
namespace AmpUtilities
{
    size_t PathGenerator::applyKneeRule()
    {
        // Overlaps are joined before the range ends are clipped. A knee ending at (-18, -17) and
        // the next starting at (-22, -19) both move to (-20, -18). Needs at least one knee, as
        // front() and back() are read below.
        for (size_t k = 1; k < knees.size(); ++k)
        {
            auto& previous = knees[k - 1];
            auto& next = knees[k];
            if (previous.x1 > next.x0)
            {
                const float mx = (previous.x1 + next.x0) / 2.0f;
                const float my = (previous.y1 + next.y0) / 2.0f;
                previous.x1 = next.x0 = mx;
                previous.y1 = next.y0 = my;
            }
        }
        auto& firstKnee = knees.front();
        if (firstKnee.x0 < xMinimum)
        {
            firstKnee.x0 = xMinimum;
            // Recomputes y on the incoming line so the clipped end keeps its slope: with xMinimum
            // -100, pivot (-98, -90) and slope 2, y0 becomes -94.
            firstKnee.y0 = firstKnee.py - (firstKnee.px - xMinimum) * firstKnee.slopeIn;
        }
        auto& lastKnee = knees.back();
        if (lastKnee.x1 > xMaximum)
        {
            lastKnee.x1 = xMaximum;
            lastKnee.y1 = lastKnee.py + (xMaximum - lastKnee.px) * lastKnee.slopeOut;
        }
        return knees.size();
    }

    //==============================================================================
    void PivotPointCollection::addPoint (std::pair<float, float> point)
    {
        points.push_back ({ point.first, point.second });
        std::stable_sort (points.begin(), points.end(), sortPoints);
        generator.updatePivotPoints (points);
    }

    void PivotPointCollection::movePoint (int index, std::pair<float, float> point, bool rebuild)
    {
        if (index < 0 || index >= (int) points.size())
            return;
        points[(size_t) index] = { point.first, point.second };
        // Sorting can change indices: a point moved past its neighbour swaps places with it, so
        // callers must not reuse an old index blindly.
        std::stable_sort (points.begin(), points.end(), sortPoints);
        if (rebuild)
            generator.updatePivotPoints (points);
    }

    std::unique_ptr<QNLookupTable> PivotPointCollection::genLKTable()
    {
        return generator.walkTable (points, step, true, QNCurveTableWalker::CubicSolver::roots);
    }

    std::unique_ptr<QNLookupTable> PivotPointCollection::genLKTableV1()
    {
        return generator.walkTable (points, step, false, QNCurveTableWalker::CubicSolver::roots);
    }

    float PivotPointCollection::solveYFromXOnCubicCurve (const CurvePath& cubic, PivotPoint current, float x)
    {
        const double x0 = current.x, y0 = current.y, cx = cubic.a, cy = cubic.b, x3 = cubic.c, y3 = cubic.d;
        const double span = x3 - x0;
        // A zero-width element has no proportion; 1 selects its end level y3.
        const double proportional = span != 0.0 ? std::clamp (((double) x - x0) / span, 0.0, 1.0) : 1.0;

        double u = proportional;
        try
        {
            Dsp::RootFinder<3> finder;
            // Coefficients, constant term first, of x(u) - x = 0 for a Bezier whose two inner
            // control points are both (cx, cy).
            finder.coef()[0] = x0 - (double) x;
            finder.coef()[1] = 3.0 * (cx - x0);
            finder.coef()[2] = -3.0 * (cx - x0);
            finder.coef()[3] = span;
            finder.solve (3);
            for (int i = 0; i < 3; ++i)
            {
                const auto r = finder.root()[i];
                // A hair of tolerance keeps the knee's end points (u = 0 or 1,
                // found to within rounding) on the curve.
                if (std::abs (r.imag()) <= 1e-10 && r.real() >= -1e-9 && r.real() <= 1.0 + 1e-9)
                {
                    u = std::clamp (r.real(), 0.0, 1.0);
                    break;
                }
            }
        }
        catch (const std::logic_error&)
        {
            u = proportional;
        }

        const double v = 1.0 - u;
        // With x0 = 0, cx = 1, x3 = 2 and x = 1, u is 0.5; levels y0 = 0, cy = 0, y3 = 2 then give
        // 0.125 * 2 = 0.25.
        return (float) (v * v * v * y0 + (3.0 * v * v * u + 3.0 * v * u * u) * cy + u * u * u * y3);
    }
} // namespace AmpUtilities
