/*
 * Checks how the sample pool lists, saves and loads the tune and gain of single takes. Before each
 * test the fixture adds three databases of the same content to the shared pool, and it unloads
 * them afterwards. Tests look takes up through the pool and write their info directly. A tuning
 * file, saved by the pool or written by hand, then goes through loadTuning, and the takes show
 * what was applied. A refused file must leave the takes as they were.
 */
#include <gtest/gtest.h>

#include "QNSamplePool.h"
#include "unit/SampleDBFixture.h"

using namespace sampledb_test;

namespace
{
class SampleTuning : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Emptied first, so that no tuning file of an earlier test is found; the load of "missing"
        // depends on that.
        TempRoot::clear();
        pool = QNSamplePool::getInstance();
        for (auto name : { "T_tn", "T_tnCom1", "T_tnExtra" })
            load (name);
    }

    void TearDown() override
    {
        // The pool outlives the fixture, so whatever stays loaded here would still be there when
        // the next test adds the same names.
        for (auto name : { "T_tn", "T_tnCom1", "T_tnExtra" })
            unloadAll (name);
    }

    /** Groups 82 ("Sus", notes 40 and 41, two layers x two takes at 40) and 7 ("NH", note 52). */
    void load (const std::string& name)
    {
        TestDB db (name, juce::String (name));
        db.group (7, "NH");
        db.group (82, "Sus");
        db.cycle (1, 82, 41, 41);
        db.cycle (2, 82, 40, 40, 0);
        db.cycle (3, 82, 40, 40, 1);
        db.cycle (4, 7, 52, 52);
        db.sample ("Sus", 1, 41, 1);
        // Take 2 is added before take 1, so the list test can tell sorting from the order of
        // insertion.
        db.sample ("Sus", 2, 40, 2, 0);
        db.sample ("Sus", 2, 40, 1, 0);
        db.sample ("Sus", 3, 40, 1, 1);
        // The last take number counts from 1 here and from 0 in the pool: this 3 is found as cycle
        // 2.
        db.sample ("NH", 4, 52, 3);
        // A failed ASSERT only leaves load, so SetUp goes on with the next name; googletest then
        // skips the test body because a fatal failure was recorded.
        ASSERT_EQ (pool->addDB (db.finish(), name, 1000), 0);
    }

    // Layer and cycle count from 0. The result points to the pool's own sample: values written
    // through it are what saveTuning stores, and a later loadTuning shows through the same
    // pointer.
    QNSample* take (const std::string& db, const std::string& g, int note, int layer, int cycle)
    {
        return pool->getSample (db, g, note, layer, cycle);
    }

    juce::File tuneFile (const juce::String& name = "Tune_x.T_tn") { return TempRoot::get().getChildFile (name); }

    QNSamplePool* pool = nullptr;
};

TEST_F (SampleTuning, TuneEnabledListIsSortedByGroupThenNoteLayerAndTake)
{
    const auto list = pool->getTuneEnabledSamples ({ "T_tn" });
    // All three loaded names begin with T_tn and hold 15 takes together; 5 means the name was
    // matched whole.
    ASSERT_EQ (list.size(), 5u);
    std::vector<std::tuple<int, int, int, int>> keys;
    for (auto* s : list)
        keys.emplace_back (s->info.groupID, s->info.rootNote, s->info.velLayer, s->info.cycle);
    // Group 82 comes before group 7, which is neither ascending by number nor the order in which
    // the groups were added.
    EXPECT_EQ (keys, (std::vector<std::tuple<int, int, int, int>> {
                         { 82, 40, 0, 0 }, { 82, 40, 0, 1 }, { 82, 40, 1, 0 }, { 82, 41, 0, 0 }, { 7, 52, 0, 2 } }));
    EXPECT_EQ (pool->getTuneEnabledSamples ({ "T_tn", "T_tnCom1" }).size(), 10u);
}

