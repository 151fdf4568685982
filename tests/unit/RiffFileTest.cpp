/*
 * Checks how riffs are stored as .griff XML files and read back, through both QNRiffFile's file
 * functions and its in-memory XML functions. A sample riff with many fields set is saved, loaded
 * into another riff and compared with ==. The failure tests start from that same full sample,
 * because a refused load must leave the receiving riff exactly as it was, and any partial change
 * would show up against a copy taken before. A save likewise clears the unsaved mark only when it
 * has succeeded. Files are created below TempRoot.
 */
#include <gtest/gtest.h>

#include "QNRiff.h"
#include "QNRiffFile.h"
#include "support/RiffNotes.h"
#include "TempRoot.h"

namespace
{
    // Fixes the velocity at 90 and returns the note inside the riff, so callers can go on setting
    // its fields.
    QNRiffNote* addRiffFileNote (QNRiff& riff, int list, int begin, int end)
    {
        return addRiffNote (riff, list, begin, end, 90);
    }

    /** A riff that uses every field the file stores. */
    QNRiff makeRiffFileSample()
    {
        QNRiff riff;
        riff.path = TempRoot::get().getChildFile ("riffs").getFullPathName();
        // The "*" at the end of the name and saved == false belong together as the unsaved state;
        // saveRiff() has to resolve both.
        riff.name = "Sample Riff*";
        riff.saved = false;
        riff.author = "Someone";
        riff.category = 3;
        riff.measures = 2;
        riff.timeSignature = 4;
        riff.quantize = 3;
        riff.tempo = 97;
        riff.key = 5;
        riff.type = 2;
        riff.rating = 4;
        riff.chord = "Am7";

        auto* low = addRiffFileNote (riff, 0, 0, 3);
        low->fret = 5;
        low->offVelocity = 40;
        low->articulation = 2;
        low->legato = 3;
        low->expPos = 33;
        low->vibrato = 45;
        low->duration = 60;
        // setBendType() comes first because it fills bendPoints; point 1 is then changed by hand,
        // so the file has to store the points and not just the type.
        low->setBendType (2);
        // One third has no finite decimal form, so the round trip also tests how precisely
        // positions are written.
        low->bendPoints[1].position = 1.0 / 3.0;
        low->bendPoints[1].value = 3;

        // Begins and ends on the same step, right after the note before it: ends are inclusive, so
        // 0..3 and 4..4 do not overlap.
        auto* second = addRiffFileNote (riff, 0, 4, 4);
        second->fret = 22;
        second->legato = 2;

        auto* high = addRiffFileNote (riff, 5, 2, 9);
        high->fret = 0;
        high->articulation = 1;

        auto* fx = addRiffFileNote (riff, QNRiff::fxList, 1, 1);
        fx->articulation = 8;
        fx->velocity = 12;

        auto* strum = addRiffFileNote (riff, QNRiff::chordList, 6, 11);
        strum->direction = true;
        strum->strumTime = 25;
        strum->articulation = 2;
        strum->legato = 1;
        strum->chordRoot = 9;
        strum->chordType = 4;
        strum->chordPos = 2;

        auto* up = addRiffFileNote (riff, QNRiff::chordList, 12, 12);
        up->direction = false;
        up->strumTime = 12;
        up->chordType = 30;
        up->chordPos = 3;
        return riff;
    }

    // Gives null for text that is not well-formed XML, so callers check the result before they use
    // the element.
    std::unique_ptr<juce::XmlElement> parseRiffFileText (const juce::String& text)
    {
        return juce::parseXML (text);
    }
}

