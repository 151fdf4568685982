#include <gtest/gtest.h>

#include "support/EditorMaker.h"
#include "PluginProcessor.h"
#include "QNGMainPanel.h"
#include "QNGParameterRowNames.h"
#include "TempRoot.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>

namespace mainpagethreads
{
namespace
{
/** Renders blocks with host notes and writes a row from the audio thread, as
    the control module does, after every block. */
void renderBlocks (OrvoAudioProcessor& p, int count, std::atomic<int>& done)
{
    juce::AudioBuffer<float> buffer (2, 256);
    for (int i = 0; i < count; ++i)
    {
        juce::MidiBuffer midi;
        if (i % 10 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 64, 0.8f), 0);
        if (i % 10 == 5)
            midi.addEvent (juce::MidiMessage::noteOff (1, 64), 0);
        p.processBlock (buffer, midi);
        p.setParameterFromAudio (QNGRow::mVibrato, (float) (i % 10) / 10.0f);
        done.fetch_add (1);
    }
}

/** The product's window on the processor, as a host opens it. */
std::unique_ptr<juce::AudioProcessorEditor> openEditor (OrvoAudioProcessor& p)
{
    setenv ("NORVIK_UPDATE_SERVERS", "http://127.0.0.1:9", 1); // its update check asks no one
    installEditorMaker();
    return std::unique_ptr<juce::AudioProcessorEditor> (p.createEditorIfNeeded());
}

QNGMainPanel& mainPanelOf (juce::AudioProcessorEditor& editor)
{
    return *dynamic_cast<QNGMainPanel*> (static_cast<OrvoAudioProcessorEditor&> (editor).getPages().getPage ("main"));
}

/** Holds the message thread inside a key press of the on-screen keyboard
    (JUCE's keyboard lock is held while listeners run) until released. */
struct KeyPressLatch : juce::MidiKeyboardState::Listener
{
    explicit KeyPressLatch (juce::WaitableEvent& e) : release (e) {}
    void handleNoteOn (juce::MidiKeyboardState*, int, int, float) override { released = release.wait (20000); }
    void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override {}
    juce::WaitableEvent& release;
    bool released = false;
};
} // namespace

TEST (AudioThread, RendersWhileTheMessageThreadIsHeldInsideAKeyPressAfterAPushAndAWrite)
{
    TempRoot::clear();
    OrvoAudioProcessor p;
    p.waitForLoad();
    p.prepareToPlay (44100.0, 256);
    const auto editor = openEditor (p);
    auto& panel = mainPanelOf (*editor);

    // A key switch and a parameter write from the page just before the hold.
    panel.buttonClicked (panel.palmMuteButton.get());
    p.setParameterFromGUI (QNGRow::mMasterVol, 0.5f, nullptr);

    juce::WaitableEvent rendered;
    KeyPressLatch latch (rendered);
    p.getKeyboardState().addListener (&latch);
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] {
        renderBlocks (p, 100, blocks);
        rendered.signal();
    });
    p.getKeyboardState().noteOn (1, 60, 0.8f); // returns once the audio thread has rendered
    audio.join();
    p.getKeyboardState().removeListener (&latch);

    EXPECT_TRUE (latch.released);
    EXPECT_EQ (blocks.load(), 100);
    EXPECT_EQ (p.getParameterList().live().articulation.load(), 88);
    EXPECT_EQ (p.getParameterList().getParameter (QNGRow::mMasterVol), 0.5f);
    p.getKeyboardState().noteOff (1, 60, 0.0f);
}

TEST (AudioThread, RendersWhilePagesRegisterAndLeaveTheirControls)
{
    TempRoot::clear();
    OrvoAudioProcessor p;
    p.waitForLoad();
    p.prepareToPlay (44100.0, 256);
    auto editor = openEditor (p);

    std::atomic<int> blocks { 0 };
    std::thread audio ([&] { renderBlocks (p, 100, blocks); });
    for (int i = 0; i < 4 || blocks.load() < 100; ++i)
    {
        QNGMainPanel panel (p);
        panel.levelKnobs[2]->setValue (0.25 * (i % 4), juce::sendNotificationSync);
        p.getController().processGuiUpdate();
    }
    audio.join();
    EXPECT_EQ (blocks.load(), 100);
    editor.reset();
}
} // namespace mainpagethreads
