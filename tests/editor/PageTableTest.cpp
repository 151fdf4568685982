/*
 * Tests a table of named pages inside one window, using plain components as pages and hooks that
 * count their calls. A test makes a Rig, calls open() to show the stored page, then show() to
 * switch, and reads the table, the pages and the Rig's own fields. Slides and delayed hooks
 * advance only while messages are pumped, so a check made straight after show() sees the state
 * that call left behind.
 */
#include "QNGPageTable.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** A window with stand-in pages: "main" and "strum" in the lower half, "amp"
    over the whole window, "fx" with shown/hidden hooks that record their calls. */
struct Rig
{
    // Registers the pages but opens none; a test calls open() itself, so it can first change
    // animationsOff.
    explicit Rig (juce::String stored = "main", bool delayedHooks = true) : storedName (std::move (stored))
    {
        window.setSize (1250, 580);
        window.addAndMakeVisible (firstTab);
        table = std::make_unique<QNGPageTable> (window, storedName, animationsOff, delayedHooks, &firstTab);
        for (auto name : { "main", "strum", "fx" })
        {
            QNGPageTable::Entry e;
            e.name = name;
            // name is captured by value because the build runs after the loop has moved on; it
            // points at a string literal, so it stays valid.
            e.build = [this, name] {
                ++built;
                auto page = std::make_unique<juce::Component> (name);
                page->setSize (1250, 290);
                return page;
            };
            // Wrapped in juce::String to compare the text; comparing two const char pointers would
            // compare addresses.
            if (juce::String (name) == "fx")
            {
                e.shown = [this] (juce::Component&) { shownAt.push_back (testclock::nowMs()); };
                e.hidden = [this] (juce::Component&) { ++hiddenCalls; };
            }
            table->add (std::move (e));
        }
        QNGPageTable::Entry amp;
        amp.name = "amp";
        amp.wholeWindow = true;
        amp.build = [this] {
            ++built;
            auto page = std::make_unique<juce::Component> ("amp");
            page->setSize (1250, 580);
            return page;
        };
        table->add (std::move (amp));
    }

    juce::Component* page (const char* name) { return table->getPage (name); }
    // The table reports a previous page only while a slide is running, so null means the slide is
    // over or none began.
    bool slideEnded() { return table->getPreviousPage() == nullptr; }

    // Members are destroyed in reverse order, so the window, the tab and the two settings handed
    // to the table outlive it.
    juce::Component window;
    juce::Component firstTab;
    juce::String storedName;
    bool animationsOff = false;
    std::unique_ptr<QNGPageTable> table;
    int built = 0, hiddenCalls = 0;
    std::vector<double> shownAt;
};

// The window is 580 high and these pages 290, so they rest at y = 580 - 290 = 290.
const juce::Rectangle<int> lowerHalf (0, 290, 1250, 290);
} // namespace

TEST (PageTable, OpensOnTheStoredPageAndFallsBackToMainForUnknownNames)
{
    struct Case
    {
        const char* stored;
        const char* opened;
    };
    // "Strum" differs from "strum" only in case and still falls back to "main": names match
    // exactly.
    for (auto c : { Case { "strum", "strum" }, Case { "main", "main" }, Case { "Strum", "main" }, Case { "bogus", "main" },
                    Case { "", "main" } })
    {
        Rig rig (c.stored);
        ASSERT_TRUE (rig.table->open()) << c.stored;
        EXPECT_EQ (rig.table->getCurrentName(), c.opened) << c.stored;
        EXPECT_EQ (rig.storedName, c.opened) << c.stored;
        EXPECT_EQ (rig.built, 1) << "only the page shown is built: " << c.stored;
        EXPECT_EQ (rig.table->getCurrentPage()->getBounds(), lowerHalf);
        EXPECT_TRUE (rig.table->getCurrentPage()->isVisible());
    }
}

TEST (PageTable, SlidesTheNewPageUpOverTheSlideTimeAndHidesTheOldOneWhenItEnds)
{
    Rig rig;
    rig.table->open();
    auto* main = rig.page ("main");

    // Started before show(), so the measured time cannot come out shorter than the slide itself;
    // the check below still allows 20 ms for timer rounding.
    const testclock::Stopwatch slide;
    ASSERT_TRUE (rig.table->show ("strum"));
    auto* strum = rig.page ("strum");
    ASSERT_NE (strum, nullptr);
    EXPECT_EQ (rig.storedName, "strum");
    EXPECT_EQ (rig.table->getCurrentPage(), strum);
    EXPECT_EQ (rig.table->getPreviousPage(), main);
    // Read before any message is pumped, so the page is still at its starting point, the window's
    // height.
    EXPECT_EQ (strum->getY(), 580) << "starts below the window";

    ASSERT_TRUE (uitest::pumpUntil ([&] { return rig.slideEnded(); }, 3000));
    EXPECT_GE (slide.elapsedMs(), QNGPageTable::slideMs - 20);
    EXPECT_EQ (strum->getBounds(), lowerHalf);
    EXPECT_TRUE (strum->isVisible());
    EXPECT_FALSE (main->isVisible());

    // The tab of the page shown: only the name is stored again.
    rig.storedName = "x";
    ASSERT_TRUE (rig.table->show ("strum"));
    EXPECT_EQ (rig.storedName, "strum");
    EXPECT_EQ (rig.table->getPreviousPage(), nullptr);
    EXPECT_FALSE (rig.table->show ("riff")) << "unregistered pages are refused";
    EXPECT_EQ (rig.table->getCurrentPage(), strum);
}

