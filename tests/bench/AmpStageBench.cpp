// The amplifier stage and its convolutions at 48 kHz in 256-frame blocks.
// "realTime" is seconds of audio processed per second: the real-time factor.

#include "AmpCabinet.h"
#include "ConvolutionProcessor.h"
#include "QNDI.h"
#include "QNMicCab.h"
#include "QNRoomEffect.h"
#include "QNZuvazaAmpModule.h"
#include "support/ReferenceARSmooth.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <thread>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;

/** A fresh block of a tone for every call: processing in place must not feed
    the output back (its level would grow without bound). */
struct Signal
{
    std::vector<float> source, left, right;
    float* io[2];
    Signal() : source (block), left (block), right (block)
    {
        for (int i = 0; i < block; ++i)
            source[(size_t) i] = 0.3f * std::sin (0.05f * (float) i);
        io[0] = left.data();
        io[1] = right.data();
    }
    float* const* next()
    {
        std::copy (source.begin(), source.end(), left.begin());
        std::copy (source.begin(), source.end(), right.begin());
        return io;
    }
};

void report (benchmark::State& state)
{
    state.counters["realTime"] = benchmark::Counter ((double) state.iterations() * block / rate, benchmark::Counter::kIsRate);
}

/** Runs process on a fresh block of the signal an iteration and reports the
    real-time factor. */
template <typename Process>
void timeBlocks (benchmark::State& state, Signal& s, Process process)
{
    for (auto _ : state)
    {
        process (s.next());
        benchmark::DoNotOptimize (s.left.data());
    }
    report (state);
}

/** An effect that takes the convolution queue, at the rate, timed as timeBlocks
    does with process (effect, io). */
template <typename Effect, typename Process>
void timeQueuedEffect (benchmark::State& state, Process process)
{
    ConvolutionQueue queue;
    Effect effect (queue);
    effect.setSampleRate ((float) rate);
    Signal s;
    timeBlocks (state, s, [&] (float* const* io) { process (effect, io); });
}
} // namespace

/** The whole stage: direct, both microphones and room on, pass-through models. */
static void AmpStageAllChannels (benchmark::State& state)
{
    QNZuvazaAmpModule stage;
    stage.setSampleRate ((float) rate);
    stage.setEnabled (true);
    stage.directChannel->setChannelOn (true);
    stage.micChannel2->setChannelOn (true);
    stage.micChannel2->cabinet->setMicType (6);
    stage.roomChannel->setChannelOn (true);
    Signal s;
    for (int i = 0; i < 200; ++i)
        stage.process (block, s.next());
    juce::ScopedNoDenormals noDenormals;
    timeBlocks (state, s, [&] (float* const* io) { stage.process (block, io); });
}
BENCHMARK (AmpStageAllChannels);

/** One cabinet convolution: stereo, a 2205-frame response. */
static void CabinetConvolution (benchmark::State& state)
{
    timeQueuedEffect<AmpCabinet> (state, [] (AmpCabinet& cabinet, float* const* io) { cabinet.process (block, io); });
}
BENCHMARK (CabinetConvolution);

/** The same response through JUCE's general convolution engine (zero latency,
    512-frame engine blocks), which the cabinet first ran on: the ratio of the
    two is the cabinet's gain. */
static void CabinetConvolutionGeneralEngine (benchmark::State& state)
{
    juce::dsp::ConvolutionMessageQueue queue;
    juce::dsp::Convolution convolution (juce::dsp::Convolution::Latency { 0 }, queue);
    const auto& e = CabinetBody::responseTable()[1];
    convolution.loadImpulseResponse (e.data, (size_t) e.size, juce::dsp::Convolution::Stereo::yes,
                                     juce::dsp::Convolution::Trim::no, 0, juce::dsp::Convolution::Normalise::yes);
    convolution.prepare ({ rate, 512, 2 });
    Signal s;
    timeBlocks (state, s, [&] (float* const* io) {
        juce::dsp::AudioBlock<float> audio (io, 2, (size_t) block);
        convolution.process (juce::dsp::ProcessContextReplacing<float> (audio));
    });
}
BENCHMARK (CabinetConvolutionGeneralEngine);

/** The cabinet's convolution against the response convolution the room and
    the reverb play through (set up as a cabinet would be: the same response,
    512-frame largest block), on the same tone in host blocks of the given
    size: 4,096 frames a run. */
