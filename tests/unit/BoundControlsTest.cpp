/*
 * Exercises how controls bound to parameters are marked dirty and later refreshed. A control built
 * on a table with a valid index joins that parameter's registry, a range control joins the table's
 * list-wide one, and destruction takes either out again. A change marks controls through
 * triggerControlUpdates or triggerUpdate; checkUpdate then calls update on the marked ones and
 * clears their flags. Triggers from another thread are only noted, and take effect in checkUpdate.
 * Most tests declare the table before its controls, so that the controls are destroyed first.
 */
#include <gtest/gtest.h>

#include "MultiParamControl.h"
#include "ParamControls.h"
#include "support/TestParameterTable.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

TEST (BoundControls, TheSourceOfAChangeIsNotMarked)
{
    TestParameterTable t;
    CountingControl a (&t, TestParameterTable::volumeIndex, nullptr);
    CountingControl b (&t, TestParameterTable::volumeIndex, nullptr);
    CountingControl other (&t, TestParameterTable::capoIndex, nullptr);
    CountingRangeControl range (&t, rowAt (0), rowAt (3), nullptr);

    t.triggerControlUpdates (TestParameterTable::volumeIndex, &a);
    EXPECT_FALSE (a.dirty.load());
    EXPECT_TRUE (b.dirty.load());
    EXPECT_FALSE (other.dirty.load());
    EXPECT_TRUE (range.dirty.load());

    // Flags stay set until checkUpdate or a manual reset. Without this reset, range would still
    // carry its mark from the first trigger and fail the check below.
    b.dirty = false;
    range.dirty = false;
    t.triggerControlUpdates (TestParameterTable::volumeIndex, &range);
    EXPECT_TRUE (a.dirty.load());
    EXPECT_TRUE (b.dirty.load());
    EXPECT_FALSE (range.dirty.load());
}

TEST (BoundControls, SourceExclusionHoldsForWidgetsWithSeveralBases)
{
    // A widget usually derives from a JUCE component and the control; the registry must
    // recognise it through its control part.
    struct Widget : juce::ReferenceCountedObject, CountingControl
    {
        using CountingControl::CountingControl;
    };

    TestParameterTable t;
    // The reference-counted object is the first base, so the control part normally lies at a
    // different address from the widget itself. Excluding the source works only if the registry
    // compares pointers to the control part.
    Widget w (&t, TestParameterTable::volumeIndex, nullptr);
    t.triggerControlUpdates (TestParameterTable::volumeIndex, &w);
    EXPECT_FALSE (w.dirty.load());
}

TEST (BoundControls, DuplicateRegistrations)
{
    TestParameterTable t;

    {
        CountingControl c (&t, TestParameterTable::volumeIndex, nullptr);
        // The constructor has already registered c, so this is a second registration of the same
        // pointer. The per-parameter registry keeps one entry for it.
        t.volume.controls->addControl (&c);
        EXPECT_EQ (t.volume.controls->size(), 1);
    }
    EXPECT_EQ (t.volume.controls->size(), 0);

    auto range = std::make_unique<CountingRangeControl> (&t, rowAt (0), rowAt (3), nullptr);
    // Unlike the per-parameter registry, the list-wide one accepts the same control twice: one
    // entry from the constructor and one from this call.
    t.multiParamControl->addControl (range.get());
    EXPECT_EQ (t.multiParamControl->size(), 2);

    t.multiParamControl->triggerUpdate (nullptr, rowAt (2));
    t.multiParamControl->checkUpdate();
    // With two entries for one control, the number of refreshes depends on how the walk meets the
    // flag, so only a lower bound is checked.
    EXPECT_GE (range->updates, 1);
    EXPECT_FALSE (range->dirty.load());

    // Destroying the control removes both registrations: no dangling entry is walked later.
    range.reset();
    EXPECT_EQ (t.multiParamControl->size(), 0);
    t.multiParamControl->triggerUpdate (nullptr, rowAt (2));

    // Other controls are not range controls and are ignored by the list-wide registry.
    CountingControl single (&t, TestParameterTable::volumeIndex, nullptr);
    t.multiParamControl->addControl (&single);
    EXPECT_EQ (t.multiParamControl->size(), 0);
}

TEST (BoundControls, RangeBoundsAreInclusive)
{
    TestParameterTable t;
    CountingRangeControl range (&t, rowAt (61), rowAt (72), nullptr);

    // Each end is tested with the row just outside it: 60 and 73 must stay unmarked, 61 and 72
    // must be marked.
    const std::pair<int, bool> cases[] = { { 60, false }, { 61, true }, { 66, true }, { 72, true }, { 73, false } };

    for (auto [index, marked] : cases)
    {
        // A trigger sets flags but does not clear them. Without this reset the mark from row 72
        // would still be there when row 73 is tested.
        range.dirty = false;
        t.multiParamControl->triggerUpdate (nullptr, rowAt (index));
        EXPECT_EQ (range.dirty.load(), marked) << index;
    }
}

