/*
 * Holds the row table, the parameter list built from it and the processor's host parameters to one
 * another. The first tests check the rows alone: kinds, names, offsets within a family, handler
 * entries and the view the host gets. Later ones build a bare QNGParameterList, or a whole
 * OrvoAudioProcessor where host parameters or installed handlers are needed, and follow a value
 * from a page, the host or a MIDI controller into the table and on to the host or the engine work.
 * Settings are read when a list is constructed, so they must be written before it.
 */
#include <gtest/gtest.h>

#include "LocalAppInfo.h"
#include "LocalParameters.h"
#include "PluginProcessor.h"
#include "QNGAmpDoubleHandlers.h"
#include "QNGAmpPedalHandlers.h"
#include "QNGRowHandler.h"
#include "QNParamBool.h"
#include "QNParamFloat.h"
#include "QNParamInt.h"
#include "QNProperty.h"
#include "HostParamArg.h"
#include "TempRoot.h"

#include <cmath>
#include <map>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <thread>

namespace
{
// Returned by reference, so the tests read the shared table itself. Its position equals the row
// index, which a test below checks and the others rely on when they index it.
const auto& rows() { return QNGParameterRows::get(); }

/** A table whose calls would take a bare number for a row. */
template <typename Table>
concept takesNumbersForRows = requires (Table& t) {
    // The concept holds as soon as one of the three calls compiles with a bare number, so its
    // negation demands that all three be rejected. Being a template, it turns a call that does not
    // compile into false instead of a build error.
    t.setParameter (17, 1.0f);
} || requires (Table& t) { t.getParameter (17); } || requires (Table& t) { t.getParam (17); };

/** The host's view of the table, built from the rows alone: position, index,
    name, normalised default, text at 0, text at 1. The processor raises the
    defaults of two gains before the host parameters are made. */
juce::String hostViewFromRows()
{
    juce::String text ("position\tindex\tname\tdefault\ttext0\ttext1\n");
    // Counts host rows only, so it falls behind the table index after the first hidden row. Both
    // are written because the host orders parameters by position while the ID is the index.
    int position = 0;

    for (const auto& row : rows())
    {
        if (! row.host)
            continue;

        // The start value, not the tabled default: M-Rel Gain is tabled at 0.3 but starts at 0.6,
        // so its normalised default in a range of 0 to 2 is 0.3, not 0.15.
        const float def = QNGParameterRows::startValue (row.row);
        double normalised = 0.0;
        juce::String t0, t1;

        switch (row.kind)
        {
            case QNParam::kindFloat:
            {
                // Shown as the host parameter shows it: snapped to 0.01 steps
                // counted from the minimum (which can leave a "-0.00").
                auto snapped = [&row] (float v) { return row.min + 0.01f * std::floor ((v - row.min) / 0.01f + 0.5f); };
                // FX-Comp-Thres, for example, runs from -59.9 to 0 and starts at -18, which gives
                // 41.9 / 59.9, or about 0.6995.
                normalised = (def - row.min) / (row.max - row.min);
                t0 = juce::String (snapped (row.min), 2);
                t1 = juce::String (snapped (row.max), 2);
                break;
            }
            case QNParam::kindFloatLog:
                // The range of 20 to 20000 spans three decades, hence the division by 3: a default
                // of 1000 gives (3 - 1.30103) / 3 = 0.566323. The fixed texts below hold because
                // another test pins this range for every logarithmic row.
                normalised = (std::log10 ((double) def) - std::log10 (20.0)) / 3.0;
                t0 = "20.00";
                t1 = "20000.00";
                break;
            case QNParam::kindInt:
                // The division is done in double; between whole numbers it would drop the
                // fraction. A default of 4 in 0 to 17 gives 0.235294.
                normalised = ((int) def - (int) row.min) / (double) ((int) row.max - (int) row.min);
                t0 = juce::String ((int) row.min);
                t1 = juce::String ((int) row.max);
                break;
            default:
                // Toggles land here. Their off value may be -1 or 0, so the default is compared
                // with one half instead of being scaled by the range.
                normalised = def > 0.5f ? 1.0 : 0.0;
                t0 = "Off";
                t1 = "On";
                break;
        }

        text << position++ << "\t" << QNGRows::indexOf (row.row) << "\t" << row.name << "\t" << juce::String (normalised, 6) << "\t"
             << t0 << "\t" << t1 << "\n";
    }

    return text;
}

// Located from the path the compiler records for this source, so the result does not depend on the
// working directory. Moving this source to another folder depth changes where the golden file is
// looked for.
juce::File goldenFile()
{
    // tests/unit/<this file> -> tests/host/golden/params.tsv
    return juce::File (__FILE__).getParentDirectory().getSiblingFile ("host/golden/params.tsv");
}

// Stores settings as a list will find them at its next construction. A call first writes an empty
// property list and so drops everything stored before; the given keys are then the only ones
// present.
void writeSettings (std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    auto file = QNProperty::getSettingsFile ("info", "ORVO");
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<plist version=\"1.0\">\r\n  <dict/>\r\n</plist>\r\n");
    for (const auto& [key, value] : pairs)
        QNProperty::setKey ("info", "ORVO", key, value);
}

/** Counts what a host parameter tells its listeners. */
struct TableHostListener : juce::AudioProcessorParameter::Listener
{
    // Atomic, so that a report arriving on another thread than the test's is still counted
    // correctly.
    std::atomic<int> values { 0 }, gestureStarts { 0 }, gestureEnds { 0 };
    void parameterValueChanged (int, float) override { ++values; }
    void parameterGestureChanged (int, bool starting) override { ++(starting ? gestureStarts : gestureEnds); }
};

class ParameterTable : public ::testing::Test
{
protected:
    // Clears stored settings and preset folders before a test. Lists read both in their
    // constructors, so leftovers from an earlier test would change the defaults that a later one
    // expects.
    void SetUp() override { TempRoot::clear(); }
};

//==============================================================================
TEST_F (ParameterTable, RowsHaveTheirKindsAndEveryIndexOnce)
{
    // Stops the test on a wrong size, because the loop below indexes up to 467 without a check of
    // its own.
    ASSERT_EQ ((int) rows().size(), 468);
    std::map<int, int> kinds, hostKinds;
    std::set<juce::String> names;

    for (int k = 0; k < 468; ++k)
    {
        const auto& row = rows()[(size_t) k];
        // Ties position to row. Other tests look up rows by indexOf and would read the wrong row
        // if the order broke.
        ASSERT_EQ (row.row, QNGRows::fromIndex (k));
        ++kinds[row.kind];
        if (row.host)
            ++hostKinds[row.kind];
        // Lower case is used because the list looks names up that way; two names that differ only
        // in case would collide there. insert reports false for a name already present.
        EXPECT_TRUE (names.insert (row.name.toLowerCase()).second) << row.name;
        // The host flag must follow from two facts: the row lies before numHostParams, and it is
        // not on the hidden list. Changing either without the flag fails here.
        EXPECT_TRUE (row.host == (row.row < QNGRow::numHostParams && ! QNGParameterRows::isHiddenFromHost (row.row)));
        if (row.kind == QNParam::kindFloatLog)
        {
            // hostViewFromRows relies on this range for its scale and its fixed texts.
            EXPECT_TRUE (row.min == 20.0f && row.max == 20000.0f);
        }
    }

    // The counts add up to the whole table: 178 + 8 + 178 + 104 = 468. Those of the host rows
    // below give 132 + 8 + 48 + 30 = 218, the number of parameters the processor offers. Adding a
    // row means changing the matching figures.
    EXPECT_EQ (kinds[QNParam::kindFloat], 178);
    EXPECT_EQ (kinds[QNParam::kindFloatLog], 8);
    EXPECT_EQ (kinds[QNParam::kindInt], 178);
    EXPECT_EQ (kinds[QNParam::kindBool], 104);
    EXPECT_EQ (hostKinds[QNParam::kindFloat], 132);
    EXPECT_EQ (hostKinds[QNParam::kindFloatLog], 8);
    EXPECT_EQ (hostKinds[QNParam::kindInt], 48);
    EXPECT_EQ (hostKinds[QNParam::kindBool], 30);
}

