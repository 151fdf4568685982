/*
 * Setters work out a length and raise the resize mark; the storage follows later in resize(),
 * which also applies any reservation. Delay time and length are kept in step through the sample
 * rate, so a rate change derives the length anew from the stored time.
 */
#include "QNBuffer.h"

#include <algorithm>
#include <cmath>

int CircularBuffer::lengthFor (double samples) noexcept
{
    // The negated test also catches NaN, which gives 1. Testing the upper limit before the cast
    // keeps the value within int range.
    if (! (samples >= 1.0))
        return 1;
    if (samples >= (double) maximumLength)
        return maximumLength;
    return (int) samples;
}

void CircularBuffer::changeDelayTime (float seconds)
{
    delayTime = seconds;
    // For example, 0.001 s at 44100 Hz is 44.1, truncated to 44 samples.
    length = lengthFor ((double) (seconds * sampleRate));
    resizeMark = true;
}

void CircularBuffer::changeDelaySamples (int samples)
{
    // Unlike in lengthFor(), zero is allowed here; it makes the line unusable, so samples pass
    // straight through.
    length = std::clamp (samples, 0, maximumLength);
    delayTime = sampleRate > 0.0f ? (float) length / sampleRate : 0.0f;
    resizeMark = true;
}

void CircularBuffer::changeSampleRate (float rate)
{
    sampleRate = rate;
    length = lengthFor ((double) (rate * delayTime));
    resizeMark = true;
}

//==============================================================================
static int heldLength (int length, int reserved) noexcept
{
    // No reservation means no cap. With 300 reserved, a length of 500 becomes 300, so growing to
    // it stays within the reserved capacity.
    return reserved > 0 ? std::min (length, reserved) : length;
}

CircularBufferMono::CircularBufferMono (float rate, float seconds)
    : CircularBuffer (rate, seconds, 0)
{
    length = lengthFor ((double) (seconds * rate));
    samples.assign ((size_t) length, 0.0f);
}

void CircularBufferMono::reset()
{
    std::fill (samples.begin(), samples.end(), 0.0f);
    writeIndex = 0;
    resizeMark = false;
}

void CircularBufferMono::resize()
{
    writeIndex = 0;
    length = heldLength (length, reserved);
    // A shorter length leaves the vector as it is; only the wrap point moves.
    if (length > 0 && (int) samples.size() < length)
        samples.resize ((size_t) length, 0.0f);
    resizeMark = false;
}

void CircularBufferMono::reserveSamples (int maxSamples)
{
    reserved = std::clamp (maxSamples, 0, maximumLength);
    samples.reserve ((size_t) reserved);
}

//==============================================================================
CircularBufferStereo::CircularBufferStereo (float rate, float seconds)
    : CircularBuffer (rate, seconds, 0)
{
    length = lengthFor ((double) (seconds * rate));
    left.assign ((size_t) length, 0.0f);
    right.assign ((size_t) length, 0.0f);
}

void CircularBufferStereo::reset()
{
    std::fill (left.begin(), left.end(), 0.0f);
    if (! left.empty())
        std::fill (right.begin(), right.end(), 0.0f);
    writeIndex = 0;
    resizeMark = false;
}

void CircularBufferStereo::resize()
{
    writeIndex = 0;
    length = heldLength (length, reserved);
    if (length > 0)
    {
        if ((int) left.size() < length)
            left.resize ((size_t) length, 0.0f);
        right.resize ((size_t) length, 0.0f);
    }
    resizeMark = false;
}

void CircularBufferStereo::reserveSamples (int maxSamples)
{
    reserved = std::clamp (maxSamples, 0, maximumLength);
    left.reserve ((size_t) reserved);
    right.reserve ((size_t) reserved);
}
