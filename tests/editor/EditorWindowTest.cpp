/*
 * Builds the editor window directly over a processor and checks where its parts sit, what its
 * controls write, how it follows changes in the processor, and what is left when it closes. Most
 * tests change the processor's state, run one refresh by hand and read the window's parts straight
 * after, without a running message loop. The tests about loading hold the sample pool's lock so
 * that the load cannot end in the middle of a check. Each editor must go before its processor,
 * which is why the processor is declared first.
 */
#include "PluginEditor.h"
#include "PresetComponent.h"
#include "MultiParamControl.h"
#include "ParamControls.h"
#include "PluginProcessor.h"
#include "QNSamplePool.h"
#include "QNParam.h"
#include "QNGParameterRowNames.h"
#include "support/ProcessorTest.h"
#include "TempRoot.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>

namespace
{
using Flag = QNPluginController::UpdateFlag;

class EditorWindow : public ProcessorTest
{
protected:
    /** Holds the sample pool's lock of loads, which every database load takes
        before it ends: no load can end until release(). */
    struct LoadHeld
    {
        // The lock is a static member of the pool, so holding it stalls the loads of every
        // processor in the process, not just the one passed in.
        explicit LoadHeld (OrvoAudioProcessor&) : lock (QNSamplePool::loadRemoveSampleCS_) { lock.enter(); }
        ~LoadHeld() { release(); }
        void release()
        {
            // A test may release early and the destructor then calls this again; the exchange lets
            // only the first call leave the lock, since each enter may be matched by one exit
            // only.
            if (std::exchange (held, false))
                lock.exit();
        }
        const juce::CriticalSection& lock;
        bool held = true;
    };

    /** Raises a flag and runs one refresh tick. */
    static void tick (OrvoAudioProcessor& p, int flag)
    {
        // The refresh runs on the calling thread, so whatever the flag triggers directly has been
        // done when tick returns and can be checked on the next line.
        p.getController().raiseUpdateFlag (flag);
        p.getController().processGuiUpdate();
    }
};

TEST_F (EditorWindow, LaysTheHeaderOutAtItsPlaces)
{
    auto p = loadedProcessor();
    OrvoAudioProcessorEditor editor (*p);
    auto& h = editor.getHeader();
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1250, 580));
    EXPECT_FALSE (editor.isResizable());

    struct Case
    {
        juce::Component* component;
        juce::Rectangle<int> bounds;
    };
    // Bounds are relative to each component's parent. The last entry shows the split of the
    // window: the page starts at row 290 and is 290 high, which ends it at the window's height of
    // 580.
    const Case cases[] = {
        { &h.getTab (QNGEditorHeader::mainTab), { 13, 11, 27, 27 } },
        { &h.getTab (QNGEditorHeader::fxTab), { 248, 11, 27, 27 } },
        { &h.getTab (QNGEditorHeader::editorTab), { 342, 11, 27, 27 } },
        { &h.getDatabaseSelector(), { 388, 11, 44, 27 } },
        { &h.getDatabasePicture(), { 1099, 49, 80, 37 } },
        { &h.getPresetBar(), { 504, 11, 241, 26 } },
        { &h.getStrip(), { 497, 58, 260, 11 } },
        { &h.getPickAttackKnob(), { 1153, 70, 41, 41 } },
        { &h.getPickAttackText(), { 1155, 116, 33, 11 } },
        { &h.getPickAttackHumanKnob(), { 1153, 20, 41, 41 } },
        { &h.getPickAttackHumanText(), { 1117, 25, 33, 11 } },
        { &h.getTuner (0), { 160, 252, 39, 39 } },
        { &h.getTuner (2), { 73, 254, 39, 39 } },
        { &h.getTuner (3), { 74, 140, 39, 39 } },
        { &h.getTuner (5), { 160, 142, 39, 39 } },
        { &h.getHeadstock(), { 40, 165, 209, 101 } },
        { &h.getTuningLabel(), { 106, 87, 140, 23 } },
        { &h.getPitchLabel(), { 106, 110, 140, 23 } },
        { &h.getSpinner(), { 600, 167, 50, 50 } },
        { &h.getPick(), { 932, 133, 58, 126 } },
        { editor.getPages().getCurrentPage(), { 0, 290, 1250, 290 } },
    };
    for (auto& c : cases)
        EXPECT_EQ (c.component->getBounds(), c.bounds) << c.component->getName() << " at " << c.bounds.toString();

    // Every tab can be clicked (the pages, Settings and Editor); main is on.
    EXPECT_TRUE (h.getTab (QNGEditorHeader::mainTab).isEnabled());
    EXPECT_TRUE (h.getTab (QNGEditorHeader::mainTab).getToggleState());
    EXPECT_TRUE (h.getTab (QNGEditorHeader::ampTab).isEnabled());
    EXPECT_TRUE (h.getTab (QNGEditorHeader::rifferTab).isEnabled());
    EXPECT_TRUE (h.getTab (QNGEditorHeader::strummerTab).isEnabled());
    EXPECT_TRUE (h.getTab (QNGEditorHeader::tabTab).isEnabled());
    for (int t = 0; t < QNGEditorHeader::numTabs; ++t)
        EXPECT_TRUE (h.getTab (t).isEnabled()) << t;
}

