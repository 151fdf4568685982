// The effects page of the plug-in's window, on the display, one core:
//   dragStep          one drag step of an equaliser band with all eight bands
//                     active: three row writes, the band's 500-point response,
//                     the summed curve and area, the paths ("ratioTo0.5ms");
//   firstPaint        from a page tab's click (the page switch it sends) to the
//                     end of the window's paint of the page, warm, in software
//                     ("ratioTo50ms");
//   fullRepaint       the whole page with its controls painted again, in
//                     software ("ratioTo8ms");
//   idle              the window left alone on the page for 10 s, its effect
//                     and the rack on, OpenGL attached, no audio: the process's
//                     CPU time over wall time ("ratioTo0.02"), and the frames
//                     drawn meanwhile ("framesPerSecond": none, on demand).
//                     bench_EditorIdleBench gives the window's own share on
//                     the main page.
//   playing           the window on a page for 10 s, its effect and the rack
//                     on, OpenGL attached, while an audio thread plays strummed
//                     chords of a sine database in real time (512-frame
//                     blocks): the processor time of everything but the audio
//                     thread over wall time ("editorCpuSecondsPerSecond",
//                     "ratioTo0.25"), the frames drawn ("framesPerSecond") and
//                     the loudest sample played ("outputPeak": sound reached
//                     the rack).
// page:0 is the compressor, page:1 the equaliser (idle and playing: page:2
// the delay, page:3 the reverb too).

#include "FXRadioButton.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "QNCompUIV2.h"
#include "QNEQUIV2.h"
#include "QNFXPanelV2.h"
#include "QNGParameterRowNames.h"
#include "QNProperty.h"
#include "support/BenchHelpers.h"
#include "support/DisplayBenchMain.h"
#include "support/EditorMaker.h"
#include "support/PageBench.h"
#include "ORVODatabaseGenerator.h"
#include "SettingsInstall.h"
#include "TempRoot.h"
#include "support/ThreadCpuTime.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
/** The host's window: notes when a paint has ended. */
struct HostWindow : juce::Component
{
    void paintOverChildren (juce::Graphics&) override { painted = true; }
    bool painted = false;
};

/** Opens the processor's window in the host window, on the effects page. */
FXPanelWrapped* showOnEffectsPage (OrvoAudioProcessor& processor, std::unique_ptr<juce::AudioProcessorEditor>& editor,
                                   HostWindow& window)
{
    editor.reset (processor.createEditorIfNeeded());
    window.setSize (editor->getWidth(), editor->getHeight());
    window.addAndMakeVisible (*editor);
    window.addToDesktop (0);
    window.setVisible (true);
    auto& pages = dynamic_cast<OrvoAudioProcessorEditor&> (*editor).getPages();
    pages.show ("fx");
    return dynamic_cast<FXPanelWrapped*> (pages.getPage ("fx"));
}

/** A processor and its window on the effects page, on the display. */
struct Rig
{
    Rig()
    {
        processor.waitForLoad();
        // Software pages for the paints; the idle figure attaches OpenGL itself.
        installSampleSettings (TempRoot::get().getChildFile ("none"), false, 16384);
        QNProperty::setKey ("info", "ORVO", "GLEnabled", "false");
        processor.getParameterList().userSettings().animationsOff = true;
        installEditorMaker();
        fx = showOnEffectsPage (processor, editor, window);
        paintNow();
    }
    ~Rig()
    {
        editor.reset();
        window.removeFromDesktop();
    }

    QNFXPanelV1& frame() { return *fx->fxPanel; }
    juce::Component& page (int index) { return *frame().getPage (index); }

    /** Paints what is pending; false when nothing painted. */
    bool paintNow()
    {
        window.painted = false;
        if (auto* peer = window.getPeer())
            peer->performAnyPendingRepaintsNow();
        return window.painted;
    }

    OrvoAudioProcessor processor;
    HostWindow window;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    FXPanelWrapped* fx = nullptr;
};

Rig& rig()
{
    static auto* made = new Rig();
    return *made;
}

