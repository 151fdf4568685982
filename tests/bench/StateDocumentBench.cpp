// Save and load of a full plug-in state (every row, 24 chords, 8 strum
// patterns of 32 notes, a riff of 1,000 notes with bends) through the host's
// chunk, against JUCE's own parse and write of the same text as the baseline,
// and the same round trip through element trees.

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include "LocalAppInfo.h"
#include "PluginProcessor.h"
#include "QNGuardedXml.h"
#include "QNProperty.h"
#include "QNStateChunk.h"
#include "support/BenchHelpers.h"
#include "support/BenchRoot.h"
#include "SettingsInstall.h"
#include "TempRoot.h"

#include <array>
#include <cstdlib>
#include <memory>

namespace
{
/** Fills an instance with a full state, every row at `fraction` of its
    range; returns the number of riff notes. */
int fillFullState (OrvoAudioProcessor& p, float fraction = 0.3718291f)
{
    auto& list = p.getParameterList();
    for (auto i : QNGRows::all())
        if (auto* param = list.getParam (i))
            list.setParameter (i, param->min + (param->max - param->min) * fraction);

    for (auto& pattern : list.live().patterns)
    {
        pattern.notes.clear();
        for (int k = 0; k < 32; ++k)
            pattern.notes.push_back ({ 48 + k % 12, 100, k * 2, k * 2 + 1 });
    }

    auto& riff = list.live().riff;
    riff.measures = 64;
    int notes = 0;
    for (int lane = 0; lane < 6; ++lane)
        riff.noteLists[(size_t) lane].clear();
    for (int k = 0; notes < 1000; ++k)
        for (int lane = 0; lane < 6 && notes < 1000; ++lane, ++notes)
        {
            auto* note = riff.noteLists[(size_t) lane].add (new QNRiffNote());
            note->string = lane;
            note->fret = (k + lane) % 20;
            note->begin = k * 2;
            note->end = k * 2;
            note->velocity = 90;
            note->setBendType (1 + k % 3);
        }
    return notes;
}

int riffNotes (const QNRiff& riff)
{
    int n = 0;
    for (int lane = 0; lane < 6; ++lane)
        n += riff.noteLists[(size_t) lane].size();
    return n;
}

void BM_StateSaveAndLoad (benchmark::State& state)
{
    OrvoAudioProcessor source, target;
    const int notes = fillFullState (source);
    juce::MemoryBlock chunk;
    // The first load into the new target grows its delay storage; that load is
    // measured on its own below.
    source.getStateInformation (chunk);
    target.setStateInformation (chunk.getData(), (int) chunk.getSize());
    for (auto _ : state)
    {
        source.getStateInformation (chunk);
        target.setStateInformation (chunk.getData(), (int) chunk.getSize());
    }
    if (riffNotes (target.getParameterList().live().riff) != notes)
        state.SkipWithError ("the riff did not come back whole");
    state.counters["bytes"] = (double) chunk.getSize();
}
BENCHMARK (BM_StateSaveAndLoad)->Unit (benchmark::kMillisecond);

/** Loads of two full documents in turn, which differ in every row (the
    effects' settings included) and in the riff's frets: each load changes
    what the instance plays. */
void BM_StateLoadAlternating (benchmark::State& state)
{
    OrvoAudioProcessor first, second, target;
    const int notes = fillFullState (first);
    fillFullState (second, 0.6180339f);
    for (auto& lane : second.getParameterList().live().riff.noteLists)
        for (auto* note : lane)
            note->fret = (note->fret + 3) % 20;
    std::array<juce::MemoryBlock, 2> chunks;
    first.getStateInformation (chunks[0]);
    second.getStateInformation (chunks[1]);
    for (const auto& chunk : chunks)
        target.setStateInformation (chunk.getData(), (int) chunk.getSize());
    size_t k = 0;
    for (auto _ : state)
    {
        const auto& chunk = chunks[k++ % 2];
        target.setStateInformation (chunk.getData(), (int) chunk.getSize());
    }
    if (riffNotes (target.getParameterList().live().riff) != notes)
        state.SkipWithError ("the riff did not come back whole");
}
BENCHMARK (BM_StateLoadAlternating)->Unit (benchmark::kMillisecond);

/** The first load into a new instance (its construction not timed). */
void BM_StateLoadIntoNewInstance (benchmark::State& state)
{
    OrvoAudioProcessor source;
    fillFullState (source);
    juce::MemoryBlock chunk;
    source.getStateInformation (chunk);
    for (auto _ : state)
    {
        state.PauseTiming();
        auto target = std::make_unique<OrvoAudioProcessor>();
        state.ResumeTiming();
        target->setStateInformation (chunk.getData(), (int) chunk.getSize());
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
}
BENCHMARK (BM_StateLoadIntoNewInstance)->Unit (benchmark::kMillisecond)->Iterations (20);

/** The same round trip through element trees: the document built as a
    tree, written, parsed into a tree and applied from it. */
void BM_StateSaveAndLoadThroughTrees (benchmark::State& state)
{
    OrvoAudioProcessor source, target;
    const int notes = fillFullState (source);
    juce::MemoryBlock chunk;
    for (auto _ : state)
    {
        QNStateChunk::wrap (*source.getParameterList().saveState(), chunk);
        auto document = QNStateChunk::unwrap (chunk.getData(), (int) chunk.getSize());
        target.getParameterList().loadState (*document);
    }
    if (riffNotes (target.getParameterList().live().riff) != notes)
        state.SkipWithError ("the riff did not come back whole");
}
BENCHMARK (BM_StateSaveAndLoadThroughTrees)->Unit (benchmark::kMillisecond);

/** The baseline: JUCE writes the same document and parses its text again. */
void BM_JuceWriteAndParse (benchmark::State& state)
{
    OrvoAudioProcessor source;
    fillFullState (source);
    const auto document = source.getParameterList().saveState();
    for (auto _ : state)
    {
        juce::MemoryOutputStream out;
        document->writeTo (out, juce::XmlElement::TextFormat().singleLine());
        auto parsed = juce::XmlDocument::parse (out.toString());
        benchmark::DoNotOptimize (parsed.get());
    }
}
BENCHMARK (BM_JuceWriteAndParse)->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    return runBenchmarksInTemporaryRoot (argc, argv);
}
