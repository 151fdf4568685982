/*
 * Exercises saving and loading of the processor's whole state, through host chunks, files and the
 * default preset read at construction. Most tests build a small XML document, wrap it into a
 * chunk, load it into an OrvoAudioProcessor and read back parameter rows, controller assignments,
 * patterns, chords or engine values. Changes travel in stages: a load or setParameter stores
 * values, runMessageThreadChanges does the message thread's share, and processPendingChanges hands
 * results to the audio side, so the order of these calls decides what a check may expect.
 * Malformed input must either leave the state as it was or end in values within their ranges.
 */
#include <gtest/gtest.h>

#include "LocalAppInfo.h"
#include "PluginProcessor.h"
#include "QNParam.h"
#include "QNParamBool.h"
#include "QNStateChunk.h"
#include "QNGuardedXml.h"
#include "QNGStrumFiles.h"
#include "support/StderrCapture.h"
#include "TempRoot.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
// Uses the same entry point as a host saving its session, so comparing two of these blocks
// compares everything the processor writes.
juce::MemoryBlock chunkOf (juce::AudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void loadChunk (juce::AudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

// Wraps the element and goes through setStateInformation, so the document passes the chunk reader
// and the XML parser as a host's session would, instead of reaching the rows directly.
void loadDocument (juce::AudioProcessor& p, const juce::XmlElement& doc)
{
    juce::MemoryBlock block;
    QNStateChunk::wrap (doc, block);
    loadChunk (p, block);
}

/** A state document built from the children's text. */
std::unique_ptr<juce::XmlElement> documentOf (const juce::String& children, const juce::String& rootAttributes = {})
{
    auto text = "<QNE_STATE " + rootAttributes + ">" + children + "</QNE_STATE>";
    // The parser takes a length in bytes, which differs from the character count as soon as the
    // text holds a non-ASCII character.
    auto result = QNGuardedXml::parse (text.toRawUTF8(), text.getNumBytesAsUTF8(), QNGuardedXml::Kind::state);
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and so compile only
    // in functions returning void.
    EXPECT_NE (result.root, nullptr) << result.error;
    // The root is a member of a local object, so it is not moved implicitly on return; a
    // unique_ptr needs the explicit move.
    return std::move (result.root);
}

bool sixDigitsHold (float v)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.6g", (double) v);
    return std::strtof (text, nullptr) == v;
}

/** What a row is set to before the save and what it holds after the load. */
struct RowCase
{
    float set = 0.0f;
    float expected = 0.0f;
};

// Picks for one row a value that differs from its default where the range allows, with the value a
// load must give back. The order matters: rows with rules of their own return before the general
// rules by kind, which would expect the wrong result for them.
RowCase caseFor (QNGParameterList& list, QNGRow index)
{
    const auto& row = *QNGParameterList::getRow (index);
    auto* p = list.getParam (index);
    const float def = p->defaultValue;

    // Rows the table fixes or the generators derive.
    if (index == QNGRow::rTheme)
        return { 0.0f, 1.0f };
    // This enumerator is also used as a row index, the one at the end of the host range. Whatever
    // it is set to, it must come back as 0.
    if (index == QNGRow::numHostParams)
        return { 5.0f, 0.0f };
    if (index == QNGRow::sSeqPlayTog || index == QNGRow::rPlayToggle || index == QNGRow::tPlayToggle)
        return { 1.0f, row.offValue }; // nothing plays after a load

    // Only the amplifier's pedal set-ups write the Boss HM2 rows: their own changes are dropped.
    if (index >= QNGRow::pedalHm2Dist && index <= QNGRow::pedalHm2Treble)
        return { p->min + 1.0f, def };

    if (row.kind == QNParam::kindBool)
    {
        // The switch is set to the opposite of its default. Off is expected as the row's own
        // offValue, which need not be 0: a default of 1 is set to 0 and expects offValue, a
        // default of 0 is set to 1 and expects 1.
        const bool on = def > 0.5f;
        return { on ? 0.0f : 1.0f, on ? row.offValue : 1.0f };
    }
    // The range holds a single value, so the row is set one step above it and must come back
    // clamped.
    if (p->min == p->max)
        return { p->min + 1.0f, p->min };
    if (row.kind == QNParam::kindInt)
    {
        // Goes one step up from the default, or one down when the default is the maximum: in a
        // range 0 to 5, default 2 gives 3 and default 5 gives 4. The value stays inside the range
        // and the row never keeps its default.
        const float v = (float) (int) def == p->max ? p->max - 1.0f : (float) (int) def + 1.0f;
        return { v, v };
    }

    // A float of more than six significant digits inside the range.
    float v = p->min + (p->max - p->min) * 0.3718291f;
    // Moves to neighbouring floats until six digits no longer suffice and the value is not the
    // default, so a writer limited to %.6g would fail the round trip. In a range 0 to 1 the start,
    // 0.3718291, already qualifies because six digits give 0.371829. The limit of 64 steps ends
    // the search if no neighbour fits.
    for (int k = 0; k < 64 && (sixDigitsHold (v) || v == def); ++k)
        v = std::nextafter (v, p->max);
    return { v, v };
}
} // namespace

// A processor loads Default.orvostate while it is constructed, so a preset left by an earlier test
// would change the starting values. That is why the root is cleared before each test.
class StateDocument : public ::testing::Test
{
protected:
    void SetUp() override { TempRoot::clear(); }
};