void dragStep (benchmark::State& state)
{
    auto& r = rig();
    r.frame().actionListenerCallback ("EnableEQ");
    auto& eq = dynamic_cast<QNEQUIV1&> (r.page (FXPageHeader::equaliserPage));
    const float frequencies[8] = { 60.0f, 150.0f, 400.0f, 1000.0f, 2000.0f, 4000.0f, 7000.0f, 15000.0f };
    for (int b = 0; b < 8; ++b)
    {
        r.processor.setParameterFromGUI (QNGRow::fxEqFreq1 + b, frequencies[b], nullptr);
        r.processor.setParameterFromGUI (QNGRow::fxEqGain1 + b, b % 2 == 0 ? 4.0f : -4.0f, nullptr);
        r.processor.setParameterFromGUI (QNGRow::fxEqFilterType1 + b, (float) (b == 0 ? 0 : (b == 7 ? 4 : 2)), nullptr);
        r.processor.setParameterFromGUI (QNGRow::fxEqEnabled1 + b, 1.0f, nullptr);
        r.processor.setParameterFromGUI (QNGRow::fxEqActivated1 + b, 1.0f, nullptr);
    }
    eq.update();
    auto& panel = *eq.controlPanel;
    auto event = [&] (juce::Point<float> p, juce::Point<float> down) {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &panel,
                                 &panel, juce::Time(), down, juce::Time(), 1, p != down);
    };
    const juce::Point<float> press ((float) panel.bandPoints[3].x, (float) panel.bandPoints[3].y);
    panel.mouseDown (event (press, press));
    int step = 0;
    double total = 0.0;
    for (auto _ : state)
    {
        const float dy = (float) ((step++ % 40) - 20); // never the same offset twice in a row
        const auto to = press + juce::Point<float> (0.5f * dy, dy);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        panel.mouseDrag (event (to, press));
        total += juce::Time::getMillisecondCounterHiRes() - start;
    }
    panel.mouseUp (event (press, press));
    reportAs (state, total, "msPerStep", "ratioTo0.5ms", 0.5);
}

void firstPaint (benchmark::State& state)
{
    auto& r = rig();
    const int shown = (int) state.range (0), other = 1 - shown;
    auto& header = shown == 0 ? *dynamic_cast<QNEQUIV1&> (r.page (1)).header : *dynamic_cast<QNCompUIV1&> (r.page (0)).header;
    auto& back = other == 0 ? *dynamic_cast<QNEQUIV1&> (r.page (1)).header : *dynamic_cast<QNCompUIV1&> (r.page (0)).header;
    double total = 0.0;
    for (auto _ : state)
    {
        // From the other page, warm: both have been shown before.
        r.frame().actionListenerCallback (FXPageHeader::messageOf (other));
        r.paintNow();
        juce::ignoreUnused (back);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        header.tab (shown).triggerClick();
        bool painted = false;
        for (int i = 0; i < 100000 && ! painted; ++i)
        {
            juce::dispatchNextMessageOnSystemQueue (true);
            painted = r.frame().getCurrentPage() == shown && r.paintNow();
        }
        total += juce::Time::getMillisecondCounterHiRes() - start;
    }
    reportAs (state, total, "msToFirstPaint", "ratioTo50ms", 50.0);
}

void fullRepaint (benchmark::State& state)
{
    auto& r = rig();
    const int shown = (int) state.range (0);
    r.frame().actionListenerCallback (FXPageHeader::messageOf (shown));
    auto& page = r.page (shown);
    // The page and every control on it, painted in software as the window
    // paints them (into an image of the page's size; the transfer to the
    // display is the window's, not the page's).
    paintLoop (state, page, "ratioTo8ms", 8.0, "msPerRepaint");
}

void idle (benchmark::State& state)
{
    auto& r = rig();
    const int shown = (int) state.range (0);
    r.frame().actionListenerCallback (FXPageHeader::messageOf (shown));
    static constexpr QNGRow toggles[] = { QNGRow::fxCompToggle, QNGRow::fxEqToggle, QNGRow::fxDelayToggle, QNGRow::fxReverbToggle };
    r.processor.setParameterFromGUI (toggles[shown], 1.0f, nullptr);
    r.processor.getController().processGuiUpdate();
    if (! startOpenGL (r.frame()))
        return state.SkipWithError ("no OpenGL context on the display");
    const auto figures = idleLoop (state, r.frame());
    r.frame().disableOpenGL();
    figures.report (state);
}

/** A processor that plays a sine database, and its window, on the display. */
struct PlayingRig
{
    static constexpr int blockFrames = 512;
    static constexpr double rate = 48000.0;

    PlayingRig()
    {
        const auto folder = TempRoot::get().getChildFile ("playing-sines");
        folder.createDirectory();
        std::vector<int> notes;
        for (int n = 40; n <= 76; ++n)
            notes.push_back (n);
        ORVODatabaseGenerator::generateSines (folder, "ORVOBg", notes, 4.0);
        installSampleSettings (folder, false, 16384);
        QNProperty::setKey ("info", "ORVO", "GLEnabled", "false");
        processor = std::make_unique<OrvoAudioProcessor>();
        processor->waitForLoad();
        processor->getParameterList().userSettings().animationsOff = true;
        processor->setPlayConfigDetails (0, 2, rate, blockFrames);
        processor->prepareToPlay (rate, blockFrames);
        installEditorMaker();
        fx = showOnEffectsPage (*processor, editor, window);
    }
    ~PlayingRig()
    {
        stopAudio();
        editor.reset();
        window.removeFromDesktop();
        processor->releaseResources();
    }

