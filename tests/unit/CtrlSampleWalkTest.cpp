/*
 * Drives a rigged controller through a broad sweep of playing situations, then checks that every
 * sample the controller asked for can be found in the generated databases. The walk functions each
 * build fresh rigs, play keys or generator notes, and hand the recorded messages to one shared
 * collector, which reduces them to distinct requests. The fixture loads the databases into the
 * shared sample pool before the test and unloads them afterwards. The test first confirms that the
 * walk reached the expected groups, then looks up each request in two of the three loaded
 * databases.
 */
#include <gtest/gtest.h>

#include "CtrlModuleRig.h"
#include "ORVODatabaseGenerator.h"
#include "QNDBWriter.h"
#include "QNSamplePool.h"
#include "unit/SampleDBFixture.h"

#include <set>
#include <tuple>

namespace
{
/** Every (group, note, velocity) that the articulation rules send to the voices. */
using CtrlWalkRequest = std::tuple<int, int, int>;

// Outlives the rigs and merges their output. `origin` gets an entry exactly when `requests` gains
// one, so each stored request can be traced to a scenario.
struct CtrlWalkCollector
{
    std::set<CtrlWalkRequest> requests;
    std::map<CtrlWalkRequest, std::string> origin;

    // Must run before the rig goes out of scope, because the messages live in the rig. Note-ons
    // with a negative group are passed over and never reach the sample lookup.
    void take (CtrlModuleRig& rig, const std::string& what)
    {
        for (const auto& m : rig.sent)
            if (m.type == QNCtrlMsg::noteOn && m.ext.group >= 0)
            {
                const CtrlWalkRequest r { m.ext.group, m.ext.note, m.ext.velocity };
                // The first scenario to produce a request keeps the credit. If the key walk and
                // the legato walk both ask for the same triple, a failure names the key walk,
                // which runs first.
                if (requests.insert (r).second)
                    origin[r] = what;
            }
        rig.sent.clear();
    }
};

// Both sides of the layer limits 31, 63 and 95 that the test passes to findSample, for example 31
// and 32, plus values near the ends of the range. If those limits change, these values must
// follow.
const int ctrlWalkVelocities[] = { 1, 31, 32, 63, 64, 95, 96, 126, 127 };

// Covers 12 capos, 2 logic modes and 5 switch sequences, so 120 rigs. Each rig plays 9 velocities
// on 51 keys, once plainly and once per string: 459 * 7 = 3213 strikes. Another value in any list
// multiplies the run time.
void ctrlWalkKeys (CtrlWalkCollector& out)
{
    // Articulation key sequences: Sus, NH, PM, Sus&PM, SIO.
    const std::vector<std::vector<int>> switches { { 24 }, { 25 }, { 26 }, { 26, 24 }, { 27 } };
    for (int capo = 0; capo <= 11; ++capo)
        for (int logic : { 0, 1 })
            for (const auto& sw : switches)
            {
                // A new rig for each combination keeps held keys and articulation state from
                // leaking into the next one.
                CtrlModuleRig rig;
                rig.set (QNGRow::mStartTime, 50.0f);
                rig.set (QNGRow::autoLegato, 0.0f);
                rig.set (QNGRow::mCapoLogicSwitch, (float) logic);
                rig.set (QNGRow::mCapo, (float) capo);
                for (int k : sw)
                    rig.on (k);
                for (int v : ctrlWalkVelocities)
                    for (int key = 38; key <= 88; ++key)
                    {
                        rig.on (key, v);
                        rig.off (key, v);
                        rig.advance (12.0);
                        // the same key on every string that reaches it
                        for (int s = 0; s < 6; ++s)
                        {
                            rig.on (31 + s, 40);
                            rig.on (key, v);
                            rig.off (key, v);
                        }
                    }
                // The label carries the last key of the sequence, so { 26, 24 } is reported as
                // switch 24.
                out.take (rig, "keys capo " + std::to_string (capo) + " logic " + std::to_string (logic)
                                   + " switch " + std::to_string (sw.back()));
            }
}

void ctrlWalkLegato (CtrlWalkCollector& out)
{
    // Hammer-ons, pull-offs and slides between neighbouring frets of every string.
    for (int capo : { 0, 5, 11 })
        for (int mode : { 1, 2 })
            for (int s = 0; s < 6; ++s)
            {
                CtrlModuleRig rig;
                rig.set (QNGRow::mStartTime, 50.0f);
                rig.set (QNGRow::autoLegato, (float) mode);
                rig.set (QNGRow::mCapo, (float) capo);
                for (int from = 0; from <= 22; ++from)
                    for (int to = from - 3; to <= from + 3; ++to)
                        for (int v : { 31, 96, 127 })
                        {
                            // Cuts the window of three frets either way to the fretboard and drops
                            // the repeated note. From fret 1 the targets left are 0, 2, 3 and 4.
                            if (to < 0 || to > 22 || to == from)
                                continue;
                            rig.on (31 + s, 40);
                            rig.on (ORVODatabaseGenerator::openStrings[s] + from, v);
                            // The string key is struck again so that the second note is asked for
                            // on the same string as the first. The first note is still held here;
                            // releasing it before the second would leave no overlap to join.
                            rig.on (31 + s, 40);
                            rig.on (ORVODatabaseGenerator::openStrings[s] + to, v);
                            rig.off (ORVODatabaseGenerator::openStrings[s] + from);
                            rig.off (ORVODatabaseGenerator::openStrings[s] + to);
                        }
                out.take (rig, "legato string " + std::to_string (s));
            }

    // Generator notes under LS and HP, slides between far frets included.
    for (int art : { 28, 29 })
        for (int s = 0; s < 6; ++s)
        {
            CtrlModuleRig rig;
            rig.set (QNGRow::mStartTime, 50.0f);
            rig.on (art);
            for (int from = 0; from <= 22; from += 1)
                for (int to : { from - 5, from - 1, from + 1, from + 2, from + 5 })
                {
                    // Near the ends of the neck some targets fall away: from fret 21 only 16, 20
                    // and 22 are played.
                    if (to < 0 || to > 22)
                        continue;
                    rig.fromGenerator (QNCtrlMsg::noteOn, s, from, 100);
                    rig.fromGenerator (QNCtrlMsg::noteOn, s, to, 100);
                    // Time passes while both notes are still held, so messages sent during the
                    // transition are recorded before the releases.
                    rig.advance (400.0);
                    rig.fromGenerator (QNCtrlMsg::noteOff, s, to, 100);
                    rig.fromGenerator (QNCtrlMsg::noteOff, s, from, 100);
                }
            out.take (rig, "generator legato string " + std::to_string (s));
        }
}

void ctrlWalkOthers (CtrlWalkCollector& out)
{
    // Noise keys, repeat keys and the slide-out key over held notes.
    {
        CtrlModuleRig rig;
        for (int key = 89; key <= 101; ++key)
            for (int v : ctrlWalkVelocities)
                rig.on (key, v);
        out.take (rig, "noise keys");
    }
    for (int capo : { 0, 3, 11 })
        for (int s = 0; s < 6; ++s)
        {
            CtrlModuleRig rig;
            rig.set (QNGRow::mCapo, (float) capo);
            for (int fret = capo; fret <= 22; ++fret)
            {
                rig.on (31 + s, 40);
                // The fret counts from the nut and the key from the capo. With capo 3, fret 3
                // plays the open-string key and fret 22 the key 19 above it.
                rig.on (ORVODatabaseGenerator::openStrings[s] + fret - capo, 100);
                rig.on (27, 100);
                rig.advance (12.0);
                // Goes back to the sustain switch, so that the next fret does not start under key
                // 27.
                rig.on (24);
            }
            out.take (rig, "slide-out string " + std::to_string (s));
        }

    // Sustain accents (accent mode 0) and the release noise after fretboard notes.
    {
        CtrlModuleRig rig;
        rig.set (QNGRow::mAccMode, 0.0f);
        for (int s = 0; s < 6; ++s)
            for (int fret = 0; fret <= 22; ++fret)
            {
                rig.fromGenerator (QNCtrlMsg::noteOn, s, fret, 127);
                rig.fromGenerator (QNCtrlMsg::noteOff, s, fret, 127);
                rig.advance (60.0);
            }
        out.take (rig, "accents and release noises");
    }

    // Natural harmonics from generators, with the harmonic partner of released notes.
    for (int capo : { 0, 4 })
    {
        CtrlModuleRig rig;
        rig.set (QNGRow::mCapo, (float) capo);
        rig.on (25);
        for (int s = 0; s < 6; ++s)
            for (int fret : { 3, 5, 7, 9, 12 })
                for (int v : { 1, 64, 126 })
                {
                    rig.fromGenerator (QNCtrlMsg::noteOn, s, fret, v, true);
                    rig.fromGenerator (QNCtrlMsg::noteOff, s, fret, v, true);
                }
        out.take (rig, "generator harmonics");
    }

    // Detuned strings and cycle plus.
    for (int tuner : { -1, -2 })
        for (int capo : { 0, 2 })
        {
            CtrlModuleRig rig;
            rig.set (QNGRow::mStartTime, 50.0f);
            rig.set (QNGRow::cyclePlusTog, 1.0f);
            rig.set (QNGRow::mCapo, (float) capo);
            for (int s = 0; s < 6; ++s)
                rig.set (QNGRow::str6Tuner + s, (float) tuner);
            for (int art : { 24, 26, 27 })
            {
                rig.on (art);
                // The range starts from the controller's own open notes, read after tuner and capo
                // are set, not from the fixed openStrings table.
                for (int s = 0; s < 6; ++s)
                    for (int key = rig.ctrl.openStringNotes[(size_t) s]; key <= rig.ctrl.openStringNotes[(size_t) s] + 22; ++key)
                        for (int repeat = 0; repeat < 3; ++repeat)
                        {
                            rig.on (31 + s, 40);
                            rig.on (key, 100);
                            rig.off (key, 100);
                            rig.advance (12.0);
                        }
            }
            out.take (rig, "detuned " + std::to_string (tuner) + " capo " + std::to_string (capo));
        }
}

// Loads the databases once for the whole suite, since generating and loading them for each test
// would be slow.
class CtrlSampleWalk : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Every family of the default databases, at a hundredth of their
        // length: the build generates it once (orvo-dbgen --scale 0.01,
        // tests/CMakeLists.txt); a build without it makes its own.
#ifdef ORVO_TEST_DATABASES
        folder = juce::File (ORVO_TEST_DATABASES).getChildFile ("walk");
#endif
        // The ORVOBg config file stands for the whole set. If it is absent, `folder` is redirected
        // to a temporary place, and the loading below reads from there.
        if (! QNDBWriter::configFile (folder, "ORVOBg").existsAsFile())
        {
            folder = TempRoot::get().getChildFile ("WalkSamples");
            auto options = ORVODatabaseGenerator::defaultSet();
            options.lengthScale = 0.01;
            options.threads = 3;
            // A failed assertion leaves the set-up at once, so no load is tried on a half-written
            // set.
            ASSERT_EQ (ORVODatabaseGenerator::generate (folder, options), juce::String());
        }
        QNSamplePool::LoadContext memory;
        memory.streaming = false;
        for (auto name : { "ORVOCm", "ORVOBg", "ORVONk" })
            ASSERT_EQ (QNSamplePool::getInstance()->addDB (QNDBWriter::configFile (folder, name).getFullPathName(), name,
                                                           16384, memory),
                       0);
    }

    // The pool is a process-wide instance, so databases left in it would still be there for later
    // suites.
    static void TearDownTestSuite()
    {
        for (auto name : { "ORVOCm", "ORVOBg", "ORVONk" })
            sampledb_test::unloadAll (name);
    }

    static inline juce::File folder;
};