TEST_F (EditorWindow, TunersWriteTheirParameterAndShowTheirTexts)
{
    auto p = loadedProcessor();
    OrvoAudioProcessorEditor editor (*p);
    auto& h = editor.getHeader();
    struct Case
    {
        int tuner;
        double value;
        const char* tuning;
        const char* pitch;
    };
    // Tuner index t belongs to string 6 - t, so index 5 is string 1. The pitch is the open
    // string's note plus the tuner value: string 1 is note 64, and -2 gives 62, written D3 because
    // note 60 counts as C3 here.
    for (auto c : { Case { 5, -2.0, "String: 1E Tuner: -2", "Pitch: D3(62)" }, Case { 0, -1.0, "String: 6E Tuner: -1", "Pitch: D#1(39)" },
                    Case { 2, -1.0, "String: 4D Tuner: -1", "Pitch: C#2(49)" }, Case { 3, 0.0, "String: 3G Tuner: 0", "Pitch: G2(55)" } })
    {
        // A slider ignores a value it already has, so it is first moved one step away without
        // telling anyone: for -2 it goes to -1, for 0 also to -1. The next call is then a real
        // change.
        h.getTuner (c.tuner).setValue (c.value + (c.value < 0.0 ? 1.0 : -1.0), juce::dontSendNotification);
        // The synchronous notification runs the listeners before the call returns; an asynchronous
        // one would need the message loop before the parameter and the labels could be checked.
        h.getTuner (c.tuner).setValue (c.value, juce::sendNotificationSync);
        // The tuner rows follow one another from string 6 on, in the order of the tuner indices.
        EXPECT_EQ (p->getParameterList().getParameter (QNGRow::str6Tuner + c.tuner), (float) c.value) << c.tuning;
        EXPECT_EQ (h.getTuningLabel().getText(), c.tuning);
        EXPECT_EQ (h.getPitchLabel().getText(), c.pitch);
    }
    EXPECT_FALSE (h.getTuningLabel().isVisible()) << "shown only while a tuner is pressed";
}

TEST_F (EditorWindow, ShowsTheDatabaseOfTheProcessorAndFollowsAChange)
{
    auto p = loadedProcessor();
    // Set before the editor is built, so this covers the state read at construction; the second
    // half of the test covers a change under an open window.
    p->getInstrument().dbName = "ORVONk";
    OrvoAudioProcessorEditor editor (*p);
    auto& h = editor.getHeader();
    EXPECT_EQ (h.getDatabaseSelector().getSelectedIndex(), 1);
    EXPECT_EQ (h.getDatabasePicture().index, 1);

    p->getInstrument().dbName = "ORVOBg";
    tick (*p, Flag::flagDatabaseChanged);
    EXPECT_EQ (h.getDatabaseSelector().getSelectedIndex(), 0);
    EXPECT_EQ (h.getDatabasePicture().index, 0);
}