TEST_F (ParameterTable, RowNamesAgreeWithTheTable)
{
    // Code addresses rows by these names: each must sit at its row's index and
    // carry that row's short name, and every row must have exactly one.
    ASSERT_EQ (std::size (QNGRows::names), rows().size());

    for (size_t k = 0; k < std::size (QNGRows::names); ++k)
    {
        const auto& entry = QNGRows::names[k];
        // Checked before the name, so that a shifted entry stops the test at once instead of
        // reporting a wrong name for every row after it.
        ASSERT_EQ (entry.row, QNGRows::fromIndex ((int) k));
        EXPECT_EQ (rows()[k].name, juce::String (entry.shortName)) << "row " << k;
    }
}

TEST_F (ParameterTable, OffsetsStayInsideTheirRuns)
{
    // A row is no number: nothing converts a number to a row but the explicit
    // boundary, so a literal row number in a call does not compile.
    static_assert (! std::is_convertible_v<int, QNGRow>);
    // The conversion works one way: a QNGRow may be passed where the base list wants a QNParamRow,
    // but an int may not be passed for either.
    static_assert (! std::is_convertible_v<int, QNParamRow>);
    static_assert (std::is_convertible_v<QNGRow, QNParamRow>);
    static_assert (! takesNumbersForRows<QNGParameterList>);
    static_assert (! takesNumbersForRows<QNParameterList>);

    // A family's members follow its first one, as far as the run goes; past it
    // the offset gives no row.
    static_assert (QNGRow::fxEqFreq1 + 7 == QNGRow::fxEqFreq8);
    // S-Dt Chord R closes the run that starts at S-Chord Root 1: 327 + 24 = 351. The run therefore
    // has 25 members, not 24.
    static_assert (QNGRow::sChordRoot1 + 24 == QNGRow::sDtChordR);
    static_assert (QNGRow::str6Tuner + 5 == QNGRow::str1Tuner);
    static_assert (QNGRow::ampCabinetMic1Gain + 4 == QNGRow::ampCabinetMaster);
    static_assert (QNGRow::fxEqFreq3 - 2 == QNGRow::fxEqFreq1);
    static_assert (QNGRow::fxEqFreq8 - QNGRow::fxEqFreq1 == 7);
    // Checks by name that an offset lands on the intended row, which comparing two row constants
    // cannot show.
    EXPECT_EQ (rows()[(size_t) QNGRows::indexOf (QNGRow::sChordRoot1 + 23)].name, "S-Chord Root 24");
    EXPECT_EQ (rows()[(size_t) QNGRows::indexOf (QNGRow::fxDelayHighcutEnabled1 + 5)].name, "FX-Delay-HighcutEnabled6");

    // Offsets decided at run time: one past a run, before it, from a row in no
    // run, from no row.
    volatile int eight = 8, one = 1;
    // The offsets are volatile, so the compiler cannot work them out beforehand and the run-time
    // path is exercised. The family has eight members, offsets 0 to 7, so 8 already gives no row.
    EXPECT_EQ (QNGRow::fxEqFreq1 + eight, QNGRow::none);
    EXPECT_EQ (QNGRow::fxEqFreq1 - one, QNGRow::none);
    EXPECT_EQ (QNGRow::mVibrato + one, QNGRow::none);
    EXPECT_EQ (QNGRow::none + one, QNGRow::none);
    // An offset of zero is valid even for a row that belongs to no run.
    EXPECT_EQ (QNGRow::mVibrato + 0, QNGRow::mVibrato);

    // Each run is a family: its rows' short names differ from the first only
    // in their last word or number, and runs lie inside the table.
    for (const auto& run : QNGRows::runs)
    {
        ASSERT_TRUE (QNGRows::isRow (run.first));
        // The last member is found by plain index arithmetic, not by the operator under test, so
        // the next check compares two independent ways to the same row.
        ASSERT_TRUE (QNGRows::isRow (QNGRows::fromIndex (QNGRows::indexOf (run.first) + run.count - 1)));
        EXPECT_EQ (run.first + (run.count - 1), QNGRows::fromIndex (QNGRows::indexOf (run.first) + run.count - 1));
        // One step past the last member must give no row even when another run follows directly in
        // the table; otherwise a handler could spill into a neighbouring family.
        EXPECT_EQ (run.first + run.count, QNGRow::none) << QNGRows::names[QNGRows::indexOf (run.first)].shortName;
    }
}

namespace
{
/** One entry of a handler table, without its work. */
struct TableEntry
{
    // The first of count rows in succession; the use below applies to each of them.
    QNGRow row;
    int count;
    QNGRowUse use;
};

template <typename Owner>
std::vector<TableEntry> entriesOf (std::span<const QNGRowHandler<Owner>> table)
{
    // Handler tables differ in their owner type and cannot share a container. Copying just the
    // row, the count and the use gives them one common type and leaves the work behind.
    std::vector<TableEntry> entries;
    for (const auto& e : table)
        entries.push_back ({ e.row, e.count, e.use });
    return entries;
}

/** Why a handler's use does not fit its row of the table; empty when it
    fits. A whole number or number use must give the values it takes. */
std::string misfit (QNGRow row, QNGRowUse use)
{
    // Must come first: the pointer from getRow is dereferenced right after.
    if (! QNGRows::isRow (row))
        return "no such row";
    const auto& r = *QNGParameterList::getRow (row);
    // A flag needs a switch and a whole use needs an integer row. Every other use counts as a
    // number and takes a linear or a logarithmic float row.
    const bool kindFits = use.kind == QNGRowUse::flag    ? r.kind == QNParam::kindBool
                          : use.kind == QNGRowUse::whole ? r.kind == QNParam::kindInt
                                                         : r.kind == QNParam::kindFloat || r.kind == QNParam::kindFloatLog;
    if (! kindFits)
        return "another kind";
    // A switch is judged by its kind alone, so it leaves before the range checks.
    if (use.kind == QNGRowUse::flag)
        return {};
    // An entry whose work takes a number must say which numbers; a use without bounds is rejected
    // here even if the kind fits.
    if (! use.bounded())
        return "no range";
    // The row's range must lie inside the range the work accepts; equal limits pass. A frequency
    // row of 20 to 20000 held against 20 to 2000 fails on its upper end.
    if (r.min < use.low || r.max > use.high)
        return "range " + std::to_string (r.min) + " .. " + std::to_string (r.max) + " outside " + std::to_string (use.low)
               + " .. " + std::to_string (use.high);
    return {};
}

/** Every way an entry can fail the check: empty when all its rows fit. */
std::string entryMisfit (const TableEntry& e)
{
    // Steps through the rows with the family offset, so a count that runs past the family meets
    // QNGRow::none and is reported as no such row. The first misfit ends the search.
    for (int k = 0; k < e.count; ++k)
        if (auto why = misfit (e.row + k, e.use); ! why.empty())
            return "row " + std::to_string (k) + " of the entry: " + why;
    return {};
}
} // namespace

TEST_F (ParameterTable, HostArgumentsCarryTheRowIndexAndTheSameValue)
{
    // Tests hand rows to orvo-host by name; the text must carry the row's
    // index and a value that the host's reading (getFloatValue) turns back
    // into the same float.
    struct Case
    {
        QNGRow row;
        float value;
        const char* text;
    };
    // The cases cover what formatting could lose: a third needs eight digits to read back as the
    // same float, and a tiny value is written with an exponent.
    for (const auto& c : { Case { QNGRow::fxBypassed, 0.0f, "60=0" }, Case { QNGRow::mMic1Vol, 1.0f, "0=1" },
                           Case { QNGRow::sStrumTime, 0.3995f, "20=0.3995" }, Case { QNGRow::mMasterVol, 1.0f / 3.0f, "2=0.33333334" },
                           Case { QNGRow::ampEnabled, 1.0e-7f, "205=1e-07" } })
    {
        const auto text = paramArg (c.row, c.value);
        EXPECT_EQ (text, juce::String (c.text));
        // Compared exactly, with no tolerance, since the host must end up with the very same
        // float.
        EXPECT_EQ (text.fromFirstOccurrenceOf ("=", false, false).getFloatValue(), c.value) << text;
    }
}

