/*
 * Gives the base class a layout and a curve for five points whose order (start, attack end, hold
 * end, decay end, sustain end) both ahdsLayout() and curvePath() rely on.
 */
#include "QNAHDSCurve.h"

#include <numbers>

QNADSRCurve::Layout QNAHDSCurve::ahdsLayout()
{
    Layout l;
    l.names = { "EnvStart", "EnvAtt", "EnvHold", "EnvDec", "EnvSus" };
    l.colours = { 0, 1, 4, 2, 3 }; // yellow, red, green, purple, blue
    l.initial = { { 40, 0 }, { 100, 90 }, { 180, 90 }, { 300, 30 }, { 315, 30 } };
    l.sustainIndex = 4;
    l.levelInDecibels = false;
    l.hasRelease = false;
    l.labelBounds = { 7, 24, 60, 16 };
    l.sliderBounds = { 75, 25, 57, 16 };
    l.sustainSuffix = "%";
    l.sustainStep = 1.0;
    return l;
}

QNAHDSCurve::QNAHDSCurve (QNParameterList* list, QNPluginExtAPI* a, QNParamRow first, QNParamRow last)
    : QNADSRCurve (list, a, first, last, ahdsLayout())
{
    // Attack and hold ends sit at the top; the constructor of the base placed
    // decay and sustain at the level.
    points[2].y = 90.0f;
}

QNAHDSCurve::~QNAHDSCurve() = default;

juce::Path QNAHDSCurve::curvePath() const
{
    const double e = std::numbers::e;
    const double A = points[1].x - points[0].x, H = points[2].x - points[1].x, D = points[3].x - points[2].x,
                 Sw = points[4].x - points[3].x;
    const double S = points[4].value * 0.01;
    const double eA = std::exp (-1.0 / (100.0 * A)), eD = std::exp (-1.0 / (100.0 * D));
    // dA is the level the decay heads for, chosen so that it passes exactly S after D pixels. With
    // S = 0.5, dA is about 0.209, and 0.209 + 0.791 / e = 0.5.
    const double dA = (e * S - 1.0) / (e - 1.0);
    // Stage ends count hundredths of a pixel, so fractional widths survive the cast: a 12.5 pixel
    // attack ends at 1250, between steps 12 and 13.
    const int attackSteps = (int) (100.0 * A);
    const int holdEnd = attackSteps + (int) (100.0 * H);
    const int decayEndSteps = holdEnd + (int) (100.0 * D);
    const int decayEnd = (int) (A + H + D);
    return traceFromStart ((int) (decayEnd + Sw), [&] (int i, double v) {
        if (i > decayEnd)
            return v; // sustain
        if (100 * i <= attackSteps)
            return (e / (e - 1.0)) * (1.0 - std::pow (eA, 100.0 * i));
        // v is the level of the previous step, so the hold keeps what the last attack step
        // reached.
        if (100 * i < holdEnd || 100 * i > decayEndSteps)
            return v; // hold, or past the decay's last step
        return dA + (1.0 - dA) * std::pow (eD, 100.0 * i - holdEnd);
    });
}