namespace
{
constexpr int chunkedFrames = 4096;

struct ChunkedSignal
{
    std::vector<float> source, left, right;
    float* io[2];
    ChunkedSignal() : source (chunkedFrames), left (chunkedFrames), right (chunkedFrames)
    {
        for (int i = 0; i < chunkedFrames; ++i)
            source[(size_t) i] = 0.3f * std::sin (0.05f * (float) i) + 0.1f * std::sin (0.31f * (float) i);
        io[0] = left.data();
        io[1] = right.data();
    }
    void refill()
    {
        std::copy (source.begin(), source.end(), left.begin());
        std::copy (source.begin(), source.end(), right.begin());
    }
};

template <typename Block>
void runChunked (benchmark::State& state, Block& convolution)
{
    const int chunk = (int) state.range (0);
    ChunkedSignal s;
    for (auto _ : state)
    {
        s.refill();
        for (int done = 0; done < chunkedFrames; done += chunk)
        {
            float* io[2] = { s.io[0] + done, s.io[1] + done };
            convolution.process (chunk, io);
        }
        benchmark::DoNotOptimize (s.left.data());
    }
    state.counters["realTime"] =
        benchmark::Counter ((double) state.iterations() * chunkedFrames / rate, benchmark::Counter::kIsRate);
}
} // namespace

static void CabinetEngineCabinetConvolver (benchmark::State& state)
{
    ConvolutionQueue queue;
    AmpCabinet cabinet (queue);
    cabinet.setSampleRate ((float) rate);
    runChunked (state, cabinet);
}
BENCHMARK (CabinetEngineCabinetConvolver)->Arg (64)->Arg (256)->Arg (512);

static void CabinetEngineResponseConvolution (benchmark::State& state)
{
    ConvolutionQueue queue;
    ConvolutionProcessor convolution (queue);
    const auto& e = CabinetBody::responseTable()[1];
    convolution.responseData = e.data;
    convolution.responseSize = e.size;
    convolution.prepare ({ rate, (juce::uint32) state.range (1), 2 });
    runChunked (state, convolution);
}
/** Host block, then the largest block prepared (512 as the cabinet does, or the host block: its best partition). */
BENCHMARK (CabinetEngineResponseConvolution)->Args ({ 64, 512 })->Args ({ 256, 512 })->Args ({ 512, 512 })
    ->Args ({ 64, 64 })->Args ({ 256, 256 });

/** Preparing every cabinet response for a rate (what the responses an instance's
    cabinets choose cost, each the first time; the other cabinets share the result). */
static void CabinetResponsesPrepared (benchmark::State& state)
{
    const auto& table = CabinetBody::responseTable();
    const double at = state.range (0);
    for (auto _ : state)
    {
        auto bank = CabinetResponseBank::forRate (table.data(), CabinetBody::numResponses, at);
        for (int i = 0; i < bank->size(); ++i)
            benchmark::DoNotOptimize (&bank->prepareEntry (i));
    }
}
BENCHMARK (CabinetResponsesPrepared)->Arg (44100)->Arg (48000)->Unit (benchmark::kMillisecond);

/** The room convolution: stereo, a 22050-frame response. */
static void RoomConvolution (benchmark::State& state)
{
    timeQueuedEffect<QNRoomEffect> (state, [] (QNRoomEffect& room, float* const* io) { room.doProcess (block, io); });
}
BENCHMARK (RoomConvolution);

/** The tweed head's smoothed clipper on a stereo block at four times 48 kHz
    (its oversampled rate): the chunked form, and the per-sample form it
    replaced as the baseline, in one run. */
template <typename Clipper>
static void TweedClipper (benchmark::State& state)
{
    constexpr int oversampled = 4 * block;
    Clipper clipper (-3.0f, 0.1f, 0.2f, 15000.0f);
    clipper.setSampleRate ((float) (4 * rate));
    std::vector<float> source ((size_t) oversampled), left ((size_t) oversampled), right ((size_t) oversampled);
    for (int i = 0; i < oversampled; ++i)
        source[(size_t) i] = 0.5f * std::sin (0.0125f * (float) i);
    float* io[2] { left.data(), right.data() };
    juce::ScopedNoDenormals noDenormals;
    for (auto _ : state)
    {
        std::copy (source.begin(), source.end(), left.begin());
        std::copy (source.begin(), source.end(), right.begin());
        clipper.process (oversampled, io);
        benchmark::DoNotOptimize (left.data());
    }
    report (state);
}
BENCHMARK (TweedClipper<ReferenceARSmooth>)->Name ("TweedClipperBaseline");
BENCHMARK (TweedClipper<CMModelARSmooth>)->Name ("TweedClipper");

BENCHMARK_MAIN();
