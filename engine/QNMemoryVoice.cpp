/*
 * Plays a sample straight from its in-memory data: one exact frame, one interpolated point, or a
 * span passed to the buffer fetchers. All three paths take their end from framesInData, so a
 * streamed sample stops at its loaded head. The span path expects a sample to be set; the other
 * two check for it.
 */
#include "QNMemoryVoice.h"

#include "QNSample.h"

#include <cmath>
#include <limits>

// Takes the smaller of what the buffer holds and what the sample declares: 1000 stereo values with
// 600 declared frames give 500.
uint64_t QNMemoryVoice::framesInData() const noexcept
{
    const int ch = sample->file.channels > 0 ? sample->file.channels : 1;
    const auto held = (uint64_t) sample->data.size() / (uint64_t) ch;
    const auto frames = sample->streaming ? (uint64_t) sample->headFrames : sample->file.frames;
    return std::min (held, frames);
}

void QNMemoryVoice::frameAt (uint64_t i, float& l, float& r) const noexcept
{
    l = r = 0.0f;
    if (i >= framesInData())
        return;
    const int ch = sample->file.channels;
    const auto at = (size_t) (i * (uint64_t) ch);
    l = sample->data[at];
    r = ch == 2 ? sample->data[at + 1] : l;
}

void QNMemoryVoice::getAudioSamples (uint64_t frame, float* left, float* right)
{
    if (! active || sample == nullptr || frame >= framesInData())
        return;
    frameAt (frame, *left, *right);
}

void QNMemoryVoice::resample (uint64_t i, float f, float* left, float* right)
{
    if (! active || sample == nullptr)
        return;
    const auto count = framesInData();
    float l[4], r[4];
    // Frame 0 stands in for its own predecessor, which also stops i - 1 from wrapping around as an
    // unsigned value.
    frameAt (i == 0 ? 0 : i - 1, l[0], r[0]);
    frameAt (i, l[1], r[1]);
    frameAt (i + 1, l[2], r[2]);
    frameAt (i + 2, l[3], r[3]);
    // Missing neighbours read as zero and would distort the curve, so the last two frames use
    // straight lines: of 100 frames, 98 blends towards 99, and 99 continues the slope from 98.
    if (i + 2 == count)
    {
        *left = l[1] + (l[2] - l[1]) * f;
        *right = r[1] + (r[2] - r[1]) * f;
    }
    else if (i + 1 == count)
    {
        *left = l[1] + (l[1] - l[0]) * f;
        *right = r[1] + (r[1] - r[0]) * f;
    }
    else
    {
        *left = interpolate (l[0], l[1], l[2], l[3], f);
        *right = interpolate (r[0], r[1], r[2], r[3], f);
    }
}

int QNMemoryVoice::fetchSpan (float* left, float* right, double* positions, int maxFrames)
{
    const int ch = sample->file.channels;
    if (ch != 1 && ch != 2)
        return 0;
    const auto count = (int64_t) framesInData();
    bool reachedSwitch = false;
    // Infinity keeps the switch position out of reach, so reachedSwitch is not looked at
    // afterwards.
    const double never = std::numeric_limits<double>::infinity();
    // Whole samples are held as floats; a streamed sample's 16-bit head is read as it is when mono,
    // else frame by frame.
    const float* base = sample->data.data();
    if (base == nullptr)
    {
        const int16_t* pcm = sample->data.pcm16();
        return pcm != nullptr && ch == 1
                 ? fetchMonoFromBuffer (pcm, 0, count, never, left, right, positions, maxFrames, reachedSwitch)
                 : 0;
    }
    return ch == 2
             ? fetchFromBuffer<2> (base, 0, count, never, left, right, positions, maxFrames, reachedSwitch)
             : fetchFromBuffer<1> (base, 0, count, never, left, right, positions, maxFrames, reachedSwitch);
}
