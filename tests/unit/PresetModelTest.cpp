/*
 * Builds small preset trees on disk, points a manager at them and checks the list, the folder
 * tree, the current preset and the change messages that result. managerOn returns a manager that
 * has already scanned, so files written before it are listed at once, while later changes on disk
 * reach the model through refreshContent, fileCreated or moveFiles. A MessageLog gathers the
 * messages as text, and take hands them over and empties the log, so a check covers the steps
 * since the one before it. The first test needs no tree: it feeds bytes straight to the start tag
 * reader that decides whether a file counts as a preset.
 */
#include <gtest/gtest.h>

#include "LocalAppInfo.h"
#include "LocalParameters.h"
#include "QNPresetManager.h"
#include "QNPresetRootTag.h"
#include "QNProperty.h"
#include "support/PresetTreeTest.h"
#include "TempRoot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// The preset model over trees made on disk: what a scan reads and lists, in
// which order, the lookups, navigation, the updates after saves and moves,
// the change messages, and the files it must survive.

namespace presetmodel
{
using namespace presettrees;

class PresetModel : public TreeTest
{
protected:
    /** Every file below the tree with its bytes, to see that nothing changed. */
    juce::StringArray snapshot() const
    {
        // One line per entry: path, mode, size and, for small regular files, a hash of the
        // content. Links are not followed, so a link that leads back up the tree cannot make the
        // walk endless.
        juce::StringArray seen;
        for (const auto& e : juce::RangedDirectoryIterator (tree, true, "*", juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
        {
            const auto f = e.getFile();
            // lstat describes a link itself rather than its target. The mode decides below whether
            // the file is opened at all: a FIFO is recorded by mode and size, since reading it
            // could block, and a file of 100000 bytes or more is recorded without its content.
            struct stat status {};
            ::lstat (f.getFullPathName().toRawUTF8(), &status);
            auto line = f.getFullPathName() + " " + juce::String ((int) status.st_mode) + " " + juce::String ((juce::int64) status.st_size);
            if (S_ISREG (status.st_mode) && status.st_size < 100000)
                line << " " << juce::String (f.loadFileAsString().hashCode64());
            seen.add (line);
        }
        // Directory iteration has no fixed order, so two snapshots can be compared only after
        // sorting.
        seen.sort (false);
        return seen;
    }
};

// The root start tag from at most 8192 bytes, through the guarded reader.
TEST_F (PresetModel, RootTagReaderCases)
{
    // Used for the two boundary cases. The text before the value takes 6 bytes and the closing
    // quote and bracket take 2, so 8184 letters give a tag of exactly 8192 bytes, which is
    // accepted, and 8185 give 8193, which is refused.
    const juce::String padding = juce::String::repeatedString ("x", 8192);
    struct Case
    {
        const char* what;
        std::string text;
        const char* tag; // null: refused
        // Null skips the attribute check, as in the case whose tag ends on the last byte read,
        // where being accepted is the point.
        const char* attribute = nullptr;
        const char* value = nullptr;
    } cases[] = {
        { "plain empty element", "<a x=\"1\"/>", "a", "x", "1" },
        { "prologue stepped over", "\xef\xbb\xbf<?xml version=\"1.0\"?>\r\n<!-- note --><!DOCTYPE a SYSTEM \"a.dtd\">\n<a x='2'>", "a", "x", "2" },
        { "\">\" inside a quoted value", "<a x=\"p>q\" y='3'>", "a", "x", "p>q" },
        { "references decoded", "<a x=\"R&amp;B &#65;\">", "a", "x", "R&B A" },
        { "a broken body after the tag", "<a x=\"1\"><<<&& </b>" + std::string (100000, '<'), "a", "x", "1" },
        { "tag ends on the last byte read", "<a x=\"" + padding.substring (0, 8192 - 8).toStdString() + "\">", "a" },
        { "tag ends one byte later", "<a x=\"" + padding.substring (0, 8192 - 7).toStdString() + "\">", nullptr },
        { "text before the root", "hello <a/>", nullptr },
        { "nothing", "", nullptr },
        { "a declaration only", "<?xml version=\"1.0\"?>", nullptr },
        { "an entity declaration", "<!DOCTYPE a [<!ENTITY e \"x\">]><a x=\"&e;\"/>", nullptr },
        { "invalid UTF-8 in a value", "<a x=\"\xff\"/>", nullptr },
        { "an unterminated comment", "<!-- <a/>", nullptr },
        { "a closing tag first", "</a><a/>", nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The whole text is passed with its full size, more than 100000 bytes in one case, so the
        // limit of 8192 is applied by the reader and not by its caller.
        const auto r = QNPresetRootTag::read (c.text.data(), c.text.size());
        if (c.tag == nullptr)
        {
            // A refusal must come with a reason, because the text ends up in front of the user as
            // the file's damage.
            EXPECT_FALSE (r);
            EXPECT_TRUE (r.error.isNotEmpty());
            continue;
        }
        ASSERT_TRUE (r) << r.error;
        EXPECT_EQ (r.root->getTagName(), c.tag);
        // The element comes from the start tag alone, so it has no children, whatever follows the
        // tag in the text.
        EXPECT_EQ (r.root->getNumChildElements(), 0);
        if (c.attribute != nullptr)
        {
            EXPECT_EQ (r.root->getStringAttribute (c.attribute), juce::String::fromUTF8 (c.value));
        }
    }
}

// What a scan reads of each kind, the numbers' rules and the times.
TEST_F (PresetModel, ScanReadsTheAttributesOfEachKind)
{
    // Each row gives the attributes written into one file and a function that checks the record
    // scanned from it. Attributes a kind does not read are put in on purpose, to see that their
    // fields keep the defaults.
    struct Case
    {
        PresetType kind;
        const char* attributes;
        std::function<void (const PresetInfo&)> check;
    } cases[] = {
        { presetRiff, "Author=\"Ann\" Category=\"Pop\" Rating=\"3.7\" Key=\"E\" Type=\"Lead\" Quantize=\"1/16\" Time-Signature=\"3/4\" Chord=\"Am\"",
          [] (const PresetInfo& p) {
              EXPECT_EQ (p.author, "Ann");
              EXPECT_EQ (p.category, "Pop");
              // Ratings are read as whole numbers though the field is a float: 3.7 gives 3.
              EXPECT_EQ (p.rating, 3.0f);
              EXPECT_EQ (p.key, "E");
              EXPECT_EQ (p.type, "Lead");
              EXPECT_EQ (p.quantize, "1/16");
              EXPECT_EQ (p.timeSignature, "3/4");
              EXPECT_EQ (p.chord, "Am");
              EXPECT_EQ (p.tempo, 60) << "absent";
              EXPECT_EQ (p.measures, 1) << "absent";
          } },
        { presetRiff, "Rating=\"-2\" Tempo=\"fast\" Measures=\" +12bars\"",
          [] (const PresetInfo& p) {
              // Below zero the rating stops at 0. There is no upper stop at the number of stars,
              // as the 7 in the presetGlobal case shows.
              EXPECT_EQ (p.rating, 0.0f);
              EXPECT_EQ (p.tempo, 0) << "present but not a number";
              // Leading space, a plus sign and trailing letters are tolerated, so " +12bars" gives
              // 12. Text without leading digits, like the tempo above, gives 0 and not the default
              // of 60 used when the attribute is absent.
              EXPECT_EQ (p.measures, 12);
          } },
        { presetPattern, "BPM=\"97\" Quantize=\"1/8\" Rating=\"99999999999\"",
          [] (const PresetInfo& p) {
              // Patterns take their tempo from BPM, while riffs take it from Tempo.
              EXPECT_EQ (p.tempo, 97);
              EXPECT_EQ (p.quantize, "1/8");
              // 99999999999 does not fit an int and must stop at the largest one instead of
              // wrapping round to some other number.
              EXPECT_EQ (p.rating, (float) std::numeric_limits<int>::max());
          } },
        { presetChordBank, "Key=\"D\" Tempo=\"80\"",
          [] (const PresetInfo& p) {
              EXPECT_EQ (p.key, "D");
              EXPECT_EQ (p.tempo, 0) << "not read for chord banks";
              EXPECT_EQ (p.rating, 0.0f);
          } },
        { presetGlobal, "Lib=\"Bridge\" Dist=\"Metal\" Type=\"Strum\" Rating=\"7\" Key=\"E\"",
          [] (const PresetInfo& p) {
              EXPECT_EQ (p.lib, "Bridge");
              EXPECT_EQ (p.dist, "Metal");
              EXPECT_EQ (p.type, "Strum");
              EXPECT_EQ (p.rating, 7.0f) << "the stars clamp, not the record";
              EXPECT_EQ (p.key, "");
          } },
        { presetAmp, "Author=\"Bo\" Type=\"Lead\"",
          [] (const PresetInfo& p) {
              EXPECT_EQ (p.author, "Bo");
              EXPECT_EQ (p.type, "") << "effect and amplifier files give the common attributes only";
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        // Clearing between rows keeps one row's file out of the next, which expects exactly one
        // preset.
        TempRoot::clear();
        tree.createDirectory();
        // The extension is what follows the first dot of the kind's wildcard, so the test need not
        // repeat the extension of each kind.
        const auto extension = QNPresetManager::getWildcard (c.kind).fromFirstOccurrenceOf (".", false, false);
        // The last argument is the file's modification time in seconds. The record holds
        // milliseconds, hence 1700000000000 below.
        write (tree, "p." + extension, rootTagOf (c.kind), c.attributes, {}, 1700000000);
        auto m = managerOn (tree, c.kind);
        ASSERT_EQ (m->presets.size(), 1u);
        const auto& p = m->presets[0];
        EXPECT_TRUE (p.usable) << p.damage;
        EXPECT_EQ (p.name, "p");
        EXPECT_EQ (p.modified, 1700000000000);
        // That moment is 22:13:20 in UTC on 14 November 2023; the text drops the seconds.
        EXPECT_EQ (p.modifiedText, "11/14/2023 22:13");
        c.check (p);
    }
}

// Names in the kinds' order, the flat list in pre-order, folders by name.
TEST_F (PresetModel, OrderFlatListAndFolderLookups)
{
    // Written out of order and in mixed case, with names that start with a dot, a digit and an
    // underscore, and with one folder name that begins another.
    for (auto name : { "b", "_z", "Ab", "1x", "Abc", "Rock/Live/a", "Rock/r", "Rock Live/y", "rock2/q", ".hidden/h", ".h" })
        write (tree, juce::String (name) + ".gamp", "amp");
    write (tree, "notes.txt", "amp");
    tree.getChildFile ("Empty").createDirectory();
    auto m = managerOn (tree, presetAmp);

    // A folder's own files come before its subfolders. Case is ignored, and the underscore sorts
    // after the letters, so b comes before _z. notes.txt is left out because of its extension,
    // though its content has the right root tag.
    EXPECT_EQ (flatList (*m), texts ({ ".h.gamp", "1x.gamp", "Ab.gamp", "Abc.gamp", "b.gamp", "_z.gamp",
                                                   ".hidden/h.gamp", "Rock/r.gamp", "Rock/Live/a.gamp", "Rock Live/y.gamp",
                                                   "rock2/q.gamp" }));
    juce::StringArray folders;
    for (auto& c : m->root.children)
        folders.add (c.name);
    // Empty has a node although it holds no preset. A space sorts before a digit, which puts "Rock
    // Live" ahead of "rock2".
    EXPECT_EQ (folders, texts ({ ".hidden", "Empty", "Rock", "Rock Live", "rock2" }));
    for (auto& c : m->root.children)
        EXPECT_EQ (c.parent, &m->root);

    // findNode ignores case; a leading or trailing "/" finds nothing.
    auto live = m->root.findNode ("rock/LIVE");
    ASSERT_NE (live.second, nullptr);
    EXPECT_EQ (live.first, 0);
    EXPECT_EQ (live.second->path, at ("Rock/Live"));
    EXPECT_EQ (live.second->parent->path, at ("Rock"));
    // A file is not a node, so "Rock/Live/a" finds nothing, and the empty name does not stand for
    // the root either.
    for (auto bad : { "/Rock", "Rock/", "Rock/Live/a", "Nothing", "" })
        EXPECT_EQ (m->root.findNode (bad).second, nullptr) << bad;
    // findTreeNode takes full paths, where findNode takes names relative to the node. The path of
    // the tree itself gives the root node.
    EXPECT_EQ (m->findTreeNode (tree.getFullPathName()).second, &m->root);
    EXPECT_EQ (m->findTreeNode (at ("ROCK")).second->name, "Rock");
    // Files directly in the folder count and those in subfolders do not: r is returned and Live/a
    // is not.
    EXPECT_EQ (m->getPresets (at ("Rock")).size(), 1u);

    // A folder whose name begins another's, before "/" in the order: the
    // lookup by path still finds what the tree order put elsewhere.
    MessageLog log (*m);
    // Compared as whole paths, "Rock Live/y" would come before "Rock/Live/a", because a space is
    // lower than a slash. The list has them the other way round, so a binary search that assumes
    // path order would miss one.
    m->usePreset (at ("Rock Live/y.gamp"), true);
    EXPECT_EQ (m->current.name, "y");
    m->usePreset (at ("rock/live/A.GAMP"), true);
    // Six files at the top take 0 to 5, .hidden/h is 6, Rock/r is 7 and Rock/Live/a is 8. The
    // lookup ignored case, and the path below is the one from the disk, not the one asked for.
    EXPECT_EQ (m->currentIndex, 8);
    EXPECT_EQ (m->current.path, at ("Rock/Live/a.gamp"));
    EXPECT_EQ (log.take(), texts ({ "0", "0" }));

    // Copies hold their own subtree.
    FileTreeNode copy = m->root;
    // Nodes point back at their parents, so copying has to aim those pointers at the copy. Left
    // alone they would point into the manager's tree and dangle after its next scan. Child 2 is
    // Rock and its child 0 is Live.
    EXPECT_EQ (copy.children[2].parent, &copy);
    EXPECT_EQ (copy.children[2].children[0].parent, &copy.children[2]);
}

// Containment by whole path components: what lies beside the root is not in it.
TEST_F (PresetModel, PathsOutsideTheRootAreNotInTheTree)
{
    // "/a/bc" begins with the letters of "/a/b" but is another folder, so a plain prefix test is
    // not enough. A folder is not inside itself, "/" works although it already ends in a slash,
    // and an empty folder name contains nothing.
    struct Case
    {
        const char* path;
        const char* folder;
        bool inside;
    } cases[] = {
        { "/a/bc", "/a/b", false }, { "/a/b", "/a/b", false }, { "/A/B/c", "/a/b", true },
        { "/a/b/c/d", "/a/b", true }, { "/x", "/", true },      { "/a/b", "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isDirectoryInDirectory (c.path, c.folder), c.inside) << c.path << " in " << c.folder;

    write (tree, "a.gamp", "amp");
    const auto sibling = TempRoot::get().getChildFile ("tree2");
    write (sibling, "b.gamp", "amp");
    auto m = managerOn (tree, presetAmp);
    MessageLog log (*m);
    EXPECT_EQ (m->findTreeNode (sibling.getFullPathName()).second, nullptr);
    // On disk this path would lead back to the tree, but the lookup does not resolve it and finds
    // nothing.
    EXPECT_EQ (m->findTreeNode (at ("x/..")).second, nullptr);
    EXPECT_TRUE (m->getPresets (sibling.getFullPathName()).empty());
    // Neither call may add anything: the first file exists but lies outside the root, and the
    // second lies inside but has another kind's extension.
    m->fileCreated (sibling.getChildFile ("b.gamp"));
    m->fileCreated (tree.getChildFile ("a.fxcompstate"));
    EXPECT_EQ (flatList (*m), texts ({ "a.gamp" }));
    EXPECT_TRUE (log.take().isEmpty());
}

// Previous and next wrap, from nowhere and from past the end, and pass over
// damaged files; the current preset does not move.
TEST_F (PresetModel, PreviousAndNextWrapAndPassOverDamagedFiles)
{
    for (auto name : { "1x", "Ab", "b", "_z", "Rock/Live/a" })
        write (tree, juce::String (name) + ".gamp", "amp");
    auto m = managerOn (tree, presetAmp);
    ASSERT_EQ (m->presets.size(), 5u);
    // The list is 1x, Ab, b, _z, Rock/Live/a, at 0 to 4. Index -1 means no current preset. From 5,
    // one past the end, the step back lands on 4; from 6 both directions restart at 0.
    struct Case
    {
        int current, next, prev;
    } cases[] = { { -1, 0, 4 }, { 0, 1, 4 }, { 2, 3, 1 }, { 4, 0, 3 }, { 5, 0, 4 }, { 6, 0, 0 } };
    for (const auto& c : cases)
    {
        // Set directly, so that indices usePreset would not leave behind can be tried too.
        m->currentIndex = c.current;
        EXPECT_EQ (m->getNextPreset(), std::make_pair (c.next, m->presets[(size_t) c.next].path)) << c.current;
        EXPECT_EQ (m->getPrevPreset(), std::make_pair (c.prev, m->presets[(size_t) c.prev].path)) << c.current;
        EXPECT_EQ (m->currentIndex, c.current);
    }

    // With 1 and 4 damaged, the step forward from 0 goes to 2, and the step back wraps to 4,
    // passes over it and lands on 3.
    m->markDamaged (m->presets[1].path, "broken");
    m->markDamaged (m->presets[4].path, "broken");
    m->currentIndex = 0;
    EXPECT_EQ (m->getNextPreset().first, 2);
    EXPECT_EQ (m->getPrevPreset().first, 3);
    for (auto& p : m->presets)
        m->markDamaged (p.path, "broken");
    // With nothing usable left the search has to end after one round and answer -1 with an empty
    // path, not circle for ever.
    EXPECT_EQ (m->getNextPreset(), std::make_pair (-1, juce::String()));
    EXPECT_EQ (m->getPrevPreset(), std::make_pair (-1, juce::String()));

    // A root folder that does not exist is no error: the manager keeps the path and has an empty
    // tree, and each request on it must cope with an empty list.
    auto empty = managerOn (TempRoot::get().getChildFile ("none"), presetAmp);
    EXPECT_EQ (empty->root.path, TempRoot::get().getChildFile ("none").getFullPathName());
    EXPECT_TRUE (empty->root.children.empty());
    EXPECT_EQ (empty->getNextPreset(), std::make_pair (-1, juce::String()));
    EXPECT_EQ (empty->getPrevPreset(), std::make_pair (-1, juce::String()));
    empty->usePreset (at ("1x.gamp"), true);
    EXPECT_EQ (empty->currentIndex, -1);
}

// The current preset and the messages of each change, in order.
TEST_F (PresetModel, CurrentPresetAndMessagesOfSavesAndRescans)
{
    for (auto name : { "a", "b", "Rock/c" })
        write (tree, juce::String (name) + ".fxcompstate", "Compressor", "Author=\"Ann\" Category=\"Rock\"");
    auto m = managerOn (tree, presetCompressor);
    MessageLog log (*m);

    // The presets are a, b and Rock/c, at 0 to 2. The five calls that follow bring two messages in
    // all, and the unknown path at the end leaves b as the current preset.
    m->usePreset (1, false);
    m->usePreset (1, false);
    EXPECT_EQ (m->current.name, "b");
    EXPECT_EQ (m->current.author, "Ann");
    m->usePreset (at ("b.fxcompstate"), true);
    m->usePreset (at ("b.fxcompstate"), false);
    m->usePreset (at ("none.fxcompstate"), true);
    EXPECT_EQ (log.take(), texts ({ "0", "0" }));

    // Past the end: taken without a copy or message.
    m->usePreset (3, false);
    EXPECT_EQ (m->currentIndex, 3);
    EXPECT_EQ (m->current.name, "b");
    EXPECT_EQ (m->getCurrentPresetInfo().path, "");
    EXPECT_TRUE (log.take().isEmpty());

    // A rescan after the current file went: no current preset, no message.
    m->usePreset (at ("b.fxcompstate"), false);
    tree.getChildFile ("b.fxcompstate").deleteFile();
    m->refreshContent();
    EXPECT_EQ (m->currentIndex, -1);
    EXPECT_EQ (flatList (*m), texts ({ "a.fxcompstate", "Rock/c.fxcompstate" }));
    m->usePreset (at ("Rock/c.fxcompstate"), false);
    // With a and Rock/c listed, the current index is 1. The new file sorts first and pushes Rock/c
    // to 2, so a rescan has to find the current preset again by path and cannot keep the number.
    write (tree, "0.fxcompstate", "Compressor");
    m->refreshContent();
    EXPECT_EQ (m->currentIndex, 2) << "found again by its path";
    EXPECT_TRUE (log.take().isEmpty());

    // Saves: a new file, the same file again (re-read), a file two folders
    // below a known one (one folder added with all below it), a damaged one.
    write (tree, "Rock/d.fxcompstate", "Compressor", "Rating=\"2\"");
    m->fileCreated (tree.getChildFile ("Rock/d.fxcompstate"));
    // The name differs from d only in case, so it counts as the known entry: that entry is read
    // again and its rating becomes 4, with no second entry beside it.
    write (tree, "Rock/D.fxcompstate", "Compressor", "Rating=\"4\"");
    m->fileCreated (tree.getChildFile ("Rock/D.fxcompstate"));
    EXPECT_EQ (m->getPresets (at ("Rock"))[1].rating, 4.0f);
    // Neither New nor Deep is known yet. The single message names the topmost new folder, which is
    // enough for a listener to add the whole branch.
    write (tree, "Rock/New/Deep/e.fxcompstate", "Compressor");
    m->fileCreated (tree.getChildFile ("Rock/New/Deep/e.fxcompstate"));
    // The extension fits but the root tag belongs to another kind, so the file is listed as
    // damaged and still announced as added.
    write (tree, "Rock/f.fxcompstate", "EQ");
    m->fileCreated (tree.getChildFile ("Rock/f.fxcompstate"));
    m->fileCreated (tree.getChildFile ("Rock/g.gamp"));
    // The number before the colon tells the change: 1 for an added file, 3 for a known file read
    // again, 5 for an added folder. The five calls give four messages, as g.gamp has another
    // kind's extension.
    EXPECT_EQ (log.take(), texts ({ "1:" + at ("Rock/d.fxcompstate"), "3:" + at ("Rock/D.fxcompstate"),
                                                "5:" + at ("Rock/New"), "1:" + at ("Rock/f.fxcompstate") }));
    EXPECT_EQ (flatList (*m), texts ({ "0.fxcompstate", "a.fxcompstate", "Rock/c.fxcompstate", "Rock/d.fxcompstate",
                                                   "Rock/f.fxcompstate", "Rock/New/Deep/e.fxcompstate" }));
    EXPECT_TRUE (m->getPresets (at ("Rock"))[2].isDamaged());
    // Adding nodes to a tree that is already built must leave the parent pointers right, not just
    // a full scan.
    EXPECT_EQ (m->findTreeNode (at ("Rock/New/Deep")).second->parent, m->findTreeNode (at ("Rock/New")).second);
}

// Drops move the kind's files only; a file in the way is replaced only when
// asked for and when it is a preset of the kind; failures are told.
TEST_F (PresetModel, MovesTakeTheKindsFilesAndTellWhatFailed)
{
    // Each file stands for one outcome of a drop: one has a free way, two meets a preset of the
    // same name, three meets a folder of that name, four comes from outside the tree and read.me
    // is not a preset.
    write (tree, "A/one.fxcompstate", "Compressor", "Rating=\"1\"");
    write (tree, "A/two.fxcompstate", "Compressor");
    write (tree, "A/three.fxcompstate", "Compressor");
    write (tree, "B/two.fxcompstate", "Compressor", "Rating=\"5\"");
    tree.getChildFile ("B/three.fxcompstate").createDirectory();
    const auto outside = write (TempRoot::get(), "desk/four.fxcompstate", "Compressor");
    const auto text = write (TempRoot::get(), "desk/read.me", "x");
    auto m = managerOn (tree, presetCompressor);
    MessageLog log (*m);
    const juce::StringArray dropped { at ("A/one.fxcompstate"), at ("A/two.fxcompstate"), at ("A/three.fxcompstate"),
                                      outside.getFullPathName(), text.getFullPathName() };

    // Asked before the move, so that the user can be. A folder of the same name counts as in the
    // way too.
    EXPECT_EQ (m->filesInTheWay (dropped, at ("B")), texts ({ at ("B/two.fxcompstate"), at ("B/three.fxcompstate") }));
    auto failures = m->moveFiles (dropped, at ("B"), false);
    // The two failures are two and three, which stay in A. read.me is passed over without being
    // reported.
    EXPECT_EQ (failures.size(), 2) << failures.joinIntoString ("\n");
    EXPECT_EQ (flatList (*m), texts ({ "A/three.fxcompstate", "A/two.fxcompstate", "B/four.fxcompstate", "B/one.fxcompstate",
                                                   "B/two.fxcompstate" }));
    // B now lists four, one and two, so index 2 is the file that was there before, still with its
    // rating of 5.
    EXPECT_EQ (m->getPresets (at ("B"))[2].rating, 5.0f) << "not replaced without asking";
    EXPECT_TRUE (text.existsAsFile()) << "another kind's file stays where it is";
    // Target first, then each source folder, in code-point order.
    EXPECT_EQ (log.take(), texts ({ "4:" + at ("B"), "4:" + outside.getParentDirectory().getFullPathName(), "4:" + at ("A") }));

    // The same two files again, now with leave to replace. Only two goes through, because a folder
    // is not a preset and is not replaced even then.
    failures = m->moveFiles ({ at ("A/two.fxcompstate"), at ("A/three.fxcompstate") }, at ("B"), true);
    ASSERT_EQ (failures.size(), 1);
    EXPECT_TRUE (failures[0].startsWith ("three.fxcompstate")) << failures[0];
    EXPECT_TRUE (tree.getChildFile ("B/three.fxcompstate").isDirectory());
    // The file from A has no Rating attribute, so 0 shows that its content took the place of the
    // one rated 5.
    EXPECT_EQ (m->getPresets (at ("B"))[2].rating, 0.0f) << "replaced when asked";
    EXPECT_EQ (flatList (*m), texts ({ "A/three.fxcompstate", "B/four.fxcompstate", "B/one.fxcompstate", "B/two.fxcompstate" }));
    EXPECT_EQ (log.take(), texts ({ "4:" + at ("B"), "4:" + at ("A") }));

    // The folder above the tree exists and could be written to, but it is not part of the tree, so
    // the move is refused and the source stays.
    EXPECT_EQ (m->moveFiles ({ at ("A/three.fxcompstate") }, TempRoot::get().getFullPathName(), true).size(), 1)
        << "a target outside the tree";
    EXPECT_TRUE (tree.getChildFile ("A/three.fxcompstate").existsAsFile());
}

// Files a scan meets in the wild: listed as damaged with the reason, or
// passed over with a notice; the scan ends and nothing on disk changes.
TEST_F (PresetModel, HostileFilesAreDamagedOrPassedOverAndNothingChanges)
{
    write (tree, "good.gamp", "amp");
    // Opening a FIFO for reading waits until something opens it for writing, so a scan that opened
    // files without looking at their type would hang here.
    ASSERT_EQ (::mkfifo (at ("x.gamp").toRawUTF8(), 0600), 0);
    {
        const int fd = ::open (at ("big.gamp").toRawUTF8(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE (fd, 0);
        // Stretching the file gives it a size of 1 GiB without writing any data, so the test costs
        // neither time nor space.
        ASSERT_EQ (::ftruncate (fd, (off_t) 1 << 30), 0);
        ::close (fd);
    }
    // The padding alone is longer than the 8192 bytes that are read, so the start tag does not end
    // within them.
    write (tree, "late.gamp", "amp", "Pad=\"" + juce::String::repeatedString ("p", 9000) + "\"");
    write (tree, "state.gamp", "QNE_STATE");
    write (tree, "junk.gamp", "amp", {}, {}).replaceWithText ("\x01\x02 not xml");
    // A folder whose name ends in the kind's extension is still a folder: it is not listed as a
    // preset, and the file inside it is.
    tree.getChildFile ("folder.gamp").createDirectory();
    write (tree, "folder.gamp/inner.gamp", "amp");
    ASSERT_TRUE (tree.getChildFile ("Sub").createDirectory());
    // Relative to Sub, the link leads back to the tree and would make an endless path. The next
    // link gives a second way into Sub, which would list its file twice.
    ASSERT_EQ (::symlink ("..", at ("Sub/loop").toRawUTF8()), 0);
    ASSERT_EQ (::symlink (at ("Sub").toRawUTF8(), at ("again").toRawUTF8()), 0);
    write (tree, "Sub/s.gamp", "amp");
    const auto before = snapshot();

    auto m = managerOn (tree, presetAmp);
    std::map<juce::String, juce::String> damage;
    // Keyed by the path below the tree; the extra 1 steps over the separator.
    for (auto& p : m->presets)
        damage[p.path.substring (tree.getFullPathName().length() + 1)] = p.usable ? "usable" : p.damage;
    EXPECT_EQ (damage["good.gamp"], "usable");
    EXPECT_EQ (damage["folder.gamp/inner.gamp"], "usable");
    EXPECT_EQ (damage["Sub/s.gamp"], "usable");
    EXPECT_TRUE (damage["x.gamp"].contains ("not a regular file")) << damage["x.gamp"];
    EXPECT_TRUE (damage["big.gamp"].contains ("too large")) << damage["big.gamp"];
    EXPECT_TRUE (damage["late.gamp"].contains ("8192")) << damage["late.gamp"];
    EXPECT_TRUE (damage["state.gamp"].contains ("QNE_STATE")) << damage["state.gamp"];
    EXPECT_TRUE (damage["junk.gamp"].isNotEmpty() && damage["junk.gamp"] != "usable");
    // Three usable and five damaged files make 8. A file reached a second time through a link
    // would have another path and so a ninth key.
    EXPECT_EQ (damage.size(), 8u) << "each folder listed once: " << flatList (*m).joinIntoString (", ");
    // The count fits the two links, which are passed over with a notice and not listed as damaged
    // presets.
    EXPECT_EQ (m->scanNotices.size(), 2) << m->scanNotices.joinIntoString ("\n");

    // A damaged file is never loaded, whatever asks.
    QNGParameterList list (nullptr, nullptr, nullptr);
    m->parameterList = &list;
    const auto result = m->loadPreset (at ("x.gamp"));
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("not a regular file")) << result.getErrorMessage();
    EXPECT_EQ (snapshot(), before);
}

// Loaders that refuse a file mark it; previous and next pass over it, and
// the current preset stays.
TEST_F (PresetModel, AFileRefusedAtLoadIsMarkedAndSkipped)
{
    QNGParameterList list (nullptr, nullptr, nullptr);
    const auto good = list.saveState();
    ASSERT_NE (good, nullptr);
    // b gets its broken content between two good files, so that the step from a has something to
    // pass over and somewhere to land.
    good->writeTo (tree.getChildFile ("a.orvostate"));
    good->writeTo (tree.getChildFile ("c.orvostate"));
    // A good start tag over a body the guarded reader refuses.
    tree.getChildFile ("b.orvostate").replaceWithText ("<QNE_STATE Name=\"b\"><!DOCTYPE x [<!ENTITY e \"e\">]></QNE_STATE>");
    auto m = managerOn (tree, presetGlobal, &list);
    // The scan reads no further than the start tag, so the broken body goes unnoticed until the
    // file is loaded.
    ASSERT_TRUE (m->presets[1].usable);

    ASSERT_TRUE (m->loadPreset (at ("a.orvostate")).wasOk());
    EXPECT_EQ (m->currentIndex, 0);
    const auto refused = m->loadPreset (at ("b.orvostate"));
    EXPECT_TRUE (refused.failed());
    // A failed load must not move the current preset: a stays current although b was asked for.
    EXPECT_EQ (m->currentIndex, 0);
    EXPECT_TRUE (m->presets[1].isDamaged());
    // The reason from the loader is stored with the entry. The second attempt is answered from
    // that record, with the file name put in front.
    EXPECT_EQ (m->presets[1].damage, refused.getErrorMessage());
    EXPECT_EQ (m->getNextPreset().first, 2);
    EXPECT_EQ (m->loadPreset (at ("b.orvostate")).getErrorMessage(), "b.orvostate: " + refused.getErrorMessage())
        << "refused again without reading";

    // Kinds the manager does not load.
    auto riffs = managerOn (tree, presetRiff, &list);
    EXPECT_TRUE (riffs->loadPreset (at ("a.orvostate")).failed());
}

// Depth and entry caps end a scan of a huge tree, with a notice.
TEST_F (PresetModel, ScansAreBoundedAndSayWhereTheyStopped)
{
    // Four levels more than the scan goes down, with the single preset at the bottom, so it can be
    // listed only if the depth cap does not hold.
    juce::String deep;
    for (int level = 0; level < QNPresetManager::maxDepth + 4; ++level)
        deep += "d" + juce::String (level) + "/";
    write (tree, deep + "x.gamp", "amp");
    for (int i = 0; i < 60; ++i)
        write (tree, "many/" + juce::String (i) + ".gamp", "amp");
    auto m = managerOn (tree, presetAmp);
    EXPECT_EQ (m->presets.size(), 60u) << "the deep file is below the cap";
    ASSERT_EQ (m->scanNotices.size(), 1);
    EXPECT_TRUE (m->scanNotices[0].contains ("deeper")) << m->scanNotices[0];

    // The 60 files in one folder are more than the lowered limit. The check on the count is an
    // upper bound, as the limit is on entries and not on presets.
    m->entryLimit = 40;
    m->refreshContent();
    EXPECT_LE (m->presets.size(), 40u);
    EXPECT_TRUE (m->scanNotices.joinIntoString ("\n").contains ("more than 40")) << m->scanNotices.joinIntoString ("\n");
}

// A name whose characters are spelled in more bytes than they need is passed
// over with a notice; the files beside it are listed.
TEST_F (PresetModel, ANameSpelledInOverlongUtf8IsPassedOverWithANotice)
{
    write (tree, "good.gamp", "amp");
    write (tree, "long.gamp", "amp");
    // Sixteen such sequences after the x. A lenient decoder would turn them into slashes, and the
    // name would then read as a path through folders that do not exist.
    std::string overlong = "x";
    for (int i = 0; i < 16; ++i)
        overlong += "\xf0\x80\x80\xaf"; // "/" in four bytes
    // Put together as raw bytes and handed straight to rename, so that the malformed spelling
    // reaches the disk as it is.
    const auto path = tree.getFullPathName().toStdString() + "/" + overlong + ".gamp";
    ASSERT_EQ (::rename (at ("long.gamp").toRawUTF8(), path.c_str()), 0);

    auto m = managerOn (tree, presetAmp);
    EXPECT_EQ (m->presets.size(), 1u) << flatList (*m).joinIntoString (", ") << m->scanNotices.joinIntoString ("\n");
    ASSERT_EQ (m->scanNotices.size(), 1) << m->scanNotices.joinIntoString ("\n");
    EXPECT_TRUE (m->scanNotices[0].contains ("not plain UTF-8")) << m->scanNotices[0];
}

// A restored state's name and folder: answered at once on any thread,
// taken by the manager on the message thread, with "0" for the bar.
TEST_F (PresetModel, AStateRestoredOnAWorkerIsHandedToTheMessageThread)
{
    write (tree, "Mine.orvostate", "QNE_STATE");
    write (tree, "Other.orvostate", "QNE_STATE");
    // Both folders hold a Mine, so the path checked below shows that the folder was restored and
    // not just the name.
    const auto second = TempRoot::get().getChildFile ("second");
    write (second, "Mine.orvostate", "QNE_STATE");
    auto m = managerOn (tree, presetGlobal);
    MessageLog log (*m);

    // The message thread waits in join while the worker runs, so restoreFromState must return
    // without waiting for the message thread, or both would stand still.
    std::thread worker ([&] { m->restoreFromState ("Mine", second.getFullPathName()); });
    worker.join();
    EXPECT_EQ (m->getNameForState(), "Mine");
    EXPECT_EQ (m->getFolderForState(), second.getFullPathName());
    EXPECT_EQ (m->current.name, "Preset") << "not yet taken";
    // The order of these checks matters. Taking the log lets the waiting messages run, and with
    // them the manager takes over the restored name and folder, so current and root are looked at
    // only afterwards.
    EXPECT_EQ (log.take(), texts ({ "0" }));
    EXPECT_EQ (m->current.path, second.getChildFile ("Mine.orvostate").getFullPathName());
    EXPECT_EQ (m->currentIndex, 0);
    EXPECT_EQ (m->root.path, second.getFullPathName());

    // A name the list does not hold is shown with no entry behind it.
    m->restoreFromState ("Gone", {});
    EXPECT_EQ (m->current.name, "Gone");
    EXPECT_EQ (m->currentIndex, -1);
    EXPECT_EQ (log.take(), texts ({ "0" }));

}

// A change handed over for a manager that is gone by the time the message
// thread runs it is dropped.
TEST_F (PresetModel, AHandOverOutlivedByItsManagerIsDropped)
{
    auto m = managerOn (tree, presetGlobal);
    std::thread late ([&] { m->restoreFromState ("Other", {}); });
    // Joined before the manager goes, so the worker never calls into a destroyed one and the
    // change is already waiting in the queue when reset runs.
    late.join();
    m.reset();
    // Runs what is waiting and ends when the queue is empty. Getting past this loop is the test,
    // as a message that still used the manager would touch freed memory.
    while (juce::dispatchNextMessageOnSystemQueue (true)) {}
    SUCCEED();
}
} // namespace presetmodel
