#include <gtest/gtest.h>

#include "host/EditorSession.h"
#include "host/HostRunner.h"
#include "TempRoot.h"

#include <map>

// The presets through the bundle, as a new user meets them (an empty
// applications folder): the header's bar saves a whole-instrument preset, the
// browser loads it back over another state, and previous and next walk the
// presets in the browser's order; the amplifier page's bar saves, steps
// through and browses amplifier presets.

namespace presethost
{
using namespace editorsession;

/** Places on the screen (1600 x 1200): the header bar's buttons, the save
    dialog's Save (the dialog, 520 x 342, is centred) and the browser's first
    row (the window, 1320 x 420, is centred). */
namespace at
{
const juce::String prev ("517,24"), load ("608,24"), next ("699,24"), save ("731,24");
const juce::String dialogSave ("977,733");
constexpr int browserX = 140, browserY = 390;
const juce::String firstRow (juce::String (browserX + 262) + "," + juce::String (browserY + 102));
} // namespace at

/** The amplifier page's bar (the page fills the window from its top left)
    and the places its windows take: the effect save dialog (520 x 316) and
    the browser (its 820-wide content in a window at least 1000 wide), both
    centred. */
namespace amp
{
const juce::String tab ("214,24"), prev ("519,559"), load ("610,559"), next ("701,559"), save ("733,559");
const Area bar { 506, 546, 241, 27 }, loadFace { 535, 546, 150, 27 };
const juce::String dialogSave ("977,720");
const juce::String headView ("1159,24"), cabinetView ("1206,24"), nextCabinet ("852,324");
const Area head { 82, 111, 1086, 270 }, nameplate { 880, 137, 250, 55 };
constexpr int browserX = 300, browserY = 390;
juce::String row (int n) { return juce::String (browserX + 262) + "," + juce::String (browserY + 102 + 26 * n); }
juce::String modelButton (int model) { return juce::String (1129 + 17 * model) + ",79"; }
} // namespace amp

juce::File presetFolder()
{
    return juce::File (std::getenv ("NORVIK_APPS_DIR")).getChildFile ("Norvik/ORVO/Presets");
}

juce::File ampPresetFolder()
{
    return juce::File (std::getenv ("NORVIK_APPS_DIR")).getChildFile ("Norvik/AMP/Zuvaza");
}

/** name -> value of every row of a host state file. */
std::map<juce::String, juce::String> rowsOf (const juce::File& hostState)
{
    std::map<juce::String, juce::String> rows;
    if (auto document = stateDocument (hostState))
        for (auto* e : document->getChildWithTagNameIterator ("Parameter"))
            rows[e->getStringAttribute ("Name")] = e->getStringAttribute ("Value");
    return rows;
}

/** Every numeric row moved: a document that changes every row the plug-in
    lets change (values are clamped into their rows when read). */
std::unique_ptr<juce::XmlElement> everyRowChanged (const juce::XmlElement& document)
{
    auto changed = std::make_unique<juce::XmlElement> (document);
    for (auto* e : changed->getChildWithTagNameIterator ("Parameter"))
    {
        const auto value = e->getStringAttribute ("Value");
        if (value.containsOnly ("0123456789.-+eE") && value.isNotEmpty())
        {
            const double v = value.getDoubleValue();
            e->setAttribute ("Value", v >= 1.0 ? v - 1.0 : v + 1.0);
        }
    }
    return changed;
}

/** Where the n-th window of a title appeared, as the host printed it; empty
    when it did not. */
Area windowArea (const juce::String& output, const juce::String& title, int n = 0)
{
    for (auto& line : juce::StringArray::fromLines (output))
        if (line.startsWith ("window\t" + title + "\t") && n-- == 0)
        {
            const auto f = juce::StringArray::fromTokens (line, "\t", "");
            return { f[2].getIntValue(), f[3].getIntValue(), f[4].getIntValue(), f[5].getIntValue() };
        }
    return {};
}

/** The browser's folder tree (its rows 26 high from the window's 61st pixel,
    left edge at 11) and its folder button (at the top, right of the tree). */
namespace tree
{
juce::String row (int n) { return juce::String (at::browserX + 120) + "," + juce::String (at::browserY + 61 + 26 * n + 13); }
/** A pixel of row n that only the row's background covers. */
juce::Point<int> background (int n) { return { at::browserX + 11 + 170, at::browserY + 61 + 26 * n + 20 }; }
const Area folderButton { at::browserX + 200, at::browserY + 18, 670, 32 };
} // namespace tree

class PresetHost : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped())
            return;
        presetFolder().deleteRecursively();
        ampPresetFolder().deleteRecursively();
    }
    static juce::File file (const char* name) { return TempRoot::get().getChildFile (name); }

    /** A host state file of a fresh instance (one session per test run). */
    static juce::File freshState()
    {
        static const juce::File fresh = [] {
            const auto f = file ("fresh-document.state");
            const auto r = editor ({ "--state-out", f.getFullPathName() });
            EXPECT_EQ (r.exitCode, 0) << r.output;
            return f;
        }();
        return fresh;
    }

    /** The state document of a fresh instance. */
    static const juce::XmlElement* freshDocument()
    {
        static std::unique_ptr<juce::XmlElement> document = stateDocument (freshState());
        return document.get();
    }

    /** A preset the scan lists (its root start tag reads) but the loader
        refuses (the document breaks off). */
    static void writeBrokenPreset (const juce::String& name)
    {
        ASSERT_TRUE (presetFolder().getChildFile (name + ".orvostate")
                         .replaceWithText ("<?xml version=\"1.0\"?>\n<QNE_STATE Name=\"" + name + "\">\n<Parameter Name=\"M-Pan\" Val"));
    }

    /** Writes a whole-instrument preset (a path below the preset folder,
        without extension) that a fresh instance saved, with its own pan and
        the stored preset name given. */
    static void writePreset (const juce::String& name, int pan, const juce::String& storedName = {})
    {
        ASSERT_NE (freshDocument(), nullptr);
        juce::XmlElement document (*freshDocument());
        document.setAttribute ("Name", storedName.isNotEmpty() ? storedName : name.fromLastOccurrenceOf ("/", false, false));
        for (auto* e : document.getChildWithTagNameIterator ("Parameter"))
            if (e->getStringAttribute ("Name") == "M-Pan")
                e->setAttribute ("Value", pan);
        const auto target = presetFolder().getChildFile (name + ".orvostate");
        target.getParentDirectory().createDirectory();
        ASSERT_TRUE (document.writeTo (target));
    }
};