    /** Plays in real time on a thread of its own: a six-note chord struck
        every second, held for half of it. */
    void startAudio()
    {
        stopping = false;
        audio = std::thread ([this] {
            juce::AudioBuffer<float> buffer (2, blockFrames);
            const auto blockTime = std::chrono::duration<double> (blockFrames / rate);
            const int blocksPerChord = (int) (rate / blockFrames);
            auto due = std::chrono::steady_clock::now();
            const double cpu0 = threadCpuSeconds();
            for (int n = 0; ! stopping.load(); ++n)
            {
                juce::MidiBuffer midi;
                const int notes[] = { 40, 47, 52, 56, 59, 64 };
                if (n % blocksPerChord == 0)
                    for (int k : notes)
                        midi.addEvent (juce::MidiMessage::noteOn (1, k, (juce::uint8) 100), 0);
                if (n % blocksPerChord == blocksPerChord / 2)
                    for (int k : notes)
                        midi.addEvent (juce::MidiMessage::noteOff (1, k), 0);
                buffer.clear();
                {
                    const juce::ScopedLock sl (processor->getCallbackLock());
                    processor->processBlock (buffer, midi);
                }
                const float peak = buffer.getMagnitude (0, blockFrames);
                if (peak > loudest.load())
                    loudest = peak;
                audioCpu = threadCpuSeconds() - cpu0;
                due += std::chrono::duration_cast<std::chrono::steady_clock::duration> (blockTime);
                std::this_thread::sleep_until (due);
            }
        });
    }
    void stopAudio()
    {
        stopping = true;
        if (audio.joinable())
            audio.join();
    }

    QNFXPanelV1& frame() { return *fx->fxPanel; }

    HostWindow window;
    std::unique_ptr<OrvoAudioProcessor> processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    FXPanelWrapped* fx = nullptr;
    std::thread audio;
    std::atomic<bool> stopping { false };
    std::atomic<float> loudest { 0.0f };
    std::atomic<double> audioCpu { 0.0 };
};

PlayingRig* playingRig = nullptr;

void playing (benchmark::State& state)
{
    if (playingRig == nullptr)
        playingRig = new PlayingRig();
    auto& r = *playingRig;
    if (r.fx == nullptr)
        return state.SkipWithError ("the effects page did not open");
    const int shown = (int) state.range (0);
    static constexpr QNGRow toggles[] = { QNGRow::fxCompToggle, QNGRow::fxEqToggle, QNGRow::fxDelayToggle, QNGRow::fxReverbToggle };
    r.frame().actionListenerCallback (FXPageHeader::messageOf (shown));
    for (const auto row : { QNGRow::fxBypassed, toggles[shown] })
        r.processor->setParameterFromGUI (row, 1.0f, nullptr);
    r.processor->getController().processGuiUpdate();
    if (! r.frame().hasContext() && ! startOpenGL (r.frame()))
        return state.SkipWithError ("no OpenGL context on the display");
    r.loudest = 0.0f;
    r.startAudio();
    runLoop (1000.0);
    double cpu = 0.0, audioCpu = 0.0, wall = 0.0;
    int frames = 0;
    for (auto _ : state)
    {
        const double c0 = processCpuSeconds(), a0 = r.audioCpu.load(), t0 = now();
        const int f0 = r.frame().framesDrawn.load();
        runLoop (10000.0);
        wall += (now() - t0) / 1000.0;
        cpu += processCpuSeconds() - c0;
        audioCpu += r.audioCpu.load() - a0;
        frames += r.frame().framesDrawn.load() - f0;
    }
    r.stopAudio();
    for (const auto row : { QNGRow::fxBypassed, toggles[shown] })
        r.processor->setParameterFromGUI (row, 0.0f, nullptr);
    r.processor->getController().processGuiUpdate();
    wall = juce::jmax (1.0e-9, wall);
    state.counters["editorCpuSecondsPerSecond"] = (cpu - audioCpu) / wall;
    state.counters["ratioTo0.25"] = (cpu - audioCpu) / wall / 0.25;
    state.counters["audioCpuSecondsPerSecond"] = audioCpu / wall;
    state.counters["framesPerSecond"] = frames / wall;
    state.counters["outputPeak"] = r.loudest.load();
}

BENCHMARK (dragStep)->Unit (benchmark::kMillisecond)->Iterations (400);
BENCHMARK (firstPaint)->ArgName ("page")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (10);
BENCHMARK (fullRepaint)->ArgName ("page")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (30);
BENCHMARK (idle)->ArgName ("page")->Arg (0)->Arg (1)->Arg (2)->Arg (3)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);
BENCHMARK (playing)->ArgName ("page")->Arg (0)->Arg (1)->Arg (2)->Arg (3)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);
} // namespace

int main (int argc, char** argv)
{
    // The figures are those of one core (the OpenGL renderer's threads included).
    return runBenchmarksOnDisplay (argc, argv, 60, pinToOneCore, [] {
        delete playingRig;
        delete &rig();
    });
}
