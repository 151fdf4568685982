/*
 * Checks that a row of the parameter table and its JUCE host parameter stay in step without
 * answering each other's changes. A host change arrives through setValue() as a value from 0 to 1,
 * is turned into the row's own unit and goes once through the table's dispatch. A change made with
 * setParameter(), or a gesture, goes the other way and reaches the host's listeners. HostListener
 * counts what the host hears and dispatchCount what the table handles, so an echo in either
 * direction shows as one count too many. The counts are compared with a value read just before the
 * step under test.
 */
#include <gtest/gtest.h>

#include "ParamControls.h"
#include "juceParameterBool.h"
#include "juceParameterFloat.h"
#include "juceParameterFloatLog.h"
#include "juceParameterInt.h"
#include "support/TestParameterTable.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
    /** Counts what the host side of a parameter hears while it lives. */
    struct HostListener : juce::AudioProcessorParameter::Listener
    {
        // Registers by reference and unregisters in the destructor, so the parameter must outlive
        // the listener. The tests declare it after the HostedTable, which makes it go first.
        explicit HostListener (juce::AudioProcessorParameter& p) : parameter (p)   { parameter.addListener (this); }
        ~HostListener() override                                                   { parameter.removeListener (this); }

        void parameterValueChanged (int, float) override           { ++valueChanges; }
        // The conditional yields the counter itself, not a copy, so the increment lands on the
        // start or the end count.
        void parameterGestureChanged (int, bool starting) override { ++(starting ? gestureStarts : gestureEnds); }

        juce::AudioProcessorParameter& parameter;
        int valueChanges = 0, gestureStarts = 0, gestureEnds = 0;
    };

    /** Lets a test hand a float adapter an exact new value. */
    struct ProbeFloat : juceParameterFloat
    {
        using juceParameterFloat::juceParameterFloat;
        using juceParameterFloat::valueChanged;
    };
}

TEST (HostAdapters, AddedToAProcessorWithTheDecimalIndexAsId)
{
    HostedTable hosted;
    const auto& hostParams = hosted.processor.getParameters();

    ASSERT_EQ (hostParams.size(), TestParameterTable::numParams - 1); // the hidden one is not there
    EXPECT_EQ (hosted.table.hidden.hostParameter, nullptr);

    for (auto* p : hosted.table.params)
    {
        // Rows that are not automatable have no host parameter, and the null check below would end
        // the test on them.
        if (! p->automatable)
            continue;

        auto* host = p->hostParameter;
        ASSERT_NE (host, nullptr) << p->name;
        // Hosts store automation and sessions under this ID, so moving a row to another index
        // would attach them to a different parameter.
        EXPECT_EQ (host->getParameterID(), juce::String (p->row.index()));
        EXPECT_EQ (host->getName (100), p->name);
        EXPECT_TRUE (host->isMetaParameter());
        EXPECT_TRUE (hostParams.contains (host));
    }

    EXPECT_EQ (hosted.table.volume.hostFloat, hosted.table.volume.hostParameter);
    // A logarithmic row fills hostFloatLog and leaves hostFloat null, so code that reaches for
    // hostFloat must not expect it on every float row.
    EXPECT_EQ (hosted.table.frequency.hostFloatLog, hosted.table.frequency.hostParameter);
    EXPECT_EQ (hosted.table.frequency.hostFloat, nullptr);
    EXPECT_EQ (hosted.table.capo.hostInt, hosted.table.capo.hostParameter);
    EXPECT_EQ (hosted.table.fretSound.hostBool, hosted.table.fretSound.hostParameter);

    // Defaults reach the host.
    EXPECT_NEAR (hosted.host (TestParameterTable::volumeIndex).getDefaultValue(), 0.3f, 1.0e-6f);
    EXPECT_EQ (hosted.host (TestParameterTable::fretSoundIndex).getDefaultValue(), 1.0f);
    EXPECT_NEAR (hosted.host (TestParameterTable::volumeIndex).getNormalisableRange().interval, 0.01f, 1.0e-7f);
}

