// Opening the plug-in's window: from the host's createEditorIfNeeded() to the
// end of the first paint of the window on the display (through its peer), on
// one core, with the processor's first load already over. "warm" opens run
// after one open has filled the image and font caches; "cold" is the first
// open of the process, reported once.
// "msToFirstPaint" is the time of one open; "ratioTo150ms" divides it by the
// 150 ms budget (at most 1 meets it).

#include "PluginProcessor.h"
#include "support/BenchHelpers.h"
#include "support/DisplayBenchMain.h"
#include "support/EditorMaker.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
/** The host's window: notes when a paint of the whole window has ended. */
struct HostWindow : juce::Component
{
    void paintOverChildren (juce::Graphics&) override { painted = true; }
    bool painted = false;
};

OrvoAudioProcessor& processor()
{
    static auto* p = [] {
        auto* made = new OrvoAudioProcessor();
        made->waitForLoad();
        return made;
    }();
    return *p;
}

/** One open; the time to the end of the first paint in milliseconds, or a
    negative value when the window never painted. */
double openOnce()
{
    auto& p = processor();
    HostWindow window;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    installEditorMaker();
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
    window.setSize (editor->getWidth(), editor->getHeight());
    window.addAndMakeVisible (*editor);
    window.addToDesktop (0);
    window.setVisible (true);
    auto* peer = window.getPeer();
    for (int tries = 0; peer != nullptr && ! window.painted && tries < 200000; ++tries)
    {
        peer->performAnyPendingRepaintsNow();
        if (! window.painted && ! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (0);
    }
    const double ms = window.painted ? juce::Time::getMillisecondCounterHiRes() - start : -1.0;
    editor.reset();
    window.removeFromDesktop();
    return ms;
}

/** Times each iteration's opening to its first paint. */
void timeOpenings (benchmark::State& state)
{
    double total = 0.0;
    for (auto _ : state)
    {
        const double ms = openOnce();
        if (ms < 0.0)
        {
            state.SkipWithError ("the window never painted (no display?)");
            return;
        }
        total += ms;
    }
    reportAs (state, total, "msToFirstPaint", "ratioTo150ms", 150.0);
}

void editorOpenCold (benchmark::State& state) { timeOpenings (state); }

void editorOpenWarm (benchmark::State& state)
{
    openOnce(); // fills the caches
    timeOpenings (state);
}

BENCHMARK (editorOpenCold)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);
BENCHMARK (editorOpenWarm)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (10);
} // namespace

int main (int argc, char** argv)
{
    pinToOneCore();
    return runBenchmarksOnDisplay (argc, argv, 0, nullptr, [] { delete &processor(); });
}
