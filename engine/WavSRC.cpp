/*
 * The constructor picks the engine rate and builds the stages in signal order. For each chunk,
 * planChunk works backwards from the host frames to size every stage, then convert runs forwards
 * using those stored sizes. The two calls must therefore be paired, with the same host frame count
 * and no other conversion in between.
 */
#include "WavSRC.h"

#include "GenericRateSRC.h"
#include "PolyphaseDecimator.h"
#include "SRCFilter.h"
#include "TwoXInterpolator.h"

const std::vector<float> WavSRC::coefficients2x_ { 0.1108f, 0.3651f, 0.6428f, 0.8853f };

bool WavSRC::isListedRate (int r) noexcept
{
    switch (r)
    {
        case 32000: case 44100: case 48000: case 64000: case 88200: case 96000: case 176400: case 192000:
            return true;
        default:
            return false;
    }
}

int WavSRC::engineRateFor (int r) noexcept
{
    switch (r)
    {
        case 44100: case 88200: case 176400:
            return 44100;
        case 32000: case 48000: case 64000: case 96000: case 192000:
            return 48000;
        default:
            // 22050 gives 44100, while 50000 gives 48000.
            return r % 11025 == 0 ? 44100 : 48000;
    }
}

WavSRC::WavSRC (int rate)
{
    // Clamping comes first, so the engine rate and the chain are both chosen from the clamped
    // rate.
    hostRate = juce::jlimit (8000, 384000, rate);
    engineRate = engineRateFor (hostRate);

    auto polyphase = [this] (int filterRate)
    {
        // The filter rate is twice the stage's input: 48000 doubles to 96000, and a third of that
        // is 32000. For 64000 the stage is fed 96000, hence 192000.
        return std::make_unique<PolyphaseDecimator> (2, 3, coefficients2x_,
                                                     std::make_shared<SRCFilter> ((double) filterRate, 18000.0));
    };
    switch (hostRate)
    {
        case 32000:
            stages.push_back (polyphase (96000));
            break;
        case 64000:
            stages.push_back (std::make_unique<TwoXInterpolator>());
            stages.push_back (polyphase (192000));
            break;
        case 88200:
        case 96000:
            stages.push_back (std::make_unique<TwoXInterpolator>());
            break;
        case 176400:
        case 192000:
            stages.push_back (std::make_unique<TwoXInterpolator>());
            stages.push_back (std::make_unique<TwoXInterpolator>());
            break;
        case 44100:
        case 48000:
            break;
        default:
            stages.push_back (std::make_unique<GenericRateSRC> ((double) engineRate, (double) hostRate));
            break;
    }
    for (auto& b : stageBuffers)
        b.setSize (2, maxStageFrames);
}

int WavSRC::planChunk (int hostFrames)
{
    const int n = (int) stages.size();
    // Without stages there is no stages[0] to ask below.
    if (n == 0)
        return hostFrames;
    // Entry i + 1 holds the output count of stage i. At 176400 with fresh stages, 1001 host frames
    // need 501 from the first stage, which needs 251 engine frames.
    stageFrames[(size_t) n] = hostFrames;
    for (int i = n - 1; i >= 1; --i)
        stageFrames[(size_t) i] = stages[(size_t) i]->getExpectedInputNumber (stageFrames[(size_t) i + 1]);
    return stages[0]->getExpectedInputNumber (stageFrames[1]);
}

void WavSRC::convert (const float** engine, int numChannels, int engineFrames, float** host, int hostFrames)
{
    const int n = (int) stages.size();
    const float* stageIn[2] = { engine[0], numChannels > 1 ? engine[1] : nullptr };
    // in points at stageIn, so refilling that array after a stage redirects the next stage's
    // input. With an empty chain nothing is written to host, so callers must bypass this method
    // then.
    const float** in = stageIn;
    int inFrames = engineFrames;
    for (int i = 0; i < n; ++i)
    {
        const bool last = i == n - 1;
        float* outPtrs[2] = { nullptr, nullptr };
        const int outFrames = last ? hostFrames : stageFrames[(size_t) i + 1];
        // Only the last stage writes to the host; stage i otherwise fills stageBuffers[i], so no
        // intermediate stage writes over its own input.
        for (int c = 0; c < numChannels; ++c)
            outPtrs[c] = last ? host[c] : stageBuffers[(size_t) i].getWritePointer (c);
        if (numChannels == 1)
            stages[(size_t) i]->interpolate (in[0], inFrames, outPtrs[0], outFrames);
        else
            stages[(size_t) i]->interpolate (in, inFrames, outPtrs, outFrames);
        if (! last)
        {
            stageIn[0] = stageBuffers[(size_t) i].getReadPointer (0);
            stageIn[1] = stageBuffers[(size_t) i].getReadPointer (1);
            inFrames = outFrames;
        }
    }
}
