// One OpenGL frame of a page host as the effects page has it: a 1248 x 288
// host with its background and three pages, each with its own background
// picture (blended over the host's) and a small piece of live content. The
// time runs on the render thread from the start of the host's render callback
// to the end of glFinish, so it is the frame's drawing, not the wait for the
// next swap. Needs a display (tools/bench.sh gives it a virtual one); on Xvfb
// the context is Mesa's software renderer: run it once more with
// LP_NUM_THREADS=1 for the figure on a single rasteriser thread.
// "msPerFrame" is the mean frame; "ratioTo4ms" divides it by 4 ms;
// "cpuMsPerFrame" (effectsPageFrame) the processor time the render thread
// and the rasteriser threads spent on a frame (every frame drawn while the
// frames are timed, those the page asked for itself too), which a loaded
// machine inflates less than the wall time.
// multisampling:1 is the host as it is set up (4 samples per pixel);
// multisampling:0 switches that off, to show its share of the frame.
// effectsPageFrame is the effects page itself: the real compressor (page:0),
// equaliser (page:1) and delay (page:2) pages in their frame, histories,
// spectra and level fans full, one frame of the page shown (its background,
// then its live layers).
// Every timed frame must draw the page's live layers ("framesWithLiveLayers").
// ORVO_FRAME_DUMP=PREFIX writes the last timed frame of each page, read back
// before the window's controls are drawn over it, as PREFIX-pageN.png and
// .raw (rows top-down, 32-bit BGRA): two builds draw the same picture when
// their .raw files are equal.
// draw:0 is the host's own frame (the composed pictures copied once, then the
// live content); the others split it up, in the same run:
//   draw:1 every picture drawn every frame, then the live content (the frame
//          before the pictures were composed);
//   draw:2 the live content alone;
//   draw:3 nothing but glFinish (the fixed cost of a frame).

#include "HeadlessDisplay.h"
#include "GLSubComponent.h"
#include "OpenGLComponent.h"
#include "PluginProcessor.h"
#include "QNCompUIV2.h"
#include "QNDelayUIV2.h"
#include "QNEQUIV2.h"
#include "QNFXPanelV2.h"
#include "QNImageControl.h"
#include "support/DisplayBenchMain.h"
#include "TempRoot.h"

#include <BinaryDataCommon.h>

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

using namespace juce::gl;

namespace
{
constexpr int hostWidth = 1248;
constexpr int hostHeight = 288;

/** A picture with depth: a vertical gradient, a frame and a few panels. */
juce::Image picture (juce::Colour base, bool transparentMiddle, int seed)
{
    juce::Image image (juce::Image::ARGB, hostWidth, hostHeight, true);
    juce::Graphics g (image);
    if (! transparentMiddle)
    {
        g.setGradientFill (juce::ColourGradient (base.brighter (0.3f), 0.0f, 0.0f, base.darker (0.5f), 0.0f, (float) hostHeight, false));
        g.fillAll();
    }
    for (int i = 0; i < 4; ++i)
    {
        const auto r = juce::Rectangle<float> (20.0f + (float) (i * 300 + seed * 17), 30.0f, 260.0f, 220.0f);
        g.setColour (base.withAlpha (0.8f));
        g.fillRoundedRectangle (r, 8.0f);
        g.setColour (juce::Colours::white.withAlpha (0.4f));
        g.drawRoundedRectangle (r, 8.0f, 2.0f);
    }
    return image;
}

/** A page whose live content is a small moving rectangle, as a stand-in for a curve display. */
struct StubPage : GLSubComponent
{
    StubPage (juce::OpenGLContext& context, juce::Image background, int place)
        : GLSubComponent (context, std::move (background)), slot (place)
    {
    }

    void renderOverBackground (float scale) override
    {
        const int x = (int) ((float) (40 + slot * 400 + (frame++ % 100)) * scale);
        glEnable (GL_SCISSOR_TEST);
        glScissor (x, (int) (60.0f * scale), (int) (120.0f * scale), (int) (80.0f * scale));
        glClearColor (0.1f, 0.8f, 0.4f, 1.0f);
        glClear (GL_COLOR_BUFFER_BIT);
        glDisable (GL_SCISSOR_TEST);
    }

