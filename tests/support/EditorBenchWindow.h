#pragma once

#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "support/BenchHelpers.h"
#include "support/EditorMaker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The processor the benchmarks of one program share, made on first use: its
    first load over, the window's animations off. The program deletes it
    before JUCE shuts down. */
inline OrvoAudioProcessor& benchProcessor()
{
    static auto* p = [] {
        auto* made = new OrvoAudioProcessor();
        made->waitForLoad();
        made->getParameterList().userSettings().animationsOff = true;
        return made;
    }();
    return *p;
}

/** The host's window with the plug-in's editor on the display; notes when a
    paint that reached a watched component has ended. */
class EditorBenchWindow : public juce::Component
{
public:
    explicit EditorBenchWindow (OrvoAudioProcessor& processor = benchProcessor())
    {
        installEditorMaker();
        pluginEditor.reset (processor.createEditorIfNeeded());
        setSize (pluginEditor->getWidth(), pluginEditor->getHeight());
        addAndMakeVisible (*pluginEditor);
        addToDesktop (0);
        setVisible (true);
        settle();
    }

    ~EditorBenchWindow() override
    {
        pluginEditor.reset();
        removeFromDesktop();
    }

    /** The plug-in's editor the window holds. */
    OrvoAudioProcessorEditor& window() { return *static_cast<OrvoAudioProcessorEditor*> (pluginEditor.get()); }

    /** Clicks one of the header's page tabs (a QNGEditorHeader::Tab). */
    void clickTab (int tab) { window().buttonClicked (&window().getHeader().getTab (tab)); }

    /** Runs the messages and repaints until nothing is pending. */
    void settle()
    {
        for (int i = 0; i < 50; ++i)
        {
            if (auto* peer = getPeer())
                peer->performAnyPendingRepaintsNow();
            while (juce::dispatchNextMessageOnSystemQueue (true)) {}
        }
    }

    /** Settles, then runs the message loop until the display has gone through
        frames more frames (at most a second). On X11 a window's next paint
        waits until the server has acknowledged the frame it drew last, which
        the window learns at a frame: a timed action started right after a
        paint would also time that wait, which the action does not cause. */
    void settleFrames (int frames = 2)
    {
        settle();
        int seen = 0;
        juce::VBlankAttachment frameCounter (this, [&seen] { ++seen; });
        const auto end = now() + 1000.0;
        while (seen < frames && now() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    }

    /** From now on, notes a paint that drew watched while it was showing;
        nullptr stops watching. Clears what was noted. */
    void watchPaintsOf (juce::Component* watched)
    {
        if (watched == nullptr)
            return watchPaintsWhen (nullptr);
        watchPaintsWhen ([this, watched] (juce::Graphics& g) {
            return watched->isShowing() && g.clipRegionIntersects (getLocalArea (watched, watched->getLocalBounds()));
        });
    }

    /** From now on, notes a paint of the window for which drew answers true;
        an empty function stops watching. Clears what was noted. */
    void watchPaintsWhen (std::function<bool (juce::Graphics&)> drew)
    {
        painted = false;
        drewWatched = std::move (drew);
    }

    bool hasPainted() const noexcept { return painted; }

    /** Milliseconds from action() to the end of the first paint that drew
        watched; -1 when none came. */
    double timeToPaint (juce::Component& watched, const std::function<void()>& action)
    {
        watchPaintsOf (&watched);
        return timeToWatchedPaint (action);
    }

    /** Milliseconds from action() to the end of the first paint for which drew
        answers true; -1 when none came. */
    double timeToPaintWhen (std::function<bool (juce::Graphics&)> drew, const std::function<void()>& action)
    {
        watchPaintsWhen (std::move (drew));
        return timeToWatchedPaint (action);
    }

    void paintOverChildren (juce::Graphics& g) override
    {
        if (drewWatched && drewWatched (g))
            painted = true;
    }

private:
    double timeToWatchedPaint (const std::function<void()>& action)
    {
        const auto start = now();
        action();
        for (int tries = 0; ! painted && tries < 200000; ++tries)
        {
            if (auto* peer = getPeer())
                peer->performAnyPendingRepaintsNow();
            if (! painted && ! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (0);
        }
        const bool drew = painted;
        drewWatched = nullptr;
        return drew ? now() - start : -1.0;
    }

    std::unique_ptr<juce::AudioProcessorEditor> pluginEditor;
    std::function<bool (juce::Graphics&)> drewWatched;
    bool painted = false;
};