// Save on the header bar names the preset "Mine"; another state comes in;
// Load and a double click on "Mine" bring every row back.
TEST_F (PresetHost, ASavedPresetComesBackWholeThroughTheBrowser)
{
    // The state that replaces the preset's: made from a fresh instance's.
    const auto fresh = file ("preset-fresh.state"), other = file ("preset-other.state");
    auto first = editor ({ "--state-out", fresh.getFullPathName() });
    ASSERT_EQ (first.exitCode, 0) << first.output;
    auto freshDocument = stateDocument (fresh);
    ASSERT_NE (freshDocument, nullptr);
    ASSERT_TRUE (writeStateDocument (fresh, *everyRowChanged (*freshDocument), other));

    const auto a = file ("preset-a.state"), changed = file ("preset-changed.state"), b = file ("preset-b.state");
    auto r = editor ({ "--state-out", a.getFullPathName(), "--click", at::save, "--type", "Mine", "--click", at::dialogSave,
                       "--state-in", other.getFullPathName(), "--state-out", changed.getFullPathName(), "--click", at::load,
                       "--double-click", at::firstRow, "--state-out", b.getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_TRUE (r.output.contains ("window\tpresetSaveDialog\t540\t429\t520\t342\n")) << r.output;
    EXPECT_TRUE (r.output.contains ("window\tpresetWindow\t" + juce::String (at::browserX) + "\t" + juce::String (at::browserY)
                                    + "\t1320\t420\n"))
        << r.output;

    const auto saved = presetFolder().getChildFile ("Mine.orvostate");
    ASSERT_TRUE (saved.existsAsFile()) << r.output;
    const auto rowsA = rowsOf (a), rowsChanged = rowsOf (changed), rowsB = rowsOf (b);
    ASSERT_GT (rowsA.size(), 400u);
    int moved = 0;
    for (auto& [name, value] : rowsA)
        moved += rowsChanged.at (name) != value ? 1 : 0;
    EXPECT_GT (moved, 200) << "the other state changed most rows";
    for (auto& [name, value] : rowsA)
        EXPECT_EQ (rowsB.at (name), value) << name;

    // The file's envelope: declaration, "\r\n" lines, the metadata after the
    // state's own attributes, wrapped at 60 characters.
    const auto text = saved.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<QNE_STATE Name=")) << text.substring (0, 120);
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    auto document = juce::parseXML (text);
    ASSERT_NE (document, nullptr);
    juce::StringArray names;
    for (int i = 0; i < document->getNumAttributes(); ++i)
        names.add (document->getAttributeName (i));
    EXPECT_EQ (names, juce::StringArray ({ "Name", "Ver", "Author", "Category", "Dist", "Type", "Lib", "Rating" }));
    EXPECT_EQ (document->getStringAttribute ("Rating"), "0");
}

// From no current preset, next and previous load the presets in the
// browser's order and wrap both ways.
TEST_F (PresetHost, NextAndPreviousWalkThePresetsAndWrap)
{
    const auto fresh = file ("walk-fresh.state");
    auto first = editor ({ "--state-out", fresh.getFullPathName() });
    ASSERT_EQ (first.exitCode, 0) << first.output;
    auto base = stateDocument (fresh);
    ASSERT_NE (base, nullptr);
    // Each preset sets the pan its own way.
    const std::pair<const char*, int> presets[] = { { "1x", -10 }, { "Ab", -20 }, { "b", -30 }, { "_z", -40 }, { "Rock/Live/a", -50 } };
    for (auto [name, pan] : presets)
    {
        juce::XmlElement document (*base);
        for (auto* e : document.getChildWithTagNameIterator ("Parameter"))
            if (e->getStringAttribute ("Name") == "M-Pan")
                e->setAttribute ("Value", pan);
        auto target = presetFolder().getChildFile (juce::String (name) + ".orvostate");
        target.getParentDirectory().createDirectory();
        ASSERT_TRUE (document.writeTo (target));
    }

    juce::StringArray actions;
    juce::Array<juce::File> states;
    const juce::String steps[] = { at::next, at::next, at::next, at::next, at::next, at::next, at::prev, at::prev };
    for (auto& step : steps)
    {
        states.add (file (("walk-" + juce::String (states.size()) + ".state").toRawUTF8()));
        actions.addArray ({ "--click", step, "--state-out", states.getLast().getFullPathName() });
    }
    auto r = editor (actions);
    ASSERT_EQ (r.exitCode, 0) << r.output;
    const double expected[] = { -10, -20, -30, -40, -50, -10, -50, -40 };
    for (int i = 0; i < states.size(); ++i)
        EXPECT_EQ (storedRow (states[i], "M-Pan"), expected[i]) << "step " << i;
}
// On a disk that takes only part of the new file, Save over an existing
// preset says so in a message and keeps the old file as it was, with no
// temporary file beside it.
TEST_F (PresetHost, ASaveTheDiskCannotHoldKeepsTheOldPresetAndSaysSo)
{
    const auto old = presetFolder().getChildFile ("Mine.orvostate");
    ASSERT_TRUE (old.getParentDirectory().createDirectory());
    const juce::String oldText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<QNE_STATE Name=\"Mine\" Rating=\"2\"/>\r\n");
    ASSERT_TRUE (old.replaceWithText (oldText));
    const auto refused = file ("preset-cut-refused.png");
    // The new preset is some 40 kB: the limit lets 4 kB of it reach the disk.
    auto r = editor ({ "--file-size-limit", "4096", "--click", at::save, "--type", "Mine", "--click", at::dialogSave,
                       "--pause", "300", "--key", "Return", "--pause", "500", "--file-size-limit", "0", "--shot-screen",
                       refused.getFullPathName(), "--key", "Return", "--pause", "200" });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    // The question whether to replace the file, then the refusal.
    EXPECT_EQ (occurrences (r.output, "window\tWarning\t"), 2) << r.output;
    EXPECT_EQ (old.loadFileAsString(), oldText);
    EXPECT_EQ (old.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1)
        << "a temporary file was left behind";
}

// The amplifier page's bar: two presets saved with different heads, Next
// walks them and wraps, and the browser lists them and loads one back by a
// double click. The bar shows the current preset's name.
TEST_F (PresetHost, TheAmplifierBarSavesStepsAndBrowsesAmplifierPresets)
{
    const auto page = file ("amp-bar-page.png"), named = file ("amp-bar-named.png"), browser = file ("amp-bar-browser.png");
    const auto first = file ("amp-bar-1.state"), second = file ("amp-bar-2.state"), third = file ("amp-bar-3.state"),
               loaded = file ("amp-bar-loaded.state");
    auto r = editor ({ "--click", amp::tab, "--shot", page.getFullPathName(),
                       // "Clean" with the first head, "Lead" with the fourth.
                       "--click", amp::save, "--type", "Clean", "--click", amp::dialogSave, "--click", amp::modelButton (3),
                       "--click", amp::save, "--type", "Lead", "--click", amp::dialogSave, "--shot", named.getFullPathName(),
                       // From "Lead": Next wraps to "Clean", then "Lead", and Prev goes back.
                       "--click", amp::next, "--state-out", first.getFullPathName(), "--click", amp::next, "--state-out",
                       second.getFullPathName(), "--click", amp::prev, "--state-out", third.getFullPathName(),
                       // Another head, then "Lead" from the browser's second row.
                       "--click", amp::modelButton (5), "--click", amp::load, "--shot-screen", browser.getFullPathName(),
                       "--double-click", amp::row (1), "--state-out", loaded.getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_TRUE (r.output.contains ("window\tpresetSaveDialog\t540\t442\t520\t316\n")) << r.output;
    EXPECT_TRUE (r.output.contains ("window\tpresetWindow\t" + juce::String (amp::browserX) + "\t" + juce::String (amp::browserY)
                                    + "\t1000\t420\n"))
        << r.output;

    for (auto* name : { "Clean.gamp", "Lead.gamp" })
    {
        auto document = juce::parseXML (ampPresetFolder().getChildFile (name));
        ASSERT_NE (document, nullptr) << name << "\n" << r.output;
        EXPECT_EQ (document->getTagName(), "amp");
        EXPECT_GT (document->getNumChildElements(), 100) << name;
    }
    EXPECT_EQ (storedText (first, "AMP-Type-Index"), "57 Tweed");
    EXPECT_EQ (storedText (second, "AMP-Type-Index"), "Lead 800");
    EXPECT_EQ (storedText (third, "AMP-Type-Index"), "57 Tweed");
    EXPECT_EQ (storedText (loaded, "AMP-Type-Index"), "Lead 800");

    // The bar is on the page, and its face shows the saved name.
    const auto before = load (page), after = load (named), screen = load (browser);
    ASSERT_TRUE (before.isValid() && after.isValid() && screen.isValid()) << r.output;
    EXPECT_GE (colours (before, amp::bar), 8);
    EXPECT_GT (differingPixels (before, after, amp::loadFace), 50);
    // The browser window lists both presets in rows of their own.
    const Area rows { amp::browserX + 210, amp::browserY + 90, 300, 52 };
    EXPECT_GE (colours (screen, rows), 3);
}

// An amplifier preset loaded from the page's bar puts its head up at once (no
// slide from the head before it) and keeps the cabinet it was saved with,
// not the one the head would bring along.
TEST_F (PresetHost, AnAmplifierPresetShowsItsHeadAtOnceAndKeepsItsCabinet)
{
    const auto jazzShot = file ("amp-jazz.png"), loadedShot = file ("amp-jazz-loaded.png");
    const auto jazz = file ("amp-jazz.state"), saved = file ("amp-jazz-saved.state"), other = file ("amp-other.state"),
               loaded = file ("amp-jazz-loaded.state");
    auto r = editor ({ "--click", amp::tab, "--click", amp::modelButton (2), "--pause", "1500", "--shot", jazzShot.getFullPathName(),
                       "--state-out", jazz.getFullPathName(),
                       // Another cabinet under the same head, then saved.
                       "--click", amp::cabinetView, "--click", amp::nextCabinet, "--click", amp::headView, "--click", amp::save,
                       "--type", "Jazz", "--click", amp::dialogSave, "--state-out", saved.getFullPathName(),
                       // Another head (its slide over), then the preset from the browser.
                       "--click", amp::modelButton (5), "--pause", "1500", "--state-out", other.getFullPathName(), "--click",
                       amp::load, "--double-click", amp::row (0), "--shot", loadedShot.getFullPathName(), "--state-out",
                       loaded.getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;

    const juce::String model ("AMP-Type-Index"), cabinet ("AMP-Cabinet Type Index");
    EXPECT_EQ (storedText (jazz, model), "Jazz 120");
    EXPECT_NE (storedText (saved, cabinet), storedText (jazz, cabinet)) << "the next cabinet was not taken";
    EXPECT_NE (storedText (other, model), "Jazz 120");
    EXPECT_EQ (storedText (loaded, model), "Jazz 120");
    EXPECT_EQ (storedText (loaded, cabinet), storedText (saved, cabinet));

    const auto before = load (jazzShot), after = load (loadedShot);
    ASSERT_TRUE (before.isValid() && after.isValid()) << r.output;
    EXPECT_GE (colours (before, amp::nameplate), 8) << "no head name where the page shows it";
    // The head above the browser window, which stays open.
    EXPECT_LE (differingPixels (before, after, amp::head), 200) << "the head is not up at once";
}
// The folder tree follows clicks: a folder row lists that folder's presets
// (a double click on the first row loads it), the root row lists the root
// again, and a browser opened on a preset of a sub-folder shows that folder
// open and selected.
TEST_F (PresetHost, FolderRowsListTheirFoldersWhenClicked)
{
    writePreset ("A", -10);
    writePreset ("Rock/B", -20);
    writePreset ("Rock/Live/C", -30);
    const auto rock = file ("tree-rock.state"), live = file ("tree-live.state"), root = file ("tree-root.state");
    const auto rockShot = file ("tree-rock.png"), liveShot = file ("tree-live.png"), reopened = file ("tree-reopened.png");
    // Rows: 0 the root, 1 Rock, and once Rock is open 2 Live.
    auto r = editor ({ "--click", at::load, "--click", tree::row (1), "--shot-screen", rockShot.getFullPathName(),
                       "--double-click", at::firstRow, "--state-out", rock.getFullPathName(),
                       "--double-click", tree::row (1), "--click", tree::row (2), "--shot-screen", liveShot.getFullPathName(),
                       "--double-click", at::firstRow, "--state-out", live.getFullPathName(),
                       // Opened again on C: Live is shown and selected.
                       "--click", at::load, "--shot-screen", reopened.getFullPathName(),
                       "--click", tree::row (0), "--double-click", at::firstRow, "--state-out", root.getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_EQ (storedRow (rock, "M-Pan"), -20) << "Rock's first preset";
    EXPECT_EQ (storedRow (live, "M-Pan"), -30) << "Live's first preset";
    EXPECT_EQ (storedRow (root, "M-Pan"), -10) << "the root's first preset";

    const juce::Colour selected (0xffa2e2f6), plain (0xffffffff);
    const auto shotRock = load (rockShot), shotLive = load (liveShot), shotReopened = load (reopened);
    ASSERT_TRUE (shotRock.isValid() && shotLive.isValid() && shotReopened.isValid()) << r.output;
    auto at = [] (const juce::Image& image, juce::Point<int> p) { return image.getPixelAt (p.x, p.y); };
    EXPECT_EQ (at (shotRock, tree::background (1)), selected);
    EXPECT_EQ (at (shotRock, tree::background (0)), plain);
    EXPECT_EQ (at (shotLive, tree::background (2)), selected);
    EXPECT_EQ (at (shotLive, tree::background (1)), plain);
    EXPECT_EQ (at (shotReopened, tree::background (2)), selected) << "the current preset's folder";
}
// A fresh install starts on "Default", whatever the stored name inside it
// (the set-up tool saves a fresh instance's state, which names "Preset"): the
// bar reads "Default" and the browser marks its row, start after start.
TEST_F (PresetHost, EveryStartBeginsOnTheDefaultPreset)
{
    writePreset ("Default", 0, "Preset");
    writePreset ("Other", -10);
    // The bar and the row as they look once Default was loaded from the browser.
    const auto reference = file ("start-reference.png");
    auto r = editor ({ "--click", at::load, "--double-click", at::firstRow, "--shot-screen", reference.getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    const auto expected = load (reference);
    ASSERT_TRUE (expected.isValid()) << r.output;
    // The bar's face inside its frame: the frame lights while the pointer
    // passes over it, which a loaded machine may still show in the shot.
    const Area barFace { 536, 14, 144, 20 }, firstRow { at::browserX + 205, at::browserY + 92, 500, 20 };

    for (int start = 0; start < 20; ++start)
    {
        const auto shot = file (("start-" + juce::String (start) + ".png").toRawUTF8());
        r = editor ({ "--click", at::load, "--shot-screen", shot.getFullPathName() });
        ASSERT_EQ (r.exitCode, 0) << r.output;
        const auto seen = load (shot);
        ASSERT_TRUE (seen.isValid()) << r.output;
        EXPECT_EQ (differingPixels (seen, expected, barFace), 0) << "start " << start << ": the bar does not read Default";
        EXPECT_EQ (differingPixels (seen, expected, firstRow), 0) << "start " << start << ": the Default row is not marked";
    }
}

// A preset saved under a name stores that name, not the current preset's.
TEST_F (PresetHost, ASavedPresetStoresItsOwnName)
{
    writePreset ("Default", 0, "Preset");
    auto r = editor ({ "--click", at::save, "--type", "Mine", "--click", at::dialogSave });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    auto document = juce::parseXML (presetFolder().getChildFile ("Mine.orvostate"));
    ASSERT_NE (document, nullptr) << r.output;
    EXPECT_EQ (document->getStringAttribute ("Name"), "Mine");
}
// A preset the loader refused stays refused when the browser scans again:
// Next passes over it instead of trying it again and warning again.
TEST_F (PresetHost, ARefusedPresetStaysRefusedAfterARescan)
{
    writePreset ("A", -10);
    writeBrokenPreset ("Bad");
    writePreset ("C", -30);
    const auto afterRescan = file ("refused-next.state");
    auto r = editor ({ "--click", at::next, "--click", at::next, "--key", "Return", "--click", at::load, "--click", at::next,
                       "--state-out", afterRescan.getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_EQ (occurrences (r.output, "window\tWarning\t"), 1) << r.output;
    EXPECT_EQ (storedRow (afterRescan, "M-Pan"), -30) << "Next from A passes over Bad to C";
}

// After a host restores a project whose preset folder is another existing
// folder, the browser's folder button names that folder, as a new window of
// the plug-in does.
TEST_F (PresetHost, TheFolderButtonFollowsARestoredPresetFolder)
{
    const auto elsewhere = TempRoot::get().getChildFile ("Elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    ASSERT_NE (freshDocument(), nullptr);
    juce::XmlElement document (*freshDocument());
    if (auto* old = document.getChildByName ("PresetDirectory"))
        document.removeChildElement (old, true);
    document.createNewChildElement ("PresetDirectory")->setAttribute ("PresetDir", elsewhere.getFullPathName());
    const auto restored = file ("elsewhere.state");
    ASSERT_TRUE (writeStateDocument (freshState(), document, restored));

    const auto sameWindow = file ("elsewhere-same.png"), newWindow = file ("elsewhere-new.png");
    auto r = editor ({ "--state-in", restored.getFullPathName(), "--click", at::load, "--shot-screen", sameWindow.getFullPathName(),
                       "--cycles", "1", "--click", at::load, "--shot-screen", newWindow.getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    const auto a = load (sameWindow), b = load (newWindow);
    ASSERT_TRUE (a.isValid() && b.isValid()) << r.output;
    EXPECT_EQ (differingPixels (a, b, tree::folderButton), 0);
}

// The replace question asks "Yes" or "No" without an icon: its first button
// reads otherwise than a warning's "OK", and its corner shows only the band.
TEST_F (PresetHost, TheReplaceQuestionAsksYesOrNoWithoutAnIcon)
{
    writePreset ("Default", 0, "Preset");
    writeBrokenPreset ("Bad");
    const auto warning = file ("question-warning.png"), question = file ("question-replace.png");
    // From Default, Next wraps to Bad, which is refused with a warning; then
    // Default is saved over itself.
    auto r = editor ({ "--click", at::next, "--shot-screen", warning.getFullPathName(), "--key", "Return", "--click", at::save,
                       "--type", "Default", "--click", at::dialogSave, "--shot-screen", question.getFullPathName(), "--key",
                       "Return" });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    const auto w = load (warning), q = load (question);
    ASSERT_TRUE (w.isValid() && q.isValid()) << r.output;
    const auto warningBox = windowArea (r.output, "Warning", 0), questionBox = windowArea (r.output, "Warning", 1);
    ASSERT_EQ (warningBox.getWidth(), 460) << r.output;
    ASSERT_EQ (questionBox.getWidth(), 460) << r.output;
    const int boxX = questionBox.getX(), boxY = questionBox.getY();
    const Area warningOkFace { warningBox.getX() + 350, warningBox.getY() + 138, 90, 20 },
        questionFirst { boxX + 250, boxY + 138, 90, 20 };
    int differing = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 90; ++x)
            differing += w.getPixelAt (warningOkFace.getX() + x, warningOkFace.getY() + y)
                                 != q.getPixelAt (questionFirst.getX() + x, questionFirst.getY() + y)
                             ? 1
                             : 0;
    EXPECT_GT (differing, 20) << "the first button reads OK";
    const Area iconCorner { boxX + 21, boxY + 21, 27, 27 }, bandBeside { boxX + 61, boxY + 21, 27, 27 };
    int icon = 0;
    for (int y = 0; y < 27; ++y)
        for (int x = 0; x < 27; ++x)
            icon += q.getPixelAt (iconCorner.getX() + x, iconCorner.getY() + y) != q.getPixelAt (bandBeside.getX() + x, bandBeside.getY() + y)
                        ? 1
                        : 0;
    EXPECT_EQ (icon, 0) << "an icon in the question's corner";
    EXPECT_GT (colours (w, iconCorner.withPosition (warningBox.getPosition() + juce::Point<int> (21, 21))), 3)
        << "the warning keeps its icon";
}
} // namespace presethost