TEST_F (EditorWindow, PaintsTheBannerOnlyAfterAFailedLoad)
{
    auto p = loadedProcessor();
    ASSERT_NE (p->getLoadStatus(), "Success") << "no sample folder is installed";
    {
        // While a load runs there is no outcome yet, whatever the last one
        // was. The loading thread needs the pool's lock of loads before it
        // ends: held here, the load cannot end during the check.
        LoadHeld loadHeld (*p);
        p->changeDB ("ORVOBg", false);
        ASSERT_TRUE (p->isThreadRunning());
        // Declared after the lock holder, so it is destroyed first: this window opens and closes
        // entirely within the held load.
        OrvoAudioProcessorEditor editor (*p);
        EXPECT_FALSE (editor.showsLoadFailure());
    }
    // Must stay outside the block above: with the lock still held, the load could not end and this
    // wait would not return.
    p->waitForLoad();
    OrvoAudioProcessorEditor editor (*p);
    struct Case
    {
        const char* status;
        bool banner;
    };
    // No outcome before the first load ends; a clean load; a failed one.
    for (auto c : { Case { "", false }, Case { "Success", false }, Case { "InstDir Read Error; ", true } })
    {
        // Written directly now that the loading thread has ended. The same editor follows each new
        // status, so the answer is not fixed at construction.
        p->loadStatus = c.status;
        EXPECT_EQ (editor.showsLoadFailure(), c.banner) << c.status;
    }
    // The last case left the failed status in place, so this pixel shows the banner. Comparing red
    // minus blue at the same point with and without it keeps the check independent of the
    // background's exact colour.
    const auto failed = uitest::pixel (editor, 620, 95);
    p->loadStatus = "Success";
    const auto clean = uitest::pixel (editor, 620, 95);
    EXPECT_GT (failed.getRed() - failed.getBlue(), clean.getRed() - clean.getBlue() + 40) << "the banner is red";
}

TEST_F (EditorWindow, PlacesTheStringMarkerAndThePickFromTheirFlags)
{
    auto p = loadedProcessor();
    OrvoAudioProcessorEditor editor (*p);
    auto& marker = editor.getHeader().getStringMarker();
    struct Case
    {
        int string;
        int y;
    };
    // A y of -1 stands for a hidden marker: strings outside 0 to 5, here -1 and 9, must hide it
    // rather than place it somewhere. Higher string numbers sit further up.
    for (auto c : { Case { 0, 239 }, Case { 5, 173 }, Case { 3, 199 }, Case { -1, -1 }, Case { 9, -1 } })
    {
        p->getParameterList().live().ctrlModuleKey = c.string;
        tick (*p, Flag::flagStringMode);
        EXPECT_EQ (marker.isVisible(), c.y >= 0) << c.string;
        if (c.y >= 0)
        {
            EXPECT_EQ (marker.getPosition(), juce::Point<int> (1128, c.y)) << c.string;
        }
    }

    auto& pick = editor.getHeader().getPick();
    EXPECT_FALSE (pick.isVisible());
    p->setParameterFromGUI (QNGRow::sStrumToggle, 1.0f, nullptr);
    // No flag is raised by the test here: setting the parameter has to be enough for the next
    // refresh to show or hide the pick.
    p->getController().processGuiUpdate();
    EXPECT_TRUE (pick.isVisible());
    EXPECT_EQ (pick.getPosition(), juce::Point<int> (932, 133));
    tick (*p, Flag::flagPickDown);
    EXPECT_EQ (pick.index, 5);
    tick (*p, Flag::flagPickUp);
    EXPECT_EQ (pick.index, 0);
    p->setParameterFromGUI (QNGRow::sStrumToggle, 0.0f, nullptr);
    p->getController().processGuiUpdate();
    EXPECT_FALSE (pick.isVisible());

    EXPECT_EQ (QNGEditorHeader::pickStrokeMs (10, 0), 42);
    EXPECT_EQ (QNGEditorHeader::pickStrokeMs (29, 1), 104);
}