TEST (RiffFile, SaveAndLoadRoundTrip)
{
    auto riff = makeRiffFileSample();
    // Takes the riff by reference and changes it: on success the name loses its "*" and saved
    // becomes true.
    const auto saveResult = QNRiffFile::saveRiff (riff);
    ASSERT_TRUE (saveResult.wasOk()) << saveResult.getErrorMessage();

    // The saved mark and the file name lose the "*" only now that the file exists.
    EXPECT_TRUE (riff.saved);
    EXPECT_EQ (riff.name, "Sample Riff");
    const auto file = juce::File (riff.path).getChildFile ("Sample Riff.griff");
    ASSERT_TRUE (file.existsAsFile());

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    // The grid is stored by name and not by number: index 4 is written as "4/4Tri".
    EXPECT_TRUE (text.contains ("Time-Signature=\"4/4Tri\""));
    EXPECT_TRUE (text.contains ("Position=\"0.75\""));

    QNRiff loaded;
    // The record only says where the file is, by folder and name. The content goes into the second
    // riff.
    QNRiff record;
    record.path = riff.path;
    record.name = "Sample Riff";
    const auto loadResult = QNRiffFile::loadRiff (record, loaded);
    ASSERT_TRUE (loadResult.wasOk()) << loadResult.getErrorMessage();
    EXPECT_EQ (loaded, riff);

    // A riff without a key keeps "no key" across a save and a load.
    riff.key = -1;
    // Marks the riff as unsaved again, which also puts the "*" back. It is stripped for the file
    // name, so the same file is overwritten and the record still fits.
    riff.setSaveState (false);
    ASSERT_TRUE (QNRiffFile::saveRiff (riff).wasOk());
    ASSERT_TRUE (QNRiffFile::loadRiff (record, loaded).wasOk());
    EXPECT_EQ (loaded.key, -1);
    EXPECT_EQ (loaded, riff);
}

// The file is written straight from the riff: byte for byte the text of its
// element tree laid out as JUCE lays it out, and it reads back equal.
TEST (RiffFile, SavedFileIsTheElementTreesTextAndLoadsBackEqual)
{
    // Builds the expected bytes the slow way, through JUCE's element tree, with lines wrapped at
    // 60 characters and CR LF line ends. The saved file must match this layout exactly.
    const auto treeText = [] (const QNRiff& r) {
        juce::XmlElement::TextFormat format;
        format.lineWrapLength = 60;
        format.newLineChars = "\r\n";
        juce::MemoryOutputStream out;
        QNRiffFile::createRiffXml (r)->writeTo (out, format);
        return out.getMemoryBlock();
    };
    auto sample = makeRiffFileSample();
    QNRiff empty, odd, large;
    // Quotes, angle brackets, an ampersand, a tab, a line break and characters beyond ASCII all
    // need care when written as attributes.
    odd.author = "A \"quoted\" <name> & co, \xc3\xa9t\xc3\xa9";
    odd.chord = juce::String::fromUTF8 ("C\xe2\x99\xaf" "m7/\tB\r\n");
    addRiffFileNote (odd, 3, 0, 0)->setBendType (3);
    large.measures = 64;
    // Deals 2000 one-step notes in turn to the six strings. The begin grows by 2 after every sixth
    // note, up to 2 * 333 = 666, so the notes of a string stay in order, never overlap and fit
    // below step 1024. Frets run through 0..22, and every seventh note gets one of the bend types
    // 1 to 3.
    for (int i = 0; i < 2000; ++i)
    {
        auto* n = addRiffFileNote (large, i % 6, (2 * (i / 6)) % 1024, (2 * (i / 6)) % 1024);
        n->fret = i % 23;
        if (i % 7 == 0)
            n->setBendType (1 + i % 3);
    }
    for (auto* riff : { &sample, &empty, &odd, &large })
    {
        riff->path = TempRoot::get().getChildFile ("riffs-text").getFullPathName();
        // Gives each of the four riffs a file of its own, numbered by which object it is.
        riff->name = "Text " + juce::String (riff == &sample ? 0 : riff == &empty ? 1 : riff == &odd ? 2 : 3);
        // Taken before the save, because saveRiff() may change the riff it is given.
        const auto expected = treeText (*riff);
        ASSERT_TRUE (QNRiffFile::saveRiff (*riff).wasOk()) << riff->name;
        juce::MemoryBlock written;
        ASSERT_TRUE (QNRiffFile::getRiffFile (*riff).loadFileAsData (written));
        EXPECT_TRUE (written == expected) << riff->name << "\n" << written.toString() << "\n---\n" << expected.toString();

        QNRiff loaded;
        ASSERT_TRUE (QNRiffFile::loadRiffFile (QNRiffFile::getRiffFile (*riff), loaded).wasOk()) << riff->name;
        EXPECT_EQ (loaded, *riff) << riff->name;
    }
}

