#include "LocalAppInfo.h"
#include "LocalParameters.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "QNInstrument.h"
#include "QNProperty.h"
#include "QNSample.h"
#include "QNSampleEditor.h"
#include "QNSampleEditorWindowV1.h"
#include "QNSamplePool.h"
#include "QNSimpleComboBox.h"
#include "RowTextSlider.h"
#include "SamplesComponent.h"
#include "support/MouseEvents.h"
#include "TempRoot.h"
#include "ui/UiTestSupport.h"
#include "unit/SampleDBFixture.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

// The sample editor over small databases in the pool: its rows, filters,
// sorts and multi-row edits, the complement databases, and its window's
// close question.

namespace
{
using namespace sampledb_test;
using Col = QNSampleEditor::Column;

constexpr const char* mainDb = "T_se";
constexpr const char* complementDb = "T_seCom1";

class SampleEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TempRoot::clear();
        pool = QNSamplePool::getInstance();
        load (mainDb, true);
        // The complement lacks one sample and lists its groups in another order.
        load (complementDb, false);
        instrument = std::make_unique<QNInstrument> (2, 1024, false);
        instrument->dbName = mainDb;
    }

    void TearDown() override
    {
        for (auto name : { mainDb, complementDb })
            unloadAll (name);
    }

    /** Sustain on strings 6 and 4, palm mute and harmonics on string 6, and a
      tunable group outside the three ranges (84). */
    void load (const std::string& name, bool full)
    {
        TestDB db (name, juce::String (name));
        if (! full)
            db.group (12, "NH6");
        db.group (82, "Sus6");
        db.group (80, "Sus4");
        db.group (24, "PM6");
        if (full)
            db.group (12, "NH6");
        db.group (84, "Other");
        int cycle = 0;
        const auto add = [&] (int group, const char* groupName, int note, int take = 1, int layer = 0)
        {
            db.cycle (++cycle, group, note, note, layer);
            db.sample (groupName, cycle, note, take, layer);
        };
        add (82, "Sus6", 41);
        add (82, "Sus6", 40);
        add (82, "Sus6", 40, 1, 1);
        add (80, "Sus4", 53);
        if (full)
            add (80, "Sus4", 48);
        add (24, "PM6", 40);
        for (int note : { 40, 47, 52, 56, 59, 45 })
            add (12, "NH6", note);
        add (84, "Other", 40);
        ASSERT_EQ (pool->addDB (db.finish(), name, 1000), 0);
    }

    static std::vector<std::tuple<int, int, int>> keys (const QNSampleEditor& e)
    {
        std::vector<std::tuple<int, int, int>> k;
        for (auto& [p, s] : e.getRows())
            k.emplace_back (s->info.groupID, s->info.rootNote, s->info.velLayer);
        return k;
    }

    static void choose (QNSimpleComboBox& box, const juce::String& text)
    {
        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemText (i) == text)
            {
                box.setSelectedItemIndex (i, juce::sendNotificationSync);
                return;
            }
        ADD_FAILURE() << "no item " << text;
    }

    QNSample* sample (const char* db, const char* group, int note, int layer = 0)
    {
        int n = note, l = layer;
        return pool->getSample (db, group, n, l, 0);
    }

    /** Another thread holds the pool's load lock, as an instance that loads
        a database does, until release(). */
    struct LoadHeldElsewhere
    {
        LoadHeldElsewhere()
        {
            thread = std::thread ([this] {
                const juce::ScopedLock lock (QNSamplePool::loadRemoveSampleCS_);
                held.set_value();
                go.get_future().wait();
            });
            held.get_future().wait();
        }
        ~LoadHeldElsewhere() { release(); }
        void release()
        {
            if (! thread.joinable())
                return;
            go.set_value();
            thread.join();
        }
        std::promise<void> held, go;
        std::thread thread;
    };

    QNSamplePool* pool = nullptr;
    std::unique_ptr<QNInstrument> instrument;
    QNGParameterList list { nullptr, nullptr, nullptr };
};

