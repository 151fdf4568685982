/*
 * Writes small databases with TestDB into the temporary root, loads them through the pool that
 * getInstance returns, and compares load codes, groups, file records, preloaded values and memory
 * use with what was written. A test describes its database, finish() writes the files, and only
 * then does the fixture's add() load them. Expected audio comes from rampValue, since each sample
 * is a ramp whose frame values can be computed. The pool is shared between tests, so counts are
 * compared with those taken in SetUp and everything added is unloaded in TearDown.
 */
#include <gtest/gtest.h>

#include "QNAttackOffsetFile.h"
#include "QNSamplePool.h"
#include "params/QNLeadingInteger.h"
#include "unit/SampleDBFixture.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <map>

using namespace sampledb_test;

namespace
{
// The pool outlives each test, so the fixture measures it before the test body runs and empties it
// of the test's databases afterwards. The memory checks compare with zero instead, so they need
// other tests to have unloaded what they loaded.
class SamplePool : public ::testing::Test
{
protected:
    // The root is cleared first, so that a database written by an earlier test cannot be read in
    // place of the one this test writes.
    void SetUp() override
    {
        TempRoot::clear();
        pool = QNSamplePool::getInstance();
        groupsBefore = pool->groups.size();
        filesBefore = pool->files.size();
    }

    // unloadAll returns at once for a name that is not loaded, so failed loads, names added twice
    // and databases the test already unloaded need no special treatment here.
    void TearDown() override
    {
        for (auto& name : loaded)
            unloadAll (name);
    }

    // Loads a database and returns the pool's load code, 0 for success. With streaming on,
    // headFrames is the length of each preloaded head; with it off, whole samples are held.
    int add (const juce::String& path, const std::string& name, int headFrames = 1000, bool streaming = true)
    {
        QNSamplePool::LoadContext context;
        context.streaming = streaming;
        // Noted before the load, so that TearDown also covers a load that fails or an assertion
        // that ends the test early.
        loaded.push_back (name);
        return pool->addDB (path, name, headFrames, context);
    }

    /** A database with one group of id 82 ("Sus") and one note with one take. */
    juce::String simpleDB (const std::string& name)
    {
        TestDB db (name);
        db.group (82, "Sus");
        db.cycle (1, 82, 40, 40);
        // The defaults give 2000 frames with a ramp starting at 0, so frame i holds the 16-bit
        // value i. The memory mode test relies on both numbers.
        db.sample ("Sus", 1, 40);
        return db.finish();
    }

    /** The attack-offset tests' database: group "Sus", note 40, its first layer with two takes and
        its second with one; added to the pool. Its folder. */
    juce::File attackDB (const std::string& name)
    {
        TestDB db (name);
        db.group (82, "Sus");
        db.cycle (1, 82, 40, 40, 0);
        db.cycle (2, 82, 40, 40, 1);
        db.sample ("Sus", 1, 40, 1, 0);
        db.sample ("Sus", 1, 40, 2, 0);
        db.sample ("Sus", 2, 40, 1, 1);
        // ASSERT macros can only be used in functions returning void, so this one only records a
        // failure. Callers check HasFailure() before they touch the takes.
        EXPECT_EQ (add (db.finish(), name), 0);
        return db.folder;
    }

    /** The attack offset of a take of attackDB's note (0-based layer and take). */
    int& attackOffset (const std::string& name, int layer, int take)
    {
        // Returns a reference into the loaded sample, so tests can set the offset as well as read
        // it. The take must exist, as the result is used without a null check: (0, 0), (0, 1) and
        // (1, 0) do.
        int note = 40;
        return pool->getSample (name, "Sus", note, layer, take)->info.attackOffset;
    }

    // Only meaningful while no other database with groups or files of its own is loaded by the
    // test, as it compares with the counts from SetUp.
    void expectNothingLeft()
    {
        EXPECT_EQ (pool->groups.size(), groupsBefore);
        EXPECT_EQ (pool->files.size(), filesBefore);
    }