TEST (RiffFile, EmptyRiffIsABareElementAndLoadsFromAFilePath)
{
    QNRiff riff;
    riff.tempo = 140;
    const auto xml = QNRiffFile::createRiffXml (riff);
    EXPECT_EQ (xml->getNumChildElements(), 0);

    const auto file = TempRoot::get().getChildFile ("bare/Bare.griff");
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (xml->writeTo (file));

    QNRiff loaded;
    // The target already holds a name and a note. Both have to go: the name comes from the file,
    // and no list may keep an old entry.
    loaded.name = "Old";
    addRiffFileNote (loaded, 2, 0, 0);
    ASSERT_TRUE (QNRiffFile::loadRiffFile (file, loaded).wasOk());
    EXPECT_EQ (loaded.name, "Bare");
    EXPECT_EQ (loaded.tempo, 140);
    EXPECT_TRUE (loaded.saved);

    for (auto& list : loaded.noteLists)
        EXPECT_TRUE (list.isEmpty());
}

TEST (RiffFile, ReaderRulesForOlderAndPartialDocuments)
{
    // Strings are numbered from the other end: ID 6 is list 0, so the list is 6 minus the ID.
    // Steps count from 1 in the file and from 0 in memory. IDs 0, 7 and -2 would lead to lists 6,
    // -1 and 8 and are skipped together with their notes, and the string outside the Measure
    // element is not read at all.
    const auto root = parseRiffFileText (
        "<Riff Measures=\"2\">"
        "<Measure>"
        "  <String ID=\"6\">"
        "    <Note Begin=\"1\" End=\"2\" Fret=\"24\" Articulation=\"SIA\" Legato=\"1/8 Slide Out\" Bend-Type=\"Bend\">"
        "      <Bend-Point Position=\"0.5\" Value=\"4\"/><Anything Position=\"0.25\" Value=\"-3\"/>"
        "    </Note>"
        "    <Note Begin=\"3\" End=\"3\" Legato=\"slide out\" ExpPos=\"120\" Vibrato-Type=\"NV\" Vibrato-Percentage=\"70\"/>"
        "    <Note Begin=\"4\" End=\"4\" Vibrato-Type=\"Vib Rate 1/16\" Vibrato-Percentage=\"70\"/>"
        "  </String>"
        "  <String ID=\"0\"><Note Begin=\"1\" End=\"1\"/></String>"
        "  <String ID=\"7\"><Note Begin=\"1\" End=\"1\"/></String>"
        "  <String ID=\"-2\"><Note Begin=\"1\" End=\"1\"/></String>"
        "  <Note FX=\"1\" Begin=\"5\" End=\"6\" Articulation=\"Slap\"/>"
        "  <Note FX=\"2\" Begin=\"7\" End=\"7\" Articulation=\"SIA\" Chord-Root=\"D\" Chord-Type=\"m7\"/>"
        "  <Note Begin=\"8\" End=\"8\" Direction=\"Down\" Chord-Pos=\"3\"/>"
        "  <Note FX=\"2\" ChoSI=\"1\" Begin=\"9\" End=\"9\"/>"
        "</Measure>"
        "<String ID=\"1\"><Note Begin=\"1\" End=\"1\"/></String>"
        "</Riff>");
    ASSERT_NE (root, nullptr);

    QNRiff riff;
    riff.name = "Kept";
    const auto result = QNRiffFile::loadRiffFromXml (*root, riff);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    // Defaults of missing attributes.
    EXPECT_EQ (riff.name, "Kept");
    EXPECT_EQ (riff.measures, 2);
    EXPECT_EQ (riff.timeSignature, 10);
    EXPECT_EQ (riff.quantize, 6);
    EXPECT_EQ (riff.tempo, 120);
    EXPECT_EQ (riff.category, 12);
    EXPECT_EQ (riff.key, 11);

    // Only the Measure container is read, and only string IDs 1..6.
    const auto& low = riff.noteLists[0];
    // Exactly the three notes of string ID 6. The strays would be noticed in the loop below, or in
    // the counts of effects and strums further down.
    ASSERT_EQ (low.size(), 3);
    for (int list = 1; list < QNRiff::numNoteLists; ++list)
        if (list != QNRiff::fxList && list != QNRiff::chordList)
        {
            EXPECT_TRUE (riff.noteLists[(size_t) list].isEmpty()) << list;
        }

    EXPECT_EQ (low[0]->begin, 0);
    EXPECT_EQ (low[0]->end, 1);
    // Fret 24 is read as 12.
    EXPECT_EQ (low[0]->fret, 12);
    EXPECT_EQ (low[0]->articulation, 3);
    EXPECT_EQ (low[0]->legato, 3);
    // A missing ExpPos reads as 87, while the 120 of the second note is limited to 99.
    EXPECT_EQ (low[0]->expPos, 87);
    EXPECT_EQ (low[0]->bendType, 1);
    // Every child is a point; they are kept in ascending position and a level below 0 reads as 0.
    ASSERT_EQ (low[0]->bendPoints.size(), 2u);
    EXPECT_EQ (low[0]->bendPoints[0], (QNBendPoint { 0.25, 0 }));
    EXPECT_EQ (low[0]->bendPoints[1], (QNBendPoint { 0.5, 4 }));

    // Legato names are matched in more than one spelling: "slide out" in small letters and "1/8
    // Slide Out" both read as 3.
    EXPECT_EQ (low[1]->legato, 3);
    EXPECT_EQ (low[1]->expPos, 99);
    // The type "NV" switches vibrato off whatever percentage is given; a note with a rate keeps
    // its 70.
    EXPECT_EQ (low[1]->vibrato, 0);
    EXPECT_EQ (low[2]->vibrato, 70);
    EXPECT_EQ (low[2]->duration, 100);

    const auto& fx = riff.noteLists[(size_t) QNRiff::fxList];
    // FX="1" marks an effect. FX="2", or no FX at all, makes the note a strum.
    ASSERT_EQ (fx.size(), 1);
    EXPECT_EQ (fx[0]->articulation, 1);
    EXPECT_EQ (fx[0]->kind, 1);

    const auto& strums = riff.noteLists[(size_t) QNRiff::chordList];
    // Three notes qualify as strums, but the one with ChoSI="1" is left out. The second strum is
    // therefore the note at Begin 8, which has no FX attribute.
    ASSERT_EQ (strums.size(), 2);
    // "SIA" is 3 on a string but reads as 0 on a strum, so articulation names depend on the kind
    // of note.
    EXPECT_EQ (strums[0]->articulation, 0);
    EXPECT_FALSE (strums[0]->direction);
    EXPECT_EQ (strums[0]->chordRoot, 2);
    EXPECT_EQ (strums[0]->chordType, 4);
    EXPECT_EQ (strums[0]->chordPos, 0);
    EXPECT_TRUE (strums[1]->direction);
    // Chord positions count from 1 in the file, so 3 becomes 2; a missing one reads as 0.
    EXPECT_EQ (strums[1]->chordPos, 2);
    EXPECT_EQ (strums[1]->kind, 2);
}