TEST_F (SampleEditor, StringsAndFretsOfTheThreeArticulations)
{
    struct Case
    {
        int group, root, string, fret;
    };
    const Case cases[] = { { 80, 53, 4, 3 },   { 80, 48, 4, -2 }, { 77, 64, 1, 0 },  { 82, 40, 6, 0 }, { 24, 45, 6, 5 },
                           { 19, 64, 1, 0 },   { 12, 40, 6, 12 }, { 12, 47, 6, 7 },  { 12, 52, 6, 5 }, { 12, 56, 6, 9 },
                           { 12, 59, 6, 3 },   { 12, 45, 6, -1 }, { 12, 38, 6, -1 }, { 7, 64, 1, 12 }, { 7, 76, 1, 5 },
                           { 84, 40, -1, -1 }, { 13, 40, -1, -1 } };
    for (auto& c : cases)
    {
        EXPECT_EQ (QNSampleEditor::stringNumber (c.group), c.string) << c.group;
        EXPECT_EQ (QNSampleEditor::fretOf (c.group, c.root), c.fret) << c.group << " " << c.root;
    }
}

TEST_F (SampleEditor, RowsFiltersAndArticulationOrder)
{
    QNSampleEditor editor (nullptr, &list, instrument.get());
    EXPECT_EQ (editor.getBounds().getWidth(), 916);
    EXPECT_EQ (editor.getBounds().getHeight(), 792);

    // Every listed sample of the three ranges, in the pool's order (group 84
    // never).
    using K = std::vector<std::tuple<int, int, int>>;
    const K all { { 82, 40, 0 }, { 82, 40, 1 }, { 82, 41, 0 }, { 80, 48, 0 }, { 80, 53, 0 }, { 24, 40, 0 },
                  { 12, 40, 0 }, { 12, 45, 0 }, { 12, 47, 0 }, { 12, 52, 0 }, { 12, 56, 0 }, { 12, 59, 0 } };
    EXPECT_EQ (keys (editor), all);

    // The articulation kinds in the order the list first shows them.
    auto& articulation = editor.getArticulationFilter();
    juce::StringArray items;
    for (int i = 0; i < articulation.getNumItems(); ++i)
        items.add (articulation.getItemText (i));
    EXPECT_EQ (items, juce::StringArray ({ "All", "Sustain", "Palm Mute", "Harmonic" }));
    EXPECT_EQ (editor.getPitchFilter().getItemText (1), "E1(40)");
    EXPECT_EQ (editor.getPitchFilter().getItemText (editor.getPitchFilter().getNumItems() - 1), "D5(86)");

    // Cells of a row.
    const auto& row3 = *editor.getRows()[3].second; // group 80, note 48
    EXPECT_EQ (QNSampleEditor::cellText (row3, Col::articulationColumn), "Sustain");
    EXPECT_EQ (QNSampleEditor::cellText (row3, Col::pitchColumn), "C2(48)");
    EXPECT_EQ (QNSampleEditor::cellText (row3, Col::stringColumn), "4");
    EXPECT_EQ (QNSampleEditor::cellText (row3, Col::fretColumn), "-2");
    EXPECT_EQ (QNSampleEditor::cellText (*editor.getRows()[1].second, Col::layerColumn), "2");

    struct Case
    {
        const char *string, *kind, *pitch;
        K expected;
    };
    const Case cases[] = {
        { "All", "All", "E1(40)", { { 82, 40, 0 }, { 82, 40, 1 }, { 24, 40, 0 }, { 12, 40, 0 } } },
        { "6",
          "All",
          "All",
          { { 82, 40, 0 },
            { 82, 40, 1 },
            { 82, 41, 0 },
            { 24, 40, 0 },
            { 12, 40, 0 },
            { 12, 45, 0 },
            { 12, 47, 0 },
            { 12, 52, 0 },
            { 12, 56, 0 },
            { 12, 59, 0 } } },
        { "4", "All", "All", { { 80, 48, 0 }, { 80, 53, 0 } } },
        { "6", "Harmonic", "B1(47)", { { 12, 47, 0 } } },
        { "6", "Palm Mute", "All", { { 24, 40, 0 } } },
        { "1", "All", "All", {} },
        { "All", "All", "All", all },
    };
    for (auto& c : cases)
    {
        choose (editor.getStringFilter(), c.string);
        choose (articulation, c.kind);
        choose (editor.getPitchFilter(), c.pitch);
        EXPECT_EQ (keys (editor), c.expected) << c.string << " " << c.kind << " " << c.pitch;
        EXPECT_EQ (editor.getTable().getNumSelectedRows(), 0);
    }

    // Select all, then a filter change deselects.
    editor.getSelectAllButton().triggerClick();
    uitest::drain();
    EXPECT_EQ (editor.getTable().getNumSelectedRows(), (int) all.size());
    editor.getDeselectAllButton().triggerClick();
    uitest::drain();
    EXPECT_EQ (editor.getTable().getNumSelectedRows(), 0);
}

