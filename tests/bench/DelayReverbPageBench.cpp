// The delay and reverb pages of the effects page in the plug-in's window, on
// the display, one core, the processor's first load over:
//   firstPaint   from the page's tab click (shown from the other of the two
//                pages, both built before: warm) to the end of the window's
//                first paint that drew the page, in software ("ratioTo50ms");
//   fullRepaint  the whole page with its controls painted again, in software
//                ("ratioTo8ms");
//   idle         the window left alone on the page for 10 s, its effect and
//                the rack on, OpenGL attached, no audio: the process's CPU
//                time over wall time ("ratioTo0.02") and the frames drawn
//                meanwhile ("framesPerSecond": none, on demand); the same
//                process without the window first (its processor's own
//                threads and ticks), and the window's share of the figure
//                ("windowRatioTo0.02");
//   picture      the reverb page's picture of a 4 s stereo response at
//                48 kHz (the user's response): from the request to the new
//                lines in place, that is the copy under the response lock and
//                the nine transforms on the page's worker, then the paths on
//                the message thread ("ratioTo50ms"). Stops with an error when
//                the analysis ran on the message thread.
// page:2 is the delay page, page:3 the reverb page.

#include "FXRadioButton.h"
#include "QNDelayUIV2.h"
#include "QNFXPanelV2.h"
#include "QNFxModuleV1.h"
#include "QNGParameterRowNames.h"
#include "QNProperty.h"
#include "QNReverbUIV2.h"
#include "QNReverbV1.h"
#include "support/BenchHelpers.h"
#include "support/DisplayBenchMain.h"
#include "support/EditorBenchWindow.h"
#include "support/PageBench.h"
#include "SettingsInstall.h"
#include "TempRoot.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace
{
/** The plug-in's window on the effects page, made once for every benchmark. */
struct Window : EditorBenchWindow
{
    Window()
    {
        clickTab (QNGEditorHeader::fxTab);
        settle();
        fx = dynamic_cast<FXPanelWrapped*> (window().getPages().getPage ("fx"));
        // Both pages built and shown once: the first paints are warm.
        for (int page : { FXPageHeader::delayPage, FXPageHeader::reverbPage })
            show (page);
    }

    QNFXPanelV1& frame() { return *fx->fxPanel; }
    juce::Component& page (int index) { return *frame().getPage (index); }
    QNDelayUIV1& delayPage() { return dynamic_cast<QNDelayUIV1&> (page (FXPageHeader::delayPage)); }
    QNReverbUIV1& reverbPage() { return dynamic_cast<QNReverbUIV1&> (page (FXPageHeader::reverbPage)); }
    FXPageHeader& headerOf (int index)
    {
        return index == FXPageHeader::delayPage ? *delayPage().header : *reverbPage().header;
    }

    void show (int index)
    {
        frame().actionListenerCallback (FXPageHeader::messageOf (index));
        settle();
    }

    FXPanelWrapped* fx = nullptr;
};

Window* made = nullptr;

Window& window()
{
    if (made == nullptr)
    {
        // Software pages for the paints; the idle figure attaches OpenGL itself.
        installSampleSettings (TempRoot::get().getChildFile ("none"), false, 16384);
        QNProperty::setKey ("info", "ORVO", "GLEnabled", "false");
        made = new Window();
    }
    return *made;
}

void firstPaint (benchmark::State& state)
{
    auto& w = window();
    const int shown = (int) state.range (0);
    const int other = shown == FXPageHeader::delayPage ? FXPageHeader::reverbPage : FXPageHeader::delayPage;
    double total = 0.0;
    for (auto _ : state)
    {
        w.show (other);
        // The tab of the shown page, on the other page's header.
        const double ms = w.timeToPaint (w.page (shown), [&] { w.headerOf (other).tab (shown).triggerClick(); });
        if (ms < 0.0 || w.frame().getCurrentPage() != shown)
            return state.SkipWithError ("the page never painted (no display?)");
        total += ms;
    }
    report (state, total, "ratioTo50ms", 50.0);
}

void fullRepaint (benchmark::State& state)
{
    auto& w = window();
    const int shown = (int) state.range (0);
    w.show (shown);
    auto& page = w.page (shown);
    // The page and every control on it, painted in software as the window
    // paints them (into an image of the page's size).
    paintLoop (state, page, "ratioTo8ms", 8.0);
}

/** The process's CPU seconds per second without the window, measured once. */
double withoutWindow()
{
    static const double figure = [] {
        delete made;
        made = nullptr;
        benchProcessor();
        runLoop (1000.0);
        return cpuPerSecond (10000.0);
    }();
    return figure;
}

void idle (benchmark::State& state)
{
    const double alone = withoutWindow();
    auto& w = window();
    auto& processor = benchProcessor();
    const int shown = (int) state.range (0);
    w.show (shown);
    for (const auto row : { QNGRow::fxBypassed, shown == FXPageHeader::delayPage ? QNGRow::fxDelayToggle : QNGRow::fxReverbToggle })
        processor.setParameterFromGUI (row, 1.0f, nullptr);
    processor.getController().processGuiUpdate();
    if (! startOpenGL (w.frame()))
        return state.SkipWithError ("no OpenGL context on the display");
    const auto figures = idleLoop (state, w.frame());
    w.frame().disableOpenGL();
    figures.report (state);
    reportWindowCost (state, figures.cpuPerSecond(), alone);
}

/** 4 s of a decaying stereo response at 48 kHz, made the reverb's user response and selected. */
void installLongResponse()
{
    constexpr double rate = 48000.0;
    juce::AudioBuffer<float> samples (2, (int) (4.0 * rate));
    juce::Random random (49);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < samples.getNumSamples(); ++i)
            samples.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * std::exp (-1.5f * (float) i / (float) rate));
    auto response = std::make_unique<QNIRData> (QNReverbV1::leadInLength);
    response->init (samples, rate);
    response->name = "4 s stereo";
    auto& processor = benchProcessor();
    processor.getParameterList().fxModule->reverb.installUserResponse (std::move (response));
    processor.setParameterFromGUI (QNGRow::fxReverbIRType, (float) QNReverbV1::userIndex, nullptr);
    processor.getController().processGuiUpdate();
}