TEST_F (SampleTuning, SaveAndLoadRoundTripAndReachComplementDatabases)
{
    auto* nh = take ("T_tn", "NH", 52, 0, 2);
    auto* sus = take ("T_tn", "Sus", 40, 1, 0);
    ASSERT_TRUE (nh != nullptr && sus != nullptr);
    nh->info.tune = -17;
    // 0.8125 is 13/16 and exact in binary, so it is compared with EXPECT_EQ below; 1.3 is not
    // exact and gets EXPECT_FLOAT_EQ.
    nh->info.gain = 0.8125f;
    sus->info.tune = 33;
    sus->info.gain = 1.3f;
    ASSERT_TRUE (pool->saveTuning ({ nh, sus }, tuneFile().getFullPathName(), "Norvik"));

    const auto xml = juce::XmlDocument::parse (tuneFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "AuthorInfo");
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("Name"), "Norvik");
    auto* list = xml->getChildElement (1);
    // The entries stand in the order of the list given to saveTuning, so NH is child 0.
    ASSERT_EQ (list->getNumChildElements(), 2);
    EXPECT_EQ (list->getChildElement (0)->getIntAttribute ("Cycle"), 2); // written 0-based
    EXPECT_EQ (list->getChildElement (0)->getStringAttribute ("Articulation"), "NH");
    EXPECT_TRUE (tuneFile().loadFileAsString().contains ("\r\n"));

    // Back to neutral values, so that only the load can bring the saved ones back.
    nh->info.tune = 0;
    nh->info.gain = 1.0f;
    sus->info.tune = 0;
    sus->info.gain = 1.0f;
    ASSERT_TRUE (pool->loadTuning (tuneFile().getFullPathName()));
    EXPECT_EQ (nh->info.tune, -17);
    EXPECT_EQ (nh->info.gain, 0.8125f);
    EXPECT_EQ (sus->info.tune, 33);
    EXPECT_FLOAT_EQ (sus->info.gain, 1.3f);

    // The complement database gets the same values; a database whose name only begins alike does not.
    EXPECT_EQ (take ("T_tnCom1", "NH", 52, 0, 2)->info.tune, -17);
    EXPECT_EQ (take ("T_tnExtra", "NH", 52, 0, 2)->info.tune, 0);
    EXPECT_EQ (take ("T_tn", "Sus", 40, 0, 0)->info.tune, 0); // takes not in the file keep their values
}