TEST_F (ParameterTable, EveryHandlerTakesItsRowAsTheTableHoldsIt)
{
    // Each handler table names its rows (a run must stay inside its family of
    // rows) and says what its work takes from them: the row's kind and a
    // range that holds the row's whole range. Held against the row table, a
    // row whose kind or range changed cannot feed work that reads it another
    // way or indexes past a table.
    OrvoAudioProcessor processor;
    // The list of a real processor is needed here, as it is the processor that installs the
    // handlers looked up below.
    auto& list = processor.getParameterList();

    struct Table
    {
        const char* name;
        std::vector<TableEntry> entries;
    };
    const Table tables[] = {
        { "effects rack", entriesOf (QNGFxRackHandlers::handlerTable()) },
        { "amplifier stage", entriesOf (QNGAmpStageHandlers::handlerTable()) },
        { "Mesa Double", entriesOf (QNGAmpDoubleHandlers::handlerTable()) },
        { "pedal slot", entriesOf (QNGAmpPedalHandlers::handlerTable()) },
        { "strum generators", entriesOf (QNGStrumGenerators::handlerTable()) },
        { "riff commands", entriesOf (QNGRiffCommands::handlerTable()) },
        { "riffer", entriesOf (QNGRifferGenerators::handlerTable()) },
        { "tab player", entriesOf (QNGTabGenerators::handlerTable()) },
        { "control module", entriesOf (QNGCtrlParameterHandlers::handlerTable()) },
    };

    // Remembers which table claimed a row first, so that a second claim, from another table or
    // from a later entry of the same one, can be named in the failure.
    std::map<QNGRow, const char*> owner;
    for (const auto& table : tables)
    {
        // Without this an empty table would pass unnoticed, as the loop over its entries would
        // check nothing.
        ASSERT_FALSE (table.entries.empty()) << table.name;
        for (const auto& e : table.entries)
        {
            std::ostringstream where;
            where << table.name << ", " << e.row;
            SCOPED_TRACE (where.str());
            EXPECT_EQ (entryMisfit (e), "");
            for (int k = 0; k < e.count; ++k)
            {
                const auto row = e.row + k;
                // Past the end of a family there is no row to look up. entryMisfit has already
                // reported the entry, so the loop just stops.
                if (! QNGRows::isRow (row))
                    break;
                // emplace leaves an existing entry in place and returns false, so a row handled
                // twice fails here. The message is built only in that case, when owner already
                // holds the row.
                EXPECT_TRUE (owner.emplace (row, table.name).second) << "also handled by " << owner[row];
                // The processor installed this entry for the row.
                const auto installed = list.engineHandlerUse (row);
                EXPECT_TRUE (list.hasEngineHandler (row));
                // The installed use is compared field by field with the entry, so a handler
                // registered for the row from elsewhere with other limits is noticed.
                EXPECT_EQ (installed.kind, e.use.kind);
                EXPECT_EQ (installed.low, e.use.low);
                EXPECT_EQ (installed.high, e.use.high);
            }
        }
    }

    // The handlers outside the tables (the engine's rows, the heads' knobs)
    // are held to their rows the same way.
    int handled = 0;
    for (auto row : QNGRows::all())
    {
        if (! list.hasEngineHandler (row))
            continue;
        ++handled;
        // Rows from the tables were checked above; this branch covers the remaining ones. The
        // counter just before it includes both groups.
        if (owner.count (row) == 0)
        {
            EXPECT_EQ (misfit (row, list.engineHandlerUse (row)), "") << QNGParameterList::getRow (row)->name;
        }
    }
    // Guards the loop itself: if no handler were reported as installed, every check above would be
    // skipped and the test would pass without having checked anything.
    EXPECT_GT (handled, 250);
}

TEST_F (ParameterTable, TheHandlerTableCheckRejectsAWrongEntry)
{
    using U = QNGRowUse;
    struct Case
    {
        const char* what;
        TableEntry entry;
        bool fits;
    };
    // Shows that the check used by the previous test can fail. Each false case breaks one rule:
    // fxEqQ1 has eight members, so a count of nine leaves the family; AMP-Type-Index runs from 0
    // to 5, which is six values, so a choice of five is one short; FX-Bypassed fits -1 to 1 by
    // range but is a switch, not a whole number.
    const Case cases[] = {
        { "the row's own range", { QNGRow::fxEqQ1, 8, U::numberIn (0.1f, 40) }, true },
        { "a wider range", { QNGRow::fxEqQ1, 8, U::numberIn (0, 100) }, true },
        { "a switch", { QNGRow::fxEqActivated1, 8, U::onOff() }, true },
        { "a run past its family", { QNGRow::fxEqQ1, 9, U::numberIn (0.1f, 40) }, false },
        { "a narrower range", { QNGRow::fxEqFreq1, 8, U::numberIn (20, 2000) }, false },
        { "one choice too few", { QNGRow::ampTypeIndex, 1, U::choice (5) }, false },
        { "a number for a whole-number row", { QNGRow::fxDelayGrid, 1, U::numberIn (0, 17) }, false },
        { "a whole number for a switch", { QNGRow::fxBypassed, 1, U::wholeIn (-1, 1) }, false },
        { "no range", { QNGRow::fxCompRatio, 1, U::anyNumber() }, false },
        { "no row", { QNGRow::none, 1, U::onOff() }, false },
    };
    // The reason is printed as well, because a case may fail to fit for another cause than the one
    // it was written for.
    for (const auto& c : cases)
        EXPECT_EQ (entryMisfit (c.entry).empty(), c.fits) << c.what << ": " << entryMisfit (c.entry);
}

TEST_F (ParameterTable, StartValuesAreTheDefaultsButForTheProcessorsReplacements)
{
    std::set<QNGRow> replaced;
    for (const auto& v : QNGParameterRows::startValues())
        replaced.insert (v.row);

    // Compares the whole set, so a replacement added or removed in the table must be entered here
    // too.
    EXPECT_EQ (replaced, (std::set<QNGRow> { QNGRow::mRelGain, QNGRow::mFrGain }));
    EXPECT_FLOAT_EQ (QNGParameterRows::startValue (QNGRow::mRelGain), 0.6f);
    EXPECT_FLOAT_EQ (QNGParameterRows::startValue (QNGRow::mFrGain), 0.5f);

    for (const auto& row : rows())
        if (replaced.count (row.row) == 0)
        {
            // Exact equality is right here: without a replacement the start value is the tabled
            // number itself, with no arithmetic in between.
            EXPECT_EQ (QNGParameterRows::startValue (row.row), row.defaultValue) << row.name;
        }

    // The processor starts every row at its start value.
    OrvoAudioProcessor processor;
    // Reads back through a new processor, which shows that the replacements reach the live table
    // and do not merely stand in the row data.
    for (const auto& v : QNGParameterRows::startValues())
        EXPECT_FLOAT_EQ (processor.getParameterList().getParameter (v.row), v.value);
}

