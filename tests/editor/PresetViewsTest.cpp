#include "FXPresetContent.h"
#include "FXPresetSaveDialog.h"
#include "GlobalPresetContent.h"
#include "GlobalPresetSaveDialog.h"
#include "LocalParameters.h"
#include "PresetComponent.h"
#include "PresetTreeItem.h"
#include "QNChordFileWindowsV1.h"
#include "QNSEQPatternWindowsV1.h"
#include "QNPresetWriter.h"
#include "QNParam.h"
#include "QNStarsV1.h"
#include "SamplesComponent.h"
#include "TreeItemComponent.h"
#include "support/PresetTreeTest.h"
#include "TempRoot.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

// The preset views over trees made on disk, in this process: the browser
// lists (columns, filters, sorting, ratings, refills on the manager's
// messages), the folder tree, the save dialogs' checks and writes, and the
// bars.

namespace presetviews
{
using namespace presettrees;

class PresetViews : public TreeTest
{
protected:
    /** Points a manager of the list at the tree, as the folder chooser does. */
    QNPresetManager& use (QNGParameterList& list, PresetType kind)
    {
        auto& m = *list.files().getPresetManager (kind);
        m.fillTreeNode (m.root, tree.getFullPathName(), false);
        m.refreshPresetList();
        return m;
    }

    static juce::StringArray names (const PresetContent& panel)
    {
        juce::StringArray n;
        for (auto& p : panel.shownPresets)
            n.add (p.name);
        return n;
    }
};

// The global list: its columns' widths, filters, search and sorting.
TEST_F (PresetViews, GlobalListColumnsFiltersSearchAndSorting)
{
    const juce::int64 y2023 = 1700000000, y2024 = 1710000000;
    write (tree, "Zed.orvostate", "QNE_STATE", "Type=\"lead\" Dist=\"METAL\" Category=\"Rock\" Lib=\"Bridge\" Rating=\"2\"", {}, y2023);
    write (tree, "alpha.orvostate", "QNE_STATE", "Type=\"Rhythm\" Dist=\"Clean\" Category=\"Pop\" Rating=\"0\"", {}, y2024);
    write (tree, "Beta.orvostate", "QNE_STATE", "Type=\"Lead\" Dist=\"Clean\" Category=\"Jazz\" Author=\"pop star\" Rating=\"5\"", {}, y2024 + 60);
    write (tree, "Rock/deep.orvostate", "QNE_STATE", "Type=\"Lead\" Dist=\"Metal\" Category=\"Pop\"", {}, y2023 + 60);
    QNGParameterList list (nullptr, nullptr, nullptr);
    auto& manager = use (list, presetGlobal);
    GlobalPresetContent panel (nullptr, &list, presetGlobal, manager);

    EXPECT_EQ (panel.getWidth(), 1320);
    EXPECT_EQ (panel.table->getWidth(), 1107);
    std::vector<int> widths;
    for (int id = 1; id <= 8; ++id)
        widths.push_back (panel.table->getHeader().getColumnWidth (id));
    EXPECT_EQ (widths, (std::vector<int> { 199, 166, 166, 121, 121, 110, 110, 110 }));
    EXPECT_EQ (panel.getRatingColumnID(), 8);
    EXPECT_EQ (panel.libBox->getItemText (1), "Bridge");
    EXPECT_EQ (panel.libBox->getItemText (2), "Neck");

    // Filled at once from the root folder, in the manager's order.
    EXPECT_EQ (names (panel), texts ({ "alpha", "Beta", "Zed" }));
    EXPECT_EQ (panel.getColumnString (2, 2), "11/14/2023 22:13");
    EXPECT_EQ (panel.getColumnString (3, 1), "");

    struct Case
    {
        const char* search;
        int type, dist; // item ids, 1 = All
        juce::StringArray shown;
    } cases[] = {
        { "", 1, 1, texts ({ "alpha", "Beta", "Zed" }) },
        { "*", 1, 1, texts ({ "alpha", "Beta", "Zed", "deep" }) },
        { "pop", 1, 1, texts ({ "alpha", "Beta", "deep" }) },
        { "2023", 1, 1, texts ({ "Zed", "deep" }) },
        { "*", 2, 5, texts ({ "Zed", "deep" }) },
        { "", 2, 1, texts ({ "Beta", "Zed" }) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.search);
        panel.typeBox->setSelectedId (c.type, juce::dontSendNotification);
        panel.distBox->setSelectedId (c.dist, juce::dontSendNotification);
        panel.searchLabel->setText (c.search, juce::dontSendNotification);
        panel.doFiltering();
        EXPECT_EQ (names (panel), c.shown);
    }

    // Sorting: case-sensitive names, newest first, unrated first; stable.
    panel.typeBox->setSelectedId (1, juce::dontSendNotification);
    panel.distBox->setSelectedId (1, juce::dontSendNotification);
    panel.searchLabel->setText ("", juce::dontSendNotification);
    panel.doFiltering();
    panel.sortOrderChanged (1, true);
    EXPECT_EQ (names (panel), texts ({ "Beta", "Zed", "alpha" }));
    panel.sortOrderChanged (2, false);
    EXPECT_EQ (names (panel), texts ({ "Beta", "alpha", "Zed" }));
    panel.sortOrderChanged (8, true);
    EXPECT_EQ (names (panel), texts ({ "alpha", "Zed", "Beta" }));
}

// The chord bank and strum pattern lists: each column sorts by its own field
// (keys ignoring case, tempi as numbers) and shows it as text.
TEST_F (PresetViews, ChordAndPatternListsSortAndShowTheirColumns)
{
    QNGParameterList list (nullptr, nullptr, nullptr);
    ChordPresetContent chords (nullptr, &list, use (list, presetChordBank), {});
    PatternPresetContent patterns (nullptr, &list, use (list, presetPattern));
    EXPECT_EQ (chords.getRatingColumnID(), 4);
    EXPECT_EQ (patterns.getRatingColumnID(), 4);

    PresetInfo a, b;
    a.key = "a";
    b.key = "A";
    a.tempo = 90;
    b.tempo = 120;
    a.rating = 3.0f;
    struct Case
    {
        PresetContent* content;
        int column;
        bool forwards, aFirst, bFirst;
    } cases[] = {
        { &chords, 5, true, false, false },  // "a" and "A" are one key
        { &patterns, 7, true, true, false }, // 90 before 120
        { &patterns, 7, false, false, true },
        { &chords, 4, true, false, true },   // unrated first
        { &chords, 0, true, false, false },  // no sort column
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.column);
        c.content->sortColumnId = c.column;
        c.content->sortForwards = c.forwards;
        EXPECT_EQ (c.content->sortPresetFiles (a, b), c.aFirst);
        EXPECT_EQ (c.content->sortPresetFiles (b, a), c.bFirst);
    }

