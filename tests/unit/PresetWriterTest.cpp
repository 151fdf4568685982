/*
 * Sends parameter values through the whole save and load path. A document is made from a source
 * table, written to disk, listed by the manager that belongs to a second table, and loaded into
 * that table, which must then agree with the source. The last test covers writes over an existing
 * file: which rating survives, and what is left on disk when a write or a rating change fails.
 */
#include <gtest/gtest.h>

#include "LocalParameters.h"
#include "QNGPresetReader.h"
#include "QNParam.h"
#include "QNPresetWriter.h"
#include "support/RowValues.h"
#include "support/PresetTrees.h"
#include "TempRoot.h"

#include <sys/stat.h>

// The preset files the save dialogs write: per kind, what a table writes
// its manager loads back into another table unchanged, in the envelope every
// preset carries; and what a write over an existing file keeps.

namespace presetwriter
{
class PresetWriter : public ::testing::Test
{
protected:
    // The whole instrument test expects exactly one preset in its manager's folder, so files of an
    // earlier test must be gone.
    void SetUp() override { TempRoot::clear(); }
};

// The effects carry one unbroken range of rows and the amplifier two. The same walk over the rows
// fills the source and compares the target, so a row cannot be set without being checked.
TEST_F (PresetWriter, EachKindRoundTripsThroughItsManager)
{
    struct Case
    {
        PresetType kind;
        QNGRow first, last;      // rows the preset carries (a second range for the amplifier)
        QNGRow secondFirst = QNGRow::none, secondLast = QNGRow::none;
        // Expected number of elements below the root. Ranges include both ends, hence last minus
        // first plus 1. The reverb row adds 2, as its document has one child beyond its rows, and
        // the amplifier gives its total as a plain number.
        int children;
    } cases[] = {
        { presetCompressor, QNGRow::fxCompToggle, QNGRow::fxCompCFReleaseTime, QNGRow::none, QNGRow::none, QNGRows::indexOf (QNGRow::fxCompCFReleaseTime) - QNGRows::indexOf (QNGRow::fxCompToggle) + 1 },
        { presetEcho, QNGRow::fxDelayToggle, QNGRow::fxDelayLowcutFreq6, QNGRow::none, QNGRow::none, QNGRows::indexOf (QNGRow::fxDelayLowcutFreq6) - QNGRows::indexOf (QNGRow::fxDelayToggle) + 1 },
        { presetEQ, QNGRow::fxEqToggle, QNGRow::fxEqEnabled8, QNGRow::none, QNGRow::none, QNGRows::indexOf (QNGRow::fxEqEnabled8) - QNGRows::indexOf (QNGRow::fxEqToggle) + 1 },
        { presetReverb, QNGRow::fxReverbToggle, QNGRow::fxReverbSend, QNGRow::none, QNGRow::none, QNGRows::indexOf (QNGRow::fxReverbSend) - QNGRows::indexOf (QNGRow::fxReverbToggle) + 2 },
        { presetAmp, QNGRow::ampEnabled, QNGRow::ampCabinetDiInverted, QNGRow::ampCabinetMic1Solo, QNGRow::pedalMt2Treble, 130 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.kind);
        QNGParameterList source (nullptr, nullptr, nullptr), target (nullptr, nullptr, nullptr);
        auto rows = [&c] (auto&& each) {
            for (auto r : QNGRows::Range (c.first, c.last))
                each (r);
            if (c.secondFirst != QNGRow::none)
                for (auto r : QNGRows::Range (c.secondFirst, c.secondLast))
                    each (r);
        };
        // The values must differ from those of a fresh table. Otherwise a load that did nothing
        // would pass the comparison at the end.
        rows ([&] (QNGRow i) { source.setParameter (i, rowvalues::otherValue (source, i)); });

        auto document = QNPresetWriter::createEffectDocument (source, c.kind, "Ann", "Pop");
        ASSERT_NE (document, nullptr);
        EXPECT_EQ (document->getNumChildElements(), c.children);
        // Only the amplifier's parameters carry an Index attribute.
        for (auto* e : document->getChildWithTagNameIterator ("Parameter"))
            EXPECT_EQ (e->hasAttribute ("Index"), c.kind == presetAmp);
        // The manager is taken from the target's files, so loading through it fills the target and
        // leaves the source as the reference.
        auto& manager = *target.files().getPresetManager (c.kind);
        juce::File (manager.root.path).createDirectory();
        const auto file = juce::File (manager.root.path).getChildFile ("Saved." + manager.extensions[0]);
        ASSERT_TRUE (QNPresetWriter::write (*document, file).wasOk());

        // The envelope: declaration, "\r\n" lines, the metadata after the root's own attributes.
        const auto text = file.loadFileAsString();
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text.substring (0, 80);
        // Once the pairs are taken out, a line feed that is left would be a line ending without
        // its carriage return.
        EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
        const auto tag = text.fromFirstOccurrenceOf ("<" + manager.getRootTag (c.kind), true, false).upToFirstOccurrenceOf (">", false, false);
        EXPECT_TRUE (tag.indexOf ("Author=\"Ann\"") < tag.indexOf ("Category=\"Pop\"") && tag.indexOf ("Category") < tag.indexOf ("Rating=\"0\""))
            << tag;

        // The file was written without telling the manager, so a rescan has to list it before it
        // can become the current preset.
        manager.refreshContent();
        ASSERT_TRUE (manager.loadPreset (file.getFullPathName()).wasOk());
        EXPECT_EQ (manager.current.name, "Saved");
        EXPECT_EQ (manager.current.author, "Ann");
        // Compared for exact equality, so the text form of a value must keep enough digits to give
        // back the same float.
        rows ([&] (QNGRow i) { EXPECT_EQ (target.getParameter (i), source.getParameter (i)) << source.getParam (i)->name; });
    }
}

TEST_F (PresetWriter, AWholeInstrumentPresetIsTheStateWithItsMetadata)
{
    QNGParameterList source (nullptr, nullptr, nullptr), target (nullptr, nullptr, nullptr);
    source.setParameter (QNGRow::mPan, -20.0f);
    // The texts go in the order author, category, dist, type, lib. The category is empty, yet its
    // attribute is still written, as the list of names below shows.
    auto document = QNPresetWriter::createGlobalDocument (source, "Ann", "", "Metal", "Lead", "Bridge");
    ASSERT_NE (document, nullptr);
    juce::StringArray names;
    for (int i = 0; i < document->getNumAttributes(); ++i)
        names.add (document->getAttributeName (i));
    // Name and Ver belong to the state itself; the metadata follows them in this fixed order.
    EXPECT_EQ (names, juce::StringArray ({ "Name", "Ver", "Author", "Category", "Dist", "Type", "Lib", "Rating" }));

    auto& manager = *target.files().globalPresetManager;
    juce::File (manager.root.path).createDirectory();
    const auto file = juce::File (manager.root.path).getChildFile ("Mine.orvostate");
    ASSERT_TRUE (QNPresetWriter::write (*document, file).wasOk());
    manager.refreshContent();
    ASSERT_EQ (manager.presets.size(), 1u);
    // These come from the scan, which reads the start tag; the parameter value checked further
    // down needs the full load.
    EXPECT_EQ (manager.presets[0].dist, "Metal");
    EXPECT_EQ (manager.presets[0].lib, "Bridge");
    ASSERT_TRUE (manager.loadPreset (file.getFullPathName()).wasOk());
    EXPECT_EQ (target.getParameter (QNGRow::mPan), -20.0f);
    EXPECT_EQ (manager.current.dist, "Metal");
}

// A write over a file keeps its rating, goes out in one rename (a failure
// keeps the old file and says why), and a rating change rewrites only the
// rating.
TEST_F (PresetWriter, ReplacingKeepsTheRatingAndAFailureKeepsTheOldFile)
{
    const auto folder = TempRoot::get().getChildFile ("presets");
    // The old file has a rating of 3 and another author, so the checks can tell what was kept from
    // what was replaced.
    const auto file = presettrees::write (folder, "x.fxcompstate", "Compressor", "Rating=\"3\" Author=\"Old\"");
    QNGParameterList list (nullptr, nullptr, nullptr);
    auto document = QNPresetWriter::createEffectDocument (list, presetCompressor, "New", "Rock");
    ASSERT_TRUE (QNPresetWriter::write (*document, file).wasOk());
    EXPECT_TRUE (file.loadFileAsString().contains ("Author=\"New\""));
    // A new document starts with a rating of 0, so the 3 can only have come from the file that was
    // there.
    EXPECT_TRUE (file.loadFileAsString().contains ("Rating=\"3\""));

    ASSERT_TRUE (QNPresetWriter::writeRating (file, 4, QNGuardedXml::Kind::state).wasOk());
    const auto rated = file.loadFileAsString();
    EXPECT_TRUE (rated.contains ("Rating=\"4\"") && rated.contains ("Author=\"New\"") && rated.contains ("<Parameter")) << rated;

    // Without write permission on the folder no file can be created or renamed in it, while the
    // preset itself could still be overwritten in place. An unchanged file therefore shows that
    // the write goes through a rename.
    const auto before = file.loadFileAsString();
    ::chmod (folder.getFullPathName().toRawUTF8(), 0555);
    const auto failed = QNPresetWriter::write (*document, file);
    ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
    if (::geteuid() != 0) // the superuser writes into read-only folders
    {
        EXPECT_TRUE (failed.failed());
        EXPECT_TRUE (failed.getErrorMessage().isNotEmpty());
    }
    // Holds for the superuser as well: the write then succeeds, but the same document with the
    // kept rating of 4 must give the same text.
    EXPECT_EQ (file.loadFileAsString(), before);
    // The parent of this path is a regular file, so the write fails whatever the permissions are.
    EXPECT_TRUE (QNPresetWriter::write (*document, file.getChildFile ("below-a-file.fxcompstate")).failed());

    const auto broken = presettrees::write (folder, "broken.fxcompstate", "Compressor");
    // The start tag is sound and holds a rating, but the body does not parse. The change must be
    // refused as a whole, with the file left as it was.
    broken.replaceWithText ("<Compressor Rating=\"1\">< broken");
    EXPECT_TRUE (QNPresetWriter::writeRating (broken, 5, QNGuardedXml::Kind::state).failed());
    EXPECT_EQ (broken.loadFileAsString(), "<Compressor Rating=\"1\">< broken");
}
} // namespace presetwriter