TEST_F (SampleEditor, StableSortsKeepTheOrderOfEqualKeys)
{
    QNSampleEditor editor (nullptr, &list, instrument.get());
    const auto& rows = editor.getRows();
    // Gains: equal pairs show whether equal keys keep their order.
    const float gains[] = { 1.0f, 0.5f, 1.0f, 0.5f, 2.0f, 1.0f, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].second->info.gain = gains[i];

    std::vector<QNSample*> before;
    for (auto& r : rows)
        before.push_back (r.second);

    editor.sortOrderChanged (Col::gainColumn, false);
    std::vector<float> sorted;
    for (auto& r : rows)
        sorted.push_back (r.second->info.gain);
    EXPECT_TRUE (std::is_sorted (sorted.rbegin(), sorted.rend()));
    EXPECT_EQ (rows[0].second, before[4]);
    // The three 0.5 rows last, in their former order.
    EXPECT_EQ (rows[9].second, before[1]);
    EXPECT_EQ (rows[10].second, before[3]);
    EXPECT_EQ (rows[11].second, before[6]);

    // By group name text ("NH6" < "PM6" < "Sus4" < "Sus6"), not by the shown
    // name; equal names keep the gain order just made.
    editor.sortOrderChanged (Col::articulationColumn, true);
    std::vector<std::string> names;
    for (auto& r : rows)
        names.push_back (r.second->info.groupName);
    EXPECT_TRUE (std::is_sorted (names.begin(), names.end()));
    EXPECT_EQ (names.front(), "NH6");
    EXPECT_EQ (rows[7].second->info.groupName, "Sus4");
    EXPECT_EQ (rows[7].second, before[4]); // gain 2.0 went first among "Sus4"

    // Fret backwards; column ids outside 1 to 8 leave the order.
    editor.sortOrderChanged (Col::fretColumn, false);
    EXPECT_EQ (QNSampleEditor::fretOf (rows[0].second->info.groupID, rows[0].second->info.rootNote), 12);
    std::vector<QNSample*> now;
    for (auto& r : rows)
        now.push_back (r.second);
    editor.sortOrderChanged (9, true);
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ (rows[i].second, now[i]);
}