TEST (HostAdapters, LogarithmicMapping)
{
    // The middle of the travel is the geometric mean of the ends: 20 * (20000 / 20)^0.5 =
    // 632.4555. The ends themselves are compared exactly below, so rounding may not move them.
    EXPECT_NEAR (juceParameterFloatLog::fromNormalised (20.0f, 20000.0f, 0.5f), 632.4555f, 1.0e-3f);
    EXPECT_EQ (juceParameterFloatLog::fromNormalised (20.0f, 20000.0f, 0.0f), 20.0f);
    EXPECT_EQ (juceParameterFloatLog::fromNormalised (20.0f, 20000.0f, 1.0f), 20000.0f);
    EXPECT_EQ (juceParameterFloatLog::toNormalised (20.0f, 20000.0f, 20.0f), 0.0f);
    EXPECT_EQ (juceParameterFloatLog::toNormalised (20.0f, 20000.0f, 20000.0f), 1.0f);
    // Zero lies below the range and its logarithm is not finite, so it has to come out as the
    // lower end.
    EXPECT_EQ (juceParameterFloatLog::toNormalised (20.0f, 20000.0f, 0.0f), 0.0f);

    for (float v : { 0.1f, 0.33f, 0.5f, 0.9f })
        EXPECT_NEAR (juceParameterFloatLog::toNormalised (20.0f, 20000.0f,
                                                          juceParameterFloatLog::fromNormalised (20.0f, 20000.0f, v)),
                     v, 1.0e-6f);

    HostedTable hosted;
    auto& host = hosted.host (TestParameterTable::frequencyIndex);
    EXPECT_EQ (host.getText (0.5f, 0), "632.46");
    // The default also takes the logarithmic path: 1000 Hz is log (50) / log (1000), about 0.566
    // of the travel, not the 0.049 of a linear range.
    EXPECT_NEAR (host.getDefaultValue(), juceParameterFloatLog::toNormalised (20.0f, 20000.0f, 1000.0f), 1.0e-6f);
}