void picture (benchmark::State& state)
{
    auto& w = window();
    installLongResponse();
    w.show (FXPageHeader::reverbPage);
    auto& page = w.reverbPage();
    if (benchProcessor().getParameterList().getParameter (QNGRow::fxReverbIRType) != (float) QNReverbV1::userIndex)
        return state.SkipWithError ("the user's response is not selected");
    double total = 0.0;
    for (auto _ : state)
    {
        const int received = page.picturesReceived();
        const auto start = now();
        page.onRoomSizeOrFreqRespChanged();
        for (int i = 0; i < 1000000 && page.picturesReceived() == received; ++i)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::yield();
        total += now() - start;
        if (page.picturesReceived() == received)
            return state.SkipWithError ("no picture came back");
        if (page.spectrum->analysis.ranOnMessageThread)
            return state.SkipWithError ("the analysis ran on the message thread");
        if (page.spectrum->analysis.sampleRate != 48000.0f)
            return state.SkipWithError ("the picture is not of the user's response");
    }
    report (state, total, "ratioTo50ms", 50.0);
}

BENCHMARK (firstPaint)->ArgName ("page")->Arg (2)->Arg (3)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (10);
BENCHMARK (fullRepaint)->ArgName ("page")->Arg (2)->Arg (3)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (30);
BENCHMARK (idle)->ArgName ("page")->Arg (2)->Arg (3)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);
BENCHMARK (picture)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (20);
} // namespace

int main (int argc, char** argv)
{
    // The figures are those of one core (the OpenGL renderer's and the page's worker threads included).
    return runBenchmarksOnDisplay (argc, argv, 60, pinToOneCore, [] {
        delete made;
        delete &benchProcessor();
    });
}