TEST_F (SampleEditor, EditsMoveEverySelectedRowAndReachTheComplementsByKey)
{
    ASSERT_TRUE (QNProperty::setKey ("info", LocalAppInfo::getAppCode(), "NumComs", "1 complement"));
    QNSampleEditor editor (nullptr, &list, instrument.get());
    editor.setVisible (true);
    auto& table = editor.getTable();
    const auto& rows = editor.getRows();
    // Rows 0, 1, 5: Sus6 40 layers 0 and 1, PM6 40.
    rows[0].second->info.tune = 95;
    rows[1].second->info.tune = 0;
    rows[5].second->info.tune = 50;
    table.updateContent();
    table.selectRow (0, false, true);
    table.selectRow (1, false, false);
    table.selectRow (5, false, false);
    uitest::drain();

    // The complement of Sus4 48 is missing; the others match by key whatever
    // their order.
    const auto sus4_48 =
        std::find_if (rows.begin(), rows.end(), [] (auto& r) { return r.second->info.rootNote == 48; });
    ASSERT_NE (sus4_48, rows.end());
    EXPECT_EQ (editor.complementsOf (sus4_48->first), std::vector<QNSample*> { nullptr });
    EXPECT_EQ (editor.complementsOf (rows[5].first), std::vector<QNSample*> { sample (complementDb, "PM6", 40) });

    // A drag of row 1's Tune by +10: every selected row moves, each clamped.
    auto* tune1 = editor.sliderAt (1, Col::tuneColumn);
    ASSERT_NE (tune1, nullptr);
    EXPECT_EQ (tune1->displayText(), "0");
    EXPECT_EQ (editor.sliderAt (1, Col::gainColumn)->displayText(), "1.0");
    EXPECT_TRUE (list.files().tuneSaved);
    const auto press = mouseEventAt (*tune1, { 10, 10 });
    tune1->mouseDown (press);
    tune1->mouseDrag (mouseEventAt (*tune1, { 10, 10 }, juce::ModifierKeys::leftButtonModifier, true)
                          .withNewPosition (juce::Point<float> (10.0f, 5.0f)));
    tune1->mouseUp (press);
    EXPECT_EQ (rows[0].second->info.tune, 100);
    EXPECT_EQ (rows[1].second->info.tune, 10);
    EXPECT_EQ (rows[5].second->info.tune, 60);
    EXPECT_EQ (sample (complementDb, "Sus6", 40)->info.tune, 100);
    EXPECT_EQ (sample (complementDb, "PM6", 40)->info.tune, 60);
    EXPECT_EQ (editor.sliderAt (0, Col::tuneColumn)->getValue(), 100.0);
    EXPECT_FALSE (list.files().tuneSaved);
    EXPECT_TRUE (editor.getBar().loadButton->getButtonText().startsWith ("*"));

    // Typing 1.5 into a selected Gain cell raises the others by 0.5, clamped.
    rows[5].second->info.gain = 1.8f;
    auto* gain0 = editor.sliderAt (0, Col::gainColumn);
    ASSERT_NE (gain0, nullptr);
    gain0->valueLabel.setText ("1.5", juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (rows[0].second->info.gain, 1.5f);
    EXPECT_FLOAT_EQ (rows[1].second->info.gain, 1.5f);
    EXPECT_FLOAT_EQ (rows[5].second->info.gain, 2.0f);

    // An unselected row's slider changes that row only.
    auto* tune3 = editor.sliderAt (3, Col::tuneColumn);
    ASSERT_NE (tune3, nullptr);
    tune3->valueLabel.setText ("-7.9", juce::sendNotificationSync);
    EXPECT_EQ (rows[3].second->info.tune, -8);
    EXPECT_EQ (rows[0].second->info.tune, 100);
    EXPECT_EQ (rows[1].second->info.tune, 10);

    // Out-of-range rows and columns write nothing.
    editor.setSampleInfo (5.0, (int) rows.size(), Col::tuneColumn);
    editor.setSampleInfo (5.0, 1, Col::cycleColumn);
    EXPECT_EQ (rows[1].second->info.tune, 10);
    // A double click changes nothing.
    editor.onRowDoubleClicked (1);
    EXPECT_EQ (table.getNumSelectedRows(), 3);
}

// While another instance's load holds the pool, a drag on a selected row's
// Tune and a typed Gain show in their cells and wait; the cells redrawn
// meanwhile keep their texts and values. Once the load lets go, every edit is
// in the samples and their complements, and nothing else moved.
TEST_F (SampleEditor, EditsMadeDuringALoadElsewhereAreWrittenWhenItEnds)
{
    ASSERT_TRUE (QNProperty::setKey ("info", LocalAppInfo::getAppCode(), "NumComs", "1 complement"));
    // Rows 0 and 1: Sus6 40 layers 0 and 1.
    sample (mainDb, "Sus6", 40, 0)->info.tune = 20;
    sample (mainDb, "Sus6", 40, 1)->info.tune = 30;
    QNSampleEditor editor (nullptr, &list, instrument.get());
    editor.setBounds (0, 0, 916, 792);
    editor.setVisible (true);
    auto& table = editor.getTable();
    const auto& rows = editor.getRows();
    ASSERT_GE (rows.size(), 6u);
    ASSERT_EQ (rows[1].second->info.tune, 30);
    table.selectRow (0, false, true);
    table.selectRow (1, false, false);
    uitest::drain();
    const auto before = uitest::snapshot (table);

    const int untouched = rows[2].second->info.tune.load();
    LoadHeldElsewhere load;

    auto* tune1 = editor.sliderAt (1, Col::tuneColumn);
    ASSERT_NE (tune1, nullptr);
    const auto press = mouseEventAt (*tune1, { 10, 10 });
    tune1->mouseDown (press);
    tune1->mouseDrag (mouseEventAt (*tune1, { 10, 10 }, juce::ModifierKeys::leftButtonModifier, true)
                          .withNewPosition (juce::Point<float> (10.0f, 5.0f)));
    tune1->mouseUp (press);
    auto* gain3 = editor.sliderAt (3, Col::gainColumn);
    ASSERT_NE (gain3, nullptr);
    gain3->valueLabel.setText ("1.5", juce::sendNotificationSync);

    // Not written yet, but shown and kept, with the unsaved mark.
    EXPECT_EQ (rows[0].second->info.tune, 20);
    EXPECT_EQ (rows[1].second->info.tune, 30);
    EXPECT_EQ (tune1->getValue(), 40.0);
    EXPECT_EQ (editor.sliderAt (0, Col::tuneColumn)->getValue(), 30.0);
    EXPECT_EQ (gain3->getValue(), 1.5);
    EXPECT_TRUE (editor.getBar().loadButton->getButtonText().startsWith ("*"));
    // Cells built or painted anew show what they showed, not empty texts or 0.
    auto* fresh = dynamic_cast<RowTextSlider*> (editor.refreshComponentForCell (1, Col::tuneColumn, true, nullptr));
    ASSERT_NE (fresh, nullptr);
    EXPECT_EQ (fresh->getValue(), 40.0);
    delete fresh;
    const auto during = uitest::snapshot (table);
    const int textWidth = table.getHeader().getColumnPosition (6).getX();
    int differing = 0;
    for (int y = 0; y < table.getHeight(); ++y)
        for (int x = 0; x < textWidth; ++x)
            differing += during.getPixelAt (x, y) != before.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0) << "the text columns drawn while the load holds the samples";

    // The load ends: the edits go in at the next try.
    load.release();
    EXPECT_TRUE (uitest::pumpUntil ([&] { return rows[1].second->info.tune == 40 && rows[3].second->info.gain == 1.5f; }));
    EXPECT_EQ (rows[0].second->info.tune, 30);
    EXPECT_EQ (rows[1].second->info.tune, 40);
    EXPECT_EQ (sample (complementDb, "Sus6", 40)->info.tune, 30);
    EXPECT_FLOAT_EQ (rows[3].second->info.gain, 1.5f);
    EXPECT_EQ (rows[2].second->info.tune, untouched);
}

