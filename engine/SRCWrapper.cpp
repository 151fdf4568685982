/*
 * A host block is either rendered in place or cut into chunks that are planned, rendered at the
 * engine rate into the work buffers and then converted. Planning comes first because the engine
 * frames needed depend on what the stages carry over from the previous chunk.
 */
#include "SRCWrapper.h"

#include "QNInstrument.h"

SRCWrapper::SRCWrapper (QNInstrument& inst, int hostRate) : src (std::make_unique<WavSRC> (hostRate)), instrument (&inst)
{
    isConverting = src->hostRate != src->engineRate;
    if (isConverting)
    {
        // Enough engine frames for any chunk: the lowest host rate needs the most.
        const int frames = (int) std::ceil ((double) blockSize * src->engineRate / src->hostRate) + 8;
        // A host rate of 8000 runs the engine at 48000, giving 1024 * 6 + 8 = 6152 frames; at
        // 192000 the 264 computed frames are raised to 1024.
        workBuffer0.assign ((size_t) std::max (frames, blockSize), 0.0f);
        workBuffer1.assign (workBuffer0.size(), 0.0f);
    }
}

void SRCWrapper::process (juce::AudioBuffer<float>& buffer, int numFrames)
{
    // Other channel counts leave the buffer untouched.
    const int channels = buffer.getNumChannels();
    if (channels != 1 && channels != 2)
        return;
    if (! isConverting)
    {
        float* channelPtrs[2] = { buffer.getWritePointer (0), channels > 1 ? buffer.getWritePointer (1) : nullptr };
        instrument->processAudio (channelPtrs, channels, numFrames);
        return;
    }
    // 2500 frames become chunks of 1024, 1024 and 452.
    for (int start = 0; start < numFrames; start += blockSize)
    {
        const int hostFrames = std::min (blockSize, numFrames - start);
        const int engineFrames = src->planChunk (hostFrames);
        if (channels == 1)
            processMono (buffer, start, engineFrames, hostFrames);
        else
            processStereo (buffer, start, engineFrames, hostFrames);
    }
}

int SRCWrapper::engineFramesFor (int numHostFrames) const
{
    if (! isConverting)
        return numHostFrames;
    int frames = numHostFrames;
    // Walks from the last stage back to the first, as each stage's input is the output of the one
    // before. The answer holds only until the next conversion changes the stages' state.
    for (auto it = src->stages.rbegin(); it != src->stages.rend(); ++it)
        frames = (*it)->getExpectedInputNumber (frames);
    return frames;
}

void SRCWrapper::render (juce::AudioBuffer<float>& buffer, int startSample, int engineFrames, int hostFrames, int channels)
{
    // The cap keeps the instrument from writing past the work buffers.
    engineFrames = std::min (engineFrames, (int) workBuffer0.size());
    float* work[2] = { workBuffer0.data(), workBuffer1.data() };
    instrument->processAudio (work, channels, engineFrames);
    float* host[2] = { buffer.getWritePointer (0, startSample),
                       channels > 1 ? buffer.getWritePointer (1, startSample) : nullptr };
    const float* in[2] = { work[0], work[1] };
    src->convert (in, channels, engineFrames, host, hostFrames);
}

void SRCWrapper::processMono (juce::AudioBuffer<float>& buffer, int startSample, int engineFrames, int hostFrames)
{
    render (buffer, startSample, engineFrames, hostFrames, 1);
}

void SRCWrapper::processStereo (juce::AudioBuffer<float>& buffer, int startSample, int engineFrames, int hostFrames)
{
    // Denormals count as zero until this method returns, through both rendering and conversion.
    const juce::ScopedNoDenormals noDenormals;
    render (buffer, startSample, engineFrames, hostFrames, 2);
}