TEST_F (ParameterTable, DistinctiveRowsAsTabled)
{
    struct Case { int index; const char* name; int kind; float min, max, def; };
    // A sample of rows chosen for what could slip: first and last members of families, ranges that
    // differ from their neighbours, and uneven spellings. FX-Delay-Highcut-Enabled2 and
    // FX-Delay-HighcutEnabled3 place their hyphens differently, and names are looked up by exact
    // spelling apart from case, so making them alike would break the lookup of the old name.
    const Case cases[] = {
        { 0, "M-Mic 1 Vol", QNParam::kindFloat, 0, 2, 0.6f },
        { 10, "M-Rel Gain", QNParam::kindFloat, 0, 2, 0.3f },
        { 23, "S-Mute Depth", QNParam::kindFloat, 60, 1000, 500 },
        { 31, "S-SEQ Swing", QNParam::kindFloat, 0, 100, 0 },
        { 46, "R-Metronome Snd", QNParam::kindInt, 0, 0, 0 },
        { 60, "FX-Bypassed", QNParam::kindBool, -1, 1, 1 },
        { 64, "FX-Comp-SoftKnee", QNParam::kindBool, -1, 1, -1 },
        { 65, "FX-Comp-Thres", QNParam::kindFloat, -59.9f, 0, -18 },
        { 83, "FX-EQ-Freq1", QNParam::kindFloatLog, 20, 20000, 1000 },
        { 90, "FX-EQ-Freq8", QNParam::kindFloatLog, 20, 20000, 20 },
        { 122, "FX-EQ-Activated8", QNParam::kindBool, -1, 1, 0 },
        { 132, "FX-Delay-Grid", QNParam::kindInt, 0, 17, 4 },
        { 137, "FX-Delay-Activated3", QNParam::kindBool, -1, 1, -1 },
        { 159, "FX-Delay-Pan1", QNParam::kindFloat, -100, 100, -20 },
        { 160, "FX-Delay-Pan2", QNParam::kindFloat, -100, 100, 20 },
        { 172, "FX-Delay-Highcut-Enabled2", QNParam::kindBool, -1, 1, 1 },
        { 173, "FX-Delay-HighcutEnabled3", QNParam::kindBool, -1, 1, -1 },
        { 183, "FX-Delay-Highcut-Freq1", QNParam::kindFloat, 1200, 20000, 8000 },
        { 184, "FX-Delay-Highcut-Freq2", QNParam::kindFloat, 1200, 20000, 9000 },
        { 191, "FX-Delay-LowcutFreq3", QNParam::kindFloat, 20, 800, 150 },
        { 203, "FX-Reverb-VolumeGain", QNParam::kindFloat, -60, 20, 0 },
        { 206, "AMP-Type-Index", QNParam::kindInt, 0, 5, 0 },
        { 212, "AMP-65T-Treble", QNParam::kindFloat, 1, 10, 5.5f },
        { 216, "AMP-65T-PreOD-Drive", QNParam::kindFloat, 1, 10, 1 },
        { 238, "AMP-Triple-Ch3-Presence", QNParam::kindFloat, 0, 10, 5 },
        { 244, "AMP-Triple-Ch1-Presence", QNParam::kindFloat, 0, 10, 5 },
        { 246, "AMP-Triple-Ch1-Gain", QNParam::kindFloat, 0, 10, 5 },
        { 255, "AMP-Triple-Ch1-Treble", QNParam::kindFloat, 0, 10, 5 },
        { 258, "AMP-Triple-Ch1-Mode", QNParam::kindInt, 0, 1, 0 },
        { 268, "AMP-Double-Ch1-Gain", QNParam::kindFloat, 0, 10, 10 },
        { 278, "AMP-Double-Ch3-Mode", QNParam::kindInt, 0, 2, 0 },
        { 281, "AMP-Cabinet Mic1 Index", QNParam::kindInt, 0, 7, 1 },
        { 283, "AMP-Cabinet Type Index", QNParam::kindInt, 0, 6, 0 },
        { 291, "AMP-Cabinet Room Gain", QNParam::kindFloat, 0, 2, 0.75f },
        { 300, "Str 6 Tuner", QNParam::kindInt, -2, 0, 0 },
        { 305, "Str 1 Tuner", QNParam::kindInt, -2, 0, 0 },
        { 310, "Strok Noise Tog", QNParam::kindBool, -1, -1, 0 },
        { 324, "M-Sustain DB", QNParam::kindFloat, -99, 0, 0 },
        { 326, "Num Host Params", QNParam::kindInt, -1, -1, -1 },
        { 327, "S-Chord Root 1", QNParam::kindInt, 0, 11, 0 },
        { 350, "S-Chord Root 24", QNParam::kindInt, 0, 11, 0 },
        { 351, "S-Dt Chord R", QNParam::kindInt, 0, 11, 0 },
        { 375, "S-Chord Type 24", QNParam::kindInt, 0, 30, 0 },
        { 401, "S-Dt Chord P", QNParam::kindInt, 0, 2, 0 },
        { 402, "S-Dt Chord Bass", QNParam::kindInt, 0, 12, 12 },
        { 412, "T-Track Index", QNParam::kindInt, 0, 15, 0 },
        { 413, "Master Tune", QNParam::kindInt, 430, 450, 440 },
        { 418, "Open String 6", QNParam::kindBool, -1, -1, 1 },
        { 423, "Open String 1", QNParam::kindBool, -1, -1, 1 },
        { 436, "AMP-57D-PreODType", QNParam::kindInt, 0, 0, 0 },
        { 437, "AMP-65T-PreODType", QNParam::kindInt, 1, 1, 1 },
        { 442, "AMP-Triple-PreODType", QNParam::kindInt, 2, 3, 2 },
        { 449, "Pedal-Delux-Level", QNParam::kindFloat, 0, 10, 0 },
        { 453, "Pedal-HM2-Dist", QNParam::kindFloat, 0, 10, 10 },
        { 461, "Pedal-MT2-MidFreq", QNParam::kindFloat, 200, 5000, 200 },
        { 466, "S-Mod Decay Time", QNParam::kindFloat, 10, 5000, 500 },
    };

    for (const auto& c : cases)
    {
        const auto& row = rows()[(size_t) c.index];
        // Indexes with the number written in the case, so inserting a row in the middle of the
        // table fails for the cases after it.
        EXPECT_EQ (row.name, c.name) << c.index;
        EXPECT_EQ (row.kind, c.kind) << c.index;
        EXPECT_FLOAT_EQ (row.min, c.min) << c.index;
        EXPECT_FLOAT_EQ (row.max, c.max) << c.index;
        EXPECT_FLOAT_EQ (row.defaultValue, c.def) << c.index;
    }

    // Tooltips kept exactly as written.
    EXPECT_EQ (rows()[40].tooltip, " Riff Note Duration Proportion");
    EXPECT_TRUE (rows()[58].tooltip.contains ("Fixed by Strumm,"));
    // The line break at the end belongs to the expected text, as does the leading space of the
    // tooltip checked above it.
    EXPECT_EQ (rows()[322].tooltip, "Global Sample Attack Time\n");
    EXPECT_TRUE (rows()[318].tooltip.startsWith ("Cycle Plus Toggle\nWhen"));
    EXPECT_EQ (juce::StringArray::fromLines (rows()[28].tooltip).size(), 4);
    EXPECT_EQ (rows()[300].tooltip, "String 6 Tuner");
    EXPECT_TRUE (rows()[418].tooltip.startsWith ("Open String First - String 6\n*Determines"));
    EXPECT_TRUE (rows()[207].tooltip.isEmpty() && rows()[326].tooltip.isEmpty());

    // In this stretch a reset is barred for rows 404 to 410 and for 412. Row 411 lies between them
    // and does allow it, so the two parts cannot be merged into one range.
    for (int k = 326; k <= 425; ++k)
        EXPECT_EQ (rows()[(size_t) k].resetAllowed, ! ((k >= 404 && k <= 410) || k == 412)) << k;
}

TEST_F (ParameterTable, GoldenHostViewMatchesTheRows)
{
    const auto generated = hostViewFromRows();

    // With the variable set, the golden file is rewritten from the rows before the comparison,
    // which then passes by construction. The changed file has to be judged by its differences; a
    // normal run compares against the stored text.
    if (juce::SystemStats::getEnvironmentVariable ("ORVO_UPDATE_GOLDEN", {}).isNotEmpty())
    {
        goldenFile().getParentDirectory().createDirectory();
        // Writes plain line feeds. JUCE would otherwise write a carriage return with each, and the
        // exact comparison with the generated text would fail.
        ASSERT_TRUE (goldenFile().replaceWithText (generated, false, false, "\n"));
    }

    ASSERT_TRUE (goldenFile().existsAsFile()) << "run with ORVO_UPDATE_GOLDEN=1 to create " << goldenFile().getFullPathName();
    EXPECT_EQ (goldenFile().loadFileAsString(), generated);
    // One header line plus 218 host rows. trimEnd keeps the closing line break out of the count.
    EXPECT_EQ (juce::StringArray::fromLines (generated.trimEnd()).size(), 1 + 218);
}

