#include <gtest/gtest.h>

#include "CabinetBody.h"
#include "ConvolutionEngine.h"
#include "ImpulseResponseFile.h"
#include "ResponseConvolution.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <vector>

// The convolution the room and the reverb play through renders
// what JUCE's convolution rendered for them, to float rounding: the same
// responses (resampled and normalised the same way), the same crossfade to a
// newly loaded response, at any block sizes up to the prepared one.

namespace
{
/** Stereo noise, the same on every run. */
juce::AudioBuffer<float> noise (int frames, int seed)
{
    juce::AudioBuffer<float> x (2, frames);
    juce::Random random (seed);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
            x.setSample (c, i, random.nextFloat() - 0.5f);
    return x;
}

/** A room-like response: decaying noise, a different tail per channel. */
juce::AudioBuffer<float> decayingNoise (int frames, double rate, int seed)
{
    auto h = noise (frames, seed);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
            h.setSample (c, i, h.getSample (c, i) * (float) std::exp (-3.0 * i / rate));
    return h;
}

/** Error energy over signal energy, in dB. */
double errorDb (const juce::AudioBuffer<float>& ours, const juce::AudioBuffer<float>& reference)
{
    double error = 0.0, signal = 0.0;
    for (int c = 0; c < reference.getNumChannels(); ++c)
        for (int i = 0; i < reference.getNumSamples(); ++i)
        {
            const double d = (double) ours.getSample (c, i) - reference.getSample (c, i);
            error += d * d;
            signal += (double) reference.getSample (c, i) * reference.getSample (c, i);
        }
    return 10.0 * std::log10 (std::max (error, 1.0e-300) / signal);
}

/** Both convolutions side by side, fed the same blocks in place. */
struct Pair
{
    Pair (int headSize, double rate, int block)
        : ours (queue, headSize),
          juce (headSize > 0 ? juce::dsp::Convolution (juce::dsp::Convolution::NonUniform { headSize }, juceQueue)
                             : juce::dsp::Convolution (juce::dsp::Convolution::Latency { 0 }, juceQueue)),
          spec { rate, (juce::uint32) block, 2 }
    {
    }

    void loadFile (const void* data, size_t size)
    {
        ours.loadResponse (data, size);
        juce.loadImpulseResponse (data, size, juce::dsp::Convolution::Stereo::yes, juce::dsp::Convolution::Trim::no, 0,
                                  juce::dsp::Convolution::Normalise::yes);
    }

    void loadSamples (const juce::AudioBuffer<float>& response, double rate)
    {
        juce::AudioBuffer<float> copy (response);
        ASSERT_TRUE (ours.loadResponse (copy, rate));
        juce.loadImpulseResponse (juce::AudioBuffer<float> (response), rate, juce::dsp::Convolution::Stereo::yes,
                                  juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::yes);
    }

    void prepare()
    {
        ours.prepare (spec.sampleRate, (int) spec.maximumBlockSize);
        juce.prepare (spec);
    }

    /** Every load posted so far built, taken over at the next block. */
    void finishLoads()
    {
        queue.runPending();
        juce::dsp::Convolution probe (juce::dsp::Convolution::Latency { 0 }, juceQueue);
        probe.prepare ({ 48000.0, 16, 1 });
    }

    /** Renders x through both, in blocks of the sizes given in turn. */
    void render (const juce::AudioBuffer<float>& x, const std::vector<int>& sizes, juce::AudioBuffer<float>& outOurs,
                 juce::AudioBuffer<float>& outJuce, int at = 0)
    {
        for (int start = 0, k = 0; start < x.getNumSamples(); ++k)
        {
            const int n = std::min (sizes[(size_t) k % sizes.size()], x.getNumSamples() - start);
            float* a[2] = { outOurs.getWritePointer (0, at + start), outOurs.getWritePointer (1, at + start) };
            float* b[2] = { outJuce.getWritePointer (0, at + start), outJuce.getWritePointer (1, at + start) };
            for (int c = 0; c < 2; ++c)
            {
                std::copy (x.getReadPointer (c, start), x.getReadPointer (c, start) + n, a[c]);
                std::copy (x.getReadPointer (c, start), x.getReadPointer (c, start) + n, b[c]);
            }
            ours.process (a, a, 2, n);
            juce::dsp::AudioBlock<float> block (b, 2, (size_t) n);
            juce.process (juce::dsp::ProcessContextReplacing<float> (block));
            start += n;
        }
    }

    ConvolutionQueue queue;
    juce::dsp::ConvolutionMessageQueue juceQueue;
    ResponseConvolution ours;
    juce::dsp::Convolution juce;
    juce::dsp::ProcessSpec spec;
};
} // namespace

