/*
 * Checks the parameter classes through a small test table: how a normalised value becomes a real
 * one with and without a host parameter, how stored values round, what assignParam replaces, and
 * how the controller map and beat rates start and change. Each test builds its own table, so
 * nothing carries over from one test to the next. Expected numbers are worked out by hand from the
 * range of the row, so a changed range or rounding rule shows up here.
 */
#include <gtest/gtest.h>

#include "ParamControls.h"
#include "support/TestParameterTable.h"

#include <cmath>

namespace
{
    struct NormCase
    {
        const char* what;
        TestParameterRow index;
        float min, max;    // applied to the parameter before converting
        float normalised;
        float expected;
    };
}

TEST (ParameterModel, ConvertFromNormValueWithoutHostParameterIsLinearAndUnclamped)
{
    TestParameterTable table;

    // Without a host parameter the result is min + n * (max - min): 20 + 0.5 * 19980 = 10010, even
    // for a frequency. Whole numbers then round halves away from zero, so -3 + 0.5 * 3 = -1.5
    // gives -2. A toggle needs more than 0.5 to be on.
    const NormCase cases[] = {
        { "float quarter",             TestParameterTable::volumeIndex,    0.0f,  2.0f,     0.25f, 0.5f },
        { "float not clamped",         TestParameterTable::volumeIndex,    0.0f,  2.0f,     1.5f,  3.0f },
        { "frequency is linear",       TestParameterTable::frequencyIndex, 20.0f, 20000.0f, 0.5f,  10010.0f },
        { "int 1.5 rounds up",         TestParameterTable::capoIndex,      0.0f,  3.0f,     0.5f,  2.0f },
        { "int -1.5 rounds away",      TestParameterTable::capoIndex,      -3.0f, 0.0f,     0.5f,  -2.0f },
        { "int 1.4 rounds down",       TestParameterTable::capoIndex,      0.0f,  2.0f,     0.7f,  1.0f },
        { "toggle at half is off",     TestParameterTable::fretSoundIndex, -1.0f, -1.0f,    0.5f,  0.0f },
        { "toggle above half is on",   TestParameterTable::fretSoundIndex, -1.0f, -1.0f,    0.51f, 1.0f },
    };

    for (const auto& c : cases)
    {
        auto* p = table.getParam (c.index);
        // The cases share one table, so each must write its own range before converting or it
        // would use the range of an earlier case.
        p->min = c.min;
        p->max = c.max;
        EXPECT_NEAR (p->convertFromNormValue (c.normalised), c.expected, 1.0e-3f) << c.what;
    }
}