//==============================================================================
TEST_F (ParameterTable, TableNameIndexAndChangeFunctions)
{
    // Built without a processor, so the list stands alone, before any host parameter exists and
    // before start values are applied.
    QNGParameterList list (nullptr, nullptr, nullptr);

    for (auto row : QNGRows::all())
    {
        auto* p = list.getParam (row);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->row, row);
        EXPECT_EQ (p->owner, &list);
        EXPECT_EQ (p->kind, QNGParameterList::getRow (row)->kind);
        // The map is keyed by the lower-case name; a missing or swapped key would send a lookup by
        // name to the wrong row.
        EXPECT_EQ (list.paramIndexByName[p->name.toLowerCase()], row);
    }

    // The map compares keys exactly as given, so code that uses it directly must lower the case
    // first. getIndexOfName does this itself, as the mixed-case lookups below show.
    EXPECT_TRUE (list.paramIndexByName.contains ("m-mic 1 vol"));
    EXPECT_FALSE (list.paramIndexByName.contains ("M-Mic 1 Vol"));
    EXPECT_EQ (list.getIndexOfName ("FX-Delay-Lowcut-Freq2"), QNGRow::fxDelayLowcutFreq2);
    // Case is forgiven but spelling is not: the second row has a hyphen before Freq and the third
    // has none, so either name written in the manner of the other finds nothing.
    EXPECT_EQ (list.getIndexOfName ("FX-Delay-LowcutFreq2"), QNGRow::none);
    EXPECT_EQ (list.getIndexOfName ("fx-delay-lowcutfreq3"), QNGRow::fxDelayLowcutFreq3);
    EXPECT_EQ (list.getIndexOfName ("FX-Delay-Lowcut-Freq3"), QNGRow::none);
    EXPECT_EQ (list.getIndexOfName ("S-Dt Chord R"), QNGRow::sDtChordR);

    // The change function of a row is this list's dispatch.
    list.getParam (QNGRow::mMasterVol)->changeFunction (QNGRow::mMasterVol, 1.25f);
    EXPECT_FLOAT_EQ (list.getParameter (QNGRow::mMasterVol), 1.25f);

    // Before the defaults are applied every row is 0, except "R-Theme".
    EXPECT_FLOAT_EQ (list.getParameter (QNGRow::rTheme), 1.0f);
    EXPECT_FLOAT_EQ (list.getParameter (QNGRow::mMic1Vol), 0.0f);

    // Controller map of a new instance.
    std::map<int, int> expected { { 3, 16 }, { 5, 17 }, { 11, 2 }, { 14, 3 }, { 68, 307 } };
    // Keys are entries of the controller map and values are parameter indices. Entry 11 holds 2,
    // the master volume, which controller 7 drives in a later test, so controllers begin at entry
    // 4. The count is asked first so that looking up an absent key does not add it to the map.
    for (int row = 0; row < QNParameterList::numControllerRows; ++row)
        EXPECT_EQ (list.controllerMap[(size_t) row].load(), expected.count (row) ? expected[row] : -1) << row;
    EXPECT_EQ (list.learnIndex.load(), -1);

    EXPECT_EQ (list.viewState().currentPage, "main");
    EXPECT_EQ (list.viewState().strumNoteVelocity, 90);
    EXPECT_EQ (list.files().tabFilePath, LocalAppInfo::getInstance()->getTabPath() + "/Welcome.gpx");
    // The keyboard widgets read an integer row's own stored value; a row of another kind gives none.
    EXPECT_EQ (list.integerValue (QNGRow::mCapoLogicSwitch),
               &static_cast<QNParamInt*> (list.getParam (QNGRow::mCapoLogicSwitch))->value);
    EXPECT_EQ (list.integerValue (QNGRow::mMasterVol), nullptr);
    EXPECT_FLOAT_EQ (list.live().savedAutoLegato, 0.0f);
}

TEST_F (ParameterTable, EveryRowStartsAtItsDefault)
{
    OrvoAudioProcessor processor;
    auto& list = processor.getParameterList();

    for (const auto& row : rows())
    {
        // The expectation is built in steps and later ones override earlier ones: first the start
        // value, then the two rows whose reading does not follow their default, and last the
        // switches.
        float expected = QNGParameterRows::startValue (row.row);
        if (row.row == QNGRow::rTheme) expected = 1.0f;
        if (row.row == QNGRow::numHostParams) expected = 0.0f;
        // A switch that is off reads as its own off value, which is -1 for some rows and 0 for
        // others, so the tabled default cannot be compared directly.
        if (row.kind == QNParam::kindBool)
            expected = row.defaultValue > 0.5f ? 1.0f : row.offValue;
        EXPECT_FLOAT_EQ (list.getParameter (row.row), expected) << row.name;
    }

    EXPECT_FLOAT_EQ (list.getParameter (QNGRow::sMuteDepth), 500.0f);
    // The row is read and set as 500 but held as 0.5. Code that takes the stored value directly
    // gets the scaled number and must not divide by 1000 again.
    EXPECT_FLOAT_EQ (static_cast<QNParamFloat*> (list.getParam (QNGRow::sMuteDepth))->value.load(), 0.5f);
    EXPECT_FLOAT_EQ (list.getParameter (QNGRow::velSensitivity), 100.0f);
    EXPECT_FLOAT_EQ (list.getParameter (QNGRow::fxCompToggle), -1.0f) << "a signal-chain switch reads -1 when off";
    EXPECT_FLOAT_EQ (list.getParameter (QNGRow::fxCompSoftKnee), 0.0f) << "the soft-knee switch reads 0 when off";
    EXPECT_EQ (list.live().articulation.load(), 86);
    EXPECT_EQ (list.live().position.load(), 0);
}

TEST_F (ParameterTable, HostParametersInIndexOrderWithLogMapping)
{
    OrvoAudioProcessor processor;
    auto& list = processor.getParameterList();
    const auto& hosted = processor.getParameters();
    ASSERT_EQ (hosted.size(), 218);

    // The rows marked for the host, in table order. Position n in the processor's list must match
    // entry n here.
    std::vector<QNGRow> visible;
    for (auto& row : rows())
        if (row.host)
            visible.push_back (row.row);

    for (int n = 0; n < hosted.size(); ++n)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (hosted[n]);
        ASSERT_NE (p, nullptr);
        // The ID is the table index as text, not the position. It therefore stays with its row
        // when another row is hidden or shown, although the positions after that one move.
        EXPECT_EQ (p->getParameterID(), juce::String (QNGRows::indexOf (visible[(size_t) n])));
        // The row must point at the very object the host holds; with any other one, changes would
        // be reported on a parameter the host does not know.
        EXPECT_EQ (list.getParam (visible[(size_t) n])->hostParameter, p);
    }
    // Row 7 is hidden from the host, so position 7 already belongs to a later row.
    EXPECT_EQ (hosted[7]->getName (100), "M-Doubling Wid");
    EXPECT_EQ (hosted[217]->getName (100), "M-Release Time");

    // Samples both reasons for having no host parameter: hidden rows below 326, and rows from 326
    // on, which lie past the host range.
    for (int k : { 7, 13, 206, 281, 298, 320, 326, 400 })
        EXPECT_EQ (list.params[(size_t) k]->hostParameter, nullptr) << k;

    // Equaliser frequencies run on a logarithmic scale.
    auto* freq = list.params[83]->hostParameter;
    // The default of this row is 1000, so its normalised place is (3 - 1.30103) / 3, or about
    // 0.5663. On a linear scale it would sit near 0.05.
    EXPECT_NEAR (freq->getDefaultValue(), (3.0 - std::log10 (20.0)) / 3.0, 1e-5);
    EXPECT_NEAR (freq->convertFrom0to1 (0.5f), 632.456f, 0.01f);
    EXPECT_NEAR (freq->convertTo0to1 (2000.0f), (std::log10 (2000.0) - std::log10 (20.0)) / 3.0, 1e-5);
    EXPECT_EQ (freq->getText (freq->convertTo0to1 (1234.5678f), 100), "1234.57");

    // A float host parameter snaps to 0.01 steps from its minimum.
    auto* thres = list.params[65]->hostParameter;
    EXPECT_FLOAT_EQ (thres->convertFrom0to1 (0.0f), -59.9f);
    // -59.893 lies 0.7 of a step above the minimum of -59.9 and rounds to one full step, -59.89.
    // Counting steps from the minimum keeps the limit itself reachable.
    EXPECT_NEAR (thres->convertFrom0to1 (thres->convertTo0to1 (-59.893f)), -59.89f, 1e-4f);

    EXPECT_FLOAT_EQ (list.params[60]->hostParameter->getValue(), 1.0f) << "FX-Bypassed starts on";
}