TEST (BoundControls, CheckUpdateRefreshesDirtyControlsAndClearsAll)
{
    TestParameterTable t;
    CountingControl a (&t, TestParameterTable::volumeIndex, nullptr);
    CountingControl b (&t, TestParameterTable::volumeIndex, nullptr);
    // Each of these covers a single row. The volume parameter sits at row 0, so a volume change
    // reaches r1 and passes r2 by.
    CountingRangeControl r1 (&t, rowAt (0), rowAt (0), nullptr);
    CountingRangeControl r2 (&t, rowAt (5), rowAt (5), nullptr);

    // Naming a as the source leaves it unmarked, so b is the one volume control that checkUpdate
    // refreshes.
    t.triggerControlUpdates (TestParameterTable::volumeIndex, &a);
    t.volume.controls->checkUpdate();
    t.multiParamControl->checkUpdate();

    EXPECT_EQ (a.updates, 0);
    EXPECT_EQ (b.updates, 1);
    EXPECT_EQ (r1.updates, 1);
    EXPECT_EQ (r2.updates, 0);

    // The element type is spelled out because the four pointers have two different types, from
    // which no common type would be deduced.
    for (QNAutomationControl* c : std::initializer_list<QNAutomationControl*> { &a, &b, &r1, &r2 })
        EXPECT_FALSE (c->dirty.load());

    // Nothing marked: nothing refreshed.
    t.volume.controls->checkUpdate();
    EXPECT_EQ (b.updates, 1);
}

TEST (BoundControls, UpdateMayChangeTheRegistry)
{
    // A refresh that destroys another control of the same parameter (a page rebuilding
    // itself) must not make the walk touch the destroyed control.
    struct Rebuilder : CountingControl
    {
        using CountingControl::CountingControl;
        // This override replaces the base's counting, so it increments updates itself. Resetting
        // victim runs its destructor, which unregisters it while checkUpdate is still walking the
        // same registry. A second call would find victim null and do nothing more.
        void update() override   { ++updates; victim.reset(); }
        std::unique_ptr<CountingControl> victim;
    };

    TestParameterTable t;
    Rebuilder first (&t, TestParameterTable::volumeIndex, nullptr);
    first.victim = std::make_unique<CountingControl> (&t, TestParameterTable::volumeIndex, nullptr);

    // A null source excludes nobody, so both first and its victim are marked when the walk begins.
    t.triggerControlUpdates (TestParameterTable::volumeIndex, nullptr);
    t.volume.controls->checkUpdate();

    EXPECT_EQ (first.updates, 1);
    EXPECT_EQ (first.victim, nullptr);
    EXPECT_EQ (t.volume.controls->size(), 1);
}

TEST (BoundControls, UnboundControlsAreInNoRegistry)
{
    TestParameterTable t;
    // Without a table the index is still stored, but there is no parameter to bind to and no
    // registry to join.
    CountingControl unbound (nullptr, rowAt (3), nullptr);
    EXPECT_EQ (unbound.paramIndex, rowAt (3));
    EXPECT_EQ (unbound.boundParam, nullptr);

    // numParams is one past the last valid index and -1 is one before the first. Both must give a
    // null parameter rather than a read outside the table.
    CountingControl outOfRange (&t, rowAt (TestParameterTable::numParams), nullptr);
    CountingControl negative (&t, rowAt (-1), nullptr);
    EXPECT_EQ (outOfRange.boundParam, nullptr);
    EXPECT_EQ (negative.boundParam, nullptr);

    // Summing over all parameters also catches a control that was registered under the wrong one.
    long total = 0;
    for (auto* p : t.params)
        total += p->controls->size();
    EXPECT_EQ (total, 0);

    CountingRangeControl noList (nullptr, rowAt (0), rowAt (3), nullptr);
    EXPECT_EQ (t.multiParamControl->size(), 0);
}

TEST (BoundControls, RebindingMovesTheRegistration)
{
    TestParameterTable t;
    CountingControl c (&t, TestParameterTable::volumeIndex, nullptr);
    // Binding again must leave the old registry as well as join the new one; otherwise volume
    // changes would go on marking a control that now shows capo.
    c.bindToParameter (&t, TestParameterTable::capoIndex, nullptr);

    EXPECT_EQ (t.volume.controls->size(), 0);
    EXPECT_EQ (t.capo.controls->size(), 1);
    EXPECT_EQ (c.boundParam, &t.capo);
}