TEST (RiffFile, HostileDocumentsLeaveTheRiffUntouched)
{
    struct Case { const char* what; const char* text; };
    // Each text is well-formed XML, so the refusal has to come from the riff reader and not from
    // the parser. The last case uses the largest int, where adding 1 to a step would overflow.
    const Case cases[] = {
        { "zero measures",        "<Riff Measures=\"0\"/>" },
        { "absurd measures",      "<Riff Measures=\"2000000000\"/>" },
        { "zero tempo",           "<Riff Tempo=\"0\"/>" },
        { "negative tempo",       "<Riff Tempo=\"-120\"/>" },
        { "not a riff",           "<ChordBank/>" },
        { "note without begin",   "<Riff><Note FX=\"1\" End=\"2\"/></Riff>" },
        { "end before begin",     "<Riff><String ID=\"3\"><Note Begin=\"9\" End=\"4\"/></String></Riff>" },
        { "absurd step",          "<Riff><Note FX=\"2\" Begin=\"2147483647\" End=\"2147483647\"/></Riff>" },
    };

    for (const auto& c : cases)
    {
        // Starts from a riff with many fields set, so that even a partly applied document would
        // make it differ from the copy.
        auto riff = makeRiffFileSample();
        const auto before = riff;
        const auto root = parseRiffFileText (c.text);
        ASSERT_NE (root, nullptr) << c.what;

        const auto result = QNRiffFile::loadRiffFromXml (*root, riff);
        EXPECT_TRUE (result.failed()) << c.what;
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty()) << c.what;
        EXPECT_EQ (riff, before) << c.what;
    }
}