TEST_F (ParameterTable, StoredSettingsReadAtConstruction)
{
    {
        QNGParameterList list (nullptr, nullptr, nullptr);
        EXPECT_TRUE (list.userSettings().dialogsOnTop);
        EXPECT_FALSE (list.userSettings().animationsOff);
        EXPECT_FALSE (list.userSettings().tooltipsOff);
        EXPECT_EQ (list.userSettings().keyboardSkin, 1);
        EXPECT_TRUE (list.userSettings().riffExportHumanise && list.userSettings().riffExportStringForce && list.userSettings().riffAutoScrollEnabled && list.userSettings().riffGuideStrip);
        EXPECT_EQ (list.userSettings().riffNoteDisplay, 1);
        // Channels are held from 0, and the order is reversed: element 0 belongs to the key ending
        // in 6 and starts at 5, while element 5 belongs to the key ending in 1 and starts at 0.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ (list.userSettings().midiZuvazaChannels[(size_t) i].load(), 5 - i);
        EXPECT_EQ (list.userSettings().midiExportModeIndex, 1);
        EXPECT_FALSE (list.userSettings().midiExportByChannel);
        EXPECT_FALSE (list.userSettings().midiZuvazaEnabled.load());
        EXPECT_FALSE (list.userSettings().midiOutEnabled.load());
        EXPECT_FALSE (QNProperty::getSettingsFile ("info", "ORVO").exists()) << "reads never create the file";
    }

    struct Case
    {
        const char* key;
        const char* stored;
        std::function<bool (const QNGParameterList&)> holds;
    };
    // Each case stores one key and states what the list must make of it. Switches accept true and
    // false in any case, and other words or digits leave the default. Channels are stored as 1 to
    // 16 and held as 0 to 15, so 16 gives 15 and a padded 7 gives 6; values outside that range or
    // without a number fall back to 5 for this key.
    const std::vector<Case> cases {
        { "DlgAlwaysOnTop", "FALSE", [] (auto& l) { return ! l.userSettings().dialogsOnTop; } },
        { "DlgAlwaysOnTop", "no", [] (auto& l) { return l.userSettings().dialogsOnTop; } },
        { "DlgAlwaysOnTop", "0", [] (auto& l) { return l.userSettings().dialogsOnTop; } },
        { "AnimationEnabled", "false", [] (auto& l) { return l.userSettings().animationsOff; } },
        { "AnimationEnabled", "maybe", [] (auto& l) { return ! l.userSettings().animationsOff; } },
        { "TooltipEnabled", "False", [] (auto& l) { return l.userSettings().tooltipsOff; } },
        { "KBSkin", "dark keys", [] (auto& l) { return l.userSettings().keyboardSkin == 3; } },
        { "KBSkin", "Seaboard Keys", [] (auto& l) { return l.userSettings().keyboardSkin == 2; } },
        { "KBSkin", "Light Keys", [] (auto& l) { return l.userSettings().keyboardSkin == 1; } },
        { "riffAutoScroll", "false", [] (auto& l) { return ! l.userSettings().riffAutoScrollEnabled && l.userSettings().riffGuideStrip; } },
        { "riffNoteDisp", "Off Velocity", [] (auto& l) { return l.userSettings().riffNoteDisplay == 5; } },
        { "riffNoteDisp", "Colour", [] (auto& l) { return l.userSettings().riffNoteDisplay == 1; } },
        { "midiZuvazaChannel6", "16", [] (auto& l) { return l.userSettings().midiZuvazaChannels[0] == 15; } },
        { "midiZuvazaChannel6", " 7 ", [] (auto& l) { return l.userSettings().midiZuvazaChannels[0] == 6; } },
        { "midiZuvazaChannel6", "0", [] (auto& l) { return l.userSettings().midiZuvazaChannels[0] == 5; } },
        { "midiZuvazaChannel6", "17", [] (auto& l) { return l.userSettings().midiZuvazaChannels[0] == 5; } },
        { "midiZuvazaChannel6", "-3", [] (auto& l) { return l.userSettings().midiZuvazaChannels[0] == 5; } },
        { "midiZuvazaChannel6", "ten", [] (auto& l) { return l.userSettings().midiZuvazaChannels[0] == 5; } },
        { "midiZuvazaChannel6", "keynotfound", [] (auto& l) { return l.userSettings().midiZuvazaChannels[0] == 5; } },
        { "midiZuvazaChannel1", "3", [] (auto& l) { return l.userSettings().midiZuvazaChannels[5] == 2; } },
        { "midiExportMode", "Channel", [] (auto& l) { return l.userSettings().midiExportByChannel && l.userSettings().midiExportModeIndex == 0; } },
        { "midiExportMode", "strman", [] (auto& l) { return ! l.userSettings().midiExportByChannel && l.userSettings().midiExportModeIndex == 1; } },
        { "midiZuvazaMode", "TRUE", [] (auto& l) { return l.userSettings().midiZuvazaEnabled.load(); } },
        { "midiZuvazaMode", "1", [] (auto& l) { return ! l.userSettings().midiZuvazaEnabled.load(); } },
        { "midiOut", "true", [] (auto& l) { return l.userSettings().midiOutEnabled.load(); } },
    };

    for (const auto& c : cases)
    {
        // The order matters: the settings are cleared, the one key is written, and only then is
        // the list constructed, since its constructor reads them.
        TempRoot::clear();
        writeSettings ({ { c.key, c.stored } });
        QNGParameterList list (nullptr, nullptr, nullptr);
        EXPECT_TRUE (c.holds (list)) << c.key << " = \"" << c.stored << "\"";
    }
}

TEST_F (ParameterTable, PresetManagersByKind)
{
    // This stored word counts as a missing key, so the list must take the default riff folder and
    // not treat the word as a path.
    writeSettings ({ { "RiffPath", "KeyNotFound" } });
    auto riffs = juce::File (LocalAppInfo::getInstance()->getRiffPath());
    // The files are laid out before the list exists because the preset count is checked straight
    // after construction. The riff lies in a subfolder and the text file beside it, which shows
    // that subfolders are searched and other extensions left out.
    riffs.getChildFile ("Blues").createDirectory();
    riffs.getChildFile ("Blues/one.griff").replaceWithText ("x");
    riffs.getChildFile ("notes.txt").replaceWithText ("x");

    QNGParameterList list (nullptr, nullptr, nullptr);
    ASSERT_EQ (list.files().tunePresetManagers.size(), 2u);
    EXPECT_EQ (list.files().tunePresetManagers[0]->extensions, juce::StringArray ("ORVOBg"));
    EXPECT_EQ (list.files().tunePresetManagers[1]->extensions, juce::StringArray ("ORVONk"));
    // Kind 6 has two managers, told apart by their extension; an extension that neither uses gives
    // null. Kind 5 has no manager at all.
    EXPECT_EQ (list.files().getPresetManager (6, "ORVONk"), list.files().tunePresetManagers[1].get());
    EXPECT_EQ (list.files().getPresetManager (6, "ORVOXx"), nullptr);
    EXPECT_EQ (list.files().getPresetManager (5), nullptr);

    ASSERT_EQ (list.files().fxPresetManagers.size(), 4u);
    // The stored order is 1, 3, 2, 4, so a position in this vector is not a kind. Code that wants
    // a kind must go through getPresetManager, as the checks for 2 and 3 below show.
    const int fxKinds[] = { 1, 3, 2, 4 };
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ ((int) list.files().fxPresetManagers[i]->presetType, fxKinds[i]);
    for (int kind : { 0, 1, 2, 3, 4, 7, 8, 9, 10 })
        ASSERT_NE (list.files().getPresetManager (kind), nullptr) << kind;
    EXPECT_EQ ((int) list.files().getPresetManager (2)->presetType, 2);
    EXPECT_EQ ((int) list.files().getPresetManager (3)->presetType, 3);

    EXPECT_EQ (list.files().globalPresetManager->extensions, juce::StringArray ("orvostate"));
    EXPECT_EQ (list.files().ampPresetManager->root.path, LocalAppInfo::getInstance()->getQNPath() + "/AMP/Zuvaza");
    EXPECT_EQ (list.files().riffPresetManager->root.path, riffs.getFullPathName());
    ASSERT_EQ (list.files().riffPresetManager->presets.size(), 1u);
    EXPECT_EQ (juce::File (list.files().riffPresetManager->presets[0].path).getFileName(), "one.griff");

    // Missing folder keys get the default folder written back.
    EXPECT_EQ (QNProperty::readKey ("info", "ORVO", "RiffPath").toString(), riffs.getFullPathName());
    EXPECT_EQ (QNProperty::readKey ("info", "ORVO", "GlobalPath").toString(),
               LocalAppInfo::getInstance()->getRootPath() + "/Presets");
}