TEST (HostAdapters, LogTextShortensWithoutChangingTheValue)
{
    struct TextCase { float value; int maxLength; const char* expected; };

    // A maxLength of 0 sets no limit. Otherwise decimals are given up until the text fits, and
    // rounded: 632.4555 is "632.46" with two, one character too long for 5, so it becomes "632.5".
    // Whole digits stay even when they exceed the limit, since cutting them would show another
    // value.
    const TextCase cases[] = {
        { 1000.0f,  0, "1000.00" },
        { 1000.0f,  7, "1000.00" },
        { 1000.0f,  6, "1000.0" },
        { 1000.0f,  4, "1000" },
        { 1000.0f,  3, "1000" },     // never "100"
        { 20000.0f, 2, "20000" },
        { 632.4555f, 5, "632.5" },
        { 632.4555f, 3, "632" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (juceParameterFloatLog::valueToText (c.value, c.maxLength), juce::String (c.expected))
            << c.value << " in " << c.maxLength;

    HostedTable hosted;
    auto& host = hosted.host (TestParameterTable::frequencyIndex);
    EXPECT_EQ (host.getText (host.convertTo0to1 (1000.0f), 3), "1000");
}

TEST (HostAdapters, HostChangesReachTheDispatchAndAreNotReportedBack)
{
    HostedTable hosted;
    auto& t = hosted.table;
    auto& host = hosted.host (TestParameterTable::volumeIndex);
    HostListener listener (host);
    CountingControl control (&t, TestParameterTable::volumeIndex, nullptr);
    // Spans several rows, the volume among them, so one host change must mark both this control
    // and the single-row one.
    CountingRangeControl range (&t, rowAt (0), rowAt (3), nullptr);

    const int before = t.dispatchCount;
    host.setValue (0.25f); // the host moves the parameter to 0.5

    EXPECT_EQ (t.dispatchCount, before + 1);
    EXPECT_FLOAT_EQ (t.volume.value.load(), 0.5f);
    EXPECT_FALSE (t.volume.isInHostCallback());
    EXPECT_EQ (listener.valueChanges, 0);   // not reported back to the host
    EXPECT_TRUE (control.dirty.load());
    EXPECT_TRUE (range.dirty.load());

    // The same value again is no change.
    host.setValue (0.25f);
    EXPECT_EQ (t.dispatchCount, before + 1);
}

TEST (HostAdapters, ReportedValuesAreNotEchoed)
{
    HostedTable hosted;
    auto& t = hosted.table;
    auto& host = hosted.host (TestParameterTable::volumeIndex);
    HostListener listener (host);

    const int before = t.dispatchCount;
    // The row runs from 0 to 2, so 1.5 reaches the host as 0.75. Telling the host calls back into
    // the adapter, which must not dispatch the value a second time.
    t.setParameter (TestParameterTable::volumeIndex, 1.5f);

    EXPECT_EQ (t.dispatchCount, before + 1);            // no second call through the host callback
    EXPECT_EQ (listener.valueChanges, 1);               // the host heard the new value once
    EXPECT_FLOAT_EQ (host.getValue(), 0.75f);
    EXPECT_FALSE (t.volume.busy.load());

    // Setting the value the host already holds reports nothing.
    t.setParameter (TestParameterTable::volumeIndex, 1.5f);
    EXPECT_EQ (listener.valueChanges, 1);
}

TEST (HostAdapters, AutomationIsIgnoredWhileAGestureIsOpen)
{
    HostedTable hosted;
    auto& t = hosted.table;
    auto& host = hosted.host (TestParameterTable::capoIndex);
    HostListener listener (host);

    t.beginParameterChangeGesture (TestParameterTable::capoIndex);
    // A second begin while the gesture is open must not reach the host as another start; the
    // doubled end below is held to the same rule.
    t.beginParameterChangeGesture (TestParameterTable::capoIndex);
    EXPECT_TRUE (t.capo.gesture.load());
    EXPECT_EQ (listener.gestureStarts, 1);

    const int before = t.dispatchCount;
    // While the user holds the control, the host's 7 must neither be dispatched nor change the
    // stored 0.
    host.setValue (host.convertTo0to1 (7.0f));
    EXPECT_EQ (t.dispatchCount, before);
    EXPECT_EQ (t.capo.value.load(), 0);

    t.endParameterChangeGesture (TestParameterTable::capoIndex);
    t.endParameterChangeGesture (TestParameterTable::capoIndex);
    EXPECT_FALSE (t.capo.gesture.load());
    EXPECT_EQ (listener.gestureEnds, 1);

    host.setValue (host.convertTo0to1 (7.0f));
    EXPECT_EQ (t.dispatchCount, before + 1);
    EXPECT_EQ (t.lastDispatchedValue.load(), 7.0f);
    EXPECT_EQ (t.capo.value.load(), 7);

    // A parameter the host does not see has no gesture.
    t.beginParameterChangeGesture (TestParameterTable::hiddenIndex);
    EXPECT_FALSE (t.hidden.gesture.load());
}

TEST (HostAdapters, FloatChangesWithinTheEpsilonAreIgnored)
{
    TestParameterTable t;
    ProbeFloat probe (&t.volume, "0", "M-Mic 1 Vol", 0.0f, 2.0f, 0.0f);
    t.volume.value = 0.0f;

    struct EpsCase { float newValue; bool applied; };
    // The second value is the float epsilon itself: a difference has to exceed it, not just equal
    // it, to count. The last case shows that the size of the difference matters, not its sign.
    const EpsCase cases[] = { { 1.0e-7f, false }, { 1.1920929e-7f, false }, { 1.0e-6f, true }, { -1.0e-6f, true } };

    for (const auto& c : cases)
    {
        // Starting from 0 again makes each new value equal to the difference being tested.
        t.volume.value = 0.0f;
        const int before = t.dispatchCount;
        probe.valueChanged (c.newValue);
        EXPECT_EQ (t.dispatchCount - before, c.applied ? 1 : 0) << c.newValue;
    }
}

TEST (HostAdapters, TogglesArriveAsPlusOrMinusOne)
{
    HostedTable hosted;
    auto& t = hosted.table;
    auto& host = hosted.host (TestParameterTable::fretSoundIndex);
    // The row must start switched on, or the 0 sent next would be no change and nothing would be
    // dispatched.
    ASSERT_TRUE (t.fretSound.value.load());

    host.setValue (0.0f);
    // Off is dispatched as -1, not 0, so a change function has to test the sign.
    EXPECT_EQ (t.lastDispatchedValue.load(), -1.0f);
    EXPECT_FALSE (t.fretSound.value.load());

    const int before = t.dispatchCount;
    host.setValue (0.0f);
    EXPECT_EQ (t.dispatchCount, before);

    host.setValue (1.0f);
    EXPECT_EQ (t.lastDispatchedValue.load(), 1.0f);
    EXPECT_TRUE (t.fretSound.value.load());
}

TEST (HostAdapters, FloatParametersMoveInSteps)
{
    HostedTable hosted;
    auto& t = hosted.table;
    auto& host = hosted.host (TestParameterTable::volumeIndex);

    // Halved because the row spans 0 to 2: the host sends 0.061725, which stands for 0.12345 and
    // snaps to 0.12 on the 0.01 grid.
    host.setValue (0.12345f / 2.0f);
    EXPECT_NEAR (t.lastDispatchedValue.load(), 0.12f, 1.0e-6f);
    EXPECT_NEAR (t.volume.value.load(), 0.12f, 1.0e-6f);
}

TEST (HostAdapters, ARangeWithoutExtentStaysFinite)
{
    HostedTable hosted;
    auto& t = hosted.table;
    auto& host = hosted.host (TestParameterTable::metronomeSoundIndex);

    // With equal ends, scaling to 0..1 would divide zero by zero, and the host would be given a
    // NaN.
    EXPECT_TRUE (std::isfinite (host.getValue()));
    EXPECT_TRUE (std::isfinite (host.getDefaultValue()));

    const int before = t.dispatchCount;
    // Even the top of the travel maps to the only value there is, the 0 already held, so nothing
    // is dispatched.
    host.setValue (1.0f);
    EXPECT_EQ (t.dispatchCount, before);
    EXPECT_EQ (t.metronomeSound.value.load(), 0);
}

TEST (HostAdapters, EachThreadKeepsItsOwnHostChangeMarkOnTheSameRow)
{
    // A host may change one row from its audio thread and its message thread at
    // once. The thread that finishes first must not clear the other's mark, or
    // the other reports the host's own change back to it (a listener lock taken
    // on the audio thread).
    TestParameterTable t;
    auto& row = t.volume;
    std::atomic<int> stage { 0 };
    std::atomic<bool> firstKeptItsMark { false }, secondHadItsMark { false };
    // The value tells the two calls apart: 1.0 holds the first thread inside its callback, 0.5
    // passes straight through on the test's own thread.
    row.changeFunction = [&] (QNParamRow, float v)
    {
        if (v == 1.0f)
        {
            stage = 1;
            while (stage.load() < 2)
                std::this_thread::yield();
            // Read only after the other thread's change has come and gone, which is when a mark
            // shared by both would already be cleared.
            firstKeptItsMark = row.isInHostCallback();
        }
        else
        {
            secondHadItsMark = row.isInHostCallback();
        }
    };
    std::thread first ([&] { row.applyHostChange (1.0f); });
    while (stage.load() < 1)
        std::this_thread::yield();
    row.applyHostChange (0.5f);
    // The first thread is still inside its callback here, so a mark shared between threads would
    // read true.
    EXPECT_FALSE (row.isInHostCallback());
    // Set only after the second change has returned; releasing the first thread sooner would let
    // the two calls finish in either order and prove nothing.
    stage = 2;
    first.join();
    EXPECT_TRUE (secondHadItsMark.load());
    EXPECT_TRUE (firstKeptItsMark.load());
}