    int slot = 0;
    int frame = 0;
};

enum Draw
{
    hostFrame,
    everyPictureEveryFrame,
    liveContentOnly,
    nothing
};

/** The host timing each frame to glFinish; the message thread waits for frames. */
struct TimedHost : OpenGLComponent
{
    TimedHost (bool multisampling, Draw drawToUse)
        : OpenGLComponent (picture (juce::Colour (0xff303034), false, 0)), draw (drawToUse)
    {
        if (! multisampling)
        {
            openGLContext.setMultisamplingEnabled (false);
            openGLContext.setPixelFormat (juce::OpenGLPixelFormat (8, 8, 0, 0));
        }
        setSize (hostWidth, hostHeight);
        for (int i = 0; i < 3; ++i)
        {
            pagesOwned.add (new StubPage (openGLContext, picture (juce::Colour (0xff205080).withRotatedHue (0.2f * (float) i), true, i), i));
            addSubComponent (pagesOwned.getLast());
        }
    }
    ~TimedHost() override { disableOpenGL(); }

    void renderOpenGL() override
    {
        const auto start = std::chrono::steady_clock::now();
        if (draw == hostFrame)
            OpenGLComponent::renderOpenGL();
        else
            drawPart();
        glFinish();
        lastFrameSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        ++frames;
        frameDone.signal();
    }

    /** Waits for a frame begun after the call; its time, or a negative time on a timeout. */
    double nextFrame()
    {
        const int seen = frames.load();
        frameDone.reset();
        const auto end = juce::Time::getMillisecondCounterHiRes() + 10000.0;
        while (frames.load() <= seen + 1)
        {
            if (juce::Time::getMillisecondCounterHiRes() > end)
                return -1.0;
            frameDone.wait (5);
            frameDone.reset();
            juce::dispatchNextMessageOnSystemQueue (true);
        }
        return lastFrameSeconds.load();
    }

    void drawPart()
    {
        GLint viewport[4] {};
        glGetIntegerv (GL_VIEWPORT, viewport);
        pixelSize = { viewport[2], viewport[3] };
        renderScale = (double) viewport[2] / (double) getWidth();
        if (draw == everyPictureEveryFrame)
            drawPictures();
        if (draw != nothing)
            for (auto* p : pages)
                p->renderOverBackground ((float) renderScale);
    }

    const Draw draw;
    juce::OwnedArray<StubPage> pagesOwned;
    std::atomic<int> frames { 0 };
    std::atomic<double> lastFrameSeconds { 0.0 };
    juce::WaitableEvent frameDone;
};

void openGLFrame (benchmark::State& state)
{
    TimedHost host (state.range (0) != 0, (Draw) state.range (1));
    host.addToDesktop (0);
    host.setVisible (true);
    if (host.getPeer() == nullptr)
    {
        state.SkipWithError ("no display");
        return;
    }
    host.enableOpenGL();
    for (int i = 0; i < 5; ++i) // the context comes up and uploads the pictures
        if (host.nextFrame() < 0.0)
        {
            state.SkipWithError ("no OpenGL frame within 10 s");
            host.removeFromDesktop();
            return;
        }

    double total = 0.0;
    for (auto _ : state)
    {
        const double seconds = host.nextFrame();
        if (seconds < 0.0)
        {
            state.SkipWithError ("a frame timed out");
            break;
        }
        state.SetIterationTime (seconds);
        total += seconds;
    }
    host.disableOpenGL();
    host.removeFromDesktop();
    const double ms = total * 1000.0 / (double) std::max<benchmark::IterationCount> (1, state.iterations());
    state.counters["msPerFrame"] = ms;
    state.counters["ratioTo4ms"] = ms / 4.0;
    const char* threads = std::getenv ("LP_NUM_THREADS");
    state.SetLabel (threads != nullptr && *threads != 0 ? std::string ("LP_NUM_THREADS=") + threads : std::string ("renderer threads by default"));
}
BENCHMARK (openGLFrame)
    ->ArgNames ({ "multisampling", "draw" })
    ->ArgsProduct ({ { 1, 0 }, { hostFrame, everyPictureEveryFrame, liveContentOnly, nothing } })
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond)
    ->Iterations (200);
/** The processor time the renderer's threads have run so far: the calling
    thread and the software renderer's rasteriser threads (named "llvmpipe-N"),
    from the scheduler's figures. Under load a frame's wall time also counts
    the waits for a core; this does not. */