//==============================================================================
TEST_F (ParameterTable, DispatchStoresClampsAndIgnores)
{
    QNGParameterList list (nullptr, nullptr, nullptr);

    struct Case { QNGRow index; float value; float expected; };
    // Whole-number rows cut the fraction off and then clamp: 2.9 gives 2, where the small table in
    // the other test source would round. A switch is on only above 0.5, and a comparison with NaN
    // is false, so NaN turns it off. Limits are the row's own, so 0 becomes 2 on
    // AMP-Triple-PreODType, whose range is 2 to 3.
    const Case cases[] = {
        { QNGRow::mDoublingTog, 0.5f, 0.0f },   { QNGRow::mDoublingTog, 0.51f, 1.0f },  { QNGRow::mDoublingTog, -1.0f, 0.0f }, { QNGRow::mDoublingTog, 1.0f, 1.0f },
        { QNGRow::mDoublingTog, std::nanf (""), 0.0f },
        { QNGRow::mCapo, 2.9f, 2.0f },  { QNGRow::mCapo, -0.5f, 0.0f }, { QNGRow::mCapo, 4000.0f, 11.0f }, { QNGRow::mCapo, -7.0f, 0.0f },
        { QNGRow::fxDelayGrid, 18.0f, 17.0f }, { QNGRow::fxReverbIRType, 4.0f, 4.0f }, { QNGRow::fxReverbIRType, 9.0f, 4.0f }, { QNGRow::fxReverbIRType, -1.0f, 0.0f },
        { QNGRow::sChordIndex, 1e9f, 23.0f }, { QNGRow::tTrackIndex, 99.0f, 15.0f }, { QNGRow::ampTriplePreODType, 0.0f, 2.0f },
        { QNGRow::mPan, 150.0f, 100.0f }, { QNGRow::mPan, -1e30f, -100.0f }, { QNGRow::fxCompThres, -60.0f, -59.9f },
        { QNGRow::sMuteDepth, 2000.0f, 1000.0f }, { QNGRow::velSensitivity, 10.0f, 25.0f },
        { QNGRow::pedalHm2Dist, 3.0f, 0.0f }, { QNGRow::pedalHm2Treble, 7.5f, 0.0f }, // only the pedal set-ups write these
    };

    for (const auto& c : cases)
    {
        list.setParameter (c.index, c.value);
        EXPECT_FLOAT_EQ (list.getParameter (c.index), c.expected) << QNGRows::indexOf (c.index) << " <- " << c.value;
    }

    // A value that is not a number leaves a number row as it was.
    list.setParameter (QNGRow::mPan, 25.0f);
    list.setParameter (QNGRow::mPan, std::nanf (""));
    EXPECT_FLOAT_EQ (list.getParameter (QNGRow::mPan), 25.0f);

    // Rows that hold nothing, and indices outside the table.
    list.setParameter (QNGRow::rTheme, 0.0f);
    EXPECT_FLOAT_EQ (list.getParameter (QNGRow::rTheme), 1.0f);
    list.setParameter (QNGRow::numHostParams, 5.0f);
    EXPECT_FLOAT_EQ (list.getParameter (QNGRow::numHostParams), 0.0f);
    // Looks at the stored number as well as the reading, to show that the write was dropped and
    // not merely hidden by the getter.
    EXPECT_EQ (static_cast<QNParamInt*> (list.getParam (QNGRow::numHostParams))->value.load(), 0);
    // The nearest index on either side of the table and the smallest integer. Writing does nothing
    // and reading gives 0, so callers may pass such a row without checking it first.
    for (int index : { -1, 468, std::numeric_limits<int>::min() })
    {
        list.setParameter (QNParamRow::fromIndex (index), 1.0f);
        EXPECT_FLOAT_EQ (list.getParameter (QNParamRow::fromIndex (index)), 0.0f);
    }
    list.setParameter (QNGRow::none, 1.0f);
    EXPECT_FLOAT_EQ (list.getParameter (QNGRow::none), 0.0f);
}

TEST_F (ParameterTable, HostChangesAreStoredButNotEchoed)
{
    OrvoAudioProcessor processor;
    auto& list = processor.getParameterList();

    struct Probe { QNGRow index; float fromPage; float hostNormalised; float expected; };
    // One row of each kind, since each has its own path to the host. The last two numbers belong
    // together: 0.25 of a range of 0 to 2 is 0.5, and half way on the logarithmic scale is
    // 632.456.
    const Probe probes[] = {
        { QNGRow::mMic1Vol, 1.5f, 0.25f, 0.5f },     // float
        { QNGRow::fxEqFreq1, 2000.0f, 0.5f, 632.456f }, // float-log
        { QNGRow::mCapo, 7.0f, 1.0f, 11.0f },    // int
        { QNGRow::mDoublingTog, 1.0f, 0.0f, 0.0f },      // toggle
    };

    for (const auto& probe : probes)
    {
        auto* host = list.params[(size_t) probe.index]->hostParameter;
        ASSERT_NE (host, nullptr);
        // Made anew for each probe so that the counts start at zero. It is removed again at the
        // end of the loop body, before it goes out of scope.
        TableHostListener listener;
        host->addListener (&listener);

        // A change from a page is reported to the host once.
        list.setParameter (probe.index, probe.fromPage);
        EXPECT_EQ (listener.values.load(), 1) << probe.index;
        EXPECT_NEAR (host->convertFrom0to1 (host->getValue()), probe.fromPage, 0.01f) << probe.index;
        if (probe.index != QNGRow::fxEqFreq1) // the logarithmic round trip need not be exact
        {
            list.setParameter (probe.index, probe.fromPage);
            EXPECT_EQ (listener.values.load(), 1) << "an unchanged value is not reported again";
        }

        // A change from the host reaches the table and is not reported back.
        listener.values = 0;
        // setValue is the call a host makes, and by itself it does not notify listeners. A count
        // above zero could therefore only come from the table sending the value back.
        host->setValue (probe.hostNormalised);
        EXPECT_NEAR (list.getParameter (probe.index), probe.expected, 0.01f) << probe.index;
        EXPECT_EQ (listener.values.load(), 0) << probe.index;
        // The mark that suppresses the echo must be lifted afterwards, or the next change from a
        // page would not be reported.
        EXPECT_FALSE (list.params[(size_t) probe.index]->isInHostCallback());
        host->removeListener (&listener);
    }

    // Gestures reach the host once and only for host parameters.
    TableHostListener listener;
    list.params[0]->hostParameter->addListener (&listener);
    // An end without a beginning is ignored, and so is a second beginning or a second end. One
    // start and one end are all the host sees, which keeps its pairs balanced.
    list.endParameterChangeGesture (QNGRow::mMic1Vol);
    list.beginParameterChangeGesture (QNGRow::mMic1Vol);
    list.beginParameterChangeGesture (QNGRow::mMic1Vol);
    EXPECT_EQ (listener.gestureStarts.load(), 1);
    // While the gesture is open the host's echo of a drag does not re-enter.
    list.params[0]->hostParameter->setValue (0.75f);
    // The value is still 0.5 from the probe above; had the host's 0.75 been taken, it would read
    // 1.5.
    EXPECT_FLOAT_EQ (list.getParameter (QNGRow::mMic1Vol), 0.5f);
    list.endParameterChangeGesture (QNGRow::mMic1Vol);
    list.endParameterChangeGesture (QNGRow::mMic1Vol);
    EXPECT_EQ (listener.gestureEnds.load(), 1);
    list.params[0]->hostParameter->removeListener (&listener);
    // None of these has a host parameter: the first is a hidden row, the second lies past the host
    // range, and the third is no row at all. The gesture flag must stay clear for them.
    list.beginParameterChangeGesture (QNGRow::ampTypeIndex);
    list.beginParameterChangeGesture (QNGRow::sChordPos24);
    list.beginParameterChangeGesture (QNGRow::none);
    EXPECT_FALSE (list.params[206]->gesture.load() || list.params[400]->gesture.load());
}

