// Offline render of two seconds that hold a storm of note-ons (and their
// note-offs), at a range of notes per second up to 100,000: the time per
// render should grow linearly with the notes (the fitted complexity is
// printed as BigO), never with their square.

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include "ORVODatabaseGenerator.h"
#include "PluginProcessor.h"
#include "support/BenchRoot.h"
#include "SettingsInstall.h"
#include "TempRoot.h"

#include <cstdlib>

namespace
{
void BM_RenderNoteStorm (benchmark::State& state)
{
    const int notesPerSecond = (int) state.range (0);
    constexpr double rate = 44100.0;
    constexpr int block = 512, seconds = 2;
    const int total = (int) rate * seconds;
    const int notes = notesPerSecond * seconds;

    OrvoAudioProcessor p;
    p.waitForLoad();
    if (p.getLoadStatus() != "Success")
    {
        state.SkipWithError ("the sine database did not load");
        return;
    }
    p.setNonRealtime (true);
    p.prepareToPlay (rate, block);
    juce::AudioBuffer<float> buffer (2, block);

    for (auto _ : state)
    {
        int next = 0;
        for (int start = 0; start < total; start += block)
        {
            juce::MidiBuffer midi;
            // Note i starts at frame i * total / notes and ends 64 frames later.
            for (; next < notes && (int) ((int64_t) next * total / notes) < start + block; ++next)
            {
                const int frame = (int) ((int64_t) next * total / notes) - start;
                const int key = 45 + 12 * (next % 3);
                midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), frame);
                midi.addEvent (juce::MidiMessage::noteOff (1, key), std::min (frame + 64, block - 1));
            }
            buffer.clear();
            p.processBlock (buffer, midi);
        }
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    p.releaseResources();
    state.SetComplexityN (notesPerSecond);
    state.counters["notes"] = notes;
}
BENCHMARK (BM_RenderNoteStorm)
    ->RangeMultiplier (2)
    ->Range (12500, 100000)
    ->Unit (benchmark::kMillisecond)
    ->Iterations (1)
    ->Repetitions (3)
    ->ReportAggregatesOnly (true)
    ->Complexity();
} // namespace

int main (int argc, char** argv)
{
    return runBenchmarksInTemporaryRoot (argc, argv, [] {
        const auto samples = TempRoot::get().getChildFile ("samples");
        samples.createDirectory();
        ORVODatabaseGenerator::generateSines (samples, "ORVOBg", { 45, 57, 69, 76 }, 1.0);
        installSampleSettings (samples, false, 1024);
    });
}