    patterns.shownPresets = { a };
    EXPECT_EQ (patterns.getColumnString (0, 7), "90");
    EXPECT_EQ (patterns.getColumnString (0, 4), "");
    EXPECT_EQ (patterns.getColumnString (0, 9), "");
    EXPECT_EQ (patterns.getColumnString (1, 7), "");
}

// The effect list: its picture and size, the tree's edge kept within bounds,
// and what its rows do: ratings into the file, loads, damaged rows.
TEST_F (PresetViews, EffectListEdgeRatingsAndLoads)
{
    QNGParameterList list (nullptr, nullptr, nullptr);
    write (tree, "Good.gamp", "amp", "Rating=\"7\"",
           "<Parameter Name=\"" + list.getParam (QNGRow::ampTypeIndex)->name + "\" Value=\""
               + list.convertParameterToString (QNGRow::ampTypeIndex, 2.0f) + "\"/>");
    write (tree, "Bad.gamp", "Compressor");
    auto& manager = use (list, presetAmp);
    uitest::ScriptedPrompt prompt;
    struct Window : juce::Component, juce::ChangeBroadcaster {} parent;
    FXPresetContent panel (&parent, &list, presetAmp, manager);
    EXPECT_EQ (panel.getBounds().getWidth(), 820);
    panel.doFiltering();
    ASSERT_EQ (names (panel), texts ({ "Bad", "Good" }));

    // Stars: a rating of 7 shows 5; a change is written into the file.
    std::unique_ptr<juce::Component> cell (panel.refreshComponentForCell (1, 4, false, nullptr));
    auto* stars = dynamic_cast<QNStarsV1*> (cell.get());
    ASSERT_NE (stars, nullptr);
    EXPECT_EQ (stars->rating, 5);
    EXPECT_EQ (panel.refreshComponentForCell (1, 3, false, nullptr), nullptr);
    stars->rating = 4;
    panel.changeListenerCallback (stars);
    EXPECT_TRUE (tree.getChildFile ("Good.gamp").loadFileAsString().contains ("Rating=\"4\""));
    EXPECT_TRUE (tree.getChildFile ("Good.gamp").loadFileAsString().contains ("<Parameter"));

    // A damaged row is greyed with its reason, and refused with it.
    EXPECT_TRUE (panel.getCellTooltip (0, 1).contains ("amp"));
    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } windowMessages;
    parent.addChangeListener (&windowMessages);
    const auto before = list.saveState()->toString();
    panel.onRowDoubleClicked (0);
    ASSERT_EQ (prompt.messages.size(), 1);
    EXPECT_TRUE (prompt.messages[0].contains ("Bad")) << prompt.messages[0];
    EXPECT_EQ (list.saveState()->toString(), before);
    panel.onRowDoubleClicked (1);
    panel.onRowDoubleClicked (7);
    uitest::drain();
    EXPECT_EQ (windowMessages.count, 1) << "posted after each load, coalesced";
    EXPECT_EQ (manager.current.name, "Good");
    EXPECT_EQ (list.getParameter (QNGRow::ampTypeIndex), 2.0f);
    parent.removeChangeListener (&windowMessages);

    // The edge: between 190 and half the panel, never below 190.
    panel.setSize (1000, 420);
    for (auto [asked, kept] : { std::pair { 600, 490 }, std::pair { 100, 190 }, std::pair { 300, 300 } })
    {
        panel.tree.setSize (asked, panel.tree.getHeight());
        EXPECT_EQ (panel.treeWidth, kept) << asked;
        EXPECT_EQ (panel.table->getX(), panel.tree.getX() + kept + 1);
    }
    panel.setSize (300, 420);
    panel.tree.setSize (250, panel.tree.getHeight());
    EXPECT_EQ (panel.treeWidth, 190);
}