TEST_F (SampleTuning, LoadAcceptsOnlyInfosDocumentsAndSkipsUnknownEntries)
{
    // Lower-case tag names are accepted too. The first entry names an unknown articulation and the
    // second an unknown note; both are passed over, and the third still takes effect.
    tuneFile().replaceWithText ("<infos><sampleinfo>"
                                "<sample DBName=\"T_tn\" Articulation=\"Nope\" RootNote=\"40\" VelLayer=\"0\" Cycle=\"0\" Tune=\"5\"/>"
                                "<sample DBName=\"T_tn\" Articulation=\"Sus\" RootNote=\"47\" VelLayer=\"0\" Cycle=\"0\" Tune=\"5\"/>"
                                "<sample DBName=\"T_tn\" Articulation=\"Sus\" RootNote=\"41\" VelLayer=\"0\" Cycle=\"0\" "
                                "Tune=\"99999\" Gain=\"0.5\"/>"
                                "</sampleinfo></infos>");
    EXPECT_TRUE (pool->loadTuning (tuneFile().getFullPathName()));
    auto* s = take ("T_tn", "Sus", 41, 0, 0);
    EXPECT_EQ (s->info.tune, 2400); // clamped to two octaves
    EXPECT_EQ (s->info.gain, 0.5f);

    // The entry itself is valid, but the root is not Infos, so the tune stays at 2400 and does not
    // become 1.
    tuneFile ("other").replaceWithText ("<SampleInfo><sample DBName=\"T_tn\" Articulation=\"Sus\" RootNote=\"41\" "
                                        "VelLayer=\"0\" Cycle=\"0\" Tune=\"1\"/></SampleInfo>");
    EXPECT_FALSE (pool->loadTuning (tuneFile ("other").getFullPathName()));
    EXPECT_EQ (s->info.tune, 2400);

    // An Infos document without a sample list counts as a successful load that changes nothing.
    tuneFile ("bare").replaceWithText ("<Infos><AuthorInfo Name=\"x\"/></Infos>");
    EXPECT_TRUE (pool->loadTuning (tuneFile ("bare").getFullPathName()));
    tuneFile ("junk").replaceWithText ("not xml at all <");
    EXPECT_FALSE (pool->loadTuning (tuneFile ("junk").getFullPathName()));
    EXPECT_FALSE (pool->loadTuning (tuneFile ("missing").getFullPathName()));
}
TEST_F (SampleTuning, AFileWithABadEntryIsRefusedWholeAndChangesNoTake)
{
    auto* first = take ("T_tn", "Sus", 41, 0, 0);
    auto* second = take ("T_tnCom1", "Sus", 41, 0, 0);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    first->info.tune = 7;
    first->info.gain = 0.75f;
    // The good entry for T_tn would also reach this complement database, so its take is watched as
    // well.
    second->info.tune = -3;
    const auto good = juce::String ("<sample DBName=\"T_tn\" Articulation=\"Sus\" RootNote=\"41\" VelLayer=\"0\" "
                                    "Cycle=\"0\" Tune=\"30\" Gain=\"1.5\"/>");
    // Text that is no finite number refuses the file: "nan", 1e309 (beyond the largest double,
    // about 1.8e308), a word, and an empty attribute.
    for (const char* bad : { "Gain=\"nan\" Tune=\"1\"", "Gain=\"1e309\" Tune=\"1\"", "Gain=\"1\" Tune=\"1e309\"",
                             "Gain=\"1\" Tune=\"ten\"", "Gain=\"\" Tune=\"1\"" })
    {
        // The good entry stands first: a loader that applied entries while reading would already
        // have set tune 30 before it met the bad one.
        tuneFile().replaceWithText ("<Infos><SampleInfo>" + good + "<sample DBName=\"T_tn\" Articulation=\"NH\" "
                                    "RootNote=\"52\" VelLayer=\"0\" Cycle=\"0\" " + bad + "/></SampleInfo></Infos>");
        juce::String reason;
        EXPECT_FALSE (pool->loadTuning (tuneFile().getFullPathName(), &reason)) << bad;
        // Entries are counted from 1 in the reason, so the bad one is entry 2.
        EXPECT_TRUE (reason.contains ("entry 2")) << reason;
        EXPECT_EQ (first->info.tune, 7) << bad;
        EXPECT_EQ (first->info.gain, 0.75f) << bad;
        EXPECT_EQ (second->info.tune, -3) << bad;
    }

    // A file cut short does not parse: refused with the reader's reason.
    const auto whole = "<Infos><SampleInfo>" + good + "</SampleInfo></Infos>";
    // The two closing tags are 21 characters long, so cutting 20 leaves the whole entry followed
    // by a lone "<".
    tuneFile().replaceWithText (whole.substring (0, whole.length() - 20));
    juce::String reason;
    EXPECT_FALSE (pool->loadTuning (tuneFile().getFullPathName(), &reason));
    EXPECT_TRUE (reason.isNotEmpty());
    EXPECT_EQ (first->info.tune, 7);

    // The same entry in a complete file loads, which shows that the refusals above came from the
    // bad entry and the cut.
    tuneFile().replaceWithText (whole);
    EXPECT_TRUE (pool->loadTuning (tuneFile().getFullPathName()));
    EXPECT_EQ (first->info.tune, 30);
    EXPECT_EQ (first->info.gain, 1.5f);
}
} // namespace