TEST_F (ParameterTable, ControllerMapDrivesItsRows)
{
    OrvoAudioProcessor processor;
    auto& list = processor.getParameterList();
    processor.prepareToPlay (48000.0, 64);
    // The callback does nothing while the start-up database load holds it.
    processor.waitForLoad();

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    // One event for each default binding, at the top, middle or bottom of its scale. Controller 7
    // at 64 gives 64 / 127 * 2 = 1.0079, which the host range snaps to 1.01; controller 10 at 0
    // gives the lower limit of -100.
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 16383), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 127), 1);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 64), 2);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 3);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 10, 0), 4);
    processor.processBlock (buffer, midi);

    EXPECT_FLOAT_EQ (list.getParameter (QNGRow::mPitchBend), 1.0f);
    EXPECT_FLOAT_EQ (list.getParameter (QNGRow::mVibrato), 1.0f);
    EXPECT_NEAR (list.getParameter (QNGRow::mMasterVol), 1.01f, 1e-5f);
    EXPECT_FLOAT_EQ (list.getParameter (QNGRow::holdPedalTog), 1.0f);
    EXPECT_FLOAT_EQ (list.getParameter (QNGRow::mPan), -100.0f);

    // Learning binds the next message's row instead of changing anything.
    list.learnIndex = 5;
    midi.clear();
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 127), 0);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (list.controllerMap[(size_t) (QNParameterList::rowFirstController + 20)].load(), 5);
    EXPECT_EQ (list.learnIndex.load(), -1);
    EXPECT_FLOAT_EQ (list.getParameter (QNGRow::mPickARatio), 1.0f);
    // The callback hands its MIDI output back in the same buffer: a new block brings new MIDI.
    midi.clear();
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 127), 0);
    processor.processBlock (buffer, midi);
    EXPECT_FLOAT_EQ (list.getParameter (QNGRow::mPickARatio), 3.0f);
}

// A VST3 host releases the processor and then ends its controller, which takes
// the controller's listeners off the processor on the host's thread while the
// plug-in's own message thread may be sending reports: values the audio thread
// changed wait while the processor is released and reach the host once it is
// prepared again.
TEST_F (ParameterTable, AudioThreadReportsWaitWhileTheProcessorIsReleased)
{
    OrvoAudioProcessor processor;
    auto& list = processor.getParameterList();
    processor.prepareToPlay (48000.0, 64);
    processor.waitForLoad();

    auto* host = list.params[(size_t) QNGRow::mVibrato]->hostParameter;
    ASSERT_NE (host, nullptr);
    TableHostListener listener;
    host->addListener (&listener);

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    // Sends one mod wheel message through a whole audio block. The buffer is cleared first because
    // the previous block left its output there.
    const auto modWheel = [&] (int value)
    {
        midi.clear();
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, value), 0);
        processor.processBlock (buffer, midi);
    };

    modWheel (127);
    EXPECT_EQ (listener.values.load(), 0) << "the audio thread leaves the report to the message thread";
    // The test calls this itself in place of the message thread, so the moment a report goes out
    // is fixed and the counts can be exact.
    list.host().sendHostReports();
    EXPECT_EQ (listener.values.load(), 1);

    // Changes the value just before the release, so that a report is waiting at the moment the
    // processor lets go.
    modWheel (0);
    processor.releaseResources();
    list.host().sendHostReports();
    EXPECT_EQ (listener.values.load(), 1) << "nothing reaches the host while the processor is released";
    EXPECT_TRUE (list.host().hasPendingHostReports());

    // Preparing again opens the way, but the report still goes out only with the next send. The
    // host then gets 0, the value set before the release.
    processor.prepareToPlay (48000.0, 64);
    list.host().sendHostReports();
    EXPECT_EQ (listener.values.load(), 2);
    EXPECT_FLOAT_EQ (host->getValue(), 0.0f);
    host->removeListener (&listener);
}

TEST_F (ParameterTable, EngineWorkRunsOnTheAudioThreadOnly)
{
    QNGParameterList list (nullptr, nullptr, nullptr);
    // Set by hand, as no processor prepares this list; the handler below is gated on it and would
    // otherwise not run at all.
    list.prepared = 1;

    std::atomic<void*> audioThread { nullptr };
    std::atomic<int> runs { 0 }, runsElsewhere { 0 };
    std::atomic<float> lastSeen { -1.0f };
    // The handler compares the running thread with the published ID and reads the value back from
    // the table. It is not given the value, so what it sees is the state at the time it runs.
    list.setEngineHandler (QNGRow::mMasterVol, QNGRowUse::anyNumber(), [&] (QNGRow index)
    {
        ++runs;
        if (juce::Thread::getCurrentThreadId() != audioThread.load())
            ++runsElsewhere;
        lastSeen = list.getParameter (index);
    }, QNGParameterList::gatePrepared | QNGParameterList::gateNotLoading);

    std::atomic<bool> stop { false };
    std::thread audio ([&]
    {
        // Published before the first block, because the handler compares against it. The test
        // waits for it before making a change.
        audioThread = juce::Thread::getCurrentThreadId();
        while (! stop.load())
        {
            QNGParameterList::ScopedAudioCallback block (list);
            std::this_thread::yield();
        }
        // One more block after the loop. The last value is set before stop is raised, so even if
        // the loop ended without seeing it, this block picks it up.
        QNGParameterList::ScopedAudioCallback last (list);
    });
    while (audioThread.load() == nullptr)
        std::this_thread::yield();

    // The message thread changes the value while the audio thread processes.
    for (int i = 0; i <= 2000; ++i)
        list.setParameter (QNGRow::mMasterVol, (float) (i % 200) / 100.0f);
    list.setParameter (QNGRow::mMasterVol, 1.23f);
    stop = true;
    audio.join();

    // Only a lower bound can be asked for: the number of runs depends on how the two threads
    // happen to interleave. What is certain is where the work runs and which value it sees last.
    EXPECT_GT (runs.load(), 0);
    EXPECT_EQ (runsElsewhere.load(), 0);
    EXPECT_FLOAT_EQ (lastSeen.load(), 1.23f) << "the last change is the one the engine ends with";
    EXPECT_FALSE (list.hasPendingChanges());

    // Inside the audio callback the work runs at once.
    runs = 0;
    {
        // The test thread now takes the part of the audio thread, so the ID is changed first or
        // the handler would count this run as one elsewhere.
        audioThread = juce::Thread::getCurrentThreadId();
        QNGParameterList::ScopedAudioCallback block (list);
        list.setParameter (QNGRow::mMasterVol, 0.5f);
        EXPECT_EQ (runs.load(), 1);
    }

    // Gates: nothing while a state loads, nothing before processing is prepared.
    runs = 0;
    // The two gates are tried in turn, with loading switched off before the second so that each
    // acts alone. Changes made behind a closed gate are stored but leave no work waiting, so
    // opening the gate later does not run the handler for them.
    list.loadingState = true;
    list.setParameter (QNGRow::mMasterVol, 0.7f);
    list.loadingState = false;
    list.prepared = 0;
    list.setParameter (QNGRow::mMasterVol, 0.8f);
    EXPECT_FALSE (list.hasPendingChanges());
    EXPECT_EQ (runs.load(), 0);
    EXPECT_FLOAT_EQ (list.getParameter (QNGRow::mMasterVol), 0.8f) << "the value is stored all the same";
}

TEST_F (ParameterTable, ConstructAndDestroyRepeatedly)
{
    // Run under the sanitizer build: tables destroyed before and after their
    // host parameters exist, with and without pending engine work.
    for (int i = 0; i < 3; ++i)
    {
        auto bare = std::make_unique<QNGParameterList> (nullptr, nullptr, nullptr);
        // Without a gate the change below queues work although the list was never prepared. As no
        // audio callback runs, that work is still waiting when the list is destroyed.
        bare->setEngineHandler (QNGRow::mMic2Vol, QNGRowUse::anyNumber(), [] (QNGRow) {}, QNGParameterList::gateNone);
        bare->setParameter (QNGRow::mMic2Vol, 1.0f);
        EXPECT_TRUE (bare->hasPendingChanges());
        bare.reset();

        auto processor = std::make_unique<OrvoAudioProcessor>();
        // The second case: this list has host parameters attached, and a value was just changed on
        // one of them when the processor goes.
        processor->getParameterList().setParameter (QNGRow::mMic1Vol, 1.0f);
        processor.reset();
    }
}
} // namespace