TEST (ParameterModel, ConvertFromNormValueWithHostParameterUsesTheHostRange)
{
    HostedTable hosted;
    auto& t = hosted.table;

    // The zeros for min and max are fillers that this loop does not apply. The volume case gives
    // 0.0617 * 2 = 0.1234, snapped to 0.12; the frequency midpoint is 20 * sqrt(1000) = 632.4555.
    const NormCase cases[] = {
        { "float snaps to 0.01",       TestParameterTable::volumeIndex,    0, 0, 0.0617f, 0.12f },
        { "float clamps",              TestParameterTable::volumeIndex,    0, 0, 1.5f,    2.0f },
        { "frequency midpoint is log", TestParameterTable::frequencyIndex, 0, 0, 0.5f,    632.4555f },
        { "frequency low end exact",   TestParameterTable::frequencyIndex, 0, 0, 0.0f,    20.0f },
        { "frequency high end exact",  TestParameterTable::frequencyIndex, 0, 0, 1.0f,    20000.0f },
        { "int snaps",                 TestParameterTable::capoIndex,      0, 0, 0.5f,    6.0f },
        { "toggle below half",         TestParameterTable::fretSoundIndex, 0, 0, 0.49f,   0.0f },
        { "toggle above half",         TestParameterTable::fretSoundIndex, 0, 0, 0.51f,   1.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (t.getParam (c.index)->convertFromNormValue (c.normalised), c.expected, 1.0e-3f) << c.what;

    // Compared exactly, since the tolerance in the loop would hide a small error from the
    // logarithmic conversion at the ends.
    EXPECT_EQ (t.frequency.convertFromNormValue (0.0f), 20.0f);
    EXPECT_EQ (t.frequency.convertFromNormValue (1.0f), 20000.0f);
}

TEST (ParameterModel, StoredValuesFollowTheirKind)
{
    TestParameterTable table;

    // This table rounds halves away from zero when it stores a whole number.
    table.setParameter (TestParameterTable::capoIndex, 2.5f);
    EXPECT_EQ (table.capo.value.load(), 3);
    table.setParameter (TestParameterTable::capoIndex, -2.5f);
    EXPECT_EQ (table.capo.value.load(), -3);

    table.setParameter (TestParameterTable::fretSoundIndex, 1.0f);
    EXPECT_EQ (table.getParameter (TestParameterTable::fretSoundIndex), 1.0f);
    table.setParameter (TestParameterTable::fretSoundIndex, -1.0f);
    EXPECT_EQ (table.getParameter (TestParameterTable::fretSoundIndex), 0.0f);

    // A frequency parameter reached through its float base reads the same value.
    table.setParameter (TestParameterTable::frequencyIndex, 440.0f);
    EXPECT_EQ (static_cast<QNParamFloat&> (table.frequency).value.load(), 440.0f);

    // The first index past the end and a negative one both read as 0 instead of reaching outside
    // the table.
    EXPECT_EQ (table.getParameter (rowAt (TestParameterTable::numParams)), 0.0f);
    EXPECT_EQ (table.getParameter (rowAt (-1)), 0.0f);
}

TEST (ParameterModel, AssignParamReplacesTheSlotAndTheRegistry)
{
    TestParameterTable table;
    QNParamFloat replacement;
    // Passing the slot array lets assignParam put the new object into the row's slot, which
    // getParam then returns.
    replacement.assignParam ("M-Mic 2 Vol", TestParameterTable::volumeIndex, 0.0f, 2.0f, 0.3f, "", table.params.data(), false);
    EXPECT_EQ (table.getParam (TestParameterTable::volumeIndex), &replacement);
    EXPECT_EQ (replacement.controls->size(), 0);

    // A second assignment gives a new registry; a control of the first is detached,
    // not left pointing into the deleted registry.
    CountingControl control (&table, TestParameterTable::capoIndex, nullptr);
    // Constructing the control is enough to register it with its row.
    EXPECT_EQ (table.capo.controls->size(), 1);
    // Set beforehand, so that the check below shows the assignment clearing it.
    table.capo.busy = true;
    table.capo.assignParam ("M-Capo", TestParameterTable::capoIndex, 0.0f, 11.0f, 0.0f, "", table.params.data(), true);
    EXPECT_FALSE (table.capo.busy.load());
    EXPECT_EQ (table.capo.controls->size(), 0);
    EXPECT_EQ (control.boundParam, nullptr);
}

TEST (ParameterModel, NewTableHasNoControllerAssignmentsAndDefaultTransport)
{
    TestParameterTable table;

    // -1 marks an entry that drives no parameter.
    for (auto& row : table.controllerMap)
        EXPECT_EQ (row.load(), -1);

    EXPECT_EQ (table.learnIndex.load(), -1);
    EXPECT_EQ (table.bpm.load(), 120.0);
    // 120 beats a minute are 2 a second, spread over 44100 frames.
    EXPECT_DOUBLE_EQ (table.beatsPerFrame, 2.0 / 44100.0);
    EXPECT_EQ (table.modControl, nullptr);
    EXPECT_EQ (table.bendControl, nullptr);

    // An entry is bound first so that the reset has something to undo.
    table.controllerMap[QNParameterList::rowFirstController + 1] = rowAt (0).index();
    table.resetControllerMap();
    EXPECT_EQ (table.controllerMap[QNParameterList::rowFirstController + 1].load(), -1);
}

TEST (ParameterModel, TempoChangesRecomputeTheBeatRates)
{
    TestParameterTable table;
    table.setEngineSampleRate (48000.0);

    // The tempo is unchanged, hence false, yet the rate per frame already follows the new sample
    // rate.
    EXPECT_FALSE (table.setTempo (120.0, 4));
    EXPECT_DOUBLE_EQ (table.beatsPerFrame, 2.0 / 48000.0);

    // 90 / 60 = 1.5 beats a second; divided by 1000 and by 48000 that gives the other two rates.
    EXPECT_TRUE (table.setTempo (90.0, 4));
    EXPECT_DOUBLE_EQ (table.beatsPerSecond, 1.5);
    EXPECT_DOUBLE_EQ (table.beatsPerMillisecond, 0.0015);
    EXPECT_DOUBLE_EQ (table.beatsPerFrame, 0.00003125);
    EXPECT_FALSE (table.setTempo (90.0, 4));
    // A change of the second argument alone also counts as a change.
    EXPECT_TRUE (table.setTempo (90.0, 8));
}