TEST (BoundControls, ControlsOutlivingTheirTableAreDetached)
{
    // Declared outside the inner block so that both controls are still alive when the table is
    // destroyed.
    auto range = std::unique_ptr<CountingRangeControl>();
    auto single = std::unique_ptr<CountingControl>();

    {
        TestParameterTable t;
        range = std::make_unique<CountingRangeControl> (&t, rowAt (0), rowAt (3), nullptr);
        single = std::make_unique<CountingControl> (&t, TestParameterTable::volumeIndex, nullptr);
    }

    EXPECT_EQ (range->rangeList, nullptr);
    EXPECT_EQ (single->boundParam, nullptr);
    // These destructors run with the table gone. They rely on the pointers having been nulled,
    // since unregistering through the old ones would touch freed memory.
    range.reset();
    single.reset();
}

TEST (BoundControls, MarkingFromOtherThreadsWhileControlsComeAndGo)
{
    HostedTable hosted;
    auto& t = hosted.table;
    auto& host = hosted.host (TestParameterTable::volumeIndex);

    std::atomic<bool> stop { false };
    std::atomic<long> walks { 0 };

    // The audio thread: host automation and engine changes mark controls all the time.
    std::thread audio ([&]
    {
        float v = 0.0f;

        while (! stop.load())
        {
            // A sawtooth that climbs by 0.01 until it passes 0.9 and then drops to 0, so each
            // value handed to the host differs from the one before.
            v = v > 0.9f ? 0.0f : v + 0.01f;
            host.setValue (v);
            t.triggerControlUpdates (TestParameterTable::volumeIndex, nullptr);
            t.multiParamControl->triggerUpdate (nullptr, rowAt (2));
            // Counted after both triggers, so a nonzero count means at least one full pass was
            // made.
            ++walks;
        }
    });

    // The message thread: pages open and close, the timer refreshes.
    int rounds = 0;

    while (rounds < 2000)
    {
        std::vector<std::unique_ptr<QNAutomationControl>> page;

        for (int i = 0; i < 8; ++i)
        {
            page.push_back (std::make_unique<CountingControl> (&t, TestParameterTable::volumeIndex, nullptr));
            page.push_back (std::make_unique<CountingRangeControl> (&t, rowAt (0), rowAt (3), nullptr));
        }

        t.volume.controls->checkUpdate();
        t.multiParamControl->checkUpdate();

        // Erasing from the middle makes the order of destruction neither that of registration nor
        // its reverse: of 16 controls, index 8 goes first, then index 7 of the remaining 15.
        while (! page.empty())
            page.erase (page.begin() + (long) (page.size() / 2));

        ++rounds;
    }

    // On a loaded machine the other thread may not have run yet.
    while (walks.load() == 0)
        std::this_thread::yield();

    // Must come before join, because the audio loop ends only when it sees this flag. The
    // registries are then read with no other thread running.
    stop = true;
    audio.join();

    EXPECT_GT (rounds, 0);
    EXPECT_GT (walks.load(), 0);
    EXPECT_EQ (t.volume.controls->size(), 0);
    EXPECT_EQ (t.multiParamControl->size(), 0);
}

TEST (BoundControls, ChangesFromAnotherThreadAreNotedAndMarkedAtTheNextRefresh)
{
    TestParameterTable t;
    CountingControl a (&t, TestParameterTable::volumeIndex, nullptr);
    CountingControl other (&t, TestParameterTable::capoIndex, nullptr);
    // Volume is the last row of this range, so the noted index has to respect the inclusive upper
    // bound too.
    CountingRangeControl inRange (&t, rowAt (0), TestParameterTable::volumeIndex, nullptr);
    CountingRangeControl outOfRange (&t, TestParameterTable::frequencyIndex, TestParameterTable::capoIndex, nullptr);

    // The audio thread touches no control: it only notes the index.
    std::thread ([&] { t.triggerControlUpdates (TestParameterTable::volumeIndex, &a); }).join();
    EXPECT_FALSE (a.dirty.load());
    EXPECT_FALSE (inRange.dirty.load());

    // The noted index is turned into marks and refreshed within the same call. Each registry
    // handles its own share: this one refreshes a, the list-wide one refreshes inRange.
    t.volume.controls->checkUpdate();
    t.capo.controls->checkUpdate();
    t.multiParamControl->checkUpdate();
    EXPECT_EQ (a.updates, 1) << "off the owning thread the source is not known: every control refreshes";
    EXPECT_EQ (other.updates, 0);
    EXPECT_EQ (inRange.updates, 1);
    EXPECT_EQ (outOfRange.updates, 0);

    // Taken once: the next refresh has nothing to do.
    t.volume.controls->checkUpdate();
    t.multiParamControl->checkUpdate();
    EXPECT_EQ (a.updates, 1);
    EXPECT_EQ (inRange.updates, 1);
}
