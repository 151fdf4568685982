#pragma once

#include "SRC.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <memory>
#include <vector>

/** The chain of conversion stages from the engine rate to one host rate, with
    its intermediate buffers.
    Host rates with a fixed chain: 32000 (2/3 polyphase), 44100 and 48000 (none),
    64000 (2x then 2/3), 88200 and 96000 (2x), 176400 and 192000 (2x, 2x). Any
    other rate is converted by one interpolating stage from 44100 Hz (rates that
    are multiples of 11025) or 48000 Hz.
    Built while no callback runs; used on the audio thread without allocating. */
class WavSRC
{
public:
    /** Taps of the polyphase stage. */
    static const std::vector<float> coefficients2x_;
    /** Most frames any stage produces for one chunk of at most blockSize host frames. */
    static constexpr int maxStageFrames = 2048;

    /** Builds the chain for a host rate (clamped to 8000..384000). */
    explicit WavSRC (int hostRate);

    /** The engine rate for a host rate. */
    static int engineRateFor (int hostRate) noexcept;
    /** Whether a host rate has a fixed chain. */
    static bool isListedRate (int hostRate) noexcept;

    /** Fills stageFrames for hostFrames output frames; returns the engine frames needed. */
    int planChunk (int hostFrames);
    /** Converts the engine frames (1 or 2 channels) into the host channels. */
    void convert (const float** engine, int numChannels, int engineFrames, float** host, int hostFrames);

    std::vector<std::unique_ptr<SRC>> stages;
    int engineRate = 44100;
    int hostRate = 44100;
    std::array<juce::AudioBuffer<float>, 4> stageBuffers;
    std::array<int, 6> stageFrames {};
};