double rendererSeconds()
{
    auto runTime = [] (const juce::File& task) {
        return task.getChildFile ("schedstat").loadFileAsString().upToFirstOccurrenceOf (" ", false, false).getLargeIntValue();
    };
    juce::int64 ns = runTime (juce::File ("/proc/thread-self"));
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        if (task.getChildFile ("comm").loadFileAsString().startsWith ("llvmpipe"))
            ns += runTime (task);
    return 1.0e-9 * (double) ns;
}

/** The effects page frame, timing its frames from the start of its render
    callback to glFinish. Frames are asked for one at a time (the page draws
    on demand). */
struct TimedEffectsFrame : QNFXPanelV1
{
    TimedEffectsFrame (OrvoAudioProcessor& p, juce::Image& image)
        : QNFXPanelV1 (&p, &p.getParameterList(), image)
    {
    }
    ~TimedEffectsFrame() override { disableOpenGL(); }

    void renderOpenGL() override
    {
        const double cpuStart = rendererSeconds();
        const auto start = std::chrono::steady_clock::now();
        QNFXPanelV1::renderOpenGL();
        glFinish();
        lastFrameSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        cpuSeconds = cpuSeconds.load() + rendererSeconds() - cpuStart;
        if (std::getenv ("ORVO_FRAME_DUMP") != nullptr)
        {
            GLint v[4] {};
            glGetIntegerv (GL_VIEWPORT, v);
            dump = juce::Image (juce::Image::ARGB, v[2], v[3], true);
            juce::Image::BitmapData d (dump, juce::Image::BitmapData::writeOnly);
            std::vector<juce::uint8> px ((size_t) (v[2] * v[3] * 4));
            glReadPixels (0, 0, v[2], v[3], GL_BGRA, GL_UNSIGNED_BYTE, px.data());
            for (int y = 0; y < v[3]; ++y)
                std::memcpy (d.getLinePointer (v[3] - 1 - y), px.data() + (size_t) (y * v[2] * 4), (size_t) v[2] * 4);
        }
        ++frames;
        frameDone.signal();
    }

    double nextFrame()
    {
        const int seen = frames.load();
        frameDone.reset();
        openGLContext.triggerRepaint();
        const auto end = juce::Time::getMillisecondCounterHiRes() + 10000.0;
        while (frames.load() <= seen)
        {
            if (juce::Time::getMillisecondCounterHiRes() > end)
                return -1.0;
            frameDone.wait (1);
            juce::dispatchNextMessageOnSystemQueue (true);
        }
        return lastFrameSeconds.load();
    }

    std::atomic<int> frames { 0 };
    std::atomic<double> lastFrameSeconds { 0.0 }, cpuSeconds { 0.0 };
    juce::WaitableEvent frameDone;
    juce::Image dump;
};

