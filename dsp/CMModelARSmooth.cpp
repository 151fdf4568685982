#include "CMModelARSmooth.h"
#include "QNFastMath.h"

#include <algorithm>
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
    // Two passes per chunk: the envelope follower (a chain from sample to
    // sample) runs alone, then the gains, which do not depend on each other,
    // are computed so that their logarithms and table reads overlap.
    const double a = detector.attackCoefficient(), r = detector.releaseCoefficient();
    const double keepAttack = 1.0 - a, keepRelease = 1.0 - r;
    const double floorLevel = (double) minValue_;
    constexpr int chunk = 64;
    double level[chunk];
    for (int start = 0; start < n; start += chunk)
    {
        const int count = std::min (chunk, n - start);
        float* const y = x + start;
        double env = e;
        bool quiet = true;
        for (int i = 0; i < count; ++i)
        {
            const double m = std::abs ((double) y[i]);
            env = m > env ? env * keepAttack + m * a : env * keepRelease;
            level[i] = env;
            quiet = quiet && env <= floorLevel;
        }
        e = env;
        if (quiet)
            continue; // every sample at or below the floor is left alone
        int i = 0;
        if (current != nullptr && current->values.size() >= 2)
            i = applyGains4 (count, y, level, clip, floorLevel);
        for (; i < count; ++i)
        {
            const double s = (double) y[i], v = level[i];
            if (v >= 1.0)
                y[i] = (float) ((double) clip / v * s);
            else if (v > floorLevel)
            {
                double db = QNFastMath::decibels (v);
                if (db < -100.0)
                    db = -100.0;
                y[i] = (float) (s * currentGain (db));
            }
        }
    }
}

int CMModelARSmooth::applyGains4 (int count, float* y, const double* level, float clip, double floorLevel) const noexcept
{
    // Four samples at a time in float: the level's logarithm, the position
    // in the table and the interpolation between its entries. Float keeps
    // the gain within about 1e-6 of the double form, far below what can be
    // heard; lanes outside the table's range take the same branches as the
    // sample-by-sample form.
    using namespace QNFastMath;
    const QNLookupTable& table = *current;
    const int size = (int) table.values.size();
    const double* values = table.values.data();
    const Float4 firstX = splat ((float) table.firstX), inverseStep = splat ((float) table.inverseStep);
    const Float4 lastIndex = splat ((float) (size - 1)), lastValue = splat ((float) values[size - 1]);
    const Float4 one = splat (1.0f), floor4 = splat ((float) floorLevel);
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const Float4 v { (float) level[i], (float) level[i + 1], (float) level[i + 2], (float) level[i + 3] };
        const Float4 s = load4 (y + i);
        Float4 db = 6.02059991f * log2Accurate (v);
        db = select (db < splat (-100.0f), splat (-100.0f), db);
        const Float4 position = (db - firstX) * inverseStep;
        // The entry at or below the position, held to 0 .. size - 2: below
        // the table the first two entries extrapolate, as in tableGain().
        Float4 held = select (position < splat (-1.0f), splat (-1.0f), position);
        held = select (held > lastIndex, lastIndex, held); // in int range before converting
        Float4 whole = __builtin_convertvector (__builtin_convertvector (held, Int4), Float4);
        whole = select (whole > held, whole - one, whole);
        whole = select (whole < splat (0.0f), splat (0.0f), whole);
        whole = select (whole > lastIndex - one, lastIndex - one, whole);
        const Int4 index = __builtin_convertvector (whole, Int4);
        const Float4 fraction = position - whole;
        const Float4 low { (float) values[index[0]], (float) values[index[1]], (float) values[index[2]], (float) values[index[3]] };
        const Float4 high { (float) values[index[0] + 1], (float) values[index[1] + 1], (float) values[index[2] + 1], (float) values[index[3] + 1] };
        Float4 gain = low + fraction * (high - low);
        gain = select (position >= lastIndex, lastValue, gain);
        Float4 out = select (v > floor4, s * gain, s);
        if (__builtin_expect (level[i] >= 1.0 || level[i + 1] >= 1.0 || level[i + 2] >= 1.0 || level[i + 3] >= 1.0, 0))
            for (int k = 0; k < 4; ++k)
                if (level[i + k] >= 1.0)
                    out[k] = (float) ((double) clip / level[i + k] * (double) s[k]);
        store4 (y + i, out);
    }
    return i;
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