// The list follows the manager's messages: what each one refills.
TEST_F (PresetViews, ListsRefillOnTheManagersMessages)
{
    write (tree, "a.gamp", "amp");
    write (tree, "b.gamp", "amp");
    write (tree, "Sub/c.gamp", "amp");
    QNGParameterList list (nullptr, nullptr, nullptr);
    auto& manager = use (list, presetAmp);
    FXPresetContent panel (nullptr, &list, presetAmp, manager);
    panel.doFiltering();

    // A file added while searching refills from everything.
    panel.searchLabel->setText ("*", juce::dontSendNotification);
    write (tree, "Sub/d.gamp", "amp");
    manager.fileCreated (tree.getChildFile ("Sub/d.gamp"));
    uitest::drain();
    EXPECT_EQ (names (panel), texts ({ "a", "b", "c", "d" }));
    // A file of the shown folder written again: that folder only, search or not.
    manager.fileCreated (tree.getChildFile ("b.gamp"));
    uitest::drain();
    EXPECT_EQ (names (panel), texts ({ "a", "b" }));
    // A move while searching changes nothing.
    panel.shownPresets.clear();
    manager.moveFiles ({ at ("Sub/d.gamp") }, tree.getFullPathName(), false);
    uitest::drain();
    EXPECT_TRUE (panel.shownPresets.empty());

    // "0" in another folder selects that folder (and refills); in the shown
    // folder, the first row of the name.
    panel.searchLabel->setText ("", juce::dontSendNotification);
    panel.doFiltering();
    manager.usePreset (at ("Sub/c.gamp"), true);
    uitest::drain();
    EXPECT_EQ (panel.tree.currentFolder, at ("Sub"));
    EXPECT_EQ (names (panel), texts ({ "c" }));
    EXPECT_TRUE (panel.table->isRowSelected (0));
}

