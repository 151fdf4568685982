// A full repaint of the widget gallery window (1250 x 580, every widget of the
// widget library under its skin) on the display, as the window system would
// ask for it: repaint() and then the peer's pending repaints (with the X
// server's completion events they wait for). Runs on one core.
// "msPerFrame" is the time of one repaint; "ratioTo60fps" divides it by the
// 16.7 ms of a frame at 60 frames per second (at most 1 keeps up).

#include "HeadlessDisplay.h"
#include "support/BenchHelpers.h"
#include "support/DisplayBenchMain.h"
#include "WidgetGallery.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
void galleryRepaint (benchmark::State& state)
{
    WidgetGallery gallery;
    gallery.addToDesktop (0);
    gallery.setVisible (true);
    auto* peer = gallery.getPeer();
    if (peer == nullptr)
    {
        state.SkipWithError ("no display");
        return;
    }
    // Let the window appear before timing.
    const auto settle = juce::Time::getMillisecondCounterHiRes() + 300.0;
    while (juce::Time::getMillisecondCounterHiRes() < settle)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    peer->performAnyPendingRepaintsNow();

    int painted = 0;
    struct Counter : juce::Component
    {
        explicit Counter (int& n) : count (n) { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics&) override { ++count; }
        int& count;
    } counter (painted);
    counter.setBounds (gallery.getLocalBounds());
    gallery.addAndMakeVisible (counter);

    double elapsed = 0.0;
    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        const int before = painted;
        gallery.repaint();
        // A shared-memory paint waits for the server's completion event of the
        // previous one, which arrives through the message queue.
        for (int tries = 0; painted == before && tries < 100000; ++tries)
        {
            peer->performAnyPendingRepaintsNow();
            if (painted == before)
                juce::dispatchNextMessageOnSystemQueue (true);
        }
        elapsed += juce::Time::getMillisecondCounterHiRes() - start;
    }
    gallery.removeChildComponent (&counter);
    gallery.removeFromDesktop();
    if (painted < (int) state.iterations())
        state.SkipWithError ("the window did not repaint every frame");
    reportAs (state, elapsed, "msPerFrame", "ratioTo60fps", 1000.0 / 60.0);
}
BENCHMARK (galleryRepaint)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace

int main (int argc, char** argv)
{
    pinToOneCore();
    return runBenchmarksOnDisplay (argc, argv, 0, nullptr, nullptr);
}