TEST_F (CtrlSampleWalk, EveryNoteTheRulesAskForFindsASample)
{
    CtrlWalkCollector walk;
    ctrlWalkKeys (walk);
    ctrlWalkLegato (walk);
    ctrlWalkOthers (walk);

    // The walk reached every family of the rules.
    std::set<int> groups;
    for (const auto& r : walk.requests)
        groups.insert (std::get<0> (r));
    // Without these checks a walk that sent nothing would pass, as there would be nothing to miss.
    // These 11 groups and the 72 below make up 0 to 82 without gaps or overlap.
    for (int g : { 0, 37, 44, 45, 46, 59, 66, 67, 68, 69, 70 })
        EXPECT_EQ (groups.count (g), 1u) << "noise group " << g;
    // Each family holds six consecutive groups, one per string, counted down from its base: 43
    // stands for 43 to 38.
    for (int base : { 6, 12, 18, 24, 30, 36, 43, 52, 58, 65, 76, 82 })
        for (int s = 0; s < 6; ++s)
            EXPECT_EQ (groups.count (base - s), 1u) << "group " << base - s;

    auto* pool = QNSamplePool::getInstance();
    int missing = 0;
    for (auto db : { "ORVOBg", "ORVONk" })
        for (const auto& r : walk.requests)
        {
            const auto [group, note, velocity] = r;
            QNGroup* found = nullptr;
            int shared = 0;
            auto* s = pool->findSample (db, group, note, velocity, { 95, 63, 31 }, found, 0, shared, false, nullptr, -1);
            // The count rises only on a failed lookup and goes on past 40, where the messages
            // stop, so the final check still shows the full total. A request absent from both
            // databases counts twice.
            if (s == nullptr && ++missing <= 40)
                ADD_FAILURE() << db << ": group " << group << " note " << note << " velocity " << velocity << " ("
                              << walk.origin[r] << ")";
        }
    EXPECT_EQ (missing, 0);
    EXPECT_GT (walk.requests.size(), 1000u);
}
} // namespace
