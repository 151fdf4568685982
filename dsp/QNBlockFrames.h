#pragma once

#include <algorithm>

/** The same channels (one or two) from a sample offset on. */
struct ChannelsFrom
{
    ChannelsFrom (float* const* channels, int numChannels, int offset) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
            data[c] = channels[c] + offset;
    }
    float* data[2] = { nullptr, nullptr };
};

/** Cuts a block of n samples into frames of at most `frame` samples and calls
    run (count, channels) for each in turn, the channel pointers moved on to
    the frame's first sample. */
template <class Run>
inline void forEachFrame (int n, float* const* channels, int numChannels, int frame, Run&& run)
{
    for (int done = 0; done < n; done += frame)
        run (std::min (frame, n - done), ChannelsFrom (channels, numChannels, done).data);
}

/** forEachFrame() of one channel: run (count, samples) for each frame. */
template <class Run>
inline void forEachFrame (int n, float* samples, int frame, Run&& run)
{
    for (int done = 0; done < n; done += frame)
        run (std::min (frame, n - done), samples + done);
}