TEST_F (SampleEditor, NothingIsTouchedOnceTheDatabaseWent)
{
    QNSampleEditor editor (nullptr, &list, instrument.get());
    ASSERT_FALSE (editor.getRows().empty());
    EXPECT_TRUE (editor.samplesValid());
    unloadAll (complementDb);
    unloadAll (mainDb);
    EXPECT_FALSE (editor.samplesValid());
    // Any access notices it: the editor lists nothing more, and Save has nothing
    // to write.
    editor.setSampleInfo (3.0, 0, Col::tuneColumn);
    EXPECT_TRUE (editor.getRows().empty());
    EXPECT_TRUE (editor.getBar().samples.empty());
    editor.filterList();
    EXPECT_EQ (editor.getNumRows(), 0);
}

TEST_F (SampleEditor, WindowClosesAfterTheQuestionWithoutMarkingTheTuningSaved)
{
    uitest::ScriptedPrompt prompt;
    QNSampleEditorWindowV1 window (&list, instrument.get());
    EXPECT_EQ (window.getName(), "Edit");
    EXPECT_EQ (window.getContentComponent(), &window.getEditor());
    struct Listener : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++messages; }
        int messages = 0;
    } listener;
    window.addChangeListener (&listener);

    // Nothing unsaved: no question.
    window.closeButtonPressed();
    uitest::drain();
    EXPECT_EQ (prompt.messages.size(), 0);
    EXPECT_EQ (listener.messages, 1);

    // Unsaved: "No" keeps everything, "Yes" closes and leaves the mark alone.
    list.files().tuneSaved = false;
    prompt.nextAnswer = 0;
    window.closeButtonPressed();
    uitest::drain();
    EXPECT_EQ (prompt.messages, juce::StringArray (juce::translate ("EditUnsavedWarning")));
    EXPECT_EQ (listener.messages, 1);
    prompt.nextAnswer = 1;
    window.closeButtonPressed();
    uitest::drain();
    EXPECT_EQ (listener.messages, 2);
    EXPECT_FALSE (list.files().tuneSaved);
    window.removeChangeListener (&listener);
}