TEST (RiffFile, UnknownGridNamesFallBackInsteadOfIndexingOutside)
{
    // Time signature and quantize are stored by name, so a file cannot carry an index
    // outside the tables: an unknown name reads as the default.
    const auto root = parseRiffFileText ("<Riff Time-Signature=\"13/8\" Quantize=\"1/3\" Category=\"Polka\" Type=\"Solo\"/>");
    QNRiff riff;
    ASSERT_TRUE (QNRiffFile::loadRiffFromXml (*root, riff).wasOk());
    // The same defaults apply as for missing attributes: 10, 6 and 12, and 0 for the type.
    EXPECT_EQ (riff.timeSignature, 10);
    EXPECT_EQ (riff.quantize, 6);
    EXPECT_EQ (riff.category, 12);
    EXPECT_EQ (riff.type, 0);

    // Out-of-range values in memory are written as empty names and read back as defaults.
    riff.timeSignature = 42;
    riff.quantize = -3;
    const auto xml = QNRiffFile::createRiffXml (riff);
    // Indices outside the tables, here 42 and -3, must not be used for a lookup; the writer stores
    // an empty name.
    EXPECT_EQ (xml->getStringAttribute ("Time-Signature"), "");
    EXPECT_EQ (xml->getStringAttribute ("Quantize"), "");
}

TEST (RiffFile, BrokenFilesAreRefusedWithAReason)
{
    auto good = makeRiffFileSample();
    ASSERT_TRUE (QNRiffFile::saveRiff (good).wasOk());
    const auto goodFile = QNRiffFile::getRiffFile (good);
    const auto goodText = goodFile.loadFileAsString();

    const auto folder = TempRoot::get().getChildFile ("broken");
    ASSERT_TRUE (folder.createDirectory().wasOk());

    juce::MemoryOutputStream manyNotes;
    manyNotes << "<Riff>";
    // The <= is deliberate: it writes one note more than a lane may hold, the smallest number that
    // has to be refused.
    for (int i = 0; i <= QNRiffFile::maxNotesPerLane; ++i)
        manyNotes << "<Note FX=\"1\" Begin=\"1\" End=\"1\"/>";
    manyNotes << "</Riff>";

    struct Case { const char* name; juce::String text; };
    const Case cases[] = {
        { "Truncated", goodText.substring (0, goodText.length() / 2) },
        { "Binary", juce::String ("MThd\x01\x02 not xml") },
        { "Empty", juce::String() },
        { "Crowded", manyNotes.toString() },
    };

    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile (juce::String (c.name) + ".griff");
        ASSERT_TRUE (file.replaceWithText (c.text));

        auto riff = makeRiffFileSample();
        const auto before = riff;
        const auto result = QNRiffFile::loadRiffFile (file, riff);
        EXPECT_TRUE (result.failed()) << c.name;
        // The message has to name the file, so that a user who loads several can tell which one
        // failed.
        EXPECT_TRUE (result.getErrorMessage().contains (file.getFileName())) << c.name << ": " << result.getErrorMessage();
        EXPECT_EQ (riff, before) << c.name;
    }

    auto riff = makeRiffFileSample();
    const auto before = riff;
    // A file that does not exist is an ordinary failure too and leaves the riff alone.
    EXPECT_TRUE (QNRiffFile::loadRiffFile (folder.getChildFile ("Missing.griff"), riff).failed());
    EXPECT_EQ (riff, before);
}

TEST (RiffFile, FailedSaveKeepsTheUnsavedMarkAndTheOldFile)
{
    auto riff = makeRiffFileSample();
    ASSERT_TRUE (QNRiffFile::saveRiff (riff).wasOk());
    const auto file = QNRiffFile::getRiffFile (riff);
    const auto oldText = file.loadFileAsString();

    // A folder that is a file cannot take the riff.
    const auto blocker = TempRoot::get().getChildFile ("blocker");
    // A plain file stands where the riff folder should be, so the folder cannot be created.
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    auto blocked = makeRiffFileSample();
    blocked.path = blocker.getFullPathName();
    EXPECT_TRUE (QNRiffFile::saveRiff (blocked).failed());
    EXPECT_FALSE (blocked.saved);
    EXPECT_EQ (blocked.name, "Sample Riff*");

    // A target that cannot be replaced keeps its old content and the riff stays unsaved.
    riff.tempo = 60;
    // The saved riff has to be marked as changed first; otherwise the checks on the mark below
    // would have nothing to show.
    riff.setSaveState (false);
    ASSERT_TRUE (file.getParentDirectory().setReadOnly (true));
    const auto result = QNRiffFile::saveRiff (riff);
    // Write access is restored before anything is checked, so a failing check cannot leave a
    // folder behind that later clean-up is unable to empty.
    file.getParentDirectory().setReadOnly (false);

    if (result.failed()) // root may write anywhere
    {
        EXPECT_FALSE (riff.saved);
        EXPECT_EQ (riff.name, "Sample Riff*");
        EXPECT_EQ (file.loadFileAsString(), oldText);
    }
}

