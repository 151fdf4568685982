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

/** Cuts a block of n samples into pieces of at most `piece` samples and calls
    run (count, channels) for each in turn, the channel pointers moved on to
    the piece's first sample. */
template <class Run>
inline void forEachPiece (int n, float* const* channels, int numChannels, int piece, Run&& run)
{
    for (int done = 0; done < n; done += piece)
        run (std::min (piece, n - done), ChannelsFrom (channels, numChannels, done).data);
}

/** forEachPiece() of one channel: run (count, samples) for each piece. */
template <class Run>
inline void forEachPiece (int n, float* samples, int piece, Run&& run)
{
    for (int done = 0; done < n; done += piece)
        run (std::min (piece, n - done), samples + done);
}
