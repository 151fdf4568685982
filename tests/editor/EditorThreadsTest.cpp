#include "MultiParamControl.h"
#include "ORVODatabaseGenerator.h"
#include "ParamControls.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "PresetComponent.h"
#include "PresetContent.h"
#include "QNGParameterRowNames.h"
#include "QNParam.h"
#include "support/HostAudioThread.h"
#include "support/PresetTrees.h"
#include "SettingsInstall.h"
#include "support/SineInstall.h"
#include "TempRoot.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

// Windows of two instances open at once and closed in the middle of what a
// user does, while each instance's audio thread plays: no window leaves a
// control in a registry, a gesture open or a note held behind it.

namespace editorthreads
{
/** The gestures the processor reports to its host. */
struct GestureCount : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begun; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ended; }
    std::atomic<int> begun { 0 }, ended { 0 };
};

/** A prepared instance whose audio thread renders blocks until it goes. */
class PlayingInstance
{
public:
    PlayingInstance()
    {
        p.waitForLoad();
        p.prepareToPlay (48000.0, 256);
        p.waitForLoad();
        p.juce::AudioProcessor::addListener (&gestures);
        // The notes come from the windows only: two instances that start
        // notes at once share the sample pool's take counters, which is
        // not this test's business.
        audio = std::make_unique<HostAudioThread> (p);
    }

    ~PlayingInstance()
    {
        audio.reset();
        p.juce::AudioProcessor::removeListener (&gestures);
        p.releaseResources();
    }

    /** Controls registered with the parameters. */
    long registeredControls()
    {
        auto& list = p.getParameterList();
        long n = list.multiParamControl != nullptr ? list.multiParamControl->size() : 0;
        for (auto* param : list.params)
            if (param != nullptr && param->controls != nullptr)
                n += param->controls->size();
        return n;
    }

    /** Waits until the audio thread has rendered some more blocks. */
    void renderSome (int count = 4)
    {
        const int target = audio->blocks() + count;
        while (audio->blocks() < target)
            std::this_thread::yield();
    }

    OrvoAudioProcessor p;
    GestureCount gestures;

private:
    std::unique_ptr<HostAudioThread> audio;
};

/** A window of an instance on the desktop with real mouse input, built as a host builds it. */
struct OpenWindow
{
    explicit OpenWindow (OrvoAudioProcessor& p) : editor (p.createEditorIfNeeded()), mouse (*editor) {}
    /** A window point (the editor sits 20 pixels into the driver's window). */
    static juce::Point<int> at (int x, int y) { return { x + 20, y + 20 }; }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    uitest::MouseDriver mouse;
};

void raiseEveryFlag (OrvoAudioProcessor& p)
{
    auto& controller = p.getController();
    for (int f = 0; f < QNPluginController::numUpdateFlags; ++f)
        controller.guiUpdateFlags[f] = true;
    controller.processGuiUpdate();
}