TEST_F (StateDocument, EveryRowRoundTripsThroughTheChunkAndTheFile)
{
    OrvoAudioProcessor source;
    auto& list = source.getParameterList();
    std::vector<RowCase> cases;
    // The cases are appended here and later read by row number, which works only as long as all()
    // goes through the rows in order from 0.
    for (auto i : QNGRows::all())
        cases.push_back (caseFor (list, i));
    // A second loop, so that every expectation is worked out before the first row changes.
    for (auto i : QNGRows::all())
        list.setParameter (i, cases[(size_t) i].set);

    // The named choices store names, the rest numbers that keep every digit.
    const auto doc = list.saveState();
    int numParameters = 0;
    for (auto* e : doc->getChildWithTagNameIterator ("Parameter"))
    {
        const auto index = QNGRows::fromIndex (e->getIntAttribute ("Index"));
        // Checks order and completeness together: the counter is the index the next element must
        // carry, so a skipped, repeated or misplaced row shows at once.
        EXPECT_EQ (index, QNGRows::fromIndex (numParameters++));
        if (index == QNGRow::ampTypeIndex || index == QNGRow::soundMode || index == QNGRow::amp57DPreODType)
        {
            // A plain index such as 2 has none of these characters. The capitals are there for DI,
            // which has no lower-case letter.
            EXPECT_TRUE (e->getStringAttribute ("Value").containsAnyOf ("abcdefghijklmnopqrstuvwxyzDIS")) << index;
        }
    }
    EXPECT_EQ (numParameters, QNGParameterList::numParameters);

    const auto chunk = chunkOf (source);
    auto file = TempRoot::get().getChildFile ("round trip.orvostate");
    ASSERT_TRUE (source.saveStateToFile (file.getFullPathName()));

    // Two separate instances, so the chunk and the file each have to restore everything on their
    // own.
    OrvoAudioProcessor fromChunk, fromFile;
    loadChunk (fromChunk, chunk);
    ASSERT_TRUE (fromFile.loadStateFromFile (file.getFullPathName()));

    for (auto* restored : { &fromChunk, &fromFile })
        for (auto i : QNGRows::all())
        {
            const float got = restored->getParameterList().getParameter (i);
            // Two rows are kept in other units (seconds, a fraction): one rounding each way.
            if (i == QNGRow::sMuteDepth || i == QNGRow::velSensitivity)
                EXPECT_FLOAT_EQ (got, cases[(size_t) i].expected) << "row " << i;
            else
                EXPECT_EQ (got, cases[(size_t) i].expected) << "row " << i << " " << list.getParam (i)->name;
        }

    // The restored instance writes the same document again.
    EXPECT_EQ (fromChunk.getParameterList().saveState()->toString(), fromFile.getParameterList().saveState()->toString());
}