void effectsPageFrame (benchmark::State& state)
{
    static auto* processor = [] {
        auto* p = new OrvoAudioProcessor();
        p->waitForLoad();
        return p;
    }();
    const int shown = (int) state.range (0);
    processor->getParameterList().fxModule->currentFxPage = shown;
    auto area = QNImageControl::loadImage (BinaryDataCommon::temp_binary_data_1100, BinaryDataCommon::temp_binary_data_1100Size);
    auto inner = area.getClippedImage ({ 1, 1, hostWidth, hostHeight });
    TimedEffectsFrame frame (*processor, inner);
    frame.setSize (hostWidth, hostHeight);

    frame.addToDesktop (0);
    frame.setVisible (true);
    if (frame.getPeer() == nullptr)
    {
        state.SkipWithError ("no display");
        return;
    }
    frame.enableOpenGL();
    for (int i = 0; i < 5; ++i)
        if (frame.nextFrame() < 0.0)
        {
            state.SkipWithError ("no OpenGL frame within 10 s");
            frame.removeFromDesktop();
            return;
        }
    // Full histories, spectra and fans, as while a guitar plays, once the
    // page is on screen (showing it settles its live rule, which may clear
    // them); every frame then moves them on by one step, so that no frame
    // draws what the one before drew.
    auto* comp = shown == 0 ? dynamic_cast<QNCompUIV1*> (frame.getPage (0)) : nullptr;
    auto* eq = shown == 1 ? dynamic_cast<QNEQUIV1*> (frame.getPage (1)) : nullptr;
    auto* delay = shown == 2 ? dynamic_cast<QNDelayUIV1*> (frame.getPage (2)) : nullptr;
    int step = 0;
    auto advance = [&] (int steps) {
        for (int k = 0; k < steps; ++k, ++step)
        {
            const float t = (float) step;
            if (comp != nullptr)
            {
                const float level = -30.0f + 20.0f * std::sin (0.07f * t) * std::sin (0.011f * t);
                comp->scrollHistories (std::min (0.0f, -18.0f - level) * 0.5f, level - 3.0f, level);
            }
            if (delay != nullptr) // a different level at every vertex, up to 0 dB
                delay->pushFans (-40.0f * std::abs (std::sin (0.05f * t)), -36.0f * std::abs (std::cos (0.04f * t)));
        }
        if (comp != nullptr)
        {
            comp->skipRender = false;
            comp->publish();
        }
        if (eq != nullptr)
        {
            for (int i = 0; i < eq->numSpectrumPoints; ++i)
            {
                const float shape = (float) eq->fftLength * 0.05f * std::exp (-0.006f * (float) i)
                                    * (1.2f + std::sin (0.3f * (float) i + 0.1f * (float) step));
                eq->inputSpectrum[(size_t) i].amplitude = shape;
                eq->outputSpectrum[(size_t) i].amplitude = 0.7f * shape;
            }
            eq->noSpectrum = false;
            eq->publishSpectra();
            ++step;
        }
        if (delay != nullptr)
            delay->publish();
    };
    advance (comp != nullptr ? comp->pointCount : (delay != nullptr ? delay->arcVertexCount + 1 : 1));
    if (frame.nextFrame() < 0.0)
    {
        state.SkipWithError ("no OpenGL frame within 10 s");
        frame.removeFromDesktop();
        return;
    }
    // Frames that drew the page's live layers.
    auto liveFrames = [&] {
        return comp != nullptr ? comp->layerFrames.load()
                               : (eq != nullptr ? eq->spectrumFrames.load() : (delay != nullptr ? delay->fanFrames.load() : 0));
    };
    const int liveBefore = liveFrames();
    double total = 0.0;
    const double cpuBefore = frame.cpuSeconds.load();
    const int framesBefore = frame.frames.load();
    for (auto _ : state)
    {
        advance (1);
        const double seconds = frame.nextFrame();
        if (seconds < 0.0)
        {
            state.SkipWithError ("a frame timed out");
            break;
        }
        state.SetIterationTime (seconds);
        total += seconds;
    }
    frame.disableOpenGL();
    frame.removeFromDesktop();
    if (const char* dumpTo = std::getenv ("ORVO_FRAME_DUMP"); dumpTo != nullptr && frame.dump.isValid())
    {
        juce::File target (juce::String (dumpTo) + "-page" + juce::String (shown) + ".png");
        target.deleteFile();
        {
            juce::FileOutputStream out (target);
            juce::PNGImageFormat().writeImageToStream (frame.dump, out);
        }
        juce::File raw (juce::String (dumpTo) + "-page" + juce::String (shown) + ".raw");
        raw.deleteFile();
        juce::FileOutputStream out (raw);
        const juce::Image::BitmapData d (frame.dump, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < frame.dump.getHeight(); ++y)
            out.write (d.getLinePointer (y), (size_t) frame.dump.getWidth() * 4);
    }
    const double ms = total * 1000.0 / (double) std::max<benchmark::IterationCount> (1, state.iterations());
    state.counters["msPerFrame"] = ms;
    state.counters["ratioTo4ms"] = ms / 4.0;
    state.counters["cpuMsPerFrame"] = (frame.cpuSeconds.load() - cpuBefore) * 1000.0 / (double) std::max (1, frame.frames.load() - framesBefore);
    // Every timed frame drew the live layers.
    state.counters["framesWithLiveLayers"] = liveFrames() - liveBefore;
    if (liveFrames() - liveBefore < (int) state.iterations())
        state.SkipWithError ("frames without the live layers");
}
BENCHMARK (effectsPageFrame)->ArgName ("page")->Arg (0)->Arg (1)->Arg (2)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (200);
} // namespace

int main (int argc, char** argv)
{
    return runBenchmarksOnDisplay (argc, argv, 0, nullptr, nullptr);
}