TEST (ResponseConvolution, RendersWhatJucesConvolutionRendersWithinMinus100Db)
{
    const auto& cabinet = CabinetBody::responseTable()[9];
    const auto other = decayingNoise (3 * 44100, 44100.0, 5);
    const struct
    {
        const char* name;
        int headSize;
        double rate;
        bool fromFile;
        std::vector<int> blocks;
    } cases[] = {
        { "cabinet, whole blocks", 0, 48000.0, true, { 512 } },
        { "cabinet, ragged blocks", 0, 44100.0, true, { 512, 300, 1, 211, 17, 512 } },
        { "room-like tail, whole blocks", 4096, 48000.0, false, { 512 } },
        { "room-like tail, ragged blocks", 4096, 44100.0, false, { 97, 512, 415, 3, 256 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Pair pair (c.headSize, c.rate, 512);
        if (c.fromFile)
            pair.loadFile (cabinet.data, (size_t) cabinet.size);
        else
            pair.loadSamples (other, 44100.0);
        pair.prepare();
        EXPECT_EQ (pair.ours.getCurrentIRSize(), pair.juce.getCurrentIRSize());

        const auto x = noise (4 * 48000, 11);
        juce::AudioBuffer<float> ours (2, x.getNumSamples()), reference (2, x.getNumSamples());
        pair.render (x, c.blocks, ours, reference);
        EXPECT_LT (errorDb (ours, reference), -100.0);
        EXPECT_GT (reference.getRMSLevel (0, 0, reference.getNumSamples()), 0.001f);
    }
}

// A mono signal in both channels shares the input transforms between them:
// every sample is still what each channel's response alone gives, while the
// channels are the same, after they part and once they are the same again.
TEST (ResponseConvolution, AStereoEngineEqualsEachChannelAloneWhetherTheChannelsAreTheSameOrNot)
{
    const auto h = decayingNoise (40000, 48000.0, 7);
    juce::AudioBuffer<float> left (1, h.getNumSamples()), right (1, h.getNumSamples());
    left.copyFrom (0, 0, h, 0, 0, h.getNumSamples());
    right.copyFrom (0, 0, h, 1, 0, h.getNumSamples());
    for (const std::vector<int>& blocks : { std::vector<int> { 256 }, std::vector<int> { 97, 256, 13, 256, 200 } })
    {
        SCOPED_TRACE (blocks.size());
        ConvolutionEngine both (h, 256, 2048), leftAlone (left, 256, 2048), rightAlone (right, 256, 2048);
        // The same, then apart for a while, then the same again.
        auto x = noise (60000, 3);
        x.copyFrom (1, 0, x, 0, 0, 20000);
        x.copyFrom (1, 27000, x, 0, 27000, 33000);
        juce::AudioBuffer<float> y (x), yl (1, x.getNumSamples()), yr (1, x.getNumSamples());
        for (int start = 0, k = 0; start < x.getNumSamples(); ++k)
        {
            const int n = std::min (blocks[(size_t) k % blocks.size()], x.getNumSamples() - start);
            float* io[2] = { y.getWritePointer (0, start), y.getWritePointer (1, start) };
            const float* l[1] = { x.getReadPointer (0, start) };
            const float* r[1] = { x.getReadPointer (1, start) };
            float* ol[1] = { yl.getWritePointer (0, start) };
            float* orr[1] = { yr.getWritePointer (0, start) };
            both.process (io, io, 2, n);
            leftAlone.process (l, ol, 1, n);
            rightAlone.process (r, orr, 1, n);
            start += n;
        }
        for (int i = 0; i < x.getNumSamples(); ++i)
        {
            ASSERT_EQ (y.getSample (0, i), yl.getSample (0, i)) << "left, sample " << i;
            ASSERT_EQ (y.getSample (1, i), yr.getSample (0, i)) << "right, sample " << i;
        }
    }
}

// A response loaded while playing is taken over at the next block with the
// same 50 ms crossfade, the new engine starting without history.
TEST (ResponseConvolution, ALoadedResponseCrossfadesAsJucesConvolutionDoes)
{
    const auto& table = CabinetBody::responseTable();
    Pair pair (0, 48000.0, 512);
    pair.loadFile (table[0].data, (size_t) table[0].size);
    pair.prepare();

    const auto x = noise (48000, 3);
    juce::AudioBuffer<float> ours (2, 3 * x.getNumSamples()), reference (2, 3 * x.getNumSamples());
    pair.render (x, { 512, 128 }, ours, reference);
    pair.loadFile (table[20].data, (size_t) table[20].size);
    pair.finishLoads();
    pair.render (x, { 256, 512, 100 }, ours, reference, x.getNumSamples());
    const auto room = decayingNoise (30000, 44100.0, 8);
    pair.loadSamples (room, 44100.0);
    pair.finishLoads();
    pair.render (x, { 512 }, ours, reference, 2 * x.getNumSamples());

    EXPECT_LT (errorDb (ours, reference), -100.0);
    EXPECT_EQ (pair.ours.getCurrentIRSize(), pair.juce.getCurrentIRSize());
}

TEST (ResponseConvolution, AResponseResampledInPiecesIsTheOneResampledInOnePass)
{
    // Up and down, over many pieces and a last short one: every sample as
    // JUCE's resampling source gives it for the whole response at once.
    for (const auto& [from, to] : { std::pair { 44100.0, 48000.0 }, std::pair { 96000.0, 44100.0 }, std::pair { 44100.0, 88200.0 } })
    {
        const auto response = decayingNoise (30011, from, 7);
        juce::AudioBuffer<float> original (response);
        juce::MemoryAudioSource memory (original, false);
        juce::ResamplingAudioSource onePass (&memory, false, 2);
        const int frames = juce::roundToInt (30011 / (from / to));
        onePass.setResamplingRatio (from / to);
        onePass.prepareToPlay (frames, from);
        juce::AudioBuffer<float> expected (2, frames);
        onePass.getNextAudioBlock ({ &expected, 0, frames });

        const auto pieces = ImpulseResponseFile::resample (response, from, to);
        ASSERT_EQ (pieces.getNumSamples(), frames) << from << " to " << to;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < frames; ++i)
                ASSERT_EQ (pieces.getSample (c, i), expected.getSample (c, i)) << from << " to " << to << ", channel " << c << ", sample " << i;
    }
}