// The folder tree: rows, clicks, closing, update and drops.
TEST_F (PresetViews, FolderTreeRowsClicksAndDrops)
{
    write (tree, "a.gamp", "amp");
    write (tree, "Rock/Live/b.gamp", "amp");
    QNGParameterList list (nullptr, nullptr, nullptr);
    auto& manager = use (list, presetAmp);
    PresetTreeComponent folders (manager);
    folders.setSize (190, 300);
    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } messages;
    folders.addChangeListener (&messages);

    auto* root = folders.getRootPresetItem();
    ASSERT_EQ (root->getNumSubItems(), 1);
    auto* rock = dynamic_cast<PresetTreeItem*> (root->getSubItem (0));
    EXPECT_TRUE (rock->hasSubFolders);
    EXPECT_EQ (rock->getNumSubItems(), 0) << "built when it opens";
    rock->setOpen (true);
    auto* live = folders.findTreeItem (root, "ROCK/live");
    ASSERT_NE (live, nullptr);
    EXPECT_FALSE (live->hasSubFolders);

    // A click: the change message, again for the current folder; selecting
    // the selected folder sends nothing.
    folders.itemClicked (live);
    folders.itemClicked (live);
    uitest::drain();
    EXPECT_EQ (messages.count, 1) << "coalesced";
    live->setSelected (true, true);
    messages.count = 0;
    folders.selectFolder (at ("Rock/Live"));
    uitest::drain();
    EXPECT_EQ (messages.count, 0);

    // Closing a folder that holds the selection selects it; the shown folder stays.
    rock->setOpen (false);
    EXPECT_TRUE (rock->isSelected());
    EXPECT_EQ (folders.currentFolder, at ("Rock/Live"));

    // update (true) with nothing selected and no current preset: no folder.
    folders.getRootPresetItem()->setSelected (false, true);
    folders.update (true);
    EXPECT_EQ (folders.currentFolder, "");

    // Drops: a preset of the kind (with another file) is taken, a text file
    // or a folder alone is not; below the last row means the root.
    const auto desk = TempRoot::get().getChildFile ("desk");
    const auto preset = write (desk, "new.gamp", "amp");
    const auto text = write (desk, "read.me", "x");
    folders.update (false);
    auto* rootItem = folders.getRootPresetItem();
    EXPECT_FALSE (rootItem->isInterestedInFileDrag ({ text.getFullPathName() }));
    EXPECT_FALSE (rootItem->isInterestedInFileDrag ({ desk.getFullPathName() }));
    EXPECT_FALSE (rootItem->isInterestedInFileDrag ({}));
    EXPECT_TRUE (rootItem->isInterestedInFileDrag ({ text.getFullPathName(), preset.getFullPathName() }));
    uitest::ScriptedPrompt prompt;
    folders.filesDropped ({ text.getFullPathName(), preset.getFullPathName() }, 5, 290);
    EXPECT_TRUE (tree.getChildFile ("new.gamp").existsAsFile());
    EXPECT_TRUE (text.existsAsFile());

    // A file of the same name: asked first; "No" leaves it, "Yes" replaces it.
    const auto again = write (desk, "new.gamp", "amp", "Author=\"Second\"");
    prompt.nextAnswer = 0;
    folders.filesDropped ({ again.getFullPathName() }, 5, 290);
    EXPECT_TRUE (again.existsAsFile());
    EXPECT_EQ (prompt.messages.size(), 2) << prompt.messages.joinIntoString ("\n");
    prompt.nextAnswer = 1;
    folders.filesDropped ({ again.getFullPathName() }, 5, 290);
    EXPECT_FALSE (again.existsAsFile());
    EXPECT_TRUE (tree.getChildFile ("new.gamp").loadFileAsString().contains ("Second"));
    folders.removeChangeListener (&messages);
}

