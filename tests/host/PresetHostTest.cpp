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
} // namespace presethost
