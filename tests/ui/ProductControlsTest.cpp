// Bound controls on the instrument's own parameter table: what a page writes,
// what the audio thread and the host change, and what the controller's tick
// refreshes, with the audio and host threads running against the message thread.

#include "UiTestSupport.h"

#include "FXComboBox.h"
#include "FXSlider.h"
#include "FXStateButton.h"
#include "ORVODatabaseGenerator.h"
#include "ParamControls.h"
#include "PluginProcessor.h"
#include "QNAHDSCurve.h"
#include "QNKnob.h"
#include "QNPeakMeterV1.h"
#include "QNTextSlider.h"
#include "SettingsInstall.h"
#include "support/SineInstall.h"
#include "TempRoot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

namespace
{
using uitest::knobStrip;

/** A page of the editor: controls on rows of the instrument, two of them on the
    master volume. A change of a control is written as the pages write it. */
struct ControlsPage : juce::Component, juce::Slider::Listener, juce::Button::Listener, juce::ComboBox::Listener
{
    explicit ControlsPage (OrvoAudioProcessor& p) : processor (p)
    {
        auto& list = p.getParameterList();
        const auto& strip = knobStrip();
        volumeKnob = add (std::make_unique<QNKnob> (this, 0.01, uitest::dataOf (strip), uitest::sizeOf (strip), &list, QNGRow::mMasterVol),
                          { 0, 0, 20, 20 });
        volumeFader = add (std::make_unique<FXSlider> (this, 0.01, nullptr, 0, &list, QNGRow::mMasterVol), { 30, 0, 13, 120 });
        strumTime = add (std::make_unique<QNTextSlider> (this, 1.0, nullptr, 0, &list, QNGRow::sStrumTime, "strum", false),
                         { 50, 0, 50, 18 });
        doubling = add (std::make_unique<FXStateButton> (this, nullptr, 0, &list, QNGRow::mDoublingTog), { 110, 0, 15, 15 });
        strumMode = add (std::make_unique<FXComboBox> (this, nullptr, 0, &list, QNGRow::sStrumTMode), { 130, 0, 80, 20 });
        strumMode->addItemList ({ "Each", "All" }, 1);
        strumMode->update();
        envelope = add (std::make_unique<QNAHDSCurve> (&list, &p, QNGRow::sModStartTime, QNGRow::sModSustain), { 0, 130, 520, 140 });
        juce::Image bar (juce::Image::ARGB, 6, 100, true);
        bar.clear (bar.getBounds(), juce::Colours::lime);
        meter = add (std::make_unique<QNPeakMeterV1> (&p.getInstrument(), bar), { 220, 0, 12, 100 });
        setSize (520, 270);
    }

    void sliderValueChanged (juce::Slider* s) override { write (s, (float) s->getValue()); }
    void buttonClicked (juce::Button* b) override { write (b, b->getToggleState() ? 1.0f : 0.0f); }
    void comboBoxChanged (juce::ComboBox* c) override { write (c, (float) (c->getSelectedId() - 1)); }

    void write (juce::Component* c, float value)
    {
        if (auto* control = dynamic_cast<QNAutomationControl*> (c))
            processor.setParameterFromGUI (control->paramIndex, value, control);
    }

    template <typename Widget>
    Widget* add (std::unique_ptr<Widget> w, juce::Rectangle<int> bounds)
    {
        auto* raw = w.get();
        raw->setBounds (bounds);
        addAndMakeVisible (*raw);
        owned.push_back (std::move (w));
        return raw;
    }

    OrvoAudioProcessor& processor;
    std::vector<std::unique_ptr<juce::Component>> owned;
    QNKnob* volumeKnob = nullptr;
    FXSlider* volumeFader = nullptr;
    QNTextSlider* strumTime = nullptr;
    FXStateButton* doubling = nullptr;
    FXComboBox* strumMode = nullptr;
    QNAHDSCurve* envelope = nullptr;
    QNPeakMeterV1* meter = nullptr;
};

/** The stored value of a row as its host parameter's normalised value. */
void setFromHost (QNGParameterList& list, QNGRow row, float value)
{
    auto* host = list.getParam (row)->hostParameter;
    ASSERT_NE (host, nullptr);
    host->setValue (host->convertTo0to1 (value));
}
} // namespace