// The save dialogs: the checks of Save, what they write, the question
// before a replace, and what they tell when they refuse.
TEST_F (PresetViews, SaveDialogsCheckAskAndWrite)
{
    write (tree, "Old.fxcompstate", "Compressor", "Rating=\"3\"");
    tree.getChildFile ("Folder.fxcompstate").createDirectory();
    write (tree, "Other.fxcompstate", "EQ");
    QNGParameterList list (nullptr, nullptr, nullptr);
    auto& manager = use (list, presetCompressor);
    uitest::ScriptedPrompt prompt;
    FXPresetSaveDialog dialog (nullptr, &list, presetCompressor);
    EXPECT_EQ (dialog.getWidth(), 520);
    EXPECT_EQ (dialog.getHeight(), 316);
    EXPECT_EQ (dialog.folder, tree.getFullPathName()) << "the default current preset lay in the old root";
    EXPECT_EQ (dialog.nameLabel->getText(), "Preset");

    struct Case
    {
        const char* name;
        const char* message; // null: saved
    } cases[] = {
        { "", "Name cannot be empty." },
        { "a.b", "Name cannot contain /\\:*.?\"<>|" },
        { "../x", "Name cannot contain /\\:*.?\"<>|" },
        { "tab\tname", "Name cannot contain control characters." },
        { "Folder", "not a preset file" },
        { "Other", "not a FX-Comp preset" },
        { "   ", nullptr },
        { "New", nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        prompt.messages.clear();
        dialog.setVisible (true);
        dialog.nameLabel->setText (c.name, juce::dontSendNotification);
        dialog.buttonClicked (dialog.saveButton.get());
        if (c.message == nullptr)
        {
            EXPECT_TRUE (prompt.messages.isEmpty()) << prompt.messages.joinIntoString ("\n");
            EXPECT_TRUE (tree.getChildFile (juce::String (c.name) + ".fxcompstate").existsAsFile());
            EXPECT_FALSE (dialog.isVisible());
        }
        else
        {
            ASSERT_EQ (prompt.messages.size(), 1);
            EXPECT_TRUE (prompt.messages[0].contains (c.message)) << prompt.messages[0];
            EXPECT_TRUE (dialog.isVisible());
        }
    }
    EXPECT_TRUE (tree.getChildFile ("Folder.fxcompstate").isDirectory());
    EXPECT_TRUE (tree.getChildFile ("Other.fxcompstate").loadFileAsString().contains ("<EQ"));
    EXPECT_EQ (manager.current.name, "New");
    EXPECT_TRUE (tree.getChildFile ("New.fxcompstate").loadFileAsString().contains ("Category=\"Rock\"")) << "none chosen";

    // Replacing: asked; "No" keeps the file, "Yes" replaces it keeping its rating.
    const auto old = tree.getChildFile ("Old.fxcompstate");
    const auto oldText = old.loadFileAsString();
    dialog.nameLabel->setText ("Old", juce::dontSendNotification);
    prompt.nextAnswer = 0;
    dialog.buttonClicked (dialog.saveButton.get());
    EXPECT_EQ (old.loadFileAsString(), oldText);
    prompt.nextAnswer = 1;
    dialog.buttonClicked (dialog.saveButton.get());
    EXPECT_TRUE (old.loadFileAsString().contains ("<Parameter"));
    EXPECT_TRUE (old.loadFileAsString().contains ("Rating=\"3\""));

    // Browse: a target outside the preset folder is refused at Save.
    prompt.fileAnswers = { TempRoot::get().getChildFile ("elsewhere/Out.fxcompstate") };
    TempRoot::get().getChildFile ("elsewhere").createDirectory();
    dialog.buttonClicked (dialog.browseButton.get());
    EXPECT_EQ (dialog.nameLabel->getText(), "Out");
    prompt.messages.clear();
    dialog.buttonClicked (dialog.saveButton.get());
    ASSERT_EQ (prompt.messages.size(), 1);
    EXPECT_TRUE (prompt.messages[0].contains ("inside the preset folder")) << prompt.messages[0];
    EXPECT_FALSE (TempRoot::get().getChildFile ("elsewhere/Out.fxcompstate").exists());
    ASSERT_EQ (prompt.fileRequests.size(), 1u);
    EXPECT_EQ (prompt.fileRequests[0].patterns, "*.fxcompstate");

    // The whole-instrument dialog: its boxes start at the current preset's
    // values when they match exactly.
    auto& globals = use (list, presetGlobal);
    globals.current.dist = "metal";
    globals.current.type = "Strum";
    GlobalPresetSaveDialog global (nullptr, &list, nullptr);
    EXPECT_EQ (global.getHeight(), 342);
    EXPECT_EQ (global.distBox->getSelectedId(), 0);
    EXPECT_EQ (global.typeBox->getText(), "Strum");
    EXPECT_EQ (GlobalPresetSaveDialog::libraryOf ("ORVONk"), "Neck");
}

// The bars: sizes, previous and next through the manager, the name
// following the current preset, one save dialog at a time.
TEST_F (PresetViews, BarsStepLoadAndFollowTheCurrentPreset)
{
    QNGParameterList list (nullptr, nullptr, nullptr);
    for (auto [name, pan] : { std::pair { "1x", -10.0f }, std::pair { "Ab", -20.0f }, std::pair { "b", -30.0f } })
    {
        list.setParameter (QNGRow::mPan, pan);
        list.saveState()->writeTo (tree.getChildFile (juce::String (name) + ".orvostate"));
    }
    tree.getChildFile ("Ab.orvostate").replaceWithText ("<QNE_STATE><!DOCTYPE x [<!ENTITY e \"e\">]></QNE_STATE>");
    auto& manager = use (list, presetGlobal);
    uitest::ScriptedPrompt prompt;
    PresetComponent bar (&list, presetGlobal, nullptr);
    bar.resized();
    EXPECT_EQ (bar.loadButton->getWidth(), 150);
    EXPECT_EQ (bar.saveButton->getRight(), PresetComponentBase::darkWidth);
    EXPECT_EQ (bar.prevButton->getTooltip(), juce::translate ("PresetPrev"));

    bar.buttonClicked (bar.nextButton.get());
    EXPECT_EQ (list.getParameter (QNGRow::mPan), -10.0f);
    EXPECT_EQ (bar.loadButton->getButtonText(), "1x");
    bar.buttonClicked (bar.nextButton.get());
    EXPECT_EQ (prompt.messages.size(), 1) << "Ab is refused and told";
    EXPECT_EQ (bar.loadButton->getButtonText(), "1x");
    bar.buttonClicked (bar.nextButton.get());
    EXPECT_EQ (list.getParameter (QNGRow::mPan), -30.0f) << "and passed over after";
    bar.buttonClicked (bar.prevButton.get());
    EXPECT_EQ (bar.loadButton->getButtonText(), "1x");

    // A restored state's name reaches the bar.
    manager.restoreFromState ("Restored", {});
    uitest::drain();
    EXPECT_EQ (bar.loadButton->getButtonText(), "Restored");

    // Two Saves leave one dialog, on the desktop; the browser is at least 1000 wide.
    bar.buttonClicked (bar.saveButton.get());
    auto* first = bar.saveDialog.get();
    juce::Component::SafePointer<juce::Component> firstSafe (first);
    bar.buttonClicked (bar.saveButton.get());
    EXPECT_EQ (firstSafe, nullptr);
    EXPECT_TRUE (bar.saveDialog->isOnDesktop());
    PresetComponent effects (&list, presetReverb, nullptr);
    effects.buttonClicked (effects.loadButton.get());
    EXPECT_TRUE (effects.loadingWindow->isVisible());
    EXPECT_GE (effects.loadingWindow->getWidth(), 1000);

    // The tuning bar: white, and "Default" without a tuning file.
    SamplesComponent tuning (&list, nullptr);
    tuning.setSize (PresetComponentBase::whiteWidth, 26);
    EXPECT_EQ (tuning.loadButton->getButtonText(), "Default");
    list.files().tuneSaved = false;
    tuning.updateDisplayedPresetName();
    EXPECT_EQ (tuning.loadButton->getButtonText(), "*Default");
    list.files().tuneSaved = true;
}
// The browser tells what the scan passed over when it opens, also when the
// scan was the manager's first (as the instrument starts), and once only; the
// files writers are still writing, or died writing, are no presets.
TEST_F (PresetViews, TheBrowserTellsTheScansNoticesAndListsNoWritersTemporaries)
{
    for (const char* name : { "Keep.orvostate", "My_template.orvostate", ".Keep_temp1a2b3c4d.orvostate",
                              "Keep_temp0f.orvostate", ".Other_tempc0ffee.orvostate" })
        write (tree, name, "QNE_STATE");
    ASSERT_TRUE (tree.createSymbolicLink (tree.getChildFile ("Again"), true));
    QNGParameterList list (nullptr, nullptr, nullptr);
    auto& manager = use (list, presetGlobal);
    juce::StringArray listed;
    for (auto& p : manager.presets)
        listed.add (p.name);
    EXPECT_EQ (listed, texts ({ "Keep", "My_template" }));
    ASSERT_EQ (manager.scanNotices.size(), 1);

    uitest::ScriptedPrompt prompt;
    PresetComponent bar (&list, presetGlobal, nullptr);
    bar.buttonClicked (bar.loadButton.get());
    ASSERT_EQ (prompt.messages.size(), 1);
    EXPECT_TRUE (prompt.messages[0].contains ("listed already")) << prompt.messages[0];
    bar.loadingWindow->setVisible (false);
    bar.buttonClicked (bar.loadButton.get());
    EXPECT_EQ (prompt.messages.size(), 1) << "told once";
}
} // namespace presetviews