    QNSamplePool* pool = nullptr;
    // filesBefore is also the index at which the records of the first database a test adds begin
    // in pool->files.
    size_t groupsBefore = 0, filesBefore = 0;
    // Names passed to add(), in call order, whether or not the load succeeded; a name may occur
    // twice.
    std::vector<std::string> loaded;
};

TEST_F (SamplePool, LoadCodesForDamagedConfigurations)
{
    // The four empty sections make a complete configuration, so that a case using them differs
    // from a valid one only in its root element or attribute name.
    const juce::String sections = "<CompactConfigs/><GroupConfigs/><CycleConfigs/><SampleConfigs/>";
    struct Case
    {
        const char* what;
        juce::String text; // written raw when it starts with '!', else as base-64 XML
        int code;
    };
    // Text that yields no document with the expected root gives loadNoDocument, while a byte count
    // that cannot be met gives loadUnreadable: 400 bytes cannot come from the four characters
    // after the dot. The root's tag is accepted in lower case, the DBName attribute is not.
    const std::vector<Case> cases {
        { "empty document", "", QNSamplePool::loadNoDocument },
        { "text without a dot", "!QUJD", QNSamplePool::loadNoDocument },
        { "malformed XML", "<DBConfigs DBName=\"x\"><oops", QNSamplePool::loadNoDocument },
        { "another root", "<Other DBName=\"x\">" + sections + "</Other>", QNSamplePool::loadNoDocument },
        { "root in lower case", "<dbconfigs DBName=\"T_lower\">" + sections + "</dbconfigs>", QNSamplePool::loadOK },
        { "DBName in lower case", "<DBConfigs dbname=\"x\">" + sections + "</DBConfigs>", QNSamplePool::loadNoDBName },
        { "missing SampleConfigs", "<DBConfigs DBName=\"x\"><CompactConfigs/><GroupConfigs/><CycleConfigs/></DBConfigs>",
          QNSamplePool::loadSectionMissing },
        { "huge byte count", "!99999999999999999999.QUJD", QNSamplePool::loadUnreadable },
        { "negative byte count", "!-5.QUJD", QNSamplePool::loadUnreadable },
        { "byte count beyond the text", "!400.QUJD", QNSamplePool::loadUnreadable },
        { "cycle group without owner",
          "<DBConfigs DBName=\"x\"><CompactConfigs CompactFileName1=\"a\"/><GroupConfigs><G GroupID=\"1\" Name=\"A\"/>"
          "</GroupConfigs><CycleConfigs><C CycleGroupID=\"1\" OwnerGroupID=\"2\"/></CycleConfigs><SampleConfigs/></DBConfigs>",
          QNSamplePool::loadNoOwnerGroup },
    };

    int index = 0;
    for (const auto& c : cases)
    {
        const juce::String name = "T_codes" + juce::String (index++);
        auto file = TempRoot::get().getChildFile (name + "_DBConfig.cf");
        if (c.text.startsWithChar ('!'))
            file.replaceWithText (c.text.substring (1));
        else
            QNDBWriter::writeConfigText (file, c.text);

        // The one case that loads is registered under the DBName in its XML, not under its file's
        // name, so add() must be given T_lower for TearDown to find it.
        const std::string registered = c.code == 0 ? "T_lower" : name.toStdString();
        EXPECT_EQ (add (file.getFullPathName(), registered), c.code) << c.what;
        if (c.code != 0)
        {
            // T_lower stays loaded from its case on, but its sections are empty. It adds no group
            // and no file record, so the counts still match for the failing cases after it.
            expectNothingLeft();
            // The empty test comes first because back() must not be called on an empty list.
            EXPECT_TRUE (pool->dbInfos.empty() || pool->dbInfos.back().name != registered) << c.what;
        }
    }

    EXPECT_EQ (add ("", "T_none"), QNSamplePool::loadNoConfigFile);
    EXPECT_EQ (add (TempRoot::get().getChildFile ("missing_DBConfig.cf").getFullPathName(), "T_none"),
               QNSamplePool::loadNoConfigFile);
    // A directory exists but is no configuration file, and gives the same code as an empty path or
    // a missing file.
    EXPECT_EQ (add (TempRoot::get().getFullPathName(), "T_none"), QNSamplePool::loadNoConfigFile);
    expectNothingLeft();

    // Nothing is written beside the product's files while loading.
    EXPECT_FALSE (TempRoot::get().findChildFiles (juce::File::findFiles, true, "*.xml").size() > 0);
}

TEST_F (SamplePool, AConfigurationOutsideThePlainSubsetLoadsAsAPlainOne)
{
    // A comment takes the configuration past the flat reader to JUCE's
    // parser; the database comes out the same either way.
    std::map<std::string, juce::StringArray> listed;
    for (const std::string name : { "T_plain", "T_comment" })
    {
        // The name is also the subfolder, so each variant has its own packed file and
        // configuration.
        TestDB db (name, name);
        db.group (82, "Sus");
        db.group (7, "Mute");
        db.cycle (1, 82, 40, 41);
        db.cycle (2, 7, 40, 40, 1);
        // sample() returns the entry in the list, and finish() hands that list to the writer, so
        // attributes set in between end up in the configuration.
        db.sample ("Sus", 1, 40).gain = 0.5;
        db.sample ("Sus", 1, 41, 2).tune = -120;
        db.sample ("Mute", 2, 40, 1, 1, 3000).cueStartPos = 1500;
        const auto path = db.finish();
        if (name == "T_comment")
        {
            // The configuration is stored as base-64 text, so it is decoded, given a comment right
            // after the XML declaration, and encoded again by writeConfigText.
            juce::MemoryBlock text;
            ASSERT_TRUE (text.fromBase64Encoding (juce::File (path).loadFileAsString()));
            ASSERT_TRUE (QNDBWriter::writeConfigText (
                juce::File (path), text.toString().replaceFirstOccurrenceOf ("?>", "?>\n<!-- edited by hand -->")));
        }
        ASSERT_EQ (add (path, name), QNSamplePool::loadOK) << name;
        // On the second pass the pool holds both databases, so the groups have to be filtered by
        // database name.
        for (const auto& g : pool->groups)
            if (g->dbName == name)
                for (const auto& c : g->cycleGroups)
                    for (const auto& sample : c->samples)
                    {
                        // One string per sample, in the pool's order, so that a differing field, a
                        // lost sample and a changed order all show up in the comparison.
                        const auto& i = sample->info;
                        listed[name].add (juce::String (g->groupID) + " " + juce::String (g->name) + " " + juce::String (c->cycleGroupID)
                                          + " " + juce::String (i.sampleID) + " " + juce::String (i.groupName) + " " + juce::String (i.rootNote)
                                          + " " + juce::String (i.velLayer) + " " + juce::String (i.cycle) + " "
                                          + juce::String (i.startSamplePos) + " " + juce::String (i.endSamplePos) + " "
                                          + juce::String (i.cueStartPos) + " " + juce::String (i.tune) + " "
                                          + juce::String (i.gain) + " " + juce::String ((int) i.isTunable));
                    }
    }
    // Without this count, two empty lists would compare equal and the test would pass with nothing
    // loaded.
    EXPECT_EQ (listed["T_plain"].size(), 3);
    EXPECT_EQ (listed["T_plain"], listed["T_comment"]);
}

TEST_F (SamplePool, AFailedLoadRollsBackAndASampleListCutShortFails)
{
    // A sample list whose third entry names no group.
    {
        // The two valid entries come before the bad one, so the failure strikes after samples were
        // accepted and there is something to roll back.
        TestDB db ("T_cut");
        db.group (82, "Sus");
        db.cycle (1, 82, 40, 42);
        db.sample ("Sus", 1, 40);
        db.sample ("Sus", 1, 41, 2);
        db.sample ("Nope", 1, 42, 3);
        EXPECT_EQ (add (db.finish(), "T_cut"), QNSamplePool::loadSampleFailed);
        expectNothingLeft();
        EXPECT_NEAR (QNSamplePool::getMemoryUsage(), 0.0f, 1.0e-6f);
    }

    // A sample whose packed file is damaged, or whose cycle group or file does not exist.
    for (int variant = 0; variant < 3; ++variant)
    {
        const std::string name = "T_bad" + std::to_string (variant);
        TestDB db (name);
        db.group (82, "Sus");
        db.cycle (1, 82, 40, 40);
        // Variant 0 moves the offset 3 bytes past the start of the sample's header, variant 1
        // names cycle group 9 where only 1 exists, and variant 2 names a packed file the database
        // does not list.
        auto& s = db.sample ("Sus", 1, 40);
        if (variant == 0)
            s.offset += 3;
        else if (variant == 1)
            s.cycleGroupID = 9;
        else
            s.compactFileName = "other.pack";
        EXPECT_EQ (add (db.finish(), name), QNSamplePool::loadSampleFailed) << variant;
        expectNothingLeft();
    }

    // A cycle group whose owner id belongs only to another loaded database.
    ASSERT_EQ (add (simpleDB ("T_other"), "T_other"), 0);
    // T_other stays loaded here, so the count is taken anew instead of using expectNothingLeft().
    const auto groupsWithOther = pool->groups.size();
    TestDB db ("T_foreign", "db2");
    db.group (1, "A");
    db.cycle (1, 82, 40, 40);
    // Group 82 is in the pool, but under T_other. The owner must be looked up by database as well
    // as by id, or this cycle group would be attached to the wrong database.
    EXPECT_EQ (add (db.finish(), "T_foreign"), QNSamplePool::loadNoOwnerGroup);
    EXPECT_EQ (pool->groups.size(), groupsWithOther);
}

TEST_F (SamplePool, AddingTwiceCountsAndTheLastRemoveUnloads)
{
    const auto path = simpleDB ("T_twice");
    ASSERT_EQ (add (path, "T_twice"), 0);
    juce::File (path).deleteFile(); // the second add must not read the file
    EXPECT_EQ (add (path, "T_twice"), 0);
    ASSERT_NE (pool->getGroupByName ("T_twice", "Sus"), nullptr);

    // Two adds count two uses: the first remove leaves one and the group stays, the second takes
    // the last and unloads it.
    pool->removeDB ("T_twice");
    EXPECT_NE (pool->getGroupByName ("T_twice", "Sus"), nullptr);
    pool->removeDB ("T_twice");
    EXPECT_EQ (pool->getGroupByName ("T_twice", "Sus"), nullptr);
    expectNothingLeft();
    pool->removeDB ("T_never"); // not loaded: nothing changes
}

TEST_F (SamplePool, FileRecordsAreListedInOrderAndOpensAreCounted)
{
    TestDB db ("T_files");
    db.writer.addPackedFile ("second.pack", false);
    db.writer.addPackedFile ("third.pack", false);
    db.group (82, "Sus");
    db.cycle (1, 82, 40, 40);
    db.sample ("Sus", 1, 40, 1);
    db.sample ("Sus", 1, 40, 2);
    ASSERT_EQ (add (db.finish(), "T_files"), 0);

    ASSERT_EQ (pool->files.size(), filesBefore + 3);
    EXPECT_EQ (pool->files[filesBefore]->fileName, "T_files.pack");
    EXPECT_EQ (pool->files[filesBefore + 1]->fileName, "second.pack");
    EXPECT_EQ (pool->files[filesBefore + 2]->fileName, "third.pack");
    EXPECT_EQ (pool->files[filesBefore]->path, (db.folder.getFullPathName() + "/T_files.pack").toStdString());

    auto& takes = pool->getGroupByName ("T_files", "Sus")->cycleGroups[0]->samples;
    ASSERT_EQ (takes.size(), 2u);
    // Both takes lie in the same packed file and share this record. Its use count goes 0, 1, 2, 1,
    // 0, and the descriptor is held until the last user closes.
    auto& record = *takes[0]->file.file;
    EXPECT_EQ (record.getIsOpen(), 0); // the loader released every open
    takes[0]->openFileIfNeeded();
    takes[1]->openFileIfNeeded();
    EXPECT_EQ (record.getUseCount(), 2);
    takes[0]->closeFileIfNeeded();
    EXPECT_EQ (record.getIsOpen(), 1);
    EXPECT_GE (record.getDescriptor(), 0);
    takes[1]->closeFileIfNeeded();
    EXPECT_EQ (record.getIsOpen(), 0);
    EXPECT_EQ (record.getDescriptor(), -1);
    takes[1]->closeFileIfNeeded(); // never below zero
    EXPECT_EQ (record.getUseCount(), 0);
}

TEST_F (SamplePool, AFileTwoDatabasesListIsReadThroughTheLoadingDatabasesOwnRecord)
{
    // The second database lists the first one's packed file as well and keeps a sample there.
    TestDB first ("T_shareA", "share");
    first.group (82, "Sus");
    first.cycle (1, 82, 40, 40);
    first.sample ("Sus", 1, 40);
    TestDB second ("T_shareB", "share");
    second.writer.addPackedFile (first.packName(), false);
    second.group (82, "Sus");
    second.cycle (1, 82, 40, 40);
    // The copied entry keeps its packed file name and its offset. Its cycle group 1 and group name
    // exist in the second database too, so it is valid there unchanged.
    second.samples.push_back (first.samples[0]);
    ASSERT_EQ (add (first.finish(), "T_shareA"), 0);
    ASSERT_EQ (add (second.finish(), "T_shareB"), 0);

    int note = 40, layer = 0;
    auto* sample = pool->getSample ("T_shareB", "Sus", note, layer, 0);
    ASSERT_NE (sample, nullptr);
    // The same path now has one record per database. Were the sample tied to T_shareA's record,
    // unloading that database would take the file away from it.
    EXPECT_EQ (sample->file.file->dbName, "T_shareB");
    EXPECT_EQ (sample->data[5], rampValue (5));

    // The first database goes; the second still reads its sample.
    unloadAll ("T_shareA");
    EXPECT_EQ (sample->file.file->path, (first.folder.getFullPathName() + "/T_shareA.pack").toStdString());
    EXPECT_EQ (sample->data[7], rampValue (7));
}

TEST_F (SamplePool, HeadsCueHeadsPositionsAndMemory)
{
    const int h = 12000;
    TestDB db ("T_heads");
    db.group (82, "Sus");
    db.cycle (1, 82, 40, 42);
    db.sample ("Sus", 1, 40, 1, 0, 60000);
    db.sample ("Sus", 1, 41, 2, 0, 60000).cueStartPos = 2 * h + 11025;
    // This reference is held across statements, which is valid because no sample is added after
    // it: another push_back may move the list's entries.
    auto& third = db.sample ("Sus", 1, 42, 3, 0, 60000);
    third.cueStartPos = 2 * h + 11026;
    third.startSamplePos = 500;
    ASSERT_EQ (add (db.finish(), "T_heads", h), 0);

    auto& takes = pool->getGroupByName ("T_heads", "Sus")->cycleGroups[0]->samples;
    ASSERT_EQ (takes.size(), 3u);
    // The second and third cue starts, 24000 + 11025 = 35025 and 35026, lie on either side of the
    // step from three heads to four. The third sample also starts at frame 500. The first has no
    // cue start and gets one head.
    const int expectedHeads[] = { 1, 3, 4 };
    for (int i = 0; i < 3; ++i)
    {
        auto& s = *takes[(size_t) i];
        EXPECT_TRUE (s.loaded);
        EXPECT_EQ (s.info.numHeads, expectedHeads[i]) << i;
        EXPECT_EQ (s.numCueHeads, expectedHeads[i] - 1) << i;
        // The end is inclusive: 60000 frames end at 59999. The test sets neither the end nor the
        // loop end.
        EXPECT_EQ (s.info.endSamplePos, 59999);
        EXPECT_EQ (s.info.loopEndPos, 59999);
        EXPECT_EQ (s.headState, 0);
    }
    // Head 2 covers frames 24000 to 35999, which contain the cue start 35025.
    EXPECT_EQ (takes[1]->info.cueHeadIndex, 2);

    // Heads follow one another without gap, each followed by its two tail frames.
    auto& s = *takes[2];
    // TestDB starts each ramp at 100 times the number of samples listed before it, here two.
    const int base = 200; // third sample's ramp starts at 200
    EXPECT_EQ (s.data[0], rampValue (500, base));
    EXPECT_EQ (s.data[(size_t) h - 1], rampValue (500 + h - 1, base));
    EXPECT_EQ (s.headTail[0], rampValue (500 + h, base));
    EXPECT_EQ (s.headTail[1], rampValue (500 + h + 1, base));
    EXPECT_EQ (s.cueHead (1)[0], rampValue (500 + h, base));
    // cueHead counts from 1, as head 0 is data, while cueTails counts from 0, so entry 2 follows
    // cue head 3. Its first frame is 500 + 48000 = 48500, whose value 48700 wraps to -16836 in 16
    // bits; rampValue wraps the same way.
    EXPECT_EQ (s.cueTails[2][0], rampValue (500 + 4 * h, base));
    // The preload ends after the fourth head, at 48500. The two tail frames behind it are not
    // counted.
    EXPECT_EQ (s.preloadEnd, 500 + 4 * h);
    EXPECT_EQ (s.lastReadEnd, 500 + 4 * h);

    // Every preloaded buffer is counted (16-bit values), and unloading gives it back.
    const double expectedMB = (1 + 3 + 4) * h * 2.0 / 1048576.0;
    // Eight heads of 12000 frames at 2 bytes make 192000 bytes, about 0.183 MB.
    EXPECT_NEAR (QNSamplePool::getMemoryUsage(), expectedMB, 1.0e-4);
    unloadAll ("T_heads");
    EXPECT_NEAR (QNSamplePool::getMemoryUsage(), 0.0, 1.0e-6);
}

TEST_F (SamplePool, APackedFilePartlyOutOfMemoryLoadsAsAWholeOneInMemory)
{
    // The headers are read without waiting while the system holds them; from the first one it
    // does not, the load asks for the rest ahead and waits. Both ways must give the same samples.
    const int h = 4096;
    TestDB db ("T_cold");
    db.group (82, "Sus");
    db.cycle (1, 82, 40, 47);
    for (int note = 40; note < 48; ++note)
        db.sample ("Sus", 1, note, 1, 0, 3 * h).cueStartPos = note % 2 == 0 ? 0 : h + 11026;
    const auto path = db.finish();
    const auto pack = db.folder.getChildFile (db.packName()).getFullPathName();

    // Copies of what a load produced, since the samples themselves are gone once the database is
    // unloaded and the two loads are compared afterwards.
    struct Loaded
    {
        int64_t endSamplePos, preloadEnd;
        int numHeads;
        std::vector<float> head, tails;
    };
    // Each call ends with the database unloaded. Otherwise the second add would only count another
    // use and read nothing from disk.
    auto load = [&] (bool evictSecondHalf)
    {
        if (evictSecondHalf)
        {
            // Written pages must reach the disk before the system lets them go.
            const int fd = ::open (pack.toRawUTF8(), O_RDONLY);
            ::fdatasync (fd);
            // The advice runs from the middle of the file, and a length of 0 means up to its end,
            // so the first headers can still be in memory when the later ones are not.
            const auto size = (off_t) juce::File (pack).getSize();
            ::posix_fadvise (fd, size / 2, 0, POSIX_FADV_DONTNEED);
            ::close (fd);
        }
        EXPECT_EQ (add (path, "T_cold", h), 0);
        std::vector<Loaded> out;
        for (auto& take : pool->getGroupByName ("T_cold", "Sus")->cycleGroups[0]->samples)
        {
            Loaded l { take->info.endSamplePos, take->preloadEnd, take->info.numHeads, {}, {} };
            // Steps through all heads as one row of frames. For example i = 4171 is beyond the
            // first 4096 and is read as value 75 of cue head 1.
            for (int64_t i = 0; i < (int64_t) l.numHeads * h; i += 97)
                l.head.push_back (i < h ? take->data[(size_t) i] : take->cueHead ((int) (i / h))[(size_t) (i % h)]);
            l.tails.assign (take->headTail.begin(), take->headTail.end());
            for (int k = 0; k < take->numCueHeads; ++k)
                l.tails.insert (l.tails.end(), take->cueTails[(size_t) k].begin(), take->cueTails[(size_t) k].end());
            out.push_back (std::move (l));
        }
        unloadAll ("T_cold");
        return out;
    };

    const auto warm = load (false);
    const auto cold = load (true);
    ASSERT_EQ (warm.size(), 8u);
    ASSERT_EQ (cold.size(), warm.size());
    for (size_t i = 0; i < warm.size(); ++i)
    {
        EXPECT_EQ (cold[i].endSamplePos, warm[i].endSamplePos) << i;
        EXPECT_EQ (cold[i].preloadEnd, warm[i].preloadEnd) << i;
        EXPECT_EQ (cold[i].numHeads, warm[i].numHeads) << i;
        EXPECT_EQ (cold[i].head, warm[i].head) << i;
        EXPECT_EQ (cold[i].tails, warm[i].tails) << i;
    }
    // Entry 1 is note 41, an odd one with a cue start. This makes sure that further heads were
    // part of the comparison.
    EXPECT_GT (warm[1].numHeads, 1);
}

TEST_F (SamplePool, MemoryModeHeadLengthDefaultAndPurge)
{
    const auto path = simpleDB ("T_mem");
    ASSERT_EQ (add (path, "T_mem", 1000, false), 0);
    // With streaming off, data holds all 2000 frames and there are no heads, so numHeads is 0.
    auto* s = pool->getGroupByName ("T_mem", "Sus")->cycleGroups[0]->samples[0].get();
    EXPECT_EQ (s->data.size(), 2000u);
    EXPECT_EQ (s->data[1999], rampValue (1999));
    EXPECT_EQ (s->info.numHeads, 0);
    unloadAll ("T_mem");

    // A missing or non-positive head length means 16384 frames.
    for (int headFrames : { 0, -5 })
    {
        ASSERT_EQ (add (path, "T_mem", headFrames), 0);
        // The pointer is fetched again after each load, because unloading destroyed the sample it
        // pointed to.
        s = pool->getGroupByName ("T_mem", "Sus")->cycleGroups[0]->samples[0].get();
        EXPECT_EQ (s->headFrames, QNSamplePool::defaultHeadFrames);
        EXPECT_EQ (s->data.size(), (size_t) QNSamplePool::defaultHeadFrames);
        EXPECT_EQ (s->data[1999], rampValue (1999));
        // The default head is longer than the sample's 2000 frames, and the part behind them reads
        // as silence.
        EXPECT_EQ (s->data[2000], 0.0f);
        unloadAll ("T_mem");
    }

    // The flag is static and applies to any load, so it is set for this one only. The sample is
    // then registered without its head: data is empty and headState is 1, where a loaded head has
    // 0.
    QNSamplePool::purgeAtStart_ = true;
    ASSERT_EQ (add (path, "T_mem"), 0);
    QNSamplePool::purgeAtStart_ = false;
    s = pool->getGroupByName ("T_mem", "Sus")->cycleGroups[0]->samples[0].get();
    EXPECT_TRUE (s->data.empty());
    EXPECT_EQ (s->headState, 1);
    EXPECT_EQ (s->preloadEnd, 0);
}

TEST_F (SamplePool, TunableRuleFollowsTheGroupId)
{
    TestDB db ("T_tune");
    // These samples are written with isTuningEnabled 0, so the group id alone decides. Ids 30 and
    // 31 are neighbours with different answers.
    const std::pair<int, bool> cases[] = { { 6, false }, { 10, true }, { 24, true }, { 30, false }, { 31, true },
                                           { 40, false }, { 50, true }, { 60, false }, { 75, true }, { 83, false } };
    int id = 1;
    for (auto [groupID, tunable] : cases)
    {
        const std::string g = "G" + std::to_string (groupID);
        db.group (groupID, g);
        db.cycle (id, groupID, 40, 40);
        db.sample (g, id, 40).isTuningEnabled = 0;
        ++id;
    }
    // With the attribute set to 1 the sample is tunable, whereas id 83 above is not with the
    // attribute at 0.
    db.group (84, "G84");
    db.cycle (id, 84, 40, 40);
    db.sample ("G84", id, 40).isTuningEnabled = 1;
    ASSERT_EQ (add (db.finish(), "T_tune"), 0);

    for (auto [groupID, tunable] : cases)
        EXPECT_EQ (pool->getGroupByName ("T_tune", "G" + std::to_string (groupID))->cycleGroups[0]->samples[0]->info.isTunable,
                   tunable)
            << groupID;
    EXPECT_TRUE (pool->getGroupByName ("T_tune", "G84")->cycleGroups[0]->samples[0]->info.isTunable);
}

TEST_F (SamplePool, OpenFileLimitIsOnlyRaised)
{
    // The limit belongs to the whole process, so it is kept here and restored at the end for the
    // tests that follow.
    rlimit original {};
    ASSERT_EQ (getrlimit (RLIMIT_NOFILE, &original), 0);
    // A soft limit cannot be set above the hard one, and the test needs 4096.
    if (original.rlim_max != RLIM_INFINITY && original.rlim_max < 4096)
        GTEST_SKIP() << "hard open-file limit too low for this test";

    rlimit limit = original;
    limit.rlim_cur = 1024;
    ASSERT_EQ (setrlimit (RLIMIT_NOFILE, &limit), 0);
    // Called for its effect on the limit. SetUp has already fetched the pool, so this shows that
    // the limit is checked on later calls too, not only when the pool is made.
    QNSamplePool::getInstance();
    getrlimit (RLIMIT_NOFILE, &limit);
    EXPECT_EQ (limit.rlim_cur, 2048u);

    limit.rlim_cur = 4096;
    ASSERT_EQ (setrlimit (RLIMIT_NOFILE, &limit), 0);
    QNSamplePool::getInstance();
    getrlimit (RLIMIT_NOFILE, &limit);
    EXPECT_EQ (limit.rlim_cur, 4096u);
    setrlimit (RLIMIT_NOFILE, &original);
}

TEST_F (SamplePool, AttackOffsetFileStopsAtTheFirstBadLine)
{
    const auto folder = attackDB ("T_attack");
    ASSERT_FALSE (HasFailure());
    auto offsetOf = [&] (int layer, int take) { return attackOffset ("T_attack", layer, take); };

    // The first line gives 120 despite its carriage return, and the second gives 7, skipping the
    // space and stopping at the letter. The third has five fields and ends the reading, so 99 is
    // never applied and the count is 2.
    folder.getChildFile ("attack-T_attack.dat")
        .replaceWithText ("Sus-40-1-1|120\r\nSus-40-1-2| 7x\nSus-40-2-1-9|5\nSus-40-2-1|99\n");
    EXPECT_EQ (QNAttackOffsetFile::apply (*pool, "T_attack", folder.getFullPathName()), 2);
    EXPECT_EQ (offsetOf (0, 0), 120);
    EXPECT_EQ (offsetOf (0, 1), 7);
    EXPECT_EQ (offsetOf (1, 0), 0);

    // A line naming no take ends the reading too; offsets stay inside the sample.
    EXPECT_EQ (QNAttackOffsetFile::applyText (*pool, "T_attack", "Sus-40-2-1|99999999999\nSus-41-1-1|5\nSus-40-1-1|1\n"), 1);
    // The value is far above the sample's 2000 frames and is limited to them. Note 41 does not
    // exist, so the line after it no longer changes the first take.
    EXPECT_EQ (offsetOf (1, 0), 2000);
    EXPECT_EQ (offsetOf (0, 0), 120);
    EXPECT_EQ (QNAttackOffsetFile::apply (*pool, "T_attack", "/nonexistent"), 0);
}

TEST_F (SamplePool, AttackOffsetLinesSplitAsTokenListsSplitThem)
{
    // The reader splits lines and fields in place; a reading through JUCE's token lists (lines at
    // line feeds, a last empty one dropped, halves at '|', fields at '-', numbers by the common
    // reader) must take the same lines, in texts built from the file's own pieces.
    attackDB ("T_split");
    ASSERT_FALSE (HasFailure());

    // The reference reading. It returns the number of lines applied and stops at the first line it
    // cannot take, leaving the earlier ones in effect.
    auto byTokens = [&] (const juce::String& text)
    {
        juce::StringArray lines;
        lines.addTokens (text, "\n", "");
        // Only one empty line is dropped. A text ending in two line feeds keeps an empty line,
        // which has no two halves and so ends the reading.
        if (lines.size() > 0 && lines[lines.size() - 1].isEmpty())
            lines.remove (lines.size() - 1);
        int applied = 0;
        for (auto line : lines)
        {
            // Just one carriage return is removed; with two before the line feed, the other stays
            // in the text of the number.
            if (line.endsWithChar ('\r'))
                line = line.dropLastCharacters (1);
            juce::StringArray halves, fields;
            halves.addTokens (line, "|", "");
            if (halves.size() != 2)
                break;
            fields.addTokens (halves[0], "-", "");
            // Empty fields count, so a doubled dash makes five fields, and so does a number
            // written as -1.
            if (fields.size() != 4)
                break;
            int note = (int) QNLeadingInteger::parse (fields[1], (int64_t) 1 << 40);
            // The file counts layers and takes from 1, the pool from 0.
            int layer = (int) QNLeadingInteger::parse (fields[2], (int64_t) 1 << 40) - 1;
            const int take = (int) QNLeadingInteger::parse (fields[3], (int64_t) 1 << 40) - 1;
            auto* sample = pool->getSample ("T_split", fields[0].toStdString(), note, layer, take);
            if (sample == nullptr)
                break;
            // Limited while still 64 bits wide: 99999999999 becomes 2000, where narrowing to int
            // first would give an unrelated number.
            sample->info.attackOffset = (int) std::clamp<int64_t> (QNLeadingInteger::parse (halves[1], (int64_t) 1 << 40), 0,
                                                                   (int64_t) sample->file.frames);
            ++applied;
        }
        return applied;
    };
    const std::pair<int, int> takes[] = { { 0, 0 }, { 0, 1 }, { 1, 0 } };
    auto offsets = [&]
    {
        std::vector<int> all;
        for (auto [layer, take] : takes)
            all.push_back (attackOffset ("T_split", layer, take));
        return all;
    };
    // Applied offsets are never below 0, so a take still at -1 was not reached by any line.
    auto reset = [&]
    {
        for (auto [layer, take] : takes)
            attackOffset ("T_split", layer, take) = -1;
    };

    // Lines of the file's shape, each piece now and then swapped for a near miss.
    const char* names[] = { "Sus", "Sus", "Bad", "", " Sus" };
    // The no-break space is a literal of its own because a hex escape takes in every hex digit
    // after it, and the 1 would become part of it.
    const char* numbers[] = { "40", "1", "2", "1", "2", "040", "+1", "-1", " 1", "x", "", "\xc2\xa0" "1", "99999999999" };
    const char* dashes[] = { "-", "-", "-", "-", "-", "--", "|", "" };
    const char* bars[] = { "|", "|", "|", "||", "", "-" };
    const char* ends[] = { "\n", "\n", "\r\n", "\r", "", "\n\n", "\r\r\n" };
    // A fixed start value gives a repeatable sequence. The low bits of such a generator repeat
    // after few steps, so the lowest eight are shifted out.
    uint32_t state = 12345;
    auto next = [&] { state = state * 1664525u + 1013904223u; return state >> 8; };
    auto pick = [&] (const auto& list) { return juce::String::fromUTF8 (list[next() % std::size (list)]); };
    // About one piece in ten is drawn from the list, which may still return the good form.
    auto maybe = [&] (const char* good, const auto& list) { return next() % 10 == 0 ? pick (list) : juce::String (good); };
    int linesApplied = 0;
    for (int round = 0; round < 3000; ++round)
    {
        juce::String text;
        for (int k = 1 + (int) (next() % 4); k > 0; --k)
        {
            auto one = [&] { return next() % 2 == 0 ? "1" : "2"; };
            // Unchanged, this is a line such as Sus-40-1-2|77. Layer 2 with take 2 does not exist,
            // so even some well-formed lines end the reading.
            text += maybe ("Sus", names) + maybe ("-", dashes) + maybe ("40", numbers) + maybe ("-", dashes)
                    + maybe (one(), numbers) + maybe ("-", dashes) + maybe (one(), numbers);
            if (next() % 16 == 0)
                text += pick (dashes) + pick (numbers);
            text += maybe ("|", bars) + maybe ("77", numbers) + maybe ("\n", ends);
        }

        // Both readings start from -1. Offsets left by the first would otherwise hide a line that
        // the second one missed.
        reset();
        const int expected = byTokens (text);
        const auto expectedOffsets = offsets();
        reset();
        ASSERT_EQ (QNAttackOffsetFile::applyText (*pool, "T_split", text), expected) << text;
        ASSERT_EQ (offsets(), expectedOffsets) << text;
        linesApplied += expected;
    }
    EXPECT_GT (linesApplied, 500); // the texts reach the takes, not only the first bad line
}

TEST_F (SamplePool, HostileSampleAttributesNeverEscapeTheSample)
{
    const char* attributes[] = { "StartSamplePos", "EndSamplePos", "LoopStartPos", "LoopEndPos", "CueStartPos",
                                 "CueOffset", "Offset", "UseLoop", "Tune", "Gain", "Cycle", "VelLayer" };
    // Around the sample's 2000 frames these are the last frame, the count and one beyond it, along
    // with the 64-bit extremes and text that is no number.
    const char* values[] = { "-1", "-9223372036854775808", "9223372036854775807", "1999", "2000", "2001", "nan", "abc" };

    TestDB db ("T_hostile");
    db.group (82, "Sus");
    db.cycle (1, 82, 40, 40);
    db.sample ("Sus", 1, 40).useLoop = 2;
    // The samples reach the writer only in finish(), so the XML must be taken after it.
    db.finish();
    const auto xml = db.writer.createConfigXml();

    int index = 0;
    for (auto* attribute : attributes)
        for (auto* value : values)
            for (bool streaming : { true, false })
            {
                // Each load gets a fresh copy with a single attribute changed, so the values do
                // not add up from one round to the next.
                auto copy = std::make_unique<juce::XmlElement> (*xml);
                auto* sample = copy->getChildByName ("SampleConfigs")->getFirstChildElement();
                sample->setAttribute (attribute, value);
                // A name of its own makes each of the 192 rounds a real load. The file stays in
                // the database's folder, where the packed file it refers to lies.
                const std::string name = "T_h" + std::to_string (index++);
                copy->setAttribute ("DBName", juce::String (name));
                auto file = db.folder.getChildFile (juce::String (name) + "_DBConfig.cf");
                QNDBWriter::writeConfigText (file, copy->toString());

                const int code = add (file.getFullPathName(), name, 300, streaming);
                // A bad value may be refused or corrected, but nothing else: if the load succeeds,
                // the positions below must lie inside the sample.
                EXPECT_TRUE (code == 0 || code == QNSamplePool::loadSampleFailed) << attribute << "=" << value;
                if (code != 0)
                    continue;
                auto& s = *pool->getGroupByName (name, "Sus")->cycleGroups[0]->samples[0];
                const auto frames = (int64_t) s.file.frames;
                EXPECT_GE (s.info.startSamplePos, 0);
                EXPECT_LE (s.info.startSamplePos, s.info.endSamplePos);
                // The lower bound of 0 covers a sample without frames, whose last frame would
                // otherwise be -1.
                EXPECT_LE (s.info.endSamplePos, std::max<int64_t> (frames - 1, 0));
                EXPECT_LE (s.info.loopEndPos, frames);
                EXPECT_LE (s.info.cueStartPos, frames);
                // For 2000 frames and heads of 300 this allows at most 8 heads, so a huge cue
                // start cannot ask for an unbounded preload.
                EXPECT_LE (s.info.numHeads, frames / 300 + 2);
                unloadAll (name);
            }
}
} // namespace