// The writer takes the fewest digits that read back as the same float. 0.30000001f is the same
// float as 0.3f, so it becomes 0.3; 1500000 fits six digits and becomes 1.5e+06; 1234567 needs
// seven and is written out. Rows with named choices give a name, and an index outside the list
// gives the name at the nearer end: 99 becomes Mesa Double, -3 becomes 57 Tweed.
TEST_F (StateDocument, ValueTextIsTheShortestThatKeepsTheFloat)
{
    OrvoAudioProcessor p;
    auto& list = p.getParameterList();
    const struct
    {
        QNGRow index;
        float value;
        const char* text;
    } cases[] = {
        { QNGRow::mPickARatio, 0.30000001f, "0.3" },
        { QNGRow::mPickARatio, 1500000.0f, "1.5e+06" },
        { QNGRow::mPickARatio, 12345.67f, "12345.67" },
        { QNGRow::mPickARatio, 20000.0f, "20000" },
        { QNGRow::mPickARatio, -1.0f, "-1" },
        { QNGRow::mPickARatio, 0.6f, "0.6" },
        { QNGRow::mPickARatio, 1234567.0f, "1234567" },
        { QNGRow::ampTypeIndex, 5.7f, "Mesa Double" },
        { QNGRow::ampTypeIndex, 99.0f, "Mesa Double" },
        { QNGRow::ampTypeIndex, -3.0f, "57 Tweed" },
        { QNGRow::ampCabinetMic2Index, 1.0f, "Dyn421" },
        { QNGRow::ampCabinetTypeIndex, 6.0f, "4x12-Ri" },
        { QNGRow::amp65TPreODType, 2.0f, "ts808" },
        { QNGRow::ampTriplePreODType, 3.0f, "bossHm2" },
        { QNGRow::ampJc120PreODType, 2.0f, "2" },
        { QNGRow::soundMode, 1.0f, "DI" },
        { QNGRow::soundMode, 7.0f, "DI" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (list.convertParameterToString (c.index, c.value), c.text) << c.index << " " << c.value;
        // Only the numeric row is read back. Named rows lose the exact input, since 5.7 and 99
        // give the same name.
        if (c.index == QNGRow::mPickARatio)
        {
            juce::XmlElement e ("Parameter");
            e.setAttribute ("Value", c.text);
            // An exact comparison is right here: the text is meant to keep every bit of the float.
            EXPECT_EQ (list.convertStringToParameter ({}, &e, c.index), c.value) << c.text;
        }
    }
}

// A default preset that is there but refused is said; none at all is normal.
TEST_F (StateDocument, ARefusedDefaultPresetIsSaid)
{
    const auto preset = juce::File (LocalAppInfo::getInstance()->getPresetsPath()).getChildFile ("Default.orvostate");
    ASSERT_TRUE (preset.getParentDirectory().createDirectory());
    // Well-formed XML with a foreign root, so the refusal comes from the check of the root and not
    // from the parser.
    ASSERT_TRUE (preset.replaceWithText ("<Riff Name=\"not a state\"/>"));
    // Capturing has to start before the processor exists, because the preset is read in its
    // constructor.
    StderrCapture said;
    {
        OrvoAudioProcessor p;
        // The refused preset does not keep the instance from starting with the default database.
        EXPECT_EQ (p.getChosenDatabase(), LocalAppInfo::getInstance()->getDefaultDBName());
    }
    const auto& text = said.release();
    preset.deleteFile();
    // The file name can still be asked for below: a juce::File holds a path and does not need the
    // file to exist.
    const auto line = StderrCapture::lineFrom (text, "default preset not loaded: ");
    EXPECT_NE (line.find ("not a preset"), std::string::npos) << line;
    EXPECT_NE (line.find (preset.getFileName().toStdString()), std::string::npos) << line;
}

// Each row has its own reading rules. Sound Mode names are matched with their case, so di falls
// back to 0, while pedal and cabinet names are not: TS808 gives 2. An unknown name or an index
// outside the list gives 0. 4294967297 is 2^32 + 1 and would pass as 1 if it were cut to 32 bits.
// Numbers may have blanks around them, and -.5e1 is -5.
TEST_F (StateDocument, ValuesFromTextFollowTheirRows)
{
    OrvoAudioProcessor p;
    auto& list = p.getParameterList();
    const struct
    {
        QNGRow index;
        const char* text;
        float expected;
    } cases[] = {
        { QNGRow::soundMode, "DI", 1.0f },
        { QNGRow::soundMode, "di", 0.0f },
        { QNGRow::soundMode, "1", 1.0f },
        { QNGRow::soundMode, "7", 0.0f },
        { QNGRow::soundMode, "4294967297", 0.0f },
        { QNGRow::amp57DPreODType, "TS808", 2.0f },
        { QNGRow::amp57DPreODType, "fuzz", 0.0f },
        { QNGRow::ampJc120PreODType, "3", 3.0f },
        { QNGRow::ampCabinetTypeIndex, "4X12-RO", 5.0f },
        { QNGRow::mPickARatio, " 2.5\t", 2.5f },
        { QNGRow::mPickARatio, "-.5e1", -5.0f },
    };
    for (const auto& c : cases)
    {
        juce::XmlElement e ("Parameter");
        e.setAttribute ("Value", c.text);
        // The first argument matches no row, which shows that the index alone picks the row when
        // the element carries a Value.
        EXPECT_EQ (list.convertStringToParameter ("ignored", &e, c.index), c.expected) << c.index << " " << c.text;
    }
    // Attribute names are matched exactly: "value" is no value at all.
    juce::XmlElement lower ("Parameter");
    lower.setAttribute ("value", "3");
    // NaN is the answer for no value. It never compares equal to anything, itself included, so
    // isnan is the only usable check.
    EXPECT_TRUE (std::isnan (list.convertStringToParameter ({}, &lower, QNGRow::mPickARatio)));
    // No number, or a number with more after it (a decimal comma, a unit, a
    // blank inside): the row stays as it was, as with NaN.
    for (const char* text : { "nan", "inf", "-Infinity", "1e400", "abc", "", "0x10", "0,6", "0 .6", " 2.5dB", "1e" })
    {
        // Several of these would pass a plain strtof: it reads inf and 0x10 as numbers and stops
        // quietly at the comma of 0,6, giving 0. The reader must therefore be stricter, and 1e400,
        // which no float can hold, counts as no number too.
        juce::XmlElement e ("Parameter");
        e.setAttribute ("Value", text);
        EXPECT_TRUE (std::isnan (list.convertStringToParameter ({}, &e, QNGRow::mPickARatio))) << text;
    }
}

// A garbled level in a state keeps the row as it was instead of silencing the
// instrument, and the load names the row and its text.
TEST_F (StateDocument, AValueThatIsNoNumberKeepsItsRowAndIsNamed)
{
    OrvoAudioProcessor p;
    auto& list = p.getParameterList();
    // Moved off its default, so that a kept value can be told from one reset to the default.
    list.setParameter (QNGRow::mPan, 20.0f);
    const float level = list.getParameter (QNGRow::mMic1Vol), secondLevel = list.getParameter (QNGRow::mMic2Vol);
    juce::MemoryBlock chunk;
    // Written as text because the values have to arrive exactly as a damaged document would hold
    // them.
    QNStateChunk::wrapText ("<QNE_STATE><Parameter Name=\"M-Mic 1 Vol\" Value=\"abc\"/>"
                            "<Parameter Name=\"M-Mic 2 Vol\" Value=\"0,6\"/>"
                            "<Parameter Name=\"M-Pan\" Value=\"0x10\"/><Parameter Name=\"Master Tune\" Value=\"442\"/>"
                            "</QNE_STATE>",
                            chunk);
    p.setStateInformation (chunk.getData(), (int) chunk.getSize());

    EXPECT_EQ (list.getParameter (QNGRow::mMic1Vol), level);
    EXPECT_EQ (list.getParameter (QNGRow::mMic2Vol), secondLevel);
    EXPECT_EQ (list.getParameter (QNGRow::mPan), 20.0f);
    // The good value after three bad ones is still applied, so a bad row does not end the load.
    EXPECT_EQ (list.getParameter (QNGRow::masterTune), 442.0f);
    // The status lists the rows in document order, each with the text that was found.
    EXPECT_TRUE (p.getDocumentStatus().contains ("M-Mic 1 Vol (\"abc\"), M-Mic 2 Vol (\"0,6\"), M-Pan (\"0x10\")")) << p.getDocumentStatus();
}

// Every case gets a new processor, loads one small document and runs its own check. Together they
// fix what the reader matches loosely, what it matches exactly and which IDs it drops.
TEST_F (StateDocument, ReaderCasesOfTheDocument)
{
    // Map rows count from 0 and document IDs from 1, so Control ID 6 is found in row 5. The
    // entries are atomic and are read with load().
    const auto mapped = [] (OrvoAudioProcessor& p, int row) { return p.getParameterList().controllerMap[(size_t) row].load(); };
    const struct
    {
        const char* name;
        const char* children;
        std::function<void (OrvoAudioProcessor&)> check;
    } cases[] = {
        { "only parameters: map emptied, name empty",
          "<Parameter Name='M-Pan' Value='-20'/>",
          [&] (OrvoAudioProcessor& p)
          {
              EXPECT_EQ (p.getParameterList().getParameter (QNGRow::mPan), -20.0f);
              // A row holding -1 has no parameter assigned.
              for (int r = 0; r < QNParameterList::numControllerRows; ++r)
                  EXPECT_EQ (mapped (p, r), -1);
              EXPECT_EQ (p.getParameterList().files().globalPresetManager->current.name, "");
          } },
        { "tags in any case, attribute names exact",
          "<PARAMETER Name='M-Pan' Value='-30'/><parameter Name='M-Master Vol' value='0.1'/>",
          [] (OrvoAudioProcessor& p)
          {
              EXPECT_EQ (p.getParameterList().getParameter (QNGRow::mPan), -30.0f);
              // The lower-case attribute value is not recognised, so 0.1 must not reach the row
              // although its tag is accepted.
              EXPECT_NE (p.getParameterList().getParameter (QNGRow::mMasterVol), 0.1f);
          } },
        { "parameter names without case, control names exact",
          "<Parameter Name='m-pan' Value='12'/><Control ID='5' Parameter='m-pan'/><Control ID='6' Parameter='M-Pan'/>",
          [&] (OrvoAudioProcessor& p)
          {
              EXPECT_EQ (p.getParameterList().getParameter (QNGRow::mPan), 12.0f);
              // The control names its parameter in lower case and is dropped, although the
              // Parameter element with the same spelling was accepted.
              EXPECT_EQ (mapped (p, 4), -1);
              EXPECT_EQ (mapped (p, 5), QNGRows::indexOf (QNGRow::mPan));
          } },
        { "controls only for the host range; IDs never wrap",
          "<Control ID='7' Parameter='Master Tune'/><Control ID='4294967306' Parameter='M-Pan'/>"
          "<Control ID='133' Parameter='M-Pan'/><Control ID='0' Parameter='M-Pan'/>",
          [&] (OrvoAudioProcessor& p)
          {
              // Master Tune lies outside the host range, and the IDs 0 and 133 have no row.
              // 4294967306 is 2^32 + 10 and would land in row 9 if it were cut to 32 bits.
              for (int r = 0; r < QNParameterList::numControllerRows; ++r)
                  EXPECT_EQ (mapped (p, r), -1) << r;
          } },
        { "layers: IDs checked, values clamped",
          "<Layer ID='1' Value='200'/><Layer ID='3' Value='-4'/><Layer ID='4' Value='50'/>"
          "<Layer ID='4294967298' Value='77'/><Layer ID='0' Value='66'/>",
          [] (OrvoAudioProcessor& p)
          {
              // Layer 1 is limited from 200 to 127 and layer 3 from -4 to 0. Layer 2 keeps 63:
              // 4294967298 is 2^32 + 2 and must not wrap round to it. IDs 0 and 4 name no layer.
              EXPECT_EQ (p.getParameterList().getLayerThresholds(), (std::vector<int> { 127, 63, 0 }));
          } },
        { "pattern IDs outside the slots change nothing",
          "<Pattern ID='9' Author='x' Category='Rock' Time-Signature='4/4' Quantize='1/16' BPM='99'/>"
          "<Pattern ID='4294967297' Author='x' Category='Rock' Time-Signature='4/4' Quantize='1/16' BPM='98'/>",
          [] (OrvoAudioProcessor& p)
          {
              for (auto& slot : p.getParameterList().live().patterns)
                  EXPECT_NE (slot.bpm, 99);
              // 4294967297 would wrap to ID 1, which is the slot at index 0.
              EXPECT_NE (p.getParameterList().live().patterns[0].bpm, 98);
          } },
        { "unknown database names, articulations and paths are ignored",
          "<DBName Value='../../etc/passwd'/><Articulation Value='sus'/><Chord-Path Value='/no/such/folder'/>"
          "<Tab-Path Value='/no/such.gpx'/><PresetDirectory PresetDir='/no/such/presets'/>",
          [] (OrvoAudioProcessor& p)
          {
              EXPECT_NE (p.getInstrument().dbName, "../../etc/passwd");
              EXPECT_EQ (p.getParameterList().files().chordPath, LocalAppInfo::getInstance()->getChordPath());
              EXPECT_EQ (p.getTabPath(), LocalAppInfo::getInstance()->getTabPath() + "/Welcome.gpx");
              EXPECT_EQ (p.getParameterList().files().globalPresetManager->root.path,
                         QNPresetManager::getDefaultRootPath (presetGlobal));
              // Nothing is queued for the engine: -1 means that no articulation is waiting.
              EXPECT_EQ (p.getParameterList().pendingArticulation.load(), -1);
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        OrvoAudioProcessor p;
        // Gives the instance a preset name first, so the empty name expected by the first case
        // must come from the load.
        p.getParameterList().files().globalPresetManager->restoreFromState ("Before", {});
        loadDocument (p, *documentOf (c.children));
        c.check (p);
    }
}

// The capo is the lower limit: with capo 5, position 2 is raised to 5. The upper limit depends on
// the logic switch: with capo 0, position 15 comes down to 10 when it is 0 and stays 15 when it is
// 1. Clamping has to wait for the end of the document, because at the Position element the old
// capo would still apply.
TEST_F (StateDocument, PositionIsClampedWithTheDocumentsCapo)
{
    const struct
    {
        const char* capo;
        const char* logic;
        int position;
        int expected;
    } cases[] = {
        { "0", "0", 15, 10 },
        { "0", "1", 15, 15 },
        { "5", "0", 2, 5 },
        { "3", "1", 40, 18 },
    };
    for (const auto& c : cases)
    {
        OrvoAudioProcessor p;
        // The document's own capo comes after its position, as saveState writes it.
        const auto children = "<Position Value='" + juce::String (c.position) + "'/>"
                             + "<Parameter Name='M-Capo' Value='" + c.capo + "'/>"
                             + "<Parameter Name='M-Capo Logic Switch' Value='" + c.logic + "'/>";
        loadDocument (p, *documentOf (children));
        p.prepareToPlay (44100.0, 256);
        EXPECT_EQ (p.getParameterList().live().position.load(), c.expected) << c.capo << " " << c.logic << " " << c.position;
    }
}

TEST_F (StateDocument, AForeignRootChangesNothing)
{
    OrvoAudioProcessor p;
    const auto before = chunkOf (p);
    loadDocument (p, *documentOf ("<Parameter Name='M-Pan' Value='40'/>").get());
    const auto after = chunkOf (p);
    // Shows that a valid document does change the chunk. Without this the comparisons in the loop
    // would also hold if loading did nothing at all.
    ASSERT_NE (before, after);

    // The first name only adds a letter to the right one, so matching the beginning of the root's
    // name is not enough.
    for (const char* root : { "QNE_STATEX", "Riff", "plist" })
    {
        juce::XmlElement doc (root);
        doc.createNewChildElement ("Parameter")->setAttribute ("Name", "M-Pan");
        doc.getChildElement (0)->setAttribute ("Value", "-40");
        loadDocument (p, doc);
        EXPECT_EQ (chunkOf (p), after) << root;
        EXPECT_TRUE (p.getDocumentStatus().contains ("not a state document")) << root;
    }
    // Case alone does not make a root foreign: this one is accepted and its pan applied.
    juce::XmlElement lower ("qne_state");
    lower.createNewChildElement ("Parameter")->setAttribute ("Name", "M-Pan");
    lower.getChildElement (0)->setAttribute ("Value", "-40");
    loadDocument (p, lower);
    EXPECT_EQ (p.getParameterList().getParameter (QNGRow::mPan), -40.0f);
}

TEST_F (StateDocument, PatternSlotEndsAtItsSavedValueAndContentRoundTrips)
{
    OrvoAudioProcessor source;
    auto& list = source.getParameterList();
    // The selected slot, index 3, is not the one edited below, index 2, so the edit has to survive
    // although its slot is not the current one.
    list.setParameter (QNGRow::sPatternIndex, 3.0f);
    list.live().patterns[2].bpm = 97;
    list.live().riff.tempo = 133;
    list.controllerMap[20] = QNGRows::indexOf (QNGRow::mPan);
    // Layers count from 0 here: the middle threshold moves from 63 to 70, between its neighbours
    // 95 and 31.
    ASSERT_TRUE (list.setLayerThreshold (1, 70));
    list.files().globalPresetManager->restoreFromState ("My Sound", {});

    OrvoAudioProcessor restored;
    loadChunk (restored, chunkOf (source));
    auto& r = restored.getParameterList();
    EXPECT_EQ (r.getParameter (QNGRow::sPatternIndex), 3.0f);
    EXPECT_EQ (r.live().patterns[2].bpm, 97);
    EXPECT_EQ (r.live().riff.tempo, 133);
    EXPECT_EQ (r.controllerMap[20].load(), QNGRows::indexOf (QNGRow::mPan));
    EXPECT_EQ (r.getLayerThresholds(), (std::vector<int> { 95, 70, 31 }));
    EXPECT_EQ (r.files().globalPresetManager->current.name, "My Sound");
    // Comparing the full text also covers content that has no check of its own above.
    EXPECT_EQ (r.saveState()->toString(), list.saveState()->toString());
}

// A loaded state replaces the controller assignments whole: what it leaves
// out is free afterwards, a new instance's own assignments among them.
TEST_F (StateDocument, ALoadedStateReplacesTheControllerAssignmentsWhole)
{
    // Copies the atomic entries into plain integers, which can be stored and compared as a whole.
    const auto assignments = [] (OrvoAudioProcessor& p)
    {
        std::vector<int> held;
        for (auto& row : p.getParameterList().controllerMap)
            held.push_back (row.load());
        return held;
    };
    OrvoAudioProcessor source;
    auto& map = source.getParameterList().controllerMap;
    map[QNParameterList::rowFirstController + 7] = -1; // the volume controller cleared
    map[QNParameterList::rowFirstController + 20] = QNGRows::indexOf (QNGRow::mPan);
    const auto withPan = chunkOf (source);
    const auto expected = assignments (source);

    // A new instance holds the volume controller until a state says otherwise.
    OrvoAudioProcessor p;
    loadChunk (p, withPan);
    EXPECT_EQ (assignments (p), expected);
    loadDocument (p, *documentOf ("<Parameter Name='M-Pan' Value='-20'/>"));
    // The document names no controller at all, so even the assignments loaded just before must be
    // gone.
    EXPECT_EQ (assignments (p), std::vector<int> (QNParameterList::numControllerRows, -1));
    // Loading over an empty map has to give the same result as loading over a new instance's own
    // assignments.
    loadChunk (p, withPan);
    EXPECT_EQ (assignments (p), expected);
}

// Standard tuning puts the low string at note 40 and the high one at 64, so tuners of -2 and -1
// give 38 and 63. Strings are numbered from the high one, while openStringNotes starts with the
// low one: string 6 is entry 0. The capo of 3 shows in the position and is not added to these
// notes.
TEST_F (StateDocument, EngineRowsOfAStateReachTheEngineOnceItIsReady)
{
    const auto children = juce::String ("<Parameter Name='Master Tune' Value='450'/>"
                                        "<Parameter Name='Vel Sensitivity' Value='40'/>"
                                        "<Parameter Name='Cycle Mode Switch' Value='2'/>"
                                        "<Parameter Name='M-Capo' Value='3'/>"
                                        "<Parameter Name='Str 6 Tuner' Value='-2'/>"
                                        "<Parameter Name='Str 1 Tuner' Value='-1'/>");
    const struct
    {
        const char* name;
        std::function<int (OrvoAudioProcessor&)> read;
        int expected;
    } rows[] = {
        { "master tune", [] (OrvoAudioProcessor& p) { return p.getInstrument().tuningA4.load(); }, 450 },
        { "velocity sensitivity", [] (OrvoAudioProcessor& p)
          { return (int) std::lround (p.getInstrument().velocityGain[1].load() * 1000.0f); }, 603 },
        { "cycle mode", [] (OrvoAudioProcessor& p) { return p.getInstrument().cycleMode.load(); }, 2 },
        { "capo", [] (OrvoAudioProcessor& p) { return p.getParameterList().live().position.load(); }, 3 },
        { "low string tuner", [] (OrvoAudioProcessor& p) { return p.getControlModule().openStringNotes[0]; }, 38 },
        { "high string tuner", [] (OrvoAudioProcessor& p) { return p.getControlModule().openStringNotes[5]; }, 63 },
    };

    // Loaded before the host prepares processing, and while the engine runs.
    for (bool preparedFirst : { false, true })
    {
        OrvoAudioProcessor p;
        if (preparedFirst)
            p.prepareToPlay (44100.0, 256);
        loadDocument (p, *documentOf (children));
        // A prepared engine takes the stored rows at its next block; otherwise preparation itself
        // has to bring them in. Both paths must end in the same values.
        if (preparedFirst)
            p.getParameterList().processPendingChanges(); // the next audio callback
        else
            p.prepareToPlay (44100.0, 256);
        for (const auto& row : rows)
            EXPECT_EQ (row.read (p), row.expected) << row.name << (preparedFirst ? " (prepared first)" : "");
    }
}

TEST_F (StateDocument, TheRackIsRebuiltOnceAfterTheDocument)
{
    // Response, size, pre-delay and a shelf of the reverb, and three equaliser
    // bands whose filters the document changes.
    const auto children = juce::String ("<Parameter Name='FX-Reverb-IRType' Value='0'/>"
                                        "<Parameter Name='FX-Reverb-Size' Value='50'/>"
                                        "<Parameter Name='FX-Reverb-PreDelay' Value='10'/>"
                                        "<Parameter Name='FX-Reverb-BassGainEnabled' Value='1'/>"
                                        "<Parameter Name='FX-EQ-FilterType2' Value='1'/>"
                                        "<Parameter Name='FX-EQ-FilterType3' Value='3'/>"
                                        "<Parameter Name='FX-EQ-Activated2' Value='1'/>");

    for (bool preparedFirst : { true, false })
    {
        SCOPED_TRACE (preparedFirst ? "prepared first" : "loaded before preparation");
        OrvoAudioProcessor p;
        auto* rack = p.getParameterList().fxModule;
        ASSERT_NE (rack, nullptr);
        if (preparedFirst)
            p.prepareToPlay (44100.0, 256);
        // Taken after the optional preparation, so a load made by that step is part of the
        // baseline and not counted against the document.
        const int loadsBefore = rack->reverb.getNumLoads();
        // The document names no setting of this first band. If its filter is replaced all the
        // same, the whole equaliser was rebuilt and not just the bands that were named.
        const auto* untouchedBand = rack->eq.bandFilters[0].get();

        loadDocument (p, *documentOf (children));

        // The band rows were only stored while the document was applied; one
        // re-initialisation built every band's filter afterwards.
        EXPECT_TRUE (rack->eq.initialised.load());
        rack->eq.applyPendingChanges(); // what the next block does first
        EXPECT_NE (rack->eq.bandFilters[0].get(), untouchedBand);
        // Document names count bands from 1 and the arrays from 0, so FilterType2 is entry 1.
        EXPECT_EQ (rack->eq.bandTypes[1].load(), 1);
        EXPECT_EQ (rack->eq.bandTypes[2].load(), 3);

        // One response for the whole document, with every setting of the document;
        // an instance not prepared yet makes it when it is prepared.
        EXPECT_EQ (rack->reverb.isReady(), preparedFirst);
        // A prepared instance builds one response for four reverb rows; one load per row would
        // show here as a higher count.
        const int afterDocument = preparedFirst ? loadsBefore + 1 : loadsBefore;
        EXPECT_EQ (rack->reverb.getNumLoads(), afterDocument);
        // The same document again leaves the response as it is.
        loadDocument (p, *documentOf (children));
        EXPECT_EQ (rack->reverb.getNumLoads(), afterDocument);
        if (! preparedFirst)
        {
            p.prepareToPlay (44100.0, 256);
            EXPECT_EQ (rack->reverb.getNumLoads(), loadsBefore + 1);
        }
        EXPECT_EQ (rack->reverb.getResponseIndex(), 0);
        // Held to the end of the loop body, because the response is read through a plain pointer
        // below.
        const std::lock_guard<std::mutex> guard (rack->reverb.getResponseLock());
        auto* response = rack->reverb.getResponse (0);
        ASSERT_NE (response, nullptr);
        EXPECT_EQ (response->roomSize, 50);
        EXPECT_TRUE (response->lowApplied);
        // The delay in samples depends on the rate, so the expected number is worked out from the
        // rate of the response itself.
        EXPECT_EQ (rack->reverb.getLastPreDelaySamples(), QNReverbV1::preDelaySamplesFor (10, response->sampleRate));
    }
}

TEST_F (StateDocument, StartUpLoadsTheDefaultPresetWhenThereIsOne)
{
    auto* info = LocalAppInfo::getInstance();
    juce::String error;
    // The default patterns have to be on disk before a processor is constructed, since their names
    // are expected in its slots below.
    ASSERT_TRUE (QNGStrumFiles::writeDefaultContent (juce::File (info->getChordPath()), juce::File (info->getPatternPath()), error))
        << error;
    const auto preset = juce::File (info->getPresetsPath()).getChildFile ("Default.orvostate");

    // The pass without the preset must come first: the second pass writes the file and leaves it
    // there.
    for (bool withPreset : { false, true })
    {
        SCOPED_TRACE (withPreset ? "with the default preset" : "without it");
        if (withPreset)
        {
            OrvoAudioProcessor maker;
            maker.getParameterList().setParameter (QNGRow::mPan, -20.0f);
            // Saved on purpose with another pattern selected. The check for 0 below then shows
            // that start-up selects the first default pattern even after the preset has been
            // loaded.
            maker.getParameterList().setParameter (QNGRow::sPatternIndex, 6.0f);
            ASSERT_TRUE (preset.getParentDirectory().createDirectory());
            ASSERT_TRUE (maker.saveStateToFile (preset.getFullPathName()));
        }

        OrvoAudioProcessor p;
        auto& list = p.getParameterList();
        EXPECT_EQ (list.getParameter (QNGRow::mPan), withPreset ? -20.0f : list.getParam (QNGRow::mPan)->defaultValue);
        EXPECT_EQ (p.getChosenDatabase(), info->getDefaultDBName());
        // The preset is the only one in its folder, hence index 0; -1 means that none is current.
        EXPECT_EQ (list.files().globalPresetManager->currentIndex, withPreset ? 0 : -1);
        // The eight default patterns are in their slots and the first is selected.
        EXPECT_EQ (list.getParameter (QNGRow::sPatternIndex), 0.0f);
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ (list.live().patterns[(size_t) k].name, "Default" + juce::String (k + 1));
        EXPECT_EQ (list.files().patternPresetManager->currentIndex, 0);
    }
}

TEST_F (StateDocument, LoadingAStateFileMakesItTheCurrentPreset)
{
    OrvoAudioProcessor p;
    auto& list = p.getParameterList();
    const auto folder = juce::File (list.files().globalPresetManager->root.path);
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("Mine.orvostate");
    ASSERT_TRUE (p.saveStateToFile (file.getFullPathName()));
    // A relative path is refused, and so is a path whose folder does not exist: saving does not
    // create folders.
    EXPECT_FALSE (p.saveStateToFile ("relative.orvostate"));
    EXPECT_FALSE (p.saveStateToFile (folder.getChildFile ("no/such/folder/x.orvostate").getFullPathName()));

    // The file was written after the manager came into being, so its list is read again before the
    // load looks for a current preset.
    list.files().globalPresetManager->refreshContent();
    ASSERT_TRUE (p.loadStateFromFile (file.getFullPathName()));
    EXPECT_EQ (list.files().globalPresetManager->current.name, "Mine");
    EXPECT_EQ (list.files().globalPresetManager->current.path, file.getFullPathName());
}

// Runs truncated, oversized, foreign and out-of-range documents through one instance. A refused
// case must leave the complete chunk unchanged and say so in the status; an accepted one may
// change rows but must leave each of them finite and, with a few named exceptions, within its
// range.
TEST_F (StateDocument, HostileChunksAreRefusedOrLeaveEveryRowInRange)
{
    // Builds the frame by hand instead of through QNStateChunk::wrap, because the length must be
    // free to disagree with the text.
    auto chunkWithText = [] (const std::string& text, juce::uint32 length)
    {
        juce::MemoryBlock chunk;
        juce::MemoryOutputStream out (chunk, false);
        out.writeInt ((int) QNStateChunk::magic);
        out.writeInt ((int) length);
        out.write (text.data(), text.size());
        out.writeByte (0);
        // Flushing trims the block to the bytes written. The stream is still alive when the block
        // is returned, so waiting for its destructor could hand out spare bytes.
        out.flush();
        return chunk;
    };
    auto chunkOfText = [&] (const std::string& text) { return chunkWithText (text, (juce::uint32) text.size()); };

    // Each entity repeats the one before it three times. From the ten letters of a, the nine steps
    // b to j make 3^9 * 10 = 196830 characters out of a few short lines.
    std::string bomb = "<!DOCTYPE QNE_STATE [<!ENTITY a \"aaaaaaaaaa\">";
    for (char c = 'b'; c <= 'j'; ++c)
    {
        std::string previous = "&";
        previous += (char) (c - 1);
        previous += ';';
        bomb += "<!ENTITY ";
        bomb += c;
        bomb += " \"" + previous + previous + previous + "\">";
    }
    bomb += "]><QNE_STATE><Parameter Name=\"M-Pan\" Value=\"&j;\"/></QNE_STATE>";
    // 100 MB of document: an open root and white space.
    juce::MemoryBlock huge ((size_t) 9 + (100u << 20), false);
    {
        auto* bytes = static_cast<char*> (huge.getData());
        // The block was allocated without clearing, so the blanks are filled in first and the root
        // tag is written over the first 11 of them.
        std::memset (bytes + 8, ' ', huge.getSize() - 9);
        const juce::uint32 header[] = { QNStateChunk::magic, (juce::uint32) (huge.getSize() - 9) };
        std::memcpy (bytes, header, sizeof (header));
        std::memcpy (bytes + 8, "<QNE_STATE>", 11);
        bytes[huge.getSize() - 1] = 0;
    }

    // Too large a length alone is no reason to refuse. The case of that name fails because its
    // root is never closed, so the bytes that are there do not parse.
    const struct
    {
        const char* name;
        juce::MemoryBlock chunk;
        bool refused;
    } cases[] = {
        { "truncated", chunkOfText ("<QNE_STATE><Parameter Name=\"M-Pan\" Val"), true },
        { "wrong root", chunkOfText ("<Riff><Parameter Name=\"M-Pan\" Value=\"3\"/></Riff>"), true },
        { "entity bomb", chunkOfText (bomb), true },
        // Parsed from memory: the named definition is never read, the entity stays text.
        { "external entity", chunkOfText ("<!DOCTYPE QNE_STATE SYSTEM \"/etc/passwd\"><QNE_STATE>"
                                          "<Parameter Name=\"M-Pan\" Value=\"&xxe;\"/></QNE_STATE>"), false },
        { "100 MB", std::move (huge), true },
        { "length beyond the data", chunkWithText ("<QNE_STATE><Parameter Name=\"M-Pan\" Value=\"5\"/>", 1u << 30), true },
        { "huge and odd values",
          chunkOfText ("<QNE_STATE><Parameter Name=\"M-Pan\" Value=\"1e30\"/><Parameter Name=\"Max Voices\" Value=\"4294967306\"/>"
                       "<Parameter Name=\"Master Tune\" Value=\"-1e38\"/><Parameter Name=\"M-Capo\" Value=\"nan\"/>"
                       "<Parameter Name=\"Sound Mode\" Value=\"99999999999999999999\"/>"
                       "<Parameter Name=\"AMP-Type-Index\" Value=\"Tweed\"/><Parameter Name=\"M-Mic 1 Vol\" Value=\"-inf\"/>"
                       "<Layer ID=\"-1\" Value=\"4294967306\"/><Control ID=\"99999999999\" Parameter=\"M-Pan\"/>"
                       "<Pattern ID=\"-7\"/><Parameter NAME=\"M-Pan\" VALUE=\"2\"/><Unknown/></QNE_STATE>"),
          false },
    };

    // One instance: the refused cases come first and must leave it as it was.
    OrvoAudioProcessor p;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Taken anew for each case, so that a refused document is compared with the state directly
        // before it.
        const auto before = chunkOf (p);
        loadChunk (p, c.chunk);
        if (c.refused)
        {
            EXPECT_EQ (chunkOf (p), before);
            EXPECT_TRUE (p.getDocumentStatus().startsWith ("Not loaded")) << p.getDocumentStatus();
            continue;
        }
        auto& list = p.getParameterList();
        for (auto i : QNGRows::all())
        {
            auto* param = list.getParam (i);
            const float v = list.getParameter (i);
            // Comes before the range checks, and stops the test, because NaN and infinity would
            // make the messages below hard to read.
            ASSERT_TRUE (std::isfinite (v)) << i;
            // Left out are switches, whose off value may lie outside the range, the two rows kept
            // in other units, and the row at the end of the host range.
            if (param->kind != QNParam::kindBool && i != QNGRow::velSensitivity && i != QNGRow::sMuteDepth
                && i != QNGRow::numHostParams)
            {
                EXPECT_GE (v, param->min) << i;
                // The larger of the two limits is used, so a row whose maximum lies below its
                // minimum is held to the minimum alone.
                EXPECT_LE (v, std::max (param->min, param->max)) << i;
            }
        }
        EXPECT_EQ (list.getLayerThresholds(), (std::vector<int> { 95, 63, 31 }));
        if (juce::String (c.name) == "external entity")
        {
            // The entity stays as text, which is no number, so the pan keeps its value.
            EXPECT_EQ (list.getParameter (QNGRow::mPan), 0.0f);
            continue;
        }
        // 1e30 is limited to the maximum. The later element with NAME and VALUE in capitals is not
        // recognised and must not replace this with 2.
        EXPECT_EQ (list.getParameter (QNGRow::mPan), list.getParam (QNGRow::mPan)->max);
        // 4294967306 would become 10 if it were cut to 32 bits; it has to count as a huge number
        // and end at the maximum.
        EXPECT_EQ (list.getParameter (QNGRow::maxVoices), list.getParam (QNGRow::maxVoices)->max);
    }
}

// Setting the chord index normally moves the page along with it. A document carries both, so the
// page it names must win, even where the index alone would have chosen another.
TEST_F (StateDocument, TheChordIndexOfAStateKeepsTheStatesPage)
{
    OrvoAudioProcessor p;
    p.prepareToPlay (44100.0, 256);
    auto& list = p.getParameterList();
    loadDocument (p, *documentOf ("<Parameter Name='S-Chord Index' Value='13'/><Parameter Name='S-Chord Page' Value='0'/>"));
    list.processPendingChanges();
    EXPECT_EQ (list.getParameter (QNGRow::sChordIndex), 13.0f);
    EXPECT_EQ (list.getParameter (QNGRow::sChordPage), 0.0f);

    // Played live, the index turns the page.
    list.setParameter (QNGRow::sChordIndex, 14.0f);
    list.processPendingChanges();
    EXPECT_EQ (list.getParameter (QNGRow::sChordPage), 1.0f);
}

TEST_F (StateDocument, TheAudioThreadsChordsChangeAtItsNextBlock)
{
    OrvoAudioProcessor p;
    p.prepareToPlay (44100.0, 256);
    auto& list = p.getParameterList();
    // A copy, not a reference: the bank itself changes during the test.
    const auto before = list.live().chordBank;

    // A chord row, then a state whose bank is transposed: the message thread's
    // bank changes at once, the audio thread's at its next block start.
    list.setParameter (QNGRow::sChordType1 + 2, 1.0f);
    // The offset of 2 from the first type row addresses slot 2. The edited bank has already
    // changed, while the audio thread's bank waits for processPendingChanges.
    EXPECT_FALSE (list.live().editedChordBank[2] == before[2]);
    EXPECT_TRUE (list.live().chordBank[2] == before[2]);
    list.processPendingChanges();
    EXPECT_TRUE (list.live().chordBank[2] == list.live().editedChordBank[2]);

    list.setParameter (QNGRow::sTranspose, 2.0f);
    // Saved while transposed by two semitones, then undone, so the document holds D in slot 0 and
    // both live banks are back at C before it is loaded.
    const auto moved = list.saveState();
    list.setParameter (QNGRow::sTranspose, 0.0f);
    list.processPendingChanges();
    loadDocument (p, *moved);
    EXPECT_EQ (list.live().editedChordBank[0].root, "D");
    EXPECT_EQ (list.live().chordBank[0].root, "C");
    list.processPendingChanges();
    // Ends before detectedChordSlot, so the slot of the detected chord is not compared.
    for (int s = 0; s < QNGLiveSettings::detectedChordSlot; ++s)
        EXPECT_TRUE (list.live().chordBank[(size_t) s] == list.live().editedChordBank[(size_t) s]) << "slot " << s;
}

// The host or a controller transposes the bank from another thread: the
// message thread's bank moves at its next tick, the audio thread's at the
// block after that.
TEST_F (StateDocument, ATranspositionFromAnotherThreadWaitsForTheMessageThread)
{
    OrvoAudioProcessor p;
    p.prepareToPlay (44100.0, 256);
    auto& list = p.getParameterList();
    list.processPendingChanges();
    const auto before = list.live().editedChordBank;

    // Joined at once: the test needs only a caller with another thread identity, and the checks
    // afterwards run without a race.
    std::thread host ([&list] { list.setParameter (QNGRow::sTranspose, 3.0f); });
    host.join();
    EXPECT_EQ (list.getParameter (QNGRow::sTranspose), 3.0f);
    EXPECT_TRUE (list.live().editedChordBank[0] == before[0]);
    // An audio block before the message thread's tick finds no new bank to take over, so the order
    // of the two calls decides when the chord arrives.
    list.processPendingChanges();
    EXPECT_TRUE (list.live().chordBank[0] == before[0]);

    list.runMessageThreadChanges();
    // Three semitones above C. The chord file's key follows in the same tick.
    EXPECT_EQ (list.live().editedChordBank[0].root, "D#");
    EXPECT_EQ (list.live().chordFile.key, 3);
    EXPECT_TRUE (list.live().chordBank[0] == before[0]);
    list.processPendingChanges();
    for (int s = 0; s < QNGLiveSettings::detectedChordSlot; ++s)
        EXPECT_TRUE (list.live().chordBank[(size_t) s] == list.live().editedChordBank[(size_t) s]) << "slot " << s;

    // A second tick has nothing left to do.
    list.runMessageThreadChanges();
    // The transposition must not be applied twice: another three semitones would give F#.
    EXPECT_EQ (list.live().editedChordBank[0].root, "D#");
}

// A chord slot's rows changed on another thread (the host, or chord detection
// on the audio thread) leave the message thread's bank and the bank file's
// saved mark alone until the message thread's next tick rebuilds the chord.
TEST_F (StateDocument, AChordSlotChangedOnAnotherThreadWaitsForTheMessageThread)
{
    OrvoAudioProcessor p;
    p.prepareToPlay (44100.0, 256);
    auto& list = p.getParameterList();
    list.processPendingChanges();
    // Set by hand so that it can be seen to fall once the chord is rebuilt.
    list.live().chordFile.saved = true;
    const auto before = list.live().editedChordBank;
    const int detected = QNGLiveSettings::detectedChordSlot;

    std::thread other ([&list] {
        // Roots count semitones from C, so 5 is F and 7 is G. One row belongs to slot 2 of the
        // bank, the other to the detected chord's slot.
        list.setParameter (QNGRow::sChordRoot1 + 2, 5.0f);
        list.setParameter (QNGRow::sDtChordR, 7.0f);
    });
    other.join();
    EXPECT_TRUE (list.live().editedChordBank[2] == before[2]);
    EXPECT_TRUE (list.live().editedChordBank[(size_t) detected] == before[(size_t) detected]);
    EXPECT_TRUE (list.live().chordFile.saved);

    list.runMessageThreadChanges();
    EXPECT_EQ (list.live().editedChordBank[2].root, "F");
    EXPECT_EQ (list.live().editedChordBank[(size_t) detected].root, "G");
    // The mark is cleared by the tick that rebuilds the chords and not by the thread that changed
    // the rows.
    EXPECT_FALSE (list.live().chordFile.saved);
    list.processPendingChanges();
    EXPECT_TRUE (list.live().chordBank[2] == list.live().editedChordBank[2]);
    EXPECT_TRUE (list.live().chordBank[(size_t) detected] == list.live().editedChordBank[(size_t) detected]);
}
