#include "CMModelARSmooth.h"
#include "QNFastMath.h"

#include <cmath>

CMModelARSmooth::CMModelARSmooth (float t, float attackMs, float releaseMs, float lowPassHz, bool, float)
    : CMModel (t), detector (attackMs, releaseMs), lowPassFrequency (lowPassHz)
{
    lowPass.createLPF (44100.0f, lowPassHz, 1.0f, 2);
}

void CMModelARSmooth::setSampleRate (float rate)
{
    QNAmpCompressorBasic::setSampleRate (rate);
    lowPass.setSampleRate (rate);
    lowPass.reset();
    detector.setSampleRate (rate);
}

void CMModelARSmooth::reset()
{
    AmpProcessor::reset();
    if (lowPassOn)
        lowPass.reset();
    envelope[0] = envelope[1] = 0.0;
}

void CMModelARSmooth::processChannel (int n, float* x, double& e, float clip) noexcept
{
    const double a = detector.attackCoefficient(), r = detector.releaseCoefficient();
    const double floorLevel = (double) minValue_;
    for (int i = 0; i < n; ++i)
    {
        const double s = (double) x[i];
        const double m = std::abs (s);
        e = m > e ? e * (1.0 - a) + m * a : e * (1.0 - r);
        if (e >= 1.0)
            x[i] = (float) ((double) clip / e * s);
        else if (e > floorLevel)
        {
            double level = QNFastMath::decibels (e);
            if (level < -100.0)
                level = -100.0;
            x[i] = (float) (s * currentGain (level));
        }
    }
}

void CMModelARSmooth::process (int n, float* samples)
{
    takePendingTable();
    if (n > 0)
        processChannel (n, samples, envelope[0], getClipLevel());
    if (lowPassOn)
        lowPass.process (n, samples);
}

void CMModelARSmooth::process (int n, float* const* channels)
{
    takePendingTable();
    if (n > 0)
    {
        const float clip = getClipLevel();
        processChannel (n, channels[0], envelope[0], clip);
        processChannel (n, channels[1], envelope[1], clip);
    }
    if (lowPassOn)
        lowPass.process (n, channels);
}