TEST (EditorThreads, TwoWindowsCloseMidDragHoldingNotesMidGlideAndDuringALoadWhileTheirAudioPlays)
{
    const auto folder = installFreshSines ("editor-sines", { "ORVOBg" }, { 45, 57, 60 }, 0.2);
    ASSERT_TRUE (folder.isDirectory());

    PlayingInstance a, b;
    const long registeredA = a.registeredControls(), registeredB = b.registeredControls();
    {
        // Both open at once; b's keyboard holds note 60 with every flag raised,
        // and b closes under the held mouse.
        // (Both windows sit at one place of the screen: b's, the newer, gets
        // the mouse until it goes.)
        OpenWindow first (a.p);
        auto second = std::make_unique<OpenWindow> (b.p);
        raiseEveryFlag (a.p);
        second->mouse.press (OpenWindow::at (610, 530));
        ASSERT_TRUE (b.p.getKeyboardState().isNoteOn (1, 60));
        b.renderSome();
        raiseEveryFlag (b.p);
        b.p.getController().raiseUpdateFlag (QNPluginController::flagPickDown); // the pick glides
        b.p.getController().processGuiUpdate();
        second->editor.reset();
        second->mouse.release (OpenWindow::at (610, 530));
        second.reset();
        EXPECT_FALSE (b.p.getKeyboardState().isNoteOn (1, 60)) << "the closed window let its key go";
        EXPECT_EQ (b.registeredControls(), registeredB);

        // a: a fret held, then the window closes mid-drag of the master
        // level, during a database load.
        first.mouse.press (OpenWindow::at (439, 205));
        a.renderSome();
        first.mouse.release (OpenWindow::at (439, 205));
        first.mouse.press (OpenWindow::at (470, 373));
        for (int y = 370; y > 350; y -= 4)
            first.mouse.drag (OpenWindow::at (470, y));
        EXPECT_EQ (a.gestures.begun.load(), a.gestures.ended.load() + 1) << "the drag is open";
        a.p.changeDB ("ORVOBg", false);
        raiseEveryFlag (a.p);
        first.editor.reset();
        first.mouse.release (OpenWindow::at (470, 350));
        EXPECT_EQ (a.gestures.begun.load(), a.gestures.ended.load()) << "the closed window ended its gesture";
        EXPECT_EQ (a.registeredControls(), registeredA);
    }
    // The refresh of both instances after their windows went reaches nothing of them.
    for (auto* instance : { &a, &b })
    {
        instance->renderSome();
        raiseEveryFlag (instance->p);
        EXPECT_FALSE (instance->p.getController().hasActiveEditor());
    }
    a.p.waitForLoad();
    a.renderSome();

    // The bender, pulled and cut off by the window's closing, does not leave the pitch bent.
    {
        OpenWindow window (a.p);
        window.mouse.press (OpenWindow::at (60, 511));
        window.mouse.drag (OpenWindow::at (60, 490));
        ASSERT_GT (a.p.getParameterList().getParameter (QNGRow::mPitchBend), 0.0f);
        window.editor.reset();
        window.mouse.release (OpenWindow::at (60, 490));
    }
    EXPECT_EQ (a.p.getParameterList().getParameter (QNGRow::mPitchBend), 0.0f);
    EXPECT_EQ (a.gestures.begun.load(), a.gestures.ended.load());
}
// States restored on a worker thread, each naming another whole-instrument
// preset, while the header's browser filters its list on the message thread:
// the names reach the manager and the bar on the message thread, and the last
// one stays.
TEST (EditorThreads, StatesRestoredOnAWorkerWhileTheBrowserFilters)
{
    const auto folder = installFreshSines ("editor-sines", { "ORVOBg" }, { 45, 57, 60 }, 0.2);
    ASSERT_TRUE (folder.isDirectory());
    const auto presets = presettrees::generate (juce::File (QNPresetManager::getDefaultRootPath (presetGlobal)), presetGlobal, 200, 10);

    OrvoAudioProcessor p;
    p.waitForLoad();
    auto& manager = *p.getParameterList().files().globalPresetManager;
    manager.refreshContent();
    manager.refreshPresetList();
    std::vector<juce::MemoryBlock> states (2);
    // Two presets of the root folder (a state names its preset by name in the root).
    for (size_t i = 0; i < states.size(); ++i)
    {
        manager.usePreset (presets[i * 10].getFullPathName(), true);
        ASSERT_EQ (manager.getCurrentPresetInfo().path, presets[i * 10].getFullPathName());
        p.getStateInformation (states[i]);
    }
    manager.usePreset (presets[3].getFullPathName(), true);

    OpenWindow window (p);
    auto& bar = dynamic_cast<OrvoAudioProcessorEditor&> (*window.editor).getHeader().getPresetBar();
    bar.buttonClicked (bar.loadButton.get());
    auto& content = *bar.loadingWindow->content;
    ASSERT_TRUE (bar.loadingWindow->isVisible());

    std::atomic<bool> done { false };
    std::thread worker ([&] {
        for (int i = 0; i < 40; ++i)
            p.setStateInformation (states[(size_t) i % 2].getData(), (int) states[(size_t) i % 2].getSize());
        done = true;
    });
    int filtered = 0;
    while (! done.load())
    {
        content.searchLabel->setText (filtered % 2 == 0 ? "lead" : "", juce::dontSendNotification);
        content.doFiltering();
        ++filtered;
        juce::dispatchNextMessageOnSystemQueue (true);
    }
    worker.join();
    uitest::drain();
    EXPECT_GT (filtered, 0);
    // The last state restored named the second preset.
    const auto expected = presets[10].getFileNameWithoutExtension();
    EXPECT_EQ (manager.getCurrentPresetInfo().path, presets[10].getFullPathName());
    EXPECT_EQ (bar.loadButton->getButtonText(), expected);
}
} // namespace editorthreads
