#pragma once

#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "QNCompUIV2.h"
#include "QNDelayUIV2.h"
#include "QNEQUIV2.h"
#include "QNFXPanelV2.h"
#include "QNFxModuleV1.h"
#include "QNReverbUIV2.h"
#include "QNGParameterRowNames.h"
#include "QNProperty.h"
#include "SettingsInstall.h"
#include "TempRoot.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

// The effects page in process: a processor and its window on the effects
// page, the pages by index, writes and the controller's refresh.

/** A processor whose first load has ended (no samples: it fails), with the
    plug-in window on the effects page, shown at once. */
class EffectsPageRig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TempRoot::clear();
        setenv ("NORVIK_UPDATE_SERVERS", "http://127.0.0.1:9", 1);
        // The software tests keep the context away; the OpenGL test attaches it itself.
        installSampleSettings (TempRoot::get().getChildFile ("none"), false, 16384);
        QNProperty::setKey ("info", "ORVO", "GLEnabled", "false");
        processor = std::make_unique<OrvoAudioProcessor>();
        processor->waitForLoad();
        list().userSettings().animationsOff = true;
    }

    void TearDown() override
    {
        mouse.reset();
        editor.reset();
        processor.reset();
    }

    QNGParameterList& list() { return processor->getParameterList(); }
    QNFxModuleV1& rack() { return *list().fxModule; }

    /** Opens the window on the effects page; with a mouse, the window is on the display. */
    void open (bool withMouse = false)
    {
        editor = std::make_unique<OrvoAudioProcessorEditor> (*processor);
        if (withMouse)
            mouse = std::make_unique<uitest::MouseDriver> (*editor);
        editor->setVisible (true);
        ASSERT_TRUE (editor->getPages().show ("fx"));
        fx = dynamic_cast<FXPanelWrapped*> (editor->getPages().getPage ("fx"));
        ASSERT_NE (fx, nullptr);
    }

    QNFXPanelV1& frame() { return *fx->fxPanel; }
    QNCompUIV1& comp() { return *dynamic_cast<QNCompUIV1*> (frame().getPage (FXPageHeader::compressorPage)); }
    QNEQUIV1& eq() { return *dynamic_cast<QNEQUIV1*> (frame().getPage (FXPageHeader::equaliserPage)); }
    QNReverbUIV1& reverbPage() { return *dynamic_cast<QNReverbUIV1*> (frame().getPage (FXPageHeader::reverbPage)); }
    QNDelayUIV1& delayPage() { return *dynamic_cast<QNDelayUIV1*> (frame().getPage (FXPageHeader::delayPage)); }

    void showPage (int page)
    {
        frame().actionListenerCallback (FXPageHeader::messageOf (page));
        ASSERT_EQ (frame().getCurrentPage(), page);
    }

    /** A live page stops, its display feed off, while another editor page is
        shown, and runs again when the effects are shown again. */
    template <typename Page, typename Flag>
    void expectStopsBehindAnotherEditorPage (Page& page, const Flag& feedOn)
    {
        editor->getPages().show ("main");
        EXPECT_FALSE (page.isLive());
        EXPECT_FALSE (feedOn.load());
        editor->getPages().show ("fx");
        EXPECT_TRUE (page.isLive());
    }

    /** A page point in the coordinates of the mouse's window. */
    juce::Point<int> at (int x, int y) const
    {
        return mouse->window.getLocalPoint (fx->fxPanel.get(), juce::Point<int> (x, y));
    }
    juce::Point<int> centreOf (juce::Component& c) const { return mouse->centreOf (c); }

    void write (QNGRow row, float value) { processor->setParameterFromGUI (row, value, nullptr); }
    float read (QNGRow row) { return list().getParameter (row); }
    /** The controller's refresh of the controls whose rows changed elsewhere. */
    void refresh()
    {
        processor->getController().processGuiUpdate();
        uitest::drain(); // the refreshed controls tell their pages
    }

    std::unique_ptr<OrvoAudioProcessor> processor;
    std::unique_ptr<OrvoAudioProcessorEditor> editor;
    std::unique_ptr<uitest::MouseDriver> mouse;
    FXPanelWrapped* fx = nullptr;
};

/** Counts the action messages a page sends. */
struct EffectsPageMessages : juce::ActionListener
{
    void actionListenerCallback (const juce::String& m) override { received.add (m); }
    juce::StringArray received;
};

