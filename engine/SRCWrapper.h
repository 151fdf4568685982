#pragma once

#include "WavSRC.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

class QNInstrument;

/** Renders the instrument at the engine rate and converts to the host rate,
    chunk by chunk (at most blockSize host frames per chunk); without
    conversion the instrument renders straight into the host buffer.
    Built by prepareToPlay (all buffers allocated then); used on the audio
    thread without allocating. */
class SRCWrapper
{
public:
    /** Largest number of host frames converted in one go. */
    static constexpr int blockSize = 1024;

    SRCWrapper (QNInstrument& instrument, int hostRate);

    /** Renders a whole host block (1 or 2 channels) starting at frame 0. */
    void process (juce::AudioBuffer<float>& buffer, int numFrames);
    /** Renders engineFrames and writes hostFrames converted frames into channel 0. */
    void processMono (juce::AudioBuffer<float>& buffer, int startSample, int engineFrames, int hostFrames);
    /** Renders engineFrames and writes hostFrames converted frames into channels 0 and 1. */
    void processStereo (juce::AudioBuffer<float>& buffer, int startSample, int engineFrames, int hostFrames);
    /** Engine frames that numHostFrames host frames need now (nothing is stored). */
    int engineFramesFor (int numHostFrames) const;

    std::unique_ptr<WavSRC> src;
    QNInstrument* instrument = nullptr;
    std::vector<float> workBuffer0, workBuffer1;
    bool isConverting = false;

private:
    void render (juce::AudioBuffer<float>& buffer, int startSample, int engineFrames, int hostFrames, int channels);
};