TEST (PageTable, SwitchesAtOnceWithAnimationsOffAndToAndFromTheWholeWindowPage)
{
    Rig rig;
    rig.table->open();
    auto* main = rig.page ("main");

    // animationsOff is still false here, so the immediate switch comes from amp being a
    // whole-window page.
    rig.table->show ("amp");
    auto* amp = rig.page ("amp");
    EXPECT_EQ (amp->getBounds(), juce::Rectangle<int> (0, 0, 1250, 580));
    EXPECT_TRUE (amp->isVisible());
    EXPECT_FALSE (main->isVisible());
    EXPECT_EQ (rig.table->getPreviousPage(), nullptr);
    // JUCE draws children with a higher index in front, so the page needs the lower one.
    EXPECT_LT (rig.window.getIndexOfChildComponent (amp), rig.window.getIndexOfChildComponent (&rig.firstTab))
        << "the tab row stays above the whole-window page";

    rig.table->show ("main");
    EXPECT_EQ (main->getBounds(), lowerHalf);
    EXPECT_TRUE (main->isVisible());
    EXPECT_FALSE (amp->isVisible());
    EXPECT_EQ (rig.table->getPreviousPage(), nullptr);

    // Both pages are lower-half ones and would slide otherwise. The flag changes after the table
    // was built, so the table has to read it at each switch.
    rig.animationsOff = true;
    rig.table->show ("strum");
    EXPECT_EQ (rig.page ("strum")->getBounds(), lowerHalf);
    EXPECT_FALSE (main->isVisible());
    EXPECT_EQ (rig.table->getPreviousPage(), nullptr);
}

TEST (PageTable, ShownHookRunsAfterTheAttachDelayAndHiddenHookAtOnce)
{
    Rig rig;
    rig.animationsOff = true;
    rig.table->open();
    const auto chosen = testclock::nowMs();
    rig.table->show ("fx");
    ASSERT_TRUE (uitest::pumpUntil ([&] { return ! rig.shownAt.empty(); }, 3000));
    EXPECT_GE (rig.shownAt[0] - chosen, QNGPageTable::attachDelayMs - 20);

    rig.table->show ("main");
    // Nothing was pumped since show(), so the hook ran inside that call.
    EXPECT_EQ (rig.hiddenCalls, 1);

    // Left before the delay ran out: no attachment.
    rig.table->show ("fx");
    rig.table->show ("main");
    // The condition is never met, so this pumps for the full 450 ms. The wait must stay longer
    // than attachDelayMs, or a hook still pending would go unnoticed.
    uitest::pumpUntil ([] { return false; }, 450);
    EXPECT_EQ (rig.shownAt.size(), 1u);

    // "GLEnabled" = "False": never shown, never hidden.
    Rig off ("fx", false);
    off.table->open();
    off.table->show ("main");
    uitest::pumpUntil ([] { return false; }, 400);
    EXPECT_TRUE (off.shownAt.empty());
    EXPECT_EQ (off.hiddenCalls, 0);
}

TEST (PageTable, GoesAwayMidSlideWithoutLeavingTheAnimatorAHoldOnItsPages)
{
    {
        Rig rig;
        rig.table->open();
        rig.table->show ("strum");
        // Makes sure a slide is really under way; without one the rest of the test would prove
        // nothing.
        ASSERT_NE (rig.table->getPreviousPage(), nullptr);
        // Destroys the table while the window and tab still exist, so its own cleanup has to end
        // the slide.
        rig.table.reset();
    }
    // The desktop animator would touch freed pages here.
    uitest::pumpUntil ([] { return ! juce::Desktop::getInstance().getAnimator().isAnimating(); }, 1000);
    // The desktop's animator is shared by the whole process, so an animation left running would
    // reach into later tests too.
    EXPECT_FALSE (juce::Desktop::getInstance().getAnimator().isAnimating());
}