TEST_F (EditorWindow, CountsItselfPresentBeforeItIsTheActiveEditorAndLeavesNoActionBehind)
{
    auto p = loadedProcessor();
    auto& controller = p->getController();
    // Asks from a second thread, because the answer must also hold off the message thread. The
    // join comes before the return, so the captured local outlives the thread.
    auto otherThreadSees = [&] {
        bool seen = false;
        std::thread ([&] { seen = controller.hasActiveEditor(); }).join();
        return seen;
    };
    // Counts the controls registered in the shared list and in each parameter's own list; a list
    // that does not exist counts as zero.
    auto registered = [&] {
        long n = p->getParameterList().multiParamControl != nullptr ? p->getParameterList().multiParamControl->size() : 0;
        for (auto* param : p->getParameterList().params)
            if (param != nullptr && param->controls != nullptr)
                n += param->controls->size();
        return n;
    };
    // Taken before the window opens, so the final comparison looks only at what the window added
    // and not at an assumed count of zero.
    const long before = registered();
    EXPECT_FALSE (otherThreadSees());
    {
        // Built directly, as the host does inside createEditorIfNeeded: JUCE
        // does not know the editor yet.
        OrvoAudioProcessorEditor editor (*p);
        EXPECT_EQ (p->getActiveEditor(), nullptr);
        EXPECT_TRUE (otherThreadSees()) << "a change made now reaches the window";
        EXPECT_GT (registered(), before);
    }
    EXPECT_FALSE (otherThreadSees());
    EXPECT_EQ (registered(), before) << "no registry keeps a control of the closed window";

    // Every flag raised after the window went: the refresh must reach nothing of it.
    for (int f = 0; f < QNPluginController::numUpdateFlags; ++f)
        controller.guiUpdateFlags[f] = true;
    // Nothing is checked after this call: the test passes if handling every flag without a window
    // does not touch a destroyed component.
    controller.processGuiUpdate();
}

TEST_F (EditorWindow, StaysBusyWhileALoadRunsAndEndsItByItselfWhenTheMessageIsMissed)
{
    // Made directly, because this test needs the first load still running.
    auto p = std::make_unique<OrvoAudioProcessor>();
    // The loading thread needs the pool's lock of loads before it ends:
    // while it is held here the first load cannot end, however slow the build.
    LoadHeld loadHeld (*p);
    ASSERT_TRUE (p->isThreadRunning()) << "the first load waits for a sign of use";
    {
        // Closed during the load: the load's end message finds no window.
        OrvoAudioProcessorEditor closedEarly (*p);
        EXPECT_TRUE (closedEarly.isBusy());
    }
    OrvoAudioProcessorEditor editor (*p);
    EXPECT_TRUE (editor.isBusy());
    EXPECT_TRUE (editor.getHeader().getSpinner().isVisible());
    EXPECT_FALSE (editor.isEnabled());

    // The window is not showing and is not told; the tick still ends the busy state.
    p->removeChangeListener (&editor);
    // Has to come before the wait below, which could not return while the lock is held.
    loadHeld.release();
    p->waitForLoad();
    // The tick that ends the busy state needs the message loop, so messages are handled here until
    // it has run, for at most 3000 ms.
    EXPECT_TRUE (uitest::pumpUntil ([&] { return ! editor.isBusy(); }, 3000));
    EXPECT_TRUE (editor.isEnabled());
    EXPECT_FALSE (editor.getHeader().getSpinner().isVisible());
}

TEST_F (EditorWindow, TwoWindowsOfTwoInstancesOpenAndCloseMidSlideOfTheirParts)
{
    auto a = loadedProcessor();
    auto b = loadedProcessor();
    // Stored before the window is built; the constructor must replace the unknown name in the view
    // state too, not just show another page.
    a->getParameterList().viewState().currentPage = "no such page";
    auto first = std::make_unique<OrvoAudioProcessorEditor> (*a);
    auto second = std::make_unique<OrvoAudioProcessorEditor> (*b);
    EXPECT_EQ (a->getParameterList().viewState().currentPage, "main") << "an unknown page opens main";
    tick (*a, Flag::flagPickDown);
    tick (*b, Flag::flagPickUp);
    // The second window stays open and gets another refresh after this, so closing one must not
    // disturb parts the other still uses.
    first.reset(); // while the pick glides
    tick (*b, Flag::flagStringMode);
    second.reset();
    // The condition is never true, so this simply handles messages for 150 ms, giving any timer or
    // callback left by the closed windows the chance to fire.
    uitest::pumpUntil ([] { return false; }, 150);
    // The processor outlives its window, and a pick stroke must still be handled with nothing to
    // draw it.
    tick (*a, Flag::flagPickDown);
}

} // namespace