// The plug-in window's Editor tab: one window per editor, put on top by flag
// 12, closed by flag 20, a database switch and the editor's end; the tab
// asks through the window while edits are unsaved.
TEST_F (SampleEditor, EditorTabOpensOneWindowThatTheWindowsEventsClose)
{
    using Flag = QNPluginController::UpdateFlag;
    uitest::ScriptedPrompt prompt;
    auto p = std::make_unique<OrvoAudioProcessor>();
    p->waitForLoad();
    auto& params = p->getParameterList();
    auto editor = std::make_unique<OrvoAudioProcessorEditor> (*p);
    auto& tab = editor->getHeader().getTab (QNGEditorHeader::editorTab);
    ASSERT_TRUE (tab.isEnabled());
    const auto tick = [&p] (int flag)
    {
        p->getController().raiseUpdateFlag (flag);
        p->getController().processGuiUpdate();
    };

    tab.triggerClick();
    uitest::drain();
    auto* window = editor->getSampleEditorWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isOnDesktop() && window->isVisible());
    EXPECT_TRUE (tab.getToggleState());
    EXPECT_EQ (window->isAlwaysOnTop(), params.userSettings().dialogsOnTop);
    EXPECT_GE (window->getWidth(), 916);

    params.userSettings().dialogsOnTop = ! params.userSettings().dialogsOnTop;
    tick (Flag::flagAlwaysOnTop);
    EXPECT_EQ (window->isAlwaysOnTop(), params.userSettings().dialogsOnTop);

    // Unsaved edits: the tab asks; "Cancel" keeps the window and the tab on.
    params.files().tuneSaved = false;
    prompt.nextAnswer = 0;
    tab.triggerClick();
    uitest::drain();
    EXPECT_EQ (prompt.messages.size(), 1);
    EXPECT_EQ (editor->getSampleEditorWindow(), window);
    EXPECT_TRUE (tab.getToggleState());
    prompt.nextAnswer = 1;
    tab.triggerClick();
    EXPECT_TRUE (uitest::pumpUntil ([&] { return editor->getSampleEditorWindow() == nullptr; }));
    EXPECT_FALSE (tab.getToggleState());
    EXPECT_FALSE (params.files().tuneSaved);
    params.files().tuneSaved = true;

    // A changed database closes it at once, without asking.
    tab.triggerClick();
    uitest::drain();
    ASSERT_NE (editor->getSampleEditorWindow(), nullptr);
    params.files().tuneSaved = false;
    tick (Flag::flagDatabaseChanged);
    EXPECT_EQ (editor->getSampleEditorWindow(), nullptr);
    EXPECT_FALSE (tab.getToggleState());
    params.files().tuneSaved = true;

    // The editor takes its window along.
    tab.triggerClick();
    uitest::drain();
    juce::Component::SafePointer<juce::Component> open (editor->getSampleEditorWindow());
    ASSERT_NE (open.getComponent(), nullptr);
    editor.reset();
    EXPECT_EQ (open.getComponent(), nullptr);
}
} // namespace