TEST (RiffFile, FileNamesStayInsideTheRiffFolder)
{
    QNRiff riff;
    riff.path = TempRoot::get().getChildFile ("names").getFullPathName();

    riff.name = "../../escape/evil*";
    auto file = QNRiffFile::getRiffFile (riff);
    // Whatever the name contains, the file lies directly in the riff's own folder, never above or
    // below it.
    EXPECT_EQ (file.getParentDirectory(), juce::File (riff.path));
    EXPECT_TRUE (file.getFileName().endsWith (".griff"));
    EXPECT_FALSE (file.getFileName().contains ("/"));

    riff.name = "..";
    // A name that has nothing usable left gives the empty File, which stands for "no file". Saving
    // such a riff fails before its folder is created.
    EXPECT_EQ (QNRiffFile::getRiffFile (riff), juce::File());
    riff.name = "*";
    EXPECT_EQ (QNRiffFile::getRiffFile (riff), juce::File());
    EXPECT_TRUE (QNRiffFile::saveRiff (riff).failed());
    EXPECT_FALSE (juce::File (riff.path).exists());
}

TEST (RiffFile, ExternalEntitiesAreNotFollowed)
{
    const auto folder = TempRoot::get().getChildFile ("entities");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    // Defines the entity in a second file beside the riff, so its text can only turn up if the
    // loader opens that file.
    ASSERT_TRUE (folder.getChildFile ("secret.dtd").replaceWithText ("<!ENTITY secret \"leaked\">"));

    const auto file = folder.getChildFile ("Entity.griff");
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\"?>\n<!DOCTYPE Riff SYSTEM \"secret.dtd\">\n"
                                       "<Riff Author=\"&secret;\" Tempo=\"100\"/>"));

    QNRiff riff;
    const auto result = QNRiffFile::loadRiffFile (file, riff);

    // Both outcomes are accepted: the file may be refused, or it may load, as long as the author
    // does not contain the entity's text.
    if (result.wasOk())
    {
        EXPECT_FALSE (riff.author.contains ("leaked"));
    }
}

TEST (RiffFile, MutatedFilesNeverLoadAnInvalidRiff)
{
    auto sample = makeRiffFileSample();
    const auto text = QNRiffFile::createRiffXml (sample)->toString();
    const auto folder = TempRoot::get().getChildFile ("mutated");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto file = folder.getChildFile ("Mutant.griff");

    // The fixed seed gives the same series of edits in each run, so a failing text can be produced
    // again.
    juce::Random random (20261213);
    // Replacements that hit typical limits: negative and zero numbers, values at or beyond the int
    // range, something that is not a number, and characters that break the XML itself.
    const char* replacements[] = { "-1", "0", "99999999999", "", "\"", "<", "nan", "2147483647", "x" };

    for (int round = 0; round < 300; ++round)
    {
        auto mutated = text;

        // Makes one to four edits per round: the counter is lowered before the test, so a start
        // value of 1 gives exactly one pass.
        for (int edits = 1 + random.nextInt (4); --edits >= 0;)
        {
            const int at = random.nextInt (mutated.length());
            // A length of 0 inserts without removing. Four edits of at most five characters take
            // away no more than 20, so the text never becomes empty and nextInt() always has a
            // positive range.
            const int length = random.nextInt (6);
            mutated = mutated.replaceSection (at, length, replacements[random.nextInt ((int) std::size (replacements))]);
        }

        ASSERT_TRUE (file.replaceWithText (mutated));
        auto riff = makeRiffFileSample();
        const auto before = riff;

        // Only two results are allowed: a loaded riff that passes validate(), or a refusal that
        // leaves the riff equal to its copy. Many mutations still load, which is why success alone
        // is not an error here.
        if (QNRiffFile::loadRiffFile (file, riff).wasOk())
            EXPECT_TRUE (riff.validate().wasOk()) << mutated;
        else
            EXPECT_EQ (riff, before);
    }
}