TEST (ProductControls, APageWritesAndTheOtherControlsFollowAtTheNextTick)
{
    TempRoot::clear();
    setenv ("NORVIK_UPDATE_SERVERS", "http://127.0.0.1:9", 1); // the window's update check asks no one
    OrvoAudioProcessor p; // its window binds controls of its own too
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
    auto& list = p.getParameterList();
    auto& controller = p.getController();
    ControlsPage page (p);

    // The knob is moved on the page: stored, the fader marked, the knob not.
    page.volumeKnob->setValue (1.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (list.getParameter (QNGRow::mMasterVol), 1.5f);
    EXPECT_FALSE (page.volumeKnob->dirty.load());
    EXPECT_TRUE (page.volumeFader->dirty.load());
    EXPECT_NEAR (page.volumeFader->getValue(), 0.9, 1e-6) << "nothing moves before the tick";
    controller.processGuiUpdate();
    EXPECT_NEAR (page.volumeFader->getValue(), 1.5, 1e-6);
    EXPECT_FALSE (page.volumeFader->dirty.load());

    // The engine and the host change rows: every control of them follows at the tick.
    p.setParameterFromAudio (QNGRow::mMasterVol, 0.3f);
    p.setParameterFromAudio (QNGRow::sModHoldTime, 700.0f);
    setFromHost (list, QNGRow::sStrumTime, 400.0f);
    setFromHost (list, QNGRow::mDoublingTog, 1.0f);
    setFromHost (list, QNGRow::sStrumTMode, 1.0f);
    EXPECT_TRUE (page.envelope->dirty.load());
    controller.processGuiUpdate();
    EXPECT_NEAR (page.volumeKnob->getValue(), 0.3, 1e-6);
    EXPECT_NEAR (page.volumeFader->getValue(), 0.3, 1e-6);
    EXPECT_NEAR (page.strumTime->getValue(), 400.0, 1e-6);
    EXPECT_TRUE (page.doubling->getToggleState());
    EXPECT_EQ (page.strumMode->getSelectedId(), 2);
    EXPECT_FLOAT_EQ (page.envelope->points[2].value, 700.0f);

    // Without an editor the tick refreshes nothing.
    editor.reset();
    p.setParameterFromAudio (QNGRow::mMasterVol, 1.0f);
    controller.processGuiUpdate();
    EXPECT_NEAR (page.volumeKnob->getValue(), 0.3, 1e-6);
}

// The audio thread plays and automates rows through setParameterFromAudio, a
// host thread automates host parameters, and the message thread meanwhile
// builds pages, writes from them, runs the tick and paints.
TEST (ProductControlsThreads, AudioAndHostChangesWhileTheMessageThreadRefreshesAndPaints)
{
    const auto folder = installFreshSines ("controls-sines", { "ORVOBg" }, { 45, 57 }, 0.2);
    ASSERT_TRUE (folder.isDirectory());

    setenv ("NORVIK_UPDATE_SERVERS", "http://127.0.0.1:9", 1);
    OrvoAudioProcessor p;
    p.waitForLoad();
    p.prepareToPlay (48000.0, 256);
    p.waitForLoad();
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
    auto& list = p.getParameterList();
    auto& controller = p.getController();
    controller.stopTimer(); // the test runs the tick itself
    // The window's own controls, which stay registered while it is open.
    std::vector<int> windowControls;
    for (auto* param : list.params)
        windowControls.push_back (param != nullptr && param->controls != nullptr ? param->controls->size() : 0);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, hostChanges { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        for (int n = 0; ! stop.load(); ++n)
        {
            juce::MidiBuffer midi;
            if (n % 8 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, n % 16 == 0 ? 45 : 57, (juce::uint8) 110), 0);
            buffer.clear();
            {
                const juce::ScopedLock sl (p.getCallbackLock());
                p.processBlock (buffer, midi);
            }
            {
                // What the generators and the controller map do inside the callback.
                QNGParameterList::ScopedAudioCallback callback (list);
                const float phase = (float) (n % 50) / 50.0f;
                p.setParameterFromAudio (QNGRow::mMasterVol, 2.0f * phase);
                p.setParameterFromAudio (QNGRow::sStrumTime, 1.0f + 999.0f * phase);
                p.setParameterFromAudio (QNGRow::mDoublingTog, (float) (n % 2));
                p.setParameterFromAudio (QNGRow::sModHoldTime, 10.0f + 990.0f * phase);
            }
            ++blocks;
        }
    });

    std::thread host ([&]
    {
        for (int n = 0; ! stop.load(); ++n)
        {
            auto* volume = list.getParam (QNGRow::mMasterVol)->hostParameter;
            auto* mode = list.getParam (QNGRow::sStrumTMode)->hostParameter;
            volume->setValue ((float) (n % 100) / 100.0f);
            mode->setValue ((float) (n % 2));
            ++hostChanges;
            std::this_thread::yield();
        }
    });

    // Pages open and close; the user moves controls; the tick refreshes the rest and the window paints:
    // a number of rounds, and on while the other threads have barely started.
    int rounds = 0;
    while (rounds < 8 || (rounds < 60 && (blocks.load() < 20 || hostChanges.load() < 20)))
    {
        ControlsPage page (p);
        for (int i = 0; i < 5; ++i)
        {
            page.volumeFader->setValue ((double) i / 5.0, juce::sendNotificationSync);
            page.strumMode->setSelectedId (1 + i % 2, juce::sendNotificationSync);
            page.envelope->valueSliders[1]->setValue (100.0 + i, juce::sendNotificationSync);
            controller.processGuiUpdate();
            const auto image = uitest::snapshot (page);
            ASSERT_EQ (image.getWidth(), 520);
            uitest::drain();
        }
        ++rounds;
    }

    // On a loaded machine the other threads may not have run yet.
    while (blocks.load() < 20 || hostChanges.load() < 20)
        std::this_thread::yield();
    stop = true;
    audio.join();
    host.join();

    // Once everything has settled, a tick shows the stored values.
    ControlsPage page (p);
    p.setParameterFromAudio (QNGRow::mMasterVol, 1.2f);
    controller.processGuiUpdate();
    EXPECT_NEAR (page.volumeKnob->getValue(), 1.2, 1e-6);
    EXPECT_NEAR (page.volumeFader->getValue(), 1.2, 1e-6);
    EXPECT_GT (rounds, 0);
    for (size_t i = 0; i < list.params.size(); ++i)
    {
        auto* param = list.params[i];
        if (param != nullptr && param->controls != nullptr)
        {
            EXPECT_LE (param->controls->size(), 2 + windowControls[i]) << "controls of closed pages are unregistered";
        }
    }
}
